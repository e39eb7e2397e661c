// Walking by itself: the path search over the world's grid, the nearest passable tile, the step
// of a path at each movement tick and what happens on arrival, the goal walk that plans again
// as it goes (and gives up when it makes no progress), the minimap walk, hold-to-walk, and the
// walks to a thing to use or to a pile to pick from.
//
// A plain path (a click, a thing to use) is never planned again: a blocked step waits. A goal
// walk (the minimap, a held pointer, a pile) plans at the end of the frame, avoiding monsters,
// whenever its path runs short, is blocked or is used up.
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

// Packs both coordinates into one key, x in the high 32 bits and y in the low. The cast through
// uint32_t keeps a negative y from extending its sign over x: (1, -1) gives 0x00000001FFFFFFFF.
int64_t cell_key(Vec2i t) { return (int64_t(t.x) << 32) ^ int64_t(uint32_t(t.y)); }

// The tile a thing of the world stands on.
std::optional<Vec2i> grid_pos_of(const engine::Node* n) {
    // The named types come before the Node2D fallback, which would place them by their drawn
    // position instead of the tile they hold.
    if (auto* d = dynamic_cast<const Door*>(n)) return d->grid_pos;
    if (auto* c = dynamic_cast<const Chest*>(n)) return c->grid_pos;
    if (auto* npc = dynamic_cast<const NPC*>(n)) return npc->grid_pos;
    if (auto* g = dynamic_cast<const GroundItem*>(n)) return g->grid_pos();
    if (auto* e = dynamic_cast<const Enemy*>(n)) return e->grid_pos;
    if (auto* rp = dynamic_cast<const RemotePlayer*>(n)) return rp->grid_pos;
    // Anything else that has a position is placed by the cell its pixel position falls in. A null
    // node fails each cast and ends as nullopt.
    if (auto* item = dynamic_cast<const engine::Node2D*>(n)) return pixel_to_cell(item->position());
    return std::nullopt;
}

