// The limits per address and per account, and the time limits of a connection, over real
// sockets; the attacker and the player on different loopback addresses.
#include "engine/core/log.hpp"
#include "server_test_base.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;

constexpr const char* LOCKED = "Muitas tentativas. Aguarde um minuto.";
constexpr const char* BUSY = "Servidor ocupado, tente novamente em instantes.";

class ServerLimits : public ::testing::Test {
protected:
    void SetUp() override {
        ship_limits(fx.options());
        fx.hooks().now = clock.fn();
    }
    void start() { ASSERT_TRUE(fx.start()); }
    testkit::AuthResult login_from(const std::string& from, const std::string& user,
                                   const std::string& password) {
        return testkit::login(*connect_from(from, fx.url()), user, password);
    }
    testkit::AuthResult register_from(const std::string& from, const std::string& user) {
        return testkit::register_account(*connect_from(from, fx.url()), user, "segredo1");
    }

    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    FakeClock clock;
};

TEST_F(ServerLimits, AGuessedNameIsLockedForStrangersButNotForItsOwner) {
    start();
    ASSERT_TRUE(register_from("127.0.0.1", "alice").ok);
    // One wrong guess from each of five addresses: no address is locked, the name is.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login_from("127.0.0." + std::to_string(10 + i), "Alice", "wrong-guess").message,
                  "Usuário ou senha inválidos.");
    EXPECT_EQ(login_from("127.0.0.20", "alice", "segredo1").message, LOCKED);
    EXPECT_TRUE(login_from("127.0.0.1", "alice", "segredo1").ok);
    ASSERT_TRUE(register_from("127.0.0.20", "bob").ok);
    clock.advance(61s);
    EXPECT_TRUE(login_from("127.0.0.20", "alice", "segredo1").ok);
}

TEST_F(ServerLimits, SignUpsPerAddressAreLimited) {
    start();
    const int allowed = server::ServerOptions {}.signups_per_address;
    for (int i = 0; i < allowed; ++i)
        EXPECT_TRUE(register_from("127.0.0.3", "user" + std::to_string(i)).ok) << i;
    EXPECT_EQ(register_from("127.0.0.3", "onemore").message,
              "Muitas contas criadas deste endereço. Tente novamente mais tarde.");
    EXPECT_TRUE(register_from("127.0.0.4", "onemore").ok);
    clock.advance(std::chrono::seconds(server::ServerOptions {}.signup_window_s) + 1s);
    EXPECT_TRUE(register_from("127.0.0.3", "later").ok);
}

// Hashing that cannot keep up turns logins away at once with a clear answer, per address
// first, then for everyone when the queue is full.
TEST_F(ServerLimits, FullHashingAnswersBusyAtOnce) {
    HashGate gate;
    fx.hooks().before_hash = gate.hook();
    fx.options().hash_threads = 1;
    fx.options().hash_queue = 6;
    // Every login here tries one name; the share of one name has its own test below.
    fx.options().hash_jobs_per_name = 1000;
    start();
    const int per_address = server::ServerOptions {}.hash_jobs_per_address;
    std::vector<std::unique_ptr<WsTestClient>> held;
    auto send_login = [&](const std::string& from) {
        held.push_back(connect_from(from, fx.url()));
        held.back()->send(
            Record { { "type", "auth_login" }, { "username", "nobody" }, { "password", "x1y2z3" } });
    };
    auto queued = [&](size_t n) {
        return testkit::wait_until([&] { return fx.server()->stats().hashes_queued == n; });
    };
    for (int i = 0; i < per_address; ++i)
        send_login("127.0.0.2");
    ASSERT_TRUE(gate.wait_started(1));
    ASSERT_TRUE(queued(per_address - 1));
    EXPECT_EQ(login_from("127.0.0.2", "nobody", "x1y2z3").message, BUSY);
    // Other addresses still get into the queue until it is full (one running, six waiting).
    for (int i = 0; i < 7 - per_address; ++i)
        send_login("127.0.0." + std::to_string(30 + i));
    ASSERT_TRUE(queued(6));
    EXPECT_EQ(login_from("127.0.0.40", "nobody", "x1y2z3").message, BUSY);
    gate.open();
    for (auto& c : held) {
        auto r = c->recv_type("auth_error", 10s);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["message"], "Usuário ou senha inválidos.");
    }
}

