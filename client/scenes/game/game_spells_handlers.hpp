#pragma once
// SpellsHandlers: spells and buffs: other casters' effects, buffs applied and expired, ground effects and
// spell walls.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class SpellsHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit SpellsHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_zone_effect(const Record& msg);
    void _on_buff_applied(const Record& msg);
    void _on_buff_expired(const Record& msg);
    void _on_ground_dot_placed(const Record& msg);
    void _on_wall_placed(const Record& msg);
    void _on_wall_removed(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
