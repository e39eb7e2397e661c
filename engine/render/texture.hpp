#pragma once
// Textures and in-memory images.
//
// A Texture holds its pixels on the CPU side and is uploaded lazily, on first draw, by whichever
// backend draws it (the null backend never uploads). So textures can be made before any renderer
// exists, in scene tests and at start-up.
//
// A texture whose pixels can be made again (read from its file; a full page of the atlas of
// loaded textures, painted again from its pictures' files) lets them go once they are elsewhere
// (on an atlas page, or uploaded by a renderer): a picture is then held once, not twice. Whoever
// asks for them later (a second renderer, image()) has them made again.

#include "engine/core/math.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextureFilter : uint8_t { Nearest, Linear };

// An RGBA8 pixel buffer (bytes R, G, B, A per pixel, rows top to bottom).
class Image {
public:
    // Sides are clamped to 0..MAX_SIDE so that outside sizes cannot allocate without bound.
    static constexpr int MAX_SIDE = 8192;

    Image() = default;
    Image(int width, int height, Color fill = Color::transparent()) { create(width, height, fill); }

    void create(int width, int height, Color fill = Color::transparent());
    // Copies `rgba` (width*height*4 bytes); a short buffer leaves the rest transparent.
    static Image from_rgba(int width, int height, std::span<const uint8_t> rgba);
    // From 3 bytes a pixel (opaque); a short buffer leaves the rest transparent.
    static Image from_rgb(int width, int height, std::span<const uint8_t> rgb);
    // res:// (or any path engine::files reads); an empty image when it cannot be read or decoded.
    static Image load(std::string_view res_path);
    // Decodes PNG (or any format SDL_image reads) from memory.
    static Image decode(std::span<const uint8_t> bytes);

    int width() const { return _w; }
    int height() const { return _h; }
    Vec2 size() const { return { float(_w), float(_h) }; }
    bool empty() const { return _w == 0 || _h == 0; }

    // Out-of-range reads give transparent; out-of-range writes are ignored.
    void set_pixel(int x, int y, Color c);
    Color get_pixel(int x, int y) const;
    void set_pixel_rgba8(int x, int y, uint32_t rgba); // 0xRRGGBBAA
    uint32_t get_pixel_rgba8(int x, int y) const;
    void fill(Color c);
    void fill_rect(int x, int y, int w, int h, Color c);
    // Copies a rectangle of src (clipped to both images) to (dest_x, dest_y); plain copy, no blend.
    void blit(const Image& src, int src_x, int src_y, int w, int h, int dest_x, int dest_y);
    void blit(const Image& src, int dest_x, int dest_y) { blit(src, 0, 0, src._w, src._h, dest_x, dest_y); }

    bool save_png(const std::string& os_path) const;

    std::span<uint8_t> data() { return _px; }
    std::span<const uint8_t> data() const { return _px; }

private:
    int _w { 0 };
    int _h { 0 };
    std::vector<uint8_t> _px;
};

struct TextureGpu; // backend upload state, private to the backends
class TextureAtlas;

// A rectangle of whole pixels.
struct PixelRect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    bool empty() const { return w <= 0 || h <= 0; }
    PixelRect united(const PixelRect& o) const;
};

class Texture {
public:
    Texture();
    // With a path: the pixels are that file's (load_texture).
    explicit Texture(Image image, std::string path = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return _w; }
    int height() const { return _h; }
    Vec2 size() const { return { float(_w), float(_h) }; }
    const std::string& path() const { return _path; }

    TextureFilter filter() const { return _filter; }
    void set_filter(TextureFilter f) { _filter = f; }

    // The pixels (made again when they were let go).
    const Image& image() const;
    // Replaces the pixels; backends upload the new version on next draw.
    void update(Image image);
    // Whether the pixels are held now (tests and benchmarks).
    bool holds_pixels() const { return !_image.empty() || _w == 0 || _h == 0; }
    uint64_t version() const { return _version; }

    // --- engine/render only ---
    TextureGpu& gpu() const { return *_gpu; }
    // A texture packed into a page of the shared atlas draws from there, so that sprites of
    // different sheets share a batch; nullptr when it draws from its own pixels.
    const Texture* atlas_page() const { return _page.get(); }
    Vec2 atlas_offset() const { return _page_offset; }
    // Atlas pages keep an opaque white block at (0,0): flat shapes sample it and so join the
    // page's batches.
    bool has_white_corner() const { return _white_corner; }
    // The part changed since an uploaded version (pages grow glyph by glyph); nullopt: all of it.
    std::optional<PixelRect> changed_since(uint64_t version) const;
    // Lets the pixels go when they can be made again; nothing otherwise.
    void release_pixels() const;
    // What was written onto a page while its pixels were let go, each with its own pixels, so
    // that a renderer uploads those parts alone; let go with them.
    struct Patch {
        uint64_t version;
        PixelRect rect;
        Image pixels;
    };
    const std::vector<Patch>& patches() const { return _patches; }
    // Whether the patches hold every change since an uploaded version.
    bool patches_reach(uint64_t version) const { return version >= _patches_from; }

private:
    friend class TextureAtlas;
    struct Change {
        uint64_t version;
        PixelRect rect;
    };

    mutable Image _image; // empty while let go (see release_pixels)
    int _w { 0 };
    int _h { 0 };
    std::string _path;
    std::function<Image()> _remake; // makes the pixels again; empty: they are held for good
    mutable std::vector<Patch> _patches;
    mutable uint64_t _patches_from { UINT64_MAX };
    TextureFilter _filter { TextureFilter::Nearest };
    uint64_t _version { 1 };
    std::unique_ptr<TextureGpu> _gpu;
    std::shared_ptr<Texture> _page;
    Vec2 _page_offset;
    bool _white_corner { false };
    std::vector<Change> _changes; // in-place changes since _changes_from, oldest first
    uint64_t _changes_from { 1 };
};

using TextureRef = std::shared_ptr<Texture>;

// Cached by normalised path; a missing or undecodable file logs once and gives nullptr.
TextureRef load_texture(std::string_view res_path);
TextureRef texture_from_image(const Image& image);
TextureRef texture_from_image(Image&& image);
// Drops the cache (tests; after packs are mounted or unmounted).
void clear_texture_cache();

} // namespace engine
