/*
 * Runs the window in which the player trades with one NPC: a tab to buy, a tab to sell from the
 * backpack and, if the NPC has quests, a third to accept or abandon them. setup() must come before
 * the window enters the tree, because the widgets are built once on entry. A buy or sell click
 * only sends a request, notes it as pending and starts a timer; gold and backpack change when a
 * confirmed reply arrives. Button handlers keep an index into the row vectors, whose raw widget
 * pointers belong to the node tree, so rows and widgets must be replaced together.
 */
#include "client/scenes/ui/trade/shop_ui.hpp"

#include "client/net/trade_messages.hpp"
#include "client/scenes/kit/screen_kit.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

constexpr Color GREY_LINE { 0.55f, 0.55f, 0.55f };
constexpr size_t MAX_ROWS = 1000; // lists from content or the backpack are cut before rows are built

// Item names go into the battle log as rich text, so brackets in a name have to be escaped or they
// would be read as markup.
std::string esc(const std::string& s) { return RichTextLabel::escape(s); }

// A missing price reads as 0 and a negative one is raised to 0, so totals built from it cannot go
// below zero and hand gold out.
int64_t price_of(const Record& r, std::string_view key) { return std::max<int64_t>(0, rec::i(r, key, 0)); }

std::shared_ptr<StyleBoxFlat> row_frame() {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = { 0.11f, 0.11f, 0.16f, 0.92f };
    s->border_color = { 0.28f, 0.32f, 0.44f };
    s->set_border_width_all(1);
    s->set_content_margins(8, 6, 8, 6);
    return s;
}

// An active tab gets no line on the last of its four sides, while the others keep the full width
// w. The glow doubles the line from 1 to 2 and adds a shadow in the border's colour; glow_size has
// no effect without it.
std::shared_ptr<StyleBoxFlat> _make_tab_style(Color bg, Color border, bool active, bool glow,
                                              float glow_size = 5) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->border_color = border;
    const float w = glow ? 2.0f : 1.0f;
    s->border_width = { w, w, w, active ? 0.0f : w };
    s->corner_radius = { 6, 6, 0, 0 };
    s->set_content_margins(14, 8, 14, 8);
    if (glow) {
        s->shadow_color = border.with_alpha(0.8f);
        s->shadow_size = glow_size;
    }
    return s;
}

