// A crowd on the real server over loopback sockets: players walking and chatting where all see
// all, and a client whose frames pile up while a player it watches walks and leaves for the
// temple. These are checks of what every client ends up seeing, not timings (the load itself
// is measured in bench/bench_crowd.cpp). The crowd runs alone (RUN_SERIAL in tests/CMakeLists.txt).
#include "server_world_test_base.hpp"
#include "support/crowd.hpp"
#include "support/server_process.hpp"

#include <atomic>
#include <csignal>

namespace {

using namespace worldnet;
using testkit::ServerProcess;

constexpr int PLAYERS = 60;

void sqlite_exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The first column of the first row, as text ("" when there is none).
std::string sqlite_text(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

int64_t sqlite_number(const std::string& path, const std::string& sql) {
    const std::string text = sqlite_text(path, sql);
    return text.empty() ? -1 : std::stoll(text);
}

std::string crowd_address(int i) { return "127.0.3." + std::to_string(1 + i % 6); }

class Crowd : public ::testing::Test {
protected:
    // Accounts with a knight each, put on the tiles given, with the server started again.
    std::vector<Hero> heroes_on(const std::string& map_id, const std::vector<std::pair<int, int>>& spots,
                                const std::string& user) {
        std::vector<Hero> heroes = make_heroes(fx.url(), int(spots.size()), user, "Multidao", crowd_address);
        std::vector<std::pair<int64_t, std::pair<int, int>>> where;
        for (size_t i = 0; i < heroes.size(); ++i) {
            EXPECT_GT(heroes[i].id, 0) << i;
            where.push_back({ heroes[i].id, spots[i] });
        }
        fx.stop();
        EXPECT_TRUE(testkit::place_characters(fx.db_path(), map_id, where));
        EXPECT_TRUE(fx.start());
        return heroes;
    }

    testkit::ServerFixture fx;
};

TEST_F(Crowd, SixtyPlayersWalkingAndChattingInTheVillageEachSeeTheOthersWhereTheyAre) {
    ASSERT_TRUE(fx.start());
    const auto spots = testkit::crowd_spots("mapa_vandor", PLAYERS, 1);
    ASSERT_EQ(spots.size(), size_t(PLAYERS));
    std::vector<Hero> heroes = heroes_on("mapa_vandor", spots, "vila");

    testkit::CrowdPlan plan;
    plan.url = fx.url();
    plan.walk_for = 5s;
    plan.chat_every = 2s;
    plan.settle = 2s;
    for (int i = 0; i < PLAYERS; ++i)
        plan.members.push_back(
            { heroes[size_t(i)].user, "segredo1", heroes[size_t(i)].id, crowd_address(i) });
    const testkit::CrowdResult r = testkit::run_crowd(plan);

    ASSERT_TRUE(r.all_entered);
    EXPECT_EQ(r.closed(), 0);
    // Every step answered, and taken (the steps keep the pace and the tiles are free).
    EXPECT_GT(r.steps(), PLAYERS * 15);
    EXPECT_EQ(r.acks(), r.steps());
    EXPECT_EQ(r.corrections(), 0);
    std::map<int64_t, const testkit::CrowdMemberResult*> by_id;
    for (const auto& m : r.members)
        by_id[m.id] = &m;
    for (const auto& m : r.members) {
        // Everyone sees everyone in the village, each where it stands now.
        EXPECT_EQ(m.seen.size(), size_t(PLAYERS - 1)) << "player " << m.id;
        for (const auto& [id, at] : m.seen) {
            ASSERT_TRUE(by_id.count(id)) << id;
            EXPECT_EQ(at, by_id[id]->at) << "player " << m.id << " sees " << id;
        }
        // No line of the zone was lost.
        for (const auto& other : r.members) {
            if (other.id == m.id) continue;
            const auto heard = m.lines_from.find(other.id);
            EXPECT_EQ(heard == m.lines_from.end() ? 0 : heard->second, other.chats_sent)
                << "player " << m.id << " heard " << other.id;
        }
    }
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == 0; }, 10));
    EXPECT_EQ(fx.server()->stats().send_queue_bytes, 0);
}

