// The market's trade tab: a sell offer for part or all of a backpack stack, or a buy order for a
// named item (typed, or chosen from the catalogue list or the catalogue picker), with the fee
// preview and the seven-day average taken over as the price.
#include "client/net/trade_messages.hpp"
#include "client/scenes/kit/screen_kit.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/utf8.hpp"
#include "engine/platform/files.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/button_group.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

constexpr const char* ICONS = "res://assets/UI/icons/";
// Upper limit on the rows built in each of the three lists: backpack, catalogue and picker. It
// counts matching rows, so a narrower filter still reaches entries further down.
constexpr size_t MAX_CATALOG_ROWS = 1000;

// Cuts white space from both ends only. A text of nothing but spaces leaves a equal to the size,
// for which substr is still valid and gives an empty string.
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    // The cast matters for accented names: their UTF-8 bytes can be negative as char, and
    // std::isspace is undefined for such values.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Names match whatever their case, accented letters too ("água" finds "Água").
std::string lower(std::string_view s) { return utf8::fold_case(s); }

// The form in which the filter texts are compared: "  Água " and "água" search for the same thing.
std::string lower_trimmed(const std::string& s) { return lower(trimmed(s)); }

// A heading: an icon of `side` px and a title beside it; the title is returned, the icon kept.
Label* titled_row(Control& parent, float side, int font_size, TextureRect*& icon) {
    auto* row = parent.add<HBoxContainer>();
    row->set_separation(6);
    // Made without a texture; _set_sell_mode puts in the one that fits the mode.
    icon = row->add<TextureRect>();
    icon->set_texture_filter(TextureFilter::Nearest);
    icon->set_custom_minimum_size({ side, side });
    icon->set_expand(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    icon->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    auto* title = screen_kit::add_label(*row, "", font_size, MarketUI::GOLD_BRIGHT);
    title->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    return title;
}

// A whole-number box. The limits go in before the value, so the value is set against its own range
// and not the box's initial one.
SpinBox* add_number(Control& parent, double lo, double hi, double value) {
    auto* box = parent.add<SpinBox>();
    box->set_min(lo);
    box->set_max(hi);
    box->set_step(1);
    box->set_value(value);
    box->set_custom_minimum_size({ 120, 0 });
    return box;
}

} // namespace

// Reads a box as an integer, rounding its double to the nearest; a box that does not exist yet
// reads as 0.
int64_t MarketUI::field_value(const SpinBox* box) const {
    return box ? int64_t(std::llround(box->value())) : 0;
}

