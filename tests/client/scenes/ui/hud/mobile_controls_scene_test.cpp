// The touch controls in a world's interface layer: none without a touch screen; placed and sized
// by the two scales; the joystick driven by fingers through the engine's SDL translation (one
// finger each: a second finger on the attack button does not take over the stick), by the left
// mouse button with the touch layer forced on, and letting go whenever its finger cannot lift on
// it (a lift elsewhere, hidden by the chat, the window's focus lost, a scale change).
#include "client/scenes/ui/hud/mobile_controls.hpp"
#include "client/scenes/ui/hud/mobile_joystick.hpp"
#include "client/scenes/ui/panels/panels_fixture.hpp"
#include "client/services/game_settings.hpp"
#include "engine/ui/panel.hpp"
#include "support/fake_touch_screen.hpp"
#include "support/maps_probes.hpp"

using namespace vandor;
using namespace panels_test;

namespace {

class TouchControls : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        events().mobile_move_dir.connect(*tree->current_scene(), [this](Vec2i d) { dirs.push_back(d); });
        events().mobile_attack_pressed.connect(*tree->current_scene(), [this] { ++attacks; });
    }
    void build() {
        grass();
        frame();
        engine::GuiRoot::of(*tree).update_layout();
    }
    MobileControls* layer() const { return ui()->mobile_controls(); }
    MobileJoystick* stick() const { return layer()->joystick(); }
    Vec2 stick_centre() const { return centre(stick()); }
    engine::Rect2 rect(const Control* c) const { return c->global_rect(); }

    std::vector<Vec2i> dirs;
    int attacks = 0;
};

} // namespace

TEST_F(TouchControls, WithoutATouchScreenTheLayerStaysEmpty) {
    engine::touch_screen::set_override(false);
    build();
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->child_count(), 0u);
    EXPECT_EQ(layer()->layer(), MobileControls::LAYER);
    events().touch_ui_scale_changed.emit(2.0);
    events().hotbar_scale_changed.emit(1.6);
    EXPECT_EQ(layer()->child_count(), 0u);
    EXPECT_EQ(ui()->child(0), layer()) << "the first child of the interface layer";
}

TEST_F(TouchControls, PlacedAndSizedByTheTwoScales) {
    testkit::FakeTouchScreen screen;
    build();
    ASSERT_NE(stick(), nullptr);
    EXPECT_EQ(rect(stick()), (engine::Rect2 { 78, 590, 120, 120 }));
    EXPECT_EQ(stick()->knob()->size(), (Vec2 { 50, 50 }));
    EXPECT_EQ(stick()->knob()->position(), (Vec2 { 35, 35 }));
    EXPECT_EQ(rect(layer()->action_bar()), (engine::Rect2 { 986, 598, 112, 112 }));
    EXPECT_EQ(rect(layer()->attack_button()), (engine::Rect2 { 986, 598, 112, 112 }));
    EXPECT_EQ(layer()->attack_button()->theme_constant("icon_max_width"), 80);

    settings().set_hotbar_scale(1.6);
    engine::GuiRoot::of(*tree).update_layout();
    // The 1.6 bar (98 px wide) is drawn at 1.06 to fit the 720 px screen: 67 px wide.
    EXPECT_EQ(rect(stick()).position.x, 81.0f) << "clear of the hotkey bar as it is drawn";
    engine::viewport().set_size({ 1280, 1100 });
    engine::GuiRoot::of(*tree).update_layout();
    EXPECT_EQ(rect(stick()).position.x, 112.0f) << "clear of a hotkey bar 98 px wide on a screen it fits";
    engine::viewport().set_size({ 1280, 720 });
    engine::GuiRoot::of(*tree).update_layout();

    // A scale change while the knob is held stops the character first.
    testkit::FakeTouchScreen& fingers = screen;
    fingers.down(*tree, 0, stick_centre() + Vec2 { 30, 0 });
    ASSERT_EQ(dirs, (std::vector<Vec2i> { { 1, 0 } }));
    settings().set_touch_ui_scale(2.0);
    engine::GuiRoot::of(*tree).update_layout();
    EXPECT_EQ(dirs, (std::vector<Vec2i> { { 1, 0 }, { 0, 0 } }));
    EXPECT_EQ(MobileJoystickProbe::active_touch_idx(*stick()), -1);
    EXPECT_EQ(rect(stick()), (engine::Rect2 { 81, 470, 240, 240 }));
    EXPECT_EQ(stick()->knob()->size(), (Vec2 { 100, 100 }));
    EXPECT_EQ(rect(layer()->action_bar()), (engine::Rect2 { 874, 486, 224, 224 }));
    EXPECT_EQ(layer()->attack_button()->theme_constant("icon_max_width"), 192);
    fingers.up(*tree, 0, stick_centre());
    EXPECT_EQ(dirs.size(), 2u);
}

