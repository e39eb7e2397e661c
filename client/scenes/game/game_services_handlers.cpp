// Server replies of the NPC services: the shop, the bank and the transporter. Each goes to its
// open window; when the window was closed before the reply came, the controller applies the
// reply's effect on gold and backpack itself (so that the next save asserts what the server
// holds), or writes the refusal to the battle log.
#include "client/scenes/game/game_services_handlers.hpp"

#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::RichTextLabel;

void ServicesHandlers::register_into(MessageTable& table) {
    table.on("buy_ok", *this, &ServicesHandlers::_on_buy_ok);
    table.on("buy_denied", *this, &ServicesHandlers::_on_buy_denied);
    table.on("sell_ok", *this, &ServicesHandlers::_on_sell_ok);
    table.on("sell_denied", *this, &ServicesHandlers::_on_sell_denied);
    table.on("bank_state", *this, &ServicesHandlers::_on_bank_state);
    table.on("bank_ok", *this, &ServicesHandlers::_on_bank_ok);
    table.on("bank_item_ok", *this, &ServicesHandlers::_on_bank_item_ok);
    table.on("bank_denied", *this, &ServicesHandlers::_on_bank_denied);
    table.on("teleport_ok", *this, &ServicesHandlers::_on_teleport_ok);
    table.on("teleport_denied", *this, &ServicesHandlers::_on_teleport_denied);
}

// ---------------------------------------------------------------- shop

void ServicesHandlers::_on_buy_ok(const Record& msg) {
    const Record& item = rec::obj(msg, "item");
    const int qty = read_int(msg, "qty", 1);
    const int64_t gold = rec::i(msg, "gold", 0);
    if (auto* shop = _ctx.service_window<ShopUI>("shop_ui")) {
        shop->apply_buy_ok(item, qty, gold, read_int(msg, "unit_price", 0));
        return;
    }
    Player* p = _ctx.player();
    if (!p) return;
    set_player_gold(*p, gold);
    if (!is_handed_item(item)) return;
    Record bought = item;
    if (rec::b(bought, "stackable")) bought["quantity"] = qty;
    p->_add_to_backpack(bought);
}

void ServicesHandlers::_on_buy_denied(const Record& msg) {
    const std::string reason = rec::s(msg, "reason");
    if (auto* shop = _ctx.service_window<ShopUI>("shop_ui")) {
        shop->apply_buy_denied(rec::s(msg, "item", "?"), reason);
        return;
    }
    battle_log(fmt::sprintf("Compra recusada: %s", RichTextLabel::escape(reason)));
}

void ServicesHandlers::_on_sell_ok(const Record& msg) {
    const std::string name = rec::s(msg, "item_name", "?");
    const int slot_index = read_int(msg, "slot_index", -1);
    const int qty = read_int(msg, "qty", 1);
    const bool removed_all = rec::b(msg, "removed_all");
    const int64_t gold = rec::i(msg, "gold", 0);
    if (auto* shop = _ctx.service_window<ShopUI>("shop_ui")) {
        shop->apply_sell_ok(name, slot_index, qty, removed_all, gold, read_int(msg, "unit_price", 0));
        return;
    }
    Player* p = _ctx.player();
    if (!p) return;
    set_player_gold(*p, gold);
    // The sale is the server's already: the sold units leave the backpack here too, from the
    // reported slot when it still holds the item, else from the first entry of that name.
    apply_confirmed_sale(*p, -1, slot_index, name, qty, removed_all);
}

void ServicesHandlers::_on_sell_denied(const Record& msg) {
    const std::string reason = rec::s(msg, "reason");
    if (auto* shop = _ctx.service_window<ShopUI>("shop_ui")) {
        shop->apply_sell_denied(rec::s(msg, "item", "?"), reason);
        return;
    }
    battle_log(fmt::sprintf("Venda recusada: %s", RichTextLabel::escape(reason)));
}

// ---------------------------------------------------------------- bank

void ServicesHandlers::_on_bank_state(const Record& msg) {
    if (auto* bank = _ctx.service_window<BankUI>("bank_ui"))
        bank->apply_bank_state(rec::i(msg, "bank_gold", 0), rec::i(msg, "carried_gold", 0),
                               read_int(msg, "max_slots", BankUI::DEFAULT_MAX_SLOTS),
                               rec::list(msg, "items"));
}

void ServicesHandlers::_on_bank_ok(const Record& msg) {
    if (auto* bank = _ctx.service_window<BankUI>("bank_ui")) {
        bank->apply_bank_ok(rec::i(msg, "bank_gold", 0), rec::i(msg, "carried_gold", 0));
        return;
    }
    if (Player* p = _ctx.player()) set_player_gold(*p, rec::i(msg, "carried_gold", p->player_gold));
}

void ServicesHandlers::_on_bank_item_ok(const Record& msg) {
    const std::string dir = rec::s(msg, "dir");
    const Record& item = rec::obj(msg, "item");
    const std::string item_name = rec::s(msg, "item_name");
    const int qty = read_int(msg, "qty", 1);
    if (auto* bank = _ctx.service_window<BankUI>("bank_ui")) {
        bank->apply_bank_item_ok(dir, item, item_name, qty, rec::i(msg, "bank_gold", 0),
                                 rec::i(msg, "carried_gold", 0), rec::list(msg, "items"));
        return;
    }
    Player* p = _ctx.player();
    if (!p) return;
    if (dir == "withdraw" && is_handed_item(item))
        p->_add_to_backpack(item);
    else if (dir == "deposit")
        // The deposited item is in the bank now: the backpack lets it go as the window would.
        remove_from_backpack_by_name(*p, item_name, qty, WalkFrom::Last);
    set_player_gold(*p, rec::i(msg, "carried_gold", p->player_gold));
}

void ServicesHandlers::_on_bank_denied(const Record& msg) {
    const std::string reason = rec::s(msg, "reason");
    if (auto* bank = _ctx.service_window<BankUI>("bank_ui")) {
        bank->apply_bank_denied(reason);
        return;
    }
    battle_log(fmt::sprintf("Banco recusou: %s", RichTextLabel::escape(reason)));
}

// ---------------------------------------------------------------- transport

std::string ServicesHandlers::_teleport_reason_pt(const std::string& reason) {
    if (reason == "combat_block") return "voce esta em combate (espere o cooldown)";
    return TransportUI::_reason_pt(reason);
}

void ServicesHandlers::_on_teleport_ok(const Record& msg) {
    // The move itself comes as a later arrival; without the window there is nothing to do.
    if (auto* transport = _ctx.service_window<TransportUI>("transport_ui"))
        transport->apply_teleport_ok(rec::s(msg, "region_id"), read_int(msg, "cost", 0));
}

void ServicesHandlers::_on_teleport_denied(const Record& msg) {
    const std::string reason = rec::s(msg, "reason");
    if (auto* transport = _ctx.service_window<TransportUI>("transport_ui")) {
        transport->apply_teleport_denied(rec::s(msg, "region_id"), reason);
        return;
    }
    battle_log(fmt::sprintf("Teleporte recusado: %s", _teleport_reason_pt(reason)));
}

} // namespace vandor
