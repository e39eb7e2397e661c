// Server messages of the player market: the window's replies go to the open market window; an
// auto-delivery is applied exactly once, by the window when it is open and by the controller
// otherwise; notifications become battle-log lines whether the window is open or not.
#include "client/scenes/entities/backpack_changes.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/market_trades.hpp"
#include "client/scenes/ui/market_ui.hpp"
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

void Game::_register_market_handlers() {
    _messages.on("market_open_result", *this, &Game::_route_to_market_ui);
    _messages.on("market_search_result", *this, &Game::_route_to_market_ui);
    _messages.on("market_my_listings_result", *this, &Game::_route_to_market_ui);
    _messages.on("market_result", *this, &Game::_route_to_market_ui);
    _messages.on("market_auto_deliver", *this, &Game::_on_market_auto_deliver);
    _messages.on("notification_push", *this, &Game::_handle_notification_push);
    _messages.on("notification_backlog", *this, &Game::_handle_notification_backlog);
}

void Game::_route_to_market_ui(const Record& msg) {
    if (MarketUI* market = market_window(*this)) {
        market->handle_server_message(msg);
        return;
    }
    // A trade asked for by a window that has closed since still applies, once.
    if (rec::s(msg, "type") == "market_result" && market::has_pending(rec::s(msg, "request_id")))
        market::apply_result(_get_player(), msg);
}

void Game::_on_market_auto_deliver(const Record& msg) {
    if (!_get_player()) {
        if (_early_deliveries.size() < MAX_EARLY_DELIVERIES) _early_deliveries.push_back(msg);
        return;
    }
    if (MarketUI* market = market_window(*this))
        market->handle_server_message(msg);
    else
        _apply_market_auto_deliver(msg);
}

void Game::_apply_early_deliveries() {
    if (!_get_player()) return;
    std::vector<Record> waiting = std::move(_early_deliveries);
    _early_deliveries.clear();
    for (const Record& msg : waiting)
        _on_market_auto_deliver(msg);
}

void Game::_apply_market_auto_deliver(const Record& msg) {
    if (Player* p = _get_player()) apply_market_delivery(*p, msg);
}

void Game::_handle_notification_push(const Record& msg) {
    const std::string kind = rec::s(msg, "kind");
    const std::string message = rec::s(msg, "message");
    battle_log(market_line(message));
    events().market_notification.emit(kind, message, rec::obj(msg, "payload"));
    if (market_window(*this)) events().market_state_refresh.emit();
}

void Game::_handle_notification_backlog(const Record& msg) {
    const Record& list = rec::list(msg, "notifications");
    if (list.empty()) return;
    battle_log(fmt::sprintf("[color=#aaddff]Você tem %d notificações pendentes do mercado[/color]",
                            int(list.size())));
    for (const Record& n : list)
        if (n.is_object()) battle_log(market_line(rec::s(n, "message")));
}

} // namespace vandor
