/*
 * Builds the market window with its three tabs and keeps it in step with the server and the local
 * player. Entering the tree creates the header, the tab buttons and the pages, then selects the
 * search tab, which triggers the first refresh. Server replies come in through
 * handle_server_message, which stores lists, prices or gold in members and redraws the part
 * concerned. Trade results go through market::apply_result first, and the sell form is then
 * adjusted to the changed backpack. Signals from Events refresh the same views between replies,
 * and leaving the tree cuts those connections.
 */
#include "client/scenes/ui/trade/market_ui.hpp"

#include "client/net/trade_messages.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/files.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <cctype>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

// Listing lists are the server's; one longer than any page is cut before rows are built.
constexpr size_t MAX_LISTINGS = 1000;
constexpr const char* ICONS = "res://assets/UI/icons/";

// Copies rows in server order and stops at the limit: of 1200 rows the first 1000 are kept and the
// rest are never looked at.
Record bounded_list(const Record& msg, std::string_view key) {
    Record out = Record::array();
    for (const Record& row : rec::list(msg, key)) {
        if (out.size() >= MAX_LISTINGS) break;
        out.push_back(row);
    }
    return out;
}

} // namespace

// The order of this table matters: category_bar makes one button per row, and highlight_categories
// pairs buttons and rows by index. The key "all" is the one _item_matches_category treats as no
// filter.
const std::vector<MarketUI::Category>& MarketUI::ITEM_CATEGORIES() {
    static const std::vector<Category> table = {
        { "all", "Todos", "icon_cat_all.png" },          { "weapon", "Armas", "icon_cat_weapons.png" },
        { "shield", "Escudos", "icon_cat_shields.png" }, { "helmet", "Cabeça", "icon_cat_helmet.png" },
        { "head", "Capacete", "icon_cat_head.png" },     { "chest", "Torso", "icon_cat_chest.png" },
        { "legs", "Pernas", "icon_cat_legs.png" },       { "boots", "Botas", "icon_cat_boots.png" },
        { "ring", "Anéis", "icon_cat_rings.png" },       { "amulet", "Amuletos", "icon_cat_amulets.png" },
        { "staff", "Cajados", "icon_cat_staffs.png" },   { "bow", "Arcos", "icon_cat_bows.png" },
        { "potion", "Poções", "icon_cat_potions.png" },  { "food", "Comida", "icon_cat_food.png" },
        { "misc", "Diversos", "icon_cat_misc.png" },
    };
    return table;
}

std::string MarketUI::category_label(const std::string& key) {
    for (const Category& c : ITEM_CATEGORIES())
        if (key == c.key) return c.label;
    // An unknown key is shown as it is, so a label is never lost.
    return key;
}

MarketUI::MarketUI()
    : Window("Mercado — Mestre Aldric") {
    set_name("MarketUI");
    set_resizable(true);
    // Closing is handled by the close_requested handler below, which hides the window and then
    // frees it, so a closed market is not kept for reuse. The handler runs inside the window's own
    // signal, hence queue_free and not a direct delete.
    set_hide_on_close(false);
    close_requested.connect(*this, [this] {
        hide();
        queue_free();
    });
}

MarketUI::~MarketUI() = default;

