// The server under attack, at its shipped settings: a storm of wrong logins at the real hash
// cost, half-open upgrades trickling bytes, clients that send but never read. The attacker
// comes from 127.0.0.2, the player from 127.0.0.1. Each storm lasts a bounded few seconds.
#include "engine/core/log.hpp"
#include "server_test_base.hpp"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (g++ ships the runtime without its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A server with everything as it ships (but the hash threads' priority), on a temp database.
void ship_everything(testkit::ServerFixture& fx) {
    server::ServerOptions& o = fx.options();
    server::ServerOptions shipped;
    shipped.address = o.address;
    shipped.port = o.port;
    shipped.db_path = o.db_path;
    shipped.content_dir = o.content_dir;
    // Hash threads at the same priority as the rest: their lower one only helps the network
    // threads, and on a machine shared with other tests it would slow the player's login.
    shipped.hash_nice = 0;
    o = shipped;
}

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Round trips of pings, in milliseconds.
std::vector<double> ping_times(WsTestClient& c, int count, std::chrono::milliseconds gap = 0ms) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        c.send(Record { { "type", "ping" }, { "t", i } });
        if (!c.recv_type("pong", 5s)) {
            out.push_back(5000);
            continue;
        }
        out.push_back(ms_since(t0));
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

TEST(ServerStorm, WrongLoginsAtTheRealHashCostHoldUpNoPlayer) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    ship_everything(fx);
    ASSERT_TRUE(fx.start());
    ASSERT_EQ(fx.options().pbkdf2_iterations, 600000);
    double hash_ms = 0; // one hash at the real cost on this machine as it is now (and a round trip)
    {
        WsTestClient owner;
        ASSERT_TRUE(owner.connect(fx.url()));
        const auto t0 = Clock::now();
        ASSERT_TRUE(testkit::register_account(owner, "alice", "segredo1").ok);
        hash_ms = ms_since(t0);
    }
    auto before = connect_from("127.0.0.1", fx.url());
    const double p99_before = percentile(ping_times(*before, 50), 0.99);

    // 16 loops of wrong logins, each on a new connection, for 3 s and until each loop has begun
    // an attempt after the lockout (a slow machine hashes the first refusals more slowly).
    constexpr int LOOPS = 16;
    engine::log::Capture capture(/*echo=*/true);
    std::atomic<bool> storming { true }, lockout { false };
    std::atomic<int> attempts { 0 }, refused_connect { 0 }, silent { 0 }, invalid { 0 }, locked { 0 },
        busy { 0 }, other { 0 }, unlocked_after_lockout { 0 }, loops_past_lockout { 0 };
    std::thread lockout_watch([&] {
        while (storming && !lockout) {
            lockout = capture.contains("127.0.0.2 locked out for");
            std::this_thread::sleep_for(20ms);
        }
    });
    std::vector<std::thread> storm;
    for (int t = 0; t < LOOPS; ++t)
        storm.emplace_back([&, t] {
            bool past_lockout = false;
            for (int i = 0; storming; ++i) {
                // Begun after the lockout was logged (so after it started): refused by it.
                const bool after_lockout = lockout;
                WsTestClient c;
                c.bind_to("127.0.0.2");
                if (!c.connect(fx.url(), 5s)) {
                    ++refused_connect;
                    continue;
                }
                ++attempts;
                auto r = testkit::login(c, i % 3 ? "alice" : "guess" + std::to_string(t), "wrong-guess", 10s);
                const bool is_locked = r.message == "Muitas tentativas. Aguarde um minuto.";
                if (r.message == "no reply")
                    ++silent;
                else if (r.message == "Usuário ou senha inválidos.")
                    ++invalid;
                else if (is_locked)
                    ++locked;
                else if (r.message == "Servidor ocupado, tente novamente em instantes.")
                    ++busy;
                else
                    ++other;
                if (!after_lockout) continue;
                if (!is_locked) ++unlocked_after_lockout;
                if (!past_lockout) {
                    past_lockout = true;
                    ++loops_past_lockout;
                }
            }
        });

    std::this_thread::sleep_for(300ms);
    // A new player during the storm: its first ping, its pings, its login.
    std::vector<double> during;
    auto player = connect_from("127.0.0.1", fx.url());
    during = ping_times(*player, 40, 10ms);
    const auto login_start = Clock::now();
    auto r = testkit::login(*player, "alice", "segredo1", 10s);
    const double login_ms = ms_since(login_start);
    auto more = ping_times(*player, 60, 10ms);
    during.insert(during.end(), more.begin(), more.end());
    std::this_thread::sleep_for(3s - std::chrono::milliseconds(static_cast<int>(ms_since(login_start))) -
                                300ms);
    EXPECT_TRUE(testkit::wait_until([&] { return loops_past_lockout == LOOPS; }, 20))
        << loops_past_lockout << " loops past the lockout";
    storming = false;
    for (auto& t : storm)
        t.join();
    lockout_watch.join();

    std::cout << "storm: " << attempts << " attempts (" << invalid << " checked, " << locked
              << " locked out, " << busy << " busy), " << refused_connect
              << " connections refused; player login " << login_ms << " ms, ping p99 "
              << percentile(during, 0.99) << " ms (before " << p99_before << " ms); one hash " << hash_ms
              << " ms\n";
    EXPECT_TRUE(r.ok) << r.message;
    // Held up by no hash: a ping waits for none, a login for about one beside the storm's. The
    // bounds follow the hash as this machine does it now, with the idle figures as floors.
    EXPECT_LT(login_ms, std::max(2000.0, 4 * hash_ms));
    EXPECT_LT(during.front(), std::max(50.0, hash_ms / 2)) << "first ping of the new player";
    EXPECT_LT(percentile(during, 0.99), std::max(50.0, hash_ms / 2));
    EXPECT_EQ(silent, 0);
    EXPECT_EQ(other, 0);
    EXPECT_GT(attempts, 100);
    // A handful were checked, every other attempt was refused at once (over the message rate
    // with the lockout's text too), and from the lockout on every one with the lockout's answer.
    EXPECT_LE(invalid, server::ServerOptions {}.auth_failures + LOOPS);
    EXPECT_EQ(unlocked_after_lockout, 0);

    // As fast as before afterwards.
    auto after = connect_from("127.0.0.1", fx.url());
    EXPECT_LT(percentile(ping_times(*after, 50), 0.99), std::max(50.0, 2 * p99_before));
    const auto t0 = Clock::now();
    EXPECT_TRUE(testkit::login(*after, "alice", "segredo1").ok);
    EXPECT_LT(ms_since(t0), std::max(2000.0, 4 * hash_ms));
}

