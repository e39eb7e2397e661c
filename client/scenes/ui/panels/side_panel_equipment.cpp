// The side panel's "Inventário" section: the twelve equipment cells, the carried weight, the
// backpack key, the item menu and detail popup, and the row of buff and status-timer chips.
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <climits>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Vec2;

namespace {

constexpr Color CELL_FILL { 0.13f, 0.13f, 0.17f, 0.95f };
constexpr Color EMPTY_BORDER { 0.3f, 0.3f, 0.4f };
constexpr Color WORN_BORDER { 0.7f, 0.6f, 0.2f };
constexpr Color CAP_NORMAL { 0.7f, 0.7f, 0.7f };
constexpr Color CAP_NEAR { 1.0f, 0.85f, 0.4f };
constexpr Color CAP_FULL { 1.0f, 0.4f, 0.4f };
// A longer buff than this is shown as this long (the server's durations are not trusted).
constexpr double MAX_BUFF_SECONDS = 10.0 * 365 * 86400;

// Each call makes a new style, so giving one cell another border leaves the other cells as they
// are.
std::shared_ptr<engine::StyleBoxFlat> cell_style(Color border) {
    return engine::make_flat_style(CELL_FILL, 0, 1, border, 0);
}

// A missing slot, a null and any value that is not an object all read as the empty record, so
// callers need only test empty(). The result can refer into the player's equipment: copy it if it
// has to outlast a change there, as _on_slot_input does.
const engine::Record& slot_item(const Player& player, const std::string& key) {
    if (!player.equipment.is_object()) return rec::empty_obj();
    auto it = player.equipment.find(key);
    return it != player.equipment.end() && it->is_object() ? *it : rec::empty_obj();
}

// The backpack key as the keyboard layer names it; B when unbound or unnamed.
std::string bag_key_name(int code) {
    std::string name = code == 0 ? std::string() : engine::keys::name(code);
    return name.empty() ? std::string(1, 'B') : name;
}

// These timers run for minutes to days, so _format_buff_timer gives them units. The names must
// match those in _on_status_timers; a name missing here would be shown as a bare count of seconds.
bool is_long_timer(const std::string& type) {
    return type == "pz_lock" || type == "skull_white" || type == "skull_red";
}

} // namespace

// The order of building matters: _update_capacity does nothing until its label exists, and
// _update_bag_key_label needs the backpack cell made in the loop. The weight is read from the
// shared event state, so the label need not wait for the next change to be right.
void SidePanel::build_equipment_section(PanelSection* s) {
    auto* box = s->content->add<engine::VBoxContainer>();
    box->set_separation(4);
    box->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* centre = box->add<engine::HBoxContainer>();
    centre->set_alignment(engine::BoxAlignment::Center);
    auto* grid = centre->add<engine::GridContainer>();
    grid->set_name("EquipGrid");
    grid->set_columns(3);
    grid->set_separation(3, 3);
    grid->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    for (const char* key : INV_BODY_LAYOUT) {
        // The twelve entries fill four rows of three. An empty key still takes a cell, because
        // without the blank before "boots" the grid would move the boots to the left column, out
        // of line with the legs.
        if (std::string_view(key).empty()) {
            auto* gap = grid->add<engine::Control>();
            gap->set_custom_minimum_size({ float(INV_SLOT_SIZE), float(INV_SLOT_SIZE) });
            gap->set_mouse_filter(engine::MouseFilter::Ignore);
            continue;
        }
        _inv_equip_panels[key] = make_slot_cell(*grid, key);
    }
    _capacity_label = box->add<engine::Label>("Cap: 0 / 0");
    _capacity_label->set_name("Capacity");
    _capacity_label->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _capacity_label->set_horizontal_alignment(engine::HAlign::Center);
    _capacity_label->add_theme_font_size_override("font_size", 10);
    _capacity_label->set_modulate(CAP_NORMAL);
    _update_capacity(events().inventory_weight, events().inventory_capacity);
    _update_bag_key_label();
    _buff_row = box->add<engine::HBoxContainer>();
    _buff_row->set_name("BuffRow");
    _buff_row->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _buff_row->set_alignment(engine::BoxAlignment::Center);
    _buff_row->set_separation(3);
    _buff_row->hide();
}

