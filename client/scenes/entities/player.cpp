/*
 * Holds the local player's state and keeps it in step with the server, telling the interface about
 * changes through events(). load_from_net fills the fields from a server record, and
 * get_net_snapshot writes them back into one. The tile in grid_pos is the logical position and
 * changes at once; the drawn position follows by _move_tween, advanced in process. Server
 * corrections enter through apply_authoritative_pos and snap_to, which compare move numbers so
 * that late answers do not pull a walking player back. Damage, death and respawn change the values
 * first and emit their events afterwards.
 */
#include "client/scenes/entities/player.hpp"

#include "client/net/entity_messages.hpp"
#include "client/scenes/effects/camera_shake.hpp"
#include "client/scenes/entities/chat_bubble.hpp"
#include "client/scenes/entities/enemy.hpp"
#include "client/scenes/entities/ground_item.hpp"
#include "client/scenes/entities/remote_player.hpp"
#include "client/scenes/entities/sheet_sprite.hpp"
#include "client/scenes/game/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/sprite_2d.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

namespace {

// Null and an empty object both mean an empty slot; a value of another kind counts as filled.
bool is_empty_slot(const Record& v) { return v.is_null() || (v.is_object() && v.empty()); }

// An item record as the backpack keeps it: an object; anything else is no item.
bool is_item(const Record& v) { return v.is_object() && !v.empty(); }

} // namespace

Player::Player()
    : Node2D("Player") {
    // The hotbar holds HOTBAR_SLOTS entries from the start, and loading keeps that length, because
    // other methods write to it by index.
    for (int i = 0; i < HOTBAR_SLOTS; ++i)
        hotbar.push_back(Record::object());
    set_z_index(2);
}

void Player::enter_tree() { add_to_group("player"); }

void Player::process(double delta) {
    _move_tween.advance(*this, delta);
    if (_stun_left > 0) _stun_left = std::max(0.0, _stun_left - delta);
    if (_spawn_protection_left > 0) _spawn_protection_left = std::max(0.0, _spawn_protection_left - delta);
    _global_spell_cd = std::max(0.0, _global_spell_cd - delta);
    _haste_timer = std::max(0.0, _haste_timer - delta);
    _potion_cooldown = std::max(0.0, _potion_cooldown - delta);
    // A stunned or dead player's camera holds its last shake offset until it can act again.
    if (!is_dead && _stun_left <= 0) _process_camera_shake();
}

// The order matters: class and level come first because damage, default health and mana and the
// sprite depend on them, and announce_stats runs last so that listeners see a complete player.
void Player::load_from_net(const Record& r) {
    _save_slot = -1;
    player_name = rec::s(r, "name", "Herói");
    player_class = rec::s(r, "class");
    is_gm = rec::b(r, "is_gm");
    // Brings the 64-bit number into int range before it is narrowed; zero and negative levels are
    // then raised to 1.
    int level = rec::clamp_int(rec::i(r, "level", 1), INT32_MIN, INT32_MAX);
    if (level <= 0) {
        engine::log::warn(
            fmt::sprintf("Player.load_from_net: level invalido %d, normalizando para 1", level));
        level = 1;
    }
    player_level = level;
    player_xp = rec::i(r, "xp", 0);
    player_gold = rec::i(r, "gold", 0);

    const ClassConfig& cls = game_data().class_config(player_class);
    // Level 1 has gained nothing: at level 5, a base damage of 5 with 2 per level gives 5 + 4 * 2
    // = 13.
    const int gained = level - 1;
    player_damage = cls.base_damage.value_or(5) + gained * cls.damage_per_level.value_or(0);
    // The presence of max_hp decides for both maxima. A record that has it but lacks max_mp gets
    // 50 mana, not the class value.
    if (rec::has(r, "max_hp")) {
        player_max_hp = rec::clamp_int(rec::i(r, "max_hp", 100), 1, INT32_MAX);
        player_max_mp = rec::clamp_int(rec::i(r, "max_mp", 50), 0, INT32_MAX);
    } else {
        player_max_hp = cls.base_health.value_or(100) + gained * cls.hp_per_level.value_or(0);
        player_max_mp = cls.base_mana.value_or(50) + gained * cls.mana_per_level.value_or(0);
    }
    player_hp = rec::clamp_int(rec::i(r, "hp", player_max_hp), 0, INT32_MAX);
    player_mp = rec::clamp_int(rec::i(r, "mp", player_max_mp), 0, INT32_MAX);

    // Two record shapes are accepted: an array of inventory rows, which takes precedence, or
    // separate backpack, equipment and hotbar entries. In the second shape the hotbar is cut or
    // padded to HOTBAR_SLOTS.
    if (auto inv = r.is_object() ? r.find("inventory") : r.end(); inv != r.end() && inv->is_array()) {
        read_inventory_rows(*inv);
    } else {
        backpack = Record::array();
        for (const Record& item : rec::list(r, "backpack"))
            if (is_item(item)) backpack.push_back(item);
        equipment = rec::obj(r, "equipment");
        hotbar = Record::array();
        for (const Record& slot : rec::list(r, "hotbar"))
            if (hotbar.size() < size_t(HOTBAR_SLOTS))
                hotbar.push_back(slot.is_object() ? slot : Record::object());
        while (hotbar.size() < size_t(HOTBAR_SLOTS))
            hotbar.push_back(Record::object());
    }
    fill_empty_hotbar();

    // A missing mode reads as -1 and leaves the current one alone, since 0 is a valid mode; a
    // value of 7 becomes 3.
    if (const int mode = rec::clamp_int(rec::i(r, "attack_mode", -1), -1, 3); mode >= 0) {
        attack_mode = mode;
        events().attack_mode = mode;
        events().attack_mode_changed.emit(mode);
    }
    weapon_skill = rec::i(r, "weapon_skill", weapon_skill);
    shielding_skill = rec::i(r, "shielding_skill", shielding_skill);
    magic_skill = rec::i(r, "magic_skill", magic_skill);
    distance_skill = rec::i(r, "distance_skill", distance_skill);
    if (const int s = rec::clamp_int(rec::i(r, "skull", 0), 0, 4); s != skull) update_skull(s);
    refresh_sprite();
    announce_stats();
}

