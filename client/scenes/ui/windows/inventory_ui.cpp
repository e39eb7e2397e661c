/*
 * Shows the local player's backpack and equipment as two grids and turns clicks, holds, menus and
 * drags into ItemActions calls. Data flows one way: inventory_updated or a new sort mode leads to
 * refresh, which defers redraw_now, and the redraw copies the backpack entries into the cells.
 * Because that redraw comes later than the change, the bag handlers compare the copied entry with
 * the backpack through entry_still_at before they act on its index. _active_drag and _press hold
 * the drag and the held press in course; process watches both, and apply_highlights derives the
 * border colours from the drag and the equipment.
 */
#include "client/scenes/ui/windows/inventory_ui.hpp"

#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <any>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

constexpr float EQUIP_CELL = 52;
constexpr Vec2 BAG_CELL_MIN { 58, 68 };

// Each call makes a new box, because apply_highlights recolours a cell by writing to its own
// style; a shared box would recolour the whole grid.
std::shared_ptr<StyleBoxFlat> cell_style(Color border) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = { 0.1f, 0.1f, 0.14f, 0.9f };
    s->border_color = border;
    s->set_border_width_all(1);
    s->set_content_margin_all(2);
    return s;
}

// The preview under the pointer: the name between two blanks on a dark blue box.
std::unique_ptr<Control> drag_preview(const Record& item) {
    auto box = std::make_unique<PanelContainer>("DragPreview");
    auto s = make_flat_style({ 0.1f, 0.1f, 0.22f, 0.92f }, 3, 0, Color::transparent(), 3);
    box->add_theme_stylebox_override("panel", s);
    const std::string name = rec::s(item, "name");
    auto* l = box->add<Label>(" " + (name.empty() ? std::string("?") : name) + " ");
    l->add_theme_color_override("font_color", Color::white());
    return box;
}

// The pointer form of any_cast gives null for data of another type instead of throwing, so the
// drop handlers can refuse foreign drags with a plain test.
const Record* payload_of(const std::any& data) { return std::any_cast<Record>(&data); }

// A slot counts as worn only with a non-empty object, so a null value and an empty record both
// read as a free slot.
bool is_filled(const Record& piece) { return piece.is_object() && !piece.empty(); }

} // namespace

// Lower numbers come first in the TYPE sort. A type outside the table, such as "misc", gets 99 and
// lands behind "food" with its 10.
int InventoryUI::sort_type_priority(const std::string& type) {
    static constexpr std::pair<std::string_view, int> TABLE[] = {
        { "weapon", 0 }, { "shield", 1 }, { "head", 2 },    { "chest", 3 },  { "legs", 4 },  { "boots", 5 },
        { "amulet", 6 }, { "ring", 7 },   { "utility", 8 }, { "potion", 9 }, { "food", 10 },
    };
    for (const auto& [t, p] : TABLE)
        if (t == type) return p;
    return 99;
}

// The whole widget tree is built here, before the window enters a scene tree and before _player is
// known; enter_tree fills it with data.
InventoryUI::InventoryUI()
    : Window("Inventário") {
    set_name(NODE_NAME);
    set_resizable(false);
    set_min_size({ WIDTH, HEIGHT });
    set_size({ WIDTH, HEIGHT });
    set_focus_mode(FocusMode::Click);
    // Closing destroys the window instead of hiding it, so the next opening starts from a new
    // object with the default sort.
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
    // Echoes are skipped, so a bag key still held down from opening the window does not close it
    // again. The zero test keeps an event without a keycode from matching a bag key that reads as
    // 0.
    gui_input_event.connect(*this, [this](InputEvent& e) {
        // The keys the window itself takes (Escape and the bag key), once no control used them.
        if (e.type == InputEvent::Type::Key && e.pressed && !e.echo &&
            (e.keycode == keys::ESCAPE || (e.keycode != 0 && e.keycode == settings().key("bag")))) {
            e.handled = true;
            queue_free();
            return;
        }
        // A press that no control of the window took closes the detail panel.
        if (e.type == InputEvent::Type::MouseButton && e.pressed) close_detail();
    });
    build();
}

