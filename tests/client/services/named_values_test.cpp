// The named values kept across screens: their keys in the tree's store, their defaults, and what
// a value of the wrong kind reads as.
#include "client/services/named_values.hpp"
#include "engine/core/scene_tree.hpp"

#include <climits>
#include <gtest/gtest.h>

namespace vandor {
namespace {

using engine::Record;

TEST(NamedValues, AbsentValuesGiveTheirDefaults) {
    engine::SceneTree tree;
    NamedValues values(tree);
    // An absent address reads as LOCALHOST, whereas one of the wrong kind reads as FALLBACK in the
    // test further down.
    EXPECT_EQ(values.get(named::net_server_url), server_address::LOCALHOST);
    EXPECT_EQ(values.get(named::net_username), "");
    EXPECT_EQ(values.get(named::net_password), "");
    EXPECT_EQ(values.get(named::net_char_list), Record::array());
    EXPECT_EQ(values.get(named::net_selected_char_id), -1);
    EXPECT_EQ(values.get(named::net_world_enter), Record::object());
    EXPECT_EQ(values.get(named::kick_message), "");
    EXPECT_FALSE(values.get(named::disconnected_from_game));
    EXPECT_EQ(values.get(named::save_slot), -1);
    // get() fills in the default; find() and has() let a caller tell an absent value from one that
    // equals it.
    EXPECT_FALSE(values.find(named::kick_message).has_value());
    EXPECT_FALSE(values.has(named::net_world_enter));
}

TEST(NamedValues, ValuesLiveInTheTreesStoreUnderTheirNames) {
    engine::SceneTree tree;
    NamedValues values(tree);
    values.set(named::net_server_url, "ws://127.0.0.1:9/ws");
    values.set(named::net_selected_char_id, 7);
    values.set(named::disconnected_from_game, true);
    values.set(named::net_world_enter, Record { { "type", "world_enter" }, { "your_id", 7 } });
    values.set(named::net_char_list, Record::array({ Record { { "id", 7 } } }));
    // Read back through the tree with the literal key, which pins the stored name and kind as well
    // as the value.
    EXPECT_EQ(tree.get_meta("net_server_url"), Record("ws://127.0.0.1:9/ws"));
    EXPECT_EQ(tree.get_meta("net_selected_char_id"), Record(7));
    EXPECT_EQ(tree.get_meta("disconnected_from_game"), Record(true));
    EXPECT_EQ(engine::rec::i(tree.get_meta("net_world_enter"), "your_id"), 7);
    EXPECT_EQ(tree.get_meta("net_char_list").size(), 1u);

    // Another accessor over the same tree sees them (they outlive any screen).
    NamedValues again(tree);
    EXPECT_EQ(again.get(named::net_server_url), "ws://127.0.0.1:9/ws");
    // Removing through one accessor shows in the other, because neither keeps a copy of its own.
    // The flag then reads as its default again.
    again.remove(named::disconnected_from_game);
    EXPECT_FALSE(values.has(named::disconnected_from_game));
    EXPECT_FALSE(values.get(named::disconnected_from_game));
}

TEST(NamedValues, WrongKindsReadAsTheDefault) {
    engine::SceneTree tree;
    NamedValues values(tree);
    // The values are put into the tree directly, past the typed set(), since that is how a wrong
    // kind can get there.
    tree.set_meta("net_server_url", 5);
    tree.set_meta("kick_message", "");
    tree.set_meta("net_char_list", Record::object());
    tree.set_meta("net_world_enter", Record::array());
    // A text of digits is not converted: "12" reads as the default -1, not as 12.
    tree.set_meta("net_selected_char_id", "12");
    tree.set_meta("disconnected_from_game", 1);
    EXPECT_EQ(values.get(named::net_server_url), server_address::FALLBACK);
    EXPECT_FALSE(values.find(named::kick_message).has_value()); // an empty text is no message
    EXPECT_EQ(values.get(named::net_char_list), Record::array());
    EXPECT_EQ(values.get(named::net_world_enter), Record::object());
    EXPECT_EQ(values.get(named::net_selected_char_id), -1);
    EXPECT_FALSE(values.get(named::disconnected_from_game)); // numbers are not truthy

    // A number too large for an int is held at INT_MAX, where a plain cast would be undefined
    // behaviour. A fraction is cut off, so 3.9 gives 3.
    tree.set_meta("net_selected_char_id", 9.0e18);
    EXPECT_EQ(values.get(named::net_selected_char_id), INT_MAX);
    tree.set_meta("net_selected_char_id", 3.9);
    EXPECT_EQ(values.get(named::net_selected_char_id), 3);

    // Writing is checked as well: a text given for the list is stored as an empty array, so the
    // tree never receives the wrong kind this way.
    values.set(named::net_char_list, Record("not a list"));
    EXPECT_EQ(tree.get_meta("net_char_list"), Record::array());
}

} // namespace
} // namespace vandor