// Builds both modes in one page: the list and the form are shared, and _set_sell_mode shows, hides
// and renames their parts. The left side holds the backpack or the catalogue, the right side the
// form with its fee preview. Changes in the fields flow into _update_fee_preview, which also
// refreshes the average.
void MarketUI::build_trade_tab(VBoxContainer& page) {
    auto* modes = page.add<HBoxContainer>();
    modes->set_separation(6);
    // Two toggles of which exactly one stays pressed: the mode in force.
    auto mode_group = std::make_shared<ButtonGroup>();
    // Index 0 is selling and index 1 buying; _set_sell_mode relies on this order when it walks
    // _mode_buttons.
    for (int i = 0; i < 2; ++i) {
        auto* b = modes->add<Button>(i == 0 ? "  Anunciar Venda" : "  Anunciar Compra");
        b->set_name(i == 0 ? "SellMode" : "BuyMode");
        b->set_toggle_mode(true);
        b->set_button_group(mode_group);
        b->set_h_size_flags(SizeFlags::EXPAND_FILL);
        b->set_custom_minimum_size({ 0, 36 });
        b->set_icon(
            ItemActions::load_tex(std::string(ICONS) + (i == 0 ? "icon_sell_out.png" : "icon_buy_in.png")));
        b->set_expand_icon(true);
        b->pressed.connect(*this, [this, i] { _set_sell_mode(i == 0 ? "sell" : "buy"); });
        _mode_buttons.push_back(b);
    }
    auto* body = page.add<HBoxContainer>();
    body->set_v_size_flags(SizeFlags::EXPAND_FILL);
    body->set_separation(10);

    auto* left = body->add<VBoxContainer>();
    left->set_h_size_flags(SizeFlags::EXPAND_FILL);
    left->set_stretch_ratio(42);
    _left_title = titled_row(*left, 20, 14, _left_icon);
    _filter = left->add<LineEdit>();
    _filter->set_name("Filter");
    _filter->set_placeholder("Filtrar...");
    // One filter field serves both lists, so the mode at the time of typing decides which is
    // rebuilt.
    _filter->text_changed.connect(*this, [this](const std::string&) {
        _sell_mode == "buy" ? _render_catalog_into_list() : _refresh_inventory_list();
    });
    // The category bar sits in a box of its own so that sell mode can hide it with a single call.
    auto* catalog_holder = left->add<VBoxContainer>();
    category_bar(*catalog_holder, 34, 28, _catalog_cat_buttons,
                 [this](const std::string& key) { set_catalog_category(key); });
    _catalog_bar = catalog_holder;
    _state_label = screen_kit::add_label(*left, "", 13, MUTED_COLOR);
    _state_label->set_name("State");
    _state_label->set_horizontal_alignment(HAlign::Center);
    auto* scroll = left->add<ScrollContainer>();
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _left_list = scroll->add<VBoxContainer>();
    _left_list->set_name("LeftList");
    _left_list->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _left_list->set_separation(3);

    auto* form = body->add<VBoxContainer>();
    form->set_h_size_flags(SizeFlags::EXPAND_FILL);
    form->set_stretch_ratio(58);
    form->set_separation(8);
    _form_title = titled_row(*form, 24, 16, _form_icon);
    form->add<HSeparator>();
    // Makes a form line with a label of fixed width, so the fields of all lines start at the same
    // place, and returns it for the field to be added.
    const auto row = [&](const char* text) {
        auto* r = form->add<HBoxContainer>();
        r->set_separation(6);
        screen_kit::add_label(*r, text, 13, MUTED_COLOR)->set_custom_minimum_size({ 100, 0 });
        return r;
    };
    // This line holds two alternatives, the chosen stack's text for selling and the name field for
    // buying; _set_sell_mode leaves just one of them visible.
    auto* item_row = row("Item:");
    _chosen_line = screen_kit::add_label(*item_row, "", 13, MUTED_COLOR);
    _chosen_line->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _chosen_line->set_clip_text(true);
    _buy_name_row = item_row->add<HBoxContainer>();
    _buy_name_row->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _buy_name = _buy_name_row->add<LineEdit>();
    _buy_name->set_name("BuyName");
    _buy_name->set_placeholder("Nome do item...");
    _buy_name->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _buy_name->text_changed.connect(*this, [this](const std::string&) { _update_fee_preview(); });
    auto* catalog = _buy_name_row->add<Button>("  Catálogo");
    catalog->set_icon(ItemActions::load_tex(std::string(ICONS) + "icon_market_scroll.png"));
    catalog->set_expand_icon(true);
    catalog->set_tooltip_text("Escolher item do catálogo");
    style_button(*catalog, Look::Secondary);
    // Opens the picker with a callback that puts the picked name in the field. The preview is
    // updated explicitly, so it does not depend on set_text raising text_changed.
    catalog->pressed.connect(*this, [this] {
        _show_item_picker([this](const std::string& name) {
            _buy_name->set_text(name);
            _update_fee_preview();
        });
    });
    // Starts with the widest range; choosing a backpack stack narrows it to that stack.
    _qty_field = add_number(*row("Quantidade:"), 1, double(MAX_QUANTITY), 1);
    _qty_field->value_changed.connect(*this, [this](double) { _update_fee_preview(); });
    auto* price_row = row("Preço / un:");
    _price_field = add_number(*price_row, 1, double(MAX_PRICE), 100);
    _price_field->value_changed.connect(*this, [this](double) { _update_fee_preview(); });
    screen_kit::add_label(*price_row, "gold", 13, MUTED_COLOR);
    auto* avg_row = form->add<HBoxContainer>();
    _avg_hint = screen_kit::add_label(*avg_row, "", 13, SUCCESS_COLOR);
    _avg_button = avg_row->add<Button>("Usar média");
    style_button(*_avg_button, Look::Secondary);
    // Hidden until _update_avg_hint finds an average for the current item.
    _avg_button->set_visible(false);
    _avg_button->pressed.connect(*this, [this] { _use_avg_price(); });
    auto* fee_panel = form->add<PanelContainer>();
    fee_panel->add_theme_stylebox_override("panel",
                                           make_flat_style({ 0.1f, 0.1f, 0.16f, 0.9f }, 6, 1, GOLD_DIM, 8));
    _fee_label = screen_kit::add_label(*fee_panel, "", 12, GOLD_BRIGHT);
    _fee_label->set_name("Fees");
    _fee_label->set_autowrap(true);
    // An empty control that takes the spare height and so pushes the publish button to the bottom.
    form->add<Control>()->set_v_size_flags(SizeFlags::EXPAND_FILL);
    _publish = form->add<Button>("  Publicar no Mercado");
    _publish->set_name("Publish");
    _publish->set_custom_minimum_size({ 0, 44 });
    _publish->set_icon(ItemActions::load_tex(std::string(ICONS) + "icon_market_scroll.png"));
    _publish->set_expand_icon(true);
    style_button(*_publish, Look::Primary);
    _publish->pressed.connect(*this, [this] { _publish_listing(); });

    // In sell mode at start, without marking the mode as switched (the publish text stays).
    _sell_mode = "sell";
    const bool keep = _mode_switched;
    // Has to follow the creation of all the controls above: _set_sell_mode uses the mode buttons,
    // titles, icons, filter and publish button without checking them for null.
    _set_sell_mode("sell");
    _mode_switched = keep;
    _publish->set_text("  Publicar no Mercado");
}

