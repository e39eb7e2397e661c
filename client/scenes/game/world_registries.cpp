// The registries of what the server reports as living in the world: other players by character
// id (with the moves that arrive before their spawn), monsters by server id (with the last type
// seen for each id), and the spell walls that block cells for a while.
#include "client/scenes/entities/enemy.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/scenes/entities/remote_player.hpp"
#include "client/scenes/game/world.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/render/color_rect_2d.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Vec2i;

// ---------------------------------------------------------------- spell walls

void World::place_spell_wall(const Record& tiles, double duration) {
    if (!tiles.is_array()) return;
    // The finite test comes before the clamp because std::clamp returns a NaN unchanged. A NaN,
    // infinite or negative duration becomes 0, so the wall still gets an expiry task and ends
    // almost at once.
    duration = std::isfinite(duration) ? std::clamp(duration, 0.0, MAX_EFFECT_SECONDS) : 0.0;
    size_t n = 0;
    for (const Record& t : tiles) {
        if (++n > MAX_WALL_TILES) {
            engine::log::warn("World: place_spell_wall com tiles demais; o resto foi ignorado");
            break;
        }
        Vec2i cell;
        if (t.is_array()) {
            // A tile may be an array [x, y] or a record with "x" and "y". A missing coordinate
            // counts as 0, so [5] blocks cell (5, 0).
            cell = { t.size() > 0 ? rec::clamp_int(rec::as_i(t[0]), INT32_MIN, INT32_MAX) : 0,
                     t.size() > 1 ? rec::clamp_int(rec::as_i(t[1]), INT32_MIN, INT32_MAX) : 0 };
        } else {
            cell = { read_int(t, "x", 0), read_int(t, "y", 0) };
        }
        // Each tile gets an id of its own, so several walls can stand on one cell and each expiry
        // ends just the wall it was started for.
        const uint64_t id = _next_wall_id++;
        _closed_doors.add_wall(cell, id);
        // One mark per cell while walls stand on it on this floor (a mark hidden by a floor
        // change belongs to the floor that was left, even when the player comes back).
        engine::NodeRef<engine::Node> mark;
        for (const SpellWall& w : _spell_walls)
            if (auto* m = dynamic_cast<engine::CanvasItem*>(w.mark.get());
                w.cell == cell && w.floor == _floor && m && m->visible()) {
                mark = w.mark;
                break;
            }
        if (!mark) {
            auto* m = _entities->add<engine::Node2D>(fmt::sprintf("wall_%d_%d", cell.x, cell.y));
            m->set_position(cell_center(cell));
            m->set_z_index(8);
            auto* square = m->add<engine::ColorRect2D>("Square");
            square->set_size({ float(TILE_SIZE), float(TILE_SIZE) });
            // The mark's node stands at the centre of the cell, so the square is moved back by
            // half a tile to cover the cell exactly.
            square->set_position({ -TILE_SIZE / 2.0f, -TILE_SIZE / 2.0f });
            square->set_color({ 0.22f, 0.88f, 1.0f, 0.45f });
            mark.reset(m);
        }
        _spell_walls.push_back({ id, cell, _floor, mark });
        // The entry must be in _spell_walls before the task starts, since end_wall looks the wall
        // up by id and does nothing when it finds none.
        start_task(wall_expiry(id, duration));
    }
}

// The task carries the id rather than a pointer or iterator, because _spell_walls may grow or
// shrink during the wait. If the server removed the wall earlier, the lookup in end_wall finds
// nothing and the task just ends.
engine::Task World::wall_expiry(uint64_t wall_id, double duration) {
    co_await engine::seconds(duration);
    end_wall(wall_id, true);
}

// Walls on one cell share a mark, which goes with the last of them. The ending wall is still in
// the list here and is skipped by its id. With walls 7 and 8 on a cell, ending 7 finds 8 and keeps
// the mark; ending 8 later finds no other user and frees it.
void World::free_wall_mark_if_unused(const engine::NodeRef<engine::Node>& mark, uint64_t ending_id) {
    if (!mark) return;
    for (const SpellWall& w : _spell_walls)
        if (w.id != ending_id && w.mark.get() == mark.get()) return;
    free_node(mark.get());
}

// Both ways a wall can end meet here: its own timer, and a removal sent by the server. The timer
// unblocks the cell only while the wall's floor is still the current one; a removal does so
// without looking at the floor.
void World::end_wall(uint64_t wall_id, bool by_timer) {
    auto it = std::find_if(_spell_walls.begin(), _spell_walls.end(),
                           [&](const SpellWall& w) { return w.id == wall_id; });
    if (it == _spell_walls.end()) return;
    // A wall of another floor no longer blocks anything here (the floor change emptied the set).
    if (!by_timer || it->floor == _floor) _closed_doors.remove_wall(it->cell, it->id);
    const engine::NodeRef<engine::Node> mark = it->mark;
    free_wall_mark_if_unused(mark, wall_id);
    // Erased last, because `it` is read up to this point and erasing from the vector invalidates
    // it.
    _spell_walls.erase(it);
}

