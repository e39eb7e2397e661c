/*
 * Shows what lies on one tile and sends the character to pick items up from it. request_pile
 * remembers the tile, sends a query and starts a time-out; apply_pile_items turns the matching
 * answer into rows; a row's button starts a pick that waits in _pending_picks. Grants and ground
 * removals then take rows away, in either order, with _removed_ahead linking a removal to the
 * grant that follows it. process() runs the time-outs and is switched on only while something
 * waits. close() hides the panel and resets this state, so the same panel serves the next request.
 */
#include "client/scenes/ui/windows/pile_inspector.hpp"

#include "client/net/entity_messages.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <cstdlib>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

// A pile is what lies on one tile; an answer longer than any pile is cut.
constexpr size_t MAX_ROWS = 1000;
constexpr Color LIGHT_GOLD { 1.0f, 0.9f, 0.6f };

} // namespace

PileInspector::PileInspector()
    : PanelContainer("PileInspector") {
    set_visible(false);
    set_z_index(60);
    // Only the width is fixed; the height follows the content.
    set_custom_minimum_size({ PANEL_W, 0 });
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = { 0.1f, 0.1f, 0.13f, 0.96f };
    style->border_color = { 0.85f, 0.75f, 0.3f };
    style->set_border_width_all(2);
    style->set_corner_radius_all(6);
    style->set_content_margins(8, 6, 8, 6);
    add_theme_stylebox_override("panel", style);
    auto* box = add<VBoxContainer>();
    box->set_name("Box");
    auto* head = box->add<HBoxContainer>();
    _title = head->add<Label>();
    _title->set_name("Title");
    _title->add_theme_font_size_override("font_size", 12);
    _title->add_theme_color_override("font_color", LIGHT_GOLD);
    _title->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* x = head->add<Button>("X");
    x->set_name("Close");
    x->set_custom_minimum_size({ 22, 18 });
    x->pressed.connect(*this, [this] { close(); });
    _scroll = box->add<ScrollContainer>();
    _scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _list = _scroll->add<VBoxContainer>();
    _list->set_name("Rows");
    // These 2 pixels are counted again in the list height that apply_pile_items works out as rows
    // times (ROW_H + 2), so the two must change together.
    _list->set_separation(2);
    _list->set_h_size_flags(SizeFlags::EXPAND_FILL);
    _empty = box->add<Label>("Nada aqui.");
    _empty->add_theme_font_size_override("font_size", 11);
    _empty->add_theme_color_override("font_color", { 0.6f, 0.6f, 0.6f });
    _empty->set_horizontal_alignment(HAlign::Center);
    _empty->set_visible(false);
    _take_all = box->add<Button>("Pegar tudo");
    _take_all->set_custom_minimum_size({ 0, 22 });
    _take_all->set_visible(false);
    _take_all->pressed.connect(*this, [this] { _on_pick_all(); });
    set_process(false);
}

// Both signals belong to the shared Events object, so each connection made here has its disconnect
// in exit_tree.
void PileInspector::enter_tree() {
    PanelContainer::enter_tree();
    Events& ev = events();
    ev.player_grid_moved.connect(*this, [this](Vec2i at) {
        if (!visible() || _current_x == NO_TILE) return;
        // Distance is measured on each axis by itself, so a diagonal step counts as one. Standing
        // exactly MAX_INSPECT_DIST away keeps the panel open.
        if (std::abs(at.x - _current_x) > MAX_INSPECT_DIST || std::abs(at.y - _current_y) > MAX_INSPECT_DIST)
            close();
    });
    ev.minimap_floor_changed.connect(*this, [this](int floor_) {
        if (visible() && _current_floor != NO_TILE && floor_ != _current_floor) close();
    });
}

void PileInspector::exit_tree() {
    events().player_grid_moved.disconnect(*this);
    events().minimap_floor_changed.disconnect(*this);
    PanelContainer::exit_tree();
}

