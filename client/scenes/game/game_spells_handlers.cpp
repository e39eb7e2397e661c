// Server messages of spells and buffs: other casters' effects to replay, buffs applied and
// expired, lasting ground effects and spell walls. Every field that decides how much is drawn is
// held to the effects' bounds before anything is spawned.
#include "client/scenes/game/game_spells_handlers.hpp"

#include "client/scenes/effects/effect_bounds.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

// Binds six server messages to handlers that split into two paths. The effect and wall handlers
// need a ready world and drop a message meant for another floor; nothing is held for later. What
// they draw first passes through clamp_effect_fields, and the result goes to the world. The buff
// handlers skip both checks: they emit an event for whichever target the message names, then
// update the player's own buff table only when that target is the own character.
void SpellsHandlers::register_into(MessageTable& table) {
    table.on("zone_effect", *this, &SpellsHandlers::_on_zone_effect);
    table.on("buff_applied", *this, &SpellsHandlers::_on_buff_applied);
    table.on("buff_expired", *this, &SpellsHandlers::_on_buff_expired);
    table.on("ground_dot_placed", *this, &SpellsHandlers::_on_ground_dot_placed);
    table.on("wall_placed", *this, &SpellsHandlers::_on_wall_placed);
    table.on("wall_removed", *this, &SpellsHandlers::_on_wall_removed);
}

void SpellsHandlers::_on_zone_effect(const Record& msg) {
    if (!_ctx.world_is_ready() || _ctx.is_for_other_floor(msg)) return;
    _ctx.world()->spawn_zone_effect(clamp_effect_fields(msg));
}

// The event goes out before the own-id check, so listeners also hear of buffs on others. A message
// without target_id reads as 0.
void SpellsHandlers::_on_buff_applied(const Record& msg) {
    const int target_id = read_int(msg, "target_id", 0);
    const std::string buff_type = rec::s(msg, "buff_type");
    const double value = rec::f(msg, "value", 0.0);
    const double duration = rec::f(msg, "duration", 0.0);
    events().buff_applied.emit(target_id, buff_type, value, duration);
    if (target_id != _ctx.own_id()) return;
    // Assigning by type replaces an earlier entry, so a repeated buff restarts at its new value
    // and full duration instead of stacking.
    if (Player* p = _ctx.player())
        p->_active_buffs[buff_type] = Record {
            { "value", value }, { "max_value", value }, { "duration", duration }, { "remain", duration }
        };
    // Current and maximum are both the new value: a shield of 50 is announced as 50 of 50.
    if (buff_type == "shield") events().shield_value_changed.emit(value, value);
}

// Mirrors _on_buff_applied; erasing a type that is not in the table does nothing.
void SpellsHandlers::_on_buff_expired(const Record& msg) {
    const int target_id = read_int(msg, "target_id", 0);
    const std::string buff_type = rec::s(msg, "buff_type");
    events().buff_expired_remote.emit(target_id, buff_type);
    if (target_id != _ctx.own_id()) return;
    if (Player* p = _ctx.player()) p->_active_buffs.erase(buff_type);
    // Zero for both current and maximum tells listeners that no shield is left.
    if (buff_type == "shield") events().shield_value_changed.emit(0.0, 0.0);
}

void SpellsHandlers::_on_ground_dot_placed(const Record& msg) {
    if (!_ctx.world_is_ready() || _ctx.is_for_other_floor(msg)) return;
    // Fields are read from the clamped copy, never from msg; a missing radius becomes 4 tiles and
    // a missing duration 5.
    const Record m = clamp_effect_fields(msg);
    _ctx.world()->spawn_ground_dot_visual(read_int(m, "x", 0), read_int(m, "y", 0), read_int(m, "radius", 4),
                                          rec::s(m, "element", "fire"), rec::f(m, "duration", 5.0));
}

void SpellsHandlers::_on_wall_placed(const Record& msg) {
    if (!_ctx.world_is_ready() || _ctx.is_for_other_floor(msg)) return;
    const Record m = clamp_effect_fields(msg);
    _ctx.world()->place_spell_wall(rec::list(m, "tiles"), rec::f(m, "duration", 6.0));
}

void SpellsHandlers::_on_wall_removed(const Record& msg) {
    if (!_ctx.world_is_ready() || _ctx.is_for_other_floor(msg)) return;
    _ctx.world()->remove_spell_wall(read_int(msg, "x", 0), read_int(msg, "y", 0));
}

} // namespace vandor
