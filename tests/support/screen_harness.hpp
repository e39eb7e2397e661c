#pragma once
// A headless screen under test: a scene tree with the services attached, a temp user folder,
// and a player's hands — clicks on buttons found by their text, typing into the focused field,
// keys — delivered as input events. Frames advance 1/60 s of game time each; waits on the
// network poll frames until a condition holds or a wall-clock deadline passes.

#include "client/first_scene.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "client/services/web_input_bridge.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"
#include "engine/platform/web_bridge.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/window.hpp"
#include "support/seed.hpp"
#include "support/server_fixture.hpp"
#include "support/tree_query.hpp"

#include <SDL2/SDL_keycode.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace screens {

// Steps frames of `dt` no faster than the wall clock until the condition holds; false when
// `seconds` of wall time pass first. For waits the game ends on its real clock, such as the answer
// to the last save at close, logout or a switch: frames run ahead of the wall would cut a busy
// server's answer short.
inline bool run_in_real_time(const std::function<void(double)>& frame, const std::function<bool()>& done,
                             double seconds, double dt = 1.0 / 60.0) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    double stepped = 0;
    while (!done()) {
        const auto wall_due =
            start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(stepped + dt));
        if (wall_due >= deadline) return false;
        std::this_thread::sleep_until(wall_due);
        frame(dt);
        stepped += dt;
    }
    return true;
}

// A left click in the middle of the control, in window pixels, as a mouse would make it.
inline void click_control(engine::SceneTree& tree, engine::Control* c) {
    ASSERT_NE(c, nullptr);
    tree.step(0); // lays out what changed since the last frame
    engine::Vec2 at = c->screen_transform().xform({ c->size().x * 0.5f, c->size().y * 0.5f });
    auto move = engine::InputEvent::mouse_motion(at);
    engine::deliver(tree, move);
    auto down = engine::InputEvent::mouse_button(at, engine::MouseButton::Left, true);
    engine::deliver(tree, down);
    auto up = engine::InputEvent::mouse_button(at, engine::MouseButton::Left, false);
    engine::deliver(tree, up);
}

class ScreenHarness {
public:
    ScreenHarness() {
        engine::files::init({ VANDOR_SOURCE_DIR, user.path() });
        engine::reset_viewport();
        engine::viewport().set_size({ 1280, 720 });
        vandor::Services::reset_for_tests();
        vandor::reset_web_input_bridge();
        tree = std::make_unique<engine::SceneTree>();
        vandor::Services::attach(*tree);
        vandor::register_screens(); // the screens move to one another as in the application
    }
    ~ScreenHarness() {
        tree.reset();
        vandor::Services::reset_for_tests();
        vandor::reset_web_input_bridge();
        engine::set_web_bridge(nullptr);
        engine::os::set_os_name_override(std::nullopt);
        engine::files::shutdown();
    }
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    engine::Node* scene() const { return tree->current_scene(); }
    template <class T> T* scene_as() const { return dynamic_cast<T*>(tree->current_scene()); }

    void open(std::unique_ptr<engine::Node> screen) {
        tree->set_current_scene(std::move(screen));
        frame();
    }