// Stacks the icon and then a flat button over the full cell, so the button takes the input for the
// whole square. _refresh_equipment finds the icon by its name "Icon", so the name must stay the
// same in both places.
engine::Panel* SidePanel::make_slot_cell(engine::Node& parent, const std::string& key) {
    auto* cell = parent.add<engine::Panel>(key);
    cell->set_custom_minimum_size({ float(INV_SLOT_SIZE), float(INV_SLOT_SIZE) });
    cell->set_tooltip_text(ItemActions::slot_label(key));
    cell->add_theme_stylebox_override("panel", cell_style(EMPTY_BORDER));
    auto* icon = cell->add<engine::TextureRect>();
    icon->set_name("Icon");
    icon->set_full_rect();
    icon->set_expand(true);
    icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    icon->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* button = cell->add<engine::Button>();
    button->set_name("Button");
    button->set_flat(true);
    button->set_full_rect();
    button->set_focus_mode(engine::FocusMode::None);
    // The raw input event is used and not the button's press signal, because _on_slot_input has to
    // tell left, right and touch apart.
    button->gui_input_event.connect(
        *this, [this, key, button](engine::InputEvent& e) { _on_slot_input(key, button, e); });
    if (key == "backpack") {
        auto* bag = cell->add<engine::Label>();
        bag->set_name("BagKey");
        bag->set_anchors_and_offsets_preset(engine::LayoutPreset::TopWide);
        bag->set_offset(engine::Side::Top, 1);
        bag->set_horizontal_alignment(engine::HAlign::Center);
        bag->add_theme_font_size_override("font_size", 10);
        bag->add_theme_color_override("font_color", { 1.0f, 0.95f, 0.55f });
        bag->add_theme_color_override("font_outline_color", Color::black());
        bag->add_theme_constant_override("outline_size", 3);
        // The key label lies over the button; it ignores the mouse so that a press on the letter
        // still reaches the button.
        bag->set_mouse_filter(engine::MouseFilter::Ignore);
        _bag_key_label = bag;
    }
    return cell;
}

// Looks the local player up again at each call and keeps it for _on_slot_input, which ignores
// presses while that reference is empty. Without a player the cells keep the look they had.
void SidePanel::_refresh_equipment() {
    if (!is_inside_tree()) return;
    _current_player = local_player(*this);
    Player* player = _current_player.get();
    if (!player) return;
    for (auto& [key, cell] : _inv_equip_panels) {
        const engine::Record& item = slot_item(*player, key);
        const bool empty = item.empty();
        // An empty cell shows the picture of its slot, with the dim border; a worn item shows its
        // own icon, found by its name, with the gold border.
        const std::string path =
            empty ? game_data().slot_icon(key) : game_data().icon_path(rec::s(item, "name"));
        if (auto* icon = cell->find_child_as<engine::TextureRect>("Icon"))
            icon->set_texture(ItemActions::load_tex(path));
        cell->add_theme_stylebox_override("panel", cell_style(empty ? EMPTY_BORDER : WORN_BORDER));
    }
}

