// Work ends with its connection, and no connection holds the workers for long.
#include "server_test_base.hpp"

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;

// What a connection sent before it closed is not run once it has closed: here a sign-up
// held in hashing and fifty more behind it.
TEST(ServerWork, AClosedConnectionsQueuedMessagesAreDropped) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    HashGate gate;
    fx.hooks().before_hash = gate.hook();
    ASSERT_TRUE(fx.start());
    {
        WsTestClient c;
        ASSERT_TRUE(c.connect(fx.url()));
        for (int i = 0; i <= 50; ++i)
            c.send(Record { { "type", "auth_register" },
                            { "username", "queued" + std::to_string(i) },
                            { "password", "segredo1" } });
        ASSERT_TRUE(gate.wait_started(1));
        ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().recv_queue_bytes > 0; }));
        c.close();
    }
    ASSERT_TRUE(testkit::wait_until([&] { return fx.server()->stats().connections == 0; }));
    EXPECT_EQ(fx.server()->stats().recv_queue_bytes, 0);
    gate.open();
    WsTestClient check;
    ASSERT_TRUE(check.connect(fx.url()));
    for (int i : { 0, 1, 50 })
        EXPECT_EQ(testkit::login(check, "queued" + std::to_string(i), "segredo1").message,
                  "Usuário ou senha inválidos.")
            << i;
    // Only the hash that was under way, and the three checks, ever ran.
    EXPECT_EQ(gate.started(), 4);
}

// One worker, a client with a thousand requests waiting: another client is answered after a
// bounded batch, long before that queue is through.
TEST(ServerWork, ABusyConnectionGivesTheWorkerBackAfterABatch) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    fx.options().worker_threads = 1;
    fx.options().send_queue_bytes = 256 << 20; // the busy client reads its answers at the end
    ASSERT_TRUE(fx.start());
    auto busy = std::make_unique<WsTestClient>();
    ASSERT_TRUE(busy->connect(fx.url()));
    const int64_t id = character_with_big_inventory(*busy, "busy", fx.db_path(), 60, 1000);
    auto other = std::make_unique<WsTestClient>();
    ASSERT_TRUE(other->connect(fx.url()));
    ASSERT_TRUE(testkit::register_account(*other, "other", "segredo1").ok);

    const std::string request = engine::to_json(Record { { "type", "char_select" }, { "character_id", id } });
    for (int i = 0; i < 1000; ++i)
        busy->send_text(request);
    ASSERT_TRUE(testkit::wait_until(
        [&] { return fx.server()->stats().recv_queue_bytes > 500 * static_cast<int64_t>(request.size()); }));
    other->send(Record { { "type", "char_list" } });
    ASSERT_TRUE(other->recv_type("char_list"));
    EXPECT_GT(fx.server()->stats().recv_queue_bytes, 0) << "the busy client's queue was done first";
    int answers = 0;
    while (answers < 1000 && busy->recv_type("world_enter", 10s))
        ++answers;
    EXPECT_EQ(answers, 1000);
}

} // namespace
