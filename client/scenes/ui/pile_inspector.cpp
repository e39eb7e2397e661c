/*
 * Lists one tile's items in a panel that starts hidden. request_pile fixes the tile, starts the
 * timer and sends the query; apply_pile_items stops the timer and fills the list, and process
 * closes the panel if the timer runs out first. Record i in _items belongs to child i of _rows, so
 * code that changes one must change the other.
 */
#include "client/scenes/ui/pile_inspector.hpp"

#include "client/net/entity_messages.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace {

// A pile is what lies on one tile; an answer longer than any pile is cut.
constexpr size_t MAX_ROWS = 200;

} // namespace

PileInspector::PileInspector()
    : PanelContainer("PileInspector") {
    set_visible(false);
    set_custom_minimum_size({ WIDTH, 0 });
    auto* box = add<engine::VBoxContainer>();
    box->set_name("Box");
    _title = box->add<engine::Label>();
    _title->set_name("Title");
    _rows = box->add<engine::VBoxContainer>();
    _rows->set_name("Rows");
}

void PileInspector::request_pile(int x, int y, int floor_, engine::Vec2 screen_pos) {
    _x = x;
    _y = y;
    _floor = floor_;
    clear_rows();
    _title->set_text("Carregando...");
    // Beside the press, kept on the screen.
    const engine::Vec2 view = engine::viewport().size();
    // std::clamp needs its upper bound not below its lower one, and the inner max ensures that on
    // a very narrow view. On a view 800 wide the bound is 800 - 240 - 4 = 556, so a press at x 700
    // asks for 712 and gets 556.
    const float px = std::clamp(screen_pos.x + 12.0f, 4.0f, std::max(4.0f, view.x - WIDTH - 4.0f));
    const float py = std::clamp(screen_pos.y - ASSUMED_HEIGHT * 0.5f, 4.0f,
                                std::max(4.0f, view.y - ASSUMED_HEIGHT - 4.0f));
    set_position({ px, py });
    set_visible(true);
    _query_timer = QUERY_TIMEOUT;
    net().send(msg::pile_query(x, y, floor_));
}

void PileInspector::apply_pile_items(int x, int y, int floor_, const engine::Record& items) {
    // An answer for an earlier tile arrives after a new request has changed these fields and is
    // dropped. After close they hold NO_TILE, so a late answer cannot fill the hidden panel.
    if (x != _x || y != _y || floor_ != _floor) return;
    _query_timer = 0;
    clear_rows();
    size_t n = 0;
    if (items.is_array())
        for (const engine::Record& item : items) {
            // Skipped before counting, so n, the rows and the records stay equal in number.
            if (!item.is_object()) continue;
            if (n >= MAX_ROWS) break;
            _rows->add<engine::Label>(engine::rec::s(item, "name", "?"))->set_name("Row");
            _items.push_back(item);
            ++n;
        }
    _title->set_text(fmt::sprintf("Itens no chao (%d)", n));
    // This placeholder has no record in _items, so row_count gives 1 for an empty pile.
    if (n == 0) _rows->add<engine::Label>("Nada aqui.")->set_name("Empty");
}

void PileInspector::notify_ground_item_remove(int x, int y, const std::string& item_name) {
    if (!visible() || x != _x || y != _y) return;
    notify_pickup_granted(item_name);
}

void PileInspector::notify_pickup_granted(const std::string& item_name) {
    if (item_name.empty()) return;
    _pending_picks.erase(item_name);
    for (size_t i = 0; i < _items.size(); ++i)
        if (engine::rec::s(_items[i], "name") == item_name) {
            // The same i serves both containers, which keeps them parallel. The loop stops after
            // one match because one notice accounts for one item, even when several rows share the
            // name.
            _items.erase(i);
            std::unique_ptr<engine::Node> gone = _rows->remove_child(_rows->child(i));
            break;
        }
    _title->set_text(fmt::sprintf("Itens no chao (%d)", int(_items.size())));
    if (_items.empty()) close();
}

void PileInspector::close() {
    set_visible(false);
    clear_rows();
    _pending_picks.clear();
    _x = _y = _floor = NO_TILE;
    _query_timer = 0;
}

void PileInspector::process(double delta) {
    // Zero or less means no answer is awaited, so the timeout below is reported once for each
    // request.
    if (_query_timer <= 0) return;
    _query_timer -= delta;
    if (_query_timer > 0) return;
    events().battle_log_message.emit(
        "[color=#cc7755]Nao foi possivel inspecionar a pilha — muito longe.[/color]");
    close();
}

void PileInspector::input(engine::InputEvent& event) {
    // While shown it takes every Escape before the rest of the game screen.
    if (!visible() || event.type != engine::InputEvent::Type::Key || !event.pressed ||
        event.keycode != engine::keys::ESCAPE)
        return;
    event.handled = true;
    close();
}

std::string PileInspector::title() const { return _title->text(); }

size_t PileInspector::row_count() const { return _rows->child_count(); }

void PileInspector::clear_rows() {
    _items = engine::Record::array();
    while (_rows->child_count() > 0) {
        std::unique_ptr<engine::Node> gone = _rows->remove_child(_rows->child(_rows->child_count() - 1));
    }
}

} // namespace vandor
