/*
 * Sends a running server odd field values, extreme nesting and more connections than it allows,
 * and checks that it keeps serving. The two message tests send without reading the answers and
 * finish with a ping, whose pong shows that the connection outlived what went before. The
 * connection test builds its own fixture, because its limit is set before the start.
 */
#include "server_test_base.hpp"

namespace {

using engine::Record;
using namespace std::chrono_literals;

// Every message the server handles, with every field it reads set to one odd value in turn,
// from a client that is logged in and playing: nothing may end the connection or the server.
TEST_F(ServerTest, OddFieldValuesNeverBreakTheServer) {
    auto c = account("alice");
    ASSERT_EQ((*testkit::create_character(*c, "Ana", "knight"))["type"], "world_enter");

    // An empty array wrapped twenty times, so 21 levels deep.
    Record deep = Record::array();
    for (int i = 0; i < 20; ++i)
        deep = Record::array({ deep });
    Record wide = Record::array();
    for (int i = 0; i < 3000; ++i)
        wide.push_back(i);
    // Wrong types, numbers no int can hold (the largest is 2^64 - 1, past int64 too), and values
    // of the right type but extreme size.
    const Record odd[] = { nullptr,
                           true,
                           -1,
                           1.5,
                           1e308,
                           -1e308,
                           18446744073709551615ull,
                           "",
                           std::string(50000, 'x'),
                           Record::array(),
                           Record::object(),
                           deep,
                           wide,
                           Record { { "slot", "backpack" }, { "item_data", deep } } };
    const std::pair<const char*, std::vector<const char*>> messages[] = {
        { "char_save",
          { "level", "xp", "hp", "mp", "gold", "map_id", "pos_x", "pos_y", "attack_mode", "weapon_skill",
            "shielding_skill", "magic_skill", "distance_skill", "inventory", "opened_chests" } },
        { "char_create", { "name", "class" } },
        { "char_select", { "character_id" } },
        { "char_list", {} },
        { "ping", { "t" } },
        { "char_deselect", {} },
    };
    for (const auto& [type, fields] : messages) {
        for (const auto& value : odd) {
            Record msg { { "type", type } };
            // All fields of one message take the same value, so each type goes out 14 times; those
            // without fields are simply repeated.
            for (const char* f : fields)
                msg[f] = value;
            ASSERT_TRUE(c->send(msg)) << type;
        }
        // Return to the game for the next type.
        c->send(Record { { "type", "char_select" }, { "character_id", 1 } });
    }
    // Inventory rows with odd values in every column.
    for (const auto& value : odd) {
        // The same row goes into the inventory twice below, so slot and index are duplicated as
        // well as odd.
        Record row { { "slot", value },
                     { "slot_index", value },
                     { "item_name", value },
                     { "quantity", value },
                     { "item_data", value } };
        c->send(
            Record { { "type", "char_save" },
                     { "inventory", Record::array({ row, row }) },
                     { "opened_chests",
                       Record::array({ Record { { "map_id", value }, { "x", value }, { "y", value } } }) } });
    }
    // Some hundred messages are queued ahead of this ping, hence the long wait for its pong.
    c->send(Record { { "type", "ping" }, { "t", 7 } });
    auto pong = c->recv_type("pong", 20s);
    ASSERT_TRUE(pong);
    EXPECT_TRUE(c->is_open());

    // Still a working account afterwards.
    auto fresh = connect();
    auto r = testkit::login(*fresh, "alice", "segredo1");
    ASSERT_TRUE(r.ok);
    // Still one: no odd char_create added a character, and nothing removed Ana.
    EXPECT_EQ(r.characters.size(), 1u);
}

TEST_F(ServerTest, DeeplyNestedFramesAreDropped) {
    auto c = connect();
    // The brackets balance and the frame is about 400 KB, under the one mebibyte a frame may have,
    // so only its depth is unusual.
    std::string deep =
        "{\"type\":\"char_save\",\"inventory\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    ASSERT_TRUE(c->send_text(deep));
    c->send(Record { { "type", "ping" } });
    EXPECT_TRUE(c->recv_type("pong"));
}

TEST(ServerConnections, PastTheLimitNewConnectionsAreRefused) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    fx.options().max_connections = 3;
    ASSERT_TRUE(fx.start());
    testkit::WsTestClient a, b, c, d;
    ASSERT_TRUE(a.connect(fx.url()));
    ASSERT_TRUE(b.connect(fx.url()));
    ASSERT_TRUE(c.connect(fx.url()));
    EXPECT_FALSE(d.connect(fx.url(), 2s));
    a.close();
    // The freed place becomes usable once the server has let go of the old connection.
    bool again = false;
    // The client is local to each pass, so a refused attempt is gone before the next; the first
    // success ends the loop.
    for (int i = 0; i < 50 && !again; ++i) {
        testkit::WsTestClient e;
        again = e.connect(fx.url(), 1s);
        if (!again) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(again);
}

} // namespace