// Linear mix of all four channels, alpha included: t = 0 gives a and t = 1 gives b. A green of
// 0.85 blended towards 0.6 at t = 0.5 gives 0.725. t is not clamped, so callers keep it between 0
// and 1.
Color blend(Color a, Color b, float t) {
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

TextureRect* add_icon(Control& parent, const std::string& name) {
    auto* icon = parent.add<TextureRect>();
    icon->set_custom_minimum_size({ 40, 40 });
    icon->set_expand(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    icon->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    // The icon lets the mouse through, so a right click on it still reaches the row's panel, which
    // opens the details.
    icon->set_mouse_filter(MouseFilter::Ignore);
    icon->set_texture(ItemActions::load_tex(game_data().icon_path(name)));
    return icon;
}

} // namespace

ShopUI::ShopUI()
    : Window("Loja") {
    set_name("ShopUI");
    set_resizable(false);
    // Closing destroys the window instead of hiding it: the close request frees the node, and the
    // next visit to an NPC needs a new one.
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
    gui_input_event.connect(*this, [this](InputEvent& e) {
        // A press that reaches the window itself dismisses the open detail panel. The row handlers
        // mark their right click as handled, because that click is the one that opens the panel.
        if (e.type == InputEvent::Type::MouseButton && e.pressed) _close_details();
        // With the keyboard inside the window, its Escape is the window's.
        if (e.type == InputEvent::Type::Key && e.pressed && !e.echo && e.keycode == keys::ESCAPE) {
            // Echoes are left out above, so holding Escape down cannot close the detail panel and
            // then the window in one go. The press is marked as handled before closing, so nobody
            // further on acts on it as well.
            e.handled = true;
            close_on_escape();
        }
    });
}

ShopUI::~ShopUI() = default;

// Must run before the window enters the tree: the title, the size, the shop rows and the presence
// of the quest tab are read from this record while building, and the build is not repeated.
// Anything but an object is replaced by an empty one, which gives a shop with no goods and no
// quests.
void ShopUI::setup(const Record& npc_cfg, const std::string& npc_type) {
    _npc_cfg = npc_cfg.is_object() ? npc_cfg : Record::object();
    _npc_type = npc_type;
}

void ShopUI::enter_tree() {
    Window::enter_tree();
    add_to_group("shop_ui");
    // The player is looked up before the build, since the rows compare prices and levels with it.
    // Without a player the buy buttons stay disabled and the sell list stays empty.
    _player = local_player(*this);
    if (!_built) _build_ui();
}

void ShopUI::ready() {
    Window::ready();
    // The same test for quests picks the height here and in _build_ui(), so the popup opens at the
    // size the content was laid out for.
    popup_centered({ WIDTH, rec::list(_npc_cfg, "quests").empty() ? HEIGHT : HEIGHT_WITH_QUESTS });
}

void ShopUI::exit_tree() {
    // The detail panel is closed first, so that it does not outlive the window's stay in the tree.
    _close_details();
    Window::exit_tree();
}

// ---------------------------------------------------------------- frame and tabs

void ShopUI::_build_ui() {
    // Set at the start, so entering the tree again keeps the existing widgets instead of adding a
    // second set.
    _built = true;
    const std::string title = rec::s(_npc_cfg, "name", "Loja");
    // A name that is present but empty would slip past the default above, so it is replaced here
    // too.
    set_title(title.empty() ? "Loja" : title);
    const bool has_quests = !rec::list(_npc_cfg, "quests").empty();
    const Vec2 size { WIDTH, has_quests ? HEIGHT_WITH_QUESTS : HEIGHT };
    set_min_size(size);
    set_size(size);

    auto* margin = add<MarginContainer>();
    margin->set_margin_all(10);
    auto* box = margin->add<VBoxContainer>();
    box->set_separation(6);
    _gold_lbl = screen_kit::add_label(*box, "", 14, PRICE_COLOR);
    _gold_lbl->set_name("Gold");
    auto* tab_row = box->add<HBoxContainer>();
    tab_row->set_name("Tabs");
    tab_row->set_separation(3);
    auto* frame = box->add<PanelContainer>();
    frame->set_name("Content");
    frame->set_v_size_flags(SizeFlags::EXPAND_FILL);
    auto style = make_flat_style({ 0.1f, 0.1f, 0.15f }, 6, 1, TAB_BORDER, 6);
    // The first corner stays square where the tab row begins, so the frame meets the first tab
    // without a gap.
    style->corner_radius = { 0, 6, 6, 6 };
    frame->add_theme_stylebox_override("panel", style);

    // Adds a button and its scroll panel in one step, which keeps _tab_btns and _tab_panels
    // parallel: the same index names both. The returned list is the place for the tab's rows. The
    // index is taken before the button is stored, so the first tab gets 0.
    const auto make_tab = [&](const std::string& text, bool quests) {
        auto* btn = tab_row->add<Button>(text);
        btn->add_theme_font_size_override("font_size", quests ? 14 : 13);
        const int index = int(_tab_btns.size());
        btn->pressed.connect(*this, [this, index] { _switch_tab(index); });
        _tab_btns.push_back(btn);
        auto* scroll = frame->add<ScrollContainer>();
        scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
        _tab_panels.push_back(scroll);
        auto* list = scroll->add<VBoxContainer>();
        list->set_separation(quests ? 8 : 4);
        list->set_h_size_flags(SizeFlags::EXPAND_FILL);
        return list;
    };
    _build_buy_tab(*make_tab("  Comprar  ", false));
    _sell_list = make_tab("  Vender  ", false);
    _refresh_sell_list();
    if (has_quests) {
        // Read before make_tab() adds the button, so it is the index that button is about to get:
        // 2, after the buy and sell tabs.
        _quest_tab = int(_tab_btns.size());
        _build_quests_tab(*make_tab("  Missões ！  ", true));
        _animate_quest_btn();
    }
    _update_gold_label();
    // Comes last, when every panel exists: it hides all but the first and gives the buttons their
    // first styles.
    _switch_tab(0);
}

// Returns null for an index outside the tab bar, so callers can ask for the quest tab without
// knowing whether the NPC has one.
Button* ShopUI::tab_button(int index) const {
    return index >= 0 && size_t(index) < _tab_btns.size() ? _tab_btns[size_t(index)] : nullptr;
}

// An index out of range leaves the current tab as it is. _active_tab is set before the restyling,
// which reads it, and the quest tab's animation checks it on each step.
void ShopUI::_switch_tab(int index) {
    if (index < 0 || size_t(index) >= _tab_panels.size()) return;
    _active_tab = index;
    for (size_t i = 0; i < _tab_panels.size(); ++i)
        _tab_panels[i]->set_visible(int(i) == index);
    _style_tabs();
}

void ShopUI::_style_tabs() {
    for (size_t i = 0; i < _tab_btns.size(); ++i) {
        Button* b = _tab_btns[i];
        const bool active = int(i) == _active_tab;
        // The quest tab has its own golden colours and glows in both states. Its normal style and
        // font colour set here last only while it is active; otherwise the pulse in
        // _animate_quest_btn() keeps overwriting them.
        if (int(i) == _quest_tab) {
            b->add_theme_stylebox_override(
                "normal", _make_tab_style(active ? QUEST_BG_ACTIVE : QUEST_BG, QUEST_BORDER_A, active, true));
            b->add_theme_stylebox_override("hover", _make_tab_style(QUEST_BG, QUEST_BORDER_A, false, false));
            b->add_theme_stylebox_override("pressed",
                                           _make_tab_style(QUEST_BG_ACTIVE, QUEST_BORDER_A, true, false));
            b->add_theme_color_override("font_color",
                                        active ? Color { 1.0f, 0.95f, 0.5f } : Color { 1.0f, 0.85f, 0.2f });
            if (active) b->set_self_modulate(Color::white());
        } else {
            b->add_theme_stylebox_override(
                "normal", active ? _make_tab_style(TAB_BG_ACTIVE, TAB_BORDER_ACT, true, false)
                                 : _make_tab_style(TAB_BG, TAB_BORDER, false, false));
            b->add_theme_stylebox_override("hover",
                                           _make_tab_style(TAB_BG_ACTIVE, TAB_BORDER_ACT, false, false));
            b->add_theme_stylebox_override("pressed",
                                           _make_tab_style(TAB_BG_ACTIVE, TAB_BORDER_ACT, true, false));
            b->add_theme_color_override("font_color", active ? Color::white() : Color { 0.7f, 0.7f, 0.8f });
        }
    }
}

void ShopUI::_animate_quest_btn() {
    Button* btn = tab_button(_quest_tab);
    if (!btn) return;
    // The button has no final size until the layout has run, so the pivot is set later. With the
    // pivot in the middle the pulse grows evenly to all sides instead of pushing away from a
    // corner.
    tree()->call_deferred(*btn, [btn] { btn->set_pivot_offset(btn->size() * 0.5f); });
    const auto step = [this, btn](float t, bool back) {
        // While the quest tab is open the pulse rests: scale and tint go back to normal and the
        // style set by _style_tabs() is left alone. The tween itself goes on, so the pulse returns
        // when another tab is chosen.
        if (_active_tab == _quest_tab) {
            btn->set_self_modulate(Color::white());
            btn->set_scale({ 1, 1 });
            return;
        }
        // k is the strength of the pulse: it follows t on the way up and runs from 1 to 0 on the
        // way back, so the two tweens join without a jump. At k = 0.5 the glow is 13 wide (8 + 5)
        // and the button is scaled to 1.035.
        const float k = back ? 1.0f - t : t;
        btn->add_theme_stylebox_override("normal",
                                         _make_tab_style(QUEST_BG, blend(QUEST_BORDER_A, QUEST_BORDER_B, k),
                                                         false, true, float(int(8.0f + 10.0f * k))));
        btn->add_theme_color_override("font_color", blend({ 1.0f, 0.85f, 0.2f }, { 1.0f, 0.6f, 0.1f }, k));
        btn->set_scale({ 1.0f + 0.07f * k, 1.0f + 0.07f * k });
        btn->set_self_modulate(Color::white());
    };
    Tween& tw = create_tween();
    tw.set_loops(0).set_trans(Trans::Sine).set_ease(Ease::InOut);
    tw.tween_method<float>([step](const float& t) { step(t, false); }, 0.0f, 1.0f, 0.65);
    tw.tween_method<float>([step](const float& t) { step(t, true); }, 0.0f, 1.0f, 0.65);
}

std::string ShopUI::gold_text() const { return _gold_lbl ? _gold_lbl->text() : std::string(); }

void ShopUI::_update_gold_label() {
    // Without a player the label is emptied rather than showing a gold of 0.
    if (_gold_lbl) _gold_lbl->set_text(_player ? fmt::sprintf("Seu ouro: %dg", _player->player_gold) : "");
}

// ---------------------------------------------------------------- rows

Record ShopUI::_resolve_item_cfg(const Record& entry) { return ItemActions::item_full_data(entry); }

// A price on the backpack entry itself wins, even when it is 0, which makes that one entry
// unsellable. Only an entry without the field falls back to the catalogue price of the item with
// its name.
int64_t ShopUI::_resolve_sell_price(const Record& entry) {
    if (rec::has(entry, "sell_price")) return price_of(entry, "sell_price");
    return price_of(game_data().item_by_name(rec::s(entry, "name")), "sell_price");
}

void ShopUI::_build_buy_tab(VBoxContainer& list) {
    const Record& shop = rec::list(_npc_cfg, "shop");
    if (shop.empty()) {
        screen_kit::add_label(list, "Este NPC não vende itens.", 13, GREY_LINE);
        return;
    }
    for (const Record& entry : shop) {
        if (_buy_rows.size() >= MAX_ROWS) break;
        // Entries that are not objects are skipped without a row, so a row's index can differ from
        // the entry's position in the shop list. Handlers therefore use the row index.
        if (!entry.is_object()) continue;
        BuyRow row;
        // The shop entry is resolved into the full item record first, and the name, price, level
        // and stats below all come from that record.
        row.cfg = _resolve_item_cfg(entry);
        row.name = rec::s(row.cfg, "name", "?");
        row.unit_price = price_of(row.cfg, "buy_price");
        row.panel = list.add<PanelContainer>();
        row.panel->add_theme_stylebox_override("panel", row_frame());
        auto* h = row.panel->add<HBoxContainer>();
        h->set_separation(10);
        add_icon(*h, row.name);
        auto* col = h->add<VBoxContainer>();
        col->set_h_size_flags(SizeFlags::EXPAND_FILL);
        col->set_separation(2);
        col->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        auto* name_line = col->add<HBoxContainer>();
        screen_kit::add_label(*name_line, row.name, 14, Color::white());
        if (const int64_t lv = rec::i(row.cfg, "level_req", 0); lv > 0) {
            // The level only colours the label. It does not block the purchase: _evaluate_row()
            // looks at the gold alone.
            const bool met = _player && _player->player_level >= lv;
            screen_kit::add_label(*name_line, fmt::sprintf("Nv %d", lv), 11,
                                  met ? Color { 0.55f, 0.85f, 0.55f } : CANT_COLOR);
        }
        std::string stats;
        const auto add_stat = [&](std::string_view key, const char* format) {
            // Stats that are missing, zero or negative are left out. The separator goes in front
            // of the second and later ones, so a damage of 5 and an armour of 3 read "Dano +5
            // Armadura +3".
            if (const int64_t v = rec::i(row.cfg, key, 0); v > 0)
                stats += (stats.empty() ? "" : "  ") + fmt::sprintf(format, v);
        };
        add_stat("damage", "Dano +%d");
        add_stat("armor", "Armadura +%d");
        add_stat("block", "Bloqueio +%d");
        add_stat("heal", "Cura %d HP");
        add_stat("mana", "Mana +%d");
        if (!stats.empty()) screen_kit::add_label(*col, stats, 11, Color { 0.6f, 0.6f, 0.75f });
        row.price = screen_kit::add_label(*h, fmt::sprintf("%dg", row.unit_price), 14, PRICE_COLOR);
        row.price->set_custom_minimum_size({ 52, 0 });
        row.price->set_horizontal_alignment(HAlign::Right);
        row.price->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        // The handlers capture this index and not a reference to the row, because _buy_rows may
        // move its elements as it grows. It is the position the row gets at push_back below.
        const size_t index = _buy_rows.size();
        if (rec::b(row.cfg, "stackable")) {
            row.qty = h->add<SpinBox>();
            row.qty->set_min(1);
            row.qty->set_max(MAX_QTY);
            row.qty->set_step(1);
            row.qty->set_value(1);
            row.qty->set_suffix("x");
            row.qty->set_custom_minimum_size({ 72, 32 });
            row.qty->set_v_size_flags(SizeFlags::SHRINK_CENTER);
            // Connected after the start value is set, so the handler cannot run before the row is
            // in the vector and _buy_rows[index] exists.
            row.qty->value_changed.connect(*this, [this, index](double) {
                _evaluate_row(_buy_rows[index], _player ? _player->player_gold : 0);
            });
        }
        row.button = h->add<Button>("Comprar");
        row.button->set_custom_minimum_size({ 90, 32 });
        row.button->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        row.button->pressed.connect(*this, [this, index] { _on_buy(index); });
        row.panel->gui_input_event.connect(*this, [this, index](InputEvent& e) {
            if (e.type == InputEvent::Type::MouseButton && e.pressed && e.button == MouseButton::Right) {
                e.handled = true;
                _show_item_details(_buy_rows[index].cfg, *_buy_rows[index].panel);
            }
        });
        _buy_rows.push_back(row);
        // The stored row is evaluated, not the local copy, so price colour and button state are
        // right before the first click.
        _evaluate_row(_buy_rows.back(), _player ? _player->player_gold : 0);
    }
}

// Shows the total for the chosen quantity and enables the button only if the gold covers it. At 30
// gold apiece and a quantity of 4 the label reads 120g, and a player with 100 gold gets a red
// price and a disabled button. Rows without a quantity box count as 1.
void ShopUI::_evaluate_row(BuyRow& row, int64_t gold) {
    const int64_t qty = row.qty ? std::max<int64_t>(1, int64_t(std::llround(row.qty->value()))) : 1;
    // Saturating, because a huge price times the quantity could otherwise overflow into a small or
    // negative total that looks affordable.
    const int64_t total = ItemActions::saturating_mul(row.unit_price, qty);
    const bool affordable = _player && gold >= total;
    row.price->set_text(fmt::sprintf("%dg", total));
    row.price->add_theme_color_override("font_color", affordable ? PRICE_COLOR : CANT_COLOR);
    row.button->set_disabled(!affordable);
}

// Rebuilds the whole list from the backpack. It destroys the sell buttons, so it must not run
// directly inside one of their own click handlers; _on_sell() defers it for that reason.
void ShopUI::_refresh_sell_list() {
    if (!_sell_list) return;
    // The rows hold raw pointers to the panels removed below, so they are dropped first.
    _sell_rows.clear();
    // remove_child() hands over ownership, and the child is destroyed as the pointer leaves scope
    // on each round. Taking the last child each time keeps the remaining positions unchanged.
    while (_sell_list->child_count() > 0)
        std::unique_ptr<Node> gone =
            _sell_list->remove_child(_sell_list->child(_sell_list->child_count() - 1));
    if (!_player) return;
    const Record& bag = _player->backpack;
    for (size_t i = 0; bag.is_array() && i < bag.size() && _sell_rows.size() < MAX_ROWS; ++i) {
        const Record& entry = bag[i];
        const int64_t price = _resolve_sell_price(entry);
        // A price of 0 means the entry cannot be sold, so it gets no row.
        if (price <= 0) continue;
        const std::string name = rec::s(entry, "name", "?");
        const int64_t qty = std::max<int64_t>(1, rec::i(entry, "quantity", 1));
        SellRow row;
        // idx is the backpack slot, not the row's position. If slots 0 and 2 can be sold and slot
        // 1 cannot, the rows are 0 and 1 with idx 0 and 2.
        row.idx = int(i);
        // A snapshot of the entry, which _on_sell() later compares with the slot to notice that
        // the backpack has changed.
        row.entry = entry;
        row.panel = _sell_list->add<PanelContainer>();
        row.panel->add_theme_stylebox_override("panel", row_frame());
        auto* h = row.panel->add<HBoxContainer>();
        h->set_separation(10);
        add_icon(*h, name);
        auto* n =
            screen_kit::add_label(*h, name + (qty > 1 ? fmt::sprintf(" x%d", qty) : ""), 14, Color::white());
        n->set_h_size_flags(SizeFlags::EXPAND_FILL);
        n->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        // The price is for the whole stack, since that is what the button sells: 12 pieces at 5
        // gold show 60g.
        row.price = screen_kit::add_label(*h, fmt::sprintf("%dg", ItemActions::saturating_mul(price, qty)),
                                          14, SELL_COLOR);
        row.price->set_custom_minimum_size({ 52, 0 });
        row.price->set_horizontal_alignment(HAlign::Right);
        row.price->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        row.button = h->add<Button>("Vender");
        row.button->set_custom_minimum_size({ 90, 32 });
        row.button->set_v_size_flags(SizeFlags::SHRINK_CENTER);
        const size_t index = _sell_rows.size();
        row.button->pressed.connect(*this, [this, index] { _on_sell(index); });
        row.panel->gui_input_event.connect(*this, [this, index](InputEvent& e) {
            // Unlike the buy rows, these rows are rebuilt and can become fewer, so the index is
            // checked before use.
            if (e.type == InputEvent::Type::MouseButton && e.pressed && e.button == MouseButton::Right &&
                index < _sell_rows.size()) {
                e.handled = true;
                _show_item_details(_sell_rows[index].entry, *_sell_rows[index].panel);
            }
        });
        _sell_rows.push_back(row);
    }
    // Also shown when the backpack holds items but none of them has a price.
    if (_sell_rows.empty()) screen_kit::add_label(*_sell_list, "Nada para vender.", 13, GREY_LINE);
}

// ---------------------------------------------------------------- buying

void ShopUI::_on_buy(size_t index) {
    if (!_player || index >= _buy_rows.size()) return;
    BuyRow& row = _buy_rows[index];
    if (row.qty) {
        // A number still being typed counts.
        if (row.qty->line_edit() && row.qty->line_edit()->has_focus()) row.qty->line_edit()->release_focus();
        // Takes over the text in the box as its value. Without this step the purchase would use
        // the quantity from before the typing.
        row.qty->apply_text();
    }
    const int64_t qty =
        row.qty ? std::clamp<int64_t>(int64_t(std::llround(row.qty->value())), 1, MAX_QTY) : 1;
    const int64_t total = ItemActions::saturating_mul(row.unit_price, qty);
    // Checked again at the click, because the gold may have dropped since the row was last
    // evaluated. Nothing has been sent or marked pending at this point, so returning leaves no
    // state behind.
    if (_player->player_gold < total) return battle_log("Ouro insuficiente.");
    if (_npc_type.empty())
        return battle_log(
            fmt::sprintf("[%s] Loja em estado inválido (npc_type vazio). Reabra a loja.", esc(row.name)));
    row.button->set_disabled(true);
    // Recorded under the item name, because the reply identifies the purchase by name only; the
    // row index leads back to the button that has to be released.
    _pending_buys[row.name] = { index, row.unit_price };
    net().send(msg::shop_buy(_npc_type, row.name, int(qty)));
    _start_timer(Request::Buy, row.name);
}

// Applies a confirmed purchase. The gold is set to the total in the reply instead of being reduced
// here, so the client cannot drift away from the server's count. Negative quantities and prices
// are raised to 0.
void ShopUI::apply_buy_ok(const Record& item, int qty, int64_t gold_remaining, int64_t unit_price) {
    if (!_player) return;
    qty = std::max(qty, 0);
    unit_price = std::max<int64_t>(unit_price, 0);
    set_player_gold(*_player, gold_remaining);
    const std::string name = rec::s(item, "name", "?");
    if (is_handed_item(item)) {
        // The reply's record is copied so the bought quantity can be written into it. For a
        // stackable item this replaces whatever quantity the record carried, and a quantity of 0
        // adds nothing.
        Record copy = item;
        if (rec::b(copy, "stackable")) copy["quantity"] = qty;
        if (!(rec::b(copy, "stackable") && qty == 0)) _player->_add_to_backpack(copy);
    }
    battle_log(fmt::sprintf("Comprou: %s x%d por %dg.", esc(name.empty() ? "?" : name), qty,
                            ItemActions::saturating_mul(unit_price, qty)));
    _update_gold_label();
    if (auto it = _pending_buys.find(name); it != _pending_buys.end()) {
        // Evaluated anew instead of simply enabled, because the gold just spent may no longer
        // cover the same quantity. This needs the new gold, so it comes after set_player_gold().
        if (it->second.row < _buy_rows.size()) _evaluate_row(_buy_rows[it->second.row], _player->player_gold);
        _pending_buys.erase(it);
    }
    // The backpack may have gained an item or a larger stack, which the sell tab has to show.
    _refresh_sell_list();
}

void ShopUI::apply_buy_denied(const std::string& item_name, const std::string& reason) {
    battle_log(fmt::sprintf("[%s] %s", esc(item_name), buy_reason_text(reason)));
    // The log line above is written in any case, but a button is released only if a purchase of
    // that name is still pending. Gold and backpack stay as they are, since nothing was changed
    // when the request went out.
    if (auto it = _pending_buys.find(item_name); it != _pending_buys.end()) {
        if (it->second.row < _buy_rows.size()) _buy_rows[it->second.row].button->set_disabled(false);
        _pending_buys.erase(it);
    }
}

// ---------------------------------------------------------------- selling

void ShopUI::_on_sell(size_t index) {
    if (!_player || index >= _sell_rows.size()) return;
    // A copy, so the handler does not depend on the row vector, which a refresh clears.
    const SellRow row = _sell_rows[index];
    if (row.idx < 0 || size_t(row.idx) >= _player->backpack.size()) return;
    // The row sells only the entry it was made for; the backpack changed under it otherwise.
    if (!ItemActions::entry_still_at(*_player, row.idx, row.entry)) {
        // Deferred because the rebuild destroys the button whose click is being handled right now.
        // Nothing is sold; the player sees the current backpack and can choose again.
        tree()->call_deferred(*this, [this] { _refresh_sell_list(); });
        return;
    }
    const std::string name = rec::s(row.entry, "name", "?");
    const int64_t qty = std::max<int64_t>(1, rec::i(row.entry, "quantity", 1));
    if (_npc_type.empty())
        return battle_log(
            fmt::sprintf("[%s] Loja em estado inválido (npc_type vazio). Reabra a loja.", esc(name)));
    // The slot is part of the key so that two stacks of the same item count as separate sales:
    // "Pele@2" and "Pele@5". Selling from the same slot again replaces the earlier note instead of
    // adding another.
    const std::string key = name + "@" + std::to_string(row.idx);
    auto it = std::find_if(_pending_sells.begin(), _pending_sells.end(),
                           [&](const PendingSale& s) { return s.key == key; });
    if (it != _pending_sells.end())
        *it = { key, name, row.idx, qty };
    else
        _pending_sells.push_back({ key, name, row.idx, qty });
    // The request names the item and the quantity but not the slot, which is why the slot is kept
    // in _pending_sells until the reply.
    net().send(msg::shop_sell(_npc_type, name, qty));
    _start_timer(Request::Sell, key);
}

// Applies a confirmed sale: finds the slot it was made from, takes over the gold total from the
// reply, removes the goods and rebuilds the sell list, whose slot numbers may have shifted.
void ShopUI::apply_sell_ok(const std::string& item_name, int slot_index, int qty, bool removed_all,
                           int64_t gold_total, int64_t unit_price) {
    if (!_player) return;
    qty = std::max(qty, 0);
    unit_price = std::max<int64_t>(unit_price, 0);
    // Stays -1 when no pending sale has this name, for example because its timer has already
    // expired. The slot from the reply is passed on beside it, so the sale is still applied.
    int recorded = -1;
    // The reply carries no key, so the match is by name, and the first pending sale of that name
    // in the list is taken.
    auto it = std::find_if(_pending_sells.begin(), _pending_sells.end(),
                           [&](const PendingSale& s) { return s.name == item_name; });
    if (it != _pending_sells.end()) {
        recorded = it->idx;
        _pending_sells.erase(it);
    }
    set_player_gold(*_player, gold_total);
    apply_confirmed_sale(*_player, recorded, slot_index, item_name, qty, removed_all);
    battle_log(fmt::sprintf("Vendeu: %s%s por %dg.", esc(item_name),
                            qty > 1 ? fmt::sprintf(" x%d", qty) : std::string(),
                            ItemActions::saturating_mul(unit_price, qty)));
    _update_gold_label();
    _refresh_sell_list();
}

void ShopUI::apply_sell_denied(const std::string& item_name, const std::string& reason) {
    auto it = std::find_if(_pending_sells.begin(), _pending_sells.end(),
                           [&](const PendingSale& s) { return s.name == item_name; });
    if (it != _pending_sells.end()) _pending_sells.erase(it);
    // The name is escaped here because sell_reason_text() inserts it unchanged.
    battle_log(sell_reason_text(reason, esc(item_name)));
    _refresh_sell_list();
}

// Turns the server's reason code into the text for the log. An unknown code gets the general
// refusal, so a new code still gives the player a message.
std::string ShopUI::buy_reason_text(const std::string& reason) {
    if (reason == "insufficient_gold") return "Ouro insuficiente.";
    if (reason == "no_npc_in_range") return "Você precisa estar perto do NPC.";
    if (reason == "item_not_in_shop") return "Este NPC não vende esse item.";
    if (reason == "not_stackable") return "Este item não pode ser comprado em quantidade.";
    if (reason == "dead") return "Você não pode comprar enquanto morto.";
    if (reason == "no_save_state") return "Estado do personagem indisponível. Tente novamente.";
    if (reason == "invalid_price") return "Preço inválido (reporte como bug).";
    return "Compra recusada";
}

// Same as for purchases, but most texts contain the item name, which the caller must already have
// escaped for the log.
std::string ShopUI::sell_reason_text(const std::string& reason, const std::string& item_name) {
    if (reason == "no_npc_in_range") return "Afaste-se? — chegue mais perto do NPC pra vender";
    if (reason == "not_sellable") return fmt::sprintf("%s não é vendável aqui", item_name);
    if (reason == "item_not_found")
        return fmt::sprintf("%s não está no seu inventário (sync atrasado?)", item_name);
    if (reason == "unknown_item") return fmt::sprintf("%s desconhecido pelo servidor", item_name);
    if (reason == "dead") return "Você está morto — não pode vender";
    if (reason == "timeout") return "Servidor não respondeu — tente de novo";
    return fmt::sprintf("Não foi possível vender %s", item_name);
}

// ---------------------------------------------------------------- time-outs, keys and details

void ShopUI::_start_timer(Request kind, const std::string& key) {
    _timers.push_back({ kind, key, REQUEST_TIMEOUT });
}

void ShopUI::process(double delta) {
    Window::process(delta);
    if (_timers.empty()) return;
    std::vector<Timer> fired;
    for (Timer& t : _timers)
        if ((t.left -= delta) <= 0) fired.push_back(t);
    // Fired timers were copied out and are removed before they are handled, so each fires once and
    // the handling below does not work on the list being changed.
    std::erase_if(_timers, [](const Timer& t) { return t.left <= 0; });
    for (const Timer& t : fired) {
        // A reply removes the pending note but not the timer, so a timer that finds no note under
        // its key ends without a message.
        if (t.kind == Request::Buy && _pending_buys.contains(t.key)) {
            battle_log(fmt::sprintf("[%s] Servidor não respondeu. Tente novamente.", esc(t.key)));
            // Goes through the denial path, which releases the buy button and removes the pending
            // note.
            apply_buy_denied(t.key, "timeout");
        } else if (t.kind == Request::Sell) {
            // Searched by key and not by name, so only the sale from this slot is given up and
            // another stack of the same item keeps waiting.
            auto it = std::find_if(_pending_sells.begin(), _pending_sells.end(),
                                   [&](const PendingSale& s) { return s.key == t.key; });
            if (it == _pending_sells.end()) continue;
            battle_log(fmt::sprintf("[%s] Servidor não respondeu na venda. Tente novamente.", esc(it->name)));
            _pending_sells.erase(it);
        }
    }
}

// Closes one layer at a time: the first Escape takes away the detail panel, the next one the
// window.
void ShopUI::close_on_escape() {
    if (_detail_popup)
        _close_details();
    else
        queue_free();
}

void ShopUI::unhandled_input(InputEvent& e) {
    // Escape without the keyboard reaches the window through the interface layer, in the order
    // of the open windows.
    if (e.type == InputEvent::Type::MouseButton && e.pressed && _detail_popup) _close_details();
}

void ShopUI::_close_details() {
    // Freed through the queue instead of at once, because this can run while the panel or the
    // window is still handling input. With no panel open nothing happens.
    if (PanelContainer* p = _detail_popup.get()) p->queue_free();
    _detail_popup.reset();
}

void ShopUI::_show_item_details(const Record& item, Control& row) {
    // Only one detail panel is open at a time, so the previous one goes first.
    _close_details();
    const Rect2 r = row.global_rect();
    // The row's place on screen is turned into a place inside the window, then moved right by 60%
    // of the row's width. A row at x = 120 and 500 wide in a window at x = 100 gives 20 + 300 =
    // 320.
    const Vec2 at { r.position.x - global_rect().position.x + r.size.x * 0.6f,
                    r.position.y - global_rect().position.y };
    _detail_popup = NodeRef<PanelContainer>(ItemActions::open_detail_panel(*this, item, at));
}

// ---------------------------------------------------------------- quests

void ShopUI::_build_quests_tab(VBoxContainer& list) {
    _quests_list = &list;
    _refresh_quests();
}

// Rebuilds all cards, because a card's colours, progress bar and button depend on whether its
// quest is active. It destroys those buttons, so their handlers call it deferred.
void ShopUI::_refresh_quests() {
    if (!_quests_list) return;
    while (_quests_list->child_count() > 0)
        std::unique_ptr<Node> gone =
            _quests_list->remove_child(_quests_list->child(_quests_list->child_count() - 1));
    size_t n = 0;
    for (const Record& quest : rec::list(_npc_cfg, "quests")) {
        // Counts entries before checking their type, so malformed ones use up the limit too and
        // the loop stays bounded.
        if (n++ >= MAX_ROWS) break;
        if (quest.is_object()) _quests_list->add_child(_make_quest_card(quest));
    }
}

std::unique_ptr<Control> ShopUI::_make_quest_card(const Record& quest) {
    const std::string id = rec::s(quest, "id");
    const Record& active = rec::obj(events().active_quests, id);
    // A quest without an id is never treated as active, so its card offers to accept it.
    const bool is_active = !id.empty() && rec::has(events().active_quests, id);
    std::string type = rec::s(quest, "quest_type", "kill");
    // Any type other than gather and explore, including an unknown one, is shown as a kill quest.
    if (type != "gather" && type != "explore") type = "kill";
    // Explore quests have no count of their own and keep this 1, so their bar goes from empty to
    // full in a single step.
    int64_t needed = 1;
    std::string req;
    if (type == "gather") {
        needed = rec::i(quest, "gather_needed", 1);
        req = fmt::sprintf("📦 %d× %s", needed, rec::s(quest, "target_name", "?"));
    } else if (type == "explore") {
        req = fmt::sprintf("🗺 %s", rec::s(quest, "target_name", "destino"));
    } else {
        needed = rec::i(quest, "kills_needed", 1);
        req = fmt::sprintf("⚔ %d× %s", needed, rec::s(quest, "target_name", ""));
    }
    // "progress" is preferred when the active quest has it, even at 0; otherwise the kill count is
    // used. For a quest that is not active both are missing and the counter is 0.
    const int64_t counter =
        rec::has(active, "progress") ? rec::i(active, "progress", 0) : rec::i(active, "kills", 0);

    auto card = std::make_unique<PanelContainer>("QuestCard");
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = is_active ? Color { 0.1f, 0.22f, 0.1f } : Color { 0.11f, 0.11f, 0.18f };
    style->border_color = is_active ? Color { 0.25f, 0.75f, 0.25f } : Color { 0.28f, 0.32f, 0.44f };
    style->set_border_width_all(1);
    style->set_corner_radius_all(5);
    style->set_content_margins(10, 8, 10, 8);
    card->add_theme_stylebox_override("panel", style);
    auto* box = card->add<VBoxContainer>();
    box->set_separation(5);
    screen_kit::add_label(*box, rec::s(quest, "title", "Missão"), 14,
                          is_active ? COLOR_QUEST_ACTIVE : COLOR_QUEST_DEFAULT);
    auto* desc = screen_kit::add_label(*box, rec::s(quest, "description"), 12, Color { 0.65f, 0.65f, 0.75f });
    desc->set_autowrap(true);
    auto* line = box->add<HBoxContainer>();
    line->set_separation(10);
    screen_kit::add_label(*line, req, 12, Color { 0.9f, 0.45f, 0.45f });
    screen_kit::add_label(*line, fmt::sprintf("💰 %dg", rec::i(quest, "reward_gold", 0)), 12, PRICE_COLOR);
    screen_kit::add_label(*line, fmt::sprintf("✦ %d XP", rec::i(quest, "reward_xp", 0)), 12,
                          Color { 0.45f, 0.9f, 0.55f });
    if (is_active) {
        auto* bar = box->add<ProgressBar>();
        bar->set_min(0);
        // At least 1, so a needed count of 0 or less does not leave the bar without a range.
        bar->set_max(double(std::max<int64_t>(1, needed)));
        bar->set_value(double(counter));
        bar->set_show_percentage(false);
        bar->set_custom_minimum_size({ 0, 14 });
        screen_kit::add_label(*box, fmt::sprintf("Progresso: %d / %d", counter, needed), 11,
                              COLOR_QUEST_ACTIVE);
        auto* abandon = box->add<Button>("Abandonar missão");
        abandon->add_theme_color_override("font_color", { 1.0f, 0.4f, 0.4f });
        abandon->pressed.connect(*this, [this, id] {
            events().quest_cancelled.emit(id);
            // The signal goes out first and the rebuild is deferred, since it destroys this very
            // button. By then the cards are drawn from the list of active quests as the signal's
            // receivers left it.
            tree()->call_deferred(*this, [this] { _refresh_quests(); });
        });
    } else {
        auto* accept = box->add<Button>("Aceitar missão");
        // The handler keeps its own copy of the quest record, so it can hand over the whole quest
        // without relying on the loop variable of _refresh_quests().
        accept->pressed.connect(*this, [this, quest] {
            events().quest_accepted.emit(quest);
            tree()->call_deferred(*this, [this] { _refresh_quests(); });
        });
    }
    return card;
}

} // namespace vandor
