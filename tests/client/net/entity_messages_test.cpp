// The builders of what using things in the world sends.
#include "client/net/entity_messages.hpp"

#include <gtest/gtest.h>

namespace {

namespace msg = vandor::msg;

// Compares the serialised text of each builder's record with a literal, so names, order and types
// of the fields are all fixed at once. A mismatch in one case does not stop the others.
TEST(EntityMessages, EachBuilderWritesItsTypeAndFields) {
    struct Case {
        engine::Record built;
        const char* json;
    };
    for (const Case& c : {
             // Quotes inside an item name come out escaped, while accented letters stay as they
             // are. The four player_hp_update numbers differ, so swapped arguments would show.
             Case { msg::chest_open("world_floor-1", 12, -3),
                    R"({"type":"chest_open","map_id":"world_floor-1","x":12,"y":-3})" },
             Case { msg::door_toggle(4, 5), R"({"type":"door_toggle","x":4,"y":5})" },
             Case { msg::pickup_item(1, 2, "Poção \"boa\""),
                    R"({"type":"pickup_item","x":1,"y":2,"item_name":"Poção \"boa\""})" },
             Case { msg::pile_query(7, 8, -2), R"({"type":"pile_query","x":7,"y":8,"floor":-2})" },
             Case { msg::player_hp_update(90, 100, 3, 50),
                    R"({"type":"player_hp_update","hp":90,"max_hp":100,"mp":3,"max_mp":50})" },
         })
        EXPECT_EQ(engine::to_json(c.built), c.json);
}

} // namespace
