#pragma once
// Shared set-up of the socket tests: a server on port 0 with the small fixture content.

#include "support/hash_gate.hpp"
#include "support/net_wait.hpp"
#include "support/server_fixture.hpp"
#include "support/ws_test_client.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sqlite3.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#define SERVER_FIXTURE_CONTENT VANDOR_SOURCE_DIR "/tests/server/fixtures/content"

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx.start()); }

    std::unique_ptr<testkit::WsTestClient> connect() {
        auto c = std::make_unique<testkit::WsTestClient>();
        EXPECT_TRUE(c->connect(fx.url())) << c->last_error();
        return c;
    }
    // A connected client logged in to a fresh account.
    std::unique_ptr<testkit::WsTestClient> account(const std::string& user,
                                                   const std::string& password = "segredo1") {
        auto c = connect();
        auto r = testkit::register_account(*c, user, password);
        EXPECT_TRUE(r.ok) << user << ": " << r.message;
        return c;
    }

    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
};

// A fake clock for the server's counters and limits: tests move it instead of waiting.
struct FakeClock {
    std::shared_ptr<std::atomic<int64_t>> ms = std::make_shared<std::atomic<int64_t>>(3'600'000);
    std::function<server::Clock::time_point()> fn() const {
        return [ms = ms] { return server::Clock::time_point(std::chrono::milliseconds(ms->load())); };
    }
    void advance(std::chrono::milliseconds d) const { *ms += d.count(); }
};

using testkit::HashGate;

// The limits per address and per account as the server ships them (the fixture loosens them).
inline void ship_limits(server::ServerOptions& o) {
    const server::ServerOptions shipped;
    o.auth_failures = shipped.auth_failures;
    o.signups_per_address = shipped.signups_per_address;
    o.hash_jobs_per_address = shipped.hash_jobs_per_address;
    o.max_connections_per_address = shipped.max_connections_per_address;
    o.max_handshakes_per_address = shipped.max_handshakes_per_address;
    o.messages_per_second = shipped.messages_per_second;
    o.message_burst = shipped.message_burst;
}

// A client connected from the given loopback address.
inline std::unique_ptr<testkit::WsTestClient> connect_from(const std::string& from, const std::string& url) {
    auto c = std::make_unique<testkit::WsTestClient>();
    c->bind_to(from);
    EXPECT_TRUE(c->connect(url)) << from << ": " << c->last_error();
    return c;
}

// Registers the account, creates a character and saves it with a backpack of large rows
// (as it ships, its world_enter is about 900 KB); returns its id.
// Writes inventory rows (records as char_save carries them) straight into the database, after
// the character's own. Items are the server's to give, so tests put them there while the
// character is out of the world; its next char_select reads them.
inline void insert_rows(const std::string& db_path, int64_t character_id, const engine::Record& rows) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO inventory_rows (character_id, seq, slot, slot_index, item_name, quantity, "
        "item_data) SELECT ?1, COALESCE(MAX(seq) + 1, 0), ?2, ?3, ?4, ?5, ?6 FROM inventory_rows "
        "WHERE character_id = ?1",
        -1, &st, nullptr);
    for (const engine::Record& r : rows) {
        const std::string slot = engine::rec::s(r, "slot", "backpack");
        const std::string name = engine::rec::s(r, "item_name");
        const std::string data = engine::to_json(engine::rec::obj(r, "item_data"));
        sqlite3_bind_int64(st, 1, character_id);
        sqlite3_bind_text(st, 2, slot.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, engine::rec::i(r, "slot_index"));
        sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, engine::rec::i(r, "quantity", 1));
        sqlite3_bind_text(st, 6, data.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A new character of a new account holding `rows_count` rows of `row_bytes` each, in play.
inline int64_t character_with_big_inventory(testkit::WsTestClient& c, const std::string& user,
                                            const std::string& db_path, int rows_count = 300,
                                            size_t row_bytes = 3000) {
    EXPECT_TRUE(testkit::register_account(c, user, "segredo1").ok);
    auto we = testkit::create_character(c, "Char " + user, "knight");
    EXPECT_TRUE(we && (*we)["type"] == "world_enter");
    if (!we) return 0;
    const int64_t id = engine::rec::i(*we, "your_id");
    c.send(engine::Record { { "type", "char_deselect" } });
    EXPECT_TRUE(c.recv_type("char_list", std::chrono::seconds(10)));
    engine::Record rows = engine::Record::array();
    for (int i = 0; i < rows_count; ++i)
        rows.push_back({ { "slot", "backpack" },
                         { "slot_index", i },
                         { "item_name", "Pedra" },
                         { "quantity", 1 },
                         { "item_data", { { "note", std::string(row_bytes, 'n') } } } });
    insert_rows(db_path, id, rows);
    c.send(engine::Record { { "type", "char_select" }, { "character_id", id } });
    EXPECT_TRUE(c.recv_type("world_enter", std::chrono::seconds(10)));
    return id;
}

// A raw TCP connection to the server from a loopback address that sends nothing yet (a
// half-open upgrade); -1 when it cannot connect.
inline int raw_connect(const std::string& from, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
