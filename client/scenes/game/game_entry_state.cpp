// What a world_enter record sets beside the world (game_entry_state.hpp).
#include "client/scenes/game/game_entry_state.hpp"

#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"

#include <set>
#include <string>
#include <tuple>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void read_entry_state(const Record& record) {
    Events& ev = events();
    ev.pz_rects = PzRect::read_list(rec::list(record, "pz_rects"));
    ev.inventory_weight = read_int(record, "inventory_weight", 0);
    ev.inventory_capacity = read_int(record, "capacity", 0);
    ev.inventory_weight_changed.emit(ev.inventory_weight, ev.inventory_capacity);
    // Each chest once, in the rows' order; the server's list is bounded before it is indexed.
    ev.opened_chests = Record::object();
    std::set<std::tuple<std::string, int, int>> seen;
    for (const Record& row : rec::list(record, "opened_chests")) {
        if (seen.size() >= MAX_OPENED_CHESTS) break;
        const std::string map_id = rec::s(row, "map_id");
        const int x = read_int(row, "x", 0), y = read_int(row, "y", 0);
        if (map_id.empty() || !seen.emplace(map_id, x, y).second) continue;
        Record& list = ev.opened_chests[map_id];
        if (!list.is_array()) list = Record::array();
        list.push_back(Record { { "x", x }, { "y", y } });
    }
}

} // namespace vandor
