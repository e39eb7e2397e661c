#include "client/scenes/ui/pile_inspector.hpp"

#include "client/net/item_messages.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/ui/label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;

namespace {

// A pile is what the server says lies on one tile; a list longer than that is cut.
constexpr size_t MAX_PILE_ROWS = 200;

} // namespace

PileInspector::PileInspector()
    : PanelContainer("PileInspector") {
    add_to_group("pile_inspector");
    set_z_index(60);
    _title = add<engine::Label>();
    set_visible(false);
}

const std::string& PileInspector::title() const { return _title->text(); }

void PileInspector::set_title(const std::string& text) { _title->set_text(text); }

void PileInspector::request_pile(int x, int y, int floor_) {
    _current_x = x;
    _current_y = y;
    _current_floor = floor_;
    _rows = engine::Record::array();
    _waiting_response = true;
    set_title("Carregando...");
    set_visible(true);
    net().send(msg::pile_query(x, y, floor_));
}

void PileInspector::apply_pile_items(int x, int y, int floor_, const engine::Record& items) {
    if (x != _current_x || y != _current_y || floor_ != _current_floor) return;
    _waiting_response = false;
    _rows = engine::Record::array();
    if (items.is_array())
        for (const engine::Record& item : items) {
            if (_rows.size() >= MAX_PILE_ROWS) break;
            _rows.push_back(item.is_object() ? item : engine::Record::object());
        }
    set_title(fmt::sprintf("Itens no chao (%d)", int(_rows.size())));
}

void PileInspector::notify_ground_item_remove(int x, int y, const std::string& item_name) {
    if (!visible() || x != _current_x || y != _current_y) return;
    notify_pickup_granted(item_name);
}

void PileInspector::notify_pickup_granted(const std::string& item_name) {
    if (item_name.empty()) return;
    _pending_picks.erase(item_name);
    for (size_t i = 0; i < _rows.size(); ++i)
        if (rec::s(_rows[i], "name") == item_name) {
            _rows.erase(i);
            break;
        }
    set_title(fmt::sprintf("Itens no chao (%d)", int(_rows.size())));
    if (_rows.empty()) close();
}

void PileInspector::close() {
    set_visible(false);
    _rows = engine::Record::array();
    _pending_picks.clear();
    _current_x = _current_y = _current_floor = NO_TILE;
    _waiting_response = false;
}

} // namespace vandor