InventoryUI::~InventoryUI() = default;

void InventoryUI::enter_tree() {
    Window::enter_tree();
    // Looked up on each entry, since the search starts from this node's place in the tree. A null
    // result is allowed: the redraws and the input handlers then do nothing.
    _player = local_player(*this);
    events().inventory_updated.connect(*this, [this] { refresh(); });
    // Drawn at once rather than through refresh, so the cells are filled before the first deferred
    // call could run.
    redraw_now();
}

void InventoryUI::exit_tree() {
    // Pairs with the connect in enter_tree; without it a window that leaves and re-enters the tree
    // would be connected twice.
    events().inventory_updated.disconnect(*this);
    Window::exit_tree();
}

// Scene time in whole milliseconds, 1.5 s giving 1500, to compare with LONG_PRESS_MS. Outside a
// tree it is 0.
int64_t InventoryUI::now_ms() const { return tree() ? int64_t(tree()->real_time() * 1000.0) : 0; }

// Runs once, from the constructor. The equipment cells made here last as long as the window, while
// the bag grid stays empty until redraw_backpack adds cells to it.
void InventoryUI::build() {
    auto* margin = add<MarginContainer>();
    margin->set_name("Margin");
    margin->set_margin_all(10);
    auto* row = margin->add<HBoxContainer>();
    row->set_separation(12);

    auto* left = row->add<VBoxContainer>();
    left->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* head = left->add<HBoxContainer>();
    auto* title = head->add<Label>("Mochila  (F = pegar)");
    title->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* selector = head->add<OptionButton>();
    selector->set_name("SortSelector");
    selector->set_custom_minimum_size({ 140, 0 });
    // The index doubles as the SortMode value, so SORT_LABELS and the enum must keep the same
    // order; a new mode also needs the bound 5 here and the clamp to 4 below raised.
    for (int i = 0; i < 5; ++i)
        selector->add_item(SORT_LABELS[i], i);
    selector->item_selected.connect(*this, [this](int i) { set_sort_mode(SortMode(std::clamp(i, 0, 4))); });
    auto* scroll = left->add<ScrollContainer>();
    scroll->set_name("BagScroll");
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _bag_grid = scroll->add<GridContainer>();
    _bag_grid->set_name("BagGrid");
    _bag_grid->set_columns(4);
    _bag_grid->set_separation(4, 4);
    _bag_grid->set_h_size_flags(SizeFlags::EXPAND_FILL);

    row->add<VSeparator>();

    auto* right = row->add<VBoxContainer>();
    right->set_custom_minimum_size({ 180, 0 });
    auto* rhead = right->add<HBoxContainer>();
    auto* rtitle = rhead->add<Label>("Equipamento");
    rtitle->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* close = rhead->add<Button>("✕");
    close->set_name("Close");
    close->set_custom_minimum_size({ 32, 32 });
    close->set_tooltip_text("Fechar (Esc)");
    close->pressed.connect(*this, [this] { queue_free(); });
    auto* body = right->add<GridContainer>();
    body->set_name("Body");
    body->set_columns(3);
    body->set_separation(4, 4);
    // The keys fill three columns row by row: "boots" at index 10 falls in row 3, column 1, both
    // counted from 0.
    for (const char* key : BODY_LAYOUT) {
        const std::string slot = key;
        if (slot.empty()) {
            // An empty key still takes up a grid place of full cell size; skipping it would shift
            // the later cells one column to the left.
            auto* blank = body->add<Control>();
            blank->set_custom_minimum_size({ EQUIP_CELL, EQUIP_CELL });
            blank->set_mouse_filter(MouseFilter::Ignore);
            continue;
        }
        EquipCell cell;
        cell.style = cell_style(EQUIP_BORDER_EMPTY);
        cell.panel = body->add<PanelContainer>();
        cell.panel->set_name("Slot_" + slot);
        cell.panel->set_custom_minimum_size({ EQUIP_CELL, EQUIP_CELL });
        cell.panel->add_theme_stylebox_override("panel", cell.style);
        cell.picture = cell.panel->add<TextureRect>();
        cell.picture->set_expand(true);
        cell.picture->set_stretch_mode(StretchMode::KeepAspectCentered);
        // The picture and the button share the panel. The picture ignores the mouse, so presses
        // and drags reach the button.
        cell.picture->set_mouse_filter(MouseFilter::Ignore);
        cell.button = cell.panel->add<Button>();
        cell.button->set_flat(true);
        cell.button->set_tooltip_text(ItemActions::slot_label(slot));
        cell.button->gui_input_event.connect(*this, [this, slot](InputEvent& e) { on_equip_input(slot, e); });
        // An empty std::any means that no drag starts, which is the case for a free slot.
        cell.button->on_get_drag_data = [this, slot](Vec2) -> std::any {
            Record payload = equip_drag_payload(slot);
            if (payload.empty()) return {};
            // Finds the button by slot key when the drag starts, because the local cell of this
            // loop is gone by then.
            if (auto* b = _slot_panels[slot].button) b->set_drag_preview(drag_preview(payload["item"]));
            // Stored before returning, so the cells that can take the piece light up as the drag
            // begins.
            begin_drag(payload);
            return payload;
        };
        // Decides from the slot and the payload alone, without touching the window, so it can be
        // asked repeatedly while the pointer hovers.
        cell.button->on_can_drop_data = [slot](Vec2, const std::any& d) {
            const Record* p = payload_of(d);
            return p && equip_cell_accepts(slot, *p);
        };
        cell.button->on_drop_data = [this, slot](Vec2, const std::any& d) {
            if (const Record* p = payload_of(d)) drop_on_equip_cell(slot, *p);
        };
        _slot_panels[slot] = cell;
    }
}

