#pragma once
// TextureAtlas: pictures packed into shared pages, so that what is drawn from many small textures
// (the sheets of a crowd of creatures, icons, the glyphs of every label) is drawn from a few and
// batches together. Pages fill shelf by shelf; each keeps an opaque white block at (0,0) that flat
// shapes sample, so that a name, its bars and its sprite can share one batch. engine/render only:
// the nodes never see it.
//
// A page starts FIRST_SIDE pixels square and doubles its width, then its height, when full, up
// to PAGE_SIDE square, so that it holds (on the CPU and in the renderer) about as many pixels as
// were packed, not a whole PAGE_SIDE page for a few icons. Places on a page keep their pixels as
// it grows. Coordinates on a page are drawn as on a page of PAGE_SIDE (texture coordinates of
// `PAGE_SIDE` units); the renderer brings those of a smaller page to its size before the frame
// goes out (`fit_to_page_sides`), so that what was drawn before a page grew in the same frame is
// right.
//
// Two atlases exist: one for textures read with load_texture (packed when they are small enough,
// and drawn from their page from then on), one for glyphs (font.cpp), which is emptied between
// frames when it overflows. A page of the first lets its pixels go once uploaded (see Texture):
// it can be painted again from its pictures' files, and what is packed onto it meanwhile goes up
// as patches of their own.

#include "engine/render/texture.hpp"

#include <optional>
#include <vector>

namespace engine {

class TextureAtlas {
public:
    static constexpr int PAGE_SIDE = 2048;
    static constexpr int FIRST_SIDE = 256;
    // The white block's side, and the inner square and centre that flat shapes sample, in pixels
    // of a PAGE_SIDE page. Flat shapes may go out with those coordinates brought to a smaller
    // page's side or not (those of a batch that joins a page's batch later are not): either way
    // they fall inside the block, by at least a whole pixel on the smallest page.
    static constexpr int WHITE = 32;
    static constexpr float WHITE_LO = 8, WHITE_MID = 16, WHITE_HI = 24;
    static_assert(WHITE_LO * FIRST_SIDE / PAGE_SIDE >= 1 && WHITE_HI < WHITE);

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
    struct Placed {
        std::weak_ptr<Texture> texture;
        PixelRect at;
    };
    struct Page {
        TextureRef texture;
        std::vector<Shelf> shelves;
        int next_y { 0 };
        // The loaded textures it holds, to paint it again from their files.
        std::shared_ptr<std::vector<Placed>> placed;
    };
    Page& new_page(int side);
    static void grow(Page& p);
    static void paint_again_from_files(Page& p);
    static void paint(Image& px, const Image& img, PixelRect at, int pad, bool extrude_edges);
    static void write(Texture& page, const Image& img, PixelRect at, int pad, bool extrude_edges);

    TextureFilter _filter;
    size_t _max_pages;
    std::vector<Page> _pages;
    uint64_t _generation { 1 };
};

} // namespace engine
