/*
 * Paints the parts of a map onto a MapGrid: rooms, caves, dungeons, lakes, mazes and landmarks.
 * Random choices come from the seed passed in, through a sequential Rng or a hash of the cell.
 * Later painting covers earlier painting, so the order of steps inside a builder matters, as when
 * a door is cut after the walls are drawn. Doors, NPCs and stairs are also recorded in the Placed
 * lists. Stairs take two steps: link_stairs sets the pair, and resolve_stairs finds the landing
 * cells once the floors are painted.
 */
#include "tools/mapgen/structures.hpp"

#include "common/tile_rules.hpp"
#include "tools/mapgen/noise.hpp"

#include <algorithm>
#include <cmath>

namespace mapgen {

using namespace vandor;

namespace {

// A marker id stands on the room's floor; anything else replaces it.
void put(MapGrid& g, int x, int y, int id, int ground) {
    if (is_marker_id(id))
        g.set_marker(x, y, id, ground);
    else
        g.set(x, y, id);
}

// The cells of a rectangle's outline, clockwise from its top-left cell.
std::vector<Cell> ring_cells(const Rect& r) {
    // Each side starts after the corner that the one before it ended on, so no corner is listed
    // twice: a 3 by 3 rectangle gives 3 + 2 + 2 + 1 = 8 cells. The checks on h and w below do the
    // same for a single row or column.
    std::vector<Cell> out;
    if (r.w <= 0 || r.h <= 0) return out;
    for (int x = r.x; x < r.right(); ++x)
        out.push_back({ x, r.y });
    for (int y = r.y + 1; y < r.bottom(); ++y)
        out.push_back({ r.right() - 1, y });
    if (r.h > 1)
        for (int x = r.right() - 2; x >= r.x; --x)
            out.push_back({ x, r.bottom() - 1 });
    if (r.w > 1)
        for (int y = r.bottom() - 2; y > r.y; --y)
            out.push_back({ r.x, y });
    return out;
}

int chebyshev(Cell a, Cell b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// Opens a straight-then-turning corridor of width 2 between two cells.
void corridor(const std::function<void(int, int)>& open, Cell a, Cell b, bool horizontal_first) {
    Cell turn = horizontal_first ? Cell { b.x, a.y } : Cell { a.x, b.y };
    // The turn cell shares a row or column with each end, so stepping by the sign of the
    // difference is sure to land on q. Each step opens a 2 by 2 block that reaches one cell right
    // and down.
    auto run = [&](Cell p, Cell q) {
        int dx = (q.x > p.x) - (q.x < p.x), dy = (q.y > p.y) - (q.y < p.y);
        for (Cell c = p;; c = { c.x + dx, c.y + dy }) {
            open(c.x, c.y);
            open(c.x + 1, c.y);
            open(c.x, c.y + 1);
            open(c.x + 1, c.y + 1);
            if (c == q) break;
        }
    };
    run(a, turn);
    run(turn, b);
}

} // namespace

// Corners count clockwise from the top left and wrap after 3. The cell lies one in from the
// outline: a room at 0,0 of 10 by 8 gives 1,1, then 8,1, then 8,6, then 1,6.
Cell room_corner(const Rect& r, int corner) {
    int x0 = r.x + 1, y0 = r.y + 1, x1 = r.right() - 2, y1 = r.bottom() - 2;
    switch (corner & 3) {
    case 0:
        return { x0, y0 };
    case 1:
        return { x1, y0 };
    case 2:
        return { x1, y1 };
    default:
        return { x0, y1 };
    }
}

RoomResult build_room(MapGrid& g, Placed& out, int floor, const RoomPlan& plan, uint32_t seed) {
    const Rect& r = plan.r;
    g.fill(r, plan.floor_tile);
    g.frame(r, plan.wall);
    Rect in = r.inset(1);
    RoomResult res;
    // Without a door, the centre stands in for all three door cells, and the cells around it are
    // then kept free.
    res.door = res.outside = { r.cx(), r.cy() };
    Cell inner = res.door;
    if (plan.door != ' ') {
        std::string dir = "v";
        // The side fixes three cells in line: the door in the wall, one outside and one inside.
        // For a room at 10,20 of 9 by 7, 's' gives door 14,26, outside 14,27 and inner 14,25. Any
        // letter other than n, s and w means east. The outside cell is only reported, not painted.
        switch (plan.door) {
        case 'n':
            res.door = { r.cx(), r.y }, res.outside = { r.cx(), r.y - 1 }, inner = { r.cx(), r.y + 1 };
            break;
        case 's':
            res.door = { r.cx(), r.bottom() - 1 }, res.outside = { r.cx(), r.bottom() },
            inner = { r.cx(), r.bottom() - 2 };
            break;
        case 'w':
            res.door = { r.x, r.cy() }, res.outside = { r.x - 1, r.cy() }, inner = { r.x + 1, r.cy() },
            dir = "h";
            break;
        default:
            res.door = { r.right() - 1, r.cy() }, res.outside = { r.right(), r.cy() },
            inner = { r.right() - 2, r.cy() };
            dir = "h";
            break;
        }
        g.set(res.door.x, res.door.y, plan.floor_tile);
        out.doors.push_back({ floor, res.door, dir });
    }

    // Cells that stay free: around the door's inner cell and around the stair corners.
    std::vector<Cell> keep { inner };
    for (int c : plan.stair_corners)
        keep.push_back(room_corner(r, c));
    auto reserved = [&](Cell c) {
        for (const Cell& k : keep)
            if (chebyshev(c, k) <= 1) return true;
        return false;
    };

    // Furniture along the inner walls, spread evenly over the free wall cells.
    std::vector<Cell> wall_side;
    for (const Cell& c : ring_cells(in))
        if (!reserved(c)) wall_side.push_back(c);
    if (!plan.furniture.empty() && !wall_side.empty()) {
        // With 20 free cells and 4 pieces the step is 5 and the start 0 to 4, so the last index is
        // at most 19. A step of at least 2 keeps neighbouring entries from both being filled. In a
        // crowded room the list runs out and the remaining pieces are left out: 5 cells and 4
        // pieces, starting at 0, fill 0, 2 and 4.
        size_t step = std::max<size_t>(2, wall_side.size() / plan.furniture.size());
        size_t start = hash3(r.x, r.y, seed) % step;
        for (size_t k = 0; k < plan.furniture.size(); ++k) {
            size_t i = start + k * step;
            if (i >= wall_side.size()) break;
            put(g, wall_side[i].x, wall_side[i].y, plan.furniture[k], plan.floor_tile);
        }
    }

    // NPCs stand in the open middle, nearest the centre first, two cells apart.
    Rect mid = in.w > 2 && in.h > 2 ? in.inset(1) : in;
    std::vector<Cell> spots;
    for (int y = mid.y; y < mid.bottom(); ++y)
        for (int x = mid.x; x < mid.right(); ++x)
            if (g.passable(x, y) && !reserved({ x, y })) spots.push_back({ x, y });
    Cell centre { in.cx(), in.cy() };
    std::stable_sort(spots.begin(), spots.end(),
                     [&](Cell a, Cell b) { return chebyshev(a, centre) < chebyshev(b, centre); });
    for (const std::string& type : plan.npcs) {
        for (const Cell& s : spots) {
            // A distance below 2 means touching, diagonals included. An NPC with no spot left is
            // skipped without an error, so res.npcs may be shorter than plan.npcs and need not
            // line up with it.
            bool free =
                std::none_of(res.npcs.begin(), res.npcs.end(), [&](Cell n) { return chebyshev(n, s) < 2; });
            if (!free) continue;
            res.npcs.push_back(s);
            out.npcs.push_back({ type, floor, s });
            break;
        }
    }
    return res;
}

void link_stairs(Floors& fl, int upper, Cell c) {
    MapGrid& u = fl.at(upper);
    MapGrid& l = fl.at(upper - 1);
    auto ground = [](const MapGrid& g, Cell p) {
        // A wall or an older stair cannot serve as the ground under the new stair, so dungeon
        // floor takes its place.
        int t = g.ground(p.x, p.y);
        return is_passable_id(t) && !is_stair_id(t) ? t : T_DUNGEON_FLOOR;
    };
    u.set_marker(c.x, c.y, T_STAIR_DOWN, ground(u, c));
    l.set_marker(c.x, c.y, T_STAIR_UP, ground(l, c));
    // The empty target is filled in by resolve_stairs. It has to wait, since painting after this
    // point can change which cells beside the stair are free.
    fl.placed.stairs.push_back({ upper, c, T_STAIR_DOWN, upper - 1, {} });
    fl.placed.stairs.push_back({ upper - 1, c, T_STAIR_UP, upper, {} });
}

bool resolve_stairs(Floors& fl, std::string& error) {
    static const Cell ORDER[] = { { 0, 1 }, { 1, 0 },  { -1, 0 }, { 0, -1 },
                                  { 1, 1 }, { -1, 1 }, { 1, -1 }, { -1, -1 } };
    // The landing cell lies on the other floor, beside the partner stair at the same x and y.
    // Straight neighbours come before diagonal ones: for a stair at 10,10 first 10,11, then 11,10,
    // 9,10 and 10,9. A cell that holds a stair is not taken.
    for (Stair& s : fl.placed.stairs) {
        const MapGrid& g = fl.at(s.to_floor);
        bool found = false;
        for (const Cell& d : ORDER) {
            Cell c { s.at.x + d.x, s.at.y + d.y };
            if (g.passable(c.x, c.y) && !is_stair_id(g.at(c.x, c.y))) {
                s.to = c;
                found = true;
                break;
            }
        }
        if (!found) {
            error = "stair at " + std::to_string(s.at.x) + "," + std::to_string(s.at.y) + " floor " +
                    std::to_string(s.floor) + " has no free cell beside its partner";
            return false;
        }
    }
    return true;
}

void carve_cave(MapGrid& g, const Rect& r, const CaveStyle& style, const std::vector<Cell>& anchors,
                uint32_t seed) {
    Rng rng(seed);
    auto idx = [&](int x, int y) { return size_t(y - r.y) * size_t(r.w) + size_t(x - r.x); };
    std::vector<char> open(size_t(r.w) * size_t(r.h), 0), keep(open.size(), 0);
    Rect body = r.inset(1);
    // The outermost ring of r starts closed and stays so, which lets the passes below read all
    // eight neighbours without leaving the arrays.
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            open[idx(x, y)] = body.contains(x, y) && rng.unit() < style.open;
    for (int pass = 0; pass < 5; ++pass) {
        std::vector<char> next = open;
        for (int y = body.y; y < body.bottom(); ++y)
            for (int x = body.x; x < body.right(); ++x) {
                // The count takes in the cell itself, so 4 walls among the 9 cells leave it open
                // and 5 close it. Results go to `next` so that every cell is judged on the same
                // earlier state.
                int walls = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        walls += !open[idx(x + dx, y + dy)];
                next[idx(x, y)] = walls < 5;
            }
        open = next;
    }
    // Carving is clipped to the body, so no tunnel breaks the outer ring. `keep` marks these cells
    // to be painted with ground_at instead of paint_cell.
    auto carve = [&](int x, int y) {
        if (!body.contains(x, y)) return;
        open[idx(x, y)] = 1;
        keep[idx(x, y)] = 1;
    };
    // Every sizeable pocket and every anchor is tunnelled to the middle.
    Cell mid { r.cx(), r.cy() };
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            carve(mid.x + dx, mid.y + dy);
    std::vector<char> seen(open.size(), 0);
    for (int y = body.y; y < body.bottom(); ++y)
        for (int x = body.x; x < body.right(); ++x) {
            if (!open[idx(x, y)] || seen[idx(x, y)]) continue;
            std::vector<Cell> stack { { x, y } }, cells;
            seen[idx(x, y)] = 1;
            while (!stack.empty()) {
                Cell c = stack.back();
                stack.pop_back();
                cells.push_back(c);
                const Cell nb[] = { { c.x + 1, c.y }, { c.x - 1, c.y }, { c.x, c.y + 1 }, { c.x, c.y - 1 } };
                for (const Cell& n : nb)
                    if (body.contains(n.x, n.y) && open[idx(n.x, n.y)] && !seen[idx(n.x, n.y)]) {
                        seen[idx(n.x, n.y)] = 1;
                        stack.push_back(n);
                    }
            }
            // Pockets under 25 cells get no tunnel and are walled up at the end unless another
            // tunnel meets them. The parity of the size picks which way the corridor runs first,
            // which varies the bends without a draw from the Rng.
            if (cells.size() >= 25) corridor(carve, cells[cells.size() / 2], mid, (cells.size() & 1) != 0);
        }
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Cell& a = anchors[i];
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                carve(a.x + dx, a.y + dy);
        corridor(carve, a, mid, (i & 1) != 0);
    }
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            if (!open[idx(x, y)])
                g.set(x, y, style.wall);
            else if (keep[idx(x, y)])
                g.set(x, y, style.floor.ground_at(x, y, seed));
            else
                paint_cell(g, x, y, style.floor, seed);
        }
    std::vector<Cell> seeds { mid };
    // Reachability is measured on the painted tiles and not on `open`, so cells cut off by the
    // painting are closed as well.
    close_unreachable(g, flood(g, seeds), r, style.wall);
}

