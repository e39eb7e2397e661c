#include "engine/render/font.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/texture_atlas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

constexpr const char* REGULAR_PATH = "res://assets/fonts/DejaVuSans.ttf";
constexpr const char* BOLD_PATH = "res://assets/fonts/DejaVuSans-Bold.ttf";
constexpr const char* SYMBOLS_PATH = "res://assets/fonts/Symbola.ttf";
constexpr size_t TEXT_CACHE_MAX = 4096;
constexpr size_t WIDTH_CACHE_MAX = 8192;
constexpr size_t MAX_TEXT_BYTES = 16384;

bool ensure_ttf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        static bool logged = false;
        if (!logged) log::error(std::string("Fonts: TTF_Init failed: ") + TTF_GetError());
        logged = true;
        return false;
    }
    return true;
}

// Font files stay at hand while any face made from them is open (mapped from the disk where
// they can be: the faces read a few tables and the glyphs drawn, not the whole file).
std::map<std::string, std::unique_ptr<const files::FileBytes>>& font_bytes() {
    static std::map<std::string, std::unique_ptr<const files::FileBytes>> bytes;
    return bytes;
}

std::span<const uint8_t> font_file(const char* path) {
    auto& all = font_bytes();
    auto it = all.find(path);
    if (it == all.end()) {
        auto data = files::map_bytes(path);
        if (!data || data->bytes().empty()) log::error(std::string("Fonts: cannot read ") + path);
        it = all.emplace(path, std::move(data)).first;
    }
    if (!it->second) return {};
    return it->second->bytes();
}

TTF_Font* open_face(const char* path, int size) {
    if (!ensure_ttf()) return nullptr;
    const std::span<const uint8_t> bytes = font_file(path);
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!f) log::error(std::string("Fonts: cannot open ") + path + ": " + TTF_GetError());
    return f;
}

// Next code point of UTF-8 text; malformed bytes count as U+FFFD, one byte each.
uint32_t next_cp(std::string_view s, size_t& i) {
    const auto c = uint8_t(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto cc = uint8_t(s[i + size_t(k)]);
        if ((cc >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(len);
    return cp;
}

struct TextKey {
    const Font* font;
    int outline;
    std::string text;
    bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (std::hash<const void*>()(k.font) * 31) ^
               size_t(k.outline) * 131;
    }
};
struct TextEntry {
    TextureRef texture;
    uint64_t used;
};
struct TextCache {
    std::unordered_map<TextKey, TextEntry, TextKeyHash> map;
    uint64_t clock { 0 };
};
TextCache& text_cache() {
    static TextCache c;
    return c;
}

void trim_cache(TextCache& c) {
    if (c.map.size() < TEXT_CACHE_MAX) return;
    // Drop the older half; drawn frames keep their textures alive through the draw list.
    std::vector<uint64_t> ages;
    ages.reserve(c.map.size());
    for (auto& [k, e] : c.map)
        ages.push_back(e.used);
    std::nth_element(ages.begin(), ages.begin() + long(ages.size() / 2), ages.end());
    const uint64_t cut = ages[ages.size() / 2];
    std::erase_if(c.map, [cut](const auto& kv) { return kv.second.used <= cut; });
}

// --- shaping faces ---

FT_Library ft_library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// A HarfBuzz font over a FreeType face made from the same bytes and size as SDL_ttf's, with
// SDL_ttf's load flags (light hinting), so that its advances are the ones SDL_ttf places by.
hb_font_t* open_shaper(const char* path, int size) {
    const std::span<const uint8_t> bytes = font_file(path);
    if (bytes.empty() || !ft_library()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft_library(), bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) return nullptr;
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 0, 0) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    hb_font_t* font = hb_ft_font_create_referenced(face);
    FT_Done_Face(face); // the HarfBuzz font holds its own reference
    hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    return font;
}

// --- the glyph atlas ---

// The glyph atlas is emptied between frames once it needs more pages than this.
constexpr size_t GLYPH_PAGES = 1;
constexpr size_t LINE_CACHE_MAX = 8192;

struct GlyphKey {
    const TTF_Font* face;
    uint32_t cp;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        return std::hash<const void*>()(k.face) ^ (size_t(k.cp) * 0x9E3779B1u);
    }
};
struct GlyphEntry {
    bool ink { false };
    bool placed { false };
    const Texture* page { nullptr };
    PixelRect rect; // on the page, with its transparent border
    int dx { 0 };   // from the pen to the rectangle's left edge
    int dy { 0 };   // from the line's top to the rectangle's top edge
};
struct GlyphAtlas {
    // One page more than kept: a frame that overflows still draws; the next starts afresh.
    TextureAtlas atlas { TextureFilter::Linear, GLYPH_PAGES + 1 };
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyphs;
};
GlyphAtlas& glyph_atlas() {
    static GlyphAtlas a;
    return a;
}