void Player::read_inventory_rows(const Record& rows) {
    backpack = Record::array();
    equipment = Record::object();
    hotbar = Record::array();
    for (int i = 0; i < HOTBAR_SLOTS; ++i)
        hotbar.push_back(Record::object());
    // Rows may arrive in any order and with gaps, so they are first laid out by index and then
    // packed. Items at indexes 0 and 3 make four places and end as two backpack entries, in index
    // order; for a repeated index the last row wins.
    Record places = Record::array();
    // An index from outside may not lengthen the backpack without bound.
    constexpr int MAX_BACKPACK_INDEX = 4096;
    for (const Record& row : rows) {
        if (!row.is_object()) continue;
        const std::string slot = rec::s(row, "slot");
        const int index = rec::clamp_int(rec::i(row, "slot_index", 0), 0, MAX_BACKPACK_INDEX);
        const Record& item = rec::obj(row, "item_data");
        if (slot == "backpack") {
            while (places.size() <= size_t(index))
                places.push_back(Record::object());
            places[size_t(index)] = item;
        } else if (slot == "hotbar") {
            // An index past the last slot is dropped, whereas a negative one was already raised to
            // 0.
            if (index < HOTBAR_SLOTS) hotbar[size_t(index)] = item;
        } else {
            for (const char* s : EQUIPMENT_SLOTS)
                if (slot == s) equipment[slot] = item;
        }
    }
    for (const Record& item : places)
        if (is_item(item)) backpack.push_back(item);
}

void Player::fill_empty_hotbar() {
    // One filled slot is enough to keep the hotbar as it is; the class spells go in when the whole
    // bar is empty.
    for (const Record& slot : hotbar)
        if (!is_empty_slot(slot)) return;
    const ClassConfig& cls = game_data().class_config(player_class);
    for (size_t i = 0; i < cls.spells.size() && i < size_t(HOTBAR_SLOTS); ++i)
        hotbar[i] = Record { { "type", "spell" }, { "spell_key", cls.spells[i] } };
}

void Player::announce_stats() {
    Events& ev = events();
    ev.player_health_changed.emit(player_hp, player_max_hp);
    ev.player_mana_changed.emit(player_mp, player_max_mp);
    ev.player_xp_changed.emit(player_xp, xp_to_next_level());
    ev.player_gold_changed.emit(player_gold);
    ev.player_class_changed.emit(player_class, player_level);
    // The skills are kept as 64-bit values but sent as int, so each is capped at INT32_MAX instead
    // of wrapping round.
    ev.player_skills_changed.emit(
        int(std::min<int64_t>(weapon_skill, INT32_MAX)), int(std::min<int64_t>(shielding_skill, INT32_MAX)),
        int(std::min<int64_t>(magic_skill, INT32_MAX)), int(std::min<int64_t>(distance_skill, INT32_MAX)));
}