// Opens the gate as the test ends, whatever happened: the server's stop waits for the hashes
// under way.
struct GateOpenedAtTheEnd {
    HashGate& gate;
    ~GateOpenedAtTheEnd() { gate.open(); }
};

// A storm of logins from many addresses fills the places of the hash queue that strangers may
// take; a player logging in from an address it logged in from before still gets a place, and
// its hash comes first.
TEST_F(ServerLimits, AStormOfStrangersLeavesRoomForAPlayerFromItsKnownAddress) {
    // Hashes start only as far as they are let through, one count at a time.
    struct Turnstile {
        std::mutex m;
        std::condition_variable cv;
        int started { 0 };
        int allowed { 0 };
        bool holding { false };
        void let_through(int n) {
            std::lock_guard lock(m);
            allowed += n;
            cv.notify_all();
        }
        bool wait_started(int n) {
            std::unique_lock lock(m);
            return cv.wait_for(lock, 10s, [&] { return started >= n; });
        }
    } gate;
    // Whatever happens, the hashes go through at the end (the server's stop waits for them).
    struct LetAllThrough {
        Turnstile& t;
        ~LetAllThrough() { t.let_through(1 << 30); }
    } let_all_through { gate };
    fx.hooks().before_hash = [&] {
        std::unique_lock lock(gate.m);
        if (!gate.holding) return;
        ++gate.started;
        gate.cv.notify_all();
        gate.cv.wait(lock, [&] { return gate.started <= gate.allowed; });
    };
    fx.options().hash_threads = 1;
    fx.options().hash_queue = 6;
    fx.options().hash_reserve = 2;
    start();
    ASSERT_TRUE(register_from("127.0.0.1", "alice").ok);
    {
        std::lock_guard lock(gate.m);
        gate.holding = true;
    }
    std::vector<std::unique_ptr<WsTestClient>> storm;
    for (int a = 0; a < 4; ++a)
        for (int i = 0; i < 4; ++i) {
            storm.push_back(connect_from("127.0.0." + std::to_string(20 + a), fx.url()));
            storm.back()->send(Record { { "type", "auth_login" },
                                        { "username", "guess" + std::to_string(a * 4 + i) },
                                        { "password", "x1y2z3" } });
        }
    // One hashing, six waiting: the queue is full for strangers, the rest are turned away.
    ASSERT_TRUE(gate.wait_started(1));
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().hashes_queued == 6; }));
    EXPECT_EQ(login_from("127.0.0.30", "guess99", "x1y2z3").message, BUSY);
    // The player, from where it logged in before: a place kept beyond, hashed before the storm.
    auto player = connect_from("127.0.0.1", fx.url());
    player->send(Record { { "type", "auth_login" }, { "username", "alice" }, { "password", "segredo1" } });
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().hashes_queued == 7; }));
    // The same name from a stranger's address takes no kept place.
    EXPECT_EQ(login_from("127.0.0.31", "alice", "segredo1").message, BUSY);
    // The one under way, then the player's: it does not wait behind the storm.
    gate.let_through(2);
    EXPECT_TRUE(player->recv_type("auth_ok", 10s));
    gate.let_through(1000);
    for (auto& c : storm)
        EXPECT_TRUE(c->recv_type("auth_error", 10s));
}

