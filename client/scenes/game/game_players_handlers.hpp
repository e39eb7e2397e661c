#pragma once
// PlayersHandlers: the other players in view: arrival, moves, facing, leaving, bodies, hit points and skulls.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class PlayersHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit PlayersHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_player_spawn(const Record& msg);
    void _on_player_moved(const Record& msg);
    void _on_player_turned(const Record& msg);
    void _on_player_despawn(const Record& msg);
    void _on_player_dead_body(const Record& msg);
    void _on_player_hp_changed(const Record& msg);
    void _on_skull_update(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
