#pragma once
// TextureAtlas: pictures packed into shared pages, so that what is drawn from many small textures
// (the sheets of a crowd of creatures, icons, the glyphs of every label) is drawn from a few and
// batches together. Pages are PAGE_SIDE pixels square and fill shelf by shelf; each keeps an opaque
// white block at (0,0) that flat shapes sample, so that a name, its bars and its sprite can share
// one batch. engine/render only: the nodes never see it.
//
// Two atlases exist: one for textures read with load_texture (packed when they are small enough,
// and drawn from their page from then on), one for glyphs (font.cpp), which is emptied between
// frames when it overflows.

#include "engine/render/texture.hpp"

#include <optional>
#include <vector>

namespace engine {

class TextureAtlas {
public:
    static constexpr int PAGE_SIDE = 2048;
    // The white block's centre and inner square, in page pixels.
    static constexpr float WHITE_LO = 1, WHITE_MID = 2, WHITE_HI = 3;

    struct Slot {
        const TextureRef* page { nullptr };
        PixelRect rect; // the picture, inside its padding
    };

    TextureAtlas(TextureFilter filter, size_t max_pages);

    // Places a picture with `pad` pixels around it: copies of its edge pixels (so that filtering
    // at its edges sees what its own texture would show there) or transparent ones. nullopt when
    // it does not fit (too large, or every page allowed is full).
    std::optional<Slot> add(const Image& img, int pad, bool extrude_edges);
    // Empties every page; the page textures stay and are refilled.
    void clear();
    size_t page_count() const { return _pages.size(); }
    size_t max_pages() const { return _max_pages; }
    // Changes when the atlas is emptied: slots taken before are gone.
    uint64_t generation() const { return _generation; }

    // --- the atlas of loaded textures ---
    // Packs a texture read with load_texture when it is small enough (it then draws from its page).
    static void pack(const TextureRef& tex);
    // Copies a packed texture's new picture (same size) into its page.
    static void repaint(Texture& tex, const Image& image);
    // Starts the atlas of loaded textures afresh (clear_texture_cache); packed textures keep
    // their pages alive for as long as they live.
    static void reset_loaded();

private:
    struct Shelf {
        int y, h, x;
    };
    struct Page {
        TextureRef texture;
        std::vector<Shelf> shelves;
        int next_y { 0 };
    };
    Page& new_page();
    static void write(Texture& page, const Image& img, PixelRect at, int pad, bool extrude_edges);

    TextureFilter _filter;
    size_t _max_pages;
    std::vector<Page> _pages;
    uint64_t _generation { 1 };
};

} // namespace engine
