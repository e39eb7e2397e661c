#pragma once
// PathSearch: the walk planner of the tile grid, a weighted A* over the eight neighbours that
// both the local player and the stand-in server's monsters use.
//
// The answer is the path this procedure finds (the tie rules decide among equal ones), not always
// the shortest: side steps cost 2, diagonal steps 3, and the heap key is cost + 2 x the Manhattan
// distance to the goal, which pulls the search towards the goal. Neighbours are looked at in the
// order N, S, W, E, NW, NE, SW, SE; a diagonal step is taken only when both side tiles it passes
// are passable (and, when avoiding monsters, free of them). Teleport tiles are never entered, a
// cell beyond the radius (Manhattan distance from the start) is never looked at, and the search
// gives up after its iteration cap. When the goal is not reached, the path leads to the first
// tile closed at the smallest Manhattan distance from the goal (empty when that is the start).
//
// The working tables cover the square of the radius around the start, are filled from the grid
// only where a search goes (each cell asked once) and are reused from search to search: a search
// sets back only what the one before it filled.
//
// The grid is any type with `PathCell cell(int x, int y) const`; outside the map a cell is
// Blocked. A grid may also offer `void cells(int x, int y, int n, PathCell* out) const`, the
// same answers for the n cells from (x, y) eastwards: the tables are then filled a row at a time,
// which spares a grid the work it would repeat for every cell of a row.

#include "engine/core/math.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace vandor {

enum class PathCell : uint8_t {
    Blocked,  // a wall, a closed door, a cell outside the map
    Open,     // can be walked on
    Teleport, // passable (a diagonal may pass beside it) but never entered by a walk
};

// A grid that hands over a row of cells at once.
template <class Grid>
concept PathRowGrid = requires(const Grid& g, PathCell* out) {
    g.cells(0, 0, 0, out);
};

class PathSearch {
public:
    using Vec2i = engine::Vec2i;

    static constexpr int DEFAULT_RADIUS = 400;
    static constexpr int MAX_RADIUS = 1000;
    static constexpr int64_t MAX_ITERATIONS = 60000;
    static constexpr int SIDE_COST = 2;
    static constexpr int DIAGONAL_COST = 3;

    // The eight neighbours in the order the search looks at them.
    static constexpr Vec2i NEIGHBOURS[8] = { { 0, -1 },  { 0, 1 },  { -1, 0 }, { 1, 0 },
                                             { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };

    // `radius`: how far (Manhattan) from its start a search may look; 1 to MAX_RADIUS.
    explicit PathSearch(int radius = DEFAULT_RADIUS);

    int radius() const { return _radius; }

    static int64_t manhattan(Vec2i a, Vec2i b) {
        return std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y);
    }
    // The cap a search takes when it is given none: 200 per tile of Manhattan distance + 1000,
    // at most MAX_ITERATIONS.
    static int64_t default_cap(Vec2i from, Vec2i to);

    // The tiles from `from` to `to`, without `from`. `monsters`: cells that hold a monster; when
    // avoided, they are not entered (the goal excepted) and no diagonal passes beside one.
    // `max_iterations` above 0 replaces the default cap (never more than MAX_ITERATIONS).
    template <class Grid>
    std::vector<Vec2i> find(const Grid& grid, Vec2i from, Vec2i to, std::span<const Vec2i> monsters = {},
                            bool avoid_monsters = false, int64_t max_iterations = -1);

    // Iterations the last search counted (copies of closed tiles included).
    int64_t last_iterations() const { return _iterations; }

