#pragma once
// The application: command line, start-up of the engine's rooms and the services, the main loop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneTree;
class Renderer;
} // namespace engine

namespace vandor {

struct AppOptions {
    bool headless { false };
    int frames { 0 };          // quit after this many frames (0 = run until asked to quit)
    std::string screenshot;    // write the last frame as PNG here
    std::string server_url;    // overrides the saved and default game server address
    std::string user_dir;      // overrides the per-user folder
    std::string content_dir;   // the folder holding data/ and assets/
    bool fixed_step { false }; // every frame advances exactly 1/60 s
    bool debug { false };
    bool touch_ui { false }; // the touch controls as on a touch screen, the mouse driving them
    bool inspect { false };  // the web build shows its controls to the page (browser tests)
    int width { 1280 };
    int height { 720 };
};

// Parses argv; nullopt (with a message on stderr) for unknown or malformed options.
std::optional<AppOptions> parse_args(const std::vector<std::string>& args);
std::string usage();

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Starts everything; false when something essential failed (logged).
    bool init();
    // Runs the main loop until quit; returns the exit code. In the web build the page drives
    // the loop and run() never returns (see engine/platform/main_loop.hpp).
    int run();
    // One frame with the given delta (the loop's body; tests drive it directly).
    void frame(double delta);

    engine::SceneTree& tree() { return *_tree; }
    engine::Renderer* renderer() { return _renderer.get(); }
    const AppOptions& options() const { return _options; }

private:
    void pump_events();
    bool loop_frame(double delta); // false ends the loop

    AppOptions _options;
    std::unique_ptr<engine::SceneTree> _tree;
    std::unique_ptr<engine::Renderer> _renderer;
    void* _window { nullptr }; // SDL_Window
    bool _sdl_video { false };
    int _frames_done { 0 };
    // Memory given back a while after the screen changed (see frame()).
    const void* _scene_seen { nullptr };
    int _frames_to_trim { -1 };
};

} // namespace vandor