void carve_dungeon(MapGrid& g, const Rect& r, int wall, const Biome& floor, const std::vector<Cell>& anchors,
                   uint32_t seed) {
    Rng rng(seed);
    g.fill(r, wall);
    const int cw = 13, ch = 11;
    int nx = std::max(1, (r.w - 2) / cw), ny = std::max(1, (r.h - 2) / ch);
    auto open = [&](int x, int y) {
        if (r.inset(1).contains(x, y)) g.set(x, y, floor.ground_at(x, y, seed));
    };
    std::vector<Cell> centres;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Rooms are 6 to 11 wide and 5 to 9 high, and one cell of the 13 by 11 slot stays
            // solid on each side: at width 11 the only offset is 1, at width 6 it is 1 to 6.
            // Reordering these draws changes the later rooms of the same seed.
            int w = rng.range(6, cw - 2), h = rng.range(5, ch - 2);
            int x = r.x + 1 + i * cw + rng.range(1, cw - w - 1);
            int y = r.y + 1 + j * ch + rng.range(1, ch - h - 1);
            for (int yy = y; yy < y + h; ++yy)
                for (int xx = x; xx < x + w; ++xx)
                    open(xx, yy);
            if (w >= 8 && h >= 7)
                for (int c = 0; c < 4; ++c) {
                    Cell p = room_corner({ x, y, w, h }, c);
                    g.set(p.x, p.y, 93);
                }
            centres.push_back({ x + w / 2, y + h / 2 });
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Rooms are stored row by row. Joining each one to its right and lower neighbours is
            // enough to link them all.
            Cell a = centres[size_t(j * nx + i)];
            if (i + 1 < nx) corridor(open, a, centres[size_t(j * nx + i + 1)], true);
            if (j + 1 < ny) corridor(open, a, centres[size_t((j + 1) * nx + i)], false);
        }
    for (const Cell& a : anchors) {
        Cell best = centres.front();
        for (const Cell& c : centres)
            if (chebyshev(c, a) < chebyshev(best, a)) best = c;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                open(a.x + dx, a.y + dy);
        corridor(open, a, best, (a.x & 1) != 0);
    }
}

