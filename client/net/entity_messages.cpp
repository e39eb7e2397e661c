/*
 * Builds the requests for using things in the world. Each function starts from with_type with its
 * message name, writes its arguments unchanged under fixed keys and returns the record, leaving
 * the sending to the caller. The keys are the message's contract, so renaming one changes what the
 * receiver must read.
 */
#include "client/net/entity_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

engine::Record chest_open(const std::string& map_id, int x, int y) {
    engine::Record m = with_type("chest_open");
    m["map_id"] = map_id;
    m["x"] = x;
    m["y"] = y;
    return m;
}

engine::Record door_toggle(int x, int y) {
    engine::Record m = with_type("door_toggle");
    m["x"] = x;
    m["y"] = y;
    return m;
}

engine::Record pickup_item(int x, int y, const std::string& item_name) {
    engine::Record m = with_type("pickup_item");
    m["x"] = x;
    m["y"] = y;
    m["item_name"] = item_name;
    return m;
}

engine::Record pile_query(int x, int y, int floor) {
    engine::Record m = with_type("pile_query");
    m["x"] = x;
    m["y"] = y;
    m["floor"] = floor;
    return m;
}

engine::Record player_hp_update(int hp, int max_hp, int mp, int max_mp) {
    engine::Record m = with_type("player_hp_update");
    m["hp"] = hp;
    m["max_hp"] = max_hp;
    m["mp"] = mp;
    m["max_mp"] = max_mp;
    return m;
}

} // namespace vandor::msg
