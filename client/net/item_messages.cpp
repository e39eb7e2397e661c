/*
 * Builds the request about one ground tile from its coordinates and floor, unchanged.
 */
#include "client/net/item_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

engine::Record pile_query(int x, int y, int floor) {
    engine::Record m = with_type("pile_query");
    m["x"] = x;
    m["y"] = y;
    m["floor"] = floor;
    return m;
}

} // namespace vandor::msg
