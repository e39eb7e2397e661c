// The local character's buffs: the table's countdown every frame the character acts (haste by
// its own timer), the three coloured auras that follow the table, and the spawn-protection
// bubble. Buffs change the character's numbers only in the melee damage boost; absorption,
// redirection and reduction reach the client already applied in the HP the server reports.
#include "client/scenes/world/entities/player_buffs.hpp"

#include "client/scenes/world/entities/aura_node.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/spawn_shield.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <cmath>
#include <fmt/printf.h>
#include <numbers>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;

namespace {

struct AuraLook {
    Color inner;
    Color outer;
    float radius;
    double period;
    float base;
    float amplitude;
};

constexpr AuraLook SHIELD_BLUE {
    { 0.3f, 0.6f, 1.0f, 0.2f }, { 0.3f, 0.6f, 1.0f, 0.08f }, 12.0f, 1.5, 0.12f, 0.08f
};
constexpr AuraLook SHIELD_VIOLET {
    { 0.55f, 0.3f, 0.9f, 0.2f }, { 0.55f, 0.3f, 0.9f, 0.08f }, 12.0f, 1.5, 0.12f, 0.08f
};
constexpr AuraLook BERSERKER {
    { 1.0f, 0.2f, 0.15f, 0.25f }, { 1.0f, 0.2f, 0.15f, 0.1f }, 10.0f, 0.8, 0.15f, 0.1f
};
constexpr AuraLook HASTE {
    { 0.2f, 0.9f, 0.6f, 0.22f }, { 0.2f, 0.9f, 0.6f, 0.08f }, 11.0f, 0.6, 0.14f, 0.1f
};

// The tree's real time, the one clock every pulse follows.
double running_seconds(const engine::Node& n) { return n.tree() ? n.tree()->real_time() : 0.0; }

} // namespace

// ---------------------------------------------------------------- the countdown

void BuffKeeper::tick(double delta) {
    Events& ev = events();
    if (_player._haste_timer > 0) {
        _player._haste_timer -= delta;
        if (_player._haste_timer <= 0) {
            battle_log("Haste terminou.");
            _player._active_buffs.erase("haste");
            ev.buff_expired_remote.emit(0, "haste");
        }
    }
    if (!_player._active_buffs.is_object() || _player._active_buffs.empty()) return;
    // The ended ones are collected first and removed after the pass.
    std::vector<std::string> ended;
    for (auto it = _player._active_buffs.begin(); it != _player._active_buffs.end(); ++it) {
        if (it.key() == "haste") continue; // it ends with the haste timer (or the server's word)
        Record& buff = it.value();
        if (!buff.is_object()) {
            ended.push_back(it.key());
            continue;
        }
        double remain = rec::f(buff, "remain", 0.0) - delta;
        if (std::isnan(remain)) remain = 0;
        buff["remain"] = remain;
        if (remain <= 0) ended.push_back(it.key());
    }
    for (const std::string& type : ended) {
        _player._active_buffs.erase(type);
        ev.buff_expired_remote.emit(0, type);
        battle_log(fmt::sprintf("Buff %s expirou.", engine::RichTextLabel::escape(type)));
        if (type == "shield") ev.shield_value_changed.emit(0.0, 0.0);
    }
}

// ---------------------------------------------------------------- auras

std::unique_ptr<AuraNode> BuffKeeper::make_aura(Color inner, Color outer, float radius) {
    return std::make_unique<AuraNode>(inner, outer, radius);
}