TEST_F(TouchControls, EachFingerKeepsItsOwnControl) {
    testkit::FakeTouchScreen fingers;
    build();
    const Vec2 c = stick_centre();
    fingers.down(*tree, 0, c + Vec2 { 10, 0 }); // 10 / 35: inside the dead zone
    EXPECT_TRUE(dirs.empty());
    fingers.move(*tree, 0, c + Vec2 { 11, 0 });
    fingers.move(*tree, 0, c + Vec2 { 50, 0 });
    fingers.move(*tree, 0, c + Vec2 { 50, 20 }); // still within the first sector
    EXPECT_EQ(dirs, (std::vector<Vec2i> { { 1, 0 } }));
    const Vec2 edge = MobileJoystickProbe::base_pos(*stick()) + Vec2 { 50, 20 }.normalized() * 35.0f;
    EXPECT_NEAR(stick()->knob()->position().distance_to(edge), 0.0f, 0.01f)
        << "held on the edge of its travel";

    // A second finger on the attack button, while the first keeps dragging the stick.
    const Vec2 attack = centre(layer()->attack_button());
    fingers.down(*tree, 1, attack);
    fingers.move(*tree, 0, c + Vec2 { 50, 50 });
    fingers.move(*tree, 1, attack + Vec2 { 3, 2 });
    fingers.move(*tree, 0, c + Vec2 { 0, 60 });
    EXPECT_EQ(dirs, (std::vector<Vec2i> { { 1, 0 }, { 1, 1 }, { 0, 1 } }))
        << "the button's finger moved no stick";
    fingers.up(*tree, 1, attack + Vec2 { 3, 2 });
    EXPECT_EQ(attacks, 1);
    // A third finger on the stick changes nothing while the first holds it.
    fingers.down(*tree, 2, c + Vec2 { -40, 0 });
    fingers.move(*tree, 2, c + Vec2 { -50, 0 });
    fingers.up(*tree, 2, c + Vec2 { -50, 0 });
    EXPECT_EQ(dirs.back(), (Vec2i { 0, 1 }));
    // The first finger slides off the stick and lifts over the world: the character stops.
    fingers.move(*tree, 0, { 640, 200 });
    fingers.up(*tree, 0, { 640, 200 });
    EXPECT_EQ(dirs.back(), (Vec2i { 0, 0 }));
    EXPECT_EQ(stick()->knob()->position(), MobileJoystickProbe::base_pos(*stick()));
    const size_t n = dirs.size();
    // A new touch is needed after the lift; a drag alone moves nothing.
    fingers.move(*tree, 0, c + Vec2 { 40, 0 });
    EXPECT_EQ(dirs.size(), n);
    fingers.down(*tree, 3, c + Vec2 { -30, 0 });
    EXPECT_EQ(dirs.back(), (Vec2i { -1, 0 }));
    fingers.up(*tree, 3, c);
    EXPECT_EQ(dirs.back(), (Vec2i { 0, 0 }));
}

TEST_F(TouchControls, TheStickLetsGoWhenHiddenAndWhenTheWindowLosesFocus) {
    testkit::FakeTouchScreen fingers;
    build();
    const Vec2 c = stick_centre();
    fingers.down(*tree, 0, c + Vec2 { 0, -30 });
    ASSERT_EQ(dirs.back(), (Vec2i { 0, -1 }));
    stick()->hide(); // the chat input opens
    EXPECT_EQ(dirs.back(), (Vec2i { 0, 0 }));
    fingers.move(*tree, 0, c + Vec2 { 30, 0 });
    fingers.up(*tree, 0, c);
    stick()->show();
    EXPECT_EQ(dirs, (std::vector<Vec2i> { { 0, -1 }, { 0, 0 } }));

    fingers.down(*tree, 4, c + Vec2 { 30, 30 });
    ASSERT_EQ(dirs.back(), (Vec2i { 1, 1 }));
    fingers.focus_lost();
    EXPECT_EQ(dirs.back(), (Vec2i { 0, 0 }));
    EXPECT_EQ(MobileJoystickProbe::active_touch_idx(*stick()), -1);
}

TEST_F(TouchControls, WithTheLayerForcedOnTheLeftButtonDrivesTheStick) {
    engine::touch_screen::set_override(true); // the development switch
    build();
    const Vec2 c = stick_centre();
    push(InputEvent::mouse_motion(c + Vec2 { 20, 0 }));
    push(InputEvent::mouse_button(c + Vec2 { 20, 0 }, MouseButton::Left, true));
    EXPECT_EQ(MobileJoystickProbe::active_touch_idx(*stick()), 0);
    EXPECT_EQ(dirs.back(), (Vec2i { 1, 0 }));
    push(InputEvent::mouse_motion(c + Vec2 { -300, 0 }, {}, 1)); // far outside: still the stick's
    EXPECT_EQ(dirs.back(), (Vec2i { -1, 0 }));
    push(InputEvent::mouse_button(c + Vec2 { -300, 0 }, MouseButton::Left, false));
    EXPECT_EQ(dirs.back(), (Vec2i { 0, 0 }));
    press(layer()->attack_button());
    EXPECT_EQ(attacks, 1);
}