    // --- the open heap: a binary min-heap on the key, in a growable list ---
    // Tiles are kept as offsets from the search's start; keys lack a constant of the search
    // (2 x the start's distance to the goal), which keeps them small and their order the same.
    struct alignas(8) HeapEntry {
        int32_t key;
        int16_t dx;
        int16_t dy;
    };
    // Appends and rises while the parent's key is strictly greater.
    static void heap_push(std::vector<HeapEntry>& heap, HeapEntry e);
    // Takes the smallest; the last entry moves to the top and sinks, the left child compared
    // first and a child taking the place only when strictly smaller.
    static HeapEntry heap_pop(std::vector<HeapEntry>& heap);
    // The same on a heap held in h[0 .. n): the entry e rises from the hole at i; the entry
    // `last` sinks from the hole at the top of the n entries left.
    static void sift_up(HeapEntry* h, size_t i, HeapEntry e);
    static void sift_down(HeapEntry* h, size_t n, HeapEntry last);

private:
    // The heap's entries as words: the key in the low 32 bits, what the entry stands for in the
    // high 32 (the search keeps a cell's index there; a HeapEntry its dx and dy). Words are
    // compared by their keys only, so what the high half holds plays no part in the order.
    using Word = uint64_t;
    static int32_t key_of(Word w) { return int32_t(uint32_t(w)); }
    static uint32_t cell_of(Word w) { return uint32_t(w >> 32); }
    static Word word_of(int32_t key, uint32_t cell) { return Word(uint32_t(key)) | Word(cell) << 32; }
    static Word word_of(HeapEntry e) {
        return word_of(e.key, uint32_t(uint16_t(e.dx)) | uint32_t(uint16_t(e.dy)) << 16);
    }
    static HeapEntry entry_of(Word w) {
        return { key_of(w), int16_t(uint16_t(w >> 32)), int16_t(uint16_t(w >> 48)) };
    }
    static Word word_at(const Word* h, size_t i) { return h[i]; }
    static void put_word(Word* h, size_t i, Word w) { h[i] = w; }
    static Word word_at(const HeapEntry* h, size_t i) { return word_of(h[i]); }
    static void put_word(HeapEntry* h, size_t i, Word w) { h[i] = entry_of(w); }
    // sift_up and sift_down on a heap of entries or of words, the entry given as its word.
    template <class T> static void sift_up_word(T* h, size_t i, Word w);
    template <class T> static void sift_down_word(T* h, size_t n, Word w);

    // The working tables hold two things per cell. A byte of marks: what the grid says of it,
    // its closed and monster marks, whether it has a cost yet, and the step that reached it. And
    // its key (its cost so far and its distance to the goal, as the heap orders them: see
    // STEP_KEY), read and written only once it has been reached. The marks are what every
    // iteration looks at around its tile, so they are kept small and close together.
    //
    // The cells of the window around the start lie row after row (a row is a power of two
    // long), inside a border one cell wide that is always Blocked: every neighbour of a tile of
    // the window, even one on its edge, is a cell of the tables. Their marks are filled from the
    // grid in blocks of BLOCK_W x BLOCK_H when a search first needs them; until then a cell's
    // kind is UNFILLED, which the look at a tile's eight neighbours notices along the way. The
    // next search sets the blocks the last one filled back to UNFILLED, and nothing else.
    using Mark = uint8_t;
    static constexpr Mark KIND_MASK = 3; // the PathCell, or UNFILLED
    static constexpr Mark OPEN = Mark(PathCell::Open);
    static constexpr Mark BLOCKED = Mark(PathCell::Blocked);
    static constexpr Mark TELEPORT = Mark(PathCell::Teleport);
    static constexpr Mark UNFILLED = 3; // not yet asked of the grid
    static constexpr Mark CLOSED = 1u << 2;
    static constexpr int MONSTER_BIT = 3;
    static constexpr Mark MONSTER = 1u << MONSTER_BIT;
    static constexpr Mark REACHED = 1u << 4; // its key is set
    static constexpr int PRED_SHIFT = 5;     // 3 bits: the index in NEIGHBOURS of the step here
    static constexpr Mark PRED_MASK = 7u << PRED_SHIFT;

    static constexpr int BLOCK_W_SHIFT = 4;
    static constexpr int BLOCK_H_SHIFT = 4;
    static constexpr uint32_t BLOCK_W = 1u << BLOCK_W_SHIFT, BLOCK_H = 1u << BLOCK_H_SHIFT;