// A left press or a touch on the backpack opens the bag, and on any other worn item the menu; a
// right press shows the details of whatever is worn, the backpack included. Releases and other
// events pass through untouched.
void SidePanel::_on_slot_input(const std::string& key, engine::Button* button, engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    const bool tap = e.type == T::Touch && e.pressed;
    if (!(e.type == T::MouseButton && e.pressed) && !tap) return;
    Player* player = _current_player.get();
    if (!player) return;
    // Marked as handled before the slot is looked at, so a press on an empty cell also stops here
    // and does not reach the world behind the panel.
    e.handled = true;
    const bool left = tap || e.button == engine::MouseButton::Left;
    // Tested before the item is read, so the bag opens even when the backpack slot holds nothing.
    if (left && key == "backpack") {
        events().bag_toggled.emit(true);
        return;
    }
    // A copy, because the menu's handler keeps it after this call returns and the equipment may
    // change meanwhile. The details then show the item as it was at the press, while unequipping
    // goes by the slot key.
    const engine::Record item = slot_item(*player, key);
    if (item.empty()) return;
    if (left) {
        // At most one slot menu stands at a time: an earlier one is freed before the new one is
        // remembered.
        if (engine::PopupMenu* old = _slot_menu.get()) old->queue_free();
        auto* menu = add<engine::PopupMenu>();
        menu->set_name("SlotMenu");
        menu->add_item("Desequipar", 0);
        menu->add_separator();
        menu->add_item("Ver Detalhes", 1);
        engine::NodeRef<engine::Button> from(button);
        // The player and the button can both be gone by the time an entry is chosen, so each is
        // fetched again through its reference and the choice is dropped if it is empty.
        menu->id_pressed.connect(*this, [this, menu, key, item, from](int id) {
            menu->queue_free();
            if (id == 0) {
                if (Player* p = _current_player.get()) ItemActions::unequip(*p, key);
            } else if (id == 1) {
                if (engine::Button* b = from.get()) _show_item_details(item, b);
            }
        });
        // Closed without a choice, it goes too: nothing keeps a menu for later.
        menu->popup_hide.connect(*this, [menu] { menu->queue_free(); });
        _slot_menu = menu;
        menu->popup(button->global_rect().position);
        return;
    }
    if (e.button == engine::MouseButton::Right) _show_item_details(item, button);
}

void SidePanel::_show_item_details(const engine::Record& item, engine::Button* button) {
    if (engine::Control* old = _detail_popup.get()) old->queue_free();
    std::unique_ptr<engine::PanelContainer> made = ItemActions::build_detail_panel(item);
    // Top level, so that the popup can be placed beside the narrow column by global position
    // instead of being laid out within it.
    made->set_top_level(true);
    // The panel stops the mouse (its default): a click on it must not walk, attack or pick up
    // on the tile below.
    auto* popup = static_cast<engine::Control*>(add_child(std::move(made)));
    _detail_popup = popup;
    engine::NodeRef<engine::Control> popup_ref(popup);
    engine::NodeRef<engine::Button> button_ref(button);
    // Placing waits for the deferred call, when the new panel is in the tree and its size can be
    // worked out. Either node may be freed before that, for example the popup by a second press,
    // so both are held by reference and tested.
    tree()->call_deferred(*this, [popup_ref, button_ref] {
        engine::Control* p = popup_ref.get();
        engine::Button* b = button_ref.get();
        if (!p || !b) return;
        p->layout_now();
        const Vec2 size = p->combined_minimum_size();
        p->set_size(size);
        const engine::Rect2 at = b->global_rect();
        // Goes to the left of the cell with a gap of 4 px: a cell at x = 1110 and a popup 200 wide
        // give 906. If that is off the screen, it goes to the right: a 38 px cell at x = 150 would
        // give -54, so 192 is used.
        float x = at.position.x - size.x - 4;
        if (x < 0) x = at.end().x + 4;
        // Moves the popup up just enough to fit: at a cell y of 600, 300 px tall in a 720 px
        // viewport, it lands at 420. The inner max keeps the upper bound from falling below zero,
        // which std::clamp does not allow; a popup taller than the screen starts at the top.
        const float y = std::clamp(at.position.y, 0.0f, std::max(0.0f, engine::viewport().size().y - size.y));
        p->set_global_position({ x, y });
    });
}

void SidePanel::unhandled_input(engine::InputEvent& e) {
    // A press that no control took closes the detail popup and goes on to the world.
    using T = engine::InputEvent::Type;
    const bool press =
        ((e.type == T::MouseButton || e.type == T::Touch) && e.pressed) || e.type == T::MouseWheel;
    // Releases must not count, since the press that opened the popup is followed by one.
    if (!press) return;
    if (engine::Control* p = _detail_popup.get()) p->queue_free();
    _detail_popup.reset();
}

// A maximum of zero or less means there is no limit to show, so only the weight is written, in the
// normal colour. Otherwise the colour changes at 85 % and at 100 %: with a maximum of 400, 340 is
// already yellow and 400 red.
void SidePanel::_update_capacity(int current, int max_cap) {
    if (!_capacity_label) return;
    if (max_cap <= 0) {
        _capacity_label->set_text(fmt::sprintf("Cap: %d", current));
        _capacity_label->set_modulate(CAP_NORMAL);
        return;
    }
    _capacity_label->set_text(fmt::sprintf("Cap: %d / %d", current, max_cap));
    const double ratio = double(current) / double(max_cap);
    _capacity_label->set_modulate(ratio >= 1.0 ? CAP_FULL : ratio >= 0.85 ? CAP_NEAR : CAP_NORMAL);
}

