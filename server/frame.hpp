#pragma once
// One message as it goes on the wire: its JSON text, serialised once and shared by every
// connection that receives it, and what it is to a connection whose client reads slower than
// the world changes. Such a connection sends state, not history:
//  - a state (`state` names the entity and the aspect: where it stands, how it faces, its health
//    bar) is superseded by a newer frame of the same state waiting for the same connection: the
//    older one is dropped and the newer goes in its own place, never earlier;
//  - an event about one entity (`about`: a spawn, a despawn, a death, a hit) is never dropped,
//    and the states of that entity queued before it stay before it (a death is shown where the
//    entity stood), so only newer states, queued after it, can supersede them;
//  - an event that depends on no state (`about` NONE: a chat line, a step's acknowledgement, a
//    pong) is never dropped and holds nothing back;
//  - any other frame is an event that may depend on any state (`about` ANY, the default): every
//    state queued before it stays before it.
// Events keep their order among themselves; a state never goes out before anything queued
// before it.

#include <cstdint>
#include <memory>
#include <string>

namespace server {

// The kinds of entity a state or an event is about; their ids are separate numberings.
enum class Entity : uint8_t { Player = 1, Monster = 2 };
// The aspects of an entity that a state frame carries.
enum class Aspect : uint8_t { Position = 1, Facing = 2, Health = 3 };
inline constexpr Aspect ASPECTS[] = { Aspect::Position, Aspect::Facing, Aspect::Health };

constexpr uint64_t entity_key(Entity e, int64_t id) {
    return (static_cast<uint64_t>(e) << 56) | (static_cast<uint64_t>(id) & ((uint64_t { 1 } << 56) - 1));
}
constexpr uint64_t state_key(Aspect a, uint64_t entity) { return (static_cast<uint64_t>(a) << 60) | entity; }

struct Frame {
    static constexpr uint64_t ANY = 0;
    static constexpr uint64_t NONE = ~uint64_t { 0 };

    std::shared_ptr<const std::string> text;
    uint64_t state { 0 };   // a state_key, 0 for an event
    uint64_t about { ANY }; // for an event: an entity_key, ANY or NONE

    Frame() = default;
    // An event that may depend on any state.
    Frame(std::shared_ptr<const std::string> t) // NOLINT: a plain text is such an event
        : text(std::move(t)) {}

    static Frame state_of(uint64_t key, std::shared_ptr<const std::string> t) {
        Frame f(std::move(t));
        f.state = key;
        return f;
    }
    static Frame event_about(uint64_t entity, std::shared_ptr<const std::string> t) {
        Frame f(std::move(t));
        f.about = entity;
        return f;
    }
    static Frame independent(std::shared_ptr<const std::string> t) {
        Frame f(std::move(t));
        f.about = NONE;
        return f;
    }

    const std::string& operator*() const { return *text; }
    const std::string* operator->() const { return text.get(); }
    explicit operator bool() const { return text != nullptr; }
    size_t size() const { return text ? text->size() : 0; }
};

inline std::shared_ptr<const std::string> shared_text(std::string s) {
    return std::make_shared<const std::string>(std::move(s));
}

} // namespace server