void Player::refresh_sprite() {
    const ClassConfig& cls = game_data().class_config(player_class);
    if (_sprite) {
        _sprite->queue_free();
        // The old sprite is freed later, so the pointer is cleared now and then set to the new
        // child.
        _sprite = nullptr;
    }
    auto sprite = make_sheet_sprite(cls.sprite, cls.hframes.value_or(9), cls.vframes, cls.dir_rows.down);
    sprite->set_scale({ float(cls.sprite_scale), float(cls.sprite_scale) });
    sprite->set_offset(cls.sprite_offset);
    _sprite = static_cast<engine::Sprite2D*>(add_child(std::move(sprite)));
}

void Player::set_grid_pos(Vec2i tile, bool instant) {
    grid_pos = tile;
    events().player_grid_moved.emit(tile);
    // A glide still running would otherwise carry the figure away from an instant placement.
    _move_tween.stop();
    const engine::Vec2 target = cell_center(tile);
    if (instant)
        set_position(target);
    else
        _move_tween.start(position(), target, MOVE_DELAY);
}

// Starts from the record stored at world entry, so keys that are not overwritten below are passed
// on unchanged.
Record Player::get_net_snapshot() const {
    Record s = tree() ? NamedValues(*tree()).get(named::net_world_enter) : Record::object();
    s["name"] = player_name;
    s["class"] = player_class;
    s["level"] = player_level;
    s["xp"] = player_xp;
    // A dead player is recorded with full health, so loading the snapshot does not bring back a
    // character at 0.
    s["hp"] = is_dead ? player_max_hp : player_hp;
    s["max_hp"] = player_max_hp;
    s["mp"] = player_mp;
    s["max_mp"] = player_max_mp;
    s["gold"] = player_gold;
    s["damage"] = player_damage;
    s["backpack"] = backpack;
    s["equipment"] = equipment;
    s["hotbar"] = hotbar;
    s["pos_x"] = grid_pos.x;
    s["pos_y"] = grid_pos.y;
    if (World* w = world_ref.get()) s["map_id"] = w->map_id;
    s["weapon_skill"] = weapon_skill;
    s["shielding_skill"] = shielding_skill;
    s["magic_skill"] = magic_skill;
    s["distance_skill"] = distance_skill;
    s["attack_mode"] = events().attack_mode;
    // load_from_net prefers inventory rows to the separate lists, so rows left from world entry
    // would hide the current backpack, equipment and hotbar.
    s.erase("inventory");
    return s;
}

void Player::reset_for_floor_transition() {
    end_camera_shake(shake_fields(*this));
    _walk_path.clear();
    _walk_goal = { -1, -1 };
    _target_enemy.reset();
    _target_player.reset();
    _pending_pickups = Record::array();
    _move_tween.stop();
    // Uses grid_pos as it stands, dropping any part of a glide that was still to come.
    set_position(cell_center(grid_pos));
    events().player_target_changed.emit(nullptr);
    events().pvp_target_changed.emit(nullptr);
}

void Player::respawn(Vec2i tile) {
    is_dead = false;
    _stun_left = 0;
    player_hp = player_max_hp;
    player_mp = player_max_mp;
    _walk_path.clear();
    _walk_goal = { -1, -1 };
    _move_tween.stop();
    _target_enemy.reset();
    _target_player.reset();
    events().pvp_target_changed.emit(nullptr);
    events().minimap_walk_target.emit(Vec2i { -1, -1 });
    // Placed instantly, because a glide would draw the figure sliding from the place of death to
    // the new tile.
    set_grid_pos(tile, true);
    events().player_health_changed.emit(player_hp, player_max_hp);
    events().player_mana_changed.emit(player_mp, player_max_mp);
    events().player_respawned.emit();
}

void Player::confirm_move_ack(int seq) {
    // Keeps the highest number, so an acknowledgement arriving late cannot make confirmed moves
    // look unconfirmed.
    if (seq > _last_ack_seq) _last_ack_seq = seq;
}