// Appends one blank cell; redraw_backpack fills it. The handlers capture the place number and not
// the cell, because a growing vector moves its elements and a place shows other entries after a
// sort. The returned reference holds only until the next cell is added or removed.
InventoryUI::BagCell& InventoryUI::add_bag_cell() {
    const size_t place = _bag_cells.size();
    BagCell cell;
    cell.style = cell_style(BAG_BORDER_DEFAULT);
    cell.panel = _bag_grid->add<PanelContainer>();
    cell.panel->set_name(fmt::format("Bag{}", place));
    cell.panel->set_custom_minimum_size(BAG_CELL_MIN);
    cell.panel->set_h_size_flags(SizeFlags::EXPAND_FILL);
    cell.panel->add_theme_stylebox_override("panel", cell.style);
    auto* box = cell.panel->add<VBoxContainer>();
    box->set_separation(0);
    box->set_mouse_filter(MouseFilter::Ignore);
    cell.picture = box->add<TextureRect>();
    cell.picture->set_expand(true);
    cell.picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    cell.picture->set_v_size_flags(SizeFlags::EXPAND_FILL);
    cell.picture->set_mouse_filter(MouseFilter::Ignore);
    cell.label = box->add<Label>();
    cell.label->add_theme_font_size_override("font_size", 8);
    cell.label->set_horizontal_alignment(HAlign::Center);
    cell.label->set_custom_minimum_size({ 0, 18 });
    cell.label->set_clip_text(true);
    cell.label->set_mouse_filter(MouseFilter::Ignore);
    cell.button = cell.panel->add<Button>();
    cell.button->set_flat(true);
    cell.button->gui_input_event.connect(*this, [this, place](InputEvent& e) { on_bag_input(place, e); });
    cell.button->on_get_drag_data = [this, place](Vec2) -> std::any {
        // The place may be past the end when the bag shrank and this button's cell has already
        // left the vector.
        if (place >= _bag_cells.size()) return {};
        // Reads the backpack index at the time of the drag, as the same place can stand for
        // another index after each redraw.
        Record payload = bag_drag_payload(_bag_cells[place].idx);
        if (payload.empty()) return {};
        _bag_cells[place].button->set_drag_preview(drag_preview(payload["item"]));
        begin_drag(payload);
        return payload;
    };
    cell.button->on_can_drop_data = [](Vec2, const std::any& d) {
        const Record* p = payload_of(d);
        return p && bag_cell_accepts(*p);
    };
    // The drop does not use the place it landed on: any bag cell gives the same result, an
    // unequip.
    cell.button->on_drop_data = [this](Vec2, const std::any& d) {
        if (const Record* p = payload_of(d)) drop_on_bag_cell(*p);
    };
    _bag_cells.push_back(std::move(cell));
    return _bag_cells.back();
}