// Switches the whole page to one mode; a text other than "buy" means selling. The mode is stored
// before the refreshes because each list's refresh returns at once when the mode is not its own,
// and the hint and the fees read it too.
void MarketUI::_set_sell_mode(const std::string& mode) {
    _sell_mode = mode == "buy" ? "buy" : "sell";
    _mode_switched = true;
    const bool sell = _sell_mode == "sell";
    for (int i = 0; i < 2; ++i) {
        Button* b = _mode_buttons[size_t(i)];
        // True for the button of the mode in force: when buying, sell is false, so index 0 gives
        // false and index 1 gives true.
        const bool active = (i == 0) == sell;
        const Color accent = i == 0 ? SELL_COLOR : BUY_COLOR;
        // Set without a signal, since this method is itself the answer to a press and only brings
        // the buttons in line with the mode.
        b->set_pressed_no_signal(active);
        // The look follows the mode alone, whether the pointer is over the button or not.
        const auto look =
            active ? make_flat_style({ accent.r * 0.35f, accent.g * 0.28f, accent.b * 0.18f, 0.95f }, 6, 2,
                                     accent, 6)
                   : make_flat_style({ 0.12f, 0.12f, 0.18f, 0.95f }, 6, 1, { 0.3f, 0.3f, 0.4f }, 6);
        const Color text = active ? Color::white() : MUTED_COLOR;
        for (const char* state : { "normal", "hover", "pressed", "hover_pressed", "focus" })
            b->add_theme_stylebox_override(state, look);
        for (const char* role : { "font_color", "font_hover_color", "font_pressed_color",
                                  "font_hover_pressed_color", "font_focus_color" })
            b->add_theme_color_override(role, text);
    }
    _left_title->set_text(sell ? "Seu Inventário" : "Catálogo de Itens");
    _left_icon->set_texture(
        ItemActions::load_tex(std::string(ICONS) + (sell ? "icon_bag.png" : "icon_market_scroll.png")));
    _form_icon->set_texture(
        ItemActions::load_tex(std::string(ICONS) + (sell ? "icon_sell_out.png" : "icon_buy_in.png")));
    // Only the hint text changes here; a filter already typed stays and applies to the other list.
    _filter->set_placeholder(sell ? "Filtrar..." : "Buscar item no catálogo...");
    _catalog_bar->set_visible(!sell);
    _form_title->set_text(sell ? "Publicar Oferta de Venda" : "Publicar Ordem de Compra");
    _chosen_line->set_visible(sell);
    _buy_name_row->set_visible(!sell);
    _publish->set_text(sell ? "  Publicar Oferta" : "  Publicar Ordem");
    if (sell)
        _refresh_inventory_list();
    else
        _render_catalog_into_list();
    // Runs for buying as well: the chosen line is hidden then, but the call also updates the
    // average for the typed name.
    _refresh_sell_form();
    _update_fee_preview();
}