void Player::apply_authoritative_pos(int x, int y, int floor_) {
    World* w = world_ref.get();
    // A position for another floor is ignored, as its coordinates mean nothing on the one shown.
    if (!w || floor_ != w->_current_world_floor()) return;
    _last_auth_ms = engine::os::ticks_msec();
    const Vec2i tile { x, y };
    if (tile == grid_pos) return;
    const bool walking = !_walk_path.empty() || _walk_goal != Vec2i { -1, -1 };
    // While walking, a difference of one tile with at most two unconfirmed moves is taken as
    // normal delay: the tile is corrected but path and glide go on. With _move_seq 7 and
    // _last_ack_seq 5 the walk continues; with 4, the path is dropped and the figure glides to the
    // server's tile in 0.06 s.
    if (std::abs(x - grid_pos.x) + std::abs(y - grid_pos.y) <= 1 && _move_seq - _last_ack_seq <= 2 &&
        walking) {
        grid_pos = tile;
        events().player_grid_moved.emit(tile);
        return;
    }
    if (!w->is_passable(x, y)) return;
    _walk_path.clear();
    grid_pos = tile;
    events().player_grid_moved.emit(tile);
    _move_tween.start(position(), cell_center(tile), 0.06);
}

void Player::snap_to(int x, int y, int seq) {
    World* w = world_ref.get();
    // An answer to a move older than the latest one is out of date: 4 is ignored when _move_seq is
    // 6. A negative number skips this test.
    if (seq >= 0 && seq < _move_seq) return;
    if (!w || !w->is_passable(x, y) || Vec2i { x, y } == grid_pos) return;
    _walk_path.clear();
    grid_pos = { x, y };
    events().player_grid_moved.emit(grid_pos);
    _move_tween.start(position(), cell_center(grid_pos), 0.06);
}

void Player::apply_pvp_hit(int hp_remaining, int known_damage) {
    // Must be worked out before player_hp changes. With a negative known_damage the loss is the
    // difference: from 80 to 65 shows 15.
    const int shown = known_damage >= 0 ? known_damage : player_hp - hp_remaining;
    player_hp = std::max(0, hp_remaining);
    events().player_health_changed.emit(player_hp, player_max_hp);
    if (shown > 0)
        events().damage_float_spawned.emit(position(), std::to_string(shown),
                                           engine::Color { 1.0f, 0.2f, 0.2f });
    // The is_dead test keeps further hits on a dead player from taking the experience penalty
    // again.
    if (player_hp == 0 && !is_dead) die();
}

void Player::die() {
    is_dead = true;
    _active_buffs = Record::object();
    _haste_timer = 0;
    _stun_left = 0;
    // Costs a tenth of the experience needed for the next level, without going below 0 or lowering
    // the level. If 1000 is needed, 250 becomes 150 and 60 becomes 0.
    player_xp = std::max<int64_t>(0, player_xp - int64_t(double(xp_to_next_level()) * 0.1));
    events().shield_value_changed.emit(0.0, 0.0);
    events().player_died.emit();
}

void Player::apply_pvp_stun(double duration) {
    // Written as a negation so that a NaN duration is rejected along with zero and negative ones.
    if (!(duration > 0)) return;
    // A new stun replaces the time left instead of adding to it, with an hour as the upper limit.
    _stun_left = std::min(duration, 3600.0);
    _walk_path.clear();
    events().battle_log_message.emit(
        fmt::sprintf("[color=#ff4444]Voce foi atordoado por %.1fs![/color]", _stun_left));
}

void Player::enable_spawn_protection(double duration) {
    _spawn_protection_left = duration > 0 ? std::min(duration, 3600.0) : 0.0;
}

void Player::gain_xp(int64_t amount) {
    player_xp += amount;
    events().player_xp_changed.emit(player_xp, xp_to_next_level());
    const ClassConfig& cls = game_data().class_config(player_class);
    // One large gain can pass several levels. The cost is subtracted before the level rises, so
    // each pass pays for the level being left and carries the rest over; each level also refills
    // health and mana.
    while (player_xp >= xp_to_next_level()) {
        player_xp -= xp_to_next_level();
        ++player_level;
        player_max_hp += cls.hp_per_level.value_or(15);
        player_max_mp += cls.mana_per_level.value_or(10);
        player_hp = player_max_hp;
        player_mp = player_max_mp;
        events().player_level_up.emit(player_level);
        events().battle_log_message.emit(
            fmt::sprintf("[color=gold]Subiu de nível! Agora é nível %d.[/color]", player_level));
    }
    events().player_xp_changed.emit(player_xp, xp_to_next_level());
}

