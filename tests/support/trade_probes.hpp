#pragma once
// The tests' way into the members the trade windows and the pile inspector keep to themselves;
// each class names its probe a friend. Each accessor is named after the member it reaches,
// without the underscore.
//
//   BankProbe::on_deposit_all(*bank);
//   EXPECT_FALSE(BankProbe::busy(*bank));

#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vandor {

struct BankProbe {
    // The presses of the buttons and of the rows.
    static void on_deposit(BankUI& b) { b._on_deposit(); }
    static void on_withdraw(BankUI& b) { b._on_withdraw(); }
    static void on_deposit_all(BankUI& b) { b._on_deposit_all(); }
    static void on_withdraw_all(BankUI& b) { b._on_withdraw_all(); }
    static void on_backpack_row(BankUI& b, size_t row) { b._on_backpack_row(row); }
    static void on_bank_row(BankUI& b, size_t row) { b._on_bank_row(row); }
    // The bank's state as the last reply left it, and the request lock.
    template <class B> static auto& bank_gold(B& b) { return b._bank_gold; }
    template <class B> static auto& bank_items(B& b) { return b._bank_items; }
    template <class B> static auto& max_slots(B& b) { return b._max_slots; }
    template <class B> static auto& loaded(B& b) { return b._loaded; }
    template <class B> static auto& busy(B& b) { return b._busy; }
};

struct ShopProbe {
    // The tab shown.
    static void switch_tab(ShopUI& s, int index) { s._switch_tab(index); }
    // The merchant's record.
    template <class S> static auto& npc_cfg(S& s) { return s._npc_cfg; }
    // What a buy or sell press records before it sends its request, to stand for a press.
    static void note_pending_buy(ShopUI& s, const std::string& name) {
        s._pending_buys[name] = { SIZE_MAX, 0 };
    }
    static void note_pending_sale(ShopUI& s, const std::string& name, int backpack_index, int64_t qty) {
        s._pending_sells.push_back(
            { name + "@" + std::to_string(backpack_index), name, backpack_index, qty });
    }
};

struct TransportProbe {
    // A row's press.
    static void on_travel(TransportUI& t, const std::string& region_id) { t._on_travel(region_id); }
    // What a row's press records before it sends its request, to stand for a press.
    static void note_pending(TransportUI& t, const std::string& region_id) {
        t._pending[region_id] = t.now_ms();
    }
};

struct PileInspectorProbe {
    // The buttons' presses.
    static void on_pick(PileInspector& p, size_t row) { p._on_pick(row); }
    static void on_pick_all(PileInspector& p) { p._on_pick_all(); }
};

struct MarketProbe {
    // A trade waiting for its market_result, as a press records it.
    static void note_pending(MarketUI& m, const std::string& request_id, MarketUI::PendingAction action) {
        (void)m;
        market::add_pending(request_id, action);
    }
    // The tabs and their steps, as the presses and the replies reach them.
    static void switch_tab(MarketUI& m, int idx) { m._switch_tab(idx); }
    static void instant_buy_qty(MarketUI& m, const engine::Record& listing, int64_t qty) {
        m._instant_buy_qty(listing, qty);
    }
    static void instant_sell_prompt_qty(MarketUI& m, const engine::Record& listing, int64_t requested_qty) {
        m._instant_sell_prompt_qty(listing, requested_qty);
    }
    static void set_sell_mode(MarketUI& m, const std::string& mode) { m._set_sell_mode(mode); }
    static void refresh_inventory_list(MarketUI& m) { m._refresh_inventory_list(); }
    static void select_inventory_item(MarketUI& m, const engine::Record& item, int slot_index) {
        m._select_inventory_item(item, slot_index);
    }
    static void update_fee_preview(MarketUI& m) { m._update_fee_preview(); }
    static void publish_listing(MarketUI& m) { m._publish_listing(); }
    static void show_item_picker(MarketUI& m, std::function<void(const std::string&)> on_select) {
        m._show_item_picker(std::move(on_select));
    }
    static void refresh_picker_list(MarketUI& m) { m._refresh_picker_list(); }
    static void close_item_picker(MarketUI& m) { m._close_item_picker(); }
    static void render_catalog_into_list(MarketUI& m) { m._render_catalog_into_list(); }
    // The state the replies and the presses leave.
    template <class M> static auto& current_gold(M& m) { return m._current_gold; }
    template <class M> static auto& search_results(M& m) { return m._search_results; }
    template <class M> static auto& price_stats(M& m) { return m._price_stats; }
    template <class M> static auto& my_listings(M& m) { return m._my_listings; }
    template <class M> static auto& item_picker_category(M& m) { return m._item_picker_category; }
    template <class M> static auto& sell_mode(M& m) { return m._sell_mode; }
};

} // namespace vandor
