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

TEST_F(ServerTest, LoginWithTheRightPasswordOnly) {
    account("alice");
    struct Case {
        std::string user, password;
        bool ok;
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
    auto ok = connect();
    EXPECT_TRUE(testkit::register_account(*ok, "bob", "segredo1", "bob@example.com").ok);
}

TEST_F(ServerTest, SecondLoginEndsTheFirstSessionWithKicked) {
    auto first = account("alice");
    auto second = connect();
    ASSERT_TRUE(testkit::login(*second, "alice", "segredo1").ok);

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
        for (const auto& m : clients[i]->skipped())
            EXPECT_TRUE(m["type"] == "auth_ok") << i << ": " << m.dump();
        ++ok;
    }
    EXPECT_EQ(ok, N);
    EXPECT_EQ(fx.server()->online_accounts(), static_cast<size_t>(N));
}

TEST(ServerLogin, FailedLoginsAreAnsweredLaterEachTime) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    fx.options().login_failure_delay_ms = 80;
    fx.options().max_login_failure_delay_ms = 320;
    ASSERT_TRUE(fx.start());
    WsTestClient c;
    ASSERT_TRUE(c.connect(fx.url()));
    ASSERT_TRUE(testkit::register_account(c, "alice", "segredo1").ok);

    WsTestClient guesser;
    ASSERT_TRUE(guesser.connect(fx.url()));
    const int expected_ms[] = { 80, 160, 320, 320 };
    for (int floor_ms : expected_ms) {
        auto t0 = std::chrono::steady_clock::now();
        auto r = testkit::login(guesser, "alice", "wrong-guess");
        auto waited = std::chrono::steady_clock::now() - t0;
        EXPECT_FALSE(r.ok);
        EXPECT_GE(waited, std::chrono::milliseconds(floor_ms));
    }
    // What the client sent meanwhile waits its turn behind the delayed answer.
    guesser.send(Record { { "type", "auth_login" }, { "username", "alice" }, { "password", "nope" } });
    guesser.send(Record { { "type", "ping" } });
    auto first = guesser.recv(5s);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["type"], "auth_error");
    EXPECT_TRUE(guesser.recv_type("pong"));

    // Another connection is not held up by the guesser's delay.
    WsTestClient other;
    ASSERT_TRUE(other.connect(fx.url()));
    EXPECT_TRUE(testkit::login(other, "alice", "segredo1").ok);
}

TEST(ServerSecrets, PasswordsAreNeitherLoggedNorStoredInTheClear) {
    const std::string secret = "Pa55-w0rd-unico";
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
        EXPECT_TRUE(testkit::login(c, "alice", secret).ok);
        fx.stop();

        for (const char* suffix : { "", "-wal" }) {
            std::ifstream in(fx.db_path() + suffix, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(secret), std::string::npos) << suffix;
        }
    }
    EXPECT_GT(capture.lines().size(), 0u);
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("alice"), std::string::npos) << line.text;
    }
}

} // namespace

namespace {

// A registration with costly hashing occupies one worker; other clients are answered meanwhile.
TEST(ServerConcurrency, ASlowPasswordHashDoesNotHoldUpOtherClients) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    fx.options().pbkdf2_iterations = 5'000'000; // about a second of hashing
    ASSERT_TRUE(fx.start());
    testkit::WsTestClient slow, quick;
    ASSERT_TRUE(slow.connect(fx.url()));
    ASSERT_TRUE(quick.connect(fx.url()));
    slow.send(engine::Record {
        { "type", "auth_register" }, { "username", "alice" }, { "password", "segredo1" }, { "email", "" } });
    for (int i = 0; i < 3; ++i) {
        quick.send(engine::Record { { "type", "ping" }, { "t", i } });
        auto pong = quick.recv(5s);
        ASSERT_TRUE(pong);
        EXPECT_EQ((*pong)["t"], i);
    }
    EXPECT_FALSE(slow.recv(1ms)) << "the registration was expected to be still hashing";
    EXPECT_TRUE(slow.recv_type("char_list", 60s));
}

} // namespace