// Of the candidate tiles, the passable one nearest to `from`; the first on a tie.
std::optional<Vec2i> nearest_of(const World& w, Vec2i from, Vec2i around, std::span<const Vec2i> offsets) {
    // Nearness is measured from `from`, not from `around`, and nothing here tests that the tile
    // can be reached. The strict comparison below makes the order of `offsets` decide a tie.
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

constexpr Vec2i SIDES[4] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
// The four sides come before the corners, so nearest_of prefers a side when a corner is equally
// near.
constexpr Vec2i AROUND[8] = { { 0, -1 },  { 0, 1 },  { -1, 0 }, { 1, 0 },
                              { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };

} // namespace

// ---------------------------------------------------------------- search

std::vector<Vec2i> Player::_bfs_path(Vec2i from, Vec2i to, bool avoid_enemies, int max_iter_override) {
    // Without a world the path is empty, which _do_walk_replan takes as no way to the goal.
    const World* w = world_ref.get();
    if (!w) return {};
    // The list is emptied even when monsters are not avoided, since it is handed to the search
    // either way and would still hold the cells of an earlier call.
    _monster_cells.clear();
    if (avoid_enemies && tree())
        for (engine::Node* n : tree()->nodes_in_group("enemies"))
            if (auto* e = dynamic_cast<Enemy*>(n)) _monster_cells.push_back(e->grid_pos);
    return _path_search.find(WorldPathGrid { *w }, from, to, _monster_cells, avoid_enemies,
                             max_iter_override);
}

// Floods outward over the four sides from t, so nearest means fewest side steps from t, whatever
// lies between it and the character. The character's own tile is the answer for "none found", and
// callers compare with grid_pos to tell.
Vec2i Player::_nearest_passable(Vec2i t) const {
    const World* w = world_ref.get();
    if (!w) return grid_pos;
    if (w->is_passable(t.x, t.y)) return t;
    std::unordered_set<int64_t> marked { cell_key(t) };
    std::deque<Vec2i> queue { t };
    // The cap ends the flood where no passable tile is near. It is tested once per tile taken from
    // the queue, so the set can pass it by up to three marks.
    while (!queue.empty() && marked.size() < size_t(NEAREST_PASSABLE_MARKS)) {
        const Vec2i cur = queue.front();
        queue.pop_front();
        for (Vec2i s : SIDES) {
            const Vec2i n = cur + s;
            // Tiles are marked when first seen, not when taken out, so a tile reached from two
            // neighbours is queued once.
            if (!marked.insert(cell_key(n)).second) continue;
            if (w->is_passable(n.x, n.y)) return n;
            queue.push_back(n);
        }
    }
    return grid_pos;
}

// ---------------------------------------------------------------- the path step and arrival

void Player::_path_step() {
    if (_walk_path.empty()) return;
    // The step is worked out from where the character stands now, and the tile leaves the path
    // only after the step has been found valid. A blocked step therefore keeps its place at the
    // front.
    const Vec2i step = _walk_path.front() - grid_pos;
    if (!_is_valid_step(step)) {
        _request_walk_replan(); // a plain path waits and tries again at the next tick
        return;
    }
    _walk_path.erase(_walk_path.begin());
    _try_move(step);
    ++_walk_steps;
    const int visits = ++_visits(grid_pos);
    const bool goal_walk = _walk_goal != NO_TILE;
    // Two limits stop a goal walk that circles: too many visits to one tile, or too many steps in
    // all. The goal tile is exempt, because _cancel_walk would drop the pile pickups just as the
    // character arrives to make them.
    if (goal_walk && grid_pos != _walk_goal &&
        (visits >= WALK_MAX_VISITS_PER_TILE || _walk_steps > _walk_max_steps)) {
        _cancel_walk();
        return;
    }
    _advance_move_timer(_step_duration(step));
    // A planned path may end short of the goal. With three tiles or fewer left and the last one
    // not the goal, the next stretch is asked for early, so the walk need not stop at the end of
    // this one.
    if (goal_walk && _walk_path.size() <= 3) {
        const Vec2i last = _walk_path.empty() ? grid_pos : _walk_path.back();
        if (last != _walk_goal) _request_walk_replan();
    }
}

// Acts only once the path is used up. At the goal, _cancel_walk_at_goal clears _walk_goal, so the
// same call goes on to the interaction and the pickups. Short of it, the goal stays set and they
// wait.
void Player::_walk_bookkeeping() {
    if (!_walk_path.empty()) return;
    if (_walk_goal != NO_TILE) {
        if (grid_pos == _walk_goal)
            _cancel_walk_at_goal();
        else
            _request_walk_replan();
    }
    if (_walk_goal != NO_TILE) return;
    if (engine::Node* n = _pending_interact.get()) {
        // The thing's tile is read on arrival, not when the walk began, since it may have moved
        // meanwhile. The reference is cleared before interact runs, so one request interacts at
        // most once and interact may set a new one.
        const std::optional<Vec2i> at = grid_pos_of(n);
        auto* thing = dynamic_cast<Interactable*>(n);
        _pending_interact.reset();
        if (at && thing && tile_distance(*at, grid_pos) <= 1.5) thing->interact(this);
    } else {
        _pending_interact.reset();
    }
    if (!_pending_pile_pickups.empty()) {
        // The queue is taken over and emptied before anything is sent. An entry more than one tile
        // away on either axis is dropped, not kept for a later walk.
        const std::vector<PilePickup> queued = std::move(_pending_pile_pickups);
        _pending_pile_pickups.clear();
        for (const PilePickup& p : queued)
            if (!p.name.empty() && std::abs(p.x - grid_pos.x) <= 1 && std::abs(p.y - grid_pos.y) <= 1)
                net().send(msg::pickup_item(p.x, p.y, p.name));
    }
}

// ---------------------------------------------------------------- ending and planning a walk

void Player::_cancel_walk() {
    // Gives the walk up altogether, queued pickups included. For an arrival use
    // _cancel_walk_at_goal, which keeps them.
    _walk_path.clear();
    _walk_goal = NO_TILE;
    _walk_last_replan_pos = NO_TILE;
    _walk_visit_count.clear();
    _pending_replan = false;
    _pending_pile_pickups.clear();
    events().minimap_walk_target.emit(NO_TILE);
}

// Ends the walk as a success: _pending_pile_pickups is left alone so that _walk_bookkeeping can
// still send it.
void Player::_cancel_walk_at_goal() {
    _walk_goal = NO_TILE;
    _walk_last_replan_pos = NO_TILE;
    _pending_replan = false;
    events().minimap_walk_target.emit(NO_TILE);
}

void Player::_request_walk_replan() {
    // The flag folds several requests in one frame into a single search. The goal test is what
    // leaves a plain path unplanned.
    if (_pending_replan || _walk_goal == NO_TILE) return;
    if (grid_pos == _walk_goal) {
        _cancel_walk_at_goal();
        return;
    }
    if (!tree()) return;
    _pending_replan = true;
    tree()->call_deferred(*this, [this] { _do_walk_replan(); });
}

// The flag is lowered first, so whichever return is taken, a later request can be queued again.
// The tests repeat those of the request because the character may have died, moved or lost its
// goal since then.
void Player::_do_walk_replan() {
    _pending_replan = false;
    if (is_dead || !world_ref.get() || _walk_goal == NO_TILE) return;
    if (grid_pos == _walk_goal) {
        _cancel_walk_at_goal();
        return;
    }
    // Progress is judged by tile: a second plan from the tile of the last one ends the walk.
    // _start_goal_walk resets the mark, so a new goal gets its first plan even from the same tile.
    if (grid_pos == _walk_last_replan_pos) {
        _cancel_walk(); // planned here before and got no farther
        return;
    }
    _walk_last_replan_pos = grid_pos;
    _walk_path = _bfs_path(grid_pos, _walk_goal, true, REPLAN_ITERATIONS);
    if (_walk_path.empty()) _cancel_walk();
}

// Sets the goal and its limits but plans nothing and leaves _walk_path as it is. The caller either
// clears the path, so that _walk_bookkeeping asks for a plan, or asks for one itself.
void Player::_start_goal_walk(Vec2i goal) {
    _walk_goal = goal;
    _walk_last_replan_pos = NO_TILE;
    _walk_steps = 0;
    _walk_visit_count.clear();
    // The starting tile counts as visited once, so coming back to it is already the second visit.
    _visits(grid_pos) = 1;
    // Twice the direct distance plus 30 leaves room for detours, even on a short walk. From (10,
    // 10) to (16, 14) the distance is 10 and the limit 50, so a 51st step that does not reach the
    // goal cancels the walk.
    _walk_max_steps = _manhattan(grid_pos, goal) * 2 + 30;
}

// ---------------------------------------------------------------- the ways a walk starts

void Player::_on_minimap_clicked(Vec2i t) {
    const World* w = world_ref.get();
    if (is_dead || !w || t == grid_pos) return;
    Vec2i goal = t;
    // When no passable tile is found, _nearest_passable answers with the character's own tile.
    // That is not taken as a goal, and the clicked tile stays.
    if (!w->is_passable(t.x, t.y))
        if (const Vec2i np = _nearest_passable(t); np != grid_pos) goal = np;
    _walk_path.clear();
    _drop_pending_interact();
    _set_target(nullptr);
    _clear_pvp_target_and_follow();
    _start_goal_walk(goal);
    events().minimap_walk_target.emit(goal);
    _move_timer = 0;
}

void Player::_cancel_hold() {
    // Zero stands for "no press", and _maybe_update_hold_walk returns at once on it.
    _hold_press_ms = 0;
    _hold_active = false;
}

void Player::_maybe_update_hold_walk(Vec2 screen_pos) {
    if (is_dead || _stun_timer > 0 || _chat_open || !world_ref.get() || _hold_press_ms == 0) return;
    const int64_t now = clock_ms(*this);
    // A shorter press still counts as a click. After that the goal is renewed at most once per
    // HOLD_THROTTLE_MS, since each renewal can cost a path search.
    if (now - _hold_press_ms < HOLD_DETECT_MS) return;
    _hold_active = true;
    if (now - _hold_last_update_ms < HOLD_THROTTLE_MS) return;
    _hold_last_update_ms = now;
    const Vec2i t = _tile_at_screen(screen_pos);
    if (t == grid_pos) {
        _walk_path.clear();
        _walk_goal = NO_TILE;
        events().minimap_walk_target.emit(NO_TILE);
        return;
    }
    const Vec2i goal = _nearest_passable(t);
    if (goal == grid_pos) return;
    _drop_pending_interact();
    // The old path is not cleared here, so the character keeps walking it until the plan at the
    // end of the frame replaces it.
    _start_goal_walk(goal);
    events().minimap_walk_target.emit(goal);
    _request_walk_replan();
}

void Player::walk_to_and_interact(engine::Node* node) {
    const World* w = world_ref.get();
    if (is_dead || !w || !node) return;
    _pending_interact.reset(node);
    const std::optional<Vec2i> at = grid_pos_of(node);
    // Only the four sides of the thing are candidates, and with none passable the request is
    // dropped.
    const std::optional<Vec2i> beside = at ? nearest_of(*w, grid_pos, *at, SIDES) : std::nullopt;
    if (!beside) {
        _drop_pending_interact();
        return;
    }
    // An empty path is no error: _walk_bookkeeping then measures the distance and either interacts
    // or lets the request go.
    _walk_path = _bfs_path(grid_pos, *beside);
}

void Player::walk_to_pile_and_pickup(int x, int y, const std::string& item_name) {
    const World* w = world_ref.get();
    if (is_dead || !w || item_name.empty()) return;
    // The differences are taken in 64 bits so that a far-off coordinate cannot overflow. The test
    // covers the character's own tile and all eight around it, where the pickup needs no walk.
    if (std::abs(int64_t(x) - grid_pos.x) <= 1 && std::abs(int64_t(y) - grid_pos.y) <= 1) {
        net().send(msg::pickup_item(x, y, item_name));
        return;
    }
    const std::optional<Vec2i> beside = nearest_of(*w, grid_pos, { x, y }, AROUND);
    if (!beside) return;
    _pending_pile_pickups.push_back({ x, y, item_name });
    // Several items asked for from one pile thus share a single walk: each call adds its entry,
    // and the goal, step count and path go on undisturbed.
    if (_walk_goal == *beside) return; // the walk under way delivers it
    _walk_path.clear();
    _drop_pending_interact();
    _start_goal_walk(*beside);
}

} // namespace vandor