void MarketUI::enter_tree() {
    Window::enter_tree();
    if (_built) return;
    _built = true;
    set_title("Mercado — Mestre Aldric");
    set_min_size({ 840, 560 });
    set_size({ 960, 680 });
    _player = local_player(*this);
    // Must be set before build_header, which writes this amount into the label. Without a player
    // the header starts at 0 and waits for a gold update.
    _current_gold = _player ? _player->player_gold : 0;
    auto* margin = add<MarginContainer>();
    margin->set_margin_all(10);
    auto* box = margin->add<VBoxContainer>();
    box->set_separation(8);
    build_header(*box);
    auto* tabs = box->add<HBoxContainer>();
    tabs->set_separation(6);
    const std::pair<const char*, const char*> TABS[] = { { "Procurar", "icon_search.png" },
                                                         { "Comercializar", "icon_trade_scale.png" },
                                                         { "Minhas Ofertas", "icon_my_offers_list.png" } };
    for (int i = 0; i < 3; ++i) {
        auto* b = tabs->add<Button>(std::string("  ") + TABS[i].first);
        b->set_h_size_flags(SizeFlags::EXPAND_FILL);
        b->set_icon(ItemActions::load_tex(std::string(ICONS) + TABS[i].second));
        b->set_expand_icon(true);
        b->set_custom_minimum_size({ 0, 36 });
        // The index is captured by value, because the loop variable is gone by the time a button
        // is pressed.
        b->pressed.connect(*this, [this, i] { _switch_tab(i); });
        _tab_buttons.push_back(b);
    }
    for (int i = 0; i < 3; ++i) {
        auto* page = box->add<VBoxContainer>();
        page->set_v_size_flags(SizeFlags::EXPAND_FILL);
        page->set_separation(6);
        // Pages start hidden, and _switch_tab below shows exactly one of them.
        page->set_visible(false);
        _tab_pages.push_back(page);
    }
    // The casts hold because the loop above created each page as a VBoxContainer. Each tab is
    // filled before _switch_tab runs, since that call refreshes the contents at once.
    build_search_tab(*static_cast<VBoxContainer*>(_tab_pages[0]));
    build_trade_tab(*static_cast<VBoxContainer*>(_tab_pages[1]));
    build_offers_tab(*static_cast<VBoxContainer*>(_tab_pages[2]));
    _switch_tab(TAB_PROCURAR); // the first market_search leaves before the opener's market_open
    Events& ev = events();
    ev.market_notification.connect(*this, [this](const std::string&, const std::string&, const Record&) {
        // A notification refreshes only a window that is on screen, whereas market_state_refresh
        // below does so regardless.
        if (is_visible_in_tree()) _refresh_current_tab();
    });
    ev.market_state_refresh.connect(*this, [this] { _refresh_current_tab(); });
    ev.player_gold_changed.connect(*this, [this](int64_t gold) {
        _current_gold = gold;
        if (_gold_label) _gold_label->set_text(header_gold_text());
    });
    ev.inventory_updated.connect(*this, [this] { _refresh_inventory_list(); });
    popup_centered({ 960, 680 });
}

// Events outlives the window and its handlers capture this, so each signal connected in enter_tree
// is disconnected here. The item picker is closed while the window's own exit is still to come.
void MarketUI::exit_tree() {
    Events& ev = events();
    ev.market_notification.disconnect(*this);
    ev.market_state_refresh.disconnect(*this);
    ev.player_gold_changed.disconnect(*this);
    ev.inventory_updated.disconnect(*this);
    _close_item_picker();
    Window::exit_tree();
}