void paint_lake(MapGrid& g, Cell c, int radius, int water, uint32_t seed) {
    for (int y = c.y - radius - 3; y <= c.y + radius + 3; ++y)
        for (int x = c.x - radius - 3; x <= c.x + radius + 3; ++x) {
            if (!g.inside(x, y) || !g.passable(x, y)) continue;
            // The noise shifts the distance by up to 1.5 either way, which makes the shore uneven.
            // At radius 6, passable cells nearer than 4.5 all become water, and the shore ends
            // before 9, the edge of the loop's box.
            float d = std::hypot(float(x - c.x), float(y - c.y)) + (value_noise(x, y, 4, seed) - 0.5f) * 3;
            if (d < float(radius))
                g.set(x, y, water);
            else if (d < float(radius) + 1.5f)
                g.set(x, y, T_PEBBLE_SHORE);
        }
}

Cell build_maze(MapGrid& g, const Rect& r, int wall, const Biome& floor, const std::string& openings,
                uint32_t seed) {
    Rng rng(seed);
    const int step = 3;
    // A maze cell is 2 wide plus 1 of wall, after a first wall column: a width of 31 gives 30 / 3
    // = 10 cells, and cell i starts at r.x + 1 + 3 * i.
    int mx = (r.w - 1) / step, my = (r.h - 1) / step;
    g.fill(r, wall);
    auto open = [&](int x, int y) {
        if (r.contains(x, y)) g.set(x, y, floor.ground_at(x, y, seed));
    };
    auto open_cell = [&](int i, int j) {
        int x = r.x + 1 + i * step, y = r.y + 1 + j * step;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                open(x + dx, y + dy);
    };
    std::vector<char> seen(size_t(mx * my), 0);
    std::vector<Cell> stack { { mx / 2, my / 2 } };
    seen[size_t(my / 2 * mx + mx / 2)] = 1;
    open_cell(mx / 2, my / 2);
    while (!stack.empty()) {
        // A depth-first walk: the top cell moves to a random unvisited neighbour and is dropped
        // once it has none, which backs up to the last cell with a way on. Each cell is entered
        // once, so this stage leaves a single route between any two.
        Cell c = stack.back();
        std::vector<Cell> next;
        const Cell nb[] = { { c.x + 1, c.y }, { c.x - 1, c.y }, { c.x, c.y + 1 }, { c.x, c.y - 1 } };
        for (const Cell& n : nb)
            if (n.x >= 0 && n.y >= 0 && n.x < mx && n.y < my && !seen[size_t(n.y * mx + n.x)])
                next.push_back(n);
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        Cell n = next[size_t(rng.range(0, int(next.size()) - 1))];
        seen[size_t(n.y * mx + n.x)] = 1;
        open_cell(n.x, n.y);
        // The wall between the two cells.
        int x = r.x + 1 + std::min(c.x, n.x) * step, y = r.y + 1 + std::min(c.y, n.y) * step;
        // Taking the lower index of the pair makes the sum the same in both directions. With r at
        // 0,0, cells 2,1 and 3,1 give x = 7 and y = 4, so 9,4 and 9,5 are opened.
        if (n.x != c.x)
            open(x + 2, y), open(x + 2, y + 1);
        else
            open(x, y + 2), open(x + 1, y + 2);
        stack.push_back(n);
    }
    // A few extra gaps so the labyrinth has loops and is not one long corridor.
    for (int k = 0; k < mx * my / 12; ++k) {
        // i stops at mx - 2 so that there is a cell to the right. A gap may fall where the wall is
        // already open.
        int i = rng.range(0, mx - 2), j = rng.range(0, my - 1);
        int x = r.x + 1 + i * step, y = r.y + 1 + j * step;
        open(x + 2, y), open(x + 2, y + 1);
    }
    Cell centre { r.x + 1 + (mx / 2) * step, r.y + 1 + (my / 2) * step };
    for (int dy = -3; dy <= 4; ++dy)
        for (int dx = -3; dx <= 4; ++dx)
            open(centre.x + dx, centre.y + dy);
    for (char side : openings) {
        int cx = r.x + 1 + (mx / 2) * step, cy = r.y + 1 + (my / 2) * step;
        for (int k = 0; k < 2; ++k) {
            if (side == 'n') open(cx + k, r.y);
            // A spare wall row or column can be left after the last cell, as a width of 32 does
            // with its 10 cells, so the south and east openings go two deep where north and west
            // need one.
            if (side == 's') open(cx + k, r.bottom() - 1), open(cx + k, r.bottom() - 2);
            if (side == 'w') open(r.x, cy + k);
            if (side == 'e') open(r.right() - 1, cy + k), open(r.right() - 2, cy + k);
        }
    }
    return centre;
}