void World::remove_spell_wall(int x, int y) {
    // The server removes the wall of that cell: the oldest one standing on it.
    const std::vector<uint64_t> walls = _closed_doors.walls_at({ x, y });
    if (walls.empty()) return;
    // The id was just read from the set of blocked cells of the present floor, so end_wall is told
    // not to check the floor.
    end_wall(walls.front(), false);
}

// ---------------------------------------------------------------- remote players

void World::spawn_remote_player(const Record& data) {
    const int id = read_int(data, "id", 0);
    // Id 0 stands for a record without an id, and the local character is never entered among the
    // remote players.
    if (id == 0 || id == local_character_id()) return;
    // A repeated spawn replaces the player: the old node is freed and a new one is built from the
    // new record.
    if (auto it = _remote_players.find(id); it != _remote_players.end()) {
        free_node(it->second.get());
        _remote_players.erase(it);
    }
    int x = read_int(data, "x", 0), y = read_int(data, "y", 0);
    std::string dir = rec::s(data, "dir");
    // A move that came before the spawn wins over the spawn's own position. If the stored move
    // says (12, 7) and the spawn says (10, 7), the player appears at (12, 7). The entry is used
    // once and erased.
    if (auto pending = _pending_moves.find(id); pending != _pending_moves.end()) {
        x = read_int(pending->second, "x", x);
        y = read_int(pending->second, "y", y);
        dir = rec::s(pending->second, "dir", dir);
        _pending_moves.erase(pending);
    }
    // The _entities node takes ownership of the player; _remote_players keeps a reference for
    // lookups by id.
    auto* rp = static_cast<RemotePlayer*>(_entities->add_child(std::make_unique<RemotePlayer>()));
    rp->setup(id, rec::s(data, "name", "?"), rec::s(data, "class"), x, y, read_int(data, "max_hp", 100), dir,
              read_int(data, "hp", -1), rec::b(data, "is_gm"));
    if (const int skull = read_int(data, "skull", 0); skull > 0) rp->update_skull(skull);
    _remote_players[id].reset(rp);
}

// A move for an id not yet spawned is stored for spawn_remote_player. Later moves overwrite it, so
// just the last position is kept, not the path.
void World::move_remote_player(int cid, int x, int y, const std::string& dir) {
    auto it = _remote_players.find(cid);
    if (it == _remote_players.end()) {
        _pending_moves[cid] = Record { { "x", x }, { "y", y }, { "dir", dir } };
        return;
    }
    if (RemotePlayer* rp = it->second.get()) rp->move_to(x, y, dir);
}

// Unlike a move, a facing or skull update for an unknown player is dropped, not kept for the
// spawn.
void World::apply_remote_facing(int cid, const std::string& dir) {
    if (RemotePlayer* rp = get_remote_player(cid)) rp->_apply_facing(dir);
}

void World::update_remote_player_skull(int cid, int skull) {
    if (RemotePlayer* rp = get_remote_player(cid)) rp->update_skull(skull);
}

void World::despawn_remote_player(int cid) {
    // Done before the lookup so that it also happens for a player who never spawned here;
    // otherwise an old move would misplace a later spawn with the same id.
    _pending_moves.erase(cid);
    auto it = _remote_players.find(cid);
    if (it == _remote_players.end()) return;
    free_node(it->second.get());
    _remote_players.erase(it);
}

void World::clear_remote_players() {
    _pending_moves.clear();
    for (auto& [id, ref] : _remote_players)
        free_node(ref.get());
    _remote_players.clear();
}

