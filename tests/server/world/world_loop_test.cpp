/*
 * Runs a WorldLoop on its real thread and talks to it only through its calls, while the link and
 * the store collect what comes back. The world's clock is a fake the test moves by hand, so
 * waiting in real time and letting world time pass are separate things here. Answers are awaited
 * on the link or through promises, and data shared between the threads is read under a lock.
 */
#include "server/world/world_loop.hpp"
#include "world_test_kit.hpp"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace worldkit;

// A link the world's thread writes to and the test waits on.
struct WaitingLink : PlayerLink {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Record> got;
    void send_frames(std::vector<Frame>& frames) override {
        std::lock_guard lock(mutex);
        for (const Frame& f : frames)
            got.push_back(engine::parse_record(*f).value_or(Record::object()));
        arrived.notify_all();
    }
    // Searches the records from the first on at each wake-up, so one that arrived before the call
    // also counts and nothing is consumed. It gives up with an empty result after five seconds.
    std::optional<Record> wait_for(std::string_view type, size_t count = 1) {
        std::unique_lock lock(mutex);
        std::optional<Record> found;
        arrived.wait_for(lock, 5s, [&] {
            size_t n = 0;
            for (const Record& r : got)
                if (engine::rec::s(r, "type") == type && ++n == count) found = r;
            return found.has_value();
        });
        return found;
    }
};

struct LockedStore : FakeStore {
    std::mutex mutex;
    void save_position(int64_t id, const std::string& map_id, int x, int y) override {
        std::lock_guard lock(mutex);
        FakeStore::save_position(id, map_id, x, y);
    }
    void save_pvp_state(int64_t id, const server::PvpState& pvp) override {
        std::lock_guard lock(mutex);
        FakeStore::save_pvp_state(id, pvp);
    }
};

TEST(WorldLoop, RunsTheWorldOnItsOwnThreadInTheOrderOfTheCalls) {
    server::ClassTable classes = server::ClassTable::load(VANDOR_SOURCE_DIR);
    LockedStore store;
    // The clock stands still until fake_ms changes; that offset is atomic because the loop can
    // read it while the test writes it.
    TimePoint fake = TimePoint {} + 1000s;
    std::atomic<int64_t> fake_ms { 0 };
    WorldOptions opts;
    opts.now = [&] { return fake + std::chrono::milliseconds(fake_ms.load()); };
    WorldLoop loop(small_world(), classes, store, std::move(opts));
    loop.start();

    server::CharacterRecord c;
    c.id = 7;
    c.name = "Ana";
    c.class_key = "knight";
    c.map_id = "world_floor0";
    c.pos_x = 100;
    c.pos_y = 40;
    auto link = std::make_shared<WaitingLink>();
    const uint64_t ticket = loop.enter(c, link);
    ASSERT_TRUE(link->wait_for("world_enter"));
    EXPECT_TRUE(link->wait_for("player_count"));

    EXPECT_TRUE(
        loop.input(ticket, Record { { "type", "player_move" }, { "direction", "east" }, { "seq", 1 } }));
    EXPECT_EQ(link->wait_for("player_move_ack").value()["seq"], 1);
    auto proposed = c;
    proposed.pos_x = 5;
    std::promise<std::optional<server::CharacterRecord>> saved;
    loop.save(ticket, proposed, [&](std::optional<server::CharacterRecord> r) { saved.set_value(r); });
    auto checked = saved.get_future().get();
    ASSERT_TRUE(checked);
    // The step was queued before the save, so the world's 100 + 1 wins over the proposed 5.
    EXPECT_EQ(checked->pos_x, 101);

    // The tick follows the loop's clock: a correction is restated once that clock moves on.
    EXPECT_TRUE(
        loop.input(ticket, Record { { "type", "player_move" }, { "direction", "bogus" }, { "seq", 2 } }));
    ASSERT_TRUE(link->wait_for("player_correct"));
    // Real time passes here but world time does not, so no restatement may appear.
    std::this_thread::sleep_for(120ms);
    {
        std::lock_guard lock(link->mutex);
        for (const Record& r : link->got)
            EXPECT_NE(r["type"], "player_pos_auth");
    }
    fake_ms = 1000;
    EXPECT_TRUE(link->wait_for("player_pos_auth"));

    // While the thread is busy the input of one entry queues up to its bound.
    std::promise<void> release;
    auto held = release.get_future().share();
    std::promise<void> busy;
    loop.post([&](World&) {
        busy.set_value();
        held.wait();
    });
    // Without this wait the loop could drain input while the test is still counting what was
    // accepted.
    busy.get_future().wait();
    size_t taken = 0;
    for (int i = 0; i < 600; ++i)
        taken += loop.input(ticket, Record { { "type", "player_turn" }, { "direction", "north" } });
    EXPECT_EQ(taken, WorldLoop::MAX_PENDING_PER_ENTRY);
    // The posted function waits on held, so it has to be let go before the loop can finish and
    // stop.
    release.set_value();

    // Stopping takes everyone out of the world; their positions are written.
    loop.stop();
    std::lock_guard lock(store.mutex);
    ASSERT_EQ(store.positions.size(), 1u);
    EXPECT_EQ(store.positions[0].x, 101);
}

} // namespace