void build_graveyard(MapGrid& g, const Rect& r, const std::string& gates, uint32_t seed) {
    g.frame(r, T_WOOD_FENCE);
    Cell c { r.cx(), r.cy() };
    auto path = [&](int x, int y) {
        if (r.contains(x, y)) g.set(x, y, T_ANCIENT_STONE);
    };
    for (char side : gates) {
        Cell gate = side == 'n'   ? Cell { c.x, r.y }
                    : side == 's' ? Cell { c.x, r.bottom() - 1 }
                    : side == 'w' ? Cell { r.x, c.y }
                                  : Cell { r.right() - 1, c.y };
        // The path runs after the fence is drawn, because it has to cut through it at the gate.
        trace_line({ gate, c }, 3, seed, 0, path);
    }
    for (int y = r.y + 3; y < r.bottom() - 2; y += 3)
        for (int x = r.x + 3; x < r.right() - 2; x += 3) {
            // Using every third cell leaves two cells between neighbours, and the paths and a
            // cross 5 wide through the centre stay clear. The roll gives tile 93 for 55% of the
            // cells, a rock for 20%, a dead tree for 10% and nothing for the other 15%.
            if (g.at(x, y) == T_ANCIENT_STONE || std::abs(x - c.x) < 3 || std::abs(y - c.y) < 3) continue;
            float n = cell_random(x, y, seed);
            int ground = g.ground(x, y);
            if (n < 0.55f)
                g.set(x, y, 93); // headstone
            else if (n < 0.75f)
                g.set_marker(x, y, T_ROCK_SMALL, ground);
            else if (n < 0.85f)
                g.set_marker(x, y, T_TREE_DEAD, ground);
        }
    g.set(c.x, c.y, T_STATUE);
}

