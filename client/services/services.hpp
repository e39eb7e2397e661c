#pragma once
// The global services, each reached by one accessor. Services::create() makes them before the
// first screen in the order they need one another: the event bus, the content tables (read),
// the settings (read and applied to the window and the buses), the sound and the transport.
// An accessor used before create() makes its service on the spot the same way, so a test of
// one screen needs no set-up; reset_for_tests() ends them all.
//
// attach(tree) puts the node "Services" first under the tree's root: each frame, before the
// screens, it runs the transport's update with the frame's game time and the music fades with
// real time. Without it (unit tests), call net().update(delta) yourself.

namespace engine {
class SceneTree;
}

namespace vandor {

class Events;
class GameData;
class GameSettings;
class NetworkManager;
class SoundManager;

class Services {
public:
    static void create();
    static void attach(engine::SceneTree& tree);
    // Ends every service, the transport first and the event bus last (the application's end).
    static void shutdown();
    // The same, for tests between cases.
    static void reset_for_tests() { shutdown(); }
};

Events& events();
GameData& game_data();
GameSettings& settings();
NetworkManager& net();
SoundManager& sound();

} // namespace vandor