// Writes the key in both places that show it, the label on the cell and the tooltip. The tooltip
// replaces the slot name that make_slot_cell gave the backpack.
void SidePanel::_update_bag_key_label() {
    const std::string name = bag_key_name(settings().key("bag"));
    if (_bag_key_label) _bag_key_label->set_text(name);
    if (auto it = _inv_equip_panels.find("backpack"); it != _inv_equip_panels.end())
        it->second->set_tooltip_text(fmt::sprintf("Abrir Mochila [%s]", name));
}

// An unknown type gets grey here and "?" from buff_icon, so it still has a chip.
Color SidePanel::buff_color(const std::string& t) {
    if (t == "shield") return { 0.3f, 0.6f, 1.0f };
    if (t == "mana_shield") return { 0.55f, 0.3f, 0.9f };
    if (t == "damage_boost") return { 1.0f, 0.3f, 0.2f };
    if (t == "armor_boost") return { 0.9f, 0.8f, 0.2f };
    if (t == "haste") return { 0.2f, 0.9f, 0.6f };
    if (t == "pz_lock") return { 1.0f, 0.55f, 0.15f };
    if (t == "skull_white") return { 0.95f, 0.95f, 0.95f };
    if (t == "skull_red") return { 1.0f, 0.25f, 0.25f };
    return { 0.5f, 0.5f, 0.5f };
}

// Both skulls share one sign and are told apart by the colour from buff_color.
std::string SidePanel::buff_icon(const std::string& t) {
    if (t == "shield") return "S";
    if (t == "mana_shield") return "M";
    if (t == "damage_boost") return "B";
    if (t == "armor_boost") return "A";
    if (t == "haste") return "H";
    if (t == "pz_lock") return "PZ";
    if (t == "skull_white" || t == "skull_red") return "☠";
    return "?";
}

// Rounds down throughout. A haste of 75.9 s reads "75"; a "pz_lock" of 75 s reads "1m", 3725 s "1h
// 2m", 7200 s "2h" and 90000 s "1d".
std::string SidePanel::_format_buff_timer(const std::string& type, double remaining) {
    // The bound comes before the cast because converting a double beyond the range of int64_t is
    // undefined. Negative values and NaN fail the comparison and give 0.
    const int64_t s = remaining > 0 ? int64_t(std::min(remaining, 9.0e15)) : 0;
    if (!is_long_timer(type)) return fmt::sprintf("%d", s);
    if (s < 60) return fmt::sprintf("%ds", s);
    if (s < 3600) return fmt::sprintf("%dm", s / 60);
    if (s < 86400) {
        const int64_t h = s / 3600, m = (s % 3600) / 60;
        return m == 0 ? fmt::sprintf("%dh", h) : fmt::sprintf("%dh %dm", h, m);
    }
    return fmt::sprintf("%dd", s / 86400);
}

// A target of 0 stands for the own character; any other id must equal the own one. While the own
// id is not positive, only 0 is accepted. The unnamed value is not used, as chips show time only.
void SidePanel::_on_buff_applied(int target_id, const std::string& buff_type, double, double duration) {
    if (!is_inside_tree() || !local_player(*this)) return;
    const int own = NamedValues(*tree()).own_character_id();
    if (target_id != 0 && !(own > 0 && target_id == own)) return;
    // A duration that is no number counts as none; a huge one is held to a bound.
    const double seconds = std::isfinite(duration) ? std::clamp(duration, 0.0, MAX_BUFF_SECONDS) : 0.0;
    if (auto it = _buff_entries.find(buff_type); it != _buff_entries.end()) {
        // A repeated buff restarts its time and does not add to it: with 20 s left, a new 10 s
        // gives 10. The label follows at the next countdown.
        it->second.remaining = seconds;
        return;
    }
    // Checked after the search for an existing chip, so a full row refuses new types but still
    // renews those it has.
    if (_buff_entries.size() >= MAX_BUFF_CHIPS) return;
    make_buff_chip(buff_type, seconds);
}