// Rebuilds the left list from the backpack. It does nothing while buying, so a caller need not
// check the mode, and the catalogue rows are left alone.
void MarketUI::_refresh_inventory_list() {
    if (!_left_list || _sell_mode != "sell") return;
    clear(*_left_list);
    const std::string filter = lower_trimmed(_filter->text());
    // Sets the line above the list; an empty text hides it so that it takes no room.
    const auto state = [&](const std::string& text) {
        _state_label->set_text(text);
        _state_label->set_visible(!text.empty());
    };
    if (!_player || !_player->backpack.is_array()) return state("Inventário indisponível.");
    size_t shown = 0;
    const Record& bag = _player->backpack;
    for (size_t i = 0; i < bag.size() && shown < MAX_CATALOG_ROWS; ++i) {
        const Record& entry = bag[i];
        const std::string name = rec::s(entry, "name");
        // An empty filter matches each name, because find returns 0 for an empty text. Entries
        // without a name are left out, as the name is part of what a sale sends.
        if (!entry.is_object() || name.empty() || lower(name).find(filter) == std::string::npos) continue;
        ++shown;
        // Both the position and the name must match. If another item has since moved into the
        // chosen slot, its row is not highlighted.
        const bool chosen = !_sell_slot_ref.empty() &&
                            rec::i(_sell_slot_ref, "slot_index", -1) == int64_t(i) &&
                            rec::s(_sell_slot_ref, "name") == name;
        auto* b = _left_list->add<Button>();
        b->set_flat(true);
        b->set_custom_minimum_size({ 0, 40 });
        b->set_default_cursor_shape(CursorShape::PointingHand);
        if (chosen) {
            b->add_theme_stylebox_override("normal", make_flat_style(ROW_BG_SEL, 4, 2, GOLD, 4));
        }
        auto* h = b->add<HBoxContainer>();
        // The button does not arrange its children like a container, so the box is stretched over
        // it by hand.
        h->set_full_rect();
        // The contents let the mouse through; otherwise the labels would take the click meant for
        // the button beneath.
        h->set_mouse_filter(MouseFilter::Ignore);
        h->set_separation(8);
        h->add_child(_make_item_icon(name));
        const int64_t qty = rec::i(entry, "quantity", 1);
        auto* l = screen_kit::add_label(*h, qty > 1 ? fmt::sprintf("%s x%d", name, qty) : name, 13,
                                        chosen ? GOLD_BRIGHT : Color::white());
        l->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        l->set_mouse_filter(MouseFilter::Ignore);
        // The index is the backpack position, not the row number: under a filter the first row may
        // be slot 7. It is captured with a copy of the entry, because the backpack may change
        // before the click.
        const int index = int(i);
        const Record copy = entry;
        b->pressed.connect(*this, [this, copy, index] { _select_inventory_item(copy, index); });
    }
    // Reaching this point without rows means either an empty bag or a filter that matched nothing,
    // and the text tells which.
    if (shown > 0) return state("");
    state(filter.empty() ? "Mochila vazia." : "Nenhum item com \"" + filter + "\".");
}

