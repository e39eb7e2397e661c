// The registries of what the server reports as living in the world (world_registries.hpp): other
// players by character id, monsters by server id and the spell walls that block cells for a while.
#include "client/scenes/world/world_registries.hpp"

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/render/color_rect_2d.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

// ---------------------------------------------------------------- spell walls

void SpellWalls::place(const Record& tiles, double duration) {
    if (!tiles.is_array()) return;
    // A duration that is not finite becomes 0, since std::clamp would let NaN through to the
    // timer.
    duration = std::isfinite(duration) ? std::clamp(duration, 0.0, World::MAX_EFFECT_SECONDS) : 0.0;
    const int floor = _world._current_world_floor();
    size_t n = 0;
    for (const Record& t : tiles) {
        // The limit counts entries of one call. Exactly MAX_WALL_TILES of them are placed, the
        // next one ends the loop, and the walls already placed stay.
        if (++n > World::MAX_WALL_TILES) {
            engine::log::warn("World: place_spell_wall com tiles demais; o resto foi ignorado");
            break;
        }
        Vec2i cell;
        // A tile comes either as an array or as an object with x and y. Missing parts count as 0,
        // so [5] means the cell (5, 0). Values are clamped to the int range before they are
        // narrowed.
        if (t.is_array()) {
            cell = { t.size() > 0 ? rec::clamp_int(rec::as_i(t[0]), INT32_MIN, INT32_MAX) : 0,
                     t.size() > 1 ? rec::clamp_int(rec::as_i(t[1]), INT32_MIN, INT32_MAX) : 0 };
        } else {
            cell = { read_int(t, "x", 0), read_int(t, "y", 0) };
        }
        // Each wall has its own id, even on a cell that already has one, so overlapping walls can
        // end one by one at their own times.
        const uint64_t id = _next_wall_id++;
        _world._closed_doors.add_wall(cell, id);
        // One mark per cell while walls stand on it on this floor (a mark hidden by a floor
        // change belongs to the floor that was left, even when the player comes back).
        engine::NodeRef<engine::Node> mark;
        for (const SpellWall& w : _spell_walls)
            if (auto* m = dynamic_cast<engine::CanvasItem*>(w.mark.get());
                w.cell == cell && w.floor == floor && m && m->visible()) {
                mark = w.mark;
                break;
            }
        if (!mark) {
            auto* m = _world.entities()->add<engine::Node2D>(fmt::sprintf("wall_%d_%d", cell.x, cell.y));
            m->set_position(cell_center(cell));
            m->set_z_index(8);
            auto* square = m->add<engine::ColorRect2D>("Square");
            square->set_size({ float(TILE_SIZE), float(TILE_SIZE) });
            square->set_position({ -TILE_SIZE / 2.0f, -TILE_SIZE / 2.0f });
            square->set_color({ 0.22f, 0.88f, 1.0f, 0.45f });
            mark.reset(m);
        }
        // The entry has to be in the list before its timer starts, because end_wall finds a wall
        // only through this list.
        _spell_walls.push_back({ id, cell, floor, mark });
        _world.start_task(wall_expiry(id, duration));
    }
}

// The task carries the id and not a position in the list, which may change during the wait. If the
// wall was removed earlier, the timer still fires, end_wall finds no such id and nothing happens.
engine::Task SpellWalls::wall_expiry(uint64_t wall_id, double duration) {
    co_await engine::seconds(duration);
    end_wall(wall_id, true);
}

void SpellWalls::free_wall_mark_if_unused(const engine::NodeRef<engine::Node>& mark, uint64_t ending_id) {
    if (!mark) return;
    // The ending wall is still in the list at this point, so its id must be left out of the
    // search. Say walls 4 and 5 share a mark: when 4 ends, 5 still holds it and it stays; when 5
    // ends, no other wall does and it is freed.
    for (const SpellWall& w : _spell_walls)
        if (w.id != ending_id && w.mark.get() == mark.get()) return;
    World::free_node(mark.get());
}

void SpellWalls::end_wall(uint64_t wall_id, bool by_timer) {
    auto it = std::find_if(_spell_walls.begin(), _spell_walls.end(),
                           [&](const SpellWall& w) { return w.id == wall_id; });
    // Normal for a wall that was already ended by the server before its timer ran out.
    if (it == _spell_walls.end()) return;
    // A wall of another floor no longer blocks anything here (the floor change emptied the set).
    if (!by_timer || it->floor == _world._current_world_floor())
        _world._closed_doors.remove_wall(it->cell, it->id);
    const engine::NodeRef<engine::Node> mark = it->mark;
    free_wall_mark_if_unused(mark, wall_id);
    _spell_walls.erase(it);
}

void SpellWalls::remove(int x, int y) {
    // The server removes the wall of that cell: the oldest one standing on it.
    const std::vector<uint64_t> walls = _world._closed_doors.walls_at({ x, y });
    // The id comes from the set of closed cells, so the wall is known to block here and end_wall
    // can skip the floor test that a timer needs.
    if (walls.empty()) return;
    end_wall(walls.front(), false);
}