// ---------------------------------------------------------------- redraws

void InventoryUI::refresh() {
    // The flag stays set until redraw_backpack clears it. Outside the tree nothing is scheduled,
    // and nothing is lost, because enter_tree redraws.
    if (!_player || _refresh_pending || !tree()) return;
    _refresh_pending = true;
    tree()->call_deferred(*this, [this] { redraw_now(); });
}

void InventoryUI::set_sort_mode(SortMode mode) {
    // Stored even when refresh does nothing, so a mode chosen before the window enters the tree
    // applies to its first redraw.
    _sort_mode = mode;
    refresh();
}

void InventoryUI::redraw_now() {
    redraw_backpack();
    redraw_equipment();
}

// Sorts indices and leaves the backpack untouched, so that each cell keeps the real index that
// ItemActions needs. With prices 50, 10, 50 and names "b", "a", "a", the RARITY mode yields 2, 0,
// 1: the higher price first, then the name.
std::vector<int> InventoryUI::view_order() const {
    std::vector<int> order;
    // No player, or a backpack that is not an array, gives an empty order, not an error.
    if (!_player || !_player->backpack.is_array()) return order;
    const Record& bag = _player->backpack;
    for (size_t i = 0; i < bag.size(); ++i)
        order.push_back(int(i));
    if (_sort_mode == SortMode::DEFAULT) return order;
    struct Key {
        std::string name;
        int priority;
        int64_t price;
        double weight;
    };
    // One key per entry, placed at its backpack index. The keys stay put while order is permuted,
    // so keys[a] belongs to entry a throughout the sort, and item_full_data runs once per entry
    // instead of once per comparison.
    std::vector<Key> keys;
    keys.reserve(bag.size());
    for (const Record& entry : bag) {
        const Record full = ItemActions::item_full_data(entry);
        const std::string type = rec::s(full, "type");
        // An entry without a type ranks as "misc", that is 99, among the last.
        keys.push_back({ rec::s(full, "name"), sort_type_priority(type.empty() ? "misc" : type),
                         rec::i(full, "sell_price", 0), rec::f(full, "weight", 0.0) });
    }
    // The stable sort keeps entries with equal keys in backpack order, so equal items do not
    // change places from one redraw to the next.
    const auto by = [&](auto less) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    };
    switch (_sort_mode) {
    case SortMode::TYPE:
        by([](const Key& a, const Key& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.name < b.name;
        });
        break;
    // Rarity is judged by sell price, highest first; no rarity field is read.
    case SortMode::RARITY:
        by([](const Key& a, const Key& b) {
            return a.price != b.price ? a.price > b.price : a.name < b.name;
        });
        break;
    case SortMode::WEIGHT:
        by([](const Key& a, const Key& b) { return a.weight > b.weight; });
        break;
    case SortMode::NAME:
        by([](const Key& a, const Key& b) { return a.name < b.name; });
        break;
    case SortMode::DEFAULT:
        break;
    }
    return order;
}

