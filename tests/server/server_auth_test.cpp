/*
 * Drives a running server through WebSocket clients to check registration, login, the replacement
 * of one session by another, the lockout after refused attempts, and what goes on while a password
 * is hashed. The ServerTest cases share the fixture's server fx and open clients with connect or
 * account; the others build a ServerFixture themselves, three of them to set options or hooks
 * before start or to read the database after stop. A test that reads with recv also fixes the
 * order of the answers, while recv_type passes over other messages and leaves them in skipped().
 */
#include "engine/core/log.hpp"
#include "server_test_base.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;

// Both answers are taken with recv, so auth_ok has to come first and char_list directly after it.
// The new account's list has to be an empty array; a missing or null field would not compare
// equal.
TEST_F(ServerTest, RegisterAnswersAuthOkThenAnEmptyCharacterList) {
    auto c = connect();
    c->send(Record {
        { "type", "auth_register" }, { "username", "alice" }, { "password", "segredo1" }, { "email", "" } });
    auto first = c->recv();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["type"], "auth_ok");
    auto list = c->recv();
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)["type"], "char_list");
    EXPECT_EQ((*list)["characters"], Record::array());
}

// Each row logs in on a connection of its own, so no row inherits a session from the one before. A
// wrong password, an unknown name and a 5000-character name have to get the same message, so the
// answer does not tell whether the account exists.
TEST_F(ServerTest, LoginWithTheRightPasswordOnly) {
    account("alice");
    struct Case {
        std::string user, password;
        bool ok;
        // Compared for accepted logins too, where it has to be empty.
        std::string message;
    };
    const Case cases[] = {
        { "alice", "segredo1", true, "" },
        { "  ALICE ", "segredo1", true, "" }, // names are trimmed and case-blind
        { "alice", "segredo2", false, "Usuário ou senha inválidos." },
        { "alice", "segredo1 ", false, "Usuário ou senha inválidos." }, // passwords are taken as typed
        { "nobody", "segredo1", false, "Usuário ou senha inválidos." },
        { "alice", "", false, "Preencha usuário e senha." },
        { "", "segredo1", false, "Preencha usuário e senha." },
        { std::string(5000, 'a'), "segredo1", false, "Usuário ou senha inválidos." },
    };
    for (const auto& k : cases) {
        auto c = connect();
        auto r = testkit::login(*c, k.user, k.password);
        EXPECT_EQ(r.ok, k.ok) << k.user << "/" << k.password;
        EXPECT_EQ(r.message, k.message) << k.user << "/" << k.password;
    }
}

// A number, an array, an object or null in a text field has to end in an ordinary refusal, and the
// connection has to outlive both messages. The second message also leaves out the email.
TEST_F(ServerTest, AuthFieldsOfTheWrongTypeCountAsEmpty) {
    auto c = connect();
    c->send(Record { { "type", "auth_login" }, { "username", 5 }, { "password", Record::array({ 1 }) } });
    auto r = c->recv_type("auth_error");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["message"], "Preencha usuário e senha.");
    c->send(
        Record { { "type", "auth_register" }, { "username", Record::object() }, { "password", nullptr } });
    EXPECT_TRUE(c->recv_type("auth_error"));
    EXPECT_TRUE(c->is_open());
}

// The refused rows reuse the name bob, each with one field at fault: "12345" is one character
// short of the minimum of 6, and an empty password gets the fill-in message rather than the one
// about length.
TEST_F(ServerTest, RegistrationRules) {
    account("alice");
    struct Case {
        std::string user, password, email, message;
    };
    const Case cases[] = {
        { "Alice", "outrasenha", "", "Este nome de usuário já está em uso." },
        { "ab", "segredo1", "", "O usuário deve ter entre 3 e 20 caracteres." },
        { "bad name", "segredo1", "", "O usuário só pode ter letras, números, '_', '.' e '-'." },
        { "bob", "12345", "", "A senha deve ter entre 6 e 128 caracteres." },
        { "bob", "segredo1", "not-an-email", "E-mail inválido." },
        { "bob", "", "", "Preencha usuário e senha." },
    };
    for (const auto& k : cases) {
        auto c = connect();
        auto r = testkit::register_account(*c, k.user, k.password, k.email);
        EXPECT_FALSE(r.ok) << k.user;
        EXPECT_EQ(r.message, k.message) << k.user;
    }
    // This succeeds only if none of the refused rows above left an account named bob behind.
    auto ok = connect();
    EXPECT_TRUE(testkit::register_account(*ok, "bob", "segredo1", "bob@example.com").ok);
}

