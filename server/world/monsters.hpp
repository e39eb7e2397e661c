#pragma once
// The monsters' lives. Each area of the content keeps its count of monsters of its type on its
// floor; a killed one comes back after the area's respawn time. A monster nobody sees sleeps. One
// that is seen wanders within its area now and then, notices the nearest player it can see
// outside protection zones, chases it (a bounded path search around walls, doors, spell walls
// and other monsters), attacks within its `attack_range` (ranged types need a clear line) or with
// its fire wave within `fire_range`, and goes home, healed, when it loses the player or strays
// too far from home. Taunts and hits turn it on a player.

#include "common/path_search.hpp"
#include "server/world/combat.hpp"

namespace server::world {

class Monsters {
public:
    static constexpr Seconds STEP { 0.5 }; // the client glides a monster's step in 0.45 s
    static constexpr Seconds ATTACK_EVERY { 2.0 };
    static constexpr Seconds WAVE_EVERY { 6.0 };
    static constexpr Seconds ASLEEP { 2.0 }; // how often a monster nobody sees looks up
    static constexpr int SIGHT = 7;          // tiles: a monster notices players this near
    static constexpr int LOSE = 12;          // and gives up one farther away (king's steps)
    static constexpr int LEASH = 24;         // nor does it chase farther than this from home
    static constexpr int PATH_RADIUS = 32;   // a path search looks this far (Manhattan) from the monster
    static constexpr int64_t PATH_ITERATIONS = 600;
    // Path searches in one tick; past them monsters step straight at their goal until the next.
    static constexpr int PATHS_PER_TICK = 48;
    static constexpr size_t MAX_PER_ZONE = 20000;

    Monsters(WorldState& w, Presence& presence, Combat& combat)
        : _w(w)
        , _presence(presence)
        , _combat(combat) {}

    // Puts the content's monster areas of a zone into it, each with its monsters.
    void seed(Zone& z, TimePoint now);
    // Adds an area and spawns its monsters; returns how many came.
    size_t add_spawn(Zone& z, MonsterSpawn s, TimePoint now);
    void tick(TimePoint now);
    // The monsters within `radius` of p turn on it for `duration`.
    void taunt(Player& p, double radius, Seconds duration, TimePoint now);

    // Of the last tick: monsters that thought, and path searches made.
    size_t thought_last_tick() const { return _thought; }
    size_t paths_last_tick() const { return size_t(PATHS_PER_TICK - _paths_left); }

private:
    void think(Zone& z, Monster& m, TimePoint now);
    void chase(Zone& z, Monster& m, Player& t, Seconds step, TimePoint now);
    void go_home(Zone& z, Monster& m, Seconds step, TimePoint now);
    void wander(Zone& z, Monster& m, TimePoint now);
    bool spawn(Zone& z, Monster& m, bool respawn, TimePoint now);
    Player* target_of(Zone& z, Monster& m, TimePoint now);
    Player* notice(Zone& z, Monster& m, TimePoint now);
    bool can_hurt(const Zone& z, const Player& p, TimePoint now) const;
    // One step of m towards (gx, gy) along its path (planned when needed); false when it cannot.
    bool step_towards(Zone& z, Monster& m, int gx, int gy);
    bool free_for(Zone& z, int x, int y);
    void step_to(Zone& z, Monster& m, int x, int y);
    void face(Zone& z, Monster& m, int x, int y);
    // The fire wave when the target stands in it; false when it does not.
    bool fire_wave(Zone& z, Monster& m, Player& t, TimePoint now);

    WorldState& _w;
    Presence& _presence;
    Combat& _combat;
    vandor::PathSearch _paths { PATH_RADIUS };
    int _paths_left { PATHS_PER_TICK };
    size_t _thought { 0 };
    std::vector<engine::Vec2i> _near; // monsters around the one planning, reused
};

// Nothing that hides what lies behind it stands between two cells (the ends are not looked at).
bool line_of_sight(const Zone& z, int x0, int y0, int x1, int y1);

} // namespace server::world