// A glyph as SDL_ttf renders it alone, cut to its ink with a transparent border (so that a
// filtered quad fades out as the whole line's texture did) and packed on first use.
const GlyphEntry& glyph(TTF_Font* face, uint32_t cp) {
    GlyphAtlas& ga = glyph_atlas();
    auto [it, fresh] = ga.glyphs.try_emplace(GlyphKey { face, cp });
    GlyphEntry& e = it->second;
    if (!fresh) return e;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(face, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) minx = 0;
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(face, cp, SDL_Color { 255, 255, 255, 255 });
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    e.placed = true;
    if (!s) return e;
    if (SDL_LockSurface(s) == 0) {
        const auto* px = static_cast<const uint8_t*>(s->pixels);
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (px[size_t(y) * size_t(s->pitch) + size_t(x) * 4 + 3]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= 0) {
            Image img(x1 - x0 + 3, y1 - y0 + 3, Color(1, 1, 1, 0));
            for (int y = y0; y <= y1; ++y)
                std::memcpy(img.data().data() + (size_t(y - y0 + 1) * size_t(img.width()) + 1) * 4,
                            px + size_t(y) * size_t(s->pitch) + size_t(x0) * 4, size_t(x1 - x0 + 1) * 4);
            e.ink = true;
            if (auto slot = ga.atlas.add(img, 0, false)) {
                e.page = slot->page->get();
                e.rect = slot->rect;
                // The one-glyph surface starts left of the pen by the glyph's overhang.
                e.dx = x0 - 1 - std::max(0, -minx);
                e.dy = y0 - 1;
            } else {
                e.placed = false; // the atlas is full: such lines draw whole until it is emptied
            }
        }
        SDL_UnlockSurface(s);
    }
    SDL_FreeSurface(s);
    return e;
}

struct SvHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
struct LineEntry {
    GlyphLine line;
    uint64_t used { 0 };
};
using LineCache = std::unordered_map<std::string, LineEntry, SvHash, std::equal_to<>>;

// Full code points of UTF-8 text with their byte offsets (malformed bytes as in next_cp).
void code_points(std::string_view s, std::vector<std::pair<uint32_t, uint32_t>>& out) {
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        const size_t at = i;
        out.emplace_back(next_cp(s, i), uint32_t(at));
    }
}

} // namespace

struct Font::Impl {
    TTF_Font* main { nullptr };
    TTF_Font* fallback { nullptr };
    std::map<int, std::pair<TTF_Font*, TTF_Font*>> outlined;
    int height { 0 };
    int ascent { 0 };
    int descent { 0 };
    std::unordered_map<std::string, float> widths;
    hb_font_t* shaper { nullptr };
    hb_font_t* fallback_shaper { nullptr };
    std::map<int, LineCache> lines;  // glyph by glyph, by outline
    std::map<int, LineCache> images; // whole lines, by outline
    uint64_t line_clock { 0 };

    struct Run {
        bool fallback;
        std::string text;
    };
    // Splits text into runs of the main face and runs of the fallback face.
    std::vector<Run> runs(std::string_view text) const {
        std::vector<Run> out;
        size_t i = 0;
        while (i < text.size()) {
            size_t start = i;
            uint32_t cp = next_cp(text, i);
            bool in_main = cp <= 0x7F || TTF_GlyphIsProvided32(main, cp);
            bool fb = fallback && !in_main && TTF_GlyphIsProvided32(fallback, cp);
            // Full-width forms ("＋", "！") that no face draws are shown as their plain
            // counterparts rather than as empty boxes.
            if (!in_main && !fb && cp >= 0xFF01 && cp <= 0xFF5E) {
                if (out.empty() || out.back().fallback) out.push_back({ false, {} });
                out.back().text += char(cp - 0xFEE0);
                continue;
            }
            if (out.empty() || out.back().fallback != fb) out.push_back({ fb, {} });
            if (cp == 0xFFFD && i - start == 1 && uint8_t(text[start]) >= 0x80)
                out.back().text += "\xEF\xBF\xBD";
            else
                out.back().text.append(text.substr(start, i - start));
        }
        return out;
    }
};

