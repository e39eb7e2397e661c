// A vandor-server process killed with SIGKILL amid market trades: every acknowledged trade is
// in the database, none is half done, and gold and units add up (fees counted).
#include "server_test_base.hpp"
#include "support/server_process.hpp"

#include <atomic>
#include <csignal>
#include <fmt/format.h>
#include <sqlite3.h>
#include <thread>

namespace {

using engine::Record;
using testkit::ServerProcess;
using testkit::WsTestClient;
using namespace std::chrono_literals;

// Used both in the SQL that gives the seller stock and as expected_item_name in the listing
// request, so the two must stay the same text.
const std::string POTION = "Poção de Vida Pequena";

// Port 0 lets the system pick a free port, so callers take the address from url(). The raised
// message limits keep a burst of buys from being cut short by the general message limit. Both
// server processes of the test get the same arguments and so the same database.
std::vector<std::string> args(const std::string& db) {
    return { "--port",
             "0",
             "--db",
             db,
             "--content",
             VANDOR_SOURCE_DIR,
             "--pbkdf2-iterations",
             "1000",
             "--messages-per-second",
             "100000",
             "--message-burst",
             "100000" };
}

// Gives the first column of the first row, or -1 when the statement cannot be prepared or yields
// no row. An SQL NULL reads as 0. Each call opens its own connection and waits up to 5 seconds for
// a lock.
int64_t number(const std::string& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(db_path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// A failed statement is reported with its SQL, but the test carries on.
void exec(const std::string& db_path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(db_path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Needs a connected client. Gives nullopt when the login is refused or no world_enter comes within
// 10 seconds.
std::optional<Record> enter(WsTestClient& c, const std::string& user, int64_t id) {
    if (!testkit::login(c, user, "segredo1").ok) return std::nullopt;
    c.send(Record { { "type", "char_select" }, { "character_id", id } });
    return c.recv_type("world_enter", 10s);
}

TEST(ServerTradeCrash, AKillAmidTradesKeepsEveryAcknowledgedTradeWhole) {
    testkit::TempDir dir;
    const std::string db = dir.path() + "/server.db";
    int64_t seller = 0, buyer = 0;
    {
        ServerProcess p(args(db));
        ASSERT_TRUE(p.start()) << p.output();
        // The pointers carry the new ids out of this block, where the later SQL and logins need
        // them.
        for (auto [user, id] : { std::pair { "sara", &seller }, std::pair { "beto", &buyer } }) {
            WsTestClient c;
            ASSERT_TRUE(c.connect(p.url()));
            ASSERT_TRUE(testkit::register_account(c, user, "segredo1").ok);
            auto we = testkit::create_character(c, std::string("Heroi ") + user, "knight");
            ASSERT_TRUE(we);
            *id = engine::rec::i(*we, "your_id");
        }
        // The process must be gone before the rows are edited by hand; the second server then
        // starts on the edited database.
        p.signal(SIGTERM);
        p.wait();
    }
    exec(db,
         fmt::format("UPDATE characters SET level = 5, gold = 100000 WHERE id IN ({}, {})", seller, buyer));
    // The doubled braces are fmt's escape and reach the database as {}. The stack sits at
    // slot_index 0, the place the sell request names.
    exec(db, fmt::format("INSERT INTO inventory_rows VALUES ({}, 0, 'backpack', 0, '{}', 1000, '{{}}')",
                         seller, POTION));
    // GOLD is the 100000 of both characters together, and UNITS is the stack just inserted.
    constexpr int64_t GOLD = 200000, UNITS = 1000, PRICE = 100;

    ServerProcess p(args(db));
    ASSERT_TRUE(p.start()) << p.output();
    WsTestClient s, b;
    ASSERT_TRUE(s.connect(p.url()) && b.connect(p.url()));
    ASSERT_TRUE(enter(s, "sara", seller));
    ASSERT_TRUE(enter(b, "beto", buyer));
    s.send(Record { { "type", "market_list_sell" },
                    { "request_id", "lista" },
                    { "slot", "backpack" },
                    { "slot_index", 0 },
                    { "expected_item_name", POTION },
                    { "quantity", UNITS },
                    { "price_per_unit", PRICE } });
    auto listed = s.recv_type("market_result", 10s);
    ASSERT_TRUE(listed && (*listed)["ok"] == true) << (listed ? listed->dump() : "");
    s.send(Record { { "type", "market_my_listings" } });
    auto mine = s.recv_type("market_my_listings_result", 10s);
    ASSERT_TRUE(mine);
    // The seller's account is new and has listed once, so the first entry is the offer just made.
    const int64_t offer = engine::rec::i((*mine)["listings"][0], "id");

    // Buy one unit at a time, a few requests in flight, and kill the server amid them.
    std::atomic<int64_t> acked { 0 };
    // Declared ahead of the thread, which holds both atomics by reference until it is joined.
    std::atomic<bool> stop { false };
    std::thread buying([&] {
        int64_t sent = 0;
        while (!stop && sent < UNITS) {
            // Each batch sends four buys and then reads four answers. UNITS divides by four, so a
            // batch is never short and the reads match the sends.
            for (int k = 0; k < 4 && sent < UNITS; ++k)
                b.send(Record { { "type", "market_instant_buy" },
                                { "request_id", fmt::format("c{}", ++sent) },
                                { "listing_id", offer },
                                { "quantity", 1 } });
            bool limited = false;
            for (int k = 0; k < 4; ++k) {
                auto r = b.recv_type("market_result", 2s);
                // No answer within the wait ends the thread; this is also its way out once the
                // server is killed.
                if (!r) return;
                if ((*r)["ok"] == true) ++acked;
                // Remembered rather than acted on at once, so that all four answers are read
                // before the pause.
                limited = limited || (*r)["error"] == "rate_limited";
            }
            // A player's pace: the market allows a few requests a second.
            if (limited) std::this_thread::sleep_for(300ms);
        }
    });
    // If trading stalls, the wait ends after 30 seconds and the check of acked below fails instead
    // of the test hanging.
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (acked < 12 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(1ms);
    // SIGKILL cannot be caught, so the server gets no chance to finish or tidy up a trade.
    p.signal(SIGKILL);
    const auto status = p.wait();
    stop = true;
    // Answers already received may still be counted after the kill, so acked is final only after
    // the join.
    buying.join();
    // Shows that the signal ended the process, not an earlier exit of its own.
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_GE(acked, 12);

    // Every acknowledged unit is the buyer's; the units and the gold add up, fees counted.
    const int64_t bought = number(
        db,
        fmt::format("SELECT COALESCE(SUM(quantity), 0) FROM inventory_rows WHERE character_id = {}", buyer));
    // At least, not equal: a trade may be committed while its answer is lost in the kill.
    EXPECT_GE(bought, acked.load());
    EXPECT_EQ(number(db, "SELECT COALESCE(SUM(quantity), 0) FROM market_trades"), bought);
    // With 14 units bought, for example, the listing must still hold 986.
    EXPECT_EQ(bought + number(db, "SELECT COALESCE(SUM(quantity), 0) FROM market_listings"), UNITS);
    const int64_t gold = number(db, "SELECT SUM(gold) FROM characters");
    // Listing costs 1% of the whole offer, 1000 gold, and each unit bought costs 5 more. With 14
    // bought the fees are 1070 and the characters must hold 198930 together.
    const int64_t fees = UNITS * PRICE / 100 + bought * (PRICE * 5 / 100);
    EXPECT_EQ(gold + fees, GOLD);
    // And the market goes on where it stood.
    ServerProcess again(args(db));
    ASSERT_TRUE(again.start()) << again.output();
    WsTestClient c;
    ASSERT_TRUE(c.connect(again.url()));
    ASSERT_TRUE(enter(c, "beto", buyer));
    c.send(Record { { "type", "market_search" }, { "item_name", "" }, { "side", "sell" } });
    auto found = c.recv_type("market_search_result", 10s);
    ASSERT_TRUE(found);
    // Far fewer than 1000 units were sold, so the offer must still be open, with exactly the
    // unsold rest.
    ASSERT_EQ((*found)["listings"].size(), 1u);
    EXPECT_EQ((*found)["listings"][0]["quantity"], UNITS - bought);
}

} // namespace
