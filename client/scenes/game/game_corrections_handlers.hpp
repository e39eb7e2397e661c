#pragma once
// CorrectionsHandlers: the server's corrections of the local player: step acknowledgements, authoritative
// positions, hit points and mana, spawn protection.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class CorrectionsHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit CorrectionsHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_player_move_ack(const Record& msg);
    void _on_player_pos_auth(const Record& msg);
    void _on_player_correct(const Record& msg);
    void _on_hp_correction(const Record& msg);
    void _on_mp_correction(const Record& msg);
    void _on_spawn_protection(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