Font::Font(Key, int size, FontStyle style)
    : _size(size)
    , _style(style)
    , _impl(std::make_unique<Impl>()) {
    const char* path = style == FontStyle::Bold      ? BOLD_PATH
                       : style == FontStyle::Symbols ? SYMBOLS_PATH
                                                     : REGULAR_PATH;
    _impl->main = open_face(path, size);
    if (_impl->main) {
        if (style == FontStyle::Italic) TTF_SetFontStyle(_impl->main, TTF_STYLE_ITALIC);
        TTF_SetFontHinting(_impl->main, TTF_HINTING_LIGHT);
        if (style != FontStyle::Symbols) _impl->fallback = open_face(SYMBOLS_PATH, size);
        _impl->height = TTF_FontHeight(_impl->main);
        _impl->ascent = TTF_FontAscent(_impl->main);
        _impl->descent = TTF_FontDescent(_impl->main);
        _impl->shaper = open_shaper(path, size);
        if (_impl->fallback) _impl->fallback_shaper = open_shaper(SYMBOLS_PATH, size);
    } else {
        _impl->height = int(std::ceil(size * 1.2f));
        _impl->ascent = int(std::ceil(size * 0.95f));
        _impl->descent = _impl->ascent - _impl->height;
    }
}

Font::~Font() {
    // Glyphs are keyed by face: forget this font's before its faces close.
    std::erase_if(glyph_atlas().glyphs, [&](const auto& kv) {
        if (kv.first.face == _impl->main || kv.first.face == _impl->fallback) return true;
        for (auto& [o, p] : _impl->outlined)
            if (kv.first.face == p.first || kv.first.face == p.second) return true;
        return false;
    });
    if (_impl->shaper) hb_font_destroy(_impl->shaper);
    if (_impl->fallback_shaper) hb_font_destroy(_impl->fallback_shaper);
    for (auto& [o, p] : _impl->outlined) {
        if (p.first) TTF_CloseFont(p.first);
        if (p.second) TTF_CloseFont(p.second);
    }
    if (_impl->main) TTF_CloseFont(_impl->main);
    if (_impl->fallback) TTF_CloseFont(_impl->fallback);
}

namespace {
constexpr size_t STYLES = 4;
// By size and style: every label asks for its font each frame, so this is an index, not a search.
std::vector<std::unique_ptr<Font>>& registry() {
    static std::vector<std::unique_ptr<Font>> fonts(256 * STYLES);
    return fonts;
}
} // namespace

Font& Font::get(int size, FontStyle style) {
    size = std::clamp(size, 1, 256);
    font_bytes(); // made first so that it outlives the faces at exit
    std::unique_ptr<Font>& slot = registry()[size_t(size - 1) * STYLES + std::min(size_t(style), STYLES - 1)];
    if (!slot) slot = std::make_unique<Font>(Key {}, size, style);
    return *slot;
}

bool Font::valid() const { return _impl->main != nullptr; }
float Font::line_height() const { return float(_impl->height); }
float Font::ascent() const { return float(_impl->ascent); }
float Font::descent() const { return float(_impl->descent); }

namespace {

float line_width(const Font& f, Font::Impl& impl, std::string_view line) {
    if (line.empty()) return 0;
    if (!impl.main) {
        size_t n = 0, i = 0;
        while (i < line.size()) {
            next_cp(line, i);
            ++n;
        }
        return float(n) * float(f.size()) * 0.6f;
    }
    std::string key(line.substr(0, MAX_TEXT_BYTES));
    if (auto it = impl.widths.find(key); it != impl.widths.end()) return it->second;
    float w = 0;
    for (auto& run : impl.runs(key)) {
        int rw = 0, rh = 0;
        TTF_SizeUTF8(run.fallback ? impl.fallback : impl.main, run.text.c_str(), &rw, &rh);
        w += float(rw);
    }
    if (impl.widths.size() >= WIDTH_CACHE_MAX) impl.widths.clear();
    impl.widths.emplace(std::move(key), w);
    return w;
}

} // namespace

