// The PlayerWalk part (player_walk.hpp): the path search over the world's grid, the nearest
// passable tile, the step of a path at each movement tick and what happens on arrival, the goal
// walk that plans again as it goes (and gives up when it makes no progress), the minimap walk,
// hold-to-walk, the walks to a thing to use or to a pile to pick from, and the walk put back on
// course after a correction.
#include "client/scenes/world/entities/player_walk.hpp"

#include "client/net/entity_messages.hpp"
#include "client/scenes/world/entities/chest.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/interactable.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/entities/world_path_grid.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"

#include <cmath>
#include <deque>
#include <optional>
#include <unordered_set>

namespace vandor {

using engine::Vec2i;

namespace {

double tile_distance(Vec2i a, Vec2i b) { return Player::tile_distance(a, b); }

// x fills the upper half and y the lower, so every tile has its own key, negative coordinates
// included: (0, -1) gives 4294967295 and (1, 0) gives 4294967296.
int64_t cell_key(Vec2i t) { return (int64_t(t.x) << 32) ^ int64_t(uint32_t(t.y)); }

// The tile a thing of the world stands on.
std::optional<Vec2i> grid_pos_of(const engine::Node* n) {
    // The types with a tile of their own are asked first; only then is a tile worked out from a
    // plain node's pixel position. A null node fails every cast and yields no tile.
    if (auto* d = dynamic_cast<const Door*>(n)) return d->grid_pos;
    if (auto* c = dynamic_cast<const Chest*>(n)) return c->grid_pos;
    if (auto* npc = dynamic_cast<const NPC*>(n)) return npc->grid_pos;
    if (auto* g = dynamic_cast<const GroundItem*>(n)) return g->grid_pos();
    if (auto* e = dynamic_cast<const Enemy*>(n)) return e->grid_pos;
    if (auto* rp = dynamic_cast<const RemotePlayer*>(n)) return rp->grid_pos;
    if (auto* item = dynamic_cast<const engine::Node2D*>(n)) return pixel_to_cell(item->position());
    return std::nullopt;
}

// Of the candidate tiles, the passable one nearest to `from`; the first on a tie.
std::optional<Vec2i> nearest_of(const World& w, Vec2i from, Vec2i around, std::span<const Vec2i> offsets) {
    // best_d means something only once best is set, which is why the comparison tests best first.
    std::optional<Vec2i> best;
    double best_d = 0;
    for (Vec2i o : offsets) {
        const Vec2i t = around + o;
        if (!w.is_passable(t.x, t.y)) continue;
        const double d = tile_distance(from, t);
        if (!best || d < best_d) {
            best = t;
            best_d = d;
        }
    }
    return best;
}

// The order of these tables settles ties in nearest_of and decides which neighbour
// nearest_passable tries first. AROUND lists the four sides before the corners, so on equal
// distance a side wins.
constexpr Vec2i SIDES[4] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
constexpr Vec2i AROUND[8] = { { 0, -1 },  { 0, 1 },  { -1, 0 }, { 1, 0 },
                              { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };

} // namespace

// ---------------------------------------------------------------- search

std::vector<Vec2i> PlayerWalk::find_path(Vec2i from, Vec2i to, bool avoid_enemies, int max_iter_override) {
    const World* w = _player.world_ref.get();
    if (!w) return {};
    // Emptied on every search, plain ones too, so no monster positions from an earlier call are
    // left in the list handed on.
    _monster_cells.clear();
    if (avoid_enemies && _player.tree())
        for (engine::Node* n : _player.tree()->nodes_in_group("enemies"))
            if (auto* e = dynamic_cast<Enemy*>(n)) _monster_cells.push_back(e->grid_pos);
    return _path_search.find(WorldPathGrid { *w }, from, to, _monster_cells, avoid_enemies,
                             max_iter_override);
}

// Spreads outward over the four sides, so nearest is counted in steps and not in a straight line.
// The character's own tile doubles as the answer for nothing found, and callers compare against
// it.
Vec2i PlayerWalk::nearest_passable(Vec2i t) const {
    const World* w = _player.world_ref.get();
    if (!w) return _player.grid_pos;
    if (w->is_passable(t.x, t.y)) return t;
    std::unordered_set<int64_t> marked { cell_key(t) };
    std::deque<Vec2i> queue { t };
    // Without the limit, the search would spread without end where no passable tile can be
    // reached. It is tested between tiles, so the count may end slightly above it.
    while (!queue.empty() && marked.size() < size_t(Player::NEAREST_PASSABLE_MARKS)) {
        const Vec2i cur = queue.front();
        queue.pop_front();
        for (Vec2i s : SIDES) {
            const Vec2i n = cur + s;
            // Tiles are marked when first seen, not when taken from the queue, so none is queued
            // twice.
            if (!marked.insert(cell_key(n)).second) continue;
            if (w->is_passable(n.x, n.y)) return n;
            queue.push_back(n);
        }
    }
    return _player.grid_pos;
}

// ---------------------------------------------------------------- the path step and arrival

void PlayerWalk::step() {
    if (path.empty()) return;
    Player& p = _player;
    // Kept as an offset because the move changes grid_pos, and the step's duration is still worked
    // out from it afterwards.
    const Vec2i s = path.front() - p.grid_pos;
    if (!p._is_valid_step(s)) {
        request_replan(); // a plain path waits and tries again at the next tick
        return;
    }
    path.erase(path.begin());
    p._try_move(s);
    ++steps;
    // Counted on the tile where the character stands after the move, which is what reveals a walk
    // going back and forth.
    const int v = ++visits(p.grid_pos);
    const bool goal_walk = goal != NO_TILE;
    // Two brakes on a goal walk, too many returns to one tile or too many steps in total. Standing
    // on the goal is exempt, so a long walk that does arrive is not thrown away.
    if (goal_walk && p.grid_pos != goal && (v >= Player::WALK_MAX_VISITS_PER_TILE || steps > max_steps)) {
        cancel();
        return;
    }
    p._advance_move_timer(p._step_duration(s));
    // A path may end short of the goal. With goal (10, 4) and a path ending at (7, 4), a new
    // planning is requested while up to three steps remain, before the character runs out of path.
    if (goal_walk && path.size() <= 3) {
        const Vec2i last = path.empty() ? p.grid_pos : path.back();
        if (last != goal) request_replan();
    }
}

// Acts only once the path is used up. Short of the goal it asks for another planning and leaves
// the pending work alone; on the goal it ends the walk and goes on, in the same call, to the
// interaction and the pickups.
void PlayerWalk::bookkeeping() {
    if (!path.empty()) return;
    Player& p = _player;
    if (goal != NO_TILE) {
        if (p.grid_pos == goal)
            cancel_at_goal();
        else
            request_replan();
    }
    if (goal != NO_TILE) return;
    if (engine::Node* n = pending_interact.get()) {
        const std::optional<Vec2i> at = grid_pos_of(n);
        auto* thing = dynamic_cast<Interactable*>(n);
        // Released before interact runs, so an interaction that queues another one does not have
        // it wiped. Position and type were read beforehand.
        pending_interact.reset();
        // The distance is checked again on arrival, because the path may have been empty or the
        // thing may have moved. 1.5 admits the diagonals.
        if (at && thing && tile_distance(*at, p.grid_pos) <= 1.5) thing->interact(&p);
    } else {
        pending_interact.reset();
    }
    if (!pending_pile_pickups.empty()) {
        // The queue is taken over whole and each pile is tried once; those more than a tile away
        // by now are dropped.
        const std::vector<PilePickup> queued = std::move(pending_pile_pickups);
        pending_pile_pickups.clear();
        for (const PilePickup& q : queued)
            if (!q.name.empty() && std::abs(q.x - p.grid_pos.x) <= 1 && std::abs(q.y - p.grid_pos.y) <= 1)
                net().send(msg::pickup_item(q.x, q.y, q.name));
    }
}

// ---------------------------------------------------------------- ending and planning a walk

void PlayerWalk::cancel() {
    // Gives the walk up entirely, pickups included. pending_interact is not touched; callers that
    // want it gone use drop_pending_interact.
    path.clear();
    goal = NO_TILE;
    last_replan_pos = NO_TILE;
    visit_count.clear();
    pending_replan = false;
    pending_pile_pickups.clear();
    events().minimap_walk_target.emit(NO_TILE);
}

// The ending for a walk that arrived: unlike cancel it keeps pending_pile_pickups, which
// bookkeeping delivers right after.
void PlayerWalk::cancel_at_goal() {
    goal = NO_TILE;
    last_replan_pos = NO_TILE;
    pending_replan = false;
    events().minimap_walk_target.emit(NO_TILE);
}

void PlayerWalk::request_replan() {
    // Several requests in one frame collapse into one planning; the flag stays up until do_replan
    // lowers it.
    if (pending_replan || goal == NO_TILE) return;
    if (_player.grid_pos == goal) {
        cancel_at_goal();
        return;
    }
    if (!_player.tree()) return;
    pending_replan = true;
    _player.tree()->call_deferred(_player, [this] { do_replan(); });
}

void PlayerWalk::do_replan() {
    pending_replan = false;
    Player& p = _player;
    // Checked again because the call was deferred: the character may have died, lost its world or
    // had the goal cancelled since the request.
    if (p.is_dead || !p.world_ref.get() || goal == NO_TILE) return;
    if (p.grid_pos == goal) {
        cancel_at_goal();
        return;
    }
    // A second planning from the same tile means the last path brought no movement. Without this
    // stop, a blocked goal would be planned again and again.
    if (p.grid_pos == last_replan_pos) {
        cancel(); // planned here before and got no farther
        return;
    }
    last_replan_pos = p.grid_pos;
    path = find_path(p.grid_pos, goal, true, Player::REPLAN_ITERATIONS);
    if (path.empty()) cancel();
}

void PlayerWalk::start_goal_walk(Vec2i goal_tile) {
    goal = goal_tile;
    // Clearing this lets the new walk plan from the current tile even if the previous walk last
    // planned there.
    last_replan_pos = NO_TILE;
    steps = 0;
    visit_count.clear();
    // The starting tile counts as visited once, so coming back to it is already the second visit.
    visits(_player.grid_pos) = 1;
    // Twice the distance leaves room for detours, and the 30 keeps short walks from ending too
    // early: from (3, 4) to (10, 9) the distance is 12 and the limit 54.
    max_steps = PathSearch::manhattan(_player.grid_pos, goal_tile) * 2 + 30;
}

void PlayerWalk::replan_after_snap(Vec2i tile) {
    if (goal == NO_TILE || goal == tile) return;
    // Searched into a separate list, so a failed search leaves the present state of the walk as it
    // was.
    std::vector<Vec2i> found = find_path(tile, goal, true, Player::REPLAN_ITERATIONS);
    if (found.empty()) return; // the next frame's bookkeeping asks for a planning
    path = std::move(found);
    last_replan_pos = tile;
    pending_replan = false;
}

// ---------------------------------------------------------------- the ways a walk starts

void PlayerWalk::on_minimap_clicked(Vec2i t) {
    Player& p = _player;
    const World* w = p.world_ref.get();
    if (p.is_dead || !w || t == p.grid_pos) return;
    Vec2i g = t;
    // When nearest_passable hands back the character's own tile, nothing passable was found near,
    // and the clicked tile itself stays the goal.
    if (!w->is_passable(t.x, t.y))
        if (const Vec2i np = nearest_passable(t); np != p.grid_pos) g = np;
    // Emptying the path is what gets the new goal planned: bookkeeping does nothing while steps
    // remain.
    path.clear();
    drop_pending_interact();
    p._set_target(nullptr);
    p._combat.clear_pvp_target_and_follow();
    start_goal_walk(g);
    events().minimap_walk_target.emit(g);
    p._move_timer = 0;
}

void PlayerWalk::cancel_hold() {
    hold_press_ms = 0;
    hold_active = false;
}

void PlayerWalk::maybe_update_hold_walk(Vec2 screen_pos) {
    Player& p = _player;
    if (p.is_dead || p._stun_timer > 0 || p._chat_open || !p.world_ref.get() || hold_press_ms == 0) return;
    const int64_t now = clock_ms(p);
    // Two separate waits: a press shorter than HOLD_DETECT_MS does not steer, and after that the
    // goal changes at most once per HOLD_THROTTLE_MS. hold_active is set between them, so it does
    // not depend on the throttle.
    if (now - hold_press_ms < Player::HOLD_DETECT_MS) return;
    hold_active = true;
    if (now - hold_last_update_ms < Player::HOLD_THROTTLE_MS) return;
    hold_last_update_ms = now;
    const Vec2i t = p._tile_at_screen(screen_pos);
    if (t == p.grid_pos) {
        path.clear();
        goal = NO_TILE;
        events().minimap_walk_target.emit(NO_TILE);
        return;
    }
    const Vec2i g = nearest_passable(t);
    if (g == p.grid_pos) return;
    drop_pending_interact();
    start_goal_walk(g);
    events().minimap_walk_target.emit(g);
    // Planning is requested directly because the old path is kept, so the character can go on
    // walking until the new one replaces it.
    request_replan();
}

void PlayerWalk::walk_to_and_interact(engine::Node* node) {
    Player& p = _player;
    const World* w = p.world_ref.get();
    if (p.is_dead || !w || !node) return;
    pending_interact.reset(node);
    const std::optional<Vec2i> at = grid_pos_of(node);
    // Only the four sides are candidates, so the walk ends squarely beside the thing. With none
    // passable, the interaction is dropped and no path is planned.
    const std::optional<Vec2i> beside = at ? nearest_of(*w, p.grid_pos, *at, SIDES) : std::nullopt;
    if (!beside) {
        drop_pending_interact();
        return;
    }
    // An empty result needs no handling here: bookkeeping then uses the thing if it is within
    // reach and forgets it otherwise.
    path = find_path(p.grid_pos, *beside);
}

void PlayerWalk::walk_to_pile_and_pickup(int x, int y, const std::string& item_name) {
    Player& p = _player;
    const World* w = p.world_ref.get();
    if (p.is_dead || !w || item_name.empty()) return;
    // Within one tile, diagonals and the own tile included, the request goes out at once with no
    // walk. The 64-bit difference keeps extreme coordinates from overflowing.
    if (std::abs(int64_t(x) - p.grid_pos.x) <= 1 && std::abs(int64_t(y) - p.grid_pos.y) <= 1) {
        net().send(msg::pickup_item(x, y, item_name));
        return;
    }
    const std::optional<Vec2i> beside = nearest_of(*w, p.grid_pos, { x, y }, AROUND);
    if (!beside) return;
    pending_pile_pickups.push_back({ x, y, item_name });
    // Several piles can share one walk. Starting it afresh would also reset its step and visit
    // counts.
    if (goal == *beside) return; // the walk under way delivers it
    path.clear();
    drop_pending_interact();
    start_goal_walk(*beside);
}

} // namespace vandor
