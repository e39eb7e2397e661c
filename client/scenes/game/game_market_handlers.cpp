// Server messages of the player market: the window's replies go to the open market window; an
// auto-delivery is applied exactly once, by the window when it is open and by the controller
// otherwise; notifications become battle-log lines whether the window is open or not.
#include "client/scenes/game/game_market_handlers.hpp"

#include "client/scenes/ui/trade/market_trades.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::RichTextLabel;

namespace {

// The market window: the node named MarketUI anywhere below the current screen.
MarketUI* market_window(const engine::Node& from) {
    engine::SceneTree* tree = from.tree();
    engine::Node* screen = tree ? tree->current_scene() : nullptr;
    auto* market = screen ? screen->find_child_as<MarketUI>("MarketUI", true) : nullptr;
    return market && !market->is_queued_for_deletion() ? market : nullptr;
}

std::string market_line(const std::string& message) {
    return fmt::sprintf("[color=#ffee99][Market][/color] %s", RichTextLabel::escape(message));
}

} // namespace

void MarketHandlers::register_into(MessageTable& table) {
    table.on("market_open_result", *this, &MarketHandlers::_route_to_market_ui);
    table.on("market_search_result", *this, &MarketHandlers::_route_to_market_ui);
    table.on("market_my_listings_result", *this, &MarketHandlers::_route_to_market_ui);
    table.on("market_result", *this, &MarketHandlers::_route_to_market_ui);
    table.on("market_auto_deliver", *this, &MarketHandlers::_on_market_auto_deliver);
    table.on("notification_push", *this, &MarketHandlers::_handle_notification_push);
    table.on("notification_backlog", *this, &MarketHandlers::_handle_notification_backlog);
}

void MarketHandlers::_route_to_market_ui(const Record& msg) {
    if (MarketUI* market = market_window(_ctx.node())) {
        market->handle_server_message(msg);
        return;
    }
    // A trade asked for by a window that has closed since still applies, once.
    if (rec::s(msg, "type") == "market_result" && market::has_pending(rec::s(msg, "request_id")))
        market::apply_result(_ctx.player(), msg);
}

void MarketHandlers::_on_market_auto_deliver(const Record& msg) {
    if (!_ctx.player()) {
        if (_early_deliveries.size() < MAX_EARLY_DELIVERIES) _early_deliveries.push_back(msg);
        return;
    }
    if (MarketUI* market = market_window(_ctx.node()))
        market->handle_server_message(msg);
    else
        _apply_market_auto_deliver(msg);
}

void MarketHandlers::apply_early_deliveries() {
    if (!_ctx.player()) return;
    std::vector<Record> waiting = std::move(_early_deliveries);
    _early_deliveries.clear();
    for (const Record& msg : waiting)
        _on_market_auto_deliver(msg);
}

void MarketHandlers::_apply_market_auto_deliver(const Record& msg) {
    if (Player* p = _ctx.player()) apply_market_delivery(*p, msg);
}

void MarketHandlers::_handle_notification_push(const Record& msg) {
    const std::string kind = rec::s(msg, "kind");
    const std::string message = rec::s(msg, "message");
    battle_log(market_line(message));
    events().market_notification.emit(kind, message, rec::obj(msg, "payload"));
    if (market_window(_ctx.node())) events().market_state_refresh.emit();
}

void MarketHandlers::_handle_notification_backlog(const Record& msg) {
    const Record& list = rec::list(msg, "notifications");
    if (list.empty()) return;
    battle_log(fmt::sprintf("[color=#aaddff]Você tem %d notificações pendentes do mercado[/color]",
                            int(list.size())));
    for (const Record& n : list)
        if (n.is_object()) battle_log(market_line(rec::s(n, "message")));
}

} // namespace vandor
