#include "engine/render/texture_atlas.hpp"

#include <algorithm>
#include <memory>

namespace engine {

namespace {

constexpr int WHITE = TextureAtlas::WHITE;
constexpr size_t MAX_CHANGES = 256; // in-place changes remembered for partial uploads

// Textures read from files are packed when they take at most this share of a page; larger
// pictures (backgrounds, splash art) would crowd a page for little gain.
constexpr int PACK_MAX_AREA = TextureAtlas::PAGE_SIDE * TextureAtlas::PAGE_SIDE / 16;

std::unique_ptr<TextureAtlas>& loaded_atlas() {
    static std::unique_ptr<TextureAtlas> atlas;
    if (!atlas) atlas = std::make_unique<TextureAtlas>(TextureFilter::Nearest, 4);
    return atlas;
}

Image blank_page(int w, int h) {
    Image img(w, h);
    img.fill_rect(0, 0, WHITE, WHITE, Color::white());
    return img;
}

// The next size of a page: twice as wide, then twice as tall, so that no more than half of it
// waits empty.
Vec2i grown(int w, int h) {
    if (w <= h && w < TextureAtlas::PAGE_SIDE) return { w * 2, h };
    if (h < TextureAtlas::PAGE_SIDE) return { w, h * 2 };
    return { w, h };
}

} // namespace

TextureAtlas::TextureAtlas(TextureFilter filter, size_t max_pages)
    : _filter(filter)
    , _max_pages(std::max<size_t>(max_pages, 1)) {}

TextureAtlas::Page& TextureAtlas::new_page(int side) {
    Page& p = _pages.emplace_back();
    p.texture = texture_from_image(blank_page(side, side));
    p.texture->set_filter(_filter);
    p.texture->_white_corner = true;
    return p;
}

void TextureAtlas::grow(Page& p) {
    Texture& t = *p.texture;
    const Vec2i size = grown(t.width(), t.height());
    Image bigger(size.x, size.y);
    bigger.blit(t.image(), 0, 0); // made again if let go
    t._patches.clear();
    t._image = std::move(bigger);
    t._w = size.x;
    t._h = size.y;
    // A new size: renderers make the page afresh from all of it.
    ++t._version;
    t._changes.clear();
    t._changes_from = t._version;
}

void TextureAtlas::paint_again_from_files(Page& p) {
    Texture* page = p.texture.get();
    p.texture->_remake = [page, placed = p.placed] {
        Image px = blank_page(page->width(), page->height());
        for (const Placed& at : *placed)
            if (TextureRef t = at.texture.lock()) {
                paint(px, t->image(), at.at, 2, true);
                t->release_pixels();
            }
        return px;
    };
}

void TextureAtlas::paint(Image& px, const Image& img, PixelRect at, int pad, bool extrude_edges) {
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
}

void TextureAtlas::write(Texture& page, const Image& img, PixelRect at, int pad, bool extrude_edges) {
    ++page._version;
    if (!page.holds_pixels()) {
        // Let go: the picture goes up as a patch of its own, and is painted with the rest when
        // the page is made again.
        Image patch(at.w + 2 * pad, at.h + 2 * pad);
        paint(patch, img, { pad, pad, at.w, at.h }, pad, extrude_edges);
        page._patches.push_back(
            { page._version, { at.x - pad, at.y - pad, patch.width(), patch.height() }, std::move(patch) });
    } else {
        paint(page._image, img, at, pad, extrude_edges);
    }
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
    for (Page& p : _pages)
        for (;;) {
            const int pw = p.texture->width(), ph = p.texture->height();
            // A shelf as tall or a little taller (so that short pictures do not waste tall shelves).
            for (Shelf& s : p.shelves)
                if (s.h >= h && s.h <= h + h / 4 + 2 && pw - s.x >= w) return place(p, s);
            const int x0 = p.next_y < WHITE ? WHITE : 0; // beside the white block
            if (p.next_y + h <= ph && w <= pw - x0) {
                p.shelves.push_back({ p.next_y, h, x0 });
                p.next_y += h;
                return place(p, p.shelves.back());
            }
            if (pw >= PAGE_SIDE && ph >= PAGE_SIDE) break;
            grow(p); // a full page grows before the next one starts
        }
    if (_pages.size() >= _max_pages) return std::nullopt;
    int side = FIRST_SIDE; // square, as large as the picture needs
    while (side < PAGE_SIDE && (w > side - WHITE || h > side))
        side *= 2;
    Page& p = new_page(side);
    p.shelves.push_back({ 0, h, WHITE });
    p.next_y = h;
    return place(p, p.shelves.back());
}

void TextureAtlas::clear() {
    if (_pages.size() > 1) _pages.resize(1);
    for (Page& p : _pages) {
        p.shelves.clear();
        p.next_y = 0;
        if (p.placed) p.placed->clear();
        Texture& t = *p.texture;
        t._patches.clear();
        t._image = blank_page(t.width(), t.height()); // a page keeps the size it grew to
        ++t._version;
        t._changes.clear();
        t._changes_from = t._version;
    }
    ++_generation;
}

void TextureAtlas::pack(const TextureRef& tex) {
    if (!tex || tex->_page || tex->width() * tex->height() > PACK_MAX_AREA) return;
    TextureAtlas& atlas = *loaded_atlas();
    auto slot = atlas.add(tex->image(), 2, true);
    if (!slot) return;
    for (Page& p : atlas._pages)
        if (p.texture == *slot->page) {
            if (!p.placed) {
                p.placed = std::make_shared<std::vector<Placed>>();
                paint_again_from_files(p);
            }
            p.placed->push_back({ tex, slot->rect });
        }
    tex->_page = *slot->page;
    tex->_page_offset = { float(slot->rect.x), float(slot->rect.y) };
    tex->release_pixels(); // the page has them now
}

void TextureAtlas::repaint(Texture& tex, const Image& image) {
    if (!tex._page) return;
    const PixelRect at { int(tex._page_offset.x), int(tex._page_offset.y), image.width(), image.height() };
    write(*tex._page, image, at, 2, true);
}

void TextureAtlas::reset_loaded() { loaded_atlas().reset(); }

} // namespace engine
