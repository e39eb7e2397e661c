#pragma once
// The frames waiting to go to one client, in order: filled from any thread (the world's turn,
// the session's answers, the connection's own pongs and the WebSocket layer's control frames),
// emptied by the connection's writer, which takes everything waiting at once for one write.
// While a write is under way what comes waits, and a state superseded by a newer one of the
// same entity is dropped (see server/frame.hpp) when the writer takes what waits: a client
// that reads slower than the world changes gets its newest state, not a growing history. A
// push only appends (it runs on the world's thread for every frame of every watcher); a long
// wait is thinned out now and then as it grows.
//
// A client that does not read: the oldest frame not yet written has waited longer than
// max_wait, or the frames waiting and being written pass max_bytes. push() then says Full and
// the connection closes.

#include "server/frame.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace server {

class SendQueue {
public:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        Frame frame;
        bool raw { false }; // already a whole WebSocket frame (a control frame of the WebSocket layer)
    };

    enum class Pushed {
        Queued, // waits; the writer is busy and will take it
        Wake,   // waits, and the writer slept: the caller starts it
        Full,   // past a limit: the client does not read (it is queued all the same)
        Closed, // dropped: the connection is closing
    };

    // total: a counter of the bytes of every connection's queue, kept up to date.
    // Frames of room a queue (and its writer) keeps between writes: a thousand connections
    // hold theirs at once, so a burst's room goes after it.
    static constexpr size_t KEPT_ROOM = 64;

    SendQueue(size_t max_bytes, Clock::duration max_wait, std::atomic<int64_t>* total = nullptr);
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // From any thread.
    Pushed push(const Frame& f, Clock::time_point now = Clock::now());
    // Moves the frames in (they are left empty; the caller keeps the vector's room).
    Pushed push_moving(std::vector<Frame>& frames, Clock::time_point now = Clock::now());
    // A control frame of the WebSocket layer; these go even once the data is closed (the close
    // frame itself, and the pongs of the close handshake).
    Pushed push_raw(std::string bytes, Clock::time_point now = Clock::now());
    // No more data frames: the close frame is on its way (or the connection is ending).
    void close_data();
    // Drops everything, also what a write in flight holds (the connection is over).
    void drop();

    // The writer. Moves every frame waiting into `into`, in order; false, with the writer asleep
    // from then on, when none waits.
    bool take(std::vector<Entry>& into);
    // What the last take() gave has been written (or the write failed).
    void written();
    // Whether the writer is asleep: nothing waits and nothing is being written.
    bool idle() const;

    size_t bytes() const; // waiting and being written
    size_t waiting() const;

private:
    // A set of state keys (with a number each): open addressing in one array that keeps its
    // room, emptied at once by a new generation (it is filled and emptied at every write; a
    // node per state would cost an allocation each).
    class StateIndex {
    public:
        static constexpr uint32_t NONE = ~uint32_t { 0 };
        uint32_t find(uint64_t key) const;
        void set(uint64_t key, uint32_t index);
        void erase(uint64_t key);
        void clear();

    private:
        struct Slot {
            uint64_t key { 0 };
            uint32_t index { NONE };
            uint32_t generation { 0 };
        };
        size_t at(uint64_t key) const; // where key is, or the empty slot where it would go
        void grow();
        std::vector<Slot> _slots;
        uint32_t _generation { 1 };
        size_t _used { 0 };
    };

    void add_locked(Entry e, Clock::time_point now);
    // Drops the superseded states of what waits.
    void compact_locked();
    Pushed verdict_locked(Clock::time_point now);
    void adjust_total(int64_t delta);

    const size_t _max_bytes;
    const Clock::duration _max_wait;
    std::atomic<int64_t>* _total;
    mutable std::mutex _mutex;
    std::vector<Entry> _waiting;
    size_t _waiting_bytes { 0 };
    size_t _writing_bytes { 0 };
    static constexpr size_t COMPACT_FIRST = 256;
    size_t _compact_at { COMPACT_FIRST };
    Clock::time_point _waiting_since {}; // when the oldest waiting frame came
    Clock::time_point _writing_since {}; // when the oldest frame being written came
    bool _writer_busy { false };
    bool _writing { false };
    bool _data_closed { false };
    bool _dropped { false };
};

} // namespace server