void build_ruin(MapGrid& g, const Rect& r, int wall, uint32_t seed) {
    Rect in = r.inset(1);
    for (int y = in.y; y < in.bottom(); ++y)
        for (int x = in.x; x < in.right(); ++x)
            g.set(x, y, cell_random(x, y, seed) < 0.5f ? T_MOSSY_STONE : T_ANCIENT_STONE);
    for (const Cell& c : ring_cells(r)) {
        // The middle three cells of each side are skipped as entrances; elsewhere about 70% of the
        // outline becomes wall and the rest keeps its old tile. At 12 by 10 from 0,0 the gaps are
        // x 5 to 7 and y 4 to 6.
        bool gap = std::abs(c.x - r.cx()) <= 1 || std::abs(c.y - r.cy()) <= 1;
        if (!gap && cell_random(c.x, c.y, seed + 1) < 0.7f) g.set(c.x, c.y, wall);
    }
    for (int k = 0; k < 4; ++k) {
        Cell p = room_corner(in, k);
        g.set(p.x, p.y, 93);
    }
    // One try per 40 cells of area, so 3 for a 12 by 10 ruin. Rocks that would land in the three
    // middle rows or columns are dropped, which keeps the ways in from the gaps open.
    for (int k = 0; k < r.w * r.h / 40; ++k) {
        int x = in.x + int(hash3(k, 1, seed) % uint32_t(in.w)),
            y = in.y + int(hash3(k, 2, seed) % uint32_t(in.h));
        if (std::abs(x - r.cx()) > 1 && std::abs(y - r.cy()) > 1)
            g.set_marker(x, y, T_ROCK_SMALL, g.ground(x, y));
    }
    g.set(r.cx(), r.cy() - 1, T_STATUE);
}

