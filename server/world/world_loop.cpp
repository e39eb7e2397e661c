/*
 * Runs the world on one thread fed by a locked queue of closures. The public calls wrap their
 * arguments in a time-stamped job and push it; run() swaps the whole queue out, runs the jobs in
 * order, ticks when a tick is due, then flushes waiting frames. The mutex guards the queue, the
 * pending counts and the closed flag, while jobs and ticks run with no lock held.
 */
#include "server/world/world_loop.hpp"

#include "server/server_log.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

namespace server::world {
namespace {

constexpr size_t UNLIMITED = std::numeric_limits<size_t>::max();

} // namespace

// Returns false when the job is dropped: the inbox is closed, or the ticket already has `limit`
// jobs waiting. With a limit of 512, the 512th waiting message is taken and the 513th refused.
// Ticket 0 skips the count.
bool WorldLoop::Inbox::push(Job job, size_t limit) {
    {
        std::lock_guard lock(mutex);
        if (closed) return false;
        if (job.ticket != 0) {
            size_t& n = pending[job.ticket];
            if (n >= limit) return false;
            ++n;
        }
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
}

WorldLoop::WorldLoop(std::shared_ptr<const WorldContent> content, const ClassTable& classes,
                     WorldStore& store, WorldOptions options)
    : _now(options.now)
    , _inbox(std::make_shared<Inbox>())
    , _world(std::move(content), classes, store, [&] {
        // Posted work may arrive after this loop is gone, so the callback holds the inbox and a
        // copy of the clock, not `this`; a closed inbox drops it. _now and _inbox must stay
        // declared before _world, because this initialiser reads them.
        options.post_back = [inbox = _inbox, clock = _now](std::function<void()> work) {
            inbox->push({ 0, clock ? clock() : WorldClock::now(),
                          [work = std::move(work)](World&, TimePoint) { work(); } },
                        UNLIMITED);
        };
        return std::move(options);
    }()) {}

WorldLoop::~WorldLoop() { stop(); }

void WorldLoop::start() {
    if (_thread.joinable()) return;
    _thread = std::thread([this] { run(); });
}

void WorldLoop::stop() {
    {
        std::lock_guard lock(_inbox->mutex);
        // Set under the mutex, so the thread cannot test the flag, miss the change and sleep
        // through the wake-up.
        _inbox->closed = true;
    }
    _inbox->wake.notify_one();
    if (_thread.joinable()) _thread.join();
}

uint64_t WorldLoop::enter(CharacterRecord c, std::shared_ptr<PlayerLink> link,
                          std::function<void()> entered) {
    // Tickets start at 1, since 0 marks an uncounted job. The caller may use the ticket at once:
    // its later jobs queue behind this one.
    const uint64_t ticket = _next_ticket++;
    _inbox->push({ 0, now(),
                   [ticket, c = std::move(c), link = std::move(link),
                    entered = std::move(entered)](World& w, TimePoint at) mutable {
                       w.enter(ticket, std::move(c), std::move(link), at);
                       w.flush_player(ticket);
                       if (entered) entered();
                   } },
                 UNLIMITED);
    return ticket;
}

bool WorldLoop::input(uint64_t ticket, engine::Record msg) { return input(ticket, std::move(msg), now()); }

bool WorldLoop::input(uint64_t ticket, engine::Record msg, TimePoint at) {
    return _inbox->push(
        { ticket, at,
          [ticket, msg = std::move(msg)](World& w, TimePoint when) { w.handle(ticket, msg, when); } },
        MAX_PENDING_PER_ENTRY);
}

void WorldLoop::leave(uint64_t ticket, std::function<void()> written) {
    _inbox->push({ 0, now(),
                   [ticket, written = std::move(written)](World& w, TimePoint at) mutable {
                       w.leave(ticket, at);
                       // Asked for after w.leave, so that writes handed over by the leave are
                       // waited for too.
                       if (written) w.state().store.after_writes(std::move(written));
                   } },
                 UNLIMITED);
}

void WorldLoop::save(uint64_t ticket, CharacterRecord proposed,
                     std::function<void(std::optional<CharacterRecord>)> done) {
    _inbox->push(
        { 0, now(),
          [ticket, proposed = std::move(proposed), done = std::move(done)](World& w, TimePoint at) mutable {
              auto checked = w.check_save(ticket, std::move(proposed), at);
              w.flush_player(ticket);
              done(std::move(checked));
          } },
        UNLIMITED);
}

void WorldLoop::may_leave(uint64_t ticket, std::function<void(bool)> done) {
    _inbox->push({ 0, now(),
                   [ticket, done = std::move(done)](World& w, TimePoint at) {
                       const bool free = w.may_leave(ticket, at);
                       w.flush_player(ticket);
                       done(free);
                   } },
                 UNLIMITED);
}

void WorldLoop::post(std::function<void(World&)> work) {
    _inbox->push({ 0, now(), [work = std::move(work)](World& w, TimePoint) { work(w); } }, UNLIMITED);
}

void WorldLoop::run() {
    using Real = std::chrono::steady_clock;
    TimePoint next_tick = now() + TICK;
    Real::time_point last_send {};
    std::deque<Job> turn;
    for (;;) {
        {
            // The wait is on the real clock whatever the loop's own clock is, so a test's clock
            // that stands still makes the loop idle, not spin.
            auto left =
                std::clamp<WorldClock::duration>(next_tick - now(), WorldClock::duration::zero(), TICK);
            // Waiting frames shorten the wait: with the tick 30 ms away and the last send 4 ms
            // ago, the thread sleeps at most 6 ms.
            if (_world.has_frames())
                left = std::min<WorldClock::duration>(
                    left,
                    std::max<Real::duration>(Real::duration::zero(), last_send + SEND_EVERY - Real::now()));
            std::unique_lock lock(_inbox->mutex);
            _inbox->wake.wait_for(lock, left, [&] { return _inbox->closed || !_inbox->jobs.empty(); });
            if (_inbox->closed) break;
            turn.swap(_inbox->jobs);
            // Counts drop when jobs leave the queue, not when they finish, so the limit covers
            // waiting jobs only. Entries that reach zero are erased to keep the map small.
            for (const Job& j : turn)
                if (j.ticket != 0)
                    if (auto it = _inbox->pending.find(j.ticket);
                        it != _inbox->pending.end() && --it->second == 0)
                        _inbox->pending.erase(it);
        }
        for (Job& j : turn) {
            try {
                j.run(_world, j.at);
            } catch (const std::exception& e) {
                // A fault in one message must cost that message, not the world.
                slog::error(fmt::format("[world] a message failed: {}", e.what()));
            }
        }
        // Must be empty before the next swap, or jobs already run would go back into the inbox.
        turn.clear();
        const TimePoint at = now();
        if (at >= next_tick) {
            const auto began = std::chrono::steady_clock::now();
            _world.tick(at);
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - began);
            if (took.count() > _longest_tick_us.load()) _longest_tick_us = took.count();
            ++_ticks;
            // Counted from the due time, so small delays do not add up: due at 100 ms and run at
            // 120, the next is 150. Run at 180, 150 has passed, so it becomes 230.
            next_tick += TICK;
            if (next_tick <= at) next_tick = at + TICK; // fell behind: no burst of ticks
        }
        if (const auto real = Real::now(); real - last_send >= SEND_EVERY && _world.has_frames()) {
            _world.flush();
            last_send = real;
        }
    }
    // Leaving comes before the last flush, so frames it makes still go out.
    _world.leave_all(now());
    _world.flush();
}

} // namespace server::world
