// The market's search tab: listings asked for by name and side, filtered by category on the
// client, and filled at once (a sell offer bought, a buy order sold to from the backpack). Its
// listing row also serves the offers tab.
#include "client/net/trade_messages.hpp"
#include "client/scenes/kit/screen_kit.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/virtual_list.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

// A listing without a quantity counts as one piece, and a negative quantity as none: -3 becomes 0,
// for which the instant buy and sell send nothing.
int64_t quantity_of(const Record& listing) { return std::max<int64_t>(0, rec::i(listing, "quantity", 1)); }
int64_t unit_price(const Record& listing) {
    return std::max<int64_t>(0, rec::i(listing, "price_per_unit", 0));
}

} // namespace

// Lays out the search bar, the category bar and the list. Enter in the field, a change of side and
// the button all end in _do_search; a category only filters what is held. Building sends no
// search, so the list starts without rows.
void MarketUI::build_search_tab(VBoxContainer& page) {
    auto* bar = page.add<HBoxContainer>();
    bar->set_separation(6);
    bar->add<Label>("Item:");
    _search_field = bar->add<LineEdit>();
    _search_field->set_name("SearchField");
    _search_field->set_placeholder("Nome do item...");
    _search_field->set_custom_minimum_size({ 280, 0 });
    _search_field->text_submitted.connect(*this, [this](const std::string&) { _do_search(); });
    bar->add<Label>("  Tipo:");
    _side_list = bar->add<OptionButton>();
    // The order of these three entries is the order of SIDES in _do_search, which uses the
    // selected index to look up the side.
    _side_list->add_item("Ambos", 0);
    _side_list->add_item("Ofertas de venda", 1);
    _side_list->add_item("Ordens de compra", 2);
    _side_list->item_selected.connect(*this, [this](int) { _do_search(); });
    bar->add<Control>()->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* go = bar->add<Button>("Buscar");
    go->set_custom_minimum_size({ 90, 0 });
    style_button(*go, Look::Primary);
    go->pressed.connect(*this, [this] { _do_search(); });
    category_bar(page, 36, 30, _search_cat_buttons,
                 [this](const std::string& key) { set_search_category(key); });
    auto* scroll = page.add<ScrollContainer>();
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _search_list = scroll->add<VBoxContainer>();
    _search_list->set_name("SearchList");
    _search_list->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _search_list->set_separation(4);
}

// Filters the results in hand without asking the server again; the key must be stored before the
// rendering reads it.
void MarketUI::set_search_category(const std::string& key) {
    _search_category = key;
    highlight_categories(_search_cat_buttons, key);
    _render_search_results();
}

// Sends the field's text as typed together with the side. The category is not part of the request,
// since _render_search_results applies it to the reply.
void MarketUI::_do_search() {
    static constexpr const char* SIDES[] = { "", "sell", "buy" };
    // The clamp keeps the index inside SIDES, also when nothing is selected: -1 becomes 0, the
    // entry for both sides.
    const int side = _side_list ? std::clamp(_side_list->selected(), 0, 2) : 0;
    net().send(
        msg::market_search(_search_field ? _search_field->text() : "", SIDES[side], 1, LISTINGS_PER_PAGE));
}

// Works in two passes: first it collects the positions of the matching listings in _search_shown,
// then it gives a virtual list a maker that turns a row number into a listing through those
// positions. With matches at results 1 and 3, _search_shown is {1, 3} and row 1 shows result 3.
void MarketUI::_render_search_results() {
    if (!_search_list) return;
    clear(*_search_list);
    // Emptied before the early return below, so no positions from the former results remain.
    _search_shown.clear();
    if (_search_results.empty()) {
        _search_list->add_child(_empty_state("Nenhuma oferta encontrada."));
        return;
    }
    for (size_t i = 0; i < _search_results.size(); ++i) {
        const Record& listing = _search_results[i];
        if (listing.is_object() && _item_matches_category(rec::s(listing, "item_name"), _search_category))
            _search_shown.push_back(i);
    }
    if (_search_shown.empty()) {
        _search_list->add_child(
            _empty_state(fmt::sprintf("Nenhuma oferta em %s.", category_label(_search_category))));
        return;
    }
    // A thousand rows of controls take tens of milliseconds to build and lay out: only the rows
    // in the list's view exist, and the list keeps the height of all of them.
    auto* rows = _search_list->add<VirtualList>();
    rows->set_name("SearchRows");
    // The same constant is the minimum height set in _make_listing_row; the two must agree, or the
    // list's fixed row height would not fit its rows.
    rows->set_row_height(LISTING_ROW_HEIGHT);
    rows->set_separation(4);
    // The maker runs whenever the list needs a row, not only during this call, and reads the
    // members as they are then. Both indexes are checked because _search_results may have been
    // replaced by a shorter one since the positions were collected.
    rows->set_row_maker([this](int shown) -> std::unique_ptr<Control> {
        if (shown < 0 || size_t(shown) >= _search_shown.size() ||
            _search_shown[size_t(shown)] >= _search_results.size())
            return nullptr;
        return _make_listing_row(_search_results[_search_shown[size_t(shown)]], true, shown);
    });
    rows->set_count(int(_search_shown.size()));
}

