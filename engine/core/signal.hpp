#pragma once
// Signal<Args...>: synchronous notifications in connection order.
//  - A handler whose owner has died is never called (and is dropped).
//  - Connecting during an emit is safe; the new handler first runs on the next emit.
//  - Disconnecting during an emit is safe; a disconnected handler is not called again.
//  - Nested emits complete before the outer emit goes on.
//  - A handler may destroy the signal it runs from (free its own sender, or the sender's parent):
//    the emit keeps the signal's state alive until it returns, calls no further handler and
//    touches the signal no more. The state goes with the last emit that held it.
// A signal nobody connected to is one pointer: every node carries several, and most are never
// connected (the frame's walks read thousands of nodes, and smaller nodes are read faster).

#include "engine/core/lifetime.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using ConnectionId = uint64_t;

template <class... Args> class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() {
        // Freed from inside one of its own handlers: the running emits own the state now, and
        // the outermost of them frees it.
        if (_s && _s->emitting) {
            _s->orphaned = true;
            (void)_s.release();
        }
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    ConnectionId connect(const Lifetime& owner, Handler fn) {
        return add(owner.life_token(), true, std::move(fn), false);
    }
    ConnectionId connect_once(const Lifetime& owner, Handler fn) {
        return add(owner.life_token(), true, std::move(fn), true);
    }
    // Without an owner the handler lives as long as the signal (or until disconnected by id).
    ConnectionId connect(Handler fn) { return add({}, false, std::move(fn), false); }
    ConnectionId connect_once(Handler fn) { return add({}, false, std::move(fn), true); }

    void disconnect(const Lifetime& owner) {
        if (!_s) return;
        auto token = owner.life_token();
        for (auto& s : _s->slots)
            if (s->owned && same_owner(s->owner, token)) kill(*s);
        compact();
    }
    void disconnect(ConnectionId id) {
        if (!_s) return;
        for (auto& s : _s->slots)
            if (s->id == id) kill(*s);
        compact();
    }
    void disconnect_all() {
        if (!_s) return;
        for (auto& s : _s->slots)
            kill(*s);
        compact();
    }
    bool is_connected(const Lifetime& owner) const {
        if (!_s) return false;
        auto token = owner.life_token();
        for (auto& s : _s->slots)
            if (s->live && s->owned && same_owner(s->owner, token)) return true;
        return false;
    }
    bool is_connected(ConnectionId id) const {
        if (!_s) return false;
        for (auto& s : _s->slots)
            if (s->live && s->id == id) return true;
        return false;
    }
    size_t connection_count() const {
        size_t n = 0;
        if (_s)
            for (auto& s : _s->slots)
                if (s->live && !(s->owned && s->owner.expired())) ++n;
        return n;
    }

    template <class... A> void emit(A&&... args) {
        if (!_s) return;
        // The state is made once and lives as long as the signal, or, when a handler frees the
        // signal, as long as this emit: from here on only `st` is used, never `this`.
        State& st = *_s;
        const size_t n = st.slots.size(); // handlers connected during this emit wait for the next one
        // A handler that throws must not leave the signal marked as emitting: it would never
        // drop a dead handler again.
        struct Scope {
            State& st;
            ~Scope() {
                if (--st.emitting == 0 && st.orphaned)
                    delete &st;
                else
                    compact(st);
            }
        } scope { st };
        ++st.emitting;
        for (size_t i = 0; i < n && !st.orphaned; ++i) {
            Slot* s = st.slots[i].get(); // stable: slots are heap cells, the vector may grow meanwhile
            if (!s->live) continue;
            if (s->owned && s->owner.expired()) {
                kill(st, *s);
                continue;
            }
            if (s->once) kill(st, *s);
            s->fn(args...);
        }
    }

private:
    struct Slot {
        ConnectionId id;
        std::weak_ptr<void> owner;
        bool owned;
        bool once;
        bool live { true };
        Handler fn;
    };

    static bool same_owner(const std::weak_ptr<void>& a, const std::weak_ptr<void>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    }
    struct State {
        std::vector<std::unique_ptr<Slot>> slots;
        ConnectionId next_id { 0 };
        int emitting { 0 };
        size_t dead { 0 };
        bool orphaned { false }; // the signal is gone; the emits still running own the state
    };

    static void kill(State& st, Slot& s) {
        if (!s.live) return;
        s.live = false;
        ++st.dead;
    }
    void kill(Slot& s) { kill(*_s, s); }
    ConnectionId add(std::weak_ptr<void> owner, bool owned, Handler fn, bool once) {
        if (!_s) _s = std::make_unique<State>();
        State& st = *_s;
        // A signal that is seldom emitted still must not collect the handlers of dead owners.
        const size_t size = st.slots.size();
        if (!st.emitting && size >= 16 && (size & (size - 1)) == 0) {
            for (auto& s : st.slots)
                if (s->owned && s->owner.expired()) kill(*s);
            compact();
        }
        auto slot =
            std::make_unique<Slot>(Slot { ++st.next_id, std::move(owner), owned, once, true, std::move(fn) });
        st.slots.push_back(std::move(slot));
        return st.next_id;
    }
    void compact() {
        if (_s) compact(*_s);
    }
    static void compact(State& st) {
        if (st.emitting || !st.dead) return;
        // The handler being run may be the one removed; only drop cells once no emit runs.
        std::erase_if(st.slots, [](const std::unique_ptr<Slot>& s) { return !s->live; });
        st.dead = 0;
    }

    std::unique_ptr<State> _s; // made on the first connection
};

} // namespace engine
