#pragma once
// A headless interface under test: a tree with an interface layer, a fixed viewport, and input
// the way a person gives it (clicks at points, keys, typed text), one frame after each.

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui_root.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <string>

namespace ui_test {

struct UiFixture : ::testing::Test {
    UiFixture() {
        engine::reset_viewport();
        engine::viewport().set_size({ 800, 600 });
        layer = tree.root().add<engine::CanvasLayer>("Ui");
        layer->set_layer(10);
    }

    template <class T, class... A> T* add(A&&... args) { return layer->add<T>(std::forward<A>(args)...); }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            tree.step(1.0 / 60.0);
    }
    engine::GuiRoot& gui() { return engine::GuiRoot::of(tree); }

    engine::InputEvent push(engine::InputEvent e) {
        tree.push_input(e);
        frame();
        return e;
    }
    engine::InputEvent move(engine::Vec2 p, uint32_t mask = 0) {
        engine::Vec2 rel = p - _last;
        _last = p;
        return push(engine::InputEvent::mouse_motion(p, rel, mask));
    }
    engine::InputEvent press(engine::Vec2 p, engine::MouseButton b = engine::MouseButton::Left) {
        move(p);
        return push(engine::InputEvent::mouse_button(p, b, true));
    }
    engine::InputEvent release(engine::Vec2 p, engine::MouseButton b = engine::MouseButton::Left) {
        return push(engine::InputEvent::mouse_button(p, b, false));
    }
    // Press and release; returns the release event (handled or not).
    bool click(engine::Vec2 p, engine::MouseButton b = engine::MouseButton::Left) {
        bool a = press(p, b).handled;
        bool r = release(p, b).handled;
        return a || r;
    }
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 4) {
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from.lerp(to, float(i) / float(steps)), 1);
        release(to);
    }
    engine::InputEvent key(int32_t code, uint16_t mods = 0) {
        auto e = push(engine::InputEvent::key(code, true, mods));
        push(engine::InputEvent::key(code, false, mods));
        return e;
    }
    engine::InputEvent type(const std::string& text) { return push(engine::InputEvent::text_input(text)); }

    // The centre of a control in window pixels.
    static engine::Vec2 centre(const engine::Control* c) {
        return c->screen_transform().xform(c->size() * 0.5f);
    }
    static engine::Vec2 at(const engine::Control* c, engine::Vec2 local) {
        return c->screen_transform().xform(local);
    }

    engine::SceneTree tree;
    engine::CanvasLayer* layer { nullptr };

private:
    engine::Vec2 _last;
};

// Records what reaches the world after the interface.
struct WorldProbe : engine::Node {
    using engine::Node::Node;
    void unhandled_input(engine::InputEvent& e) override {
        if (e.type == engine::InputEvent::Type::MouseButton && e.pressed) ++presses;
        if (e.type == engine::InputEvent::Type::Key && e.pressed) ++keys;
    }
    int presses { 0 };
    int keys { 0 };
};

} // namespace ui_test
