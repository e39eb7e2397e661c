#pragma once
// A headless interface over fresh global services (the shipped content, a fresh user folder): a tree with an
// interface layer on an 800x600 viewport, controls found by their text, and input the way a player gives it
// (clicks at a control's centre, key presses), one frame after each event.

#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "client/services/services_fixture.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "support/tree_query.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace settings_ui_test {

class WindowScene : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The shipped content, for the real fonts: text measures as a player sees it.
        ASSERT_TRUE(engine::files::init({ VANDOR_SOURCE_DIR, user().string() }));
        engine::reset_viewport();
        engine::viewport().set_size({ 800, 600 });
        tree = std::make_unique<engine::SceneTree>();
        layer = tree->root().add<engine::CanvasLayer>("Ui");
        layer->set_layer(10);
        // The opener: a screen that fills the viewport.
        screen = layer->add<engine::Control>("Screen");
        screen->set_full_rect();
        screen->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    void TearDown() override {
        tree.reset();
        engine::reset_viewport();
        ServicesFixture::TearDown();
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            tree->step(1.0 / 60.0);
    }
    engine::InputEvent push(engine::InputEvent e) {
        tree->push_input(e);
        frame();
        return e;
    }
    static engine::Vec2 centre(const engine::Control* c) {
        return c->screen_transform().xform(c->size() * 0.5f);
    }
    static engine::Vec2 at(const engine::Control* c, engine::Vec2 local) {
        return c->screen_transform().xform(local);
    }
    void click_at(engine::Vec2 p) {
        push(engine::InputEvent::mouse_motion(p));
        push(engine::InputEvent::mouse_button(p, engine::MouseButton::Left, true));
        push(engine::InputEvent::mouse_button(p, engine::MouseButton::Left, false));
    }
    static bool encloses(engine::Rect2 outer, engine::Rect2 inner) {
        return inner.position.x >= outer.position.x && inner.position.y >= outer.position.y &&
               inner.end().x <= outer.end().x && inner.end().y <= outer.end().y;
    }
    // Turns the wheel over the scrolling list that holds `c` until `c` is wholly in view.
    void reveal(const engine::Control* c) {
        for (engine::Control* p = c->parent_control(); p; p = p->parent_control()) {
            auto* scroll = dynamic_cast<engine::ScrollContainer*>(p);
            if (!scroll) continue;
            for (int turns = 0; turns < 50 && !encloses(scroll->global_rect(), c->global_rect()); ++turns) {
                const bool below = c->global_rect().end().y > scroll->global_rect().end().y;
                push(engine::InputEvent::mouse_wheel(centre(scroll), { 0, below ? -1.0f : 1.0f }));
            }
            ASSERT_TRUE(encloses(scroll->global_rect(), c->global_rect()))
                << c->name() << " cannot be scrolled into view";
        }
    }
    void click(const engine::Control* c) {
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->is_visible_in_tree()) << c->name() << " is not shown";
        reveal(c);
        click_at(centre(c));
    }
    // Press and release; returns the press as it was delivered (handled or not).
    engine::InputEvent key(int32_t code, uint16_t mods = 0) {
        auto e = push(engine::InputEvent::key(code, true, mods));
        push(engine::InputEvent::key(code, false, mods));
        return e;
    }
    engine::InputEvent key_repeat(int32_t code) { return push(engine::InputEvent::key(code, true, 0, true)); }

    template <class T> std::vector<T*> all(engine::Node* from = nullptr) {
        return testkit::all<T>(from ? from : &tree->root());
    }
    // The one button or label with this text below `from` (the whole tree by default).
    template <class T = engine::Button> T* find_text(const std::string& text, engine::Node* from = nullptr) {
        return testkit::the_one<T>(
            from ? from : &tree->root(), [&](T* c) { return c->text() == text; },
            "two controls read \"" + text + "\"");
    }
    engine::Label* label(const std::string& text, engine::Node* from = nullptr) {
        return find_text<engine::Label>(text, from);
    }
    engine::Button* button(const std::string& text, engine::Node* from = nullptr) {
        return find_text<engine::Button>(text, from);
    }

    std::unique_ptr<engine::SceneTree> tree;
    engine::CanvasLayer* layer { nullptr };
    engine::Control* screen { nullptr };
};

} // namespace settings_ui_test
