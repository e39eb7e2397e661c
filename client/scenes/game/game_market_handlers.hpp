#pragma once
// MarketHandlers: the player market: replies to the open market window, auto-deliveries applied exactly once,
// notifications as battle-log lines.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

#include <vector>

namespace vandor {

class MarketHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit MarketHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);
    // Deliveries that came before the local player was placed (the server hands over what was
    // claimed while the character was away right behind world_enter); applied once it stands.
    static constexpr size_t MAX_EARLY_DELIVERIES = 64;
    void apply_early_deliveries();

private:
    void _route_to_market_ui(const Record& msg);
    void _on_market_auto_deliver(const Record& msg);
    void _apply_market_auto_deliver(const Record& msg);
    void _handle_notification_push(const Record& msg);
    void _handle_notification_backlog(const Record& msg);
    std::vector<Record> _early_deliveries;

    GameContext& _ctx;
};

} // namespace vandor
