#pragma once
// A hook for the server's database writer (ServerHooks::before_write): while closed it holds
// every write at its start, and while failing it fails them, so a test can line acts up behind
// a write that is still under way and then have the writes fail.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace testkit {

class WriteGate {
public:
    // The hook shares the gate, so the writer may outlive the test's own reference.
    static std::function<bool()> hook(const std::shared_ptr<WriteGate>& gate) {
        return [gate] {
            std::unique_lock lock(gate->_m);
            gate->_cv.wait(lock, [&] { return gate->_open; });
            return !gate->_failing;
        };
    }
    void close() { set(false, _failing); }
    void open() { set(true, _failing); }
    void fail(bool failing) { set(_open, failing); }

private:
    void set(bool open, bool failing) {
        std::lock_guard lock(_m);
        _open = open;
        _failing = failing;
        _cv.notify_all();
    }
    std::mutex _m;
    std::condition_variable _cv;
    bool _open { true };
    bool _failing { false };
};

} // namespace testkit