// Gives nullptr before the tab is built. A rendering that ends in an empty state makes no
// VirtualList either, so callers have to check the result.
VirtualList* MarketUI::search_rows() const {
    return _search_list ? _search_list->find_child_as<VirtualList>("SearchRows") : nullptr;
}

// Builds one row and hands it over without a parent. With can_interact it adds the quantity box
// and the buy or sell button; the offers tab passes false and appends its own cancel button. That
// tab relies on the row being a PanelContainer whose first child is the HBoxContainer.
std::unique_ptr<Control> MarketUI::_make_listing_row(const Record& listing, bool can_interact,
                                                     int idx_for_color) {
    // A listing without a side is taken as a sell offer; a side other than "sell" is treated as a
    // buy order.
    const bool sell = rec::s(listing, "side", "sell") == "sell";
    const std::string name = rec::s(listing, "item_name");
    auto row = std::make_unique<PanelContainer>("ListingRow");
    row->set_custom_minimum_size({ 0, LISTING_ROW_HEIGHT });
    // The parity of the visible position picks the background, so neighbouring rows differ
    // whatever the filter removed.
    row->add_theme_stylebox_override("panel", make_flat_style(idx_for_color % 2 == 0 ? ROW_BG : ROW_BG_ALT, 4,
                                                              0, Color::transparent(), 6));
    auto* h = row->add<HBoxContainer>();
    h->set_separation(10);
    const Color side_colour = sell ? SELL_COLOR : BUY_COLOR;
    auto* badge = h->add<PanelContainer>();
    badge->set_custom_minimum_size({ 62, 32 });
    badge->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    badge->add_theme_stylebox_override("panel",
                                       make_flat_style(side_colour.with_alpha(0.25f), 4, 1, side_colour, 2));
    auto* badge_text = screen_kit::add_label(*badge, sell ? "VENDA" : "COMPRA", 12, side_colour);
    badge_text->set_horizontal_alignment(HAlign::Center);
    badge_text->set_vertical_alignment(VAlign::Center);
    h->add_child(_make_item_icon(name));
    auto* name_box = h->add<VBoxContainer>();
    name_box->set_custom_minimum_size({ 220, 0 });
    name_box->set_h_size_flags(SizeFlags::EXPAND_FILL);
    name_box->set_separation(0);
    screen_kit::add_label(*name_box, name.empty() ? "?" : name, 14, GOLD_BRIGHT)->set_clip_text(true);
    screen_kit::add_label(*name_box, fmt::sprintf("Quantidade: %d", rec::i(listing, "quantity", 1)), 12,
                          MUTED_COLOR);
    auto* price_box = h->add<VBoxContainer>();
    price_box->set_custom_minimum_size({ 150, 0 });
    price_box->set_separation(0);
    screen_kit::add_label(*price_box,
                          fmt::sprintf("%s g/un", _format_gold(rec::i(listing, "price_per_unit", 0))), 14,
                          PRICE_COLOR);
    screen_kit::add_label(*price_box,
                          fmt::sprintf("total %s g", _format_gold(rec::i(listing, "total_price", 0))), 12,
                          MUTED_COLOR);
    // The average is shown only when one above zero is known for this name; otherwise the column
    // is left out.
    if (const int64_t avg = avg_of(name); avg > 0) {
        auto* a =
            screen_kit::add_label(*h, fmt::sprintf("média 7d\n%s g", _format_gold(avg)), 12, SUCCESS_COLOR);
        a->set_name("Average");
        a->set_custom_minimum_size({ 90, 0 });
    }
    if (can_interact) {
        // At least 1, so that the box's range from 1 to its maximum is never upside down. A
        // listing of 0 pieces gives the range 1 to 1, and the press then sends nothing because the
        // instant methods check the real quantity.
        const int64_t offered = std::max<int64_t>(1, quantity_of(listing));
        auto* qty = h->add<SpinBox>();
        qty->set_min(1);
        qty->set_max(double(offered));
        qty->set_step(1);
        qty->set_value(double(offered));
        qty->set_tooltip_text(fmt::sprintf("Quantidade (máx %d)", offered));
        qty->set_custom_minimum_size({ 80, 32 });
        qty->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        auto* act = h->add<Button>();
        act->set_name("Action");
        act->set_custom_minimum_size({ 160, 32 });
        act->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        style_button(*act, sell ? Look::Primary : Look::Secondary);
        const char* verb = sell ? "Comprar" : "Vender";
        const int64_t unit = unit_price(listing);
        // Rewrites the caption from the box's current value: 3 pieces at 250 each show a total of
        // 750. The lambda holds plain pointers, which is enough because both controls sit in the
        // same row.
        const auto label = [act, qty, verb, unit] {
            const int64_t n = int64_t(std::llround(qty->value()));
            act->set_text(
                fmt::sprintf("%s (%s g)", verb, _format_gold(ItemActions::saturating_mul(n, unit))));
        };
        // Called once by hand, since the box got its value before the handler was connected.
        label();
        qty->value_changed.connect(*act, [label](double) { label(); });
        // The listing is captured by value: the reference points into _search_results, which may
        // change while the row is still on screen.
        act->pressed.connect(*this, [this, listing, qty, sell] {
            // The box holds a double; rounding, rather than truncating, keeps 2.9999 at 3.
            const int64_t n = int64_t(std::llround(qty->value()));
            if (sell)
                _instant_buy_qty(listing, n);
            else
                _instant_sell_prompt_qty(listing, n);
        });
    }
    return row;
}

