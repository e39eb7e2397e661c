/*
 * Parks task coroutines on timed waits and resumes them later. schedule hands the wait to the
 * owner's tree, add stores it with an absolute due point, and run resumes it through resume_with.
 * The scheduler and a signal handler can refer to the same Wait, so its flags decide whether the
 * coroutine may still be entered.
 */
#include "engine/core/task.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <exception>

namespace engine {

void detail::Wait::resume_with(int r) {
    if (resumed || cancelled) return;
    // Flags and result are set before resuming, because the coroutine may emit the same signal
    // again or begin a new wait before resume returns.
    resumed = true;
    result = r;
    finish_signals();
    handle.resume();
}

void Task::promise_type::unhandled_exception() {
    // A task never throws across a frame: the failure is logged and the task ends.
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("Task failed: ") + e.what());
    } catch (...) {
        log::error("Task failed with an unknown exception");
    }
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        destroy();
        _h = std::exchange(o._h, {});
    }
    return *this;
}

void Task::destroy() {
    if (!_h) return;
    // The scheduler may still hold this wait, so it is cancelled before the frame its handle
    // points to is freed.
    if (auto& w = _h.promise().wait) {
        w->cancelled = true;
        w->finish_signals();
    }
    _h.destroy();
    _h = {};
}

void Task::run(Node* owner) {
    if (!_h || _h.promise().finished) return;
    _h.promise().owner = owner;
    _h.resume();
}

bool detail::schedule(Task::promise_type& p, std::shared_ptr<Wait> w, Duration duration) {
    SceneTree* tree = p.owner ? p.owner->tree() : nullptr;
    if (!tree) {
        log::error("Task: a wait outside the scene tree never resumes");
        return true; // stays suspended until its owner is freed
    }
    tree->scheduler().add(std::move(w), duration, tree->frame(), tree->game_time(), tree->real_time());
    return true;
}

void TaskScheduler::add(std::shared_ptr<detail::Wait> w, detail::Duration duration, uint64_t frame,
                        double game_time, double real_time) {
    // For example, next_frame() at frame 100 is due at 101, and seconds(1.5) at game time 12 is
    // due at 13.5.
    double due = 0;
    switch (duration.kind) {
    case detail::WaitKind::Frames:
        due = double(frame) + duration.amount;
        break;
    case detail::WaitKind::GameTime:
        due = game_time + duration.amount;
        break;
    case detail::WaitKind::RealTime:
        due = real_time + duration.amount;
        break;
    }
    _pending.push_back({ std::move(w), duration.kind, due });
}

void TaskScheduler::run(uint64_t frame, double game_time, double real_time) {
    if (_pending.empty()) return;
    // Due waits are collected first, since a resumed task may add to _pending, which must not
    // change during the erase. If one resumed task destroys another, resume_with skips the
    // cancelled wait.
    std::vector<std::shared_ptr<detail::Wait>> due_now;
    std::erase_if(_pending, [&](const Pending& p) {
        if (p.wait->cancelled || p.wait->resumed) return true;
        double now = p.kind == detail::WaitKind::Frames     ? double(frame)
                     : p.kind == detail::WaitKind::GameTime ? game_time
                                                            : real_time;
        if (now + 1e-9 < p.due) return false;
        due_now.push_back(p.wait);
        return true;
    });
    for (auto& w : due_now)
        w->resume_with(1);
}

} // namespace engine