// Reuses the existing cells and adds or removes only the difference, so the widgets and their
// handlers survive a redraw.
void InventoryUI::redraw_backpack() {
    // Cleared before the early return, so a missing player cannot leave the flag set and block
    // later refreshes.
    _refresh_pending = false;
    if (!_player) return;
    ++_redraw_count;
    const std::vector<int> order = view_order();
    while (_bag_cells.size() < order.size())
        add_bag_cell();
    // Cells go from the end only, which keeps the place numbers captured by the remaining handlers
    // equal to their vector positions.
    while (_bag_cells.size() > order.size()) {
        // The panel has to be queued before pop_back, since the cell holds the pointer to it.
        _bag_cells.back().panel->queue_free();
        _bag_cells.pop_back();
    }
    const Record& bag = _player->backpack;
    for (size_t p = 0; p < order.size(); ++p) {
        BagCell& cell = _bag_cells[p];
        cell.idx = order[p];
        // A copy of what the cell shows. entry_still_at compares it later with the backpack to
        // detect that the index now holds something else.
        cell.entry = bag[size_t(cell.idx)];
        const std::string name = rec::s(cell.entry, "name");
        const std::string type = rec::s(cell.entry, "type");
        const int64_t qty = rec::i(cell.entry, "quantity", 1);
        const std::string slot = ItemActions::slot_of_type(type);
        // An item type without a slot gets an empty record, which makes rich_tooltip leave out the
        // comparison.
        const Record& worn = slot.empty() ? rec::empty_obj() : rec::obj(_player->equipment, slot);
        cell.button->set_tooltip_text(ItemActions::rich_tooltip(cell.entry, worn));
        // The icon known to the game data under the item's name wins; the path carried by the
        // entry is the fallback.
        std::string icon = game_data().icon_path(name);
        if (icon.empty()) icon = rec::s(cell.entry, "icon");
        cell.picture->set_texture(ItemActions::load_tex(icon));
        // The count shows from 2 up: quantity 3 adds " 3x", quantity 1 adds nothing. A nameless
        // entry reads "?".
        cell.label->set_text((name.empty() ? std::string("?") : name) +
                             (qty > 1 ? fmt::sprintf(" %dx", qty) : ""));
        cell.label->add_theme_color_override("font_color",
                                             ItemActions::type_color(type.empty() ? "misc" : type));
    }
    apply_highlights();
}

void InventoryUI::redraw_equipment() {
    if (!_player) return;
    for (auto& [slot, cell] : _slot_panels) {
        // A worn piece shows its own icon and a free slot the slot's icon, so taking a piece off
        // also replaces its picture.
        const Record& piece = rec::obj(_player->equipment, slot);
        if (is_filled(piece))
            cell.picture->set_texture(ItemActions::load_tex(game_data().icon_path(rec::s(piece, "name"))));
        else
            cell.picture->set_texture(ItemActions::load_tex(game_data().slot_icon(slot)));
    }
    // Needed after the pictures, because the resting border colour depends on whether the slot is
    // filled.
    apply_highlights();
}

// Recomputes all borders from _active_drag and the equipment and keeps no earlier colours, so it
// may run at any moment and in any number. With a bag item for "head" in the air, the "head" cell
// turns to the valid colour and the other slots to the dim one, filled or not; with a worn piece,
// the bag cells light up and the slots keep their resting colours.
void InventoryUI::apply_highlights() {
    const std::string kind = rec::s(_active_drag, "type");
    // Stays empty when no bag item is dragged or its type has no slot; in the latter case no slot
    // matches and all of them are dimmed.
    const std::string target =
        kind == "bag_item" ? ItemActions::slot_of_type(rec::s(rec::obj(_active_drag, "item"), "type")) : "";
    for (BagCell& cell : _bag_cells)
        cell.style->border_color = kind == "equip_item" ? DRAG_VALID_BORDER : BAG_BORDER_DEFAULT;
    for (auto& [slot, cell] : _slot_panels) {
        const bool filled = _player && is_filled(rec::obj(_player->equipment, slot));
        Color c = filled ? EQUIP_BORDER_FILLED : EQUIP_BORDER_EMPTY;
        if (kind == "bag_item") c = slot == target ? DRAG_VALID_BORDER : DRAG_DIM_BORDER;
        cell.style->border_color = c;
    }
}

