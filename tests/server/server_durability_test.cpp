// What only a real vandor-server process shows: kill -9 after and amid acknowledged saves,
// SIGTERM under load, and everything it prints, a crash included.
#include "server_test_base.hpp"
#include "support/server_process.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <thread>

namespace {

using engine::Record;
using testkit::ServerProcess;
using testkit::WsTestClient;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> process_args(const std::string& db, std::vector<std::string> more = {}) {
    std::vector<std::string> args {
        "--port", "0", "--db", db, "--content", SERVER_FIXTURE_CONTENT, "--pbkdf2-iterations", "1000"
    };
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::optional<Record> save_pos(WsTestClient& c, int x) {
    c.send(Record { { "type", "char_save" }, { "map_id", "mapa_vandor" }, { "pos_x", x }, { "pos_y", 7 } });
    return c.recv_type("save_ack", 10s);
}

std::optional<Record> select_after_login(WsTestClient& c, const std::string& user, int64_t id) {
    if (!testkit::login(c, user, "segredo1").ok) return std::nullopt;
    c.send(Record { { "type", "char_select" }, { "character_id", id } });
    return c.recv_type("world_enter");
}

TEST(ServerDurability, TwentyKillsAfterSaveAckLoseNothing) {
    testkit::TempDir dir;
    const std::string db = dir.path() + "/server.db";
    int64_t id = 0;
    {
        ServerProcess p(process_args(db));
        ASSERT_TRUE(p.start()) << p.output();
        WsTestClient c;
        ASSERT_TRUE(c.connect(p.url()));
        ASSERT_TRUE(testkit::register_account(c, "alice", "segredo1").ok);
        auto we = testkit::create_character(c, "Ana", "knight");
        ASSERT_TRUE(we && (*we)["type"] == "world_enter");
        id = (*we)["your_id"];
    }
    int expected_x = 15; // where a new character stands
    for (int round = 0; round < 20; ++round) {
        ServerProcess p(process_args(db));
        ASSERT_TRUE(p.start()) << p.output();
        WsTestClient c;
        ASSERT_TRUE(c.connect(p.url()));
        auto we = select_after_login(c, "alice", id);
        ASSERT_TRUE(we) << "round " << round;
        EXPECT_EQ((*we)["pos"]["x"], expected_x) << "round " << round;
        expected_x = 100 + round;
        ASSERT_TRUE(save_pos(c, expected_x)) << "round " << round;
        p.signal(SIGKILL);
        ASSERT_EQ(p.wait(), 128 + SIGKILL);
    }
    ServerProcess p(process_args(db));
    ASSERT_TRUE(p.start()) << p.output();
    WsTestClient c;
    ASSERT_TRUE(c.connect(p.url()));
    auto we = select_after_login(c, "alice", id);
    ASSERT_TRUE(we);
    EXPECT_EQ((*we)["pos"]["x"], 119);
}

TEST(ServerDurability, AKillAmidTheSavesOfTwentyClientsKeepsEveryAcknowledgedSave) {
    testkit::TempDir dir;
    const std::string db = dir.path() + "/server.db";
    constexpr int N = 20;
    ServerProcess p(process_args(db, { "--messages-per-second", "100000", "--message-burst", "100000" }));
    ASSERT_TRUE(p.start()) << p.output();
    std::vector<std::unique_ptr<WsTestClient>> clients;
    std::vector<int64_t> ids;
    for (int i = 0; i < N; ++i) {
        // Each player from an address of its own, as on a real server.
        auto c = connect_from("127.0.1." + std::to_string(i + 1), p.url());
        ASSERT_TRUE(testkit::register_account(*c, "player" + std::to_string(i), "segredo1").ok);
        auto we = testkit::create_character(*c, "Hero " + std::to_string(i), "knight");
        ASSERT_TRUE(we && (*we)["type"] == "world_enter");
        ids.push_back((*we)["your_id"]);
        clients.push_back(std::move(c));
    }
    std::vector<std::atomic<int>> acked(N), sent(N);
    std::atomic<int> total { 0 };
    std::vector<std::thread> savers;
    for (int i = 0; i < N; ++i)
        savers.emplace_back([&, i] {
            for (int x = 1; x < 60000; ++x) {
                sent[i] = x;
                if (!save_pos(*clients[i], x)) return; // the server is gone
                acked[i] = x;
                ++total;
            }
        });
    ASSERT_TRUE(testkit::wait_until([&] { return total >= 2000; }, 30));
    p.signal(SIGKILL);
    ASSERT_EQ(p.wait(), 128 + SIGKILL);
    for (auto& t : savers)
        t.join();

    // The file is readable and whole, and holds every acknowledged save (or the one after it,
    // when that was committed but its acknowledgement did not leave in time).
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT pos_x FROM characters WHERE id = ?", -1, &st, nullptr),
              SQLITE_OK);
    int total_acked = 0;
    for (int i = 0; i < N; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, ids[i]);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int stored = sqlite3_column_int(st, 0);
        EXPECT_GE(stored, acked[i].load()) << "player " << i;
        EXPECT_LE(stored, sent[i].load()) << "player " << i;
        total_acked += acked[i];
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    EXPECT_GE(total_acked, 2000);

    // And the server starts on it again.
    ServerProcess again(process_args(db));
    ASSERT_TRUE(again.start()) << again.output();
    WsTestClient c;
    ASSERT_TRUE(c.connect(again.url()));
    auto we = select_after_login(c, "player3", ids[3]);
    ASSERT_TRUE(we);
    EXPECT_GE((*we)["pos"]["x"], acked[3].load());
}

// SIGTERM while hashing has far more queued than it could do in seconds: the queue is dropped,
// only the hashes under way are waited for.
TEST(ServerDurability, SigtermEndsTheServerWithinSecondsUnderLoad) {
    testkit::TempDir dir;
    constexpr int SIGNUPS = 60;
    // The hash threads at the priority of the rest: at their lower one a machine busy with
    // other work starves them, and the stop waits for the hashes under way.
    ServerProcess p(process_args(dir.path() + "/server.db", { "--pbkdf2-iterations", "600000",
                                                              "--hash-threads", "2", "--hash-nice", "0" }));
    ASSERT_TRUE(p.start()) << p.output();
    // Sixty sign-ups from sixty addresses: about six seconds of hashing on two threads on an
    // idle machine, and longer on a busy one.
    std::vector<std::unique_ptr<WsTestClient>> clients;
    const auto first_sent = Clock::now();
    for (int i = 0; i < SIGNUPS; ++i) {
        auto c = connect_from("127.0.2." + std::to_string(i + 1), p.url());
        ASSERT_TRUE(c->is_open());
        c->send(Record { { "type", "auth_register" },
                         { "username", "user" + std::to_string(i) },
                         { "password", "segredo1" } });
        clients.push_back(std::move(c));
    }
    // Let the queue fill: the first answers come once hashing is under way.
    ASSERT_TRUE(clients[0]->recv_type("char_list", 30s) || clients[1]->recv_type("char_list", 30s));
    // About one hash at this machine's present speed (and the connecting of the others).
    const double hash_s = std::chrono::duration<double>(Clock::now() - first_sent).count();
    const auto t0 = Clock::now();
    p.signal(SIGTERM);
    ASSERT_EQ(p.wait(60s), 0) << p.output();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::string out = p.output();
    int registered = 0;
    for (size_t at = out.find("registered from"); at != std::string::npos;
         at = out.find("registered from", at + 1))
        ++registered;
    std::printf("[sigterm] stopped %.2f s after the signal (the first hash took %.2f s); %d of %d sign-ups "
                "hashed\n",
                seconds, hash_s, registered, SIGNUPS);
    RecordProperty("stop_s", std::to_string(seconds));
    // Both measures hold whatever the machine's speed. Waiting for the queue would hash the
    // other 58, some thirty hashes' time on two threads; the stop waits for the two under way
    // only. A loaded machine slows those as much as the first one it was measured by; 3 s is
    // the floor for an idle one.
    EXPECT_GE(registered, 1);
    EXPECT_LE(registered, SIGNUPS / 3);
    EXPECT_LT(seconds, std::max(3.0, 10 * hash_s));
    EXPECT_NE(out.find("stopped"), std::string::npos);
    for (auto& c : clients)
        EXPECT_TRUE(c->wait_closed(10s));
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything the process printed, at debug level and through a crash, and every file it
// wrote, are free of the password.
TEST(ServerDurability, NoPasswordInTheOutputTheFilesOrACrash) {
    testkit::TempDir dir;
    const std::string db = dir.path() + "/server.db";
    const std::string secret = "Zz-segredo-9931";
    ServerProcess p(process_args(db, { "--debug" }));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's own SIGSEGV handler would answer the signal first; the server's crash
    // path is the one under test, so the server started here leaves SIGSEGV to it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_was = asan ? asan : "";
    ::setenv("ASAN_OPTIONS", (asan_was + ":handle_segv=0").c_str(), 1);
    const bool started = p.start();
    ::setenv("ASAN_OPTIONS", asan_was.c_str(), 1);
    ASSERT_TRUE(started) << p.output();
#else
    ASSERT_TRUE(p.start()) << p.output();
#endif
    {
        WsTestClient c;
        ASSERT_TRUE(c.connect(p.url()));
        ASSERT_TRUE(testkit::register_account(c, "carol", secret).ok);
        EXPECT_FALSE(testkit::login(c, "carol", secret + "x").ok);
        c.send_text("{\"type\":\"auth_login\",\"username\":\"carol\",\"password\":\"" + secret);
        c.send(Record { { "type", "auth_nonsense" }, { "password", secret } });
        EXPECT_TRUE(testkit::login(c, "carol", secret).ok);
    }
    p.signal(SIGSEGV);
    EXPECT_EQ(p.wait(), 128 + SIGSEGV);
    const std::string out = p.output();
    EXPECT_NE(out.find("logged in"), std::string::npos) << out;
    EXPECT_EQ(out.find(secret), std::string::npos) << out;
    for (const char* suffix : { "", "-wal", "-shm" })
        EXPECT_EQ(file_text(db + suffix).find(secret), std::string::npos) << suffix;
}

} // namespace