    void begin(Vec2i from);
    bool in_window(int64_t dx, int64_t dy) const {
        return std::llabs(dx) <= _radius && std::llabs(dy) <= _radius;
    }
    // Window coordinates (1 .. 2 x radius + 1; 0 and 2 x radius + 2 are the border) of an offset
    // from the start, and a cell's index.
    uint32_t wx(int dx) const { return uint32_t(dx + _radius + 1); }
    size_t index(uint32_t x, uint32_t y) const { return (size_t(y) << _row_shift) | x; }
    // Fills the block holding window cell (x, y) unless this search already has: a block is
    // filled whole, so its first cell tells.
    template <class Grid> void need_block(const Grid& grid, uint32_t x, uint32_t y) {
        const uint32_t x0 = x & ~(BLOCK_W - 1), y0 = y & ~(BLOCK_H - 1);
        if ((_marks[index(x0, y0)] & KIND_MASK) == UNFILLED) [[unlikely]]
            fill_block(grid, x0, y0);
    }
    // Fills the blocks under the 3 x 3 around window cell (x, y) that are not yet filled.
    template <class Grid> [[gnu::noinline]] void fill_around(const Grid& grid, uint32_t x, uint32_t y) {
        for (uint32_t j = y - 1; j <= y + 1; ++j)
            for (uint32_t i = x - 1; i <= x + 1; ++i)
                need_block(grid, i, j);
    }
    template <class Grid> [[gnu::noinline]] void fill_block(const Grid& grid, uint32_t x0, uint32_t y0) {
        _filled.push_back(uint32_t(index(x0, y0)));
        const uint32_t side = uint32_t(2 * _radius + 1); // the last window coordinate
        const int gx0 = _origin.x + int(x0) - _radius - 1, gy0 = _origin.y + int(y0) - _radius - 1;
        // Else part of it is the border or lies past it.
        const bool whole = x0 > 0 && y0 > 0 && x0 + BLOCK_W - 1 <= side && y0 + BLOCK_H - 1 <= side;
        // The grid is asked for the whole block before any of it is stored: stores into the
        // tables could otherwise alias the grid's own memory and make it be read anew per cell.
        PathCell kinds[BLOCK_W * BLOCK_H];
        if (whole && PathRowGrid<Grid>) {
            if constexpr (PathRowGrid<Grid>)
                for (uint32_t j = 0; j < BLOCK_H; ++j)
                    grid.cells(gx0, gy0 + int(j), int(BLOCK_W), &kinds[j * BLOCK_W]);
        } else if (whole) {
            for (uint32_t j = 0; j < BLOCK_H; ++j)
                for (uint32_t i = 0; i < BLOCK_W; ++i)
                    kinds[j * BLOCK_W + i] = grid.cell(gx0 + int(i), gy0 + int(j));
        } else {
            for (uint32_t j = 0; j < BLOCK_H; ++j)
                for (uint32_t i = 0; i < BLOCK_W; ++i)
                    kinds[j * BLOCK_W + i] = x0 + i - 1 < side && y0 + j - 1 < side
                                                 ? grid.cell(gx0 + int(i), gy0 + int(j))
                                                 : PathCell::Blocked;
        }
        for (uint32_t j = 0; j < BLOCK_H; ++j) {
            Mark* row = &_marks[index(x0, y0 + j)];
            for (uint32_t i = 0; i < BLOCK_W; ++i)
                row[i] = Mark(kinds[j * BLOCK_W + i]);
        }
        // An open cell beyond the radius is kept as a teleport is: passable beside a diagonal,
        // never entered. Only a block reaching past the radius holds such cells.
        const auto from_start = [r = _radius](uint32_t c) { return std::abs(int(c) - r - 1); };
        if (std::max(from_start(x0), from_start(x0 + BLOCK_W - 1)) +
                std::max(from_start(y0), from_start(y0 + BLOCK_H - 1)) >
            _radius)
            for (uint32_t j = 0; j < BLOCK_H; ++j) {
                Mark* row = &_marks[index(x0, y0 + j)];
                for (uint32_t i = 0; i < BLOCK_W; ++i)
                    if (row[i] == OPEN && from_start(x0 + i) + from_start(y0 + j) > _radius)
                        row[i] = TELEPORT;
            }
    }
    // The marks of the cell at an offset from the start, its block filled first.
    template <class Grid> Mark& at(const Grid& grid, int dx, int dy) {
        const uint32_t x = wx(dx), y = wx(dy);
        need_block(grid, x, y);
        return _marks[index(x, y)];
    }
    // The marks of the eight cells around a tile as one word, a byte each, in the order RING
    // gives: the row above (NW, N, NE), the row below (SW, S, SE), then W and E.
    static uint64_t ring_of(const Mark* around, ptrdiff_t row) {
        // Byte by byte: the marks were just written a byte at a time, and a wider read of them
        // would wait for those stores to reach the cache.
        return uint64_t(around[-row - 1]) | uint64_t(around[-row]) << 8 | uint64_t(around[-row + 1]) << 16 |
               uint64_t(around[row - 1]) << 24 | uint64_t(around[row]) << 32 |
               uint64_t(around[row + 1]) << 40 | uint64_t(around[-1]) << 48 | uint64_t(around[1]) << 56;
    }
    // Bit 7 of each byte of w, byte k's as bit k.
    static uint32_t gather_bytes(uint64_t w) { return uint32_t(((w >> 7) * 0x0102040810204080ull) >> 56); }
    // The index in NEIGHBOURS of each byte of a ring.
    static constexpr int RING[8] = { 4, 0, 5, 6, 1, 7, 2, 3 };
    // A ring's bits (byte k's as bit k) as bits in the order of NEIGHBOURS.
    static constexpr std::array<uint8_t, 256> ENTER_OF_RING = [] {
        std::array<uint8_t, 256> t {};
        for (uint32_t bits = 0; bits < 256; ++bits)
            for (int k = 0; k < 8; ++k)
                if (bits >> k & 1) t[bits] |= uint8_t(1u << RING[k]);
        return t;
    }();
    // From the ring's side tiles that stop a diagonal: the neighbours that may still be entered
    // as far as the corner rule goes (the four side steps always).
    static constexpr std::array<uint8_t, 256> DIAGONALS_OF_RING = [] {
        std::array<uint8_t, 256> t {};
        for (uint32_t bits = 0; bits < 256; ++bits) {
            const uint32_t stop = ENTER_OF_RING[bits];
            const uint32_t north = ~stop & 1, south = ~stop >> 1 & 1, west = ~stop >> 2 & 1,
                           east = ~stop >> 3 & 1;
            t[bits] = uint8_t(0x0Fu | (north & west) << 4 | (north & east) << 5 | (south & west) << 6 |
                              (south & east) << 7);
        }
        return t;
    }();