void MarketUI::build_header(VBoxContainer& box) {
    auto* header = box.add<HBoxContainer>();
    header->set_separation(8);
    auto* icon =
        header->add<TextureRect>(ItemActions::load_tex(std::string(ICONS) + "icon_market_scroll.png"));
    icon->set_custom_minimum_size({ 28, 28 });
    icon->set_expand(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    auto* title = header->add<Label>("Mercado de Aventureiros");
    title->add_theme_font_size_override("font_size", 18);
    title->add_theme_color_override("font_color", GOLD_BRIGHT);
    title->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _gold_label = header->add<Label>(header_gold_text());
    _gold_label->set_name("Gold");
    _gold_label->add_theme_font_size_override("font_size", 16);
    _gold_label->add_theme_color_override("font_color", GOLD);
}

std::string MarketUI::header_gold_text() const { return fmt::sprintf("💰 %s g", _format_gold(_current_gold)); }

// Shows the page at idx, restyles the buttons to match and refreshes. An index outside 0 to 2
// changes nothing. Choosing the tab that is already open still refreshes it, so a second click
// works as a reload.
void MarketUI::_switch_tab(int idx) {
    if (idx < 0 || idx > 2) return;
    _current_tab = idx;
    for (int i = 0; i < 3; ++i) {
        _tab_pages[size_t(i)]->set_visible(i == idx);
        Button* b = _tab_buttons[size_t(i)];
        const bool active = i == idx;
        auto style = make_flat_style(
            active ? Color { 0.24f, 0.19f, 0.1f, 0.95f } : Color { 0.12f, 0.12f, 0.18f, 0.95f }, 6,
            active ? 2.0f : 1.0f, active ? GOLD_BRIGHT : Color { 0.3f, 0.3f, 0.4f }, 6);
        b->add_theme_stylebox_override("normal", style);
        b->add_theme_color_override("font_color", active ? GOLD_BRIGHT : MUTED_COLOR);
    }
    _refresh_current_tab();
}

void MarketUI::_refresh_current_tab() {
    if (_current_tab == TAB_PROCURAR) {
        _do_search();
    } else if (_current_tab == TAB_TRADE) {
        _refresh_inventory_list();
        _refresh_sell_form();
    } else {
        _request_my_listings();
    }
}

// ---------------------------------------------------------------- replies

void MarketUI::take_gold(int64_t gold) {
    _current_gold = gold;
    if (_gold_label) _gold_label->set_text(header_gold_text());
}

// Sorts a reply by its "type" and ignores types it does not know. Lists are replaced whole rather
// than merged, so a reply always stands for the full state of its list.
void MarketUI::handle_server_message(const Record& msg) {
    const std::string type = rec::s(msg, "type");
    if (type == "market_open_result") {
        _my_listings = bounded_list(msg, "my_listings");
        // A missing amount reads as -1 and leaves the shown gold alone, while 0 is accepted.
        if (const int64_t gold = rec::i(msg, "current_gold", -1); gold >= 0) take_gold(gold);
        _render_my_listings();
    } else if (type == "market_search_result") {
        _search_results = bounded_list(msg, "listings");
        // Stored before _update_avg_hint is called, because avg_of reads its averages from this
        // record.
        _price_stats = rec::obj(msg, "price_stats");
        _render_search_results();
        _update_avg_hint();
    } else if (type == "market_my_listings_result") {
        _my_listings = bounded_list(msg, "listings");
        _render_my_listings();
    } else if (type == "market_auto_deliver") {
        // The controller hands the delivery to the open window alone: it is applied here, once.
        if (_player) apply_market_delivery(*_player, msg);
        if (rec::obj(msg, "claim").is_object())
            if (const int64_t gold = rec::i(msg, "current_gold", -1); gold >= 0) take_gold(gold);
    } else if (type == "market_result") {
        handle_result(msg);
    }
}

// Lets apply_result change the backpack first, then brings the window into line with it. The order
// matters: the count taken below must already be without the goods that were sold.
void MarketUI::handle_result(const Record& msg) {
    const market::ResultOutcome out = market::apply_result(_player, msg);
    // Taken before the early return, since a confirmed result can carry gold without matching a
    // pending trade.
    if (out.gold) take_gold(*out.gold);
    if (!out.ok || !out.action || !_player) return;
    const MarketPendingAction& a = *out.action;
    // Purchases leave the sell form untouched.
    if (a.kind != "instant_sell" && a.kind != "sell_list") return;
    // The sell form follows what is left of the chosen stack.
    if (!_sell_slot_ref.empty() && rec::s(_sell_slot_ref, "name") == a.name) {
        const int64_t left = backpack_count_of(*_player, a.name);
        if (left <= 0) {
            // An empty object means that nothing is chosen, which is what the empty() test above
            // relies on.
            _sell_slot_ref = Record::object();
        } else {
            _sell_slot_ref["quantity"] = left;
            // With 50 potions and 30 sold, left is 20: the field's maximum drops to 20, and an
            // entered 25 is pulled down to 20. MAX_QUANTITY still caps the maximum when more than
            // that remain.
            _qty_field->set_max(double(std::min(left, MAX_QUANTITY)));
            if (field_value(_qty_field) > left) _qty_field->set_value(double(left));
        }
    }
    _refresh_sell_form();
}

// ---------------------------------------------------------------- shared pieces

std::string MarketUI::_format_gold(int64_t n) { return ItemActions::format_money(n); }

// Tells whether an item belongs under a category. The map from name to type is filled from the
// game data on first need and reused afterwards, so later changes to that data are not seen. If
// two items share a name, the last one read decides the type. Items of type "ui" are left out, and
// an item that is not in the map counts as having an empty type, so it shows up under "all" but
// under no other category of the table.
bool MarketUI::_item_matches_category(const std::string& item_name, const std::string& cat) {
    if (item_name.empty() || cat == "all") return true;
    if (_item_name_to_type.empty())
        for (const auto& [id, r] : game_data().items.items()) {
            const std::string name = rec::s(r, "name");
            const std::string type = rec::s(r, "type");
            if (r.is_object() && !name.empty() && type != "ui") _item_name_to_type[name] = type;
        }
    auto it = _item_name_to_type.find(item_name);
    return (it == _item_name_to_type.end() ? std::string() : it->second) == cat;
}

std::string MarketUI::_translate_item_type(const std::string& type) {
    static const std::map<std::string, std::string, std::less<>> LABELS = {
        { "weapon", "Arma" },    { "shield", "Escudo" }, { "helmet", "Capacete" }, { "head", "Cabeça" },
        { "chest", "Torso" },    { "legs", "Pernas" },   { "boots", "Botas" },     { "ring", "Anel" },
        { "amulet", "Amuleto" }, { "staff", "Cajado" },  { "bow", "Arco" },        { "potion", "Poção" },
        { "food", "Comida" },    { "misc", "Diverso" },
    };
    if (type.empty()) return "";
    if (auto it = LABELS.find(type); it != LABELS.end()) return it->second;
    // A type without a label is made readable: underscores become spaces and each word gets a
    // capital, so "magic_scroll" becomes "Magic Scroll".
    std::string out;
    bool start = true;
    for (char c : type) {
        if (c == '_') c = ' ';
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const unsigned char u = static_cast<unsigned char>(c);
        out += start ? char(std::toupper(u)) : char(std::tolower(u));
        start = c == ' ';
    }
    return out;
}

TextureRef MarketUI::_try_load_item_icon(const std::string& item_name) {
    if (item_name.empty()) return nullptr;
    return ItemActions::load_tex(game_data().icon_path(item_name));
}

// Returns the item's picture, or a dim gold square of the same 28 by 28 size when there is no
// texture, so that rows line up either way. Both ignore the mouse, which leaves clicks to whatever
// holds them. The caller owns the result until it is put into a container.
std::unique_ptr<Control> MarketUI::_make_item_icon(const std::string& item_name) {
    if (TextureRef tex = _try_load_item_icon(item_name)) {
        auto icon = std::make_unique<TextureRect>(tex);
        icon->set_texture_filter(TextureFilter::Nearest); // pixel art, whatever filter the file was given
        icon->set_custom_minimum_size({ 28, 28 });
        icon->set_expand(true);
        icon->set_stretch_mode(StretchMode::KeepAspectCentered);
        icon->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        icon->set_mouse_filter(MouseFilter::Ignore);
        return icon;
    }
    auto square = std::make_unique<ColorRect>(GOLD_DIM.with_alpha(0.3f));
    square->set_custom_minimum_size({ 28, 28 });
    square->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    square->set_mouse_filter(MouseFilter::Ignore);
    return square;
}

std::unique_ptr<Control> MarketUI::_empty_state(const std::string& text) {
    auto l = std::make_unique<Label>(text);
    l->set_name("EmptyState");
    l->add_theme_color_override("font_color", MUTED_COLOR);
    l->set_horizontal_alignment(HAlign::Center);
    l->set_vertical_alignment(VAlign::Center);
    l->set_custom_minimum_size({ 0, 60 });
    l->set_h_size_flags(SizeFlags::EXPAND_FILL);
    return l;
}

// Gives a button one of three looks. Each case must set bg, fg and border, because all three are
// used after the switch.
void MarketUI::style_button(Button& b, Look look) {
    Color bg, fg, border;
    switch (look) {
    case Look::Primary:
        bg = { 0.32f, 0.22f, 0.08f, 0.95f };
        fg = GOLD_BRIGHT;
        border = GOLD;
        break;
    case Look::Secondary:
        bg = ROW_BG;
        fg = MUTED_COLOR;
        border = { 0.3f, 0.3f, 0.42f };
        break;
    case Look::Danger:
        bg = { 0.35f, 0.08f, 0.08f, 0.95f };
        fg = { 1.0f, 0.6f, 0.6f };
        border = DANGER_COLOR;
        break;
    }
    b.add_theme_stylebox_override("normal", make_flat_style(bg, 5, 1, border, 6));
    // The hover colour is derived from the normal one: a red of 0.32 becomes 0.32 * 1.3 + 0.04 =
    // 0.456. The added 0.04 brightens even a channel at 0, min keeps the result within 1, and
    // alpha stays the same.
    auto hover = make_flat_style({ std::min(1.0f, bg.r * 1.3f + 0.04f), std::min(1.0f, bg.g * 1.3f + 0.04f),
                                   std::min(1.0f, bg.b * 1.3f + 0.04f), bg.a },
                                 5, 1, border, 6);
    b.add_theme_stylebox_override("hover", hover);
    b.add_theme_color_override("font_color", fg);
}

// Adds a row of category buttons that scrolls sideways and appends them to the caller's vector.
// That vector should be empty on entry, as highlight_categories counts from its first element. The
// returned bar belongs to the scroll container, so the caller must not delete it.
HBoxContainer* MarketUI::category_bar(VBoxContainer& parent, float height, float button_height,
                                      std::vector<Button*>& buttons,
                                      std::function<void(const std::string&)> on_pick) {
    auto* scroll = parent.add<ScrollContainer>();
    scroll->set_custom_minimum_size({ 0, height });
    scroll->set_vertical_scroll_mode(ScrollMode::Disabled);
    auto* bar = scroll->add<HBoxContainer>();
    bar->set_separation(4);
    for (const Category& c : ITEM_CATEGORIES()) {
        auto* b = bar->add<Button>(std::string(" ") + c.label);
        b->set_custom_minimum_size({ 0, button_height });
        b->set_icon(ItemActions::load_tex(std::string(ICONS) + c.icon));
        b->set_expand_icon(true);
        b->add_theme_constant_override("icon_max_width", CATEGORY_ICON_MAX_WIDTH);
        style_button(*b, Look::Secondary);
        const std::string key = c.key;
        // Each button holds its own copy of the callback and the key, so both remain valid after
        // this function returns.
        b->pressed.connect(*this, [on_pick, key] { on_pick(key); });
        buttons.push_back(b);
    }
    highlight_categories(buttons, "all");
    return bar;
}

// Marks the button whose table row has this key and mutes the others. A key outside the table
// mutes them all. The double bound keeps the index inside both lists if their lengths differ.
void MarketUI::highlight_categories(std::vector<Button*>& buttons, const std::string& key) {
    const auto& cats = ITEM_CATEGORIES();
    for (size_t i = 0; i < buttons.size() && i < cats.size(); ++i)
        buttons[i]->add_theme_color_override("font_color", key == cats[i].key ? GOLD_BRIGHT : MUTED_COLOR);
}

// Removes children from the end until none is left. Each removed child is owned by a local pointer
// and destroyed within its own pass, not queued, so pointers to old rows must not be used after
// this call.
void MarketUI::clear(Control& list) {
    while (list.child_count() > 0)
        std::unique_ptr<Node> gone = list.remove_child(list.child(list.child_count() - 1));
}

// The average comes from the latest search reply. An empty name or an item without figures gives
// 0, which callers have to read as no known average.
int64_t MarketUI::avg_of(const std::string& item) const {
    if (item.empty()) return 0;
    return rec::i(rec::obj(_price_stats, item), "avg_7d", 0);
}

} // namespace vandor
