/*
 * Keeps two mirrored lists in step, the watchers of a chunk slot and the chunks a player watches,
 * and sends spawn, move and despawn frames from the difference between them. Placing, moving and
 * removing rely on the chunk stored on the player or monster (cx, cy), which must be the slot it
 * is listed in, while x and y may already be new. A change goes to the watchers of its chunk; a
 * player's own view changes through update_view, watch and unwatch. On arrival the view fills
 * silently and arrival_lists then reads it, so place has to come first.
 */
#include "server/world/presence.hpp"

#include "common/chunk_codec.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace server::world {
namespace {

// The key holds the chunk's x in its high 32 bits and its y in the low 32. Going through int32_t
// brings the sign back: a high half of 0xFFFFFFFF is chunk -1, not 4294967295.
int chunk_x(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }
int chunk_y(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// Fills the hole with the last element instead of shifting the rest, so the order of the list
// changes. A pointer that is not in the list leaves it as it was.
void erase_one(std::vector<Player*>& v, const Player* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

// Shared by the player_spawn frame and the arrival lists, so a client reads the same fields
// whichever way a player comes into view.
void fill_player(Record& r, const Player& p) {
    r["id"] = p.id;
    r["name"] = p.name();
    r["class"] = p.record.class_key;
    r["x"] = p.x;
    r["y"] = p.y;
    r["dir"] = p.dir;
    r["hp"] = p.hp;
    r["max_hp"] = p.max_hp;
    r["is_gm"] = p.record.is_gm;
    r["skull"] = p.skull;
}

bool in_chunk(int x, int y, int cx, int cy) {
    return vandor::chunk_of_tile(x) == cx && vandor::chunk_of_tile(y) == cy;
}

// The time left at `now`, not the full length, so a player who arrives late is told the same end
// as the others: 3 s into a 10 s wall this gives 7. Once over it gives 0, never a negative.
double seconds_left(TimePoint until, TimePoint now) {
    return until > now ? std::chrono::duration<double>(until - now).count() : 0.0;
}

// The monster's type goes through to_json, which adds the quotes and escapes the text. `type` is
// pasted in raw, so it must be a plain literal.
Frame monster_message(const Monster& m, const char* type, int floor) {
    return Frame::event_about(
        monster_entity(m.id),
        server::shared_text(fmt::format(
            R"({{"type":"{}","id":{},"mtype":{},"x":{},"y":{},"hp":{},"max_hp":{},"floor":{}}})", type, m.id,
            engine::to_json(Record(std::string(m.type()))), m.x, m.y, m.hp, m.max_hp, floor)));
}

// A monster that merely leaves a view goes out as monster_despawn, the same as one removed without
// dying.
Frame monster_gone_frame(const Monster& m, bool died) {
    return Frame::event_about(monster_entity(m.id), server::shared_text(fmt::format(
                                                        R"({{"type":"{}","id":{}}})",
                                                        died ? "monster_die" : "monster_despawn", m.id)));
}

Frame despawn_frame(const Player& p) {
    return event_frame(player_entity(p.id), Record { { "type", "player_despawn" }, { "id", p.id } });
}

Frame spawn_frame(const Player& p) {
    Record msg { { "type", "player_spawn" } };
    fill_player(msg, p);
    return event_frame(player_entity(p.id), msg);
}

// Names the item by its tile and name; the id that the spawn message carries as db_id is not in
// it.
Frame removal_frame(const GroundItem& g) {
    return make_frame(
        Record { { "type", "ground_item_remove" }, { "x", g.x }, { "y", g.y }, { "item_name", g.name } });
}

} // namespace

Record Presence::spawn_record(const Player& p) {
    Record r = Record::object();
    fill_player(r, p);
    return r;
}

Record Presence::monster_record(const Monster& m) {
    return Record { { "id", m.id }, { "mtype", m.type() }, { "x", m.x },
                    { "y", m.y },   { "hp", m.hp },        { "max_hp", m.max_hp } };
}

Record Presence::wall_record(const Wall& w, TimePoint now) {
    return Record { { "x", w.x }, { "y", w.y }, { "duration", seconds_left(w.until, now) } };
}

Record Presence::dot_record(const GroundDot& d, TimePoint now) {
    return Record { { "x", d.x },
                    { "y", d.y },
                    { "radius", d.radius },
                    { "element", d.element },
                    { "duration", seconds_left(d.until, now) } };
}

Record Presence::item_record(const GroundItem& g) {
    return Record { { "x", g.x }, { "y", g.y }, { "item", g.item }, { "db_id", g.id } };
}

Record Presence::item_spawn_message(const GroundItem& g) {
    return Record {
        { "type", "ground_item_spawn" }, { "x", g.x }, { "y", g.y }, { "item", g.item }, { "db_id", g.id }
    };
}

// Needs p.zone, p.x and p.y set and p in no slot yet, or it would be listed twice. A dead
// character is listed in its chunk too, but not announced.
void Presence::place(Player& p) {
    p.cx = vandor::chunk_of_tile(p.x);
    p.cy = vandor::chunk_of_tile(p.y);
    ChunkSlot& slot = p.zone->slot(p.cx, p.cy);
    slot.players.push_back(&p);
    if (!p.dead) {
        const Frame spawn = spawn_frame(p);
        for (Player* w : slot.watchers)
            if (w != &p) _w.send(*w, spawn);
    }
    update_view(p, false);
}

// Works from the stored chunk, so p.cx and p.cy must still be those of its slot even if x and y
// were changed for a jump. p.zone is left set.
void Presence::remove(Player& p, bool tell_self) {
    if (!p.zone) return;
    ChunkSlot& slot = p.zone->slot(p.cx, p.cy);
    erase_one(slot.players, &p);
    const Frame despawn = despawn_frame(p);
    for (Player* w : slot.watchers)
        if (w != &p) _w.send(*w, despawn);
    // unwatch drops the key from p.watched even when the chunk has no slot, so the loop ends. It
    // takes the key by value, which matters here, as it removes the very element back() refers to.
    while (!p.watched.empty())
        unwatch(p, p.watched.back(), tell_self);
}

// Called with p.x and p.y already on the new tile while p.cx and p.cy still tell the old chunk;
// comparing the two shows whether a chunk edge was crossed. The old tile itself is not used.
void Presence::moved(Player& p, int, int) {
    Zone& z = *p.zone;
    const int ncx = vandor::chunk_of_tile(p.x);
    const int ncy = vandor::chunk_of_tile(p.y);
    // The most frequent frame of all, written directly (the direction is one of the eight
    // wire names, so it needs no escaping). Where a player stands is a state: a connection
    // that has not sent the last one yet sends only the newest.
    const Frame moved = Frame::state_of(
        server::state_key(Aspect::Position, player_entity(p.id)),
        server::shared_text(fmt::format(R"({{"type":"player_moved","id":{},"x":{},"y":{},"dir":"{}"}})", p.id,
                                        p.x, p.y, p.dir)));
    // Within one chunk the watchers stay the same, so the move frame is enough and no view needs
    // work.
    if (ncx == p.cx && ncy == p.cy) {
        for (Player* w : z.slot(p.cx, p.cy).watchers)
            if (w != &p) _w.send(*w, moved);
        return;
    }
    // Both keys are taken before p.cx and p.cy are overwritten, as the watcher loops below still
    // ask about the old chunk.
    const uint64_t old_key = cell_key(p.cx, p.cy);
    const uint64_t new_key = cell_key(ncx, ncy);
    ChunkSlot& from = z.slot(p.cx, p.cy);
    ChunkSlot& to = z.slot(ncx, ncy);
    erase_one(from.players, &p);
    to.players.push_back(&p);
    p.cx = ncx;
    p.cy = ncy;
    Frame spawn;
    // Say p steps from chunk 5 to 6 along a row, with watchers that see two chunks each way. One
    // standing in 7 watches 5 to 9, knows p already and gets the move; one in 8 watches 6 to 10
    // and needs a spawn. The spawn frame is built for the first such watcher and reused.
    for (Player* w : to.watchers) {
        if (w == &p) continue;
        if (w->watches(old_key)) {
            _w.send(*w, moved);
        } else {
            if (!spawn) spawn = spawn_frame(p);
            _w.send(*w, spawn);
        }
    }
    Frame despawn;
    // The other side: a watcher in chunk 3 sees 1 to 5, loses p at chunk 6 and gets a despawn.
    // Those who also watch the new chunk were served above.
    for (Player* w : from.watchers) {
        if (w == &p || w->watches(new_key)) continue;
        if (!despawn) despawn = despawn_frame(p);
        _w.send(*w, despawn);
    }
    // Comes last because it measures from the new p.cx and p.cy and can change the watcher lists
    // that the loops above walk.
    update_view(p, true);
}

// Facing is a state of its own, apart from the position, so a newer turn does not displace a move
// that still waits to be sent.
void Presence::turned(Player& p) {
    to_watchers(*p.zone, p.x, p.y,
                state_frame(Aspect::Facing, player_entity(p.id),
                            Record { { "type", "player_turned" }, { "id", p.id }, { "dir", p.dir } }),
                &p);
}

// Reads p.watched, so the view must be filled before. Bodies, walls and ground effects are kept
// per zone rather than per chunk, so they are tested by the chunk of their tile; doors are listed
// for the whole zone, in view or not.
void Presence::arrival_lists(const Player& p, Record& into) {
    const Zone& z = *p.zone;
    auto seen = [&](int x, int y) {
        return p.watches(cell_key(vandor::chunk_of_tile(x), vandor::chunk_of_tile(y)));
    };
    Record bodies = Record::array();
    for (const DeadBody& b : z.bodies)
        if (seen(b.x, b.y)) bodies.push_back(Record { { "class", b.class_key }, { "x", b.x }, { "y", b.y } });
    Record walls = Record::array();
    for (const auto& [key, w] : z.walls())
        if (seen(w.x, w.y)) walls.push_back(wall_record(w, _w.now));
    Record effects = Record::array();
    for (const GroundDot& d : z.dots)
        if (seen(d.x, d.y)) effects.push_back(dot_record(d, _w.now));
    into["players"] = players_in_view(p);
    into["dead_bodies"] = std::move(bodies);
    into["monsters"] = monsters_in_view(p);
    into["doors"] = doors_of(z);
    into["ground_items"] = items_in_view(p);
    into["walls"] = std::move(walls);
    into["ground_effects"] = std::move(effects);
}

// Walks the watched chunks instead of the whole zone, so the cost follows the view. The dead are
// left out, as place does not announce them either.
Record Presence::players_in_view(const Player& p) {
    Record out = Record::array();
    for (uint64_t key : p.watched)
        if (ChunkSlot* s = p.zone->find_slot(chunk_x(key), chunk_y(key)))
            for (const Player* q : s->players)
                if (q != &p && !q->dead) out.push_back(spawn_record(*q));
    return out;
}

Record Presence::monsters_in_view(const Player& p) {
    Record out = Record::array();
    for (uint64_t key : p.watched)
        if (ChunkSlot* s = p.zone->find_slot(chunk_x(key), chunk_y(key)))
            for (const Monster* m : s->monsters)
                out.push_back(monster_record(*m));
    return out;
}

// Slots hold item ids, not items; an id the zone does not find is skipped.
Record Presence::items_in_view(const Player& p) {
    Record out = Record::array();
    for (uint64_t key : p.watched)
        if (ChunkSlot* s = p.zone->find_slot(chunk_x(key), chunk_y(key)))
            for (int64_t id : s->items)
                if (const GroundItem* g = p.zone->item(id)) out.push_back(item_record(*g));
    return out;
}

Record Presence::doors_of(const Zone& z) {
    Record out = Record::array();
    for (const Door& d : z.doors())
        out.push_back(Record { { "x", d.x }, { "y", d.y }, { "open", d.open } });
    return out;
}

// Decided by the chunk of (x, y), not by the distance to the tile. A chunk without a slot has no
// watchers, so nothing is sent.
void Presence::to_watchers(Zone& z, int x, int y, const Frame& f, const Player* except) {
    ChunkSlot* s = z.find_slot(vandor::chunk_of_tile(x), vandor::chunk_of_tile(y));
    if (!s) return;
    for (Player* w : s->watchers)
        if (w != except) _w.send(*w, f);
}

// One event in two wordings. p is excepted from the second, or it would get both when it watches
// its own chunk.
void Presence::to_self_and_watchers(Player& p, const Record& own, const Record& others) {
    _w.send(p, own);
    to_watchers(*p.zone, p.x, p.y, make_frame(others), &p);
}

// The slot and the zone are updated even with nobody near; the frame is built only when someone
// watches. m must not be in a slot yet.
void Presence::monster_placed(Zone& z, Monster& m, bool respawn) {
    m.cx = vandor::chunk_of_tile(m.x);
    m.cy = vandor::chunk_of_tile(m.y);
    ChunkSlot& slot = z.slot(m.cx, m.cy);
    slot.monsters.push_back(&m);
    z.settle(m);
    if (slot.watchers.empty()) return;
    const Frame f = monster_message(m, respawn ? "monster_respawn" : "monster_spawn", z.wire_floor());
    for (Player* w : slot.watchers)
        _w.send(*w, f);
}

// m.x and m.y are the new tile already, so the old one has to be handed on to occupy. From there
// it goes as for players in moved.
void Presence::monster_moved(Zone& z, Monster& m, int old_x, int old_y) {
    z.occupy(m, old_x, old_y);
    const int ncx = vandor::chunk_of_tile(m.x);
    const int ncy = vandor::chunk_of_tile(m.y);
    // As often as player_moved, so written directly too (the direction is one of four names),
    // and a state as well.
    const Frame moved = Frame::state_of(
        server::state_key(Aspect::Position, monster_entity(m.id)),
        server::shared_text(fmt::format(R"({{"type":"monster_move","id":{},"x":{},"y":{},"dir":"{}"}})", m.id,
                                        m.x, m.y, m.dir)));
    if (ncx == m.cx && ncy == m.cy) {
        for (Player* w : z.slot(m.cx, m.cy).watchers)
            _w.send(*w, moved);
        return;
    }
    const uint64_t old_key = cell_key(m.cx, m.cy);
    const uint64_t new_key = cell_key(ncx, ncy);
    ChunkSlot& from = z.slot(m.cx, m.cy);
    ChunkSlot& to = z.slot(ncx, ncy);
    if (auto it = std::find(from.monsters.begin(), from.monsters.end(), &m); it != from.monsters.end()) {
        *it = from.monsters.back();
        from.monsters.pop_back();
    }
    to.monsters.push_back(&m);
    m.cx = ncx;
    m.cy = ncy;
    Frame spawn;
    // Nobody is left out here, since a monster is never a watcher itself.
    for (Player* w : to.watchers) {
        if (w->watches(old_key)) {
            _w.send(*w, moved);
        } else {
            if (!spawn) spawn = monster_message(m, "monster_spawn", z.wire_floor());
            _w.send(*w, spawn);
        }
    }
    Frame gone;
    for (Player* w : from.watchers) {
        if (w->watches(new_key)) continue;
        if (!gone) gone = monster_gone_frame(m, false);
        _w.send(*w, gone);
    }
}

void Presence::monster_removed(Zone& z, Monster& m, bool died) {
    ChunkSlot& slot = z.slot(m.cx, m.cy);
    if (auto it = std::find(slot.monsters.begin(), slot.monsters.end(), &m); it != slot.monsters.end()) {
        *it = slot.monsters.back();
        slot.monsters.pop_back();
    }
    // Stands before the early return: the zone has to let go of the monster even when nobody
    // watches.
    z.vacate(m);
    if (slot.watchers.empty()) return;
    const Frame f = monster_gone_frame(m, died);
    for (Player* w : slot.watchers)
        _w.send(*w, f);
}

// Only tells the watchers; the slot's item list is not touched here.
void Presence::item_added(Zone& z, const GroundItem& g) {
    to_watchers(z, g.x, g.y, make_frame(item_spawn_message(g)));
}

// g is read for its tile and name, so it must still exist during this call.
void Presence::item_removed(Zone& z, const GroundItem& g) { to_watchers(z, g.x, g.y, removal_frame(g)); }

void Presence::update_view(Player& p, bool tell) {
    // Backwards, because unwatch fills the hole with the last key: coming from the end, that key
    // has been checked already and none is skipped.
    for (size_t i = p.watched.size(); i-- > 0;) {
        const uint64_t key = p.watched[i];
        // A chunk 3 away is kept and one 4 away dropped, while new ones are taken up at 2. Walking
        // from chunk 5 to 6 and back, chunk 3 stays watched throughout.
        if (steps_between(chunk_x(key), chunk_y(key), p.cx, p.cy) > LEAVE_RADIUS) unwatch(p, key, tell);
    }
    // At most 5 by 5 chunks around the one p stands in; spots where the zone has no chunk are
    // passed over, as at the edge of a map.
    for (int dy = -VIEW_RADIUS; dy <= VIEW_RADIUS; ++dy)
        for (int dx = -VIEW_RADIUS; dx <= VIEW_RADIUS; ++dx) {
            const int cx = p.cx + dx;
            const int cy = p.cy + dy;
            if (p.zone->has_chunk(cx, cy) && !p.watches(cell_key(cx, cy))) watch(p, cx, cy, tell);
        }
}

// Writes both sides, the slot's watchers and p.watched, which must agree. It does not look for a
// duplicate: update_view checks first, and a chunk watched twice would send p its frames twice.
void Presence::watch(Player& p, int cx, int cy, bool tell) {
    ChunkSlot& s = p.zone->slot(cx, cy);
    s.watchers.push_back(&p);
    p.watched.push_back(cell_key(cx, cy));
    if (!tell) return;
    for (const Player* q : s.players)
        if (q != &p && !q->dead) _w.send(p, spawn_frame(*q));
    for (int64_t id : s.items)
        if (const GroundItem* g = p.zone->item(id)) _w.send(p, item_spawn_message(*g));
    for (const Monster* m : s.monsters)
        _w.send(p, monster_message(*m, "monster_spawn", p.zone->wire_floor()));
    show_zone_things(p, cx, cy);
}

// Filters the zone-wide lists down to one chunk, so a thing reaches p with the chunk it lies in
// and not again with the neighbours.
void Presence::show_zone_things(Player& p, int cx, int cy) {
    Zone& z = *p.zone;
    const int floor = z.wire_floor();
    for (const DeadBody& b : z.bodies)
        if (in_chunk(b.x, b.y, cx, cy))
            _w.send(p, Record { { "type", "player_dead_body" },
                                { "class", b.class_key },
                                { "x", b.x },
                                { "y", b.y } });
    for (const auto& [key, w] : z.walls())
        if (in_chunk(w.x, w.y, cx, cy))
            _w.send(p, Record { { "type", "wall_placed" },
                                { "tiles", Record::array({ Record::array({ w.x, w.y }) }) },
                                { "duration", seconds_left(w.until, _w.now) },
                                { "floor", floor } });
    // A ground effect belongs to the chunk of its own tile, even if its radius reaches into
    // another.
    for (const GroundDot& d : z.dots)
        if (in_chunk(d.x, d.y, cx, cy)) {
            Record msg = dot_record(d, _w.now);
            msg["type"] = "ground_dot_placed";
            msg["floor"] = floor;
            _w.send(p, msg);
        }
}

// The reverse of watch; a chunk p does not watch is a no-op. With `tell`, the client is made to
// drop the players, items and monsters of the chunk, with the same test for the dead as in watch.
void Presence::unwatch(Player& p, uint64_t chunk, bool tell) {
    auto it = std::find(p.watched.begin(), p.watched.end(), chunk);
    if (it == p.watched.end()) return;
    *it = p.watched.back();
    p.watched.pop_back();
    ChunkSlot* s = p.zone->find_slot(chunk_x(chunk), chunk_y(chunk));
    if (!s) return;
    erase_one(s->watchers, &p);
    if (!tell) return;
    for (const Player* q : s->players)
        if (q != &p && !q->dead) _w.send(p, despawn_frame(*q));
    for (int64_t id : s->items)
        if (const GroundItem* g = p.zone->item(id)) _w.send(p, removal_frame(*g));
    for (const Monster* m : s->monsters)
        _w.send(p, monster_gone_frame(*m, false));
}

} // namespace server::world