    void frame(double dt = 1.0 / 60.0) { tree->step(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Steps frames until the condition holds; false when `seconds` of wall time pass first.
    // `pace` adds a real pause per frame, for waits measured in game time that must let the
    // network make progress meanwhile.
    bool run_until(const std::function<bool()>& done, double seconds = 10.0,
                   std::chrono::microseconds pace = std::chrono::microseconds(200)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            frame();
            std::this_thread::sleep_for(pace);
        }
        return true;
    }
    bool run_until_in_real_time(const std::function<bool()>& done, double seconds = 10.0) {
        return run_in_real_time([this](double dt) { frame(dt); }, done, seconds);
    }

    // --- finding things on screen ---
    template <class T, class F> std::vector<T*> all(const F& want) const {
        return testkit::all<T>(&tree->root(), want);
    }
    template <class T> std::vector<T*> all() const { return testkit::all<T>(&tree->root()); }
    template <class T> T* named(const std::string& name) const {
        return testkit::first_named<T>(&tree->root(), name);
    }
    // The visible buttons that carry this text.
    std::vector<engine::Button*> buttons(const std::string& text) const {
        return all<engine::Button>(
            [&](engine::Button* b) { return b->text() == text && b->is_visible_in_tree(); });
    }
    engine::Button* button(const std::string& text, size_t index = 0) const {
        auto v = buttons(text);
        return index < v.size() ? v[index] : nullptr;
    }
    // Whether some visible label shows exactly this text.
    bool shows_label(const std::string& text) const {
        return testkit::first<engine::Label>(&tree->root(), [&](engine::Label* l) {
                   return l->text() == text && l->is_visible_in_tree();
               }) != nullptr;
    }
    engine::Label* label_named(const std::string& name) const { return named<engine::Label>(name); }
    engine::Window* visible_dialog(const std::string& title) const {
        return testkit::first<engine::Window>(
            &tree->root(), [&](engine::Window* w) { return w->title() == title && w->is_visible_in_tree(); });
    }

    // --- the player's hands ---
    void send(engine::InputEvent e) { engine::deliver(*tree, e); }
    void click(engine::Control* c) { click_control(*tree, c); }
    void click_button(const std::string& text, size_t index = 0) {
        engine::Button* b = button(text, index);
        ASSERT_NE(b, nullptr) << "no visible button \"" << text << "\"";
        click(b);
    }
    void key(int32_t keycode, uint16_t mods = 0) {
        send(engine::InputEvent::key(keycode, true, mods));
        send(engine::InputEvent::key(keycode, false, mods));
    }
    void type(const std::string& text) { send(engine::InputEvent::text_input(text)); }
    // Clicks into the field, empties it and types the text.
    void fill(engine::LineEdit* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        click(field);
        key(SDLK_a, engine::Mod::CTRL);
        key(SDLK_BACKSPACE);
        if (!text.empty()) type(text);
    }
    void fill(const std::string& field_name, const std::string& text) {
        fill(named<engine::LineEdit>(field_name), text);
    }

    testkit::TempDir user;
    std::unique_ptr<engine::SceneTree> tree;
};

// Every message the client receives, in order, for assertions on what the server answered.
struct Inbox : engine::Lifetime {
    std::vector<engine::Record> messages;
    Inbox() {
        vandor::net().message_received.connect(*this,
                                               [this](const engine::Record& m) { messages.push_back(m); });
    }
    int count(const std::string& type) const {
        int n = 0;
        for (auto& m : messages)
            if (engine::rec::s(m, "type") == type) ++n;
        return n;
    }
};

} // namespace screens

namespace screens {

// The account seeding of the test kit, under the names the screen tests use.
using testkit::seed_account;
using testkit::SeededCharacter;

// Draws the tree's frame, saves it under build/artifacts/ and checks that it holds a picture:
// more than min_colours colours in a sample of its pixels.
inline void shoot_frame(engine::Renderer& renderer, engine::SceneTree& tree, const std::string& name,
                        size_t min_colours = 40) {
    std::filesystem::create_directories(VANDOR_ARTIFACTS_DIR);
    renderer.draw_frame(tree);
    const std::string path = std::string(VANDOR_ARTIFACTS_DIR) + "/" + name;
    ASSERT_TRUE(renderer.save_png(path)) << path;
    engine::Image img = renderer.read_pixels();
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            colours.insert(img.get_pixel_rgba8(x, y));
    EXPECT_GT(colours.size(), min_colours) << name << " looks blank";
}

// Headless pictures of the screens, kept as build artefacts for people to look at; each must at
// least not be blank.
struct Screenshots : ::testing::Test {
    testkit::ServerFixture server;
    std::unique_ptr<ScreenHarness> h;
    std::unique_ptr<engine::Renderer> renderer;

    void SetUp() override {
        ASSERT_TRUE(server.start());
        h = std::make_unique<ScreenHarness>();
        renderer = engine::Renderer::create_headless(1280, 720);
        ASSERT_NE(renderer, nullptr);
        std::filesystem::create_directories(VANDOR_ARTIFACTS_DIR);
    }
    void TearDown() override {
        h.reset();
        renderer.reset();
    }

    // Draws the current frame, saves it and checks that it holds a picture.
    void shoot(const std::string& name) {
        h->frame();
        ASSERT_EQ(renderer->read_pixels().width(), 1280);
        shoot_frame(*renderer, *h->tree, name);
    }
    void open_connected_menu() {
        h->tree->set_meta("net_server_url", server.url());
        h->open(vandor::make_main_menu());
        ASSERT_TRUE(h->run_until([&] {
            auto* f = h->named<engine::Control>("Form");
            return f && f->is_visible_in_tree();
        }));
    }
};

} // namespace screens
