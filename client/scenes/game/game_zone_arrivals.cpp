// What the server places around the character and what waits for a ready world
// (game_zone_arrivals.hpp).
#include "client/scenes/game/game_zone_arrivals.hpp"

#include "client/scenes/game/game_context.hpp"
#include "client/scenes/world/entities/dead_body.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/sprite_2d.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

// Buffers what the server sends before a world can take it, then turns the records into entities
// of the current world. Data comes in through the hold_ methods, keep_zone_lists and
// queue_entry_population, and leaves through the flush, apply, place and drain methods. The held
// player spawns are shared: either the entry queue or the pending zone placement takes them,
// whichever runs first. Each placing method fetches the world from the context anew, so no world
// pointer is kept between calls.
void ZoneArrivals::hold_player_spawn(const Record& msg) {
    if (_pending_player_spawns.size() < MAX_PENDING_MESSAGES) _pending_player_spawns.push_back(msg);
}

// Appends to the same list that keep_zone_lists fills, so the bodies of the zone message count
// towards the bound, and a later zone message replaces the ones added here.
void ZoneArrivals::hold_dead_body(const Record& body) {
    if (_pending_dead_bodies.size() < MAX_PENDING_MESSAGES) _pending_dead_bodies.push_back(body);
}

void ZoneArrivals::hold_ground_item_spawn(const Record& msg) {
    if (_pending_ground_item_spawns.size() < MAX_PENDING_MESSAGES) _pending_ground_item_spawns.push_back(msg);
}

void ZoneArrivals::hold_ground_item_remove(const Record& msg) {
    if (_pending_ground_item_removes.size() < MAX_PENDING_MESSAGES)
        _pending_ground_item_removes.push_back(msg);
}

// Unlike the message lists, which refuse new entries when full, this one gives up its oldest
// chunk, so the latest 1024 are kept in arrival order.
void ZoneArrivals::hold_chunk(ChunkData chunk) {
    if (_pending_chunks.size() >= MAX_PENDING_CHUNKS) _pending_chunks.erase(_pending_chunks.begin());
    _pending_chunks.push_back(std::move(chunk));
}

// With the world on floor 3, chunks of floors 3 and 2 pass and those of 4 or 1 do not. Without a
// world the current floor counts as 0.
bool ZoneArrivals::_is_drawn_floor(int chunk_floor) const {
    World* w = _ctx.world();
    const int f = w ? w->_current_world_floor() : 0;
    return chunk_floor == f || chunk_floor == f - 1;
}

// Replaces all five lists rather than adding to them, so nothing of an earlier zone message mixes
// with this one. Held player spawns and ground-item messages are left alone.
void ZoneArrivals::keep_zone_lists(const Record& msg) {
    _pending_zone_players = rec::list(msg, "players");
    _pending_dead_bodies = rec::list(msg, "dead_bodies");
    _pending_zone_monsters = rec::list(msg, "monsters");
    _pending_zone_doors = rec::list(msg, "doors");
    _pending_zone_ground_items = rec::list(msg, "ground_items");
}

// Starts from an empty queue, so entries left from an earlier call are discarded. The order here
// is the order of placement, since _drain_deferred_spawns takes from the front. Doors, walls and
// ground effects are not queued.
void ZoneArrivals::queue_entry_population(const Record& record) {
    _deferred_spawn_queue.clear();
    for (const Record& p : rec::list(record, "players"))
        _deferred_spawn_queue.push_back({ SpawnKind::Player, p });
    for (const Record& b : rec::list(record, "dead_bodies"))
        _deferred_spawn_queue.push_back({ SpawnKind::Body, b });
    for (const Record& m : rec::list(record, "monsters"))
        _deferred_spawn_queue.push_back({ SpawnKind::Monster, m });
    for (const Record& g : rec::list(record, "ground_items"))
        _deferred_spawn_queue.push_back({ SpawnKind::GroundItem, g });
    // Player spawns that came in during the load go last, behind the players of the record, and
    // leave the held list so that _place_pending_zone_lists cannot place them a second time.
    for (const Record& s : _pending_player_spawns)
        _deferred_spawn_queue.push_back({ SpawnKind::Player, s });
    _pending_player_spawns.clear();
}

// ---------------------------------------------------------------- dead bodies

std::string ZoneArrivals::_class_dead_body_path(const std::string& cls) { return dead_body_path(cls); }