// Many addresses trying one account name hold only a few places of the hash queue.
TEST_F(ServerLimits, OneAccountNameHoldsOnlyAFewPlacesOfTheHashQueue) {
    HashGate gate;
    const GateOpenedAtTheEnd opened_at_the_end { gate };
    std::atomic<bool> holding { false };
    fx.hooks().before_hash = [&, hold = gate.hook()] {
        if (holding) hold();
    };
    fx.options().hash_threads = 1;
    start();
    ASSERT_TRUE(register_from("127.0.0.1", "alice").ok);
    holding = true;
    const int per_name = server::ServerOptions {}.hash_jobs_per_name;
    std::vector<std::unique_ptr<WsTestClient>> guessing;
    for (int i = 0; i < per_name; ++i) {
        guessing.push_back(connect_from("127.0.0." + std::to_string(40 + i), fx.url()));
        guessing.back()->send(
            Record { { "type", "auth_login" }, { "username", "ALICE" }, { "password", "x1y2z3" } });
    }
    ASSERT_TRUE(gate.wait_started(1));
    ASSERT_TRUE(
        testkit::wait_until([&] { return fx.server()->stats().hashes_queued == size_t(per_name - 1); }));
    EXPECT_EQ(login_from("127.0.0.60", "alice", "x1y2z3").message, BUSY);
    // Other names still get in.
    auto other = connect_from("127.0.0.61", fx.url());
    other->send(Record { { "type", "auth_login" }, { "username", "bruno" }, { "password", "x1y2z3" } });
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().hashes_queued == size_t(per_name); }));
    gate.open();
    EXPECT_TRUE(other->recv_type("auth_error", 10s));
}

// The sign-up allowance of an address counts the accounts made: attempts turned away as busy,
// or dropped with their connection before the hash, leave it whole.
TEST_F(ServerLimits, SignUpsThatMakeNoAccountLeaveTheAllowanceWhole) {
    HashGate gate;
    const GateOpenedAtTheEnd opened_at_the_end { gate };
    fx.hooks().before_hash = gate.hook();
    fx.options().hash_threads = 1;
    start();
    const int per_address = server::ServerOptions {}.hash_jobs_per_address;
    const int allowed = server::ServerOptions {}.signups_per_address;
    ASSERT_LT(per_address, allowed);
    std::vector<std::unique_ptr<WsTestClient>> waiting;
    auto sign_up = [&](const std::string& user) {
        waiting.push_back(connect_from("127.0.0.3", fx.url()));
        waiting.back()->send(
            Record { { "type", "auth_register" }, { "username", user }, { "password", "segredo1" } });
    };
    for (int i = 0; i < per_address - 1; ++i)
        sign_up("conta" + std::to_string(i));
    ASSERT_TRUE(gate.wait_started(1));
    // One more whose connection goes before its hash.
    sign_up("desiste");
    ASSERT_TRUE(
        testkit::wait_until([&] { return fx.server()->stats().hashes_queued == size_t(per_address - 1); }));
    waiting.back()->close();
    waiting.pop_back();
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == per_address - 1; }));
    // The address's hashing share is full: these are turned away at once.
    for (int i = 0; i < 3 * allowed; ++i)
        EXPECT_EQ(register_from("127.0.0.3", "ocupado" + std::to_string(i)).message, BUSY) << i;
    gate.open();
    for (auto& c : waiting)
        EXPECT_TRUE(c->recv_type("auth_ok", 10s));
    // per_address - 1 accounts made: the rest of the allowance is there, and no more.
    for (int i = per_address - 1; i < allowed; ++i)
        EXPECT_TRUE(register_from("127.0.0.3", "depois" + std::to_string(i)).ok) << i;
    EXPECT_EQ(register_from("127.0.0.3", "demais").message,
              "Muitas contas criadas deste endereço. Tente novamente mais tarde.");
}

// A connection that closes while its login waits for hashing costs no hash.
TEST_F(ServerLimits, AClosedConnectionsQueuedHashIsNotComputed) {
    HashGate gate;
    fx.hooks().before_hash = gate.hook();
    fx.options().hash_threads = 1;
    start();
    auto first = connect_from("127.0.0.2", fx.url());
    first->send(Record { { "type", "auth_login" }, { "username", "nobody" }, { "password", "x1y2z3" } });
    ASSERT_TRUE(gate.wait_started(1));
    {
        auto gone = connect_from("127.0.0.3", fx.url());
        gone->send(Record { { "type", "auth_login" }, { "username", "nobody" }, { "password", "x1y2z3" } });
        ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().hashes_queued == 1; }));
        gone->close();
    }
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == 1; }));
    auto last = connect_from("127.0.0.4", fx.url());
    last->send(Record { { "type", "auth_login" }, { "username", "nobody" }, { "password", "x1y2z3" } });
    gate.open();
    EXPECT_TRUE(first->recv_type("auth_error", 10s));
    EXPECT_TRUE(last->recv_type("auth_error", 10s));
    // The one thread took the jobs in order: the closed connection's was skipped.
    EXPECT_EQ(gate.started(), 2);
}