// ---------------------------------------------------------------- presses

void InventoryUI::on_bag_input(size_t place, InputEvent& e) {
    if (e.type != InputEvent::Type::MouseButton || !_player || place >= _bag_cells.size()) return;
    const BagCell& cell = _bag_cells[place];
    // Between a backpack change and the deferred redraw a cell can show an old entry; a press on
    // it is ignored rather than applied to whatever took that index.
    if (!ItemActions::entry_still_at(*_player, cell.idx, cell.entry)) return;
    if (e.button == MouseButton::Left) {
        if (!e.pressed) {
            // Letting go before the hold time has passed cancels the long press.
            _press = {};
            return;
        }
        if (e.double_click) {
            // Drops the press recorded by the first click, so that holding the second one does not
            // open the menu as well. An item that is both equippable and usable gets equipped.
            _press = {};
            e.handled = true;
            if (ItemActions::is_equippable(cell.entry))
                ItemActions::equip(*_player, cell.idx);
            else if (ItemActions::is_usable(cell.entry))
                ItemActions::use(*_player, cell.idx);
            return;
        }
        // Starts the long press that process completes. Entry and button are stored here rather
        // than the place, because a redraw during the hold can put another entry in this cell.
        _press = { "bag", "", cell.idx, cell.entry, NodeRef<Button>(cell.button), now_ms() };
    } else if (e.button == MouseButton::Right && e.pressed) {
        e.handled = true;
        open_bag_menu(cell.idx, cell.button->global_rect().position);
    }
}

void InventoryUI::on_equip_input(const std::string& slot, InputEvent& e) {
    if (e.type != InputEvent::Type::MouseButton || !_player) return;
    EquipCell& cell = _slot_panels[slot];
    const bool filled = is_filled(rec::obj(_player->equipment, slot));
    if (e.button == MouseButton::Left) {
        if (!e.pressed) {
            _press = {};
            return;
        }
        // A free slot has nothing to take off, so no hold starts on it.
        if (!filled) return;
        if (e.double_click) {
            _press = {};
            e.handled = true;
            ItemActions::unequip(*_player, slot);
            return;
        }
        // A worn piece is identified by its slot alone; the index -1 and the empty record only
        // fill the fields that a bag press uses.
        _press = { "equip", slot, -1, Record::object(), NodeRef<Button>(cell.button), now_ms() };
    } else if (e.button == MouseButton::Right && e.pressed && filled) {
        e.handled = true;
        const Rect2 r = cell.button->global_rect();
        // Opens the details at the cell's top right corner, so the panel does not cover the piece.
        show_detail(rec::obj(_player->equipment, slot), { r.position.x + r.size.x, r.position.y });
    }
}

void InventoryUI::process(double delta) {
    Window::process(delta);
    // A press begun at 1200 ms opens its menu on the first frame at or after 1700 ms. An empty
    // kind means that nothing is held.
    if (!_press.kind.empty() && now_ms() - _press.start_ms >= LONG_PRESS_MS) {
        // Copied and then cleared before any menu opens, so one hold fires once and the copy stays
        // usable.
        const Press press = _press;
        _press = {};
        // A button that went away during the hold gives null, and the press ends without a menu.
        if (Button* b = press.btn.get()) {
            if (press.kind == "bag") {
                // The bag may have changed during the hold, so the entry is checked again; the
                // equipment branch leaves its check to open_equip_menu.
                if (_player && ItemActions::entry_still_at(*_player, press.idx, press.entry))
                    open_bag_menu(press.idx, b->global_rect().position);
            } else {
                open_equip_menu(press.slot, b->global_rect().position);
            }
        }
    }
    // A drag released outside a valid cell, or cancelled, reaches neither drop handler. This test
    // notices that the drag is over and puts the borders back.
    if (!_active_drag.empty() && tree() && !GuiRoot::of(*tree()).is_drag_in_progress()) {
        _active_drag = Record::object();
        apply_highlights();
    }
}