TEST_F(ServerTest, SecondLoginEndsTheFirstSessionWithKicked) {
    auto first = account("alice");
    auto second = connect();
    ASSERT_TRUE(testkit::login(*second, "alice", "segredo1").ok);

    // The first client has to receive the reason before its connection closes, so the message is
    // read before wait_closed.
    auto kicked = first->recv_type("kicked");
    ASSERT_TRUE(kicked);
    EXPECT_FALSE(engine::rec::s(*kicked, "message").empty());
    EXPECT_TRUE(first->wait_closed());

    // The new session is the account's only one and works.
    second->send(Record { { "type", "char_list" } });
    EXPECT_TRUE(second->recv_type("char_list"));
    EXPECT_EQ(fx.server()->online_accounts(), 1u);
}

TEST_F(ServerTest, LoginAgainOnTheSameConnectionDoesNotKickItself) {
    auto c = account("alice");
    ASSERT_TRUE(testkit::login(*c, "alice", "segredo1").ok);
    // The pong marks a point in the stream: a kicked message sent ahead of it would have been
    // passed over by recv_type and would show up in skipped().
    c->send(Record { { "type", "ping" } });
    EXPECT_TRUE(c->recv_type("pong"));
    for (const auto& m : c->skipped())
        EXPECT_NE(m["type"], "kicked");
}

TEST_F(ServerTest, TwoHundredClientsLogInAtOnce) {
    constexpr int N = 200;
    std::vector<std::unique_ptr<WsTestClient>> clients;
    for (int i = 0; i < N; ++i)
        clients.push_back(connect());
    // All requests are sent before any answer is read, so the server has many registrations
    // pending together instead of one at a time.
    for (int i = 0; i < N; ++i)
        clients[i]->send(Record { { "type", "auth_register" },
                                  { "username", "user" + std::to_string(i) },
                                  { "password", "segredo1" },
                                  { "email", "" } });
    for (int i = 0; i < N; ++i)
        ASSERT_TRUE(clients[i]->recv_type("char_list", 30s)) << i;
    clients.clear();

    for (int i = 0; i < N; ++i)
        clients.push_back(connect());
    for (int i = 0; i < N; ++i)
        clients[i]->send(Record { { "type", "auth_login" },
                                  { "username", "user" + std::to_string(i) },
                                  { "password", "segredo1" } });
    int ok = 0;
    for (int i = 0; i < N; ++i) {
        auto list = clients[i]->recv_type("char_list", 30s);
        ASSERT_TRUE(list) << i;
        // What came before the list may only be auth_ok; an error or a kicked message fails here
        // with its text.
        for (const auto& m : clients[i]->skipped())
            EXPECT_TRUE(m["type"] == "auth_ok") << i << ": " << m.dump();
        ++ok;
    }
    EXPECT_EQ(ok, N);
    // The accounts are the same as in the first round, so a session left over from it must not be
    // counted beside its replacement.
    EXPECT_EQ(fx.server()->online_accounts(), static_cast<size_t>(N));
}