// True once the server has closed the socket (waits at most the timeout).
bool closed_by_server(int fd, std::chrono::milliseconds timeout) {
    pollfd p { fd, POLLIN, 0 };
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

TEST_F(ServerLimits, ConnectionsAndHandshakesArePerAddress) {
    fx.options().max_connections_per_address = 3;
    fx.options().max_handshakes_per_address = 2;
    start();
    std::vector<int> half_open { raw_connect("127.0.0.2", fx.server()->port()),
                                 raw_connect("127.0.0.2", fx.server()->port()) };
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().handshakes == 2; }));
    // A third handshake from that address is refused; an upgrade from another goes through.
    WsTestClient third;
    third.bind_to("127.0.0.2");
    EXPECT_FALSE(third.connect(fx.url(), 2s));
    auto other = connect_from("127.0.0.3", fx.url());
    EXPECT_TRUE(other->is_open());
    for (int fd : half_open)
        close(fd);
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().handshakes == 0; }));
    // Upgraded connections count against the connection limit of the address.
    std::vector<std::unique_ptr<WsTestClient>> open;
    for (int i = 0; i < 3; ++i)
        open.push_back(connect_from("127.0.0.2", fx.url()));
    WsTestClient fourth;
    fourth.bind_to("127.0.0.2");
    EXPECT_FALSE(fourth.connect(fx.url(), 2s));
}

TEST_F(ServerLimits, TheMessageRateOfAnAddressCarriesAcrossReconnections) {
    fx.options().messages_per_second = 10;
    fx.options().message_burst = 20;
    start();
    auto c = connect_from("127.0.0.2", fx.url());
    for (int i = 0; i < 20; ++i) {
        c->send(Record { { "type", "ping" }, { "t", i } });
        ASSERT_TRUE(c->recv_type("pong")) << i;
    }
    c->send(Record { { "type", "ping" } });
    EXPECT_TRUE(c->wait_closed());
    EXPECT_EQ(c->close_code(), 1008);
    // A new connection from that address finds the allowance spent.
    auto again = connect_from("127.0.0.2", fx.url());
    again->send(Record { { "type", "ping" } });
    EXPECT_TRUE(again->wait_closed());
    auto elsewhere = connect_from("127.0.0.3", fx.url());
    elsewhere->send(Record { { "type", "ping" } });
    EXPECT_TRUE(elsewhere->recv_type("pong"));
    clock.advance(1s);
    auto later = connect_from("127.0.0.2", fx.url());
    for (int i = 0; i < 10; ++i) {
        later->send(Record { { "type", "ping" }, { "t", i } });
        ASSERT_TRUE(later->recv_type("pong")) << i;
    }
}