    // Where the goal lies from a tile along one axis: 0 before it (the goal's coordinate is
    // smaller), 1 on the same line, 2 after.
    static int side_of(int64_t to_goal) { return int(to_goal > 0) - int(to_goal < 0) + 1; }
    // A cell's key is its cost so far plus twice its Manhattan distance to the goal (less the
    // search's constant), so for one cell a lower key is a lower cost. A step's change of key:
    // its cost, plus twice the change of the distance to the goal, which by each axis the side
    // of the goal decides (towards it -1, away +1, off the goal's line +1 either way). By the
    // sides of both axes (side_of(x) x 3 + side_of(y)), in the order of NEIGHBOURS.
    static constexpr std::array<std::array<int8_t, 8>, 9> STEP_KEY = [] {
        std::array<std::array<int8_t, 8>, 9> t {};
        const auto change = [](int side, int step) {
            if (step == 0) return 0;
            if (side == 1) return 1;
            return side == 2 ? -step : step;
        };
        for (int sx = 0; sx < 3; ++sx)
            for (int sy = 0; sy < 3; ++sy)
                for (int d = 0; d < 8; ++d)
                    t[size_t(sx * 3 + sy)][size_t(d)] =
                        int8_t((d >= 4 ? DIAGONAL_COST : SIDE_COST) +
                               2 * (change(sx, NEIGHBOURS[d].x) + change(sy, NEIGHBOURS[d].y)));
        return t;
    }();

    // The length of the tables' rows (as a shift) for a radius: a power of two, at least one
    // block, holding the window's 2 x radius + 1 cells and its border.
    static constexpr int row_shift_for(int radius) {
        int shift = BLOCK_W_SHIFT;
        while ((1 << shift) < 2 * radius + 3)
            ++shift;
        return shift;
    }
    // find's work, with the rows' length fixed at compile time (ROW_SHIFT) or, for 0, read from
    // _row_shift. The rows of the default radius are fixed: the cells around a tile then lie at
    // fixed offsets.
    template <int ROW_SHIFT, class Grid>
    std::vector<Vec2i> find_in_rows_of(const Grid& grid, Vec2i from, Vec2i to,
                                       std::span<const Vec2i> monsters, bool avoid_monsters,
                                       int64_t max_iterations);

    // From the start along the predecessors to a cell of the tables, without the start; empty
    // when a link is missing.
    std::vector<Vec2i> path_to(uint32_t cell);
    static constexpr uint32_t NO_CELL = ~0u; // no cell of the tables has this index

    int _radius;
    int _row_shift;                // a row of the tables holds 2^_row_shift cells
    std::vector<Mark> _marks;      // made on the first search
    std::vector<int32_t> _keys;    // valid where the marks say REACHED
    std::vector<uint32_t> _filled; // the index of each block's first cell, as the search fills it
    Vec2i _origin;
    std::vector<Word> _heap;
    int64_t _iterations { 0 };
};

