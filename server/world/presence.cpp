#include "server/world/presence.hpp"

#include "common/chunk_codec.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace server::world {
namespace {

int chunk_x(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }
int chunk_y(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

void erase_one(std::vector<Player*>& v, const Player* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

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
    r["skull"] = 0;
}

Frame despawn_frame(const Player& p) {
    return make_frame(Record { { "type", "player_despawn" }, { "id", p.id } });
}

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

Record Presence::item_record(const GroundItem& g) {
    return Record { { "x", g.x }, { "y", g.y }, { "item", g.item }, { "db_id", g.id } };
}

Record Presence::item_spawn_message(const GroundItem& g) {
    return Record {
        { "type", "ground_item_spawn" }, { "x", g.x }, { "y", g.y }, { "item", g.item }, { "db_id", g.id }
    };
}

void Presence::place(Player& p) {
    p.cx = vandor::chunk_of_tile(p.x);
    p.cy = vandor::chunk_of_tile(p.y);
    ChunkSlot& slot = p.zone->slot(p.cx, p.cy);
    slot.players.push_back(&p);
    Record msg { { "type", "player_spawn" } };
    fill_player(msg, p);
    const Frame spawn = make_frame(msg);
    for (Player* w : slot.watchers)
        if (w != &p) _w.send(*w, spawn);
    update_view(p, false);
}

void Presence::remove(Player& p, bool tell_self) {
    if (!p.zone) return;
    ChunkSlot& slot = p.zone->slot(p.cx, p.cy);
    erase_one(slot.players, &p);
    const Frame despawn = despawn_frame(p);
    for (Player* w : slot.watchers)
        if (w != &p) _w.send(*w, despawn);
    while (!p.watched.empty())
        unwatch(p, p.watched.back(), tell_self);
}

void Presence::moved(Player& p, int, int) {
    Zone& z = *p.zone;
    const int ncx = vandor::chunk_of_tile(p.x);
    const int ncy = vandor::chunk_of_tile(p.y);
    // The most frequent frame of all, written directly (the direction is one of the eight
    // wire names, so it needs no escaping).
    const Frame moved = std::make_shared<const std::string>(
        fmt::format(R"({{"type":"player_moved","id":{},"x":{},"y":{},"dir":"{}"}})", p.id, p.x, p.y, p.dir));
    if (ncx == p.cx && ncy == p.cy) {
        for (Player* w : z.slot(p.cx, p.cy).watchers)
            if (w != &p) _w.send(*w, moved);
        return;
    }
    const uint64_t old_key = cell_key(p.cx, p.cy);
    const uint64_t new_key = cell_key(ncx, ncy);
    ChunkSlot& from = z.slot(p.cx, p.cy);
    ChunkSlot& to = z.slot(ncx, ncy);
    erase_one(from.players, &p);
    to.players.push_back(&p);
    p.cx = ncx;
    p.cy = ncy;
    Frame spawn;
    for (Player* w : to.watchers) {
        if (w == &p) continue;
        if (w->watches(old_key)) {
            _w.send(*w, moved);
        } else {
            if (!spawn) {
                Record msg { { "type", "player_spawn" } };
                fill_player(msg, p);
                spawn = make_frame(msg);
            }
            _w.send(*w, spawn);
        }
    }
    Frame despawn;
    for (Player* w : from.watchers) {
        if (w == &p || w->watches(new_key)) continue;
        if (!despawn) despawn = despawn_frame(p);
        _w.send(*w, despawn);
    }
    update_view(p, true);
}

void Presence::turned(Player& p) {
    to_watchers(*p.zone, p.x, p.y,
                make_frame(Record { { "type", "player_turned" }, { "id", p.id }, { "dir", p.dir } }), &p);
}

void Presence::arrival_lists(const Player& p, Record& into) {
    into["players"] = players_in_view(p);
    into["dead_bodies"] = Record::array();
    into["monsters"] = Record::array();
    into["doors"] = doors_of(*p.zone);
    into["ground_items"] = items_in_view(p);
    into["walls"] = Record::array();
    into["ground_effects"] = Record::array();
}

Record Presence::players_in_view(const Player& p) {
    Record out = Record::array();
    for (uint64_t key : p.watched)
        if (ChunkSlot* s = p.zone->find_slot(chunk_x(key), chunk_y(key)))
            for (const Player* q : s->players)
                if (q != &p) out.push_back(spawn_record(*q));
    return out;
}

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

void Presence::to_watchers(Zone& z, int x, int y, const Frame& f, const Player* except) {
    ChunkSlot* s = z.find_slot(vandor::chunk_of_tile(x), vandor::chunk_of_tile(y));
    if (!s) return;
    for (Player* w : s->watchers)
        if (w != except) _w.send(*w, f);
}

void Presence::item_added(Zone& z, const GroundItem& g) {
    to_watchers(z, g.x, g.y, make_frame(item_spawn_message(g)));
}

void Presence::item_removed(Zone& z, const GroundItem& g) { to_watchers(z, g.x, g.y, removal_frame(g)); }

void Presence::update_view(Player& p, bool tell) {
    for (size_t i = p.watched.size(); i-- > 0;) {
        const uint64_t key = p.watched[i];
        if (steps_between(chunk_x(key), chunk_y(key), p.cx, p.cy) > LEAVE_RADIUS) unwatch(p, key, tell);
    }
    for (int dy = -VIEW_RADIUS; dy <= VIEW_RADIUS; ++dy)
        for (int dx = -VIEW_RADIUS; dx <= VIEW_RADIUS; ++dx) {
            const int cx = p.cx + dx;
            const int cy = p.cy + dy;
            if (p.zone->has_chunk(cx, cy) && !p.watches(cell_key(cx, cy))) watch(p, cx, cy, tell);
        }
}

void Presence::watch(Player& p, int cx, int cy, bool tell) {
    ChunkSlot& s = p.zone->slot(cx, cy);
    s.watchers.push_back(&p);
    p.watched.push_back(cell_key(cx, cy));
    if (!tell) return;
    for (const Player* q : s.players) {
        if (q == &p) continue;
        Record msg { { "type", "player_spawn" } };
        fill_player(msg, *q);
        _w.send(p, msg);
    }
    for (int64_t id : s.items)
        if (const GroundItem* g = p.zone->item(id)) _w.send(p, item_spawn_message(*g));
}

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
        if (q != &p) _w.send(p, despawn_frame(*q));
    for (int64_t id : s->items)
        if (const GroundItem* g = p.zone->item(id)) _w.send(p, removal_frame(*g));
}

} // namespace server::world