Vec2 Font::measure(std::string_view text) const {
    float w = 0;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        w = std::max(w, line_width(*this, *_impl, line));
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    if (text.empty()) lines = 1;
    return { w, line_height() * float(lines) };
}

std::vector<std::string> Font::wrap(std::string_view text, float max_width) const {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (max_width <= 0 || line_width(*this, *_impl, para) <= max_width) {
            out.emplace_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                // The next word with the spaces before it.
                size_t ws = i;
                while (i < para.size() && para[i] == ' ')
                    ++i;
                size_t we = i;
                while (we < para.size() && para[we] != ' ')
                    ++we;
                std::string_view spaces = para.substr(ws, i - ws);
                std::string_view word = para.substr(i, we - i);
                std::string candidate = line + std::string(spaces) + std::string(word);
                if (line_width(*this, *_impl, candidate) <= max_width) {
                    line = std::move(candidate);
                } else if (!line.empty() && line_width(*this, *_impl, word) <= max_width) {
                    out.push_back(std::move(line));
                    line = std::string(word);
                } else {
                    // A word wider than the line: cut it by code points.
                    if (!line.empty()) {
                        out.push_back(std::move(line));
                        line.clear();
                    }
                    size_t j = 0;
                    while (j < word.size()) {
                        size_t k = j;
                        next_cp(word, k);
                        std::string next = line + std::string(word.substr(j, k - j));
                        if (!line.empty() && line_width(*this, *_impl, next) > max_width) {
                            out.push_back(std::move(line));
                            line = std::string(word.substr(j, k - j));
                        } else {
                            line = std::move(next);
                        }
                        j = k;
                    }
                }
                i = we;
            }
            out.push_back(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string Font::ellipsize(std::string_view text, float max_width) const {
    if (line_width(*this, *_impl, text) <= max_width) return std::string(text);
    static constexpr std::string_view DOTS = "\xE2\x80\xA6";
    std::vector<size_t> cuts; // byte offsets of code point boundaries
    size_t i = 0;
    while (i < text.size()) {
        cuts.push_back(i);
        next_cp(text, i);
    }
    // The longest prefix that fits with the dots (binary search: width grows with length).
    size_t lo = 0, hi = cuts.size();
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        std::string s(text.substr(0, mid < cuts.size() ? cuts[mid] : text.size()));
        s += DOTS;
        if (line_width(*this, *_impl, s) <= max_width)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::string head(text.substr(0, lo < cuts.size() ? cuts[lo] : text.size()));
    while (!head.empty() && head.back() == ' ')
        head.pop_back();
    return head + std::string(DOTS);
}

namespace {

const char* face_path(FontStyle style) {
    return style == FontStyle::Bold ? BOLD_PATH : style == FontStyle::Symbols ? SYMBOLS_PATH : REGULAR_PATH;
}

// The faces for an outline width (0: the plain ones): main and fallback, opened on first need.
std::pair<TTF_Font*, TTF_Font*> faces(const Font& font, Font::Impl& impl, int outline) {
    if (outline <= 0) return { impl.main, impl.fallback };
    auto& faces = impl.outlined;
    auto it = faces.find(outline);
    if (it == faces.end()) {
        TTF_Font* m = open_face(face_path(font.style()), font.size());
        TTF_Font* f = impl.fallback ? open_face(SYMBOLS_PATH, font.size()) : nullptr;
        if (m) {
            if (font.style() == FontStyle::Italic) TTF_SetFontStyle(m, TTF_STYLE_ITALIC);
            TTF_SetFontHinting(m, TTF_HINTING_LIGHT);
            TTF_SetFontOutline(m, outline);
        }
        if (f) TTF_SetFontOutline(f, outline);
        it = faces.emplace(outline, std::make_pair(m, f)).first;
    }
    return it->second;
}

// Lays the line out as render_text composes it: the face's runs side by side, each as wide as
// SDL_ttf renders it, each glyph at the pen HarfBuzz gives (floored to whole pixels) plus the
// run's overhang on the left.
bool layout(const Font& font, Font::Impl& impl, std::string_view text, int outline, GlyphLine& line) {
    auto [main, fb] = faces(font, impl, outline);
    if (!main) return false;
    static hb_buffer_t* buffer = hb_buffer_create();
    static std::vector<std::pair<uint32_t, uint32_t>> cps;
    static std::vector<int> pens;
    const float height = float(impl.height + 2 * outline);
    int x = 0;
    for (auto& run : impl.runs(text)) {
        const bool use_fb = run.fallback && fb;
        TTF_Font* f = use_fb ? fb : main;
        hb_font_t* shaper = use_fb ? impl.fallback_shaper : impl.shaper;
        if (!shaper) return false;
        int rw = 0, rh = 0;
        if (TTF_SizeUTF8(f, run.text.c_str(), &rw, &rh) != 0 || rw <= 0) continue; // not drawn either
        const int dy = use_fb ? TTF_FontAscent(main) - TTF_FontAscent(f) : 0;
        code_points(run.text, cps);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, run.text.data(), int(run.text.size()), 0, int(run.text.size()));
        hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(shaper, buffer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
        // One glyph a letter, in order and unmoved; anything else draws as a whole line.
        if (n != cps.size()) return false;
        FT_Face face = hb_ft_font_get_face(shaper);
        pens.resize(n);
        int pen = 0, left = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (info[i].cluster != cps[i].second || pos[i].y_offset != 0) return false;
            if (face && info[i].codepoint != FT_Get_Char_Index(face, cps[i].first)) return false;
            pens[i] = (pen + pos[i].x_offset) >> 6;
            pen += pos[i].x_advance;
            int minx = 0, maxx, miny, maxy, adv;
            if (TTF_GlyphMetrics32(f, cps[i].first, &minx, &maxx, &miny, &maxy, &adv) != 0) minx = 0;
            left = std::min(left, pens[i] + minx);
        }
        for (unsigned i = 0; i < n; ++i) {
            const GlyphEntry& g = glyph(f, cps[i].first);
            if (!g.ink) continue;
            if (!g.placed) return false;
            Rect2 dest(float(x - left + pens[i] + g.dx), float(dy + g.dy), float(g.rect.w), float(g.rect.h));
            Rect2 src(float(g.rect.x), float(g.rect.y), float(g.rect.w), float(g.rect.h));
            // The line's texture is as tall as the main face: what reaches beyond is cut.
            const float top = std::max(dest.position.y, 0.0f), bottom = std::min(dest.end().y, height);
            if (bottom <= top) continue;
            src.position.y += top - dest.position.y;
            src.size.y = bottom - top;
            dest.position.y = top;
            dest.size.y = bottom - top;
            line.quads.push_back({ dest, src, g.page });
        }
        x += rw;
    }
    return true;
}

} // namespace

namespace {

// The cached line for a text, made afresh by `make` when it is new or the atlas was emptied.
template <class Make>
const GlyphLine* cached_line(LineCache& cache, uint64_t& clock, std::string_view text, Make&& make) {
    const uint64_t gen = glyph_atlas().atlas.generation();
    auto it = cache.find(text);
    if (it != cache.end() && it->second.line.generation == gen) {
        it->second.used = ++clock;
        return it->second.line.drawable ? &it->second.line : nullptr;
    }
    if (it == cache.end()) {
        if (cache.size() >= LINE_CACHE_MAX) {
            // Drop the older half.
            std::vector<uint64_t> ages;
            ages.reserve(cache.size());
            for (auto& [k, e] : cache)
                ages.push_back(e.used);
            std::nth_element(ages.begin(), ages.begin() + long(ages.size() / 2), ages.end());
            const uint64_t cut = ages[ages.size() / 2];
            std::erase_if(cache, [cut](const auto& kv) { return kv.second.used <= cut; });
        }
        it = cache.emplace(std::string(text), LineEntry {}).first;
    }
    LineEntry& entry = it->second;
    entry.used = ++clock;
    GlyphLine& line = entry.line;
    line.quads.clear();
    line.generation = gen;
    line.drawable = make(line);
    if (!line.drawable) line.quads.clear();
    return line.drawable ? &line : nullptr;
}

Image render_line(const Font& font, Font::Impl& impl, std::string_view text, int outline);

} // namespace

const GlyphLine* Font::glyph_line(std::string_view text, int outline) const {
    if (text.empty() || !_impl->main || !_impl->shaper) return nullptr;
    outline = std::clamp(outline, 0, 32);
    text = text.substr(0, MAX_TEXT_BYTES);
    return cached_line(_impl->lines[outline], _impl->line_clock, text,
                       [&](GlyphLine& line) { return layout(*this, *_impl, text, outline, line); });
}

const GlyphLine* Font::line_image(std::string_view text, int outline) const {
    if (text.empty() || !_impl->main) return nullptr;
    outline = std::clamp(outline, 0, 32);
    text = text.substr(0, MAX_TEXT_BYTES);
    return cached_line(_impl->images[outline], _impl->line_clock, text, [&](GlyphLine& line) {
        // Rendered for the page only: the page keeps the pixels, the text cache is left to the
        // callers that want a texture of their own.
        const Image img = render_line(*this, *_impl, text, outline);
        if (img.empty()) return false;
        // Edge pixels repeated around it: filtered at its edges it shows what its own texture would.
        auto slot = glyph_atlas().atlas.add(img, 1, true);
        if (!slot) return false;
        line.quads.push_back(
            { Rect2({}, img.size()),
              Rect2(float(slot->rect.x), float(slot->rect.y), float(slot->rect.w), float(slot->rect.h)),
              slot->page->get() });
        return true;
    });
}

namespace {

// One line rendered white by SDL_ttf, the symbols face's runs lined up on the main face's baseline.
Image render_line(const Font& font, Font::Impl& impl, std::string_view text, int outline) {
    auto [main, fb] = faces(font, impl, outline);
    if (!main) return {};
    const SDL_Color white { 255, 255, 255, 255 };
    std::vector<std::pair<SDL_Surface*, int>> parts; // surface, baseline offset
    int total_w = 0;
    const int height = impl.height + 2 * outline;
    for (auto& run : impl.runs(text)) {
        TTF_Font* f = run.fallback && fb ? fb : main;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), white);
        if (!s) continue;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) continue;
        // Line the fallback face's baseline up with the main face's.
        int dy = run.fallback ? TTF_FontAscent(main) - TTF_FontAscent(f) : 0;
        parts.emplace_back(rgba, dy);
        total_w += rgba->w;
    }
    Image img(std::clamp(total_w, 1, Image::MAX_SIDE), std::clamp(height, 1, Image::MAX_SIDE));
    int x = 0;
    for (auto& [s, dy] : parts) {
        if (SDL_LockSurface(s) == 0) {
            Image part(s->w, s->h);
            for (int y = 0; y < part.height(); ++y)
                std::memcpy(part.data().data() + size_t(y) * size_t(part.width()) * 4,
                            static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                            size_t(part.width()) * 4);
            SDL_UnlockSurface(s);
            img.blit(part, x, dy);
        }
        x += s->w;
        SDL_FreeSurface(s);
    }
    return img;
}

} // namespace

