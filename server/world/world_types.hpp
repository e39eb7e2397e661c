#pragma once
// What the world simulation shares with the rest of the server: its clock, the frames it
// sends, the link through which a player in play receives them, and the store that keeps
// what must survive a restart.

#include "engine/core/record.hpp"
#include "server/character_record.hpp"
#include "server/frame.hpp"
#include "server/world/ledger_store.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace server::world {

using engine::Record;
using WorldClock = std::chrono::steady_clock;
using TimePoint = WorldClock::time_point;
using Seconds = std::chrono::duration<double>;

// One message as sent on the wire, serialised once and shared by every receiver (see
// server/frame.hpp for what a state and an event are to a slow connection).
using server::Aspect;
using server::Entity;
using server::Frame;
// An event that may depend on any state.
Frame make_frame(const Record& msg);
// A state of an entity, an event about one, an event that depends on no state.
Frame state_frame(Aspect aspect, uint64_t entity, const Record& msg);
Frame event_frame(uint64_t entity, const Record& msg);
Frame independent_frame(const Record& msg);
inline uint64_t player_entity(int64_t id) { return server::entity_key(Entity::Player, id); }
inline uint64_t monster_entity(int64_t id) { return server::entity_key(Entity::Monster, id); }

// The way to one player in play. The world calls it on its own thread, once per turn, with
// that turn's frames in order; it must not block (hand them to the connection and return). It
// may move the frames out; the world clears the vector after, and fills it again next turn.
class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    virtual void send_frames(std::vector<Frame>& frames) = 0;
};

// What the world writes through to the database. `done` may run on any thread, after the
// write is durable (true) or has failed (false).
class WorldStore : public LedgerStore {
public:
    virtual ~WorldStore() = default;
    virtual void add_opened_chest(int64_t character_id, const ChestRow& chest,
                                  std::function<void(bool)> done) = 0;
    // The checked position of a character that leaves the world.
    virtual void save_position(int64_t character_id, const std::string& map_id, int x, int y) = 0;
    // Its skulls and lock as they stand when it leaves.
    virtual void save_pvp_state(int64_t character_id, const PvpState& pvp) = 0;
    // done runs once every write handed over before this call is done (written or failed).
    virtual void after_writes(std::function<void()> done) { done(); }
};

// A cell or chunk coordinate pair as one key.
inline uint64_t cell_key(int x, int y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Chebyshev distance: the number of king's steps between two cells.
inline int steps_between(int ax, int ay, int bx, int by) {
    const int dx = ax > bx ? ax - bx : bx - ax;
    const int dy = ay > by ? ay - by : by - ay;
    return dx > dy ? dx : dy;
}

// A refill-over-time allowance: `capacity` actions at once, `per_second` more each second.
struct RateBudget {
    double capacity { 1 };
    double per_second { 1 };
    double tokens { 1 };
    TimePoint last {};

    RateBudget() = default;
    RateBudget(double cap, double rate)
        : capacity(cap)
        , per_second(rate)
        , tokens(cap) {}
    // Takes `cost` when there is that much left; false (and nothing taken) otherwise.
    bool take(TimePoint now, double cost = 1.0);
};

} // namespace server::world
