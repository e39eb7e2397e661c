#pragma once
// Task: a coroutine owned by a node, for work that waits.
//
//   Task Game::logout_flow() {
//       send_save();
//       bool acked = co_await first_of(net().save_ack_received, seconds(1.5));
//       ...
//   }
//   node->start_task(logout_flow());
//
// The task runs at once until its first wait. Waits resume in the tree's task phase (time and
// frame waits) or right inside the emit (signal waits). Freeing the owner node destroys the
// coroutine where it stands: its locals are destroyed and it never resumes.

#include "engine/core/coroutine.hpp"
#include "engine/core/lifetime.hpp"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Node;
template <class... A> class Signal;

namespace detail {

// One suspension of a task.
struct Wait : Lifetime {
    coroutine_handle<> handle;
    bool cancelled { false };
    bool resumed { false };
    int result { -1 };
    void finish_signals() { end_life(); }
    // Resumes once; later calls (the other branch of a first_of) do nothing.
    void resume_with(int r);
};

} // namespace detail

class Task {
public:
    struct promise_type {
        Node* owner { nullptr };
        std::shared_ptr<detail::Wait> wait; // the suspension in force, if any
        coroutine_handle<> continuation;    // the task awaiting this one
        bool finished { false };

        Task get_return_object() { return Task(coroutine_handle<promise_type>::from_promise(*this)); }
        suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                coroutine_handle<> await_suspend(coroutine_handle<promise_type> h) noexcept {
                    auto c = h.promise().continuation;
                    return c ? c : noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            finished = true;
            return Final {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept
        : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept;
    ~Task() { destroy(); }

    bool done() const { return !_h || _h.promise().finished; }
    bool valid() const { return bool(_h); }

    // Starts the coroutine with its owner (Node::start_task does this).
    void run(Node* owner);

    // co_await another task: it runs as part of this one, with the same owner.
    struct Awaiter {
        Handle child;
        bool await_ready() { return !child || child.promise().finished; }
        coroutine_handle<> await_suspend(Handle parent) {
            child.promise().owner = parent.promise().owner;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() {}
    };
    Awaiter operator co_await() & { return { _h }; }
    Awaiter operator co_await() && { return { _h }; }

private:
    explicit Task(Handle h)
        : _h(h) {}
    void destroy();
    Handle _h;
};

// --- waits ---

namespace detail {

enum class WaitKind { Frames, GameTime, RealTime };

struct Duration {
    WaitKind kind;
    double amount; // frames or seconds
};

// Registers a suspension with the owner's tree. False when the owner is not in a tree.
bool schedule(Task::promise_type& p, std::shared_ptr<Wait> w, Duration duration);

struct TimedAwaiter {
    Duration duration;
    bool await_ready() const { return duration.amount <= 0 && duration.kind != WaitKind::Frames; }
    bool await_suspend(Task::Handle h) {
        auto w = std::make_shared<Wait>();
        w->handle = h;
        h.promise().wait = w;
        return schedule(h.promise(), w, duration);
    }
    void await_resume() const {}
};

} // namespace detail

inline detail::TimedAwaiter next_frame() { return { { detail::WaitKind::Frames, 1 } }; }
inline detail::TimedAwaiter frames(int n) { return { { detail::WaitKind::Frames, double(n < 1 ? 1 : n) } }; }
// Game time: scaled by the tree's time scale, stopped while it is 0.
inline detail::TimedAwaiter seconds(double s) { return { { detail::WaitKind::GameTime, s } }; }
inline detail::TimedAwaiter real_seconds(double s) { return { { detail::WaitKind::RealTime, s } }; }

namespace detail {

template <class... A> struct FirstOfAwaiter {
    Signal<A...>& signal;
    Duration timeout;
    std::shared_ptr<Wait> w;

    bool await_ready() const { return false; }
    bool await_suspend(Task::Handle h) {
        w = std::make_shared<Wait>();
        w->handle = h;
        h.promise().wait = w;
        std::weak_ptr<Wait> weak = w;
        signal.connect_once(*w, [weak](const A&...) {
            if (auto s = weak.lock()) s->resume_with(0);
        });
        if (timeout.amount >= 0 && !schedule(h.promise(), w, timeout)) {
            w->finish_signals();
            return false;
        }
        return true;
    }
    // True when the signal came first, false on the timeout.
    bool await_resume() const { return w && w->result == 0; }
};

} // namespace detail

// Waits for the signal or the timeout, whichever comes first; true when it was the signal.
template <class... A>
detail::FirstOfAwaiter<A...> first_of(Signal<A...>& signal, detail::TimedAwaiter timeout) {
    return { signal, timeout.duration, {} };
}
// Waits for the next emit of the signal, however long that takes.
template <class... A> detail::FirstOfAwaiter<A...> wait_for(Signal<A...>& signal) {
    return { signal, { detail::WaitKind::GameTime, -1 }, {} };
}

// The tree's list of timed suspensions; resumed in the tree's task phase.
class TaskScheduler {
public:
    void add(std::shared_ptr<detail::Wait> w, detail::Duration duration, uint64_t frame, double game_time,
             double real_time);
    // Resumes every suspension that is due. Waits added while resuming wait for a later call.
    void run(uint64_t frame, double game_time, double real_time);
    size_t pending() const { return _pending.size(); }
    void clear() { _pending.clear(); }

private:
    struct Pending {
        std::shared_ptr<detail::Wait> wait;
        detail::WaitKind kind;
        double due; // frame number or time
    };
    std::vector<Pending> _pending;
};

} // namespace engine