// Returns null both for an unknown id and for an entry whose node is gone, so callers need a
// single check.
RemotePlayer* World::get_remote_player(int char_id) const {
    auto it = _remote_players.find(char_id);
    return it == _remote_players.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- server monsters

Enemy* World::build_server_monster(int sid, const std::string& type, const MonsterConfig& cfg, Vec2i tile) {
    auto enemy = std::make_unique<Enemy>();
    enemy->set_position(cell_center(tile));
    auto* e = static_cast<Enemy*>(_enemies->add_child(std::move(enemy)));
    // The world, the server flag and the id are set before setup runs, so setup can rely on them.
    // Health is left to the caller, which sets it and then refreshes the bar.
    e->world_ref.reset(this);
    e->server_mode = true;
    e->server_id = sid;
    e->setup(type, cfg, tile);
    _server_monsters[sid].reset(e);
    return e;
}

void World::spawn_server_monsters(const Record& list) {
    if (!list.is_array()) return;
    for (const Record& m : list)
        spawn_server_monster(m);
}

// Acts as spawn and as update: a monster already known by this id is moved and given the new
// health, while an unknown one is built if it is alive.
void World::spawn_server_monster(const Record& data) {
    const int sid = read_int(data, "id", -1);
    if (sid < 0) return;
    const std::string type = rec::has(data, "mtype") ? rec::s(data, "mtype") : rec::s(data, "type");
    if (type.empty() || !game_data().monster_configs().contains(type)) return;
    // Remembered before the "alive" test below, so that a monster first reported dead can still be
    // built by a respawn message that names no type.
    _monster_types[sid] = type;
    const Vec2i tile { read_int(data, "x", 0), read_int(data, "y", 0) };
    if (Enemy* e = get_server_monster(sid)) {
        // A movement still running would go on shifting the node after it has been put on its new
        // tile.
        e->_move_tween.stop();
        // set_entity_pos needs the cell being left, so it must run before grid_pos is overwritten.
        if (tile != e->grid_pos) set_entity_pos(e->grid_pos, tile);
        e->grid_pos = tile;
        e->set_position(cell_center(tile));
        if (rec::has(data, "hp")) {
            e->current_hp = read_int(data, "hp", 1);
            e->max_hp = read_int(data, "max_hp", 1);
            e->_update_hp_bar();
        }
        return;
    }
    if (!rec::b(data, "alive", true)) return;
    const MonsterConfig& cfg = game_data().monster_config(type);
    Enemy* e = build_server_monster(sid, type, cfg, tile);
    // A record without health starts a server monster at 1 (the typed record would give 20).
    const int health = rec::has(game_data().monster(type), "health") ? cfg.health : 1;
    e->current_hp = read_int(data, "hp", health);
    e->max_hp = read_int(data, "max_hp", health);
    e->_update_hp_bar();
    if (rec::b(data, "is_companion")) {
        const int owner_id = read_int(data, "owner_id", -1);
        engine::Node* owner = nullptr;
        Player* local = player();
        // A missing owner_id reads as -1, and so may the local id; without the second test the two
        // would match and the companion would go to the local player.
        if (owner_id == local_character_id() && local_character_id() != -1)
            owner = local;
        else
            owner = get_remote_player(owner_id);
        e->become_companion(owner);
        if (owner && owner == local) local->companion.reset(e);
    }
}

Enemy* World::get_server_monster(int sid) const {
    auto it = _server_monsters.find(sid);
    return it == _server_monsters.end() ? nullptr : it->second.get();
}

void World::move_server_monster(int sid, int x, int y, const std::string& dir) {
    if (Enemy* e = get_server_monster(sid)) e->apply_server_move(x, y, dir);
}

// The last argument tells the monster whether the local character dealt the damage; an attacker id
// of -1 means nobody and never matches.
void World::update_server_monster_hp(int sid, int hp, int max_hp, int dmg, int attacker_id) {
    if (Enemy* e = get_server_monster(sid))
        e->apply_server_hp(hp, max_hp, dmg, attacker_id == local_character_id() && attacker_id != -1);
}

// The entry is dropped but the node is not freed here, so a respawn with the same id builds a new
// monster. The type stays in _monster_types for that case.
void World::kill_server_monster(int sid) {
    auto it = _server_monsters.find(sid);
    if (it == _server_monsters.end()) return;
    if (Enemy* e = it->second.get()) e->apply_server_die();
    _server_monsters.erase(it);
}

// Unlike a kill, this frees the node at once. Its cell is given up first, by moving it to (-1,
// -1), because grid_pos cannot be read after the node is freed.
void World::remove_server_monster(int sid) {
    auto it = _server_monsters.find(sid);
    if (it == _server_monsters.end()) return;
    if (Enemy* e = it->second.get()) {
        set_entity_pos(e->grid_pos, { -1, -1 });
        free_node(e);
    }
    _server_monsters.erase(it);
}

void World::respawn_server_monster(int sid, const std::string& mtype, int x, int y, int hp, int max_hp) {
    // As for a spawn, an id below 0 (the message had none) names no monster.
    if (sid < 0) return;
    if (Enemy* e = get_server_monster(sid)) {
        e->apply_server_respawn(x, y, hp, max_hp);
        return;
    }
    // The type is taken from the message, else from the last one seen for this id, else from the
    // map's spawn point with the id as its index: id 4 takes spawn_points[4]. A type without a
    // configuration builds nothing.
    std::string type = mtype;
    if (type.empty())
        if (auto it = _monster_types.find(sid); it != _monster_types.end()) type = it->second;
    if (type.empty() && sid >= 0) {
        const MapConfig& map = game_data().map_config(map_id);
        if (size_t(sid) < map.spawn_points.size()) type = map.spawn_points[size_t(sid)].type;
    }
    if (type.empty() || !game_data().monster_configs().contains(type)) return;
    _monster_types[sid] = type;
    Enemy* e = build_server_monster(sid, type, game_data().monster_config(type), { x, y });
    e->current_hp = hp;
    e->max_hp = max_hp;
    e->_update_hp_bar();
}

void World::clear_server_monsters() {
    for (auto& [id, ref] : _server_monsters)
        if (Enemy* e = ref.get()) {
            set_entity_pos(e->grid_pos, { -1, -1 });
            free_node(e);
        }
    _server_monsters.clear();
    // With the types forgotten too, a later respawn without a type goes straight to the spawn
    // points of the current map.
    _monster_types.clear();
}

} // namespace vandor