// Remembers the stack to sell and proposes all of it. _sell_slot_ref is what _publish_listing
// sends from, so it must be written before the refreshes that display it. A quantity below 1 is
// taken as 1 to keep the box's range valid.
void MarketUI::_select_inventory_item(const Record& item, int slot_index) {
    const int64_t qty = std::max<int64_t>(1, rec::i(item, "quantity", 1));
    _sell_slot_ref = Record { { "slot", "backpack" },
                              { "slot_index", slot_index },
                              { "name", rec::s(item, "name") },
                              { "quantity", qty } };
    // The maximum goes first, because the new value may lie above the former one. Going from a
    // stack of 5 to one of 30 sets the limit to 30 and then the value to 30.
    _qty_field->set_max(double(std::min(qty, MAX_QUANTITY)));
    _qty_field->set_value(double(std::min(qty, MAX_QUANTITY)));
    _refresh_sell_form();
    // Rebuilt so that the highlight moves to the row just chosen.
    _refresh_inventory_list();
    _update_fee_preview();
}

// Shows the chosen stack, or a prompt to click one while _sell_slot_ref is empty. The quantity
// shown is that of the stack, not the amount entered in the form.
void MarketUI::_refresh_sell_form() {
    if (!_chosen_line) return;
    if (!_sell_slot_ref.empty()) {
        _chosen_line->set_text(fmt::sprintf("✔  %s x %d", rec::s(_sell_slot_ref, "name"),
                                            rec::i(_sell_slot_ref, "quantity", 1)));
        _chosen_line->add_theme_color_override("font_color", SUCCESS_COLOR);
    } else {
        _chosen_line->set_text("(clique em um item ao lado)");
        _chosen_line->add_theme_color_override("font_color", MUTED_COLOR);
    }
    _update_avg_hint();
}

// Looks up the average for the stack chosen or the name typed. Text and button are reset first, so
// an item without an average does not keep the previous item's hint.
void MarketUI::_update_avg_hint() {
    if (!_avg_hint) return;
    _avg_hint->set_text("");
    _avg_button->set_visible(false);
    const std::string item =
        _sell_mode == "sell" ? rec::s(_sell_slot_ref, "name") : trimmed(_buy_name->text());
    const int64_t avg = avg_of(item);
    if (avg <= 0) return;
    _avg_hint->set_text(fmt::sprintf("📈 Média 7d: %s g/un", _format_gold(avg)));
    _avg_button->set_visible(true);
}

// Looks the average up again rather than reading it back from the formatted hint, and caps it at
// the highest price the field accepts. The field's value_changed handler then updates the fees.
void MarketUI::_use_avg_price() {
    const std::string item =
        _sell_mode == "sell" ? rec::s(_sell_slot_ref, "name") : trimmed(_buy_name->text());
    if (const int64_t avg = avg_of(item); avg > 0) _price_field->set_value(double(std::min(avg, MAX_PRICE)));
}

// Recomputes the fees from the two number fields. Selling 10 pieces at 100 gives a total of 1000,
// a listing fee of 10, a success fee of 50 and 950 received; buying the same reserves 1000 + 10 =
// 1010. This is only the text shown: publishing sends the quantity and price, not these sums.
void MarketUI::_update_fee_preview() {
    if (!_fee_label) return;
    const int64_t total = ItemActions::saturating_mul(field_value(_qty_field), field_value(_price_field));
    // One percent, rounded down, but at least 1 gold: a total of 50 gives 0 by division and is
    // raised to 1.
    const int64_t listing_fee = std::max<int64_t>(1, total / 100);
    if (_sell_mode == "sell") {
        // Multiplied before dividing to keep the precision: 150 gives 750 / 100 = 7, whereas
        // dividing first would give 5.
        const int64_t success_fee = ItemActions::saturating_mul(total, 5) / 100;
        _fee_label->set_text(fmt::sprintf("💰 Total: %s g   •   Taxa de listagem: %s g (não reembolsável)   • "
                                          "  Ao vender: você recebe %s g (após 5%% "
                                          "taxa de sucesso = %s g)",
                                          _format_gold(total), _format_gold(listing_fee),
                                          _format_gold(total - success_fee), _format_gold(success_fee)));
    } else {
        // The listing fee is added to the reserved sum here, while in the sale text it is shown
        // apart and not taken off the amount received.
        _fee_label->set_text(fmt::sprintf("🔒 Gold a ser reservado agora: %s g (preço %s + taxa listagem %s). "
                                          "Devolvido via correio se cancelar/expirar.",
                                          _format_gold(ItemActions::saturating_add(total, listing_fee)),
                                          _format_gold(total), _format_gold(listing_fee)));
    }
    // Called from here because a change of the typed name arrives through this method and may
    // bring another average.
    _update_avg_hint();
}