// May be called while another pile is showing: the new tile replaces the old, whose late answer no
// longer matches. Pending picks are kept on purpose, since their items may still be granted after
// the rows are gone.
void PileInspector::request_pile(int x, int y, int floor_, Vec2 screen_pos) {
    _current_x = x;
    _current_y = y;
    _current_floor = floor_;
    clear_rows();
    _empty->set_visible(false);
    _take_all->set_visible(false);
    set_visible(true);
    const Vec2 view = viewport().size();
    // Opens 12 pixels right of the given point, at least 4 from the screen edges. The inner max
    // keeps the upper bound from dropping under 4 in a very narrow view, as std::clamp is
    // undefined when its bounds cross.
    const float px = std::clamp(screen_pos.x + 12.0f, 4.0f, std::max(4.0f, view.x - PANEL_W - 4.0f));
    // The real height is unknown until the answer brings the rows, so the panel is centred on the
    // point by an assumed one.
    const float py = std::clamp(screen_pos.y - ASSUMED_HEIGHT * 0.5f, 4.0f,
                                std::max(4.0f, view.y - ASSUMED_HEIGHT - 4.0f));
    set_position({ px, py });
    _title->set_text("Carregando...");
    _waiting_response = true;
    _query_timer = QUERY_TIMEOUT_SEC;
    set_process(true);
    net().send(msg::pile_query(x, y, floor_));
}

void PileInspector::apply_pile_items(int x, int y, int floor_, const Record& items) {
    // Drops answers for a tile no longer shown. After close() the tile is NO_TILE, so an answer
    // that comes after the time-out does not fill the hidden panel.
    if (x != _current_x || y != _current_y || floor_ != _current_floor) return;
    _waiting_response = false;
    _query_timer = 0;
    clear_rows();
    // Anything but an array counts as an empty pile, and entries that are not objects are skipped
    // without using up MAX_ROWS.
    if (items.is_array())
        for (const Record& item : items) {
            if (_rows.size() >= MAX_ROWS) break;
            if (item.is_object()) add_row(item);
        }
    if (_rows.empty()) {
        _title->set_text("Itens no chao (0)");
        _empty->set_visible(true);
        _take_all->set_visible(false);
    } else {
        _title->set_text(fmt::sprintf("Itens no chao (%d)", int(_rows.size())));
        _empty->set_visible(false);
        _take_all->set_visible(true);
    }
    // The list grows with its rows up to LIST_MAX_H, then scrolls.
    _scroll->set_custom_minimum_size({ 0, std::min(LIST_MAX_H, float(_rows.size()) * (ROW_H + 2)) });
}

void PileInspector::add_row(const Record& item) {
    const std::string name = rec::s(item, "name");
    // A missing, zero or negative quantity counts as 1, and the "x" suffix appears from 2 on.
    const int64_t qty = std::max<int64_t>(1, rec::i(item, "quantity", 1));
    const double weight = rec::f(item, "weight", 0.0);
    auto* h = _list->add<HBoxContainer>();
    h->set_custom_minimum_size({ 0, ROW_H });
    h->set_separation(6);
    auto* icon = h->add<TextureRect>();
    icon->set_custom_minimum_size({ ICON_SIZE, ICON_SIZE });
    icon->set_expand(true);
    icon->set_stretch_mode(StretchMode::KeepAspectCentered);
    icon->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    icon->set_texture(ItemActions::load_tex(game_data().icon_path(name)));
    Row row;
    row.item = item;
    row.name = h->add<Label>(qty > 1 ? fmt::sprintf("%s x%d", name, qty) : name);
    row.name->set_h_size_flags(SizeFlags::EXPAND_FILL);
    row.name->set_clip_text(true);
    row.name->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    // This is the weight of one piece, rounded: 2.4 shows as "2", and "-" stands for exactly 0.
    row.weight = h->add<Label>(weight == 0 ? std::string("-") : fmt::sprintf("%.0f", weight));
    row.weight->set_custom_minimum_size({ 28, 0 });
    row.weight->set_horizontal_alignment(HAlign::Right);
    row.weight->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    // Red when it would take the carried weight past the capacity.
    const Events& ev = events();
    // The whole stack is counted: with 90 carried of 100, four pieces of 3 make 102 and turn red,
    // while reaching exactly 100 does not. A capacity of 0 or less gives no warning. The colour is
    // decided once, when the row is made, and does not stop the pick.
    if (ev.inventory_capacity > 0 &&
        double(ev.inventory_weight) + weight * double(qty) > double(ev.inventory_capacity)) {
        row.name->add_theme_color_override("font_color", WARN_COLOR);
        row.weight->add_theme_color_override("font_color", WARN_COLOR);
    }
    row.button = h->add<Button>("Pegar");
    row.button->set_custom_minimum_size({ 54, 20 });
    row.button->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    // The handler finds its row by button, because an index captured here would be wrong as soon
    // as an earlier row is removed.
    NodeRef<Button> ref(row.button);
    row.button->pressed.connect(*this, [this, ref] {
        for (size_t i = 0; i < _rows.size(); ++i)
            if (_rows[i].button == ref.get()) return _on_pick(i);
    });
    _rows.push_back(row);
}