// ---------------------------------------------------------------- remote players

void RemotePlayers::spawn(const Record& data) {
    const int id = read_int(data, "id", 0);
    // An id of 0 means the record had none, and the local character must not get a second body as
    // a remote player.
    if (id == 0 || id == _world.local_character_id()) return;
    // A repeated spawn replaces the player. Without this the old node would stay among the
    // entities with no reference left to move or free it.
    if (auto it = _remote_players.find(id); it != _remote_players.end()) {
        World::free_node(it->second.get());
        _remote_players.erase(it);
    }
    int x = read_int(data, "x", 0), y = read_int(data, "y", 0);
    std::string dir = rec::s(data, "dir");
    // A move that came before the spawn was kept by move() and overrides the record's cell and
    // direction. A spawn at (10, 10) with a waiting move to (11, 10) starts at (11, 10). The entry
    // is erased so that it cannot affect a later spawn.
    if (auto pending = _pending_moves.find(id); pending != _pending_moves.end()) {
        x = read_int(pending->second, "x", x);
        y = read_int(pending->second, "y", y);
        dir = rec::s(pending->second, "dir", dir);
        _pending_moves.erase(pending);
    }
    auto* rp = static_cast<RemotePlayer*>(_world.entities()->add_child(std::make_unique<RemotePlayer>()));
    rp->setup(id, rec::s(data, "name", "?"), rec::s(data, "class"), x, y, read_int(data, "max_hp", 100), dir,
              read_int(data, "hp", -1), rec::b(data, "is_gm"));
    if (const int skull = read_int(data, "skull", 0); skull > 0) rp->update_skull(skull);
    _remote_players[id].reset(rp);
}

void RemotePlayers::move(int cid, int x, int y, const std::string& dir) {
    auto it = _remote_players.find(cid);
    if (it == _remote_players.end()) {
        // Only the last move of an unknown player is kept; each new one overwrites the one before,
        // as spawn() needs just the final cell.
        _pending_moves[cid] = Record { { "x", x }, { "y", y }, { "dir", dir } };
        return;
    }
    // If the id is known but its node is gone, the move is dropped and not kept for later.
    if (RemotePlayer* rp = it->second.get()) rp->move_to(x, y, dir);
}

void RemotePlayers::apply_facing(int cid, const std::string& dir) {
    if (RemotePlayer* rp = get(cid)) rp->_apply_facing(dir);
}

void RemotePlayers::update_skull(int cid, int skull) {
    if (RemotePlayer* rp = get(cid)) rp->update_skull(skull);
}

void RemotePlayers::despawn(int cid) {
    // Comes before the lookup, so that it also covers a player who moved but was never spawned.
    // Otherwise a later spawn of the same id would start at that outdated cell.
    _pending_moves.erase(cid);
    auto it = _remote_players.find(cid);
    if (it == _remote_players.end()) return;
    World::free_node(it->second.get());
    _remote_players.erase(it);
}

void RemotePlayers::clear() {
    _pending_moves.clear();
    // The nodes are freed while the map still refers to them; clearing it alone would leave them
    // standing in the world.
    for (auto& [id, ref] : _remote_players)
        World::free_node(ref.get());
    _remote_players.clear();
}

