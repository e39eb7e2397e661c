/*
 * Builds raw SDL events, translates them into engine input events and checks the result, then
 * follows events into the held-input state and the scene tree. Translation takes the window size,
 * because touches arrive as fractions of the window. deliver() updates the shared input state and
 * also hands the event to the nodes, so one test checks both ends. The rest covers key names and
 * the limits of the mouse button mask.
 */
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/sdl_input.hpp"

#include <SDL2/SDL_events.h>
#include <cstring>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// SDL_Event is a union, so the whole of it is zeroed to give fields that a test leaves alone a
// known value. The type is set afterwards because the memset would erase it.
SDL_Event blank(Uint32 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

} // namespace

TEST(SdlInput, KeysTextAndMouseBecomeInputEvents) {
    SDL_Event key = blank(SDL_KEYDOWN);
    key.key.keysym.sym = SDLK_w;
    key.key.keysym.mod = KMOD_LSHIFT;
    key.key.repeat = 1;
    auto k = translate_sdl_event(key, { 800, 600 });
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->is_key(SDLK_w));
    EXPECT_TRUE(k->pressed && k->echo && k->shift());
    EXPECT_FALSE(k->is_key_press(SDLK_w)); // a repeat is not a fresh press

    SDL_Event text = blank(SDL_TEXTINPUT);
    std::strcpy(text.text.text, "ç");
    EXPECT_EQ(translate_sdl_event(text, { 800, 600 })->text, "ç");

    SDL_Event click = blank(SDL_MOUSEBUTTONDOWN);
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 10;
    click.button.y = 20;
    click.button.clicks = 2;
    auto c = translate_sdl_event(click, { 800, 600 });
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->is_mouse_press(MouseButton::Right));
    EXPECT_TRUE(c->double_click);
    EXPECT_EQ(c->position, Vec2(10, 20));

    // Mouse events that SDL synthesises from touches are dropped: the touch events carry them.
    click.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(translate_sdl_event(click, { 800, 600 }));
}

TEST(SdlInput, TouchIsInWindowPixelsWithItsFinger) {
    SDL_Event down = blank(SDL_FINGERDOWN);
    down.tfinger.fingerId = 1;
    down.tfinger.x = 0.5f;
    down.tfinger.y = 0.25f;
    auto t = translate_sdl_event(down, { 800, 600 });
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, InputEvent::Type::Touch);
    EXPECT_EQ(t->finger, 1);
    // SDL gives finger positions as fractions of the window: 0.5 * 800 = 400 and 0.25 * 600 = 150.
    EXPECT_EQ(t->position, Vec2(400, 150));

    SDL_Event move = blank(SDL_FINGERMOTION);
    move.tfinger.fingerId = 1;
    move.tfinger.dx = 0.1f;
    auto m = translate_sdl_event(move, { 800, 600 });
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, InputEvent::Type::TouchDrag);
    // Movement is scaled in the same way: 0.1 * 800 = 80.
    EXPECT_FLOAT_EQ(m->relative.x, 80);
}

TEST(InputState, DeliverTracksHeldInputAndReachesTheTree) {
    SceneTree tree;
    struct Listener : Node {
        int keys = 0;
        void unhandled_input(InputEvent& e) override {
            if (e.type == InputEvent::Type::Key) ++keys;
        }
    };
    auto* l = tree.root().add<Listener>();
    auto& s = input_state();
    // input_state() is shared by the whole process, so held input is cleared here and again at the
    // end to keep tests from affecting each other.
    s.release_all();
    auto down = InputEvent::key(SDLK_a, true);
    deliver(tree, down);
    EXPECT_TRUE(s.is_key_pressed(SDLK_a));
    auto press = InputEvent::mouse_button({ 3, 4 }, MouseButton::Left, true);
    deliver(tree, press);
    EXPECT_TRUE(s.is_mouse_pressed(MouseButton::Left));
    EXPECT_EQ(s.mouse_position(), Vec2(3, 4));
    auto up = InputEvent::key(SDLK_a, false);
    deliver(tree, up);
    EXPECT_FALSE(s.is_key_pressed(SDLK_a));
    // The press and the release both reach the node. The mouse press is not a key event and is not
    // counted.
    EXPECT_EQ(l->keys, 2);
    s.release_all();
    EXPECT_FALSE(s.is_mouse_pressed(MouseButton::Left));
}

TEST(Keys, NamesRoundTrip) {
    for (int32_t k : { int32_t(SDLK_w), int32_t(SDLK_SPACE), int32_t(SDLK_F1), int32_t(SDLK_ESCAPE) }) {
        std::string n = keys::name(k);
        EXPECT_FALSE(n.empty());
        EXPECT_EQ(keys::from_name(n), k) << n;
    }
    // Zero stands for no key in both directions: it has no name, and an unknown name gives zero.
    EXPECT_EQ(keys::name(0), "");
    EXPECT_EQ(keys::from_name("NoSuchKey"), 0);
}

TEST(InputState, ButtonsOutsideTheMaskAreNeverHeld) {
    InputState s;
    // A code past the 32-bit mask must not land on another button's bit.
    s.feed(InputEvent::mouse_button({}, MouseButton(33), true));
    s.feed(InputEvent::mouse_button({}, MouseButton(32), true));
    EXPECT_FALSE(s.is_mouse_pressed(MouseButton::Left));
    // Code 32 is the last one that fits the mask and must work. Code 33 is ignored, and None never
    // reads as held.
    EXPECT_TRUE(s.is_mouse_pressed(MouseButton(32)));
    EXPECT_FALSE(s.is_mouse_pressed(MouseButton::None));
    EXPECT_FALSE(s.is_mouse_pressed(MouseButton(33)));
}