void BuffKeeper::update_auras() {
    const bool has = _player._active_buffs.is_object();
    auto holds = [&](const char* type) { return has && _player._active_buffs.contains(type); };
    const double now = running_seconds(_player);
    auto update = [&](engine::NodeRef<AuraNode>& ref, bool wanted, const AuraLook& look) {
        AuraNode* aura = ref.get();
        if (wanted && !aura) {
            // Made now; it pulses from the next frame on.
            ref.reset(
                static_cast<AuraNode*>(_player.add_child(make_aura(look.inner, look.outer, look.radius))));
        } else if (!wanted && aura) {
            aura->queue_free();
            ref.reset();
        } else if (wanted) {
            aura->set_modulate({ 1, 1, 1, AuraNode::pulse(now, look.period, look.base, look.amplitude) });
        }
    };
    // The shield aura's colour is chosen when it is made: blue when a shield was held then.
    const bool shield_like = holds("shield") || holds("mana_shield") || holds("armor_boost");
    const AuraLook& shield_look = shield_aura.get() || holds("shield") ? SHIELD_BLUE : SHIELD_VIOLET;
    update(shield_aura, shield_like, shield_look);
    update(berserker_aura, holds("damage_boost"), BERSERKER);
    update(haste_aura, _player._haste_timer > 0, HASTE);
}

void BuffKeeper::free_auras() {
    for (auto* ref : { &shield_aura, &berserker_aura, &haste_aura }) {
        if (AuraNode* a = ref->get()) a->queue_free();
        ref->reset();
    }
}

// ---------------------------------------------------------------- the spawn-protection bubble

std::unique_ptr<SpawnShield> BuffKeeper::make_spawn_shield() { return std::make_unique<SpawnShield>(); }

void BuffKeeper::enable_spawn_protection(double duration) {
    free_spawn_shield();
    spawn_shield_timer = duration > 0 ? std::min(duration, Player::MAX_STUN) : 0.0;
    if (spawn_shield_timer <= 0 || !_player.is_inside_tree()) return;
    auto* bubble = static_cast<SpawnShield*>(_player.add_child(make_spawn_shield()));
    spawn_shield.reset(bubble);
    engine::NodeRef<engine::Node2D> runes(bubble->runes());
    engine::Tween& turn = _player.create_tween();
    turn.set_loops(0);
    turn.tween_method<float>(
        [runes](const float& a) {
            if (engine::Node2D* r = runes.get()) r->set_rotation(a);
        },
        0.0f, float(2.0 * std::numbers::pi), SpawnShield::TURN_TIME);
    bubble->rot_tween = &turn;
}

void BuffKeeper::tick_spawn_shield(double delta) {
    if (spawn_shield_timer <= 0) return;
    spawn_shield_timer -= delta;
    if (spawn_shield_timer <= 0) {
        free_spawn_shield();
        return;
    }
    if (SpawnShield* bubble = spawn_shield.get()) {
        const double p = std::fmod(running_seconds(_player), 1.0);
        double alpha = 0.85 + 0.12 * std::sin(2.0 * std::numbers::pi * p);
        if (spawn_shield_timer < 0.5) alpha *= spawn_shield_timer / 0.5;
        bubble->set_modulate({ 1, 1, 1, float(alpha) });
    }
}

void BuffKeeper::free_spawn_shield() {
    // The endless turn is stopped first, so nothing keeps animating a freed bubble.
    if (SpawnShield* bubble = spawn_shield.get()) bubble->free();
    spawn_shield.reset();
    spawn_shield_timer = 0;
}

// ---------------------------------------------------------------- the Player's own names

void Player::_tick_buffs(double delta) { _buffs.tick(delta); }
void Player::_update_buff_auras() { _buffs.update_auras(); }
void Player::_free_auras() { _buffs.free_auras(); }
std::unique_ptr<AuraNode> Player::_create_aura_node(Color inner, Color outer, float radius) {
    return BuffKeeper::make_aura(inner, outer, radius);
}
std::unique_ptr<SpawnShield> Player::_create_spawn_shield() { return BuffKeeper::make_spawn_shield(); }
void Player::enable_spawn_protection(double duration) { _buffs.enable_spawn_protection(duration); }
void Player::_tick_spawn_shield(double delta) { _buffs.tick_spawn_shield(delta); }
void Player::_free_spawn_shield() { _buffs.free_spawn_shield(); }

} // namespace vandor
