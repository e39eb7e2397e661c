#pragma once
// The backends behind Renderer (engine/render only).

#include "engine/core/math.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// A texture's uploads, one per SDL renderer that drew it. A renderer that is gone has freed its
// textures itself, so only uploads to live renderers are destroyed here.
struct TextureGpu {
    struct Upload {
        uint64_t renderer_id { 0 };
        SDL_Texture* texture { nullptr };
        uint64_t version { 0 };
        int scale_mode { -1 };
    };
    std::vector<Upload> uploads;
    ~TextureGpu();
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual BackendKind kind() const = 0;
    virtual Vec2 output_size() const = 0;
    virtual void resize(int /*w*/, int /*h*/) {}
    virtual void set_vsync(bool /*on*/) {}
    // Draws the list; returns the number of textures uploaded for it.
    virtual size_t submit(const DrawList& list) = 0;
    virtual void present() {}
    virtual Image read_pixels() const { return {}; }
    virtual SDL_Renderer* sdl() const { return nullptr; }
};

// Counts only.
class NullBackend final : public RenderBackend {
public:
    NullBackend(int w, int h)
        : _size(float(w), float(h)) {}
    BackendKind kind() const override { return BackendKind::Null; }
    Vec2 output_size() const override { return _size; }
    void resize(int w, int h) override { _size = { float(w), float(h) }; }
    size_t submit(const DrawList&) override { return 0; }

private:
    Vec2 _size;
};

} // namespace engine
