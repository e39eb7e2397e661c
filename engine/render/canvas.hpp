#pragma once
// Canvas: what a canvas item's draw() calls. Coordinates are the item's local ones; the renderer
// sets the item's global transform and inherited modulate before calling draw().

#include "engine/core/math.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font.hpp"
#include "engine/render/line_style.hpp"
#include "engine/render/texture.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A flat polyline's triangles in its own coordinates, made once and drawn under any transform:
// each vertex remembers the point it belongs to (for per-point colours).
struct LineMesh {
    std::vector<Vec2> vertices;
    std::vector<int> indices;
    std::vector<uint32_t> source;
};

class Canvas {
public:
    explicit Canvas(DrawList& out)
        : _out(&out) {}

    // --- textures ---
    void draw_texture(const TextureRef& tex, Vec2 pos, Color modulate = Color::white());
    // Stretched over dest, or repeated at the texture's own size when tile is true.
    void draw_texture_rect(const TextureRef& tex, Rect2 dest, bool tile = false,
                           Color modulate = Color::white());
    void draw_texture_region(const TextureRef& tex, Rect2 dest, Rect2 src_region,
                             Color modulate = Color::white(), bool flip_h = false, bool flip_v = false);
    // The TextureRef forms keep the texture alive until the frame is submitted. The raw pointer
    // form is for hot paths whose texture is owned by the drawing node for the whole frame.
    void draw_texture_region(const Texture* tex, Rect2 dest, Rect2 src_region,
                             Color modulate = Color::white(), bool flip_h = false, bool flip_v = false);

    // Many regions of one texture at once, as (destination, source) pairs: a tile layer's
    // cells. The same as a draw_texture_region each, with the per-draw work done once.
    void draw_texture_regions(const Texture* tex, std::span<const std::pair<Rect2, Rect2>> regions,
                              Color modulate = Color::white());

    // The hot path of a tile layer, for a transform without a turn: room for up to `max` quads
    // at the end of the list, which the caller writes in screen space (corners top-left,
    // top-right, bottom-right, bottom-left, coordinates from region_uv). end_quads then takes the
    // first `count` into the batch a draw of `tex` would take, with their indices, (x0, y0) to
    // (x1, y1) being the screen rectangle they cover, and gives the rest of the room back.
    DrawVertex* begin_quads(size_t max);
    void end_quads(const Texture* tex, size_t count, float x0, float y0, float x1, float y1);
    // The texture coordinates of a region of tex as draw_texture_region samples them (a packed
    // texture's on its page).
    static void region_uv(const Texture* tex, Rect2 src, Vec2& uv0, Vec2& uv1);
    // A colour as the vertices carry it.
    static void vertex_colour(Color c, DrawVertex& v);

    // --- shapes ---
    void draw_rect(Rect2 rect, Color color, bool filled = true, float width = 1);
    void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors); // per-vertex colour
    void draw_colored_polygon(std::span<const Vec2> points, Color color);
    // Textured polygon (uv in pixels of the texture).
    void draw_textured_polygon(const TextureRef& tex, std::span<const Vec2> points, std::span<const Vec2> uvs,
                               Color color = Color::white());
    void draw_line(Vec2 a, Vec2 b, Color color, float width = 1);
    void draw_polyline(std::span<const Vec2> points, Color color, float width = 1, bool closed = false,
                       LineStyle style = LineStyle::Round);
    void draw_polyline_colors(std::span<const Vec2> points, std::span<const Color> colors, float width = 1,
                              bool closed = false, LineStyle style = LineStyle::Round);
    // The flat polyline as a mesh (LineStyle::Flat), and the drawing of one: colour i for the
    // vertices of point i (the last colour for the points beyond), times the modulate.
    static void build_flat_line(std::span<const Vec2> points, float width, bool closed, LineMesh& out);
    void draw_line_mesh(const LineMesh& mesh, const Color* colors, size_t color_count);
    void draw_circle(Vec2 center, float radius, Color color); // filled disc
    void draw_ring(Vec2 center, float radius, Color color, float width = 1);
    // Angles in radians; the arc runs from start to end (either way round).
    void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int segments, Color color,
                  float width = 1);

    // --- text ---
    // '\n' starts a new line. top_left is the top of the first line's box.
    void draw_string(const Font& font, Vec2 top_left, std::string_view text, Color color = Color::white(),
                     const TextStyle& style = {});

    // --- state ---
    // Clip to a rectangle in local coordinates (axis-aligned on screen); nested clips intersect.
    void push_clip_rect(Rect2 local_rect);
    void pop_clip_rect();
    // Composes a transform onto the current one (until the matching pop).
    void push_transform(const Transform2D& local);
    void pop_transform();

    const Transform2D& transform() const { return _xform; }
    void set_transform(const Transform2D& global) { _xform = global; }
    Color modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    // Filter used for textures drawn from now on; nullopt uses each texture's own.
    void set_texture_filter(std::optional<TextureFilter> f) { _filter = f; }
    // On (the renderer's canvas): text is drawn glyph by glyph from the glyph atlas, so that it
    // batches. Off (the default): each line is drawn from its own cached texture, which stays
    // valid however long the list is kept (the atlas may be emptied between frames).
    void set_glyph_text(bool on) { _glyph_text = on; }
    // The screen (or clip) rectangle seen in local coordinates (bounding box); for culling.
    Rect2 visible_rect() const;
    // The first screen given to a list's canvas is the one its batches note what reaches far past
    // (for fit_to_target); another given later, while the list has batches, stops the noting.
    void set_screen_rect(Rect2 screen) {
        _screen = screen;
        DrawList& l = *_out;
        if (l.batches.empty()) {
            l.far_screen = screen;
            l.far_noted = screen.size.x > 0 && screen.size.y > 0;
        } else if (!(l.far_screen == screen)) {
            l.far_noted = false;
        }
    }
    Rect2 screen_rect() const { return _screen; }

    DrawList& out() { return *_out; }

private:
    friend class Renderer;
    // Appends a triangle batch: `count` vertices already in screen space plus indices.
    DrawVertex* begin_batch(const Texture* tex, TextureFilter filter, size_t vertex_count, size_t index_count,
                            int*& indices, uint32_t& base);
    // Widens the current batch's screen rectangle over vertices just written (those of the last
    // begin_batch).
    void bound(const DrawVertex* v, size_t count);
    // A batch just made: what of it reaches far past the screen is noted from here on.
    void start_far(DrawBatch& b) const {
        if (_out->far_noted && _screen == _out->far_screen) {
            b.far_first = UINT32_MAX;
            b.far_end = 0;
        }
    }
    void emit_quad(const Texture* tex, TextureFilter filter, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 uv0,
                   Vec2 uv1, Color c);
    void emit_glyphs(const GlyphLine& line, Vec2 at, float k, Color c, bool texel_per_pixel);
    void draw_line_texture(const Font& face, std::string_view line, Vec2 at, float k, Color color,
                           const TextStyle& style);
    void keep(const TextureRef& tex);
    void stroke(std::span<const Vec2> points, const Color* colors, size_t color_count, float width,
                bool closed, LineStyle style);

    DrawList* _out;
    Transform2D _xform;
    Color _modulate { Color::white() };
    std::optional<TextureFilter> _filter;
    bool _glyph_text { false };
    Rect2 _screen { 0, 0, 0, 0 };
    std::vector<ClipRect> _clips;
    std::vector<Transform2D> _xforms;
    size_t _quads_at { 0 };     // where the room of begin_quads starts
    uint32_t _batch_from { 0 }; // the current batch's index count before the last begin_batch
};

} // namespace engine