// Sends the form as a sell offer or a buy order. The sale needs a chosen stack and the order a
// name; without it a line in the battle log says so and nothing is sent. The fields keep their
// values after the send.
void MarketUI::_publish_listing() {
    const int64_t qty = field_value(_qty_field);
    const int64_t price = field_value(_price_field);
    if (_sell_mode == "sell") {
        if (_sell_slot_ref.empty()) {
            battle_log("[color=#ff8888]Selecione um item do inventário primeiro[/color]");
            return;
        }
        const std::string id = _new_request_id();
        const std::string name = rec::s(_sell_slot_ref, "name");
        // The entry is stored under the same id that the message carries, and before it is sent,
        // so a quick reply cannot come first.
        market::add_pending(id, { "sell_list", name, qty });
        // The slot index and the name go together, both as they were when the stack was chosen.
        net().send(msg::market_list_sell(id, int(rec::i(_sell_slot_ref, "slot_index", 0)), name, qty, price));
        return;
    }
    // Trimmed before the check, so a name made only of spaces counts as empty.
    const std::string name = trimmed(_buy_name->text());
    if (name.empty()) {
        battle_log("[color=#ff8888]Digite o nome do item para ordem de compra[/color]");
        return;
    }
    net().send(msg::market_post_buy_order(_new_request_id(), name, qty, price));
}

// These readers return the text on display, or an empty string while the control does not exist.
std::string MarketUI::fee_text() const { return _fee_label ? _fee_label->text() : ""; }
std::string MarketUI::chosen_item_text() const { return _chosen_line ? _chosen_line->text() : ""; }
std::string MarketUI::avg_hint_text() const { return _avg_hint ? _avg_hint->text() : ""; }
std::string MarketUI::state_text() const {
    // A hidden label counts as no message, whatever text it holds.
    return _state_label && _state_label->visible() ? _state_label->text() : "";
}
std::string MarketUI::publish_text() const { return _publish ? _publish->text() : ""; }

// ---------------------------------------------------------------- the catalogue

void MarketUI::set_catalog_category(const std::string& key) {
    // Stored before the rendering, which compares it with each item's type.
    _item_picker_category = key;
    highlight_categories(_catalog_cat_buttons, key);
    _render_catalog_into_list();
}

// The buying counterpart of _refresh_inventory_list: it fills the same left list with catalogue
// items that pass both the category and the name filter, and does nothing while selling.
void MarketUI::_render_catalog_into_list() {
    if (!_left_list || _sell_mode != "buy") return;
    clear(*_left_list);
    const std::string filter = lower_trimmed(_filter->text());
    const Record& items = game_data().items;
    size_t shown = 0;
    if (items.is_object())
        for (const auto& [id, r] : items.items()) {
            // Tested before the filters, so the loop ends as soon as the limit of rows is reached.
            if (shown >= MAX_CATALOG_ROWS) break;
            const std::string name = rec::s(r, "name");
            const std::string type = rec::s(r, "type");
            // Entries of type "ui" are kept out of the list in every category, including "all".
            if (!r.is_object() || name.empty() || type == "ui") continue;
            if (_item_picker_category != "all" && type != _item_picker_category) continue;
            if (lower(name).find(filter) == std::string::npos) continue;
            ++shown;
            auto row = _make_catalog_row(name, r);
            // The cast relies on _make_catalog_row creating a Button. The row comes without a
            // press handler, so each of the two lists connects its own.
            auto* b = static_cast<Button*>(_left_list->add_child(std::move(row)));
            b->pressed.connect(*this, [this, name] { _on_catalog_item_picked(name); });
        }
    // Three outcomes share the label: no catalogue, no match, or rows present, in which case the
    // text stays empty and the label is hidden. The no-match text names the filter if there is
    // one, else the category.
    std::string text;
    if (!items.is_object())
        text = "Catálogo vazio.";
    else if (shown == 0)
        text = filter.empty() ? "Sem itens nessa categoria." : "Nenhum item com \"" + filter + "\".";
    _state_label->set_text(text);
    _state_label->set_visible(!text.empty());
}