// ---------------------------------------------------------------- drags

Record InventoryUI::bag_drag_payload(int idx) const {
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index. The upper bound covers a bag that shrank after the last redraw.
    if (!_player || idx < 0 || size_t(idx) >= _player->backpack.size()) return Record::object();
    // The payload carries the entry beside its index, which lets drop_on_equip_cell verify that
    // the index still means the same item.
    return Record { { "type", "bag_item" }, { "idx", idx }, { "item", _player->backpack[size_t(idx)] } };
}

Record InventoryUI::equip_drag_payload(const std::string& slot) const {
    if (!_player) return Record::object();
    const Record& piece = rec::obj(_player->equipment, slot);
    if (!is_filled(piece)) return Record::object();
    return Record { { "type", "equip_item" }, { "slot_key", slot }, { "item", piece } };
}

bool InventoryUI::equip_cell_accepts(const std::string& slot, const Record& payload) {
    if (rec::s(payload, "type") != "bag_item") return false;
    const std::string target = ItemActions::slot_of_type(rec::s(rec::obj(payload, "item"), "type"));
    // An item whose type has no slot is refused whatever the cell's key; otherwise the keys must
    // be equal, so a "ring" item fits the "ring" cell and not "boots".
    return !target.empty() && target == slot;
}

bool InventoryUI::bag_cell_accepts(const Record& payload) { return rec::s(payload, "type") == "equip_item"; }

void InventoryUI::begin_drag(const Record& payload) {
    _active_drag = payload;
    // Ends the hold that began with the same press; otherwise a drag lasting over 500 ms would
    // open the menu midway.
    _press = {};
    apply_highlights();
}

void InventoryUI::drop_on_equip_cell(const std::string& slot, const Record& payload) {
    // Checked again here because the method is public and can be called without on_can_drop_data
    // having been asked.
    if (!equip_cell_accepts(slot, payload)) return;
    _active_drag = Record::object();
    const int64_t idx = rec::i(payload, "idx", -1);
    // The dragged entry must still be where the drag began (a use meanwhile may have moved it).
    if (_player && ItemActions::entry_still_at(*_player, idx, rec::obj(payload, "item")))
        ItemActions::equip(*_player, idx);
    // Runs even when the entry had moved and nothing was equipped, so the outdated cells get
    // redrawn.
    refresh();
    // The refresh is deferred, so the drag colours are removed here right away.
    apply_highlights();
}

void InventoryUI::drop_on_bag_cell(const Record& payload) {
    if (!bag_cell_accepts(payload)) return;
    _active_drag = Record::object();
    // The slot key names the source of the piece; a payload without one ends the drag and unequips
    // nothing.
    const std::string slot = rec::s(payload, "slot_key");
    if (_player && !slot.empty()) ItemActions::unequip(*_player, slot);
    apply_highlights();
}

// ---------------------------------------------------------------- menus and details

void InventoryUI::close_menu() {
    if (PopupMenu* m = _menu.get()) m->queue_free();
    // Reset at once, so open_menu stops reporting a menu that is queued for deletion.
    _menu.reset();
}