// Places at most one body per tile centre: the same body may be reported more than once, and a
// repeat returns without adding a node.
void ZoneArrivals::_spawn_dead_body_at(const std::string& cls, int tile_x, int tile_y) {
    World* w = _ctx.world();
    if (!w || !w->entities()) return;
    // Tiles are 16 units wide and the extra 8 reaches the centre: tile (3, 5) gives (56, 88).
    const engine::Vec2 at { float(tile_x) * 16.0f + 8.0f, float(tile_y) * 16.0f + 8.0f };
    for (engine::Node* n : _ctx.tree()->nodes_in_group("dead_bodies")) {
        auto* body = dynamic_cast<engine::Sprite2D*>(n);
        // The group covers the whole scene tree, so bodies outside the current world are skipped
        // and cannot block a placement.
        if (!body || !w->is_ancestor_of(body)) continue;
        const engine::Vec2 p = body->position();
        // Rounding to whole units keeps tiny float differences from hiding a match.
        if (std::lround(p.x) == std::lround(at.x) && std::lround(p.y) == std::lround(at.y)) return;
    }
    std::unique_ptr<engine::Sprite2D> body = make_dead_body(cls);
    if (!body) return;
    body->set_position(at);
    body->add_to_group("dead_bodies");
    w->entities()->add_child(std::move(body));
}

// Takes the class from the local or the remote player type; any other node leaves it empty. The
// body lies at the player's exact position, not at a tile centre, and there is no check for a body
// already there.
void ZoneArrivals::_spawn_player_dead_body(engine::Node* player) {
    World* w = _ctx.world();
    if (!w || !w->entities() || !player) return;
    std::string cls;
    if (auto* p = dynamic_cast<Player*>(player))
        cls = p->player_class;
    else if (auto* r = dynamic_cast<RemotePlayer*>(player))
        cls = r->char_class;
    auto* at = dynamic_cast<engine::Node2D*>(player);
    if (!at) return;
    std::unique_ptr<engine::Sprite2D> body = make_dead_body(cls);
    if (!body) return;
    body->set_position(at->global_position());
    w->entities()->add_child(std::move(body));
}

// ---------------------------------------------------------------- what a load held back

void ZoneArrivals::_flush_pending_ground_items() {
    // Without a world the messages are dropped, not kept, so a later world does not receive them.
    World* w = _ctx.world();
    if (!w) {
        _pending_ground_item_removes.clear();
        _pending_ground_item_spawns.clear();
        return;
    }
    // The lists are moved out and emptied before the world is called, so the loops run over local
    // copies. The explicit clear matters because a moved-from vector has no guaranteed content.
    std::vector<Record> removes = std::move(_pending_ground_item_removes);
    std::vector<Record> spawns = std::move(_pending_ground_item_spawns);
    _pending_ground_item_removes.clear();
    _pending_ground_item_spawns.clear();
    // Removals run before spawns, so they act on items already in the world and not on those
    // placed just below.
    for (const Record& m : removes)
        w->remove_ground_item_at(read_int(m, "x", 0), read_int(m, "y", 0), rec::s(m, "item_name"));
    for (const Record& m : spawns)
        w->spawn_server_ground_item(read_int(m, "x", 0), read_int(m, "y", 0), rec::obj(m, "item"),
                                    rec::i(m, "db_id", 0));
}

void ZoneArrivals::_apply_pending_chunks() {
    // Without a ready world they wait for the load under way.
    World* w = _ctx.world();
    if (!w || !_ctx.world_is_ready()) return;
    std::vector<ChunkData> chunks = std::move(_pending_chunks);
    _pending_chunks.clear();
    // The floor is judged now, not when the chunk arrived, because the world's floor may have
    // changed in between.
    for (const ChunkData& c : chunks)
        if (_is_drawn_floor(c.floor)) w->_apply_chunk_sync(c);
}

// ---------------------------------------------------------------- placing zone lists

void ZoneArrivals::_place_walls_and_effects(const Record& data) {
    World* w = _ctx.world();
    if (!w) return;
    // Each entry makes nodes of its own (a wall's mark and timer, a ground effect's particles):
    // the server's lists are cut before they are placed.
    const Record& walls = rec::list(data, "walls");
    // place_spell_wall takes a list of tiles, but each wall here has its own duration, so every
    // entry goes in as a list of one: x 3, y 5 becomes [[3, 5]].
    for (size_t i = 0; i < std::min(walls.size(), MAX_ZONE_WALLS); ++i)
        w->place_spell_wall(
            Record::array({ Record::array({ read_int(walls[i], "x", 0), read_int(walls[i], "y", 0) }) }),
            rec::f(walls[i], "duration", 1.0));
    const Record& effects = rec::list(data, "ground_effects");
    for (size_t i = 0; i < std::min(effects.size(), MAX_ZONE_GROUND_EFFECTS); ++i) {
        const Record& e = effects[i];
        w->spawn_ground_dot_visual(read_int(e, "x", 0), read_int(e, "y", 0), read_int(e, "radius", 4),
                                   rec::s(e, "element", "fire"), rec::f(e, "duration", 1.0));
    }
}

