#include "engine/render/font.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstring>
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

// Font files stay in memory while any face made from them is open.
std::map<std::string, std::vector<uint8_t>>& font_bytes() {
    static std::map<std::string, std::vector<uint8_t>> bytes;
    return bytes;
}

TTF_Font* open_face(const char* path, int size) {
    if (!ensure_ttf()) return nullptr;
    auto& all = font_bytes();
    auto it = all.find(path);
    if (it == all.end()) {
        auto data = files::read_bytes(path);
        if (!data || data->empty()) {
            log::error(std::string("Fonts: cannot read ") + path);
            data = std::vector<uint8_t> {};
        }
        it = all.emplace(path, std::move(*data)).first;
    }
    if (it->second.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(it->second.data(), int(it->second.size()));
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

} // namespace

struct Font::Impl {
    TTF_Font* main { nullptr };
    TTF_Font* fallback { nullptr };
    std::map<int, std::pair<TTF_Font*, TTF_Font*>> outlined;
    int height { 0 };
    int ascent { 0 };
    int descent { 0 };
    std::unordered_map<std::string, float> widths;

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
    } else {
        _impl->height = int(std::ceil(size * 1.2f));
        _impl->ascent = int(std::ceil(size * 0.95f));
        _impl->descent = _impl->ascent - _impl->height;
    }
}

Font::~Font() {
    for (auto& [o, p] : _impl->outlined) {
        if (p.first) TTF_CloseFont(p.first);
        if (p.second) TTF_CloseFont(p.second);
    }
    if (_impl->main) TTF_CloseFont(_impl->main);
    if (_impl->fallback) TTF_CloseFont(_impl->fallback);
}

namespace {
std::map<std::pair<int, int>, std::unique_ptr<Font>>& registry() {
    static std::map<std::pair<int, int>, std::unique_ptr<Font>> fonts;
    return fonts;
}
} // namespace

Font& Font::get(int size, FontStyle style) {
    size = std::clamp(size, 1, 256);
    font_bytes(); // made first so that it outlives the faces at exit
    auto& reg = registry();
    auto key = std::make_pair(size, int(style));
    auto it = reg.find(key);
    if (it == reg.end()) it = reg.emplace(key, std::make_unique<Font>(Key {}, size, style)).first;
    return *it->second;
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
    auto& faces = _impl->outlined;
    TTF_Font* main = _impl->main;
    TTF_Font* fb = _impl->fallback;
    if (outline > 0) {
        auto it = faces.find(outline);
        if (it == faces.end()) {
            const char* path = _style == FontStyle::Bold      ? BOLD_PATH
                               : _style == FontStyle::Symbols ? SYMBOLS_PATH
                                                              : REGULAR_PATH;
            TTF_Font* m = open_face(path, _size);
            TTF_Font* f = fb ? open_face(SYMBOLS_PATH, _size) : nullptr;
            if (m) {
                if (_style == FontStyle::Italic) TTF_SetFontStyle(m, TTF_STYLE_ITALIC);
                TTF_SetFontHinting(m, TTF_HINTING_LIGHT);
                TTF_SetFontOutline(m, outline);
            }
            if (f) TTF_SetFontOutline(f, outline);
            it = faces.emplace(outline, std::make_pair(m, f)).first;
        }
        main = it->second.first;
        fb = it->second.second;
        if (!main) return nullptr;
    }
    const SDL_Color white { 255, 255, 255, 255 };
    std::vector<std::pair<SDL_Surface*, int>> parts; // surface, baseline offset
    int total_w = 0;
    const int height = _impl->height + 2 * outline;
    for (auto& run : _impl->runs(text)) {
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
    auto tex = texture_from_image(std::move(img));
    tex->set_filter(TextureFilter::Linear);
    trim_cache(cache);
    cache.map.emplace(std::move(key), TextEntry { tex, ++cache.clock });
    return tex;
}

void shutdown_fonts() {
    text_cache().map.clear();
    registry().clear();
    font_bytes().clear();
}

size_t text_cache_size() { return text_cache().map.size(); }

} // namespace engine
