#pragma once
// PlayerWalk: the local character's walks by itself. It keeps the path being walked, the goal
// of a walk that plans again as it goes, the thing to use and the piles to pick from on arrival,
// the press held to steer and the path search over the world's grid; it takes a path's step at
// each movement tick, plans again at the end of the frame, and puts a walk back on course after
// the server moved the character. It is given the Player it serves, whose tile, world and step it
// uses; the Player keeps its own names for these operations as one-line forwarders.
//
// A plain path (a click, a thing to use) is never planned again: a blocked step waits. A goal
// walk (the minimap, a held pointer, a pile) plans at the end of the frame, avoiding monsters,
// whenever its path runs short, is blocked or is used up.

#include "common/path_search.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vandor {

class Player;

class PlayerWalk {
public:
    using Vec2i = engine::Vec2i;
    using Vec2 = engine::Vec2;

    static constexpr Vec2i NO_TILE { -1, -1 };

    struct PilePickup {
        int x { 0 };
        int y { 0 };
        std::string name;
    };

    explicit PlayerWalk(Player& player)
        : _player(player) {}
    PlayerWalk(const PlayerWalk&) = delete;
    PlayerWalk& operator=(const PlayerWalk&) = delete;

    std::vector<Vec2i> path; // the remaining steps; the first entry is the next tile
    Vec2i goal { NO_TILE };  // the goal of a walk that plans again, NO_TILE without one
    engine::NodeRef<engine::Node> pending_interact; // used on arrival
    std::vector<PilePickup> pending_pile_pickups;   // picked from on arrival
    int steps { 0 };                                // steps of the goal walk so far
    Vec2i last_replan_pos { NO_TILE };
    int64_t hold_press_ms { 0 }; // the clock when the pointer went down, 0 without a press
    bool hold_active { false };  // the press has been held long enough to steer

    bool walking() const { return !path.empty() || goal != NO_TILE; }

    // A path over the world's grid (empty: none, or no world).
    std::vector<Vec2i> find_path(Vec2i from, Vec2i to, bool avoid_enemies = false,
                                 int max_iter_override = -1);
    // The passable tile nearest to `t` (itself when passable); the character's tile when none is near.
    Vec2i nearest_passable(Vec2i t) const;

    // The movement tick's step of the path, and what happens once it is used up.
    void step();
    void bookkeeping();

    void cancel();
    void cancel_at_goal();
    void request_replan();
    void do_replan();
    void start_goal_walk(Vec2i goal_tile);
    void drop_pending_interact() { pending_interact.reset(); }

    void on_minimap_clicked(Vec2i t);
    void cancel_hold();
    void maybe_update_hold_walk(Vec2 screen_pos);
    void walk_to_and_interact(engine::Node* node);
    void walk_to_pile_and_pickup(int x, int y, const std::string& item_name);

    // After the server put the character on `tile` (its path already dropped): a goal walk plans
    // again from there.
    void replan_after_snap(Vec2i tile);

    int64_t max_steps { 0 };                      // the goal walk gives up beyond these
    std::unordered_map<int64_t, int> visit_count; // steps onto each tile during the goal walk
    bool pending_replan { false };
    int64_t hold_last_update_ms { 0 };

private:
    int& visits(Vec2i t) { return visit_count[(int64_t(t.x) << 32) ^ int64_t(uint32_t(t.y))]; }

    Player& _player;
    PathSearch _path_search;
    std::vector<Vec2i> _monster_cells; // reused by every search that avoids monsters
};

} // namespace vandor
