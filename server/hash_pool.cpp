/*
 * Worker threads take jobs from two deques under one mutex and run them with the mutex released,
 * so submitting or counting jobs does not wait for a hash to finish. Each accepted job wakes one
 * worker. Stopping empties both deques, wakes every worker and joins them. The destructor does the
 * same, so whatever a running job refers to must outlive the pool.
 */
#include "server/hash_pool.hpp"

#include "server/server_log.hpp"

#include <algorithm>
#include <fmt/format.h>
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace server {
namespace {

void lower_priority(int nice) {
#ifdef __linux__
    // On Linux the nice value belongs to the thread.
    if (nice > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
#else
    (void)nice;
#endif
}

} // namespace

HashPool::HashPool(int threads, size_t max_queued, int nice, size_t reserved)
    : _max_queued(std::max<size_t>(1, max_queued))
    , _reserved(reserved) {
    threads = std::max(1, threads);
    for (int i = 0; i < threads; ++i)
        _threads.emplace_back([this, nice] { run(nice); });
}

HashPool::~HashPool() { stop(); }

bool HashPool::submit(std::function<void()> job, bool trusted) {
    {
        std::lock_guard lock(_mutex);
        const size_t queued = _jobs.size() + _trusted.size();
        // Both deques count towards either limit, while jobs already running count towards
        // neither. With max_queued 10 and reserved 4, an ordinary job is refused once 10 wait and
        // a trusted one once 14 wait.
        if (_stopping || queued >= _max_queued + (trusted ? _reserved : 0)) return false;
        (trusted ? _trusted : _jobs).push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

void HashPool::stop() {
    std::deque<std::function<void()>> dropped, dropped_trusted;
    {
        std::lock_guard lock(_mutex);
        if (_stopping && _threads.empty()) return;
        _stopping = true;
        dropped.swap(_jobs);
        dropped_trusted.swap(_trusted);
    }
    _wake.notify_all();
    for (auto& t : _threads)
        if (t.joinable()) t.join();
    _threads.clear();
    // The dropped jobs (and what they hold) go here, outside the lock.
}

size_t HashPool::queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size() + _trusted.size();
}

void HashPool::run(int nice) {
    lower_priority(nice);
    for (;;) {
        // Declared inside the loop so that a finished job's captures are released before the
        // worker waits again.
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty() || !_trusted.empty(); });
            if (_stopping) return;
            auto& from = _trusted.empty() ? _jobs : _trusted;
            job = std::move(from.front());
            from.pop_front();
        }
        // An exception leaving a thread's function would end the process, so it is logged here and
        // the worker goes on.
        try {
            job();
        } catch (const std::exception& e) {
            slog::error(fmt::format("[server] password hashing failed: {}", e.what()));
        }
    }
}

} // namespace server
