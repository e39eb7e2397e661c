#pragma once
// CombatHandlers: fighting and dying: hits, damage over time, stuns, the kill feed, the local character's
// deaths, skull and status notices.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class Player;

class CombatHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit CombatHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_monster_attack(const Record& msg);
    void _on_pvp_hit(const Record& msg);
    void _on_dot_tick(const Record& msg);
    void _on_pvp_stun(const Record& msg);
    void _on_pvp_kill_feed(const Record& msg);
    void _on_pvp_killed(const Record& msg);
    void _on_player_killed_by_monster(const Record& msg);
    void _on_skull_locked(const Record& msg);
    void _on_status_timers_update(const Record& msg);
    // A hit on the local player: its hit points, then what a shield or mana absorbed.
    void _apply_own_hit(Player* player, const Record& msg);
    // The body of the local character where a kill report puts it.
    void _place_own_death_body(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
