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

HashPool::HashPool(int threads, size_t max_queued, int nice)
    : _max_queued(std::max<size_t>(1, max_queued)) {
    threads = std::max(1, threads);
    for (int i = 0; i < threads; ++i)
        _threads.emplace_back([this, nice] { run(nice); });
}

HashPool::~HashPool() { stop(); }

bool HashPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping || _jobs.size() >= _max_queued) return false;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

void HashPool::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(_mutex);
        if (_stopping && _threads.empty()) return;
        _stopping = true;
        dropped.swap(_jobs);
    }
    _wake.notify_all();
    for (auto& t : _threads)
        if (t.joinable()) t.join();
    _threads.clear();
    // The dropped jobs (and what they hold) go here, outside the lock.
}

size_t HashPool::queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void HashPool::run(int nice) {
    lower_priority(nice);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            slog::error(fmt::format("[server] password hashing failed: {}", e.what()));
        }
    }
}

} // namespace server
