#include "server/send_queue.hpp"

#include <algorithm>

namespace server {

SendQueue::SendQueue(size_t max_bytes, Clock::duration max_wait, std::atomic<int64_t>* total)
    : _max_bytes(max_bytes)
    , _max_wait(max_wait)
    , _total(total) {}

SendQueue::~SendQueue() { drop(); }

void SendQueue::adjust_total(int64_t delta) {
    if (_total && delta != 0) *_total += delta;
}

SendQueue::Pushed SendQueue::push(const Frame& f, Clock::time_point now) {
    if (!f) return Pushed::Queued;
    std::lock_guard lock(_mutex);
    if (_data_closed) return Pushed::Closed;
    add_locked(Entry { f, false }, now);
    return verdict_locked(now);
}

SendQueue::Pushed SendQueue::push_moving(std::vector<Frame>& frames, Clock::time_point now) {
    std::lock_guard lock(_mutex);
    if (_data_closed) return Pushed::Closed;
    bool any = false;
    for (Frame& f : frames)
        if (f) {
            add_locked(Entry { std::move(f), false }, now);
            any = true;
        }
    return any ? verdict_locked(now) : Pushed::Queued;
}

SendQueue::Pushed SendQueue::push_raw(std::string bytes, Clock::time_point now) {
    std::lock_guard lock(_mutex);
    if (_dropped) return Pushed::Closed;
    add_locked(Entry { Frame::independent(shared_text(std::move(bytes))), true }, now);
    return verdict_locked(now);
}

void SendQueue::add_locked(Entry e, Clock::time_point now) {
    // Only appended here, on the producer's thread (the world's, for most): which states a
    // newer one supersedes is worked out as the writer takes them, or when a long wait has
    // heaped up enough to be worth it.
    if (_waiting.empty()) _waiting_since = now;
    _waiting_bytes += e.frame.size();
    adjust_total(static_cast<int64_t>(e.frame.size()));
    _waiting.push_back(std::move(e));
    if (_waiting.size() >= _compact_at) {
        compact_locked();
        _compact_at = std::max<size_t>(COMPACT_FIRST, 2 * _waiting.size());
    }
}

void SendQueue::compact_locked() {
    // From the newest back: a state whose key comes again later, with nothing between that may
    // depend on it, is superseded. What stays keeps its order. The set of the states that come
    // again later is the thread's own: it is needed only here, and a thousand queues would each
    // keep one's room.
    thread_local StateIndex later;
    later.clear();
    for (size_t i = _waiting.size(); i-- > 0;) {
        Entry& e = _waiting[i];
        const Frame& f = e.frame;
        if (f.state != 0) {
            if (later.find(f.state) == StateIndex::NONE) {
                later.set(f.state, 0);
                continue;
            }
            _waiting_bytes -= f.size();
            adjust_total(-static_cast<int64_t>(f.size()));
            e.frame = Frame {};
        } else if (!e.raw && f.about != Frame::NONE) {
            if (f.about == Frame::ANY) {
                later.clear();
            } else {
                for (Aspect a : ASPECTS)
                    later.erase(state_key(a, f.about));
            }
        }
    }
    std::erase_if(_waiting, [](const Entry& e) { return !e.frame; });
}

SendQueue::Pushed SendQueue::verdict_locked(Clock::time_point now) {
    const Clock::time_point oldest = _writing ? _writing_since : _waiting_since;
    if (_waiting_bytes + _writing_bytes > _max_bytes || now - oldest > _max_wait) return Pushed::Full;
    if (_writer_busy) return Pushed::Queued;
    _writer_busy = true;
    return Pushed::Wake;
}

void SendQueue::close_data() {
    std::lock_guard lock(_mutex);
    _data_closed = true;
}

void SendQueue::drop() {
    std::lock_guard lock(_mutex);
    adjust_total(-static_cast<int64_t>(_waiting_bytes + _writing_bytes));
    _waiting.clear();
    _waiting_bytes = 0;
    _writing_bytes = 0;
    _data_closed = true;
    _dropped = true;
}

bool SendQueue::take(std::vector<Entry>& into) {
    into.clear();
    std::lock_guard lock(_mutex);
    if (_waiting.empty()) {
        _writer_busy = false;
        _writing = false;
        return false;
    }
    compact_locked();
    _compact_at = COMPACT_FIRST;
    into.swap(_waiting);
    _writing_bytes += _waiting_bytes;
    _waiting_bytes = 0;
    _writing_since = _waiting_since;
    // The writer's vector comes back empty; a burst's room goes.
    _waiting.clear();
    if (_waiting.capacity() > KEPT_ROOM) std::vector<Entry>().swap(_waiting);
    _writing = true;
    _writer_busy = true;
    return true;
}

void SendQueue::written() {
    std::lock_guard lock(_mutex);
    adjust_total(-static_cast<int64_t>(_writing_bytes));
    _writing_bytes = 0;
    _writing = false;
}

bool SendQueue::idle() const {
    std::lock_guard lock(_mutex);
    return !_writer_busy;
}

size_t SendQueue::bytes() const {
    std::lock_guard lock(_mutex);
    return _waiting_bytes + _writing_bytes;
}

size_t SendQueue::waiting() const {
    std::lock_guard lock(_mutex);
    return _waiting.size();
}

uint32_t SendQueue::StateIndex::find(uint64_t key) const {
    if (_slots.empty()) return NONE;
    const Slot& s = _slots[at(key)];
    return s.generation == _generation ? s.index : NONE;
}

void SendQueue::StateIndex::set(uint64_t key, uint32_t index) {
    if ((_used + 1) * 2 > _slots.size()) grow();
    Slot& s = _slots[at(key)];
    if (s.generation != _generation) {
        s = Slot { key, index, _generation };
        ++_used;
    } else {
        s.index = index;
    }
}

void SendQueue::StateIndex::erase(uint64_t key) {
    // The slot stays taken (others may lie beyond it); it only stops naming a frame.
    if (_slots.empty()) return;
    Slot& s = _slots[at(key)];
    if (s.generation == _generation) s.index = NONE;
}

void SendQueue::StateIndex::clear() {
    _used = 0;
    if (++_generation != 0) return;
    // Wrapped around: every slot is really emptied once in four billion clears.
    for (Slot& s : _slots)
        s.generation = 0;
    _generation = 1;
}

size_t SendQueue::StateIndex::at(uint64_t key) const {
    const size_t mask = _slots.size() - 1;
    size_t i = static_cast<size_t>((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull) & mask;
    while (_slots[i].generation == _generation && _slots[i].key != key)
        i = (i + 1) & mask;
    return i;
}

void SendQueue::StateIndex::grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(std::max<size_t>(64, old.size() * 2), Slot {});
    const uint32_t live = _generation;
    _generation = 1;
    _used = 0;
    for (const Slot& s : old)
        if (s.generation == live) {
            Slot& to = _slots[at(s.key)];
            to = Slot { s.key, s.index, _generation };
            ++_used;
        }
}

} // namespace server