TEST(ServerStorm, HalfOpenUpgradesTricklingBytesAreClosedWhileAPlayerLogsIn) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    ship_everything(fx);
    fx.options().pbkdf2_iterations = 1000; // the point here is the sockets, not the hash
    fx.options().handshake_timeout_ms = 1500;
    ASSERT_TRUE(fx.start());
    constexpr int N = 500;
    const std::string request = "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nX-Slow: ";
    std::vector<int> fds;
    std::vector<size_t> sent(N, 0);
    for (int i = 0; i < N; ++i) {
        fds.push_back(raw_connect("127.0.0.2", fx.server()->port()));
        if (fds.back() >= 0) fcntl(fds.back(), F_SETFL, fcntl(fds.back(), F_GETFL) | O_NONBLOCK);
    }
    ASSERT_EQ(std::count(fds.begin(), fds.end(), -1), 0);
    std::vector<bool> closed(N, false);
    auto trickle_and_check = [&] {
        for (int i = 0; i < N; ++i) {
            if (closed[i]) continue;
            char buf[64];
            ssize_t n = recv(fds[i], buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed[i] = true;
                continue;
            }
            const char byte = sent[i] < request.size() ? request[sent[i]] : 'a';
            if (send(fds[i], &byte, 1, MSG_NOSIGNAL) == 1) ++sent[i];
        }
        return std::count(closed.begin(), closed.end(), true);
    };
    const auto t0 = Clock::now();
    trickle_and_check();
    // The player logs in meanwhile.
    auto player = connect_from("127.0.0.1", fx.url());
    auto r = testkit::register_account(*player, "alice", "segredo1");
    EXPECT_TRUE(r.ok) << r.message;
    const double login_ms = ms_since(t0);
    long closed_count = 0;
    while (ms_since(t0) < 5000 && (closed_count = trickle_and_check()) < N)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(closed_count, N);
    EXPECT_LT(login_ms, 2000);
    for (int fd : fds)
        close(fd);
    player->send(Record { { "type", "ping" } });
    EXPECT_TRUE(player->recv_type("pong"));
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().handshakes == 0; }));
    EXPECT_EQ(fx.server()->stats().connections, 1);
}

