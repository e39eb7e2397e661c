/*
 * Holds the five services in one static and hands out references to them. An accessor makes its
 * service when the slot is empty, so create() is just the accessors called in order of need.
 * shutdown() empties the slots: references taken earlier then dangle, and the next accessor call
 * makes a new service.
 */
#include "client/services/services.hpp"

#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/sound_manager.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <memory>

namespace vandor {

namespace {

// Declared in creation order. Members are destroyed in reverse, so even without shutdown() the
// transport goes first and the event bus last.
struct Globals {
    std::unique_ptr<Events> events;
    std::unique_ptr<GameData> game_data;
    std::unique_ptr<GameSettings> settings;
    std::unique_ptr<SoundManager> sound;
    std::unique_ptr<NetworkManager> net;
};

Globals& globals() {
    static Globals g;
    return g;
}

// Drives the services' per-frame work from inside the tree's frame.
class ServicesNode : public engine::Node {
public:
    ServicesNode()
        : Node("Services") {}

protected:
    void process(double delta) override {
        net().update(delta);
        // A node outside a tree has no real delta to ask for and falls back to the frame's own.
        sound().update(tree() ? tree()->last_real_delta() : delta);
    }
};

} // namespace

Events& events() {
    Globals& g = globals();
    if (!g.events) g.events = std::make_unique<Events>();
    return *g.events;
}

GameData& game_data() {
    Globals& g = globals();
    if (!g.game_data) {
        g.game_data = std::make_unique<GameData>();
        // The slot is filled before loading starts, so a game_data() call made during the load
        // gets this object and does not begin another.
        g.game_data->load();
    }
    return *g.game_data;
}

GameSettings& settings() {
    Globals& g = globals();
    if (!g.settings) {
        g.settings = std::make_unique<GameSettings>(events());
        g.settings->start();
    }
    return *g.settings;
}

SoundManager& sound() {
    Globals& g = globals();
    if (!g.sound) g.sound = std::make_unique<SoundManager>();
    return *g.sound;
}

NetworkManager& net() {
    Globals& g = globals();
    if (!g.net) g.net = std::make_unique<NetworkManager>();
    return *g.net;
}

void Services::create() {
    events();
    game_data();
    settings();
    sound();
    net();
}

void Services::attach(engine::SceneTree& tree) {
    engine::Node& root = tree.root();
    // A second attach to the same tree does nothing; two such nodes would update the transport
    // twice a frame.
    if (root.find_child("Services")) return;
    engine::Node* node = root.add_child(std::make_unique<ServicesNode>());
    root.move_child(node, 0);
}

void Services::shutdown() {
    Globals& g = globals();
    g.net.reset();
    g.sound.reset();
    g.settings.reset();
    g.game_data.reset();
    g.events.reset();
}

} // namespace vandor
