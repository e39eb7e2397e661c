#pragma once
// Password hashing on threads of its own, behind a bounded queue: a flood of logins costs the
// logins that wait, never pings, saves or the world. Its threads run at a lower priority, so
// the network and protocol threads get a core at once even while every hash thread is busy.
// Some places beyond the queue's are kept for the jobs the caller trusts (logins from an
// address that has logged in to that account before): a flood of strangers cannot take them,
// and trusted jobs are taken first.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class HashPool {
public:
    // nice: the threads' nice level (Linux), so a woken network thread wins the core.
    // reserved: places beyond max_queued that only trusted jobs may take.
    HashPool(int threads, size_t max_queued, int nice = 10, size_t reserved = 0);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    // Queues a job; false, with nothing queued, when the queue is full (for a trusted job: the
    // reserved places too) or the pool has stopped.
    bool submit(std::function<void()> job, bool trusted = false);
    // Drops what is still queued and waits for the jobs that run. Idempotent.
    void stop();
    size_t queued() const;
    int threads() const { return static_cast<int>(_threads.size()); }

private:
    void run(int nice);

    size_t _max_queued;
    size_t _reserved;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _trusted;
    std::deque<std::function<void()>> _jobs;
    bool _stopping { false };
    std::vector<std::thread> _threads;
};

} // namespace server
