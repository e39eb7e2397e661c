#pragma once
// PlayerDeath: the local player's death. The death screen shows at once and the world stands
// still behind it a moment later, unless the player respawned meanwhile; what the server says
// the player dropped leaves the backpack (or the whole inventory).

#include "engine/core/task.hpp"

namespace engine {
class Node;
} // namespace engine

namespace vandor {

class GameContext;
class GameSaver;

class PlayerDeath {
public:
    static constexpr double DEATH_FREEZE_DELAY = 0.6;

    // `host`: the controller's node, whose task the wait is.
    PlayerDeath(engine::Node& host, GameContext& ctx, GameSaver& saver)
        : _host(host)
        , _ctx(ctx)
        , _saver(saver) {}
    PlayerDeath(const PlayerDeath&) = delete;
    PlayerDeath& operator=(const PlayerDeath&) = delete;

    void _on_player_died();
    void _clear_backpack_on_death();
    void _clear_all_inventory_on_death();
    // The respawn began: a freeze still to come does not happen.
    void mark_respawned() { _player_respawned = true; }

private:
    engine::Task _death_wait();

    engine::Node& _host;
    GameContext& _ctx;
    GameSaver& _saver;
    bool _player_respawned { false }; // the local player respawned since the last death
};

} // namespace vandor
