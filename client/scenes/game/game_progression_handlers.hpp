#pragma once
// ProgressionHandlers: progression: skill training, experience and gold from kills, the server's equipment
// totals.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class ProgressionHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit ProgressionHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_skill_update(const Record& msg);
    void _on_xp_gained(const Record& msg);
    void _on_equip_stats_update(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
