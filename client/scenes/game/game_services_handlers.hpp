#pragma once
// ServicesHandlers: the NPC services' replies: the shop, the bank and the transporter, each to its open
// window or, with the window closed, applied or logged here.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

#include <string>

namespace vandor {

class ServicesHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit ServicesHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_buy_ok(const Record& msg);
    void _on_buy_denied(const Record& msg);
    void _on_sell_ok(const Record& msg);
    void _on_sell_denied(const Record& msg);
    void _on_bank_state(const Record& msg);
    void _on_bank_ok(const Record& msg);
    void _on_bank_item_ok(const Record& msg);
    void _on_bank_denied(const Record& msg);
    void _on_teleport_ok(const Record& msg);
    void _on_teleport_denied(const Record& msg);
    // The text of a travel refusal when no transport window is open; other codes as sent.
    static std::string _teleport_reason_pt(const std::string& reason);

    GameContext& _ctx;
};

} // namespace vandor