void build_crater(MapGrid& g, Cell c, int radius, char pass, uint32_t seed) {
    int reach = radius + 6;
    for (int y = c.y - reach; y <= c.y + reach; ++y)
        for (int x = c.x - reach; x <= c.x + reach; ++x) {
            if (!g.inside(x, y)) continue;
            float d = std::hypot(float(x - c.x), float(y - c.y)) + (value_noise(x, y, 5, seed) - 0.5f) * 3;
            // A straight lane 3 wide runs from the centre to the named side, where it keeps lava
            // out and opens the rim. Any other letter gives no lane and an unbroken rim.
            bool in_pass = (pass == 'n' && y < c.y && std::abs(x - c.x) <= 1) ||
                           (pass == 's' && y > c.y && std::abs(x - c.x) <= 1) ||
                           (pass == 'w' && x < c.x && std::abs(y - c.y) <= 1) ||
                           (pass == 'e' && x > c.x && std::abs(y - c.y) <= 1);
            // For radius 12 the floor lies below 9, the rim from 9 to 12 and the scattered rock
            // from 12 to 18. Floor and rim replace whatever was there, while the outer band
            // touches passable cells only.
            if (d < float(radius - 3)) {
                float n = fractal_noise(x, y, 5, seed + 9);
                bool near_centre = std::hypot(float(x - c.x), float(y - c.y)) < 4;
                if (n > 0.62f && !near_centre && !in_pass)
                    g.set(x, y, T_LAVA);
                else
                    g.set(x, y, n > 0.45f ? T_CRACKED_BROWN : n > 0.3f ? T_GRASS_SCORCHED : T_ROCKY_DESERT);
            } else if (d < float(radius)) {
                g.set(x, y, in_pass ? T_ROCKY_DESERT : T_DARK_CRACKED_ROCK);
            } else if (d < float(reach) && g.passable(x, y)) {
                g.set(x, y, cell_random(x, y, seed + 3) < 0.5f ? T_MOUNTAIN_ROCK : T_ROCKY_DESERT);
            }
        }
}

