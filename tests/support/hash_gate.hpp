#pragma once
// A hook for the server's password hashing (ServerHooks::before_hash), shared by the server's
// tests and the screens' tests that talk to the in-process server.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace testkit {

// Holds every password hash at its start until opened, and counts the hashes begun, so a
// test sees hashing under way (and an answer held back by it) as an event instead of timing it.
class HashGate {
public:
    std::function<void()> hook() {
        return [this] {
            std::unique_lock lock(_m);
            ++_started;
            _cv.notify_all();
            _cv.wait(lock, [&] { return _open; });
        };
    }
    bool wait_started(int n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(_m);
        return _cv.wait_for(lock, timeout, [&] { return _started >= n; });
    }
    int started() {
        std::lock_guard lock(_m);
        return _started;
    }
    void open() {
        std::lock_guard lock(_m);
        _open = true;
        _cv.notify_all();
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    int _started { 0 };
    bool _open { false };
};

} // namespace testkit
