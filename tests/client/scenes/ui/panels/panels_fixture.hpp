#pragma once
// The maps and panels under test: the entity fixture's grass map (a world with its interface
// layer and the local player, a loopback server recording what the client sends), a 1280 x 720
// viewport, and the pointer and touches the way a player gives them: pushed through the tree,
// at window points or at points of a control. Headless screenshots go to build/artifacts/.

#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/entity_fixture.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "engine/input/touch_screen.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/label.hpp"
#include "support/tree_query.hpp"
#include "support/world_probe.hpp"

#include <functional>

namespace panels_test {

using namespace entity_test;
using engine::Control;
using engine::InputEvent;
using engine::MouseButton;
using engine::Vec2;

class PanelsFixture : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        vandor::ExpandedMap::reset_shared_cache();
        engine::viewport().set_size({ 1280, 720 });
    }
    void TearDown() override {
        engine::touch_screen::set_override(std::nullopt);
        EntityFixture::TearDown();
        vandor::ExpandedMap::reset_shared_cache();
    }

    vandor::GameUI* ui() const { return vandor::WorldProbe(world).game_ui(); }
    vandor::SidePanel* side() const { return ui()->side_panel(); }
    vandor::MiniMap* minimap() const { return ui()->minimap(); }

    static Vec2 centre(const Control* c) { return c->screen_transform().xform(c->size() * 0.5f); }
    static Vec2 at(const Control* c, Vec2 local) { return c->screen_transform().xform(local); }
    // A press and release of a button at a window point, a frame after each.
    void press_at(Vec2 p, MouseButton b = MouseButton::Left) {
        push(InputEvent::mouse_motion(p));
        push(InputEvent::mouse_button(p, b, true));
        frame();
        push(InputEvent::mouse_button(p, b, false));
        frame();
    }
    void press(const Control* c, MouseButton b = MouseButton::Left) {
        ASSERT_NE(c, nullptr);
        // Where the control is now: what changed in this frame is laid out first, as before an event.
        engine::GuiRoot::of(*tree).update_layout();
        ASSERT_TRUE(c->is_visible_in_tree()) << c->name() << " is hidden";
        press_at(centre(c), b);
    }
    void move_to(Vec2 p, uint32_t mask = 0) { push(InputEvent::mouse_motion(p, {}, mask)); }
    void wheel(const Control* c, float dy) { push(InputEvent::mouse_wheel(centre(c), { 0, dy })); }

    template <class T> std::vector<T*> all(engine::Node* from = nullptr) {
        return testkit::all<T>(from ? from : &tree->root());
    }
    // The one button or label with this text below `from`.
    template <class T = engine::Button> T* find_text(const std::string& text, engine::Node* from = nullptr) {
        return testkit::the_one<T>(
            from ? from : &tree->root(),
            [&](T* c) { return c->text() == text && !c->is_queued_for_deletion(); },
            "two controls read \"" + text + "\"");
    }
    engine::Button* button(const std::string& text, engine::Node* from = nullptr) {
        return find_text<engine::Button>(text, from);
    }
    engine::Label* label(const std::string& text, engine::Node* from = nullptr) {
        return find_text<engine::Label>(text, from);
    }

    vandor::Enemy* spawn_monster(int id, Vec2i tile, int hp = 30, int max_hp = 30,
                                 const std::string& type = "rat") {
        world->spawn_server_monster(Record { { "id", id },
                                             { "mtype", type },
                                             { "x", tile.x },
                                             { "y", tile.y },
                                             { "hp", hp },
                                             { "max_hp", max_hp } });
        return world->get_server_monster(id);
    }
    vandor::RemotePlayer* spawn_player(int id, Vec2i tile, const std::string& name, int hp = 100,
                                       int max_hp = 100) {
        world->spawn_remote_player(Record { { "id", id },
                                            { "name", name },
                                            { "class", "paladin" },
                                            { "x", tile.x },
                                            { "y", tile.y },
                                            { "hp", hp },
                                            { "max_hp", max_hp } });
        return world->get_remote_player(id);
    }
    void set_party(Record state) {
        vandor::events().party_state = state;
        vandor::events().party_updated.emit(vandor::events().party_state);
    }
    void run(double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i)
            frame();
    }

    // Draws a frame of the whole viewport, saves it and checks it is not blank.
    void shoot_ui(const std::string& name, size_t min_colours = 20) {
        if (!renderer) {
            renderer = engine::Renderer::create_headless(1280, 720);
            ASSERT_NE(renderer, nullptr);
            engine::viewport().set_pixel_size({ 1280, 720 });
        }
        frame();
        renderer->draw_frame(*tree);
        EXPECT_GT(save_screenshot(*renderer, name, 3), min_colours) << name << " looks blank";
    }
};

} // namespace panels_test