// Both move a hole instead of swapping: the same comparisons as swaps, so the same order. The
// search's heap holds words, each moved whole: written and read back in parts, an entry would
// make a later read of the whole wait for the parts to reach memory.
inline void PathSearch::sift_up(HeapEntry* h, size_t i, HeapEntry e) { sift_up_word(h, i, word_of(e)); }

template <class T> inline void PathSearch::sift_up_word(T* h, size_t i, Word w) {
    const int32_t key = key_of(w);
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        const Word p = word_at(h, parent);
        if (key_of(p) <= key) break;
        put_word(h, i, p);
        i = parent;
    }
    put_word(h, i, w);
}

inline void PathSearch::sift_down(HeapEntry* h, size_t n, HeapEntry last) {
    sift_down_word(h, n, word_of(last));
}

template <class T> inline void PathSearch::sift_down_word(T* h, size_t n, Word w) {
    const int32_t key = key_of(w);
    size_t i = 0;
    // While both children exist, the smaller one (the left on a tie) rises if smaller than the
    // entry that sinks; picked without a branch, as the comparison cannot be foreseen.
    for (size_t left = 1; left + 1 < n; left = 2 * i + 1) {
        const size_t child = left + size_t(key_of(word_at(h, left + 1)) < key_of(word_at(h, left)));
        const Word c = word_at(h, child);
        if (key_of(c) >= key) {
            put_word(h, i, w);
            return;
        }
        put_word(h, i, c);
        i = child;
    }
    if (const size_t left = 2 * i + 1; left < n) {
        if (const Word c = word_at(h, left); key_of(c) < key) {
            put_word(h, i, c);
            i = left;
        }
    }
    put_word(h, i, w);
}

inline void PathSearch::heap_push(std::vector<HeapEntry>& heap, HeapEntry e) {
    heap.push_back(e);
    sift_up(heap.data(), heap.size() - 1, e);
}

inline PathSearch::HeapEntry PathSearch::heap_pop(std::vector<HeapEntry>& heap) {
    const HeapEntry top = heap.front();
    const HeapEntry last = heap.back();
    heap.pop_back();
    if (!heap.empty()) sift_down(heap.data(), heap.size(), last);
    return top;
}

template <class Grid>
std::vector<engine::Vec2i> PathSearch::find(const Grid& grid, Vec2i from, Vec2i to,
                                            std::span<const Vec2i> monsters, bool avoid_monsters,
                                            int64_t max_iterations) {
    if (_row_shift == row_shift_for(DEFAULT_RADIUS))
        return find_in_rows_of<row_shift_for(DEFAULT_RADIUS)>(grid, from, to, monsters, avoid_monsters,
                                                              max_iterations);
    return find_in_rows_of<0>(grid, from, to, monsters, avoid_monsters, max_iterations);
}

