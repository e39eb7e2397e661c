/*
 * Declares the receiver for the server's monster messages, with a private handler for each kind of
 * event and register_into taking the table they belong in. The GameContext is kept by reference,
 * not copied, so it must outlive this object.
 */
#pragma once
// MonstersHandlers: the monsters: arrival, moves, hit points, deaths, respawns and taming.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class MonstersHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit MonstersHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_monster_spawn(const Record& msg);
    void _on_monster_move(const Record& msg);
    void _on_monster_hp(const Record& msg);
    void _on_monster_die(const Record& msg);
    void _on_monster_despawn(const Record& msg);
    void _on_monster_respawn(const Record& msg);
    void _on_monster_tamed(const Record& msg);
    void _on_monster_tame_failed(const Record& msg);
    void _on_companion_died(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