// A client that cannot take its frames for a while: the player it watches walks, leaves for the
// temple and walks there. When the frames go, the client gets that player's last position before
// the jump (not every step), the jump in its place, and the position after it: never a position
// from before the jump after it.
TEST_F(Crowd, AClientBehindGetsTheNewestPositionsAndTheJumpInItsPlace) {
    std::atomic<bool> hold { false };
    fx.options().io_threads = 4; // the held client's strand waits; the others go on
    fx.hooks().hold_writes = [&](std::string_view peer) { return hold && peer.rfind("127.0.0.9:", 0) == 0; };
    ASSERT_TRUE(fx.start());
    const auto& temple = content().respawn;
    const auto [mx, my] = free_run("world_floor0", 1, temple.x + 6, temple.y + 4);
    const auto [ox, oy] = free_run("world_floor0", 1, temple.x - 6, temple.y);
    std::vector<Hero> heroes = heroes_on("world_floor0", { { mx, my }, { ox, oy } }, "salto");
    Hero& mover = heroes[0];
    Hero& watcher = heroes[1];
    std::string failure;
    auto m = play_from("127.0.0.8", fx.url(), mover, failure);
    ASSERT_EQ(failure, "");
    auto o = play_from("127.0.0.9", fx.url(), watcher, failure);
    ASSERT_EQ(failure, "");
    // The watcher sees the mover where it stands.
    o->send(Record { { "type", "ping" } });
    ASSERT_TRUE(o->recv_type("pong"));

    hold = true;
    int64_t seq = 0;
    auto step = [&](const char* dir) {
        std::this_thread::sleep_for(250ms);
        m->send(Record { { "type", "player_move" }, { "direction", dir }, { "seq", ++seq } });
        auto a = m->recv_type("player_move_ack");
        ASSERT_TRUE(a);
        ASSERT_EQ((*a)["seq"], seq);
    };
    for (const char* dir : { "east", "west", "east", "west", "east" })
        step(dir);
    m->send(Record { { "type", "chat_message" }, { "channel", "zone" }, { "message", "/templo" } });
    auto arrived = m->recv_type("zone_enter");
    ASSERT_TRUE(arrived);
    const int tx = int(engine::rec::i(*arrived, "world_x"));
    const int ty = int(engine::rec::i(*arrived, "world_y"));
    // Two turns where it arrived (answered either way; the turns are states too).
    for (const char* dir : { "north", "south" }) {
        std::this_thread::sleep_for(100ms);
        m->send(Record { { "type", "player_turn" }, { "direction", dir } });
    }
    m->send(Record { { "type", "ping" } });
    ASSERT_TRUE(m->recv_type("pong"));
    std::this_thread::sleep_for(100ms);
    hold = false;

    o->send(Record { { "type", "ping" }, { "t", 7 } });
    ASSERT_TRUE(o->recv_type("pong", 10s));
    std::vector<Record> about;
    for (const Record& r : o->skipped()) {
        const std::string type = engine::rec::s(r, "type");
        if (type.rfind("player_", 0) == 0 && engine::rec::i(r, "id") == mover.id) about.push_back(r);
    }
    std::vector<std::string> types;
    for (const Record& r : about)
        types.push_back(engine::rec::s(r, "type"));
    EXPECT_EQ(types, (std::vector<std::string> { "player_moved", "player_despawn", "player_spawn",
                                                 "player_turned" }));
    ASSERT_EQ(about.size(), 4u);
    // The last step before the jump, east of where it started.
    EXPECT_EQ(about[0]["x"], mx + 1);
    EXPECT_EQ(about[0]["y"], my);
    EXPECT_EQ(about[2]["x"], tx);
    EXPECT_EQ(about[2]["y"], ty);
    EXPECT_EQ(about[3]["dir"], "south");
}

