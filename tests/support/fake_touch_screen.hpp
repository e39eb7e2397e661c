#pragma once
// A touch screen for tests. While one lives the device reports a touch screen (the touch layer
// builds its controls), and its fingers go the way a phone's do: as SDL finger events, through the
// engine's own translation, into the tree's input. Window points are pixels of `window_size`.

#include "engine/core/math.hpp"

namespace engine {
class SceneTree;
}

namespace testkit {

class FakeTouchScreen {
public:
    explicit FakeTouchScreen(engine::Vec2 window_size = { 1280, 720 });
    ~FakeTouchScreen();
    FakeTouchScreen(const FakeTouchScreen&) = delete;
    FakeTouchScreen& operator=(const FakeTouchScreen&) = delete;

    // Each returns whether the interface took the event.
    bool down(engine::SceneTree& tree, int finger, engine::Vec2 at);
    bool move(engine::SceneTree& tree, int finger, engine::Vec2 to);
    bool up(engine::SceneTree& tree, int finger, engine::Vec2 at);
    // The window loses focus: whatever is held is let go without an event.
    void focus_lost();

private:
    bool send(engine::SceneTree& tree, unsigned type, int finger, engine::Vec2 at, engine::Vec2 delta);

    engine::Vec2 _window;
    engine::Vec2 _last[16];
};

} // namespace testkit
