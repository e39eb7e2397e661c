#include "common/path_search.hpp"

#include <algorithm>

namespace vandor {

PathSearch::PathSearch(int radius)
    : _radius(std::clamp(radius, 1, 4096))
    , _side(2 * _radius + 1) {}

int64_t PathSearch::default_cap(Vec2i from, Vec2i to) {
    // Far goals from the network must not overflow: the cap saturates long before.
    const int64_t m = manhattan(from, to);
    if (m >= MAX_ITERATIONS) return MAX_ITERATIONS;
    return std::min(m * 200 + 1000, MAX_ITERATIONS);
}

void PathSearch::begin(Vec2i from, std::span<const Vec2i> monsters, bool avoid_monsters) {
    if (_cells.empty()) _cells.resize(size_t(_side) * size_t(_side));
    if (++_generation == 0) {
        // After four billion searches the stamps come round again: start from clean tables.
        std::fill(_cells.begin(), _cells.end(), Cell {});
        _generation = 1;
    }
    _origin = from;
    _heap.clear();
    if (!avoid_monsters) return;
    for (Vec2i m : monsters)
        if (in_window(m)) cell(m).flags |= MONSTER;
}

std::vector<engine::Vec2i> PathSearch::path_to(Vec2i from, Vec2i end) {
    std::vector<Vec2i> path;
    Vec2i t = end;
    while (t != from) {
        path.push_back(t);
        const Cell& c = cell(t);
        if (c.pred == NO_PRED || path.size() > _cells.size()) return {};
        t = t - NEIGHBOURS[c.pred];
    }
    std::reverse(path.begin(), path.end());
    return path;
}

void PathSearch::heap_push(std::vector<HeapEntry>& heap, int64_t key, Vec2i tile) {
    heap.push_back({ key, tile });
    size_t i = heap.size() - 1;
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (heap[parent].key <= heap[i].key) break;
        std::swap(heap[parent], heap[i]);
        i = parent;
    }
}

PathSearch::HeapEntry PathSearch::heap_pop(std::vector<HeapEntry>& heap) {
    const HeapEntry top = heap.front();
    const HeapEntry last = heap.back();
    heap.pop_back();
    if (heap.empty()) return top;
    heap[0] = last;
    size_t i = 0;
    const size_t n = heap.size();
    while (true) {
        const size_t left = 2 * i + 1;
        const size_t right = left + 1;
        size_t smallest = i;
        if (left < n && heap[left].key < heap[smallest].key) smallest = left;
        if (right < n && heap[right].key < heap[smallest].key) smallest = right;
        if (smallest == i) break;
        std::swap(heap[i], heap[smallest]);
        i = smallest;
    }
    return top;
}

} // namespace vandor
