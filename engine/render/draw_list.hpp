#pragma once
// The frame as the backends receive it: triangles in screen pixels, grouped in batches that share
// a texture, a filter and a clip rectangle. Canvas fills it; consecutive draws that share those
// merge into one batch, so a tile layer or a particle system is one submission. Flat shapes
// drawn right after a texture with a white corner (an atlas page) join its batch; and the
// renderer then moves batches back onto an earlier one of the same kind where nothing drawn in
// between overlaps them (see merge_batches).

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

// Same layout as SDL_Vertex (position, RGBA8 colour, texture coordinate).
struct DrawVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

struct ClipRect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    bool operator==(const ClipRect&) const = default;
};

struct DrawBatch {
    const Texture* texture { nullptr }; // nullptr: plain colour
    TextureFilter filter { TextureFilter::Nearest };
    bool clipped { false };
    ClipRect clip;
    uint32_t first_vertex { 0 };
    uint32_t vertex_count { 0 };
    uint32_t first_index { 0 }; // indices count from first_vertex
    uint32_t index_count { 0 };
    // The screen rectangle its triangles cover (for reordering batches that do not overlap).
    float x0 { 1e30f }, y0 { 1e30f }, x1 { -1e30f }, y1 { -1e30f };
    // Its indices from far_first to far_end (counted from first_index) hold every triangle that
    // reaches more than FAR_GUARD past DrawList::far_screen, which fit_to_target looks at; the rest
    // lies near the screen. far_first > far_end: none does. The default: not known, all of them.
    uint32_t far_first { 0 }, far_end { UINT32_MAX };
    static constexpr float FAR_GUARD = 1024;

    bool far_known() const { return !(far_first == 0 && far_end == UINT32_MAX); }
    // Notes the indices from `from` to the batch's end as holding geometry with these bounds.
    void note_far(const Rect2& screen, uint32_t from, float bx0, float by0, float bx1, float by1) {
        if (bx0 >= screen.position.x - FAR_GUARD && bx1 <= screen.end().x + FAR_GUARD &&
            by0 >= screen.position.y - FAR_GUARD && by1 <= screen.end().y + FAR_GUARD)
            return; // near the screen (a NaN is not)
        far_first = std::min(far_first, from);
        far_end = std::max(far_end, index_count);
    }
};

// Whether a draw with this texture, filter and clip can go into the batch: the same texture and
// filter (any filter for flat shapes), or a flat shape and an atlas page, whose white corner the
// flat shape samples, either way round.
inline bool can_share(const DrawBatch& b, const Texture* tex, TextureFilter filter, bool clipped,
                      const ClipRect& clip) {
    if (b.clipped != clipped || (clipped && !(b.clip == clip))) return false;
    if (b.texture == tex) return !tex || b.filter == filter;
    if (!tex) return b.texture->has_white_corner();
    return !b.texture && tex->has_white_corner();
}

struct DrawStats {
    size_t items { 0 };    // canvas items drawn
    size_t culled { 0 };   // canvas items skipped as off screen
    size_t commands { 0 }; // draw calls made on Canvas
    size_t batches { 0 };
    size_t vertices { 0 };
    size_t indices { 0 };
    size_t uploads { 0 };     // textures uploaded this frame
    bool presented { false }; // false: the window already showed this very picture
};

// A growable array of plain values that appends without initialising first: the frame writes
// tens of thousands of vertices, and a std::vector would zero each before it is written.
template <class T> class DrawBuffer {
public:
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    size_t capacity() const { return _capacity; }
    T* data() { return _data.get(); }
    const T* data() const { return _data.get(); }
    T& operator[](size_t i) { return _data[i]; }
    const T& operator[](size_t i) const { return _data[i]; }
    T* begin() { return data(); }
    T* end() { return data() + _size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + _size; }
    void clear() { _size = 0; } // keeps the capacity for the next frame
    void reserve(size_t n) {
        if (n <= _capacity) return;
#if defined(__cpp_lib_smart_ptr_for_overwrite)
        auto bigger = std::make_unique_for_overwrite<T[]>(n);
#else
        auto bigger = std::make_unique<T[]>(n); // the web build's libc++ lacks _for_overwrite
#endif
        if (_size) std::memcpy(bigger.get(), _data.get(), _size * sizeof(T));
        _data = std::move(bigger);
        _capacity = n;
    }
    // Room for n more at the end, not initialised.
    T* grow(size_t n) {
        if (_size + n > _capacity) reserve(std::max({ _size + n, _capacity * 2, size_t(256) }));
        T* at = _data.get() + _size;
        _size += n;
        return at;
    }
    void resize(size_t n) {
        if (n > _size)
            grow(n - _size);
        else
            _size = n;
    }
    void push_back(const T& v) { *grow(1) = v; }
    void swap(DrawBuffer& o) {
        std::swap(_data, o._data);
        std::swap(_size, o._size);
        std::swap(_capacity, o._capacity);
    }

private:
    std::unique_ptr<T[]> _data;
    size_t _size { 0 };
    size_t _capacity { 0 };
};

struct DrawList {
    DrawBuffer<DrawVertex> vertices;
    DrawBuffer<int> indices;
    std::vector<DrawBatch> batches;
    std::vector<TextureRef> keep_alive; // textures made during the frame (texts) live until submitted
    Color clear_color { 0, 0, 0, 1 };
    size_t commands { 0 };
    // The screen the batches note what reaches far past (DrawBatch::far_first), when far_noted:
    // set by the canvas that draws the list, with its screen rectangle, before the first batch.
    Rect2 far_screen { 0, 0, 0, 0 };
    bool far_noted { false };

    void clear() { // keeps the capacity for the next frame
        vertices.clear();
        indices.clear();
        batches.clear();
        keep_alive.clear();
        commands = 0;
        far_noted = false;
    }
};

// Moves batches back onto earlier ones they can share where nothing drawn in between overlaps
// them (the renderer calls it on each frame's list). The scratch vectors keep their capacity.
void merge_batches(DrawList& list, DrawBuffer<int>& scratch_indices, std::vector<DrawBatch>& scratch_batches);

// Cuts what reaches far past `target` (the output in pixels, within each batch's clip) to it, and
// leaves out what reaches that far and shows nothing (the renderer calls it on each frame's list).
void fit_to_target(DrawList& list, Rect2 target);

} // namespace engine