void SidePanel::make_buff_chip(const std::string& type, double seconds) {
    const Color c = buff_color(type);
    auto* chip = _buff_row->add<engine::PanelContainer>();
    chip->set_name(fmt::sprintf("Buff_%s", type));
    chip->set_custom_minimum_size({ 38, 18 });
    auto style = engine::make_flat_style({ c.r, c.g, c.b, 0.3f }, 2, 1, c, 0);
    style->set_content_margins(2, 1, 2, 1);
    chip->add_theme_stylebox_override("panel", style);
    auto* row = chip->add<engine::HBoxContainer>();
    row->set_alignment(engine::BoxAlignment::Center);
    row->set_separation(2);
    auto* icon = row->add<engine::Label>(buff_icon(type));
    icon->add_theme_font_size_override("font_size", 9);
    icon->add_theme_color_override("font_color", c);
    auto* time = row->add<engine::Label>(_format_buff_timer(type, seconds));
    time->add_theme_font_size_override("font_size", 9);
    time->add_theme_color_override("font_color", Color::white());
    // _buff_entries and _buff_order must name the same types: both gain the name here and both
    // lose it in _remove_buff. Processing is switched on with a chip and off again when the last
    // one goes.
    _buff_entries[type] = BuffEntry { chip, time, seconds };
    _buff_order.push_back(type);
    _buff_row->show();
    set_process(true);
}

// Uses the same target test as _on_buff_applied. The countdown may already have removed the chip,
// in which case _remove_buff finds nothing and returns.
void SidePanel::_on_buff_expired(int target_id, const std::string& buff_type) {
    if (!is_inside_tree() || !local_player(*this)) return;
    const int own = NamedValues(*tree()).own_character_id();
    if (target_id != 0 && !(own > 0 && target_id == own)) return;
    _remove_buff(buff_type);
}

void SidePanel::_remove_buff(const std::string& buff_type) {
    auto it = _buff_entries.find(buff_type);
    if (it == _buff_entries.end()) return;
    if (engine::Control* chip = it->second.chip.get()) chip->queue_free();
    _buff_entries.erase(it);
    // buff_type is read again after its entry is erased, so a caller must not pass a reference to
    // the map's key or to an element of _buff_order. count_buffs_down passes copies for this
    // reason.
    std::erase(_buff_order, buff_type);
    if (_buff_entries.empty()) {
        _buff_row->hide();
        set_process(false);
    }
}

// Turns end times in wall-clock seconds into time left. With now at 1000, an end at 1900 gives a
// chip of 900 s, shown as "15m"; an end at or before now, zero included, removes the chip. The
// target 0 makes _on_buff_applied take it as the player's own.
void SidePanel::_on_status_timers(int64_t pz_lock_until, int64_t white_skull_until, int64_t red_skull_until) {
    const int64_t now = int64_t(std::floor(wall_clock(*this)));
    const std::pair<const char*, int64_t> timers[] = { { "pz_lock", pz_lock_until },
                                                       { "skull_white", white_skull_until },
                                                       { "skull_red", red_skull_until } };
    for (auto [type, until] : timers) {
        if (until <= now)
            _remove_buff(type);
        else
            _on_buff_applied(0, type, 0, double(until - now));
    }
}

void SidePanel::count_buffs_down(double delta) {
    if (_buff_entries.empty()) return;
    // Finished types are gathered first and removed after the loop, because _remove_buff erases
    // from _buff_order, the vector being walked. A chip thus goes when its own time runs out,
    // without waiting for an expiry event.
    std::vector<std::string> gone;
    for (const std::string& type : _buff_order) {
        BuffEntry& e = _buff_entries[type];
        e.remaining -= delta;
        if (e.remaining <= 0)
            gone.push_back(type);
        else if (engine::Label* l = e.time_label.get())
            l->set_text(_format_buff_timer(type, e.remaining));
    }
    for (const std::string& type : gone)
        _remove_buff(type);
}

} // namespace vandor