// Buys at most what the listing offers: 10 wanted from a listing of 4 sends 4. A zero or negative
// amount sends nothing.
void MarketUI::_instant_buy_qty(const Record& listing, int64_t qty) {
    const int64_t offered = quantity_of(listing);
    if (offered <= 0 || qty <= 0) return;
    const int64_t amount = std::min(qty, offered);
    const std::string id = _new_request_id();
    // Noted under the request's id before the send, so the entry exists before a reply can arrive.
    market::add_pending(id, { "instant_buy", rec::s(listing, "item_name"), amount });
    net().send(msg::market_instant_buy(id, rec::i(listing, "id", 0), amount));
}

// Sells to a buy order from the first backpack stack with exactly the listing's name; further
// stacks of that item are not added together.
void MarketUI::_instant_sell_prompt_qty(const Record& listing, int64_t requested_qty) {
    const std::string name = rec::s(listing, "item_name");
    int index = -1;
    int64_t have = 0;
    if (_player && _player->backpack.is_array())
        for (size_t i = 0; i < _player->backpack.size(); ++i)
            if (rec::s(_player->backpack[i], "name") == name) {
                // The position in the backpack goes out with the request beside the name, so it
                // must be the real index.
                index = int(i);
                have = std::max<int64_t>(0, rec::i(_player->backpack[i], "quantity", 1));
                break;
            }
    // Also reached without a player or a backpack, since index then stays -1. The name is escaped
    // because the log line carries colour tags, and brackets in a name could be read as one.
    if (index < 0) {
        battle_log(fmt::sprintf("[color=#ff8888]Você não tem %s no inventário[/color]",
                                RichTextLabel::escape(name)));
        return;
    }
    // The smallest of three limits: a stack of 5, 8 requested and an order for 20 give 5.
    const int64_t amount = std::min({ have, requested_qty, quantity_of(listing) });
    if (amount <= 0) return;
    const std::string id = _new_request_id();
    market::add_pending(id, { "instant_sell", name, amount });
    net().send(msg::market_instant_sell(id, rec::i(listing, "id", 0), index, name, amount));
}

} // namespace vandor
