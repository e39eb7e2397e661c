#pragma once
// The world's own thread: the one owner of all world state. Sessions hand it their players'
// messages from any thread (each stamped with when it came); the thread takes them off its
// queue in order and handles each at once, runs the world's tick at a fixed rate (TICK), and
// after its turns sends every player the frames they made for it, at most every SEND_EVERY.
// Nothing of the world is shared with another thread; what comes back from elsewhere (a
// database write that finished) is posted into the same queue.

#include "server/world/world.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace server::world {

class WorldLoop {
public:
    static constexpr std::chrono::milliseconds TICK { 50 }; // 20 ticks per second
    // The frames of the turns go out at most this often (on the real clock): a quiet world
    // answers at once, a busy one gathers a few milliseconds of its turns into one hand-over,
    // and so one write, per player.
    static constexpr std::chrono::milliseconds SEND_EVERY { 10 };
    // Messages of one entry waiting at once; more are dropped (the session bounds its own input
    // long before this).
    static constexpr size_t MAX_PENDING_PER_ENTRY = 512;

    WorldLoop(std::shared_ptr<const WorldContent> content, const ClassTable& classes, WorldStore& store,
              WorldOptions options = {});
    ~WorldLoop();
    WorldLoop(const WorldLoop&) = delete;
    WorldLoop& operator=(const WorldLoop&) = delete;

    void start();
    // Takes every player out of the world (their positions are written), then ends the thread.
    void stop();

    // From any thread. Every call is handled in the order made.
    // A character enters; the answer (world_enter) goes out through the link. The ticket names
    // this entry in the calls below.
    // `entered` runs on the world's thread once the world has taken it in (and must only pass
    // that on), so a session can wait for it before it asks for more. Before each call back to
    // a session (here, and in save and may_leave) the frames the world has for that player go
    // to its link, so that what the session sends next comes after them.
    uint64_t enter(CharacterRecord c, std::shared_ptr<PlayerLink> link, std::function<void()> entered = {});
    // False when the message was dropped because too much of this entry's input waits. `at` is
    // when it came (on the loop's clock); steps are timed by it.
    bool input(uint64_t ticket, engine::Record msg);
    bool input(uint64_t ticket, engine::Record msg, TimePoint at);
    // `written`, when given, runs once what the world wrote for the entry up to its leave is
    // written (on the writer's thread: it must only pass that on).
    void leave(uint64_t ticket, std::function<void()> written = {});
    // The world checks a save and hands it back (see World::check_save), on its own thread:
    // `done` must only pass it on.
    void save(uint64_t ticket, CharacterRecord proposed,
              std::function<void(std::optional<CharacterRecord>)> done);
    // Whether the entry may leave by its own choice (see World::may_leave), on the world's thread:
    // `done` must only pass it on.
    void may_leave(uint64_t ticket, std::function<void(bool)> done);
    // Runs work on the world's thread (tests, and work coming back from elsewhere).
    void post(std::function<void(World&)> work);
    // Whether the world handles messages of this type (from any thread: the table is fixed
    // once the world is built).
    bool handles(std::string_view type) const { return _world.handles(type); }
    // The longest a tick has taken (on the real clock, whatever the loop's own clock), and how
    // many ticks ran; from any thread.
    std::chrono::microseconds longest_tick() const {
        return std::chrono::microseconds(_longest_tick_us.load());
    }
    uint64_t ticks() const { return _ticks.load(); }

private:
    struct Job {
        uint64_t ticket { 0 }; // counted against this entry's pending input when not 0
        TimePoint at;
        std::function<void(World&, TimePoint)> run;
    };
    struct Inbox {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> jobs;
        std::unordered_map<uint64_t, size_t> pending;
        bool closed { false };
        bool push(Job job, size_t limit);
    };

    void run();
    TimePoint now() const { return _now ? _now() : WorldClock::now(); }

    std::function<TimePoint()> _now;
    std::shared_ptr<Inbox> _inbox;
    std::atomic<int64_t> _longest_tick_us { 0 };
    std::atomic<uint64_t> _ticks { 0 };
    World _world;
    std::atomic<uint64_t> _next_ticket { 1 };
    std::thread _thread;
};

} // namespace server::world