// Builds a catalogue row for the left list and the picker alike: framed icon, name, translated
// type and an arrow. It reacts to the pointer by itself, but what a press does is left to the
// caller.
std::unique_ptr<Control> MarketUI::_make_catalog_row(const std::string& item_name, const Record& item_data) {
    auto b = std::make_unique<Button>();
    b->set_name("CatalogRow");
    b->set_flat(true);
    b->set_custom_minimum_size({ 0, 60 });
    b->set_default_cursor_shape(CursorShape::PointingHand);
    b->add_theme_stylebox_override("hover", make_flat_style(ROW_BG_SEL, 4, 2, GOLD, 4));
    auto* h = b->add<HBoxContainer>();
    h->set_full_rect();
    h->set_mouse_filter(MouseFilter::Ignore);
    h->set_separation(8);
    auto* frame = h->add<PanelContainer>();
    frame->set_custom_minimum_size({ 48, 48 });
    frame->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    frame->set_mouse_filter(MouseFilter::Ignore);
    frame->add_theme_stylebox_override("panel", make_flat_style({ 0, 0, 0, 0.35f }, 4, 1, GOLD_DIM, 3));
    const std::string icon = rec::s(item_data, "icon");
    // The file is checked before loading; an item without an icon, or whose icon is not found,
    // gets a plain coloured square so the names stay aligned.
    if (!icon.empty() && engine::files::exists(icon)) {
        auto* pic = frame->add<TextureRect>(ItemActions::load_tex(icon));
        pic->set_texture_filter(TextureFilter::Nearest);
        pic->set_custom_minimum_size({ 42, 42 });
        pic->set_expand(true);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        pic->set_mouse_filter(MouseFilter::Ignore);
    } else {
        frame->add<ColorRect>(GOLD_DIM.with_alpha(0.25f))->set_mouse_filter(MouseFilter::Ignore);
    }
    auto* col = h->add<VBoxContainer>();
    col->set_h_size_flags(SizeFlags::EXPAND_FILL);
    col->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    col->set_mouse_filter(MouseFilter::Ignore);
    auto* name = screen_kit::add_label(*col, item_name, 14, Color { 0.95f, 0.95f, 0.98f });
    name->set_mouse_filter(MouseFilter::Ignore);
    // When the translation gives no text the second line is left out, and the name alone is
    // centred.
    if (const std::string type = _translate_item_type(rec::s(item_data, "type")); !type.empty())
        screen_kit::add_label(*col, type, 11, GOLD_DIM)->set_mouse_filter(MouseFilter::Ignore);
    auto* sign = screen_kit::add_label(*h, "›", 18, Color { 0.95f, 0.95f, 0.98f });
    sign->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    sign->set_mouse_filter(MouseFilter::Ignore);
    // Taken before b is returned, for connecting the handlers; the button still belongs to the
    // unique_ptr.
    Button* raw = b.get();
    // The hover style changes only the button's own box, so the two labels inside are recoloured
    // here and set back on leaving. The captured pointers are children of the button that raises
    // the signal.
    raw->mouse_entered.connect(*raw, [name, sign] {
        name->add_theme_color_override("font_color", GOLD_BRIGHT);
        sign->add_theme_color_override("font_color", GOLD_BRIGHT);
    });
    raw->mouse_exited.connect(*raw, [name, sign] {
        name->add_theme_color_override("font_color", { 0.95f, 0.95f, 0.98f });
        sign->add_theme_color_override("font_color", { 0.95f, 0.95f, 0.98f });
    });
    return b;
}

