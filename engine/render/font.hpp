#pragma once
// Fonts over SDL2_ttf with the bundled faces in assets/fonts/. A glyph the main face lacks is
// taken from the symbols face, so interface texts with symbols (⚙ ✕ ★ ▶ ❤) draw in one go.
//
// Text is drawn glyph by glyph from a glyph atlas shared by every font and size (glyphs are
// packed as they are first used), so labels, nameplates and rich text batch together; each line
// is laid out once (HarfBuzz over the same FreeType faces SDL_ttf uses, so the glyphs land where
// SDL_ttf puts them) and its layout cached. Whole rendered lines are cached too (white, coloured
// by modulate at draw time), for long lines and for callers that want a texture.

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FontStyle : uint8_t { Regular, Bold, Italic, Symbols };

struct TextStyle {
    int outline_size { 0 };
    Color outline_color { 0, 0, 0, 1 };
    Vec2 shadow_offset { 1, 1 };
    Color shadow_color { 0, 0, 0, 0 }; // alpha 0: no shadow
};

// A line laid out over the glyph atlas: one quad a glyph, in pixels of the line's box as
// render_text would make it, with the glyph's rectangle on its atlas page (engine/render).
struct GlyphQuad {
    Rect2 dest;
    Rect2 src; // in page pixels
    const Texture* page;
};
struct GlyphLine {
    std::vector<GlyphQuad> quads;
    uint64_t generation { 0 };
    bool drawable { false };
};

class Font {
public:
    // Sizes are clamped to 1..256. The font lives until shutdown_fonts().
    static Font& get(int size, FontStyle style = FontStyle::Regular);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int size() const { return _size; }
    FontStyle style() const { return _style; }
    // False when no face could be opened; it then measures with an estimate and draws nothing.
    bool valid() const;

    // Width of the widest line and height of all lines ('\n' breaks lines).
    Vec2 measure(std::string_view text) const;
    float line_height() const;
    float ascent() const;
    float descent() const;

    // Breaks at spaces (and inside a word longer than the width) so that every line fits.
    // Existing '\n' are kept as breaks. max_width <= 0 gives the text's own lines.
    std::vector<std::string> wrap(std::string_view text, float max_width) const;
    // The text cut to fit max_width with "…" at the end; the text itself when it fits.
    std::string ellipsize(std::string_view text, float max_width) const;

    // The text (one line) rendered white, with an outline of `outline` pixels around it when > 0.
    // Cached; nullptr for empty text or an invalid font.
    TextureRef render_text(std::string_view text, int outline = 0) const;
    // The same line laid out glyph by glyph over the glyph atlas; nullptr when it cannot be
    // (no face, letters the shaper joins or moves, an atlas that cannot take a glyph).
    const GlyphLine* glyph_line(std::string_view text, int outline = 0) const;
    // The same line as one picture on the glyph atlas (render_text's, packed): for text shown
    // resampled (scaled or turned), where glyphs stretched one by one would not match the line
    // stretched as a whole. nullptr when the atlas cannot take it.
    const GlyphLine* line_image(std::string_view text, int outline = 0) const;

    struct Impl;
    class Key {
        friend class Font;
        Key() = default;
    };
    Font(Key, int size, FontStyle style); // through get()

private:
    int _size;
    FontStyle _style;
    std::unique_ptr<Impl> _impl;
};

// Closes every font and empties the text cache (tests; before SDL shuts down).
void shutdown_fonts();
// Texts in the cache (tests and benchmarks).
size_t text_cache_size();
// Between frames: empties the glyph atlas when it overflowed its pages (the renderer calls it).
void trim_glyph_atlas();
// Pages of the glyph atlas (tests and benchmarks).
size_t glyph_atlas_pages();

} // namespace engine