// Each level needs 50 times its square: 50 gives 1, 200 gives 2, 449 still gives 2 and 450 gives
// 3.
int Player::skill_level(int64_t xp) { return xp <= 0 ? 0 : int(std::sqrt(double(xp) / 50.0)); }

// Items whose type fits an equipment slot each take their own entry; others are stacked by name,
// and a missing quantity counts as 1. Adding 3 to an entry without a quantity gives 4.
void Player::_add_to_backpack(const Record& item_data) {
    if (!is_item(item_data)) return;
    const std::string type = rec::s(item_data, "type", "misc");
    const bool equipment_type = !ItemConfig::slot_of_type(type).empty();
    if (!equipment_type) {
        const std::string name = rec::s(item_data, "name");
        for (Record& entry : backpack) {
            if (rec::s(entry, "name") != name) continue;
            entry["quantity"] = rec::i(entry, "quantity", 1) + rec::i(item_data, "quantity", 1);
            events().inventory_updated.emit();
            return;
        }
    }
    Record copy = item_data;
    if (!equipment_type && !rec::has(copy, "quantity")) copy["quantity"] = 1;
    backpack.push_back(std::move(copy));
    events().inventory_updated.emit();
}

void Player::update_skull(int skull_type) { skull = std::clamp(skull_type, 0, 4); }

void Player::show_chat_bubble(const std::string& text, engine::Color colour) {
    show_chat_bubble_over(*this, text, colour);
}

// A null enemy clears the target, and listeners are told in either case.
void Player::_set_target(Enemy* enemy) {
    _target_enemy.reset(enemy);
    events().player_target_changed.emit(enemy);
}

void Player::walk_to_and_interact(engine::Node* n) {
    World* w = world_ref.get();
    auto* thing = dynamic_cast<engine::Node2D*>(n);
    if (is_dead || !w || !thing) return;
    _pending_interact.reset(n);
    // The side tiles in the order north, south, west, east; the nearest passable one wins.
    const Vec2i at = pixel_to_cell(thing->global_position());
    const Vec2i sides[4] = { { at.x, at.y - 1 }, { at.x, at.y + 1 }, { at.x - 1, at.y }, { at.x + 1, at.y } };
    std::optional<Vec2i> best;
    float best_d = 0;
    for (Vec2i c : sides) {
        if (!w->is_passable(c.x, c.y)) continue;
        const float d = engine::Vec2(float(c.x - grid_pos.x), float(c.y - grid_pos.y)).length();
        if (!best || d < best_d) {
            best = c;
            best_d = d;
        }
    }
    if (!best) _pending_interact.reset();
}

void Player::_cancel_hold() {
    _hold_press_ms = 0;
    _hold_active = false;
}

void Player::try_pickup() {
    GroundItem* best = nullptr;
    int best_d = 0;
    for (engine::Node* n : tree() ? tree()->nodes_in_group("ground_items") : std::vector<engine::Node*> {}) {
        auto* g = dynamic_cast<GroundItem*>(n);
        if (!g || g->is_queued_for_deletion() || !is_item(g->item_data) ||
            rec::s(g->item_data, "name").empty())
            continue;
        const Vec2i t = g->grid_pos();
        const int dx = t.x - grid_pos.x, dy = t.y - grid_pos.y;
        // Reaches the player's own tile and the eight around it.
        if (std::abs(dx) > 1 || std::abs(dy) > 1) continue;
        // Squared distance ranks the own tile (0) before a side (1) and a corner (2); on a tie the
        // item met first in the group stays.
        if (!best || dx * dx + dy * dy < best_d) {
            best = g;
            best_d = dx * dx + dy * dy;
        }
    }
    if (!best) {
        events().battle_log_message.emit("Nada para pegar aqui.");
        return;
    }
    const Vec2i t = best->grid_pos();
    // This only asks for the item: neither the ground item nor the backpack is changed here.
    net().send(msg::pickup_item(t.x, t.y, rec::s(best->item_data, "name")));
}

void Player::_sync_hp_to_server() {
    net().send(msg::player_hp_update(player_hp, player_max_hp, player_mp, player_max_mp));
}

} // namespace vandor