// Null stands for two cases, an unknown id and a player whose node has been freed, so callers test
// the result only once.
RemotePlayer* RemotePlayers::get(int char_id) const {
    auto it = _remote_players.find(char_id);
    return it == _remote_players.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- server monsters

Enemy* ServerMonsters::build(int sid, const std::string& type, const MonsterConfig& cfg, Vec2i tile) {
    auto enemy = std::make_unique<Enemy>();
    enemy->set_position(cell_center(tile));
    auto* e = static_cast<Enemy*>(_world.enemies_node()->add_child(std::move(enemy)));
    // The world, the server mode and the id are filled in before setup, which can then rely on
    // them. Health from the server is not set here: both callers write it afterwards and refresh
    // the bar.
    e->world_ref.reset(&_world);
    e->server_mode = true;
    e->server_id = sid;
    e->setup(type, cfg, tile);
    _server_monsters[sid].reset(e);
    return e;
}

void ServerMonsters::spawn_all(const Record& list) {
    if (!list.is_array()) return;
    for (const Record& m : list)
        spawn(m);
}

void ServerMonsters::spawn(const Record& data) {
    // A missing id reads as -1 and is refused, while 0 is a valid monster id, unlike for players.
    const int sid = read_int(data, "id", -1);
    if (sid < 0) return;
    const std::string type = rec::has(data, "mtype") ? rec::s(data, "mtype") : rec::s(data, "type");
    if (type.empty() || !game_data().monster_configs().contains(type)) return;
    // Remembered before the "alive" test below, so a monster first reported dead builds no node
    // but can still be brought back by a respawn message without a type.
    _monster_types[sid] = type;
    const Vec2i tile { read_int(data, "x", 0), read_int(data, "y", 0) };
    // A known monster is moved and kept, not built anew. Its type and companion state stay as they
    // were.
    if (Enemy* e = get(sid)) {
        // A glide still running would go on moving the node away from the cell set below.
        e->stop_glide();
        // The world needs the old cell to release it, so this must run before grid_pos is
        // overwritten.
        if (tile != e->grid_pos) _world.set_entity_pos(e->grid_pos, tile);
        e->grid_pos = tile;
        e->set_position(cell_center(tile));
        // A record without hp leaves the known monster's health and bar untouched.
        if (rec::has(data, "hp")) {
            e->current_hp = read_int(data, "hp", 1);
            e->max_hp = read_int(data, "max_hp", 1);
            e->_update_hp_bar();
        }
        return;
    }
    if (!rec::b(data, "alive", true)) return;
    const MonsterConfig& cfg = game_data().monster_config(type);
    Enemy* e = build(sid, type, cfg, tile);
    // A record without health starts a server monster at 1 (the typed record would give 20).
    const int health = rec::has(game_data().monster(type), "health") ? cfg.health : 1;
    e->current_hp = read_int(data, "hp", health);
    e->max_hp = read_int(data, "max_hp", health);
    e->_update_hp_bar();
    if (rec::b(data, "is_companion")) {
        const int owner_id = read_int(data, "owner_id", -1);
        engine::Node* owner = nullptr;
        Player* local = _world.player();
        const int local_id = _world.local_character_id();
        // A missing owner and an unset local id are both -1, and the second test keeps those two
        // from matching.
        if (owner_id == local_id && local_id != -1)
            owner = local;
        else
            owner = _world.get_remote_player(owner_id);
        // The owner can be null here, for instance when the remote player has not been spawned
        // yet.
        e->become_companion(owner);
        // The null test is needed although the two are compared: with no local player both could
        // be null, and the next access would go through a null pointer.
        if (owner && owner == local) local->companion.reset(e);
    }
}

Enemy* ServerMonsters::get(int sid) const {
    auto it = _server_monsters.find(sid);
    return it == _server_monsters.end() ? nullptr : it->second.get();
}

void ServerMonsters::move(int sid, int x, int y, const std::string& dir) {
    if (Enemy* e = get(sid)) e->apply_server_move(x, y, dir);
}

void ServerMonsters::update_hp(int sid, int hp, int max_hp, int dmg, int attacker_id) {
    // As with companions, -1 means no attacker and must not match an unset local id.
    if (Enemy* e = get(sid))
        e->apply_server_hp(hp, max_hp, dmg, attacker_id == _world.local_character_id() && attacker_id != -1);
}

void ServerMonsters::kill(int sid) {
    auto it = _server_monsters.find(sid);
    if (it == _server_monsters.end()) return;
    // The node is not freed here; the enemy handles its own death. Only the reference goes, so a
    // later respawn of this id builds a new enemy. Its remembered type stays for that purpose.
    if (Enemy* e = it->second.get()) e->apply_server_die();
    _server_monsters.erase(it);
}

void ServerMonsters::remove(int sid) {
    auto it = _server_monsters.find(sid);
    if (it == _server_monsters.end()) return;
    if (Enemy* e = it->second.get()) {
        // Releases the monster's cell by moving its entry to (-1, -1). It has to happen before the
        // free, as it reads grid_pos from the node.
        _world.set_entity_pos(e->grid_pos, { -1, -1 });
        World::free_node(e);
    }
    _server_monsters.erase(it);
}

void ServerMonsters::respawn(int sid, const std::string& mtype, int x, int y, int hp, int max_hp) {
    // As for a spawn, an id below 0 (the message had none) names no monster.
    if (sid < 0) return;
    // If the enemy is still registered it is revived in place, and the type in the message is not
    // looked at.
    if (Enemy* e = get(sid)) {
        e->apply_server_respawn(x, y, hp, max_hp);
        return;
    }
    std::string type = mtype;
    // The type is looked for in three steps: the message, then the type remembered for this id,
    // then the map's spawn point with the id as index. With no type remembered, id 3 takes
    // spawn_points[3]; an id past the end finds none and builds nothing.
    if (type.empty())
        if (auto it = _monster_types.find(sid); it != _monster_types.end()) type = it->second;
    if (type.empty() && sid >= 0) {
        const MapConfig& map = game_data().map_config(_world.map_id);
        if (size_t(sid) < map.spawn_points.size()) type = map.spawn_points[size_t(sid)].type;
    }
    if (type.empty() || !game_data().monster_configs().contains(type)) return;
    _monster_types[sid] = type;
    Enemy* e = build(sid, type, game_data().monster_config(type), { x, y });
    // These come straight from the message, with no fallback to the configured health as in
    // spawn().
    e->current_hp = hp;
    e->max_hp = max_hp;
    e->_update_hp_bar();
}

void ServerMonsters::clear() {
    for (auto& [id, ref] : _server_monsters)
        if (Enemy* e = ref.get()) {
            _world.set_entity_pos(e->grid_pos, { -1, -1 });
            World::free_node(e);
        }
    _server_monsters.clear();
    // The types go too, unlike in kill() and remove(). After this, a respawn without a type can
    // only be settled by the spawn points of the map.
    _monster_types.clear();
}

} // namespace vandor