// The memory this process holds, in bytes: its resident pages, given back to the system first
// where they can be. Under AddressSanitizer, whose quarantine keeps freed blocks resident for a
// while, the bytes its allocator has handed out and not had back.
int64_t held_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

TEST(ServerStorm, ClientsThatSendButNeverReadAreClosedAndTheirMemoryGoes) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    ship_everything(fx);
    fx.options().pbkdf2_iterations = 1000;
    fx.options().signups_per_address = 100;    // twenty accounts from one address
    fx.options().messages_per_second = 100000; // the point here is reading, not the message rate
    fx.options().message_burst = 100000;
    ASSERT_TRUE(fx.start());
    constexpr int N = 20;
    std::vector<std::unique_ptr<WsTestClient>> readers_not;
    std::vector<int64_t> ids;
    for (int i = 0; i < N; ++i) {
        auto c = std::make_unique<WsTestClient>();
        c->bind_to("127.0.0.2");
        c->set_receive_buffer(4096);
        ASSERT_TRUE(c->connect(fx.url()));
        ids.push_back(character_with_big_inventory(*c, "hoarder" + std::to_string(i), fx.db_path()));
        readers_not.push_back(std::move(c));
    }
    auto player = connect_from("127.0.0.1", fx.url());
    ping_times(*player, 5);
    const int64_t baseline = held_bytes();

    engine::log::Capture capture;
    // Each asks for its large character again and again and reads none of the answers.
    std::atomic<bool> go { true };
    std::vector<std::thread> senders;
    for (int i = 0; i < N; ++i)
        senders.emplace_back([&, i] {
            readers_not[i]->stop_reading();
            for (int k = 0; k < 100 && go; ++k)
                if (!readers_not[i]->send(Record { { "type", "char_select" }, { "character_id", ids[i] } },
                                          200ms))
                    break;
        });
    const auto during = ping_times(*player, 50, 10ms);
    ASSERT_TRUE(testkit::wait_until([&] { return capture.count("not reading") == N; }, 20));
    go = false;
    for (auto& t : senders)
        t.join();
    EXPECT_LT(percentile(during, 0.99), 50);
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == 1; }, 10));
    const auto stats = fx.server()->stats();
    EXPECT_LT(stats.send_queue_bytes, 4096);
    EXPECT_EQ(stats.recv_queue_bytes, 0);
    readers_not.clear();
    const int64_t after = held_bytes();
    std::cout << "held: " << baseline / 1024 / 1024 << " MiB before, " << after / 1024 / 1024
              << " MiB after\n";
    // 20 clients could have held 8 MiB of answers each; that is gone.
    EXPECT_LT(after, baseline + 32 * 1024 * 1024);
    player->send(Record { { "type", "ping" } });
    EXPECT_TRUE(player->recv_type("pong"));
}

} // namespace
