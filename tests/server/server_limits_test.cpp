// The limits per address and per account, and the time limits of a connection, over real
// sockets; the attacker and the player on different loopback addresses.
#include "engine/core/log.hpp"
#include "server_test_base.hpp"

#include <poll.h>
#include <sys/socket.h>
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
    const int64_t id = character_with_big_inventory(*c, "alice");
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
