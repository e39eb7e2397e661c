#pragma once
// Signal<Args...>: synchronous notifications in connection order.
//  - A handler whose owner has died is never called (and is dropped).
//  - Connecting during an emit is safe; the new handler first runs on the next emit.
//  - Disconnecting during an emit is safe; a disconnected handler is not called again.
//  - Nested emits complete before the outer emit goes on.
//  - A signal must outlive its own emit: a handler may not destroy the signal it runs from
//    (free the owning node with queue_free() instead).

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
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    ConnectionId connect(const Lifetime& owner, Handler fn) { return add(owner.life_token(), true, std::move(fn), false); }
    ConnectionId connect_once(const Lifetime& owner, Handler fn) { return add(owner.life_token(), true, std::move(fn), true); }
    // Without an owner the handler lives as long as the signal (or until disconnected by id).
    ConnectionId connect(Handler fn) { return add({}, false, std::move(fn), false); }
    ConnectionId connect_once(Handler fn) { return add({}, false, std::move(fn), true); }

    void disconnect(const Lifetime& owner) {
        auto token = owner.life_token();
        for (auto& s : _slots)
            if (s->owned && same_owner(s->owner, token)) kill(*s);
        compact();
    }
    void disconnect(ConnectionId id) {
        for (auto& s : _slots)
            if (s->id == id) kill(*s);
        compact();
    }
    void disconnect_all() {
        for (auto& s : _slots) kill(*s);
        compact();
    }
    bool is_connected(const Lifetime& owner) const {
        auto token = owner.life_token();
        for (auto& s : _slots)
            if (s->live && s->owned && same_owner(s->owner, token)) return true;
        return false;
    }
    bool is_connected(ConnectionId id) const {
        for (auto& s : _slots)
            if (s->live && s->id == id) return true;
        return false;
    }
    size_t connection_count() const {
        size_t n = 0;
        for (auto& s : _slots)
            if (s->live && !(s->owned && s->owner.expired())) ++n;
        return n;
    }

    template <class... A> void emit(A&&... args) {
        const size_t n = _slots.size(); // handlers connected during this emit wait for the next one
        // A handler that throws must not leave the signal marked as emitting: it would never
        // drop a dead handler again.
        struct Scope {
            Signal& s;
            ~Scope() {
                --s._emitting;
                s.compact();
            }
        } scope { *this };
        ++_emitting;
        for (size_t i = 0; i < n; ++i) {
            Slot* s = _slots[i].get(); // stable: slots are heap cells, the vector may grow meanwhile
            if (!s->live) continue;
            if (s->owned && s->owner.expired()) {
                kill(*s);
                continue;
            }
            if (s->once) kill(*s);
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
    void kill(Slot& s) {
        if (!s.live) return;
        s.live = false;
        ++_dead;
    }
    ConnectionId add(std::weak_ptr<void> owner, bool owned, Handler fn, bool once) {
        // A signal that is seldom emitted still must not collect the handlers of dead owners.
        const size_t size = _slots.size();
        if (!_emitting && size >= 16 && (size & (size - 1)) == 0) {
            for (auto& s : _slots)
                if (s->owned && s->owner.expired()) kill(*s);
            compact();
        }
        auto slot = std::make_unique<Slot>(Slot { ++_next_id, std::move(owner), owned, once, true, std::move(fn) });
        _slots.push_back(std::move(slot));
        return _next_id;
    }
    void compact() {
        if (_emitting || !_dead) return;
        // The handler being run may be the one removed; only drop cells once no emit runs.
        std::erase_if(_slots, [](const std::unique_ptr<Slot>& s) { return !s->live; });
        _dead = 0;
    }

    std::vector<std::unique_ptr<Slot>> _slots;
    ConnectionId _next_id { 0 };
    int _emitting { 0 };
    size_t _dead { 0 };
};

} // namespace engine
