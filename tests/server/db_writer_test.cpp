/*
 * Checks the queue that carries database writes to a writer thread and reports each result through
 * a callback. A write that fails must lose its own rows without harming the others in its batch,
 * and its callback must run only once the outcome can be read from another connection. The second
 * test blocks the writer on purpose to fill the queue, then stops the database and looks for what
 * was queued.
 */
#include "server/database.hpp"
#include "support/server_fixture.hpp"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>

namespace {

using namespace std::chrono_literals;
using server::Database;
using server::StoreResult;
using server::WriteTxn;

// Waits for a number of done callbacks.
struct Dones {
    std::mutex m;
    std::condition_variable cv;
    std::vector<StoreResult> results;
    // The callback keeps a pointer to this object, so the object must stay alive until the
    // callbacks have run. The mutex is needed because results arrive from the writer thread.
    server::DbWriter::Done add() {
        return [this](StoreResult r) {
            std::lock_guard lock(m);
            results.push_back(r);
            cv.notify_all();
        };
    }
    bool wait_for(size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 10s, [&] { return results.size() >= n; });
    }
};

TEST(DbWriter, EachWriteStandsOrFallsAloneAndIsReadableWhenDone) {
    testkit::TempDir dir;
    Database db(dir.path() + "/w.db", 1000);
    Dones dones;
    std::atomic<int> seen_at_done { 0 };
    // Many writes at once, so batches form; every third one fails after writing its row.
    constexpr int N = 300;
    for (int i = 0; i < N; ++i) {
        const std::string name = "user" + std::to_string(i);
        auto work = [name, i](WriteTxn& tx) {
            int64_t id = 0;
            auto r = server::store::create_account(tx, name, "h", "", "{}", id);
            // Returning Failed must undo the row just inserted. This happens for i = 2, 5, 8 and
            // so on, 100 of the 300 writes.
            return i % 3 == 2 ? StoreResult::Failed : r;
        };
        auto done = [&, name, i, record = dones.add()](StoreResult r) {
            // Whatever was committed can be read by then (another connection reads it).
            if (db.find_account(name).has_value() == (r == StoreResult::Ok)) ++seen_at_done;
            // Recording comes last: once the final result is in, the main thread goes on to read
            // seen_at_done.
            record(r);
        };
        ASSERT_TRUE(db.write(work, done));
    }
    ASSERT_TRUE(dones.wait_for(N));
    EXPECT_EQ(seen_at_done, N);
    int ok = 0;
    for (auto r : dones.results)
        ok += r == StoreResult::Ok;
    EXPECT_EQ(ok, N - N / 3);
    EXPECT_FALSE(db.find_account("user2"));
    EXPECT_TRUE(db.find_account("user3"));
    // A second write of a taken name is refused by its own result, the rest of its batch stays.
    Dones again;
    db.write(
        [](WriteTxn& tx) {
            int64_t id;
            return server::store::create_account(tx, "user3", "h", "", "{}", id);
        },
        again.add());
    db.write(
        [](WriteTxn& tx) {
            int64_t id;
            return server::store::create_account(tx, "fresh", "h", "", "{}", id);
        },
        again.add());
    ASSERT_TRUE(again.wait_for(2));
    // Indexing the results relies on callbacks running in the order the writes were queued.
    EXPECT_EQ(again.results[0], StoreResult::Taken);
    EXPECT_EQ(again.results[1], StoreResult::Ok);
}

TEST(DbWriter, AFullQueueRefusesAndStopWritesWhatWasQueued) {
    testkit::TempDir dir;
    const std::string path = dir.path() + "/w.db";
    {
        Database db(path, 4);
        std::mutex m;
        std::condition_variable cv;
        bool go = false, holding = false;
        // The first write holds the writer, so the queue behind it fills.
        db.write([&](WriteTxn&) {
            // The wait below releases the mutex, so the test can see holding and later set go
            // while the writer stays blocked here.
            std::unique_lock lock(m);
            holding = true;
            cv.notify_all();
            cv.wait(lock, [&] { return go; });
            return StoreResult::Ok;
        });
        {
            std::unique_lock lock(m);
            // The writer must have taken the first write off the queue, or that write would use
            // one of the 4 places.
            ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return holding; }));
        }
        int queued = 0;
        bool refused = false;
        for (int i = 0; i < 20 && !refused; ++i) {
            const std::string name = "q" + std::to_string(i);
            if (db.write([name](WriteTxn& tx) {
                    int64_t id;
                    return server::store::create_account(tx, name, "h", "", "{}", id);
                }))
                ++queued;
            else
                refused = true;
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(queued, 4);
        {
            // go has to be set before stop, which sees the queued writes through; otherwise the
            // two would wait on each other.
            std::lock_guard lock(m);
            go = true;
        }
        cv.notify_all();
        db.stop();
        EXPECT_FALSE(db.write([](WriteTxn&) { return StoreResult::Ok; }));
        for (int i = 0; i < queued; ++i)
            EXPECT_TRUE(db.find_account("q" + std::to_string(i))) << i;
    }
    // And the file is in WAL mode.
    sqlite3* raw = nullptr;
    // WAL mode is kept in the file itself, so a new plain connection sees it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // The statement goes first, because sqlite3_close refuses while one is still open.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

} // namespace