// Starts the walk and leaves the row in the list, its button off, until a grant, a removal or the
// time-out settles the pick.
void PileInspector::_on_pick(size_t index) {
    if (index >= _rows.size()) return;
    Row& row = _rows[index];
    const std::string name = rec::s(row.item, "name");
    Player* player = local_player(*this);
    if (name.empty() || !player) return;
    // The request carries tile and name but no row, which is why later notices are matched by
    // name.
    player->walk_to_pile_and_pickup(_current_x, _current_y, name);
    row.button->set_disabled(true);
    row.button->set_text("...");
    // Each row keeps its own pick: same-named rows recover each on its own time-out.
    NodeRef<Button> ref(row.button);
    // One pick per button: picking the same row again restarts its time instead of adding a second
    // entry that would wait for a second grant.
    auto it = std::find_if(_pending_picks.begin(), _pending_picks.end(),
                           [&](const PendingPick& p) { return p.btn.get() == row.button; });
    if (it != _pending_picks.end())
        it->time_left = PICK_TIMEOUT_SEC;
    else
        _pending_picks.push_back({ name, ref, PICK_TIMEOUT_SEC });
    // The timer is counted down in process(), which is off while nothing waits.
    set_process(true);
}

void PileInspector::_on_pick_all() {
    if (!local_player(*this)) return;
    for (size_t i = 0; i < _rows.size(); ++i)
        if (!_rows[i].button->disabled()) _on_pick(i);
    _take_all->set_disabled(true);
    _take_all->set_text("Pegando tudo...");
}

void PileInspector::reset_take_all() {
    _take_all->set_disabled(false);
    _take_all->set_text("Pegar tudo");
}

// Runs two kinds of clock, one for the pile query and one for each pick, and switches itself off
// when neither is left.
void PileInspector::process(double delta) {
    if (_waiting_response) {
        _query_timer -= delta;
        if (_query_timer <= 0) {
            _waiting_response = false;
            battle_log("[color=#cc7755]Nao foi possivel inspecionar a pilha — muito longe.[/color]");
            close();
            // close() has already cleared the picks and stopped processing, so there is nothing
            // more to do in this frame.
            return;
        }
    }
    if (!_pending_picks.empty()) {
        // Three passes: count down, give back the buttons of expired picks, then erase those
        // picks. With 0.01 s left, a frame of 0.016 s takes a pick to -0.006 and it expires. A
        // button whose row is gone gives null and is skipped.
        for (PendingPick& p : _pending_picks)
            p.time_left -= delta;
        for (PendingPick& p : _pending_picks)
            if (p.time_left <= 0)
                if (Button* b = p.btn.get()) {
                    b->set_disabled(false);
                    b->set_text("Pegar");
                }
        std::erase_if(_pending_picks, [](const PendingPick& p) { return p.time_left <= 0; });
        // "Pegar tudo" comes back only after the last pick has ended, not with the first button.
        if (_pending_picks.empty()) reset_take_all();
    }
    if (!_waiting_response && _pending_picks.empty()) set_process(false);
}

