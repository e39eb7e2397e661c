// The window backend on SDL's OpenGL renderer, drawn by the machine's OpenGL in a real X window
// (an Xvfb of the test's own; skipped where there is no Xvfb or no OpenGL renderer). The tests'
// environment otherwise runs SDL's dummy video driver, whose renderer is the software one.

#include "engine/render/sdl_backend.hpp"

#include <SDL.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace engine;

namespace {

// An Xvfb on the first free display from 180 up, stopped with the case.
class OwnXServer {
public:
    OwnXServer() {
        int n = 180;
        while (n < 260 && (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                           std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")))
            ++n;
        _display = ":" + std::to_string(n);
        std::string arg0 = "Xvfb", screen = "0", size = "96x64x24", nolisten = "-nolisten", tcp = "tcp",
                    scr = "-screen";
        char* argv[] = { arg0.data(), _display.data(), scr.data(), screen.data(),
                         size.data(), nolisten.data(), tcp.data(), nullptr };
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&_pid, "Xvfb", &fa, nullptr, argv, environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        if (_pid <= 0) return;
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) { // it died (no such program, display taken)
                _pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        _up = std::filesystem::exists(sock);
    }
    ~OwnXServer() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    bool up() const { return _up; }
    const std::string& display() const { return _display; }

private:
    pid_t _pid { -1 };
    bool _up { false };
    std::string _display;
};

// Sets an environment variable for the case's length.
class EnvFor {
public:
    EnvFor(const char* name, const std::string& value)
        : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvFor() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

// A quad over the pixels [x, x + 16) x [0, 16), the whole texture, white vertices.
void quad(DrawList& list, const Texture* tex, float x) {
    const uint32_t v0 = uint32_t(list.vertices.size());
    for (auto [px, py, u, v] : { std::array<float, 4> { x, 0, 0, 0 },
                                 { x + 16, 0, 1, 0 },
                                 { x + 16, 16, 1, 1 },
                                 { x, 16, 0, 1 } }) {
        DrawVertex d { px, py, 255, 255, 255, 255, u, v };
        list.vertices.push_back(d);
    }
    const uint32_t i0 = uint32_t(list.indices.size());
    for (int i : { 0, 1, 2, 0, 2, 3 })
        list.indices.push_back(i);
    list.batches.push_back({ tex, TextureFilter::Nearest, false, {}, v0, 4, i0, 6 });
}

TextureRef flat(Color c) { return texture_from_image(Image(4, 4, c)); }

// What the window showed, as the drawing process hands it over.
struct Drawn {
    enum : uint32_t { Drew, NoVideo, NotOpenGl, Failed } outcome { Failed };
    uint32_t pixels[4] {};
};

// Draws two frames in a window on `display`: the second draws a texture drawn before, then two
// made for the first time, then the first again, and reads the frame back before it goes out.
Drawn draw_two_frames(const std::string& display) {
    Drawn d;
    EnvFor on("DISPLAY", display);
    EnvFor driver("SDL_VIDEODRIVER", "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        d.outcome = Drawn::NoVideo;
        return d;
    }
    SDL_Window* win = SDL_CreateWindow("gl", 0, 0, 96, 64, SDL_WINDOW_OPENGL);
    if (win) {
        auto b = SdlBackend::for_window(win, false);
        SDL_RendererInfo info {};
        if (!b || SDL_GetRendererInfo(b->sdl(), &info) != 0 || std::string(info.name) != "opengl") {
            d.outcome = Drawn::NotOpenGl;
        } else {
            const TextureRef red = flat(Color(1, 0, 0)), green = flat(Color(0, 1, 0)),
                             blue = flat(Color(0, 0, 1));
            DrawList first;
            first.clear_color = Color(0, 0, 0);
            quad(first, red.get(), 0);
            b->submit(first);
            b->present();
            DrawList next;
            next.clear_color = Color(0, 0, 0);
            quad(next, red.get(), 0);
            quad(next, green.get(), 24);
            quad(next, blue.get(), 48);
            quad(next, red.get(), 72);
            b->submit(next);
            const Image img = b->read_pixels();
            b->present();
            if (img.width() == 96) {
                for (int k = 0; k < 4; ++k)
                    d.pixels[k] = img.get_pixel_rgba8(8 + 24 * k, 8);
                d.outcome = Drawn::Drew;
            }
        }
        b.reset();
        SDL_DestroyWindow(win);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return d;
}

} // namespace

// Textures made while a frame is queued (the first draw of a screen's pictures) must not turn
// the draws around them into flat vertex colour: SDL's fixed-pipeline OpenGL renderer switches
// texturing off as it makes a texture without noting it, so everything textured drawn after came
// out white until an untextured draw (the character list's backdrop, in the real window).
//
// The window is drawn in a process of its own, which hands over what it read and leaves without
// the exit-time leak scan of the sanitizer tree: the X client and D-Bus libraries and Mesa's
// driver (unloaded with the last OpenGL window, so unnamed in a report) keep blocks for the life
// of a process. A memory fault in it still ends it, and the case fails.
TEST(GlWindowBackend, TexturesMadeMidFrameLeaveTheOtherDrawsTextured) {
    OwnXServer x;
    if (!x.up()) GTEST_SKIP() << "no Xvfb to draw in";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const Drawn d = draw_two_frames(x.display());
        const bool sent = write(fds[1], &d, sizeof d) == ssize_t(sizeof d);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    Drawn d;
    const ssize_t got = read(fds[0], &d, sizeof d);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the drawing process failed: " << status;
    ASSERT_EQ(got, ssize_t(sizeof d));
    if (d.outcome == Drawn::NoVideo) GTEST_SKIP() << "no X11 video";
    if (d.outcome == Drawn::NotOpenGl) GTEST_SKIP() << "SDL's renderer here is not its OpenGL one";
    ASSERT_EQ(d.outcome, Drawn::Drew);
    const uint32_t want[4] = { 0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFF0000FFu };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(d.pixels[k], want[k]) << "quad " << k;
}