void InventoryUI::open_bag_menu(int idx, Vec2 at) {
    if (!_player || idx < 0 || size_t(idx) >= _player->backpack.size()) return;
    // At most one menu is open, for bag and equipment together, as both share _menu.
    close_menu();
    // A copy, because the backpack can change while the menu is open; the handler compares against
    // it.
    const Record entry = _player->backpack[size_t(idx)];
    auto* menu = add<PopupMenu>();
    menu->set_name("BagMenu");
    // The ids stay fixed while the entries vary: a potion's menu may lack id 0, and the handler
    // still finds "Usar" under 1.
    if (ItemActions::is_equippable(entry)) menu->add_item("Equipar", 0);
    if (ItemActions::is_usable(entry)) menu->add_item("Usar", 1);
    menu->add_item("Descartar", 2);
    menu->add_separator();
    menu->add_item("Ver Detalhes", 3);
    menu->id_pressed.connect(*this, [this, idx, entry, at](int id) {
        close_menu();
        if (!_player) return;
        // The choice acts only on the entry the menu was opened for.
        if (!ItemActions::entry_still_at(*_player, idx, entry)) {
            refresh();
            return;
        }
        if (id == 0) ItemActions::equip(*_player, idx);
        if (id == 1) ItemActions::use(*_player, idx);
        if (id == 2) ItemActions::discard(*_player, idx);
        if (id == 3) {
            // Looks for the cell that shows this index now, as a sort may have moved it since the
            // menu opened. If none does, the x where the menu opened serves.
            float right = at.x;
            for (const BagCell& c : _bag_cells)
                if (c.idx == idx) right = c.button->global_rect().end().x;
            show_detail(entry, { right, at.y });
        }
    });
    _menu = NodeRef<PopupMenu>(menu);
    menu->popup(at);
}

void InventoryUI::open_equip_menu(const std::string& slot, Vec2 at) {
    if (!_player || !is_filled(rec::obj(_player->equipment, slot))) return;
    close_menu();
    auto* menu = add<PopupMenu>();
    menu->set_name("EquipMenu");
    menu->add_item("Desequipar", 0);
    menu->add_separator();
    menu->add_item("Ver Detalhes", 1);
    menu->id_pressed.connect(*this, [this, slot](int id) {
        close_menu();
        if (!_player) return;
        // Read when the choice is made and not when the menu opened, so the details show what the
        // slot holds by then. It is copied before unequip can empty the slot.
        const Record piece = rec::obj(_player->equipment, slot);
        if (id == 0) ItemActions::unequip(*_player, slot);
        if (id == 1 && is_filled(piece)) {
            const Rect2 r = _slot_panels[slot].button->global_rect();
            show_detail(piece, { r.end().x, r.position.y });
        }
    });
    _menu = NodeRef<PopupMenu>(menu);
    menu->popup(at);
}

void InventoryUI::close_detail() {
    if (PanelContainer* p = _detail_popup.get()) p->queue_free();
    _detail_popup.reset();
}

void InventoryUI::show_detail(const Record& item, Vec2 global_at) {
    // Only one detail panel exists at a time; a new one replaces the old.
    close_detail();
    // The panel is a child of this window, so the screen point becomes a local one: with the
    // window at (100, 50), the point (300, 120) becomes (200, 70).
    _detail_popup = NodeRef<PanelContainer>(
        ItemActions::open_detail_panel(*this, item, global_at - global_rect().position));
}

const InventoryUI::EquipCell* InventoryUI::equip_cell(const std::string& slot) const {
    // Uses find because operator[] would add an empty cell for an unknown key, and cannot be
    // called on a const map.
    auto it = _slot_panels.find(slot);
    return it == _slot_panels.end() ? nullptr : &it->second;
}

Color InventoryUI::bag_border(size_t place) const {
    // A place past the end gives a default Color instead of reading out of range.
    return place < _bag_cells.size() ? _bag_cells[place].style->border_color : Color {};
}

Color InventoryUI::equip_border(const std::string& slot) const {
    const EquipCell* c = equip_cell(slot);
    return c ? c->style->border_color : Color {};
}

PanelContainer* InventoryUI::detail_popup() const { return _detail_popup.get(); }
PopupMenu* InventoryUI::open_menu() const { return _menu.get(); }

} // namespace vandor