// The time limits of the phases before a login; a logged-in connection outlives them.
TEST_F(ServerLimits, SilentAndNeverLoggedInConnectionsAreClosed) {
    fx.options().handshake_timeout_ms = 1000;
    fx.options().first_message_timeout_ms = 1000;
    fx.options().login_timeout_ms = 2000;
    start();
    engine::log::Capture capture;
    int half_open = raw_connect("127.0.0.2", fx.server()->port());
    auto silent = connect_from("127.0.0.2", fx.url());
    auto chatty = connect_from("127.0.0.3", fx.url());
    chatty->send(Record { { "type", "ping" } });
    auto player = connect_from("127.0.0.4", fx.url());
    ASSERT_TRUE(testkit::register_account(*player, "alice", "segredo1").ok);

    EXPECT_TRUE(closed_by_server(half_open, 5s));
    close(half_open);
    EXPECT_TRUE(silent->wait_closed(5s));
    EXPECT_EQ(silent->close_code(), 1008);
    // Pings are messages, but no login comes.
    bool closed = false;
    for (int i = 0; i < 60 && !closed; ++i) {
        chatty->send(Record { { "type", "ping" } });
        closed = chatty->wait_closed(100ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(chatty->close_code(), 1008);
    player->send(Record { { "type", "ping" } });
    EXPECT_TRUE(player->recv_type("pong"));
    // The line about a connection's end is written once the server lets go of it, which can be
    // a while after the client saw the close.
    EXPECT_TRUE(testkit::wait_until(
        [&] {
            return capture.contains("no WebSocket upgrade within 1000 ms") &&
                   capture.contains("no message within 1000 ms") &&
                   capture.contains("no login within 2000 ms");
        },
        10));
    EXPECT_EQ(capture.count("no WebSocket upgrade within 1000 ms"), 1);
    EXPECT_EQ(capture.count("no message within 1000 ms"), 1);
    EXPECT_EQ(capture.count("no login within 2000 ms"), 1);
}

// A write the client never takes closes the socket after the write time limit, even with
// room left in the send queue.
TEST_F(ServerLimits, AWriteThatDoesNotFinishClosesTheSocket) {
    fx.options().write_timeout_ms = 400;
    fx.options().send_queue_bytes = 64 << 20;
    start();
    auto c = connect_from("127.0.0.2", fx.url());
    c->set_receive_buffer(4096);
    const int64_t id = character_with_big_inventory(*c, "alice", fx.db_path());
    engine::log::Capture capture;
    c->stop_reading();
    // Answers far larger than what the socket buffers hold.
    for (int i = 0; i < 20; ++i)
        c->send(Record { { "type", "char_select" }, { "character_id", id } }, 1s);
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == 0; }, 10));
    EXPECT_EQ(fx.server()->stats().send_queue_bytes, 0);
    // The count drops just before the line about the connection's end is written.
    EXPECT_TRUE(
        testkit::wait_until([&] { return capture.contains("a write did not finish within 400 ms"); }, 10));
}

// A client whose frames wait longer than the backlog limit (it reads nothing) is closed as not
// reading, long before its write would time out or its bytes fill the queue.
TEST_F(ServerLimits, AClientWhoseFramesWaitPastTheBacklogLimitIsClosedAsNotReading) {
    fx.options().send_backlog_ms = 300;
    fx.options().send_queue_bytes = 512 << 20;
    start();
    auto c = connect_from("127.0.0.2", fx.url());
    c->set_receive_buffer(4096);
    const int64_t id = character_with_big_inventory(*c, "alice", fx.db_path());
    engine::log::Capture capture;
    c->stop_reading();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 40 && fx.server()->stats().connections > 0; ++i) {
        c->send(Record { { "type", "char_select" }, { "character_id", id } }, 1s);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == 0; }, 10));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(fx.server()->stats().send_queue_bytes, 0);
    EXPECT_TRUE(testkit::wait_until([&] { return capture.contains("not reading:"); }, 10));
    EXPECT_TRUE(capture.contains("the oldest for over 300 ms"));
}

// Past the limit of a kind of warning the count is kept, and the log tells it when the server
// stops: an incident's size is in the log.
TEST_F(ServerLimits, WarningsHeldBackAreCountedInTheLogWhenTheServerStops) {
    fx.options().warnings_per_minute = 5;
    start();
    engine::log::Capture capture;
    auto c = connect_from("127.0.0.2", fx.url());
    for (int i = 0; i < 20; ++i)
        c->send_text("not json");
    c->send(Record { { "type", "ping" } });
    ASSERT_TRUE(c->recv_type("pong"));
    EXPECT_EQ(capture.count("that is not a JSON object"), 5);
    fx.stop();
    EXPECT_TRUE(capture.contains("[server] ... and 15 more frames dropped"));
}

TEST_F(ServerLimits, WarningsOfOneKindAreHeldBackPastTheirLimit) {
    fx.options().warnings_per_minute = 5;
    start();
    engine::log::Capture capture;
    auto c = connect_from("127.0.0.2", fx.url());
    for (int i = 0; i < 20; ++i)
        c->send_text("not json");
    c->send(Record { { "type", "ping" } });
    ASSERT_TRUE(c->recv_type("pong"));
    EXPECT_EQ(capture.count("that is not a JSON object"), 5);
    clock.advance(61s);
    c->send_text("[]");
    c->send(Record { { "type", "ping" } });
    ASSERT_TRUE(c->recv_type("pong"));
    EXPECT_EQ(capture.count("that is not a JSON object"), 6);
    EXPECT_TRUE(capture.contains("(15 more like this held back)"));
}

} // namespace
