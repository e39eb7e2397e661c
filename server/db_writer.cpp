/*
 * Keeps a bounded queue of jobs and one thread that drains it. submit() appends to _jobs under
 * _mutex; run() moves up to _max_batch jobs out in order and hands them to write_batch(). That
 * method keeps two outcomes apart: each job's own result, and whether the batch was committed at
 * all. After stop() new jobs are refused, but those already queued still get their turn.
 */
#include "server/db_writer.hpp"

#include "server/server_log.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

// Runs one statement of the writer's own (prepared once); throws when it fails.
void run_sql(StatementCache& cache, const char* sql) {
    Query q = cache.query(sql);
    if (q.step() != SQLITE_DONE)
        throw std::runtime_error(fmt::format("{}: {}", sql, sqlite3_errmsg(cache.db())));
}

} // namespace

int64_t WriteTxn::last_insert_rowid() const { return sqlite3_last_insert_rowid(_cache.db()); }

int WriteTxn::changes() const { return sqlite3_changes(_cache.db()); }

// SQLite owns this text and may overwrite it at the next call on the connection, so copy it if it
// must last longer.
const char* WriteTxn::error() const { return sqlite3_errmsg(_cache.db()); }

// Both limits are at least 1: with a batch size of 0, run() would take no job and spin for ever on
// a queue that is not empty.
DbWriter::DbWriter(sqlite3* db, size_t max_queued, size_t max_batch, std::function<bool()> before_write)
    : _db(db)
    , _cache(db)
    , _max_queued(std::max<size_t>(1, max_queued))
    , _max_batch(std::max<size_t>(1, max_batch))
    , _before_write(std::move(before_write)) {
    _thread = std::thread([this] { run(); });
}

DbWriter::~DbWriter() {
    stop();
    // The cache is destroyed only after this body; the v2 close allows statements that are still
    // open and frees the connection once the last is finalized.
    sqlite3_close_v2(_db);
}

bool DbWriter::submit(Work work, Done done) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping || _jobs.size() >= _max_queued) return false;
        _jobs.push_back(Job { std::move(work), std::move(done) });
    }
    _wake.notify_one();
    return true;
}

void DbWriter::stop() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // A thread cannot join itself, so neither work nor done may call stop().
    if (_thread.joinable()) _thread.join();
}

size_t DbWriter::queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void DbWriter::run() {
    for (;;) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) return; // stopping, and everything is written
            const size_t n = std::min(_max_batch, _jobs.size());
            for (size_t i = 0; i < n; ++i) {
                batch.push_back(std::move(_jobs.front()));
                _jobs.pop_front();
            }
        }
        // The lock is released by now, so submit() does not wait for the disk. queued() no longer
        // counts this batch.
        write_batch(batch);
    }
}

void DbWriter::write_batch(std::deque<Job>& batch) {
    std::vector<StoreResult> results(batch.size(), StoreResult::Failed);
    WriteTxn txn(_cache);
    bool committed = false;
    try {
        run_sql(_cache, "BEGIN IMMEDIATE");
        for (size_t i = 0; i < batch.size(); ++i) {
            run_sql(_cache, "SAVEPOINT one_write");
            StoreResult r = StoreResult::Failed;
            try {
                if (!_before_write || _before_write()) r = batch[i].work(txn);
            } catch (const std::exception& e) {
                slog::error(fmt::format("[server] database write failed: {}", e.what()));
            }
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE follows in
            // both cases. With results Ok, Taken, Ok the first and third writes are committed.
            if (r != StoreResult::Ok) run_sql(_cache, "ROLLBACK TO one_write");
            run_sql(_cache, "RELEASE one_write");
            results[i] = r;
        }
        run_sql(_cache, "COMMIT");
        committed = true;
    } catch (const std::exception& e) {
        slog::error(fmt::format("[server] database transaction failed: {}", e.what()));
        // When BEGIN itself failed there is nothing to roll back, and the error from this call is
        // ignored.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        if (!batch[i].done) continue;
        try {
            batch[i].done(committed ? results[i] : StoreResult::Failed);
        } catch (const std::exception& e) {
            slog::error(fmt::format("[server] after a database write: {}", e.what()));
        }
    }
}

} // namespace server