// Removes the first row of the name in list order, which need not be the one the player clicked.
// The result says whether the removed row itself had a pick waiting, and both notify methods build
// on that.
bool PileInspector::remove_first_row_named(const std::string& name) {
    auto row = std::find_if(_rows.begin(), _rows.end(),
                            [&](const Row& r) { return rec::s(r.item, "name") == name; });
    if (row == _rows.end()) {
        // No row left to show it (the panel moved on): the grant answers the oldest pick of the name.
        auto pick = std::find_if(_pending_picks.begin(), _pending_picks.end(),
                                 [&](const PendingPick& p) { return p.name == name; });
        if (pick != _pending_picks.end()) _pending_picks.erase(pick);
        return false;
    }
    // The removed row's own pick goes with it; another row of the name keeps waiting on its own
    // time-out, so its button always comes back.
    const bool had_pick =
        std::erase_if(_pending_picks, [&](const PendingPick& p) { return p.btn.get() == row->button; }) > 0;
    // The picks were compared with row->button just before, so the row's controls may go now:
    // remove_child hands over the line and it is destroyed at the end of this block.
    if (Node* line = row->button->parent()) {
        std::unique_ptr<Node> gone = _list->remove_child(line);
    }
    _rows.erase(row);
    return had_pick;
}

// Handles both orders of the two notices. With no removal noted for the name, the grant itself
// takes a row away. With one noted, the row has already gone, and taking another would drop an
// item that still lies there.
void PileInspector::notify_pickup_granted(const std::string& item_name) {
    if (item_name.empty()) return;
    auto ahead = _removed_ahead.find(item_name);
    if (ahead == _removed_ahead.end()) {
        remove_first_row_named(item_name);
        return rows_changed();
    }
    // Its item left the list with the removal: the grant only answers the pick, when the row
    // taken then was another of the name.
    const bool answers_pick = ahead->second.front();
    // Notes are used up oldest first. An emptied queue is erased, because an entry in the map
    // means a removal is waiting and front() needs at least one element.
    ahead->second.pop_front();
    if (ahead->second.empty()) _removed_ahead.erase(ahead);
    auto pick = std::find_if(_pending_picks.begin(), _pending_picks.end(),
                             [&](const PendingPick& p) { return p.name == item_name; });
    // Example: of two equal rows A and B the player picks B. The removal takes A, the first, and
    // notes true; this grant then ends B's pick and turns its button on again, as one such item is
    // still listed. Had A been picked, the removal would have ended that pick and noted false,
    // leaving nothing to do here.
    if (answers_pick && pick != _pending_picks.end()) {
        if (Button* b = pick->btn.get()) {
            b->set_disabled(false);
            b->set_text("Pegar");
        }
        _pending_picks.erase(pick);
    }
    rows_changed();
}

void PileInspector::notify_ground_item_remove(int x, int y, const std::string& item_name) {
    if (!visible() || x != _current_x || y != _current_y || item_name.empty()) return;
    // Asked before the removal, which may erase the very pick being looked for.
    const bool picking = std::any_of(_pending_picks.begin(), _pending_picks.end(),
                                     [&](const PendingPick& p) { return p.name == item_name; });
    const bool took_pick = remove_first_row_named(item_name);
    // Noted only when a pick of that name was waiting; otherwise no grant is expected and the row
    // simply goes.
    if (picking) _removed_ahead[item_name].push_back(!took_pick);
    rows_changed();
}

// Losing the last row closes the panel, unlike an empty answer to a query, which stays open with
// "Nada aqui.".
void PileInspector::rows_changed() {
    _title->set_text(fmt::sprintf("Itens no chao (%d)", int(_rows.size())));
    if (_rows.empty())
        close();
    else if (_pending_picks.empty())
        reset_take_all();
}

void PileInspector::close() {
    set_visible(false);
    clear_rows();
    _pending_picks.clear();
    _removed_ahead.clear();
    // With no tile set, late answers and movement signals find nothing to match.
    _current_x = _current_y = _current_floor = NO_TILE;
    _waiting_response = false;
    _query_timer = 0;
    set_process(false);
    reset_take_all();
}

void PileInspector::input(InputEvent& event) {
    // While shown it takes every Escape (repeats too) before the rest of the game screen.
    if (!visible() || event.type != InputEvent::Type::Key || !event.pressed || event.keycode != keys::ESCAPE)
        return;
    event.handled = true;
    close();
}

std::string PileInspector::title() const { return _title->text(); }

void PileInspector::clear_rows() {
    // The rows point at controls inside the list, so they are dropped before those controls are
    // destroyed. Picks hold NodeRefs instead and may outlive them.
    _rows.clear();
    while (_list->child_count() > 0)
        std::unique_ptr<Node> gone = _list->remove_child(_list->child(_list->child_count() - 1));
}

} // namespace vandor