// The vandor-server process killed with SIGKILL amid a crowd walking and chatting in the
// village, while players save and one buys on the market: every acknowledged save and trade is
// in the database, and the trades add up.
TEST_F(Crowd, AKillAmidTheCrowdLosesNoAcknowledgedSaveOrTrade) {
    testkit::TempDir dir;
    const std::string db = dir.path() + "/server.db";
    const std::vector<std::string> args { "--port",
                                          "0",
                                          "--db",
                                          db,
                                          "--content",
                                          VANDOR_SOURCE_DIR,
                                          "--pbkdf2-iterations",
                                          "1000",
                                          "--signups-per-address",
                                          "1000" };
    constexpr int WALKERS = 40, SAVERS = 8;
    const std::string POTION = "Poção de Vida Pequena";
    constexpr int64_t UNITS = 1000, PRICE = 100;
    std::vector<Hero> walkers, savers, traders;
    {
        ServerProcess p(args);
        ASSERT_TRUE(p.start()) << p.output();
        walkers = make_heroes(p.url(), WALKERS, "andante", "Andante", crowd_address);
        savers = make_heroes(p.url(), SAVERS, "guarda", "Guarda",
                             [](int i) { return "127.0.4." + std::to_string(i + 1); });
        traders = make_heroes(p.url(), 2, "mercador", "Mercador",
                              [](int i) { return "127.0.5." + std::to_string(i + 1); });
        p.signal(SIGTERM);
        ASSERT_EQ(p.wait(30s), 0);
    }
    const auto spots = testkit::crowd_spots("mapa_vandor", WALKERS, 1);
    std::vector<std::pair<int64_t, std::pair<int, int>>> where;
    for (int i = 0; i < WALKERS; ++i) {
        ASSERT_GT(walkers[size_t(i)].id, 0);
        where.push_back({ walkers[size_t(i)].id, spots[size_t(i)] });
    }
    ASSERT_TRUE(testkit::place_characters(db, "mapa_vandor", where));
    const int64_t seller = traders[0].id, buyer = traders[1].id;
    ASSERT_GT(seller, 0);
    ASSERT_GT(buyer, 0);
    sqlite_exec(db, fmt::format("UPDATE characters SET level = 5, gold = 100000 WHERE id IN ({}, {})", seller,
                                buyer));
    sqlite_exec(db, fmt::format("DELETE FROM inventory_rows WHERE character_id = {}", seller));
    sqlite_exec(db, fmt::format("INSERT INTO inventory_rows VALUES ({}, 0, 'backpack', 0, '{}', {}, '{{}}')",
                                seller, POTION, UNITS));
    const int64_t gold_before = sqlite_number(db, "SELECT SUM(gold) FROM characters");

    ServerProcess p(args);
    ASSERT_TRUE(p.start()) << p.output();
    // The crowd.
    std::atomic<bool> stop { false };
    testkit::CrowdPlan plan;
    plan.url = p.url();
    plan.walk_for = 60s;
    plan.settle = 0s;
    plan.stop = &stop;
    for (int i = 0; i < WALKERS; ++i)
        plan.members.push_back(
            { walkers[size_t(i)].user, "segredo1", walkers[size_t(i)].id, crowd_address(i) });
    std::atomic<bool> walking { false };
    plan.on_walk = [&](bool started) { walking = started; };
    testkit::CrowdResult crowd;
    std::thread crowd_thread([&] { crowd = testkit::run_crowd(plan); });
    ASSERT_TRUE(testkit::wait_until([&] { return walking.load(); }, 60));

    // Saves: each marks the count it has reached in a quest entry of its own, which the world
    // keeps as the client writes it.
    std::vector<std::atomic<int>> acked(SAVERS), sent(SAVERS);
    std::atomic<int> saves { 0 };
    std::vector<std::thread> saving;
    for (int i = 0; i < SAVERS; ++i)
        saving.emplace_back([&, i] {
            std::string failure;
            auto c = play_from("127.0.4." + std::to_string(i + 1), p.url(), savers[size_t(i)], failure);
            if (!failure.empty()) return;
            for (int k = 1; !stop; ++k) {
                sent[size_t(i)] = k;
                c->send(Record { { "type", "char_save" },
                                 { "quests", Record { { "marca", Record { { "n", k } } } } } });
                if (!c->recv_type("save_ack", 10s)) return; // the server is gone
                acked[size_t(i)] = k;
                ++saves;
                c->clear_skipped();
            }
        });
    // Trades: one unit at a time of the seller's offer.
    auto s = connect_from("127.0.5.1", p.url());
    auto b = connect_from("127.0.5.2", p.url());
    ASSERT_TRUE(testkit::login(*s, traders[0].user, "segredo1").ok);
    s->send(Record { { "type", "char_select" }, { "character_id", seller } });
    ASSERT_TRUE(s->recv_type("world_enter", 10s));
    ASSERT_TRUE(testkit::login(*b, traders[1].user, "segredo1").ok);
    b->send(Record { { "type", "char_select" }, { "character_id", buyer } });
    ASSERT_TRUE(b->recv_type("world_enter", 10s));
    s->send(Record { { "type", "market_list_sell" },
                     { "request_id", "lista" },
                     { "slot", "backpack" },
                     { "slot_index", 0 },
                     { "expected_item_name", POTION },
                     { "quantity", UNITS },
                     { "price_per_unit", PRICE } });
    auto listed = s->recv_type("market_result", 10s);
    ASSERT_TRUE(listed && (*listed)["ok"] == true) << (listed ? listed->dump() : "");
    s->send(Record { { "type", "market_my_listings" } });
    auto mine = s->recv_type("market_my_listings_result", 10s);
    ASSERT_TRUE(mine);
    const int64_t offer = engine::rec::i((*mine)["listings"][0], "id");
    std::atomic<int64_t> bought_acked { 0 };
    std::thread buying([&] {
        for (int64_t k = 1; !stop && k <= UNITS; ++k) {
            b->send(Record { { "type", "market_instant_buy" },
                             { "request_id", fmt::format("c{}", k) },
                             { "listing_id", offer },
                             { "quantity", 1 } });
            auto r = b->recv_type("market_result", 5s);
            if (!r) return;
            if ((*r)["ok"] == true)
                ++bought_acked;
            else if ((*r)["error"] == "rate_limited")
                std::this_thread::sleep_for(300ms);
        }
    });

    ASSERT_TRUE(testkit::wait_until([&] { return saves >= 200 && bought_acked >= 12; }, 60));
    p.signal(SIGKILL);
    const auto status = p.wait();
    stop = true;
    for (auto& t : saving)
        t.join();
    buying.join();
    crowd_thread.join();
    ASSERT_EQ(status, 128 + SIGKILL);
    // The crowd was walking and being answered until the kill.
    EXPECT_GT(crowd.acks(), WALKERS * 4);

    // Every acknowledged save is there (or the one after it, committed before its answer left).
    EXPECT_EQ(sqlite_text(db, "PRAGMA integrity_check"), "ok");
    for (int i = 0; i < SAVERS; ++i) {
        auto quests = engine::parse_record(sqlite_text(
            db, fmt::format("SELECT quests FROM characters WHERE id = {}", savers[size_t(i)].id)));
        ASSERT_TRUE(quests) << i;
        const int64_t stored = engine::rec::i(engine::rec::obj(*quests, "marca"), "n");
        EXPECT_GE(stored, acked[size_t(i)].load()) << "saver " << i;
        EXPECT_LE(stored, sent[size_t(i)].load()) << "saver " << i;
    }
    // Every acknowledged unit is the buyer's, and units and gold add up (fees counted).
    const int64_t bought = sqlite_number(
        db, fmt::format("SELECT COALESCE(SUM(quantity), 0) FROM inventory_rows WHERE character_id = {} AND "
                        "item_name = '{}'",
                        buyer, POTION));
    EXPECT_GE(bought, bought_acked.load());
    EXPECT_EQ(sqlite_number(db, "SELECT COALESCE(SUM(quantity), 0) FROM market_trades"), bought);
    EXPECT_EQ(bought + sqlite_number(db, "SELECT COALESCE(SUM(quantity), 0) FROM market_listings"), UNITS);
    const int64_t fees = UNITS * PRICE / 100 + bought * (PRICE * 5 / 100);
    EXPECT_EQ(sqlite_number(db, "SELECT SUM(gold) FROM characters") + fees, gold_before);
}

} // namespace
