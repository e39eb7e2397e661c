#pragma once
// A character in play as the world knows it: where it stands (the position the server has
// checked), what it carries (the record the world keeps for it), what it sees, what it has
// been sent, and the allowances that bound what it may ask for.

#include "server/character_record.hpp"
#include "server/world/world_types.hpp"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace server::world {

class Zone;

struct Player {
    uint64_t ticket { 0 }; // this entry into the world
    int64_t id { 0 };      // character id
    std::shared_ptr<PlayerLink> link;
    CharacterRecord record; // the world's copy: position, inventory, chests, quests

    Zone* zone { nullptr };
    int x { 0 };
    int y { 0 };
    std::string dir { "south" };
    bool ready { false }; // client_ready came for this entry

    int64_t hp { 1 };
    int64_t mp { 0 };
    int64_t max_hp { 1 }; // class and level plus the equipment's bonus
    int64_t max_mp { 0 };
    int64_t weight { 0 };   // carried, whole units
    int64_t capacity { 0 }; // from the class and level
    Record equip_stats;     // the equipment totals last sent
    int64_t sent_weight { -1 };
    int64_t sent_capacity { -1 };
    TimePoint protected_until {};
    TimePoint haste_until {}; // steps may come twice as fast until then (set by the buff system)

    // Movement.
    RateBudget steps { 0.6, 1.0 }; // seconds of step time
    TimePoint last_step_at {};
    bool resync { false }; // a correction went out; the tile is restated once the steps stop

    // View: the chunks of its zone it watches, and the chunk it stands in.
    std::vector<uint64_t> watched;
    int cx { 0 };
    int cy { 0 };
    // Chunks sent to the client: "floor,cx,cy" packed, dropped when far away.
    std::unordered_set<uint64_t> sent_chunks;

    // Allowances of what the client may ask for.
    RateBudget chunk_requests { 40, 10 };
    RateBudget turns { 10, 8 };
    RateBudget actions { 12, 6 };
    RateBudget chat { 5, 1.5 };
    TimePoint item_ready_at {};

    // Frames waiting for the end of the turn.
    std::vector<Frame> outbox;

    bool watches(uint64_t chunk) const {
        for (uint64_t w : watched)
            if (w == chunk) return true;
        return false;
    }
    const std::string& name() const { return record.name; }
};

} // namespace server::world
