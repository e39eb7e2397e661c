// The local character's buffs: the table's countdown every frame the character acts (haste by
// its own timer), the three coloured auras that follow the table, and the spawn-protection
// bubble. Buffs change the character's numbers only in the melee damage boost; absorption,
// redirection and reduction reach the client already applied in the HP the server reports.
#include "client/scenes/entities/aura_node.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/scenes/entities/spawn_shield.hpp"
#include "client/scenes/game/world.hpp"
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

void Player::_tick_buffs(double delta) {
    Events& ev = events();
    if (_haste_timer > 0) {
        _haste_timer -= delta;
        if (_haste_timer <= 0) {
            battle_log("Haste terminou.");
            _active_buffs.erase("haste");
            ev.buff_expired_remote.emit(0, "haste");
        }
    }
    if (!_active_buffs.is_object() || _active_buffs.empty()) return;
    // The ended ones are collected first and removed after the pass.
    std::vector<std::string> ended;
    for (auto it = _active_buffs.begin(); it != _active_buffs.end(); ++it) {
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
        _active_buffs.erase(type);
        ev.buff_expired_remote.emit(0, type);
        battle_log(fmt::sprintf("Buff %s expirou.", engine::RichTextLabel::escape(type)));
        if (type == "shield") ev.shield_value_changed.emit(0.0, 0.0);
    }
}

// ---------------------------------------------------------------- auras

std::unique_ptr<AuraNode> Player::_create_aura_node(Color inner, Color outer, float radius) {
    return std::make_unique<AuraNode>(inner, outer, radius);
}

void Player::_update_buff_auras() {
    const bool has = _active_buffs.is_object();
    auto holds = [&](const char* type) { return has && _active_buffs.contains(type); };
    const double now = running_seconds(*this);
    auto update = [&](engine::NodeRef<AuraNode>& ref, bool wanted, const AuraLook& look) {
        AuraNode* aura = ref.get();
        if (wanted && !aura) {
            // Made now; it pulses from the next frame on.
            ref.reset(
                static_cast<AuraNode*>(add_child(_create_aura_node(look.inner, look.outer, look.radius))));
        } else if (!wanted && aura) {
            aura->queue_free();
            ref.reset();
        } else if (wanted) {
            aura->set_modulate({ 1, 1, 1, AuraNode::pulse(now, look.period, look.base, look.amplitude) });
        }
    };
    // The shield aura's colour is chosen when it is made: blue when a shield was held then.
    const bool shield_like = holds("shield") || holds("mana_shield") || holds("armor_boost");
    const AuraLook& shield_look = _shield_aura.get() || holds("shield") ? SHIELD_BLUE : SHIELD_VIOLET;
    update(_shield_aura, shield_like, shield_look);
    update(_berserker_aura, holds("damage_boost"), BERSERKER);
    update(_haste_aura, _haste_timer > 0, HASTE);
}

void Player::_free_auras() {
    for (auto* ref : { &_shield_aura, &_berserker_aura, &_haste_aura }) {
        if (AuraNode* a = ref->get()) a->queue_free();
        ref->reset();
    }
}

// ---------------------------------------------------------------- the spawn-protection bubble

std::unique_ptr<SpawnShield> Player::_create_spawn_shield() { return std::make_unique<SpawnShield>(); }

void Player::enable_spawn_protection(double duration) {
    _free_spawn_shield();
    _spawn_shield_timer = duration > 0 ? std::min(duration, MAX_STUN) : 0.0;
    if (_spawn_shield_timer <= 0 || !is_inside_tree()) return;
    auto* bubble = static_cast<SpawnShield*>(add_child(_create_spawn_shield()));
    _spawn_shield.reset(bubble);
    engine::NodeRef<engine::Node2D> runes(bubble->runes());
    engine::Tween& turn = create_tween();
    turn.set_loops(0);
    turn.tween_method<float>(
        [runes](const float& a) {
            if (engine::Node2D* r = runes.get()) r->set_rotation(a);
        },
        0.0f, float(2.0 * std::numbers::pi), SpawnShield::TURN_TIME);
    bubble->rot_tween = &turn;
}

void Player::_tick_spawn_shield(double delta) {
    if (_spawn_shield_timer <= 0) return;
    _spawn_shield_timer -= delta;
    if (_spawn_shield_timer <= 0) {
        _free_spawn_shield();
        return;
    }
    if (SpawnShield* bubble = _spawn_shield.get()) {
        const double p = std::fmod(running_seconds(*this), 1.0);
        double alpha = 0.85 + 0.12 * std::sin(2.0 * std::numbers::pi * p);
        if (_spawn_shield_timer < 0.5) alpha *= _spawn_shield_timer / 0.5;
        bubble->set_modulate({ 1, 1, 1, float(alpha) });
    }
}

void Player::_free_spawn_shield() {
    // The endless turn is stopped first, so nothing keeps animating a freed bubble.
    if (SpawnShield* bubble = _spawn_shield.get()) bubble->free();
    _spawn_shield.reset();
    _spawn_shield_timer = 0;
}

} // namespace vandor