// Places everything in this one call and adds to what the world holds: unlike
// _place_pending_zone_lists, it clears no monsters or ground items first.
void ZoneArrivals::_place_zone_record(const Record& data) {
    World* w = _ctx.world();
    if (!w) return;
    for (const Record& p : rec::list(data, "players"))
        w->spawn_remote_player(p);
    for (const Record& b : rec::list(data, "dead_bodies"))
        _spawn_dead_body_at(rec::s(b, "class"), read_int(b, "x", 0), read_int(b, "y", 0));
    w->spawn_server_monsters(rec::list(data, "monsters"));
    for (const Record& d : rec::list(data, "doors"))
        w->apply_door_state(read_int(d, "x", 0), read_int(d, "y", 0), rec::b(d, "open"));
    for (const Record& g : rec::list(data, "ground_items"))
        w->spawn_server_ground_item(read_int(g, "x", 0), read_int(g, "y", 0), rec::obj(g, "item"),
                                    rec::i(g, "db_id", 0));
    _place_walls_and_effects(data);
}

// Forgets the held player spawns along with the zone lists; ground-item messages, chunks and the
// entry queue stay.
void ZoneArrivals::_clear_pending_zone_lists() {
    _pending_zone_players = Record::array();
    _pending_dead_bodies = Record::array();
    _pending_zone_monsters = Record::array();
    _pending_zone_doors = Record::array();
    _pending_zone_ground_items = Record::array();
    _pending_player_spawns.clear();
}

// Without a world it returns before touching the lists, so they remain for a later call.
void ZoneArrivals::_place_pending_zone_lists(PendingZonePlacement how) {
    World* w = _ctx.world();
    if (!w) return;
    // Each exchange takes the list and leaves an empty array behind, so a second call finds
    // nothing to place twice.
    const Record players = std::exchange(_pending_zone_players, Record::array());
    const Record bodies = std::exchange(_pending_dead_bodies, Record::array());
    const Record monsters = std::exchange(_pending_zone_monsters, Record::array());
    const Record doors = std::exchange(_pending_zone_doors, Record::array());
    const Record items = std::exchange(_pending_zone_ground_items, Record::array());
    for (const Record& p : players)
        w->spawn_remote_player(p);
    for (const Record& b : bodies)
        _spawn_dead_body_at(rec::s(b, "class"), read_int(b, "x", 0), read_int(b, "y", 0));
    // Pending monsters always replace the present ones. With an empty list the flag decides: true
    // leaves the world without server monsters, false keeps those it has.
    if (how.clear_monsters_when_none || !monsters.empty()) {
        w->clear_server_monsters();
        w->spawn_server_monsters(monsters);
    }
    for (const Record& d : doors)
        w->apply_door_state(read_int(d, "x", 0), read_int(d, "y", 0), rec::b(d, "open"));
    if (how.clear_ground_items_when_none || !items.empty()) {
        w->clear_server_ground_items();
        for (const Record& g : items)
            w->spawn_server_ground_item(read_int(g, "x", 0), read_int(g, "y", 0), rec::obj(g, "item"),
                                        rec::i(g, "db_id", 0));
    }
    // When the flag is off, the spawns stay held for a later call.
    if (how.with_player_spawns) {
        std::vector<Record> spawns = std::move(_pending_player_spawns);
        _pending_player_spawns.clear();
        for (const Record& s : spawns)
            w->spawn_remote_player(s);
    }
}

// Meant to be called once per frame, which spreads a crowded entry over several: 25 entries take
// three calls, of 10, 10 and 5.
void ZoneArrivals::_drain_deferred_spawns() {
    for (int n = 0; n < SPAWN_BATCH_SIZE && !_deferred_spawn_queue.empty(); ++n) {
        const DeferredSpawn entry = std::move(_deferred_spawn_queue.front());
        _deferred_spawn_queue.pop_front();
        World* w = _ctx.world();
        // The entry has already left the queue, so without a world it is lost and still counts
        // towards the batch.
        if (!w) continue;
        const Record& d = entry.data;
        switch (entry.kind) {
        case SpawnKind::Player:
            w->spawn_remote_player(d);
            break;
        case SpawnKind::Body:
            _spawn_dead_body_at(rec::s(d, "class"), read_int(d, "x", 0), read_int(d, "y", 0));
            break;
        case SpawnKind::Monster:
            w->spawn_server_monster(d);
            break;
        case SpawnKind::GroundItem:
            w->spawn_server_ground_item(read_int(d, "x", 0), read_int(d, "y", 0), rec::obj(d, "item"),
                                        rec::i(d, "db_id", 0));
            break;
        }
    }
}

} // namespace vandor
