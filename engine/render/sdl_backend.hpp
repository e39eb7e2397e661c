#pragma once
// The SDL_Renderer backend, on a window or on an off-screen surface (headless). Both draw the
// batches with SDL_RenderGeometry, so a headless frame looks like the window's.

#include "engine/render/backend.hpp"

#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Vertex;

namespace engine {

class SdlBackend final : public RenderBackend {
public:
    static std::unique_ptr<SdlBackend> for_window(SDL_Window* window, bool vsync);
    static std::unique_ptr<SdlBackend> headless(int w, int h);
    ~SdlBackend() override;

    BackendKind kind() const override { return _surface ? BackendKind::Headless : BackendKind::Window; }
    Vec2 output_size() const override;
    void resize(int w, int h) override;
    void set_vsync(bool on) override;
    size_t submit(const DrawList& list) override;
    void present() override;
    Image read_pixels() const override;
    SDL_Renderer* sdl() const override { return _renderer; }

    // Whether the SDL renderer of that id still exists.
    static bool alive(uint64_t id);

private:
    SdlBackend() = default;
    SDL_Texture* upload(const Texture& tex, size_t& uploads);
    bool make_headless(int w, int h);
    void destroy();
    void note_renderer();
    // The batch's vertices as SDL draws them (see `_whole_pixels`).
    const SDL_Vertex* vertices_for(const DrawList& list, const DrawBatch& b);

    SDL_Renderer* _renderer { nullptr };
    SDL_Surface* _surface { nullptr };
    uint64_t _id { 0 };
    // SDL's software renderer draws an axis-aligned quad as a whole-pixel rectangle, cutting its
    // position and its size down separately: two quads that meet at a fractional edge (a scaled
    // nine-patch, tiles under a moving camera) leave a column of pixels between them. Its quads
    // get their corners cut down to whole pixels first, where quads that share an edge still do.
    bool _whole_pixels { false };
    std::vector<DrawVertex> _snapped;
    // SDL's OpenGL renderer (shaders or fixed pipeline): see upload().
    bool _fixed_gl { false };
};

} // namespace engine
