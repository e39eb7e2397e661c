#pragma once
// The one place the database is written: a thread of its own with its own connection. Writes
// queue up, and each turn of the writer runs every waiting write (up to a batch) in one
// transaction, each in a savepoint of its own, then commits once. Only after that commit is
// on disk does each write's `done` run, so whoever acknowledges a stored change does so after
// it is durable, and the cost of the disk flush is shared by the whole batch.
//
//   db.write([c](WriteTxn& tx) { return store::save_character(tx, c, true); },
//            [session](StoreResult r) { session->post(...); });
//
// `work` runs on the writer thread inside the transaction; a result other than Ok (or a
// throw) rolls back only that write. `done` runs on the writer thread after the commit (or
// with Failed when the commit failed): hand off to your own thread or strand there, and keep
// it short. A write that must tell more than its result (a new row id) sets it in state that
// `work` and `done` share.

#include "server/sqlite_statement.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace server {

enum class StoreResult { Ok, Taken, Limit, Missing, Failed };

// What a write may use inside the writer's transaction.
class WriteTxn {
public:
    explicit WriteTxn(StatementCache& cache)
        : _cache(cache) {}
    Query query(const std::string& sql) { return _cache.query(sql); }
    int64_t last_insert_rowid() const;
    int changes() const;
    const char* error() const;

private:
    StatementCache& _cache;
};

class DbWriter {
public:
    using Work = std::function<StoreResult(WriteTxn&)>;
    using Done = std::function<void(StoreResult)>;

    // Takes over the connection (closed with the writer). before_write, when set, runs before
    // each write's work; false fails that write as its work would (tests).
    DbWriter(sqlite3* db, size_t max_queued, size_t max_batch = 512, std::function<bool()> before_write = {});
    ~DbWriter();
    DbWriter(const DbWriter&) = delete;
    DbWriter& operator=(const DbWriter&) = delete;

    // Queues a write; false, with nothing queued and done not called, when the queue is full
    // or the writer has stopped.
    bool submit(Work work, Done done = {});
    // Writes what is queued, then ends the thread. Idempotent.
    void stop();
    size_t queued() const;

private:
    struct Job {
        Work work;
        Done done;
    };
    void run();
    void write_batch(std::deque<Job>& batch);

    sqlite3* _db;
    StatementCache _cache;
    size_t _max_queued;
    size_t _max_batch;
    std::function<bool()> _before_write;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    bool _stopping { false };
    std::thread _thread;
};

} // namespace server