template <int ROW_SHIFT, class Grid>
std::vector<engine::Vec2i> PathSearch::find_in_rows_of(const Grid& grid, Vec2i from, Vec2i to,
                                                       std::span<const Vec2i> monsters, bool avoid_monsters,
                                                       int64_t max_iterations) {
    _iterations = 0;
    if (from == to) return {};
    begin(from);
    if (avoid_monsters)
        for (Vec2i m : monsters) {
            const int64_t dx = int64_t(m.x) - from.x, dy = int64_t(m.y) - from.y;
            if (in_window(dx, dy)) at(grid, int(dx), int(dy)) |= MONSTER;
        }
    const int64_t cap = max_iterations > 0 ? std::min(max_iterations, MAX_ITERATIONS) : default_cap(from, to);
    const int64_t gx = int64_t(to.x) - from.x, gy = int64_t(to.y) - from.y; // the goal as an offset
    const int64_t start_dist = std::llabs(gx) + std::llabs(gy);
    // The goal in window coordinates (it may lie far outside the window), and its cell when it
    // lies inside: a monster there does not keep the walk out.
    const int64_t goal_x = gx + _radius + 1, goal_y = gy + _radius + 1;
    const uint32_t goal_cell = in_window(gx, gy) ? uint32_t(index(wx(int(gx)), wx(int(gy)))) : NO_CELL;
    const uint32_t start = uint32_t(index(wx(0), wx(0)));

    at(grid, 0, 0) |= REACHED; // the start costs 0, its key is 0
    _keys[start] = 0;
    uint32_t best = start;
    int64_t best_dist = start_dist;

    // The loop works on locals: its stores of marks (bytes, which may alias anything) would
    // otherwise make every member be read anew after each of them. The heap lives in _heap,
    // whose size is its room, the entries in use counted in `open`.
    Mark* const marks = _marks.data();
    int32_t* const keys = _keys.data();
    const int row_shift = ROW_SHIFT != 0 ? ROW_SHIFT : _row_shift;
    const uint32_t x_mask = (1u << row_shift) - 1;
    const ptrdiff_t row = ptrdiff_t(1) << row_shift;
    // The eight neighbours' index offsets, in the order of NEIGHBOURS.
    const ptrdiff_t offset[8] = { -row, row, -1, 1, -row - 1, -row + 1, row - 1, row + 1 };
    if (_heap.size() < 1024) _heap.resize(1024);
    Word* heap = _heap.data();
    size_t room = _heap.size();
    heap[0] = word_of(0, start); // the start alone in the heap: its key plays no part
    size_t open = 1;

    // Counted down in a local, which stays in a register across the loop: cap - left
    // iterations so far.
    int64_t left = cap;
    while (open != 0) {
        if (--left < 0) break;
        const Word e = heap[0];
        if (--open != 0) sift_down_word(heap, open, heap[open]);
        const uint32_t i = cell_of(e);
        Mark& here = marks[i];
        if (here & CLOSED) continue;
        here |= CLOSED;
        const uint32_t x = i & x_mask, y = i >> row_shift;
        const int64_t to_x = goal_x - x, to_y = goal_y - y;
        const int64_t dist = std::llabs(to_x) + std::llabs(to_y);
        if (dist < best_dist) {
            best = i;
            best_dist = dist;
        }
        if (dist == 0) {
            _iterations = cap - left;
            return path_to(i);
        }
        // The first entry of a tile to leave the heap holds its lowest key; a neighbour's key
        // is this one plus what the step adds, found by the side of the goal the tile lies on.
        const int32_t cur_key = key_of(e);
        const int8_t* const step_key = STEP_KEY[size_t(side_of(to_x) * 3 + side_of(to_y))].data();

        // Which neighbours may be entered, one bit each in the order of NEIGHBOURS, worked out
        // without branches (whether a wall is next is as good as random): open and not closed,
        // and for a diagonal both side tiles it passes passable (avoiding monsters, free too).
        // The eight marks around the tile are gathered into one word, a byte each, and looked
        // at all at once. A cell beyond the radius is never open (see fill_block).
        const Mark* around = &marks[i];
        constexpr uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;
        uint64_t ring = ring_of(around, row);
        // A neighbour whose block is not yet filled: the blocks under the 3 x 3 are filled first.
        if ((ring & ring >> 1 & ONES) != 0) [[unlikely]] {
            fill_around(grid, x, y);
            ring = ring_of(around, row);
        }
        constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
        // Bit 7 of a byte set where its marks are not exactly Open and not closed; every
        // masked byte is at most 7, so adding 0x7F carries into no other byte.
        const uint64_t unfit = (((ring & (ONES * (KIND_MASK | CLOSED))) ^ (ONES * OPEN)) + LOW7) & HIGH;
        // Bit 7 set where a side tile stops a diagonal: Blocked, or a monster when avoided.
        const uint64_t stops = (~((ring & (ONES * KIND_MASK)) + LOW7) & HIGH) |
                               ((ring & (ONES * (avoid_monsters ? MONSTER : 0))) << (7 - MONSTER_BIT));
        uint32_t candidates =
            ENTER_OF_RING[gather_bytes(~unfit & HIGH)] & DIAGONALS_OF_RING[gather_bytes(stops)];

        while (candidates != 0) {
            const uint32_t d = uint32_t(std::countr_zero(candidates));
            candidates &= candidates - 1;
            const uint32_t ni = uint32_t(ptrdiff_t(i) + offset[d]);
            // Held as a value: the store of the key would make a byte be read anew.
            const Mark nm = marks[ni];
            if (avoid_monsters && (nm & MONSTER) && ni != goal_cell) continue;
            const int32_t key = cur_key + step_key[d];
            if ((nm & REACHED) && keys[ni] <= key) continue;
            marks[ni] = Mark((nm & ~PRED_MASK) | REACHED | (d << PRED_SHIFT));
            keys[ni] = key;
            if (open == room) [[unlikely]] {
                _heap.resize(2 * room);
                heap = _heap.data();
                room = _heap.size();
            }
            sift_up_word(heap, open++, word_of(key, ni));
        }
    }
    _iterations = cap - left;
    if (best == start) return {};
    return path_to(best);
}

} // namespace vandor
