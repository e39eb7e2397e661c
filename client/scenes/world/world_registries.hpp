#pragma once
// The world's registries of what the server reports as living in it, each a small part the world
// owns and forwards to: other players by character id (with the moves that arrive before their
// spawn), monsters by server id (with the last type seen for each id), and the spell walls that
// block cells for a while. Each is given the world whose nodes it fills and reads only the
// world's public surface: its Entities and Enemies nodes, the blocked-cell set, the floor shown,
// the monsters' cell grid and the local character's id.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vandor {

class World;
class Enemy;
class RemotePlayer;
struct MonsterConfig;

// Other players by character id. At most one node per id; the local character never enters.
class RemotePlayers {
public:
    explicit RemotePlayers(World& world)
        : _world(world) {}
    RemotePlayers(const RemotePlayers&) = delete;
    RemotePlayers& operator=(const RemotePlayers&) = delete;

    // A spawn record replaces the id's node and uses (and drops) a move that came before it.
    void spawn(const engine::Record& data);
    // A move for an id without a node is kept until its spawn.
    void move(int cid, int x, int y, const std::string& dir);
    void apply_facing(int cid, const std::string& dir);
    void update_skull(int cid, int skull);
    void despawn(int cid);
    void clear();
    RemotePlayer* get(int char_id) const;
    size_t count() const { return _remote_players.size(); }

private:
    World& _world;
    std::unordered_map<int, engine::NodeRef<RemotePlayer>> _remote_players;
    std::unordered_map<int, engine::Record> _pending_moves;
};

// The server's monsters by server id (0 or more), each a monster node in server mode under the
// world's Enemies.
class ServerMonsters {
public:
    explicit ServerMonsters(World& world)
        : _world(world) {}
    ServerMonsters(const ServerMonsters&) = delete;
    ServerMonsters& operator=(const ServerMonsters&) = delete;

    void spawn_all(const engine::Record& list);
    // A record for a known id moves that monster there; a dead one builds nothing.
    void spawn(const engine::Record& data);
    Enemy* get(int sid) const;
    void move(int sid, int x, int y, const std::string& dir);
    void update_hp(int sid, int hp, int max_hp, int dmg, int attacker_id);
    void kill(int sid);
    void remove(int sid);
    // Without a type, the last one seen for the id (or the fixed map's spawn point) builds it.
    void respawn(int sid, const std::string& mtype, int x, int y, int hp, int max_hp);
    void clear();
    size_t count() const { return _server_monsters.size(); }

private:
    Enemy* build(int sid, const std::string& type, const MonsterConfig& cfg, engine::Vec2i tile);

    World& _world;
    std::unordered_map<int, engine::NodeRef<Enemy>> _server_monsters;
    // The last type seen for each id: it survives kill and removal, a clear empties it.
    std::unordered_map<int, std::string> _monster_types;
};

// The server's spell walls: each blocks its cell until its time runs out or the server removes
// it, with one mark per cell while walls stand on it on the floor shown.
class SpellWalls {
public:
    explicit SpellWalls(World& world)
        : _world(world) {}
    SpellWalls(const SpellWalls&) = delete;
    SpellWalls& operator=(const SpellWalls&) = delete;

    // Tiles as [x, y] pairs or {x, y} records; the duration is held to the effects' bound.
    void place(const engine::Record& tiles, double duration);
    // Ends the oldest wall standing on the cell.
    void remove(int x, int y);
    size_t count() const { return _spell_walls.size(); }

private:
    struct SpellWall {
        uint64_t id;
        engine::Vec2i cell;
        int floor;
        engine::NodeRef<engine::Node> mark;
    };
    void end_wall(uint64_t wall_id, bool by_timer);
    engine::Task wall_expiry(uint64_t wall_id, double duration);
    void free_wall_mark_if_unused(const engine::NodeRef<engine::Node>& mark, uint64_t ending_id);

    World& _world;
    std::vector<SpellWall> _spell_walls;
    uint64_t _next_wall_id { 1 };
};

} // namespace vandor