// The shipped limits on refused attempts, over real sockets: they count per address, so a
// new connection does not start afresh, and they lapse with the lockout.
TEST(ServerLogin, RefusedAttemptsLockTheAddressOutAcrossConnections) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    // Default options supply the numbers for the loop and the clock below, so the test follows the
    // limits when they change.
    const server::ServerOptions shipped;
    ship_limits(fx.options());
    FakeClock clock;
    // Set before start, so the lockout can lapse by moving this clock instead of waiting in real
    // time.
    fx.hooks().now = clock.fn();
    ASSERT_TRUE(fx.start());
    {
        WsTestClient owner;
        ASSERT_TRUE(owner.connect(fx.url()));
        ASSERT_TRUE(testkit::register_account(owner, "alice", "segredo1").ok);
    }
    auto attempt = [&](const std::string& from, const std::string& user, const std::string& password) {
        return testkit::login(*connect_from(from, fx.url()), user, password);
    };
    // Each guess on a connection of its own, with names known and unknown.
    for (int i = 0; i < shipped.auth_failures; ++i) {
        // Even rounds use unknown names (nobody0, nobody2), odd rounds use alice, so no single
        // name collects all the refusals. Each of these attempts still gets the ordinary message;
        // the lockout shows from the next one on.
        auto r = attempt("127.0.0.2", i % 2 ? "alice" : "nobody" + std::to_string(i), "wrong-guess");
        EXPECT_EQ(r.message, "Usuário ou senha inválidos.") << i;
    }
    // This name was neither registered nor tried before, so only the address can be the reason for
    // the refusal.
    auto locked = attempt("127.0.0.2", "bob", "whatever1");
    EXPECT_EQ(locked.message, "Muitas tentativas. Aguarde um minuto.");
    // Even the right password waits out the lockout from that address...
    EXPECT_EQ(attempt("127.0.0.2", "alice", "segredo1").message, "Muitas tentativas. Aguarde um minuto.");
    // ...while another address logs in at once.
    EXPECT_TRUE(attempt("127.0.0.1", "alice", "segredo1").ok);

    clock.advance(std::chrono::seconds(shipped.auth_lockout_s) + 1s);
    EXPECT_TRUE(attempt("127.0.0.2", "alice", "segredo1").ok);
}

// While one login's hash is under way (held at an observable point), the same and other
// connections are answered, and the login completes once hashing goes on.
TEST(ServerConcurrency, AHashUnderWayHoldsUpNobody) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    HashGate gate;
    fx.hooks().before_hash = gate.hook();
    ASSERT_TRUE(fx.start());
    WsTestClient slow, quick;
    ASSERT_TRUE(slow.connect(fx.url()));
    ASSERT_TRUE(quick.connect(fx.url()));
    slow.send(Record { { "type", "auth_register" }, { "username", "alice" }, { "password", "segredo1" } });
    // Without this wait the pings could be answered before hashing began, and the test would prove
    // nothing.
    ASSERT_TRUE(gate.wait_started(1));
    for (int i = 0; i < 3; ++i) {
        quick.send(Record { { "type", "ping" }, { "t", i } });
        auto pong = quick.recv(5s);
        ASSERT_TRUE(pong);
        EXPECT_EQ((*pong)["t"], i);
        // The hashing connection's own pings are answered too.
        slow.send(Record { { "type", "ping" }, { "t", 100 + i } });
        // recv takes the next message whatever it is, so a registration answer that slipped past
        // the closed gate would fail the type check.
        auto own = slow.recv(5s);
        ASSERT_TRUE(own);
        EXPECT_EQ((*own)["type"], "pong");
    }
    quick.send(Record { { "type", "char_list" } });
    auto refused = quick.recv_type("error");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["code"], "not_logged_in");
    gate.open();
    EXPECT_TRUE(slow.recv_type("char_list", 10s));
}

TEST(ServerSecrets, PasswordsAreNeitherLoggedNorStoredInTheClear) {
    const std::string secret = "Pa55-w0rd-unico";
    // Created before the server and read after it is gone, so the lines of startup and shutdown
    // are searched as well.
    engine::log::Capture capture;
    {
        testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
        ASSERT_TRUE(fx.start());
        WsTestClient c;
        ASSERT_TRUE(c.connect(fx.url()));
        ASSERT_TRUE(testkit::register_account(c, "alice", secret).ok);
        EXPECT_FALSE(testkit::login(c, "alice", secret + "x").ok);
        // A broken auth message is not echoed into the log either.
        c.send_text("{\"type\":\"auth_login\",\"username\":\"alice\",\"password\":\"" + secret);
        // The text sent just before lacks its closing quote and brace, so it cannot be parsed.
        // This login on the same connection shows that it was dealt with and that the connection
        // survived.
        EXPECT_TRUE(testkit::login(c, "alice", secret).ok);
        fx.stop();

        // SQLite's write-ahead log can hold pages that have not reached the main file yet, so both
        // files are searched, after the server has stopped.
        for (const char* suffix : { "", "-wal" }) {
            std::ifstream in(fx.db_path() + suffix, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(secret), std::string::npos) << suffix;
        }
    }
    // With nothing captured, the loop below would pass without checking a line.
    EXPECT_GT(capture.lines().size(), 0u);
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("alice"), std::string::npos) << line.text;
    }
}

} // namespace