void build_island(MapGrid& g, const Rect& r, Cell from, uint32_t seed) {
    float rx = float(r.w) / 2, ry = float(r.h) / 2;
    float cx = float(r.x) + rx, cy = float(r.y) + ry;
    for (int y = r.y - 1; y <= r.bottom(); ++y)
        for (int x = r.x - 1; x <= r.right(); ++x) {
            // Offsets are scaled by half the width and height, so 1 is the ellipse that fits r,
            // and neither side may be 0. The noise then moves the edge by up to 0.125, and cells
            // at 1 or beyond keep what they had.
            float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            float d = std::sqrt(dx * dx + dy * dy) + (value_noise(x, y, 4, seed) - 0.5f) * 0.25f;
            if (d < 0.85f) {
                float n = cell_random(x, y, seed);
                int ground = n < 0.6f ? T_BEACH_SAND : T_PEBBLE_SHORE;
                if (n > 0.95f && d < 0.6f)
                    g.set_marker(x, y, T_TREE_PALM, ground);
                else if (n > 0.9f && d < 0.6f)
                    g.set_marker(x, y, T_ROCK_LARGE, ground);
                else
                    g.set(x, y, ground);
            } else if (d < 1.0f) {
                g.set(x, y, T_BEACH_WET_SAND);
            }
        }
    // Drawn last so that it also clears palms and rocks that block the way. Walkable land keeps
    // its tile.
    trace_line({ from, { int(cx), int(cy) } }, 2, seed, 1.5f, [&](int x, int y) {
        if (g.inside(x, y) && (is_water(g.at(x, y)) || !g.passable(x, y))) g.set(x, y, T_PEBBLE_SHORE);
    });
}

// `reached` must come from a flood of this same grid, since it is indexed by the grid's full width
// and not the area's. It is a snapshot: painting that opens or closes a way afterwards calls for a
// new flood.
int close_unreachable(MapGrid& g, const std::vector<char>& reached, const Rect& area, int blocked) {
    int closed = 0;
    for (int y = std::max(0, area.y); y < std::min(g.h(), area.bottom()); ++y)
        for (int x = std::max(0, area.x); x < std::min(g.w(), area.right()); ++x) {
            if (!g.passable(x, y) || reached[size_t(y) * size_t(g.w()) + size_t(x)]) continue;
            if (is_marker_id(blocked))
                g.set_marker(x, y, blocked, g.ground(x, y));
            else
                g.set(x, y, blocked);
            ++closed;
        }
    return closed;
}

} // namespace mapgen
