// Server messages that correct the local player: step acknowledgements, authoritative positions,
// hit points and mana, and the spawn protection after an arrival.
#include "client/scenes/game/game_corrections_handlers.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void CorrectionsHandlers::register_into(MessageTable& table) {
    table.on("player_move_ack", *this, &CorrectionsHandlers::_on_player_move_ack);
    table.on("player_pos_auth", *this, &CorrectionsHandlers::_on_player_pos_auth);
    table.on("player_correct", *this, &CorrectionsHandlers::_on_player_correct);
    table.on("hp_correction", *this, &CorrectionsHandlers::_on_hp_correction);
    table.on("mp_correction", *this, &CorrectionsHandlers::_on_mp_correction);
    table.on("spawn_protection", *this, &CorrectionsHandlers::_on_spawn_protection);
}

void CorrectionsHandlers::_on_player_move_ack(const Record& msg) {
    if (_ctx.map_changing()) return;
    if (Player* p = _ctx.player()) p->confirm_move_ack(read_int(msg, "seq", 0));
}

// A correction names a tile of its own floor: one for another floor than the shown one (a late
// answer from before a floor change) would put the player on a tile of the wrong map.
void CorrectionsHandlers::_on_player_pos_auth(const Record& msg) {
    if (_ctx.map_changing() || _ctx.is_for_other_floor(msg)) return;
    if (Player* p = _ctx.player())
        p->apply_authoritative_pos(read_int(msg, "x", 0), read_int(msg, "y", 0), read_int(msg, "floor", 0));
}

void CorrectionsHandlers::_on_player_correct(const Record& msg) {
    if (_ctx.map_changing() || _ctx.is_for_other_floor(msg)) return;
    if (Player* p = _ctx.player())
        p->snap_to(read_int(msg, "x", 0), read_int(msg, "y", 0), read_int(msg, "seq", -1));
}

namespace {

// The mana half of a correction: the value first, its maximum only with it.
void correct_mana(Player& p, const Record& msg) {
    if (!rec::has(msg, "mp")) return;
    p.player_mp = read_int(msg, "mp", p.player_mp);
    if (rec::has(msg, "max_mp")) p.player_max_mp = read_int(msg, "max_mp", p.player_max_mp);
    events().player_mana_changed.emit(p.player_mp, p.player_max_mp);
}

} // namespace

void CorrectionsHandlers::_on_hp_correction(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    if (id == _ctx.own_id()) {
        Player* p = _ctx.player();
        if (!p) return;
        if (rec::has(msg, "hp")) {
            p->player_hp = read_int(msg, "hp", p->player_hp);
            if (rec::has(msg, "max_hp")) p->player_max_hp = read_int(msg, "max_hp", p->player_max_hp);
            events().player_health_changed.emit(p->player_hp, p->player_max_hp);
        }
        correct_mana(*p, msg);
        return;
    }
    World* w = _ctx.world();
    if (!w || !rec::has(msg, "hp")) return;
    if (RemotePlayer* rp = w->get_remote_player(id))
        rp->apply_pvp_hit(read_int(msg, "hp", 0), read_int(msg, "max_hp", 100));
}

void CorrectionsHandlers::_on_mp_correction(const Record& msg) {
    if (read_int(msg, "id", 0) != _ctx.own_id()) return;
    if (Player* p = _ctx.player()) correct_mana(*p, msg);
}

void CorrectionsHandlers::_on_spawn_protection(const Record& msg) {
    const double duration = rec::f(msg, "duration", 5.0);
    if (Player* p = _ctx.player()) p->enable_spawn_protection(duration);
    battle_log(fmt::sprintf("[color=#aaddff]Proteção de entrada ativa por %ds.[/color]",
                            int(std::clamp(duration, -1.0e9, 1.0e9))));
}

} // namespace vandor
