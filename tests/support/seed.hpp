#pragma once
// Accounts and characters put on a running stand-in server before the application logs in, over
// test clients of their own: the first steps each end-to-end test takes, written once.

#include "client/net/game_messages.hpp"
#include "engine/core/record.hpp"
#include "support/server_fixture.hpp"
#include "support/ws_test_client.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct SeededCharacter {
    int id { -1 };
    std::string name;
    std::string cls;
};

// Registers an account on the server and creates its characters, over a test client of its own
// that leaves before the screen logs in.
inline std::vector<SeededCharacter>
seed_account(const std::string& url, const std::string& user, const std::string& password,
             const std::vector<std::pair<std::string, std::string>>& chars = {}) {
    std::vector<SeededCharacter> out;
    WsTestClient c;
    EXPECT_TRUE(c.connect(url));
    auto r = register_account(c, user, password);
    EXPECT_TRUE(r.ok) << r.message;
    for (auto& [name, cls] : chars) {
        auto we = create_character(c, name, cls);
        EXPECT_TRUE(we && engine::rec::s(*we, "type") == "world_enter")
            << (we ? engine::to_json(*we) : "no reply");
        out.push_back({ we ? int(engine::rec::i(*we, "your_id", -1)) : -1, name, cls });
    }
    c.close();
    return out;
}

// An account with one new character where it is created; its character id (-1 when something
// failed).
inline int seed_character(const std::string& url, const std::string& user, const std::string& password,
                          const std::string& name, const std::string& class_key) {
    const auto made = seed_account(url, user, password, { { name, class_key } });
    return made.empty() ? -1 : made.front().id;
}

// Over `c`, connected: registers the account and creates its character, then moves it to the
// temple of the surface the way a respawn does (only the dead respawn: it dies in the world first)
// and, when `at` is given, to that tile there. The character's id (-1 when something failed); the
// client stays in play.
inline int enter_at_the_temple(WsTestClient& c, ServerFixture& server, const std::string& user,
                               const std::string& password, const std::string& name,
                               const std::string& class_key, std::pair<int, int> at = { 0, 0 }) {
    using namespace std::chrono_literals;
    if (auto r = register_account(c, user, password); !r.ok) {
        ADD_FAILURE() << "no account " << user << ": " << r.message;
        return -1;
    }
    auto we = create_character(c, name, class_key);
    const int id = we ? int(engine::rec::i(*we, "your_id", -1)) : -1;
    if (id <= 0) {
        ADD_FAILURE() << "no character " << name << ": " << (we ? engine::to_json(*we) : "no reply");
        return -1;
    }
    if (!kill_in_world(server, id)) {
        ADD_FAILURE() << name << " could not die in the world";
        return -1;
    }
    c.send(vandor::msg::map_change("world_floor0", at.first, at.second, true));
    if (!c.recv_type("zone_enter", 5s)) {
        ADD_FAILURE() << name << " did not respawn at the temple";
        return -1;
    }
    return id;
}

// Leaves play for the character list and closes the client; whether the list came.
inline bool leave_for_the_list(WsTestClient& c) {
    using namespace std::chrono_literals;
    c.send(vandor::msg::char_deselect());
    const bool listed = c.recv_type("char_list", 5s).has_value();
    c.close();
    return listed;
}

// An account with one character, moved to the temple of the surface the way a respawn moves a
// character there (it dies in the world and respawns); its character id (-1 when something
// failed).
inline int seed_character_on_the_surface(ServerFixture& server, const std::string& user,
                                         const std::string& password, const std::string& name,
                                         const std::string& class_key) {
    WsTestClient c;
    EXPECT_TRUE(c.connect(server.url()));
    const int id = enter_at_the_temple(c, server, user, password, name, class_key);
    EXPECT_TRUE(leave_for_the_list(c));
    return id;
}

} // namespace testkit
