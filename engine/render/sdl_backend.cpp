#include "engine/render/sdl_backend.hpp"

#include "engine/core/log.hpp"

#include <SDL.h>
#include <cmath>
#include <cstddef>
#include <set>
#include <string_view>

namespace engine {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

// Left alive until exit on purpose: cached textures are freed during static destruction and
// still ask it whether their renderer lives.
std::set<uint64_t>& live_ids() {
    static std::set<uint64_t>* ids = std::make_unique<std::set<uint64_t>>().release();
    return *ids;
}
uint64_t g_next_id = 0;

} // namespace

TextureGpu::~TextureGpu() {
    for (auto& u : uploads)
        if (u.texture && SdlBackend::alive(u.renderer_id)) SDL_DestroyTexture(u.texture);
}

bool SdlBackend::alive(uint64_t id) { return live_ids().contains(id); }

std::unique_ptr<SdlBackend> SdlBackend::for_window(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    // Every batch is an RGBA texture (or none) times the vertex colour, which OpenGL's fixed
    // pipeline draws the same as SDL's shaders; SDL's OpenGL renderer would otherwise compile its
    // shaders for every texture format (YUV, NV12, ...) up front, which a driver keeps for the
    // whole run (7 MiB of Mesa's software GL). The environment's SDL_RENDER_OPENGL_SHADERS wins.
    SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    b->_renderer = SDL_CreateRenderer(window, -1, flags);
    if (!b->_renderer) b->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!b->_renderer) {
        log::error(std::string("Renderer: could not create the window renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->_renderer, SDL_BLENDMODE_BLEND);
    b->note_renderer();
    return b;
}

std::unique_ptr<SdlBackend> SdlBackend::headless(int w, int h) {
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    if (!b->make_headless(w, h)) return nullptr;
    return b;
}

bool SdlBackend::make_headless(int w, int h) {
    w = std::clamp(w, 1, Image::MAX_SIDE);
    h = std::clamp(h, 1, Image::MAX_SIDE);
    _surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!_surface) {
        log::error(std::string("Renderer: could not create the off-screen surface: ") + SDL_GetError());
        return false;
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) {
        log::error(std::string("Renderer: could not create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(_surface);
        _surface = nullptr;
        return false;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    note_renderer();
    return true;
}

void SdlBackend::note_renderer() {
    _id = ++g_next_id;
    live_ids().insert(_id);
    SDL_RendererInfo info {};
    const bool known = SDL_GetRendererInfo(_renderer, &info) == 0;
    _whole_pixels = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    _fixed_gl = known && info.name && std::string_view(info.name) == "opengl";
}

const SDL_Vertex* SdlBackend::vertices_for(const DrawList& list, const DrawBatch& b) {
    const DrawVertex* from = list.vertices.data() + b.first_vertex;
    if (!_whole_pixels) return reinterpret_cast<const SDL_Vertex*>(from);
    _snapped.assign(from, from + b.vertex_count);
    // A quad is two triangles a b c, a c d over four corners on two rows and two columns; other
    // triangles are rasterised as triangles and stay as they are.
    const int* ix = list.indices.data() + b.first_index;
    const auto corner = [&](uint32_t k) -> DrawVertex* {
        const int v = ix[k];
        return v >= 0 && uint32_t(v) < b.vertex_count ? &_snapped[size_t(v)] : nullptr;
    };
    for (uint32_t k = 0; k + 3 <= b.index_count;) {
        DrawVertex *a = corner(k), *bb = corner(k + 1), *c = corner(k + 2);
        DrawVertex* d =
            k + 6 <= b.index_count && ix[k + 3] == ix[k] && ix[k + 4] == ix[k + 2] ? corner(k + 5) : nullptr;
        if (!a || !bb || !c || !d || a->y != bb->y || bb->x != c->x || c->y != d->y || d->x != a->x) {
            k += 3;
            continue;
        }
        for (DrawVertex* v : { a, bb, c, d }) {
            v->x = std::floor(v->x);
            v->y = std::floor(v->y);
        }
        k += 6;
    }
    return reinterpret_cast<const SDL_Vertex*>(_snapped.data());
}

void SdlBackend::destroy() {
    if (_renderer) {
        live_ids().erase(_id);
        SDL_DestroyRenderer(_renderer); // frees its textures
        _renderer = nullptr;
    }
    if (_surface) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
    }
}

SdlBackend::~SdlBackend() { destroy(); }

Vec2 SdlBackend::output_size() const {
    if (_surface) return { float(_surface->w), float(_surface->h) };
    int w = 0, h = 0;
    if (_renderer) SDL_GetRendererOutputSize(_renderer, &w, &h);
    return { float(w), float(h) };
}

void SdlBackend::resize(int w, int h) {
    if (!_surface) return; // the window's size follows the window
    if (_surface->w == w && _surface->h == h) return;
    destroy();
    make_headless(w, h);
}

void SdlBackend::set_vsync(bool on) {
    if (_renderer && !_surface) SDL_RenderSetVSync(_renderer, on ? 1 : 0);
}

SDL_Texture* SdlBackend::upload(const Texture& tex, size_t& uploads) {
    auto& gpu = tex.gpu();
    TextureGpu::Upload* up = nullptr;
    for (auto& u : gpu.uploads)
        if (u.renderer_id == _id) up = &u;
    if (!up) {
        std::erase_if(gpu.uploads, [](const TextureGpu::Upload& u) { return !alive(u.renderer_id); });
        gpu.uploads.push_back({ _id, nullptr, 0, -1 });
        up = &gpu.uploads.back();
    }
    if (tex.width() <= 0 || tex.height() <= 0) return nullptr;
    if (up->texture && up->version == tex.version()) return up->texture;
    if (up->texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(up->texture, nullptr, nullptr, &w, &h);
        if (w != tex.width() || h != tex.height()) {
            SDL_DestroyTexture(up->texture);
            up->texture = nullptr;
        }
    }
    std::optional<PixelRect> part;
    if (up->texture) part = tex.changed_since(up->version);
    if (!up->texture) {
        up->texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                        tex.width(), tex.height());
        if (!up->texture) {
            log::warn(std::string("Renderer: texture upload failed: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(up->texture, SDL_BLENDMODE_BLEND);
        up->scale_mode = -1;
        if (_fixed_gl) {
            // SDL's OpenGL renderer turns texturing off as it makes a texture without noting it
            // in the state it keeps between draws: the queued draws that follow would go out
            // untextured (flat vertex colour, white) until an untextured draw set it right. Its
            // shaders sample whatever is enabled, so only the fixed pipeline shows it. Binding and
            // unbinding through SDL leaves that state and OpenGL's in agreement (texturing off).
            SDL_GL_BindTexture(up->texture, nullptr, nullptr);
            SDL_GL_UnbindTexture(up->texture);
        }
    }
    if (part && !tex.holds_pixels()) {
        if (tex.patches_reach(up->version)) {
            // A page that let its pixels go: what was packed onto it since, patch by patch.
            for (const Texture::Patch& p : tex.patches())
                if (p.version > up->version) {
                    const SDL_Rect r { p.rect.x, p.rect.y, p.rect.w, p.rect.h };
                    SDL_UpdateTexture(up->texture, &r, p.pixels.data().data(), p.pixels.width() * 4);
                }
            tex.release_pixels();
            up->version = tex.version();
            ++uploads;
            return up->texture;
        }
        part.reset(); // too far behind the patches: all of it, made again
    }
    const Image& img = tex.image();
    if (part) {
        // Only what changed in place (glyphs added to an atlas page).
        const int x = std::clamp(part->x, 0, img.width()), y = std::clamp(part->y, 0, img.height());
        const int w = std::clamp(part->x + part->w, 0, img.width()) - x;
        const int h = std::clamp(part->y + part->h, 0, img.height()) - y;
        if (w > 0 && h > 0) {
            const SDL_Rect r { x, y, w, h };
            SDL_UpdateTexture(up->texture, &r,
                              img.data().data() + (size_t(y) * size_t(img.width()) + size_t(x)) * 4,
                              img.width() * 4);
        }
    } else if (!img.empty()) {
        SDL_UpdateTexture(up->texture, nullptr, img.data().data(), img.width() * 4);
    }
    // The renderer holds them now; a texture read from a file reads them again if asked.
    tex.release_pixels();
    up->version = tex.version();
    ++uploads;
    return up->texture;
}

size_t SdlBackend::submit(const DrawList& list) {
    if (!_renderer) return 0;
    size_t uploads = 0;
    const Color& c = list.clear_color;
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_RenderClear(_renderer);
    bool clipped = false;
    ClipRect clip;
    for (const DrawBatch& b : list.batches) {
        if (b.index_count == 0) continue;
        if (b.clipped != clipped || (b.clipped && !(b.clip == clip))) {
            if (b.clipped) {
                SDL_Rect r { b.clip.x, b.clip.y, b.clip.w, b.clip.h };
                SDL_RenderSetClipRect(_renderer, &r);
            } else {
                SDL_RenderSetClipRect(_renderer, nullptr);
            }
            clipped = b.clipped;
            clip = b.clip;
        }
        if (b.clipped && (b.clip.w <= 0 || b.clip.h <= 0)) continue;
        SDL_Texture* t = nullptr;
        if (b.texture) {
            t = upload(*b.texture, uploads);
            if (!t) continue;
            int mode =
                b.filter == TextureFilter::Linear ? int(SDL_ScaleModeLinear) : int(SDL_ScaleModeNearest);
            for (auto& u : b.texture->gpu().uploads)
                if (u.renderer_id == _id && u.scale_mode != mode) {
                    // SDL queues draws and a GPU renderer applies a texture's filter when the
                    // queue runs: the draws already queued with the old filter go out first (an
                    // atlas page serves sharp tiles and smooth sprites in the same frame).
                    SDL_RenderFlush(_renderer);
                    SDL_SetTextureScaleMode(t, SDL_ScaleMode(mode));
                    u.scale_mode = mode;
                }
        }
        SDL_RenderGeometry(_renderer, t, vertices_for(list, b), int(b.vertex_count),
                           list.indices.data() + b.first_index, int(b.index_count));
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    return uploads;
}

void SdlBackend::present() {
    if (!_renderer) return;
    if (_surface) {
        SDL_RenderFlush(_renderer);
        return;
    }
    SDL_RenderPresent(_renderer);
}

Image SdlBackend::read_pixels() const {
    if (!_renderer) return {};
    Vec2 s = output_size();
    Image img(int(s.x), int(s.y));
    if (img.empty()) return img;
    SDL_RenderFlush(_renderer);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.data().data(),
                             img.width() * 4) != 0) {
        log::warn(std::string("Renderer: could not read the frame: ") + SDL_GetError());
        return {};
    }
    return img;
}

} // namespace engine
