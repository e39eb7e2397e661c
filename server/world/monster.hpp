#pragma once
// A monster as the world simulates it: one of the content's monster types, living in an area of
// its zone, where it stands and what it is doing (idle, chasing a player, going home), its hit
// points and the timers of its next thought, step and attack, and what spells have put on it.

#include "common/content_records.hpp"
#include "engine/core/math.hpp"
#include "server/world/world_types.hpp"

#include <string_view>
#include <vector>

namespace server::world {

enum class MonsterMode { Idle, Chase, Return };

// The monsters of one area of a zone: where they live and come back.
struct MonsterSpawn {
    const vandor::MonsterConfig* config { nullptr };
    int x { 0 };
    int y { 0 };
    int w { 0 };
    int h { 0 };
    int count { 0 };
    Seconds respawn { 60.0 };
};

struct Monster {
    int64_t id { 0 };
    const vandor::MonsterConfig* config { nullptr };
    size_t spawn { 0 }; // index of its MonsterSpawn in the zone
    int home_x { 0 };   // where it came into the world this time
    int home_y { 0 };
    int x { 0 };
    int y { 0 };
    int cx { 0 }; // the chunk it stands in
    int cy { 0 };
    std::string_view dir { "down" };
    int64_t hp { 1 };
    int64_t max_hp { 1 };
    bool alive { true };

    MonsterMode mode { MonsterMode::Idle };
    int64_t target { 0 }; // character id of the player it goes for
    TimePoint next_think {};
    TimePoint next_attack {};
    TimePoint next_wave {};
    TimePoint respawn_at {};
    int stuck { 0 }; // steps it could not take on its way home

    // What spells have put on it.
    TimePoint stunned_until {};
    TimePoint slowed_until {};
    double slow { 0.0 }; // fraction of speed lost
    TimePoint taunted_until {};
    TimePoint marked_until {};
    double mark { 0.0 }; // the next hit deals this fraction more

    // The way it is walking and where it leads.
    std::vector<engine::Vec2i> path;
    size_t path_at { 0 };
    engine::Vec2i path_goal { -1, -1 };

    std::string_view type() const { return config->type; }
};

} // namespace server::world