TextureRef Font::render_text(std::string_view text, int outline) const {
    if (text.empty() || !_impl->main) return nullptr;
    outline = std::clamp(outline, 0, 32);
    text = text.substr(0, MAX_TEXT_BYTES);
    auto& cache = text_cache();
    TextKey key { this, outline, std::string(text) };
    if (auto it = cache.map.find(key); it != cache.map.end()) {
        it->second.used = ++cache.clock;
        return it->second.texture;
    }
    Image img = render_line(*this, *_impl, text, outline);
    if (img.empty()) return nullptr;
    auto tex = texture_from_image(std::move(img));
    tex->set_filter(TextureFilter::Linear);
    trim_cache(cache);
    cache.map.emplace(std::move(key), TextEntry { tex, ++cache.clock });
    return tex;
}

void shutdown_fonts() {
    text_cache().map.clear();
    for (auto& f : registry())
        f.reset();
    font_bytes().clear();
    glyph_atlas().glyphs.clear();
    glyph_atlas().atlas.clear();
}

size_t text_cache_size() { return text_cache().map.size(); }

void trim_glyph_atlas() {
    GlyphAtlas& ga = glyph_atlas();
    if (ga.atlas.page_count() <= GLYPH_PAGES) return;
    ga.atlas.clear();
    ga.glyphs.clear();
}

size_t glyph_atlas_pages() { return glyph_atlas().atlas.page_count(); }

} // namespace engine
