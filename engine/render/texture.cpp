/*
 * Decodes and edits RGBA8 pixels, wraps them in versioned textures, and caches the textures read
 * from files. A load normalises the path, looks in the cache, decodes the bytes, offers the
 * texture to the atlas and then remembers it. Pixels can be dropped and made again through
 * _remake, so _w and _h, not _image, hold a texture's size. Each update raises _version, which is
 * compared with the version a renderer last uploaded to find what must be sent again.
 */
#include "engine/render/texture.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/texture_atlas.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <set>
#include <unordered_map>

namespace engine {

namespace {

uint8_t to_byte(float v) {
    if (!(v > 0)) return 0; // NaN too
    if (v >= 1) return 255;
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128.
    return uint8_t(v * 255.0f + 0.5f);
}

} // namespace

// ---------------------------------------------------------------- Image

void Image::create(int width, int height, Color fill_color) {
    _w = std::clamp(width, 0, MAX_SIDE);
    _h = std::clamp(height, 0, MAX_SIDE);
    // One zero side zeroes the other, so an empty image is 0x0 and holds no bytes.
    if (_w == 0 || _h == 0) _w = _h = 0;
    _px.assign(size_t(_w) * size_t(_h) * 4, 0);
    if (fill_color != Color::transparent()) fill(fill_color);
}

Image Image::from_rgba(int width, int height, std::span<const uint8_t> rgba) {
    Image img(width, height);
    std::memcpy(img._px.data(), rgba.data(), std::min(rgba.size(), img._px.size()));
    return img;
}

Image Image::from_rgb(int width, int height, std::span<const uint8_t> rgb) {
    Image img(width, height);
    // Counts whole pixels only: 10 bytes give 3, and the odd byte is ignored.
    const size_t n = std::min(rgb.size() / 3, size_t(img._w) * size_t(img._h));
    for (size_t i = 0; i < n; ++i) {
        img._px[i * 4] = rgb[i * 3];
        img._px[i * 4 + 1] = rgb[i * 3 + 1];
        img._px[i * 4 + 2] = rgb[i * 3 + 2];
        img._px[i * 4 + 3] = 255;
    }
    return img;
}

Image Image::decode(std::span<const uint8_t> bytes) {
    Image img;
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return img;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return img;
    // The 1 hands rw over: SDL_image closes it, also when loading fails.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return img;
    // Refused here because create() would clamp the sides and the copy below would silently keep
    // only the top left part.
    if (loaded->w > MAX_SIDE || loaded->h > MAX_SIDE) {
        log::warn("Image too large: " + std::to_string(loaded->w) + "x" + std::to_string(loaded->h));
        SDL_FreeSurface(loaded);
        return img;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return img;
    img.create(rgba->w, rgba->h);
    if (!img.empty() && SDL_LockSurface(rgba) == 0) {
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        // Copied row by row, since a surface's pitch may be wider than its pixels.
        for (int y = 0; y < img._h; ++y)
            std::memcpy(img._px.data() + size_t(y) * size_t(img._w) * 4,
                        src + size_t(y) * size_t(rgba->pitch), size_t(img._w) * 4);
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return img;
}

Image Image::load(std::string_view res_path) {
    auto bytes = files::read_bytes(res_path);
    if (!bytes) return {};
    return decode(*bytes);
}

void Image::set_pixel(int x, int y, Color c) {
    set_pixel_rgba8(x, y,
                    uint32_t(to_byte(c.r)) << 24 | uint32_t(to_byte(c.g)) << 16 |
                        uint32_t(to_byte(c.b)) << 8 | to_byte(c.a));
}

Color Image::get_pixel(int x, int y) const {
    uint32_t v = get_pixel_rgba8(x, y);
    return Color::rgb8(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

void Image::set_pixel_rgba8(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    uint8_t* p = _px.data() + (size_t(y) * size_t(_w) + size_t(x)) * 4;
    p[0] = uint8_t(rgba >> 24);
    p[1] = uint8_t(rgba >> 16);
    p[2] = uint8_t(rgba >> 8);
    p[3] = uint8_t(rgba);
}

uint32_t Image::get_pixel_rgba8(int x, int y) const {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return 0;
    const uint8_t* p = _px.data() + (size_t(y) * size_t(_w) + size_t(x)) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Image::fill(Color c) { fill_rect(0, 0, _w, _h, c); }

void Image::fill_rect(int x, int y, int w, int h, Color c) {
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Summed in 64 bits so that a large x + w cannot overflow before it is cut to the image.
    int x1 = int(std::min<int64_t>(int64_t(x) + w, _w)), y1 = int(std::min<int64_t>(int64_t(y) + h, _h));
    if (x1 <= x0 || y1 <= y0) return;
    const uint8_t px[4] = { to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a) };
    for (int yy = y0; yy < y1; ++yy) {
        uint8_t* row = _px.data() + (size_t(yy) * size_t(_w) + size_t(x0)) * 4;
        for (int xx = x0; xx < x1; ++xx, row += 4)
            std::memcpy(row, px, 4);
    }
}

void Image::blit(const Image& src, int src_x, int src_y, int w, int h, int dest_x, int dest_y) {
    // Clip the source rectangle to the source, then to the destination.
    int64_t sx = src_x, sy = src_y, dx = dest_x, dy = dest_y, ww = w, hh = h;
    // A negative source start moves the destination by as much: src_x -3, dest_x 10, w 8 copies 5
    // columns from source column 0 to column 13.
    if (sx < 0) {
        dx -= sx;
        ww += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        hh += sy;
        sy = 0;
    }
    ww = std::min<int64_t>(ww, src._w - sx);
    hh = std::min<int64_t>(hh, src._h - sy);
    // The same the other way round: dest_x -2 skips the first 2 source columns, so what remains
    // still lands where it would have.
    if (dx < 0) {
        sx -= dx;
        ww += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        hh += dy;
        dy = 0;
    }
    ww = std::min<int64_t>(ww, _w - dx);
    hh = std::min<int64_t>(hh, _h - dy);
    if (ww <= 0 || hh <= 0) return;
    // Rows could overlap within one buffer, which memcpy does not allow. The second call gets the
    // original arguments and a separate source, so it does not come back here.
    if (&src == this) {
        Image copy = src;
        blit(copy, src_x, src_y, w, h, dest_x, dest_y);
        return;
    }
    for (int64_t row = 0; row < hh; ++row)
        std::memcpy(_px.data() + (size_t(dy + row) * size_t(_w) + size_t(dx)) * 4,
                    src._px.data() + (size_t(sy + row) * size_t(src._w) + size_t(sx)) * 4, size_t(ww) * 4);
}

bool Image::save_png(const std::string& os_path) const {
    if (empty()) return false;
    // The surface borrows _px without copying it, and freeing the surface leaves the buffer alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_px.data()), _w, _h, 32, _w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, os_path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log::warn("Could not write " + os_path + ": " + SDL_GetError());
    return ok;
}

// ---------------------------------------------------------------- Texture

Texture::Texture()
    : _gpu(std::make_unique<TextureGpu>()) {}

// The size is read from _image, not from the parameter already moved from; this relies on _image
// being declared before _w and _h.
Texture::Texture(Image image, std::string path)
    : _image(std::move(image))
    , _w(_image.width())
    , _h(_image.height())
    , _path(std::move(path))
    , _gpu(std::make_unique<TextureGpu>()) {
    // Capturing this is sound because a Texture can be neither copied nor moved.
    if (!_path.empty()) _remake = [this] { return Image::load(_path); };
}

const Image& Texture::image() const {
    if (_image.empty() && _remake && _w > 0 && _h > 0) {
        _image = _remake();
        // The file may have gone or changed since. A transparent image of the old size then stands
        // in, so the size callers rely on holds, and being non-empty it is not made again on the
        // next call.
        if (_image.width() != _w || _image.height() != _h) {
            log::warn("Texture could not be made again: " +
                      (_path.empty() ? std::string("an atlas page") : _path));
            _image = Image(_w, _h);
        }
    }
    return _image;
}

void Texture::release_pixels() const {
    if (!_remake) return;
    _image = Image {};
    _patches.clear();
    // Patches written from now on can bring a renderer at this version up to date. If this is
    // version 5, patches 6 and 7 serve a renderer holding 5, but one holding 4 needs the whole
    // image.
    _patches_from = _version;
}

// Defined here because unique_ptr needs the complete TextureGpu to delete it, and the header only
// declares it.
Texture::~Texture() = default;

void Texture::update(Image image) {
    // A packed texture whose picture keeps its size is repainted in its page; one that changes
    // size draws from its own pixels from now on.
    if (_page && image.width() == _w && image.height() == _h)
        TextureAtlas::repaint(*this, image);
    else
        _page.reset();
    _image = std::move(image);
    _w = _image.width();
    _h = _image.height();
    // The file no longer matches these pixels, so release_pixels() must keep them from now on.
    _remake = nullptr;
    ++_version;
    _changes.clear();
    // Any older version now gets nullopt from changed_since(), and so a full upload.
    _changes_from = _version;
}

PixelRect PixelRect::united(const PixelRect& o) const {
    // An empty rectangle must not count, or its (0,0) corner would stretch the result to the
    // origin.
    if (empty()) return o;
    if (o.empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return { x0, y0, x1 - x0, y1 - y0 };
}

// Gives one box around all later changes, which may also cover unchanged pixels; it is empty when
// the version is current.
std::optional<PixelRect> Texture::changed_since(uint64_t version) const {
    if (version < _changes_from) return std::nullopt;
    PixelRect r;
    for (const Change& c : _changes)
        if (c.version > version) r = r.united(c.rect);
    return r;
}

// ---------------------------------------------------------------- cache

namespace {

// The cache owns its textures, so they live until clear_texture_cache() even when nobody else uses
// them.
struct Cache {
    std::unordered_map<std::string, TextureRef> loaded;
    std::set<std::string, std::less<>> failed;
};

Cache& cache() {
    static Cache c;
    return c;
}

} // namespace

TextureRef load_texture(std::string_view res_path) {
    std::string path(res_path);
    if (path.find("://") == std::string::npos) path = "res://" + path;
    auto norm = files::normalize(path);
    if (!norm) {
        // The insert succeeds only the first time, which keeps the warning to one per path.
        if (cache().failed.insert(path).second) log::warn("Texture path refused: " + path);
        return nullptr;
    }
    auto& c = cache();
    if (auto it = c.loaded.find(*norm); it != c.loaded.end()) return it->second;
    if (c.failed.contains(*norm)) return nullptr;
    auto bytes = files::read_bytes(*norm);
    if (!bytes) {
        // Later calls stop at the failed set without reading the file, even if it has appeared
        // since, until the cache is cleared.
        c.failed.insert(*norm);
        log::warn("Texture not found: " + *norm);
        return nullptr;
    }
    Image img = Image::decode(*bytes);
    if (img.empty()) {
        c.failed.insert(*norm);
        log::warn("Texture could not be decoded: " + *norm);
        return nullptr;
    }
    // The path lets the texture be read again, which is what allows pack() to drop its pixels once
    // the page has them. If it is not packed, it draws from its own.
    auto tex = std::make_shared<Texture>(std::move(img), *norm);
    TextureAtlas::pack(tex);
    c.loaded.emplace(*norm, tex);
    return tex;
}

TextureRef texture_from_image(const Image& image) { return std::make_shared<Texture>(image); }
TextureRef texture_from_image(Image&& image) { return std::make_shared<Texture>(std::move(image)); }

void clear_texture_cache() {
    // Textures still referenced elsewhere stay valid, but loading their path again makes a
    // separate object.
    cache().loaded.clear();
    cache().failed.clear();
    TextureAtlas::reset_loaded();
}

} // namespace engine
