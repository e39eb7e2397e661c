#include "engine/render/texture_atlas.hpp"

#include <algorithm>
#include <memory>

namespace engine {

namespace {

constexpr int WHITE = 4;           // side of the white block at (0,0)
constexpr size_t MAX_CHANGES = 256; // in-place changes remembered for partial uploads

// Textures read from files are packed when they take at most this share of a page; larger
// pictures (backgrounds, splash art) would crowd a page for little gain.
constexpr int PACK_MAX_AREA = TextureAtlas::PAGE_SIDE * TextureAtlas::PAGE_SIDE / 16;

std::unique_ptr<TextureAtlas>& loaded_atlas() {
    static std::unique_ptr<TextureAtlas> atlas;
    if (!atlas) atlas = std::make_unique<TextureAtlas>(TextureFilter::Nearest, 4);
    return atlas;
}

Image blank_page() {
    Image img(TextureAtlas::PAGE_SIDE, TextureAtlas::PAGE_SIDE);
    img.fill_rect(0, 0, WHITE, WHITE, Color::white());
    return img;
}

} // namespace

TextureAtlas::TextureAtlas(TextureFilter filter, size_t max_pages)
    : _filter(filter)
    , _max_pages(std::max<size_t>(max_pages, 1)) {}

TextureAtlas::Page& TextureAtlas::new_page() {
    Page& p = _pages.emplace_back();
    p.texture = texture_from_image(blank_page());
    p.texture->set_filter(_filter);
    p.texture->_white_corner = true;
    return p;
}

void TextureAtlas::write(Texture& page, const Image& img, PixelRect at, int pad, bool extrude_edges) {
    Image& px = page._image;
    px.blit(img, at.x, at.y);
    if (extrude_edges && pad > 0 && !img.empty()) {
        // Each pixel of the border repeats the nearest edge pixel of the picture.
        for (int y = -pad; y < img.height() + pad; ++y)
            for (int x = -pad; x < img.width() + pad; ++x) {
                if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) {
                    x = img.width() - 1; // skip the inside
                    continue;
                }
                const int sx = std::clamp(x, 0, img.width() - 1), sy = std::clamp(y, 0, img.height() - 1);
                px.set_pixel_rgba8(at.x + x, at.y + y, img.get_pixel_rgba8(sx, sy));
            }
    }
    ++page._version;
    if (page._changes.size() >= MAX_CHANGES) {
        // Too many to track: renderers that are behind upload the whole page once.
        page._changes.clear();
        page._changes_from = page._version;
        return;
    }
    page._changes.push_back({ page._version, { at.x - pad, at.y - pad, at.w + 2 * pad, at.h + 2 * pad } });
}

std::optional<TextureAtlas::Slot> TextureAtlas::add(const Image& img, int pad, bool extrude_edges) {
    pad = std::clamp(pad, 0, 8);
    const int w = img.width() + 2 * pad, h = img.height() + 2 * pad;
    if (img.empty() || w > PAGE_SIDE - WHITE || h > PAGE_SIDE) return std::nullopt;
    auto place = [&](Page& p, Shelf& s) {
        const PixelRect at { s.x + pad, s.y + pad, img.width(), img.height() };
        s.x += w;
        write(*p.texture, img, at, pad, extrude_edges);
        return Slot { &p.texture, at };
    };
    for (Page& p : _pages) {
        // A shelf as tall or a little taller (so that short pictures do not waste tall shelves).
        for (Shelf& s : p.shelves)
            if (s.h >= h && s.h <= h + h / 4 + 2 && PAGE_SIDE - s.x >= w) return place(p, s);
        if (p.next_y + h <= PAGE_SIDE) {
            p.shelves.push_back({ p.next_y, h, p.next_y < WHITE ? WHITE : 0 });
            p.next_y += h;
            return place(p, p.shelves.back());
        }
    }
    if (_pages.size() >= _max_pages) return std::nullopt;
    Page& p = new_page();
    p.shelves.push_back({ 0, h, WHITE });
    p.next_y = h;
    return place(p, p.shelves.back());
}

void TextureAtlas::clear() {
    if (_pages.size() > 1) _pages.resize(1);
    for (Page& p : _pages) {
        p.shelves.clear();
        p.next_y = 0;
        Texture& t = *p.texture;
        t._image = blank_page();
        ++t._version;
        t._changes.clear();
        t._changes_from = t._version;
    }
    ++_generation;
}

void TextureAtlas::pack(const TextureRef& tex) {
    if (!tex || tex->_page || tex->width() * tex->height() > PACK_MAX_AREA) return;
    auto slot = loaded_atlas()->add(tex->image(), 2, true);
    if (!slot) return;
    tex->_page = *slot->page;
    tex->_page_offset = { float(slot->rect.x), float(slot->rect.y) };
}

void TextureAtlas::repaint(Texture& tex, const Image& image) {
    if (!tex._page) return;
    const PixelRect at { int(tex._page_offset.x), int(tex._page_offset.y), image.width(), image.height() };
    write(*tex._page, image, at, 2, true);
}

void TextureAtlas::reset_loaded() { loaded_atlas().reset(); }

} // namespace engine