// A pick from the left list fills in only the name; quantity and price stay as entered.
void MarketUI::_on_catalog_item_picked(const std::string& item_name) {
    _buy_name->set_text(item_name);
    _update_fee_preview();
}

// Opens the picker window and keeps on_select until a row is pressed. An earlier picker is closed
// first, because the members below can describe one window only.
void MarketUI::_show_item_picker(std::function<void(const std::string&)> on_select) {
    _close_item_picker();
    _picker_on_select = std::move(on_select);
    auto* w = add<Window>("📖  Catálogo de Itens");
    w->set_name("ItemPicker");
    w->set_min_size({ 560, 540 });
    w->set_size({ 560, 540 });
    // Closing goes through _close_item_picker, which frees the window and drops the pointers into
    // it; merely hiding it would leave them set.
    w->set_hide_on_close(false);
    w->close_requested.connect(*this, [this] { _close_item_picker(); });
    _picker = NodeRef<Window>(w);
    auto* margin = w->add<MarginContainer>();
    margin->set_margin_all(8);
    auto* box = margin->add<VBoxContainer>();
    box->set_separation(6);
    _picker_search = box->add<LineEdit>();
    _picker_search->set_placeholder("Buscar item...");
    _picker_search->text_changed.connect(*this, [this](const std::string&) { _refresh_picker_list(); });
    _picker_cat_buttons.clear();
    category_bar(*box, 36, 30, _picker_cat_buttons,
                 [this](const std::string& key) { set_picker_category(key); });
    auto* scroll = box->add<ScrollContainer>();
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _picker_list = scroll->add<VBoxContainer>();
    _picker_list->set_h_size_flags(SizeFlags::EXPAND_FILL);
    // Each opening starts with all categories; the key must be set before the first fill reads it.
    _item_picker_category = "all";
    _refresh_picker_list();
    w->popup_centered({ 560, 540 });
}

void MarketUI::set_picker_category(const std::string& key) {
    _item_picker_category = key;
    highlight_categories(_picker_cat_buttons, key);
    _refresh_picker_list();
}

// Fills the picker by the same rules as the catalogue list, but with its own search field and
// without a message when nothing matches. It returns at once when no picker is open.
void MarketUI::_refresh_picker_list() {
    if (!_picker || !_picker_list) return;
    clear(*_picker_list);
    const std::string filter = lower_trimmed(_picker_search->text());
    size_t shown = 0;
    for (const auto& [id, r] : game_data().items.items()) {
        if (shown >= MAX_CATALOG_ROWS) break;
        const std::string name = rec::s(r, "name");
        const std::string type = rec::s(r, "type");
        if (!r.is_object() || name.empty() || type == "ui") continue;
        if (_item_picker_category != "all" && type != _item_picker_category) continue;
        if (lower(name).find(filter) == std::string::npos) continue;
        ++shown;
        auto* b = static_cast<Button*>(_picker_list->add_child(_make_catalog_row(name, r)));
        // The order matters: the callback is copied, the picker closed, and only then the callback
        // runs. It may therefore open another picker, which replaces _picker_on_select, without
        // destroying the function being executed.
        b->pressed.connect(*this, [this, name] {
            auto select = _picker_on_select;
            _close_item_picker();
            if (select) select(name);
        });
    }
}

// Can be called with no picker open, as _show_item_picker does on first use.
void MarketUI::_close_item_picker() {
    // The removal is queued rather than immediate, since the call can come from a row's own press
    // handler inside this window.
    if (Window* w = _picker.get()) w->queue_free();
    _picker.reset();
    // These point to children of the window, so they are cleared together with it;
    // _refresh_picker_list tests them before use.
    _picker_list = nullptr;
    _picker_search = nullptr;
    _picker_cat_buttons.clear();
}

} // namespace vandor
