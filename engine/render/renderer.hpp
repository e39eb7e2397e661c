#pragma once
// Renderer: turns a scene tree into a frame.
//
// draw_frame(tree) collects the visible canvas items per canvas (the world, seen through the
// tree's current Camera2D, then each CanvasLayer by layer number), culls those with bounds off
// screen, sorts by z (stable: tree order within a z), calls draw() and on_draw with each item's
// transform and modulate, and submits the batches to the backend:
//   window    SDL_Renderer on the application's window
//   headless  the same SDL_Renderer path on an off-screen surface; save_png() writes the frame
//   null      counts what would be drawn; never uploads (benchmarks, fast tests)

#include "engine/core/math.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SceneTree;
class RenderBackend;

enum class BackendKind { Window, Headless, Null };

class Renderer {
public:
    // nullptr when SDL cannot make a renderer for the window (logged).
    static std::unique_ptr<Renderer> create_window_backend(SDL_Window* window, bool vsync = true);
    static std::unique_ptr<Renderer> create_headless(int width, int height);
    static std::unique_ptr<Renderer> create_null(int width, int height);

    // Through the create_ functions above.
    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    BackendKind kind() const;
    // Output size in pixels. Window: the renderer's output size. The viewport's pixel size is set
    // to it at the start of each frame.
    Vec2 output_size() const;
    // Headless and null: a new frame size (clamped to 1..8192).
    void resize(int width, int height);
    void set_vsync(bool on);

    Color clear_color() const { return _clear; }
    void set_clear_color(Color c) { _clear = c; }

    // Collects, draws and submits one frame (presented on the window backend). On the window,
    // a frame identical to the one it shows is not drawn again (a still screen then costs next
    // to nothing); redraw_next_frame() asks for the next one anyway (the window was uncovered).
    void draw_frame(SceneTree& tree);
    void redraw_next_frame() { _redraw = true; }
    // The engine's part of a frame only: collect and fill the draw list (no submission).
    const DrawList& build_frame(SceneTree& tree);
    const DrawList& last_draw_list() const { return _list; }
    const DrawStats& stats() const { return _stats; }

    // Headless (and window): the last frame's pixels; an empty image on the null backend.
    // On the window a presented frame may not be readable back on every driver: call
    // capture_next_frame() first and the next frame is read before it is presented.
    Image read_pixels() const;
    bool save_png(const std::string& os_path) const;
    void capture_next_frame() { _capture_next = true; }

    SDL_Renderer* sdl_renderer() const;

private:
    struct Collector;

    std::unique_ptr<RenderBackend> _backend;
    std::unique_ptr<Collector> _collector;
    DrawList _list;
    DrawBuffer<int> _scratch_indices;
    std::vector<DrawBatch> _scratch_batches;
    DrawStats _stats;
    Color _clear { 0, 0, 0, 1 };
    bool _capture_next { false };
    bool _redraw { true };
    uint64_t _shown { 0 }; // what the window shows (a digest of its draw list)
    Image _captured;
};

} // namespace engine
