/*
 * Checks where players ask to go and moves them, one tile at a time in on_move() or by a jump in
 * relocate(). A step is tested in full before the player changes, then reported to _presence and,
 * when the chunk changes, to _chunks. Refusals go through correct(), which restates the held tile
 * and sets p.resync; tick() repeats the position once the steps stop. Stairs, exits and respawns
 * share relocate(), whose order of leaving, moving and arriving must be kept.
 */
#include "server/world/movement.hpp"

#include "common/map_files.hpp"
#include "common/tile_rules.hpp"

#include <array>
#include <fmt/format.h>
#include <utility>

namespace server::world {
namespace {

namespace rec = engine::rec;

// A direction's wire name with the tile offset it stands for.
struct NamedStep {
    std::string_view name;
    Step step;
};
// y grows to the south, so north is -1. Names are matched exactly, and the diagonals have only
// their short form.
constexpr std::array<NamedStep, 8> DIRECTIONS = { {
    { "north", { 0, -1 } },
    { "south", { 0, 1 } },
    { "west", { -1, 0 } },
    { "east", { 1, 0 } },
    { "ne", { 1, -1 } },
    { "nw", { -1, -1 } },
    { "se", { 1, 1 } },
    { "sw", { -1, 1 } },
} };

// Up to 2^53 a double holds every whole number exactly, so a client that reads JSON numbers as
// doubles gets back the same seq.
constexpr int64_t MAX_SEQ = int64_t { 1 } << 53;
constexpr int ARRIVAL_SEARCH = 3; // tiles around a blocked arrival tile searched for a free one

} // namespace

std::optional<Step> step_of(std::string_view direction) {
    for (const auto& d : DIRECTIONS)
        if (d.name == direction) return d.step;
    return std::nullopt;
}

// A straight step costs 0.18 s and a diagonal one about 0.255 s; haste halves both to 0.09 s and
// 0.127 s.
double Movement::step_cost(Step s, bool haste) {
    const double base = haste ? MOVE_DELAY / 2 : MOVE_DELAY;
    return s.dx != 0 && s.dy != 0 ? base * DIAGONAL_PENALTY : base;
}

// The seq tells the client which step was refused; requests that are not steps pass -1.
void Movement::correct(Player& p, int64_t seq, std::string_view why) {
    _w.send(p, Record { { "type", "player_correct" }, { "x", p.x }, { "y", p.y }, { "seq", seq } });
    p.resync = true;
    _w.refuse(p, "move", why);
}

void Movement::on_move(Player& p, const Record& msg, TimePoint now) {
    // A seq out of range is clamped, not refused, because it is only echoed.
    const int64_t seq = std::clamp<int64_t>(rec::i(msg, "seq", 0), 0, MAX_SEQ);
    const std::string direction = rec::s(msg, "direction");
    // Set for refused steps too, so tick() waits until the client has really stopped sending.
    p.last_step_at = now;
    const std::optional<Step> step = step_of(direction);
    if (!step) return correct(p, seq, "bad direction");
    if (now < p.stunned_until) return correct(p, seq, "step while stunned");
    const int tx = p.x + step->dx;
    const int ty = p.y + step->dy;
    Zone& z = *p.zone;
    if (!z.passable(tx, ty)) return correct(p, seq, "step into a wall");
    // Last of the checks, so a step into a wall uses up no step time. With the slack a straight
    // step takes 0.153 s from the allowance.
    if (!p.steps.take(now, step_cost(*step, now < p.haste_until) * RATE_SLACK))
        return correct(p, seq, "step too fast");

    // The old tile and chunk are kept because _presence.moved needs the first, and the second
    // shows afterwards whether the chunk changed.
    const int ox = p.x;
    const int oy = p.y;
    const int ocx = p.cx;
    const int ocy = p.cy;
    p.x = tx;
    p.y = ty;
    p.dir = direction;
    // The answer concerns the player's own steps only: it holds back no state of others.
    _w.send(p, Frame::independent(
                   server::shared_text(fmt::format(R"({{"type":"player_move_ack","seq":{}}})", seq))));
    _presence.moved(p, ox, oy);
    if (p.cx != ocx || p.cy != ocy) _chunks.player_moved(p);

    // The step onto the stair is complete and acknowledged before the jump. If the other floor or
    // a free tile there is missing, the player stays on the stair.
    if (const Stair* stair = z.chunked() ? z.stair_at(tx, ty) : nullptr) {
        Zone* to = _w.zone(vandor::world_floor_map_id(stair->to_floor));
        auto spot = to ? to->passable_near(stair->to_x, stair->to_y, ARRIVAL_SEARCH) : std::nullopt;
        if (spot) relocate(p, *to, spot->first, spot->second);
    }
}

void Movement::on_turn(Player& p, const Record& msg, TimePoint now) {
    const std::string direction = rec::s(msg, "direction");
    if (!step_of(direction)) return _w.refuse(p, "turn", "bad direction");
    // Taken before the comparison with the present facing, so repeated turns to the same side
    // count too.
    if (!p.turns.take(now)) return _w.refuse(p, "turn", "too many turns");
    if (direction == p.dir) return;
    p.dir = direction;
    _presence.turned(p);
}

void Movement::on_map_change(Player& p, const Record& msg, TimePoint now) {
    if (rec::b(msg, "is_respawn")) return respawn(p);
    const std::string map_id = rec::s(msg, "map_id");
    Zone& here = *p.zone;
    Zone* dest = _w.zone(map_id);
    auto map = _w.content->maps.find(here.map_id());
    // World floors are chunked and have no exits of this kind; they are left by stairs.
    if (!dest || here.chunked() || map == _w.content->maps.end()) {
        correct(p, -1, "no way to that map from here");
        return;
    }
    // The client sends no step for the step onto the exit, so the exit lies next to the tile
    // the server holds (or on it).
    const vandor::MapConnection* way = nullptr;
    Step exit_step { 0, 0 };
    // Goes row by row from the top left and stops at the first passable tile whose connection
    // leads to the named map.
    for (int dy = -1; dy <= 1 && !way; ++dy)
        for (int dx = -1; dx <= 1 && !way; ++dx) {
            const int x = p.x + dx;
            const int y = p.y + dy;
            if (!here.passable(x, y)) continue;
            const vandor::MapConnection* c =
                map->second.config.connection(vandor::transition_key_at(here.grid(), x, y));
            if (c && c->map == map_id) {
                way = c;
                exit_step = { dx, dy };
            }
        }
    if (!way) return correct(p, -1, "not standing on an exit to that map");
    auto spot = dest->passable_near(way->entry_pos.x, way->entry_pos.y, ARRIVAL_SEARCH);
    if (!spot) return correct(p, -1, "the entry is blocked");
    // The unseen step onto the exit is charged at the price without haste. The result is not
    // looked at, so a map change is not refused for speed.
    if (exit_step.dx != 0 || exit_step.dy != 0) p.steps.take(now, step_cost(exit_step, false) * RATE_SLACK);
    relocate(p, *dest, spot->first, spot->second);
}

void Movement::respawn(Player& p) {
    // Only the dead come back, and always at the temple, whatever the client names.
    if (!p.dead) return correct(p, -1, "a respawn without a death");
    const Place& r = _w.content->respawn;
    Zone* z = _w.zone(r.map_id);
    auto spot = z ? z->passable_near(r.x, r.y, ARRIVAL_SEARCH) : std::nullopt;
    // Tested before anything changes, so a player without a place to arrive stays dead.
    if (!spot) return correct(p, -1, "no temple to respawn at");
    p.dead = false;
    p.hp = p.max_hp;
    p.mp = p.max_mp;
    // The saved record carries its own hp and mp and must follow the live values.
    p.record.hp = p.hp;
    p.record.mp = p.mp;
    // The zone_enter sent by relocate states the position, so an open correction is settled.
    p.resync = false;
    p.steps.tokens = p.steps.capacity; // the client numbers its steps afresh
    relocate(p, *z, spot->first, spot->second);
}

// Does not test the tile; callers choose it with passable_near or already know it. The removal
// must come first, while p still holds its old zone and tile.
void Movement::relocate(Player& p, Zone& z, int x, int y) {
    // Within the same zone the client keeps its registries, so it is told what it leaves.
    _presence.remove(p, p.zone == &z);
    p.zone = &z;
    p.x = x;
    p.y = y;
    _chunks.reset(p);
    _presence.place(p);
    Record enter {
        { "type", "zone_enter" }, { "floor", z.wire_floor() }, { "world_x", x }, { "world_y", y }
    };
    // Fills the lists into the message, so it must run after the player is placed and before the
    // message is sent.
    _presence.arrival_lists(p, enter);
    _w.send(p, enter);
    if (p.ready) _chunks.push_around(p);
}

void Movement::tick(TimePoint now) {
    for (auto& [ticket, p] : _w.players) {
        if (!p->resync || now - p->last_step_at < RESYNC_IDLE) continue;
        // Cleared before sending, so a run of corrections ends in one restatement.
        p->resync = false;
        _w.send(*p, Record { { "type", "player_pos_auth" },
                             { "x", p->x },
                             { "y", p->y },
                             { "floor", p->zone->wire_floor() } });
    }
}

} // namespace server::world
