#pragma once
// GameContext: what the families of server-message handlers are given of the game screen. Each
// family (game_<family>_handlers.hpp) is a small class holding a reference to it and registering
// its types into the controller's MessageTable with register_into(); the controller owns the
// families and the context (GameHandlers, game_handlers.hpp).
//
// The context reads the controller's shared state (the current world, whether it is built, the
// local player and its id) and passes on the few things a family asks of the controller: holding
// back what arrives while a world is built, placing bodies, and the death and switch steps.

#include "engine/core/record.hpp"

#include <string>
#include <string_view>

namespace engine {
class Node;
class SceneTree;
} // namespace engine

namespace vandor {

class Game;
class Player;
class World;

class GameContext {
public:
    using Record = engine::Record;

    explicit GameContext(Game& game)
        : _game(game) {}
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The controller's node: its tree and its groups.
    engine::Node& node() const;
    engine::SceneTree* tree() const;

    // The current world; null before the first load and during one.
    World* world() const;
    // A world exists and finished its build.
    bool world_is_ready() const;
    // A map change, floor change or respawn is under way.
    bool map_changing() const;
    // The local player of the current world; null without one.
    Player* player() const;
    // The local character's id; -1 without one.
    int own_id() const;
    // The current world's floor; 0 without a world.
    int current_floor() const;
    // The message names a floor and a world shows another one.
    bool is_for_other_floor(const Record& msg) const;
    // The first member of a node group that is a T and is not being freed: an open service
    // window, the pile inspector. Null when none.
    template <class T> T* service_window(std::string_view group) const;

    // What arrives while a world is built, held for it (each list bounded).
    void hold_player_spawn(const Record& msg);
    void hold_dead_body(const Record& body);
    void hold_ground_item_spawn(const Record& msg);
    void hold_ground_item_remove(const Record& msg);

    // Bodies and deaths.
    void spawn_dead_body_at(const std::string& cls, int tile_x, int tile_y);
    void spawn_player_dead_body(engine::Node* player);
    void clear_backpack_on_death();
    void clear_all_inventory_on_death();
    void player_died();
    // skull_locked: the server turned down a switch, when one waits for its answer.
    void refuse_awaited_switch(const std::string& reason);

    // The controller itself, for the arrival family, which drives its loads and its ways out.
    Game& controller() const { return _game; }

private:
    Game& _game;
};

} // namespace vandor
