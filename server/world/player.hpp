#pragma once
// A character in play as the world knows it: where it stands (the position the server has
// checked), what it carries (the record the world keeps for it), what it sees, what it has
// been sent, its fighting state (points, buffs, the spell it is casting, skulls), and the
// allowances that bound what it may ask for.

#include "common/content_records.hpp"
#include "server/character_record.hpp"
#include "server/world/world_types.hpp"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace server::world {

class Zone;

// One buff running on a character: `shield` (points left to absorb), `mana_shield` (the part
// of a hit taken from mana), `damage_boost` (melee), `armor_boost` (the part of a hit removed),
// `haste` (0).
struct Buff {
    std::string type;
    double value { 0 };
    TimePoint until {};
};

// The spell a character cast last: the messages of its effect (hits, buffs, walls) are taken
// within a short while after it, each target once.
struct Cast {
    const vandor::SpellConfig* spell { nullptr };
    TimePoint at {};
    std::vector<int64_t> monsters_hit;
    std::vector<int64_t> players_hit;
    bool effect_used { false }; // its one buff, wall, fire, taunt or heal message came
};

// A quest of the character's last save that the world follows (see QuestChecks).
struct QuestWatch {
    const vandor::QuestConfig* config { nullptr }; // the quest table's record
    int64_t progress { 0 };                        // kills the world credits to it, as of `counted_kills`
    int64_t counted_kills { 0 };                   // the character's kills of the target type at that count
    bool reached { false };                        // explore: the character stood in the place
};

// Skull types as the client draws them.
enum Skull : int { SKULL_NONE = 0, SKULL_WHITE = 1, SKULL_RED = 3 };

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
    TimePoint entered_at {};
    int64_t played_at_entry { 0 }; // the record's played seconds when this entry began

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
    int rests_unconfirmed { 0 }; // innkeeper rests reported at full points, until the next save

    // Fighting.
    bool dead { false }; // at 0 HP until the respawn
    TimePoint stunned_until {};
    std::vector<Buff> buffs;
    Cast cast;
    std::unordered_map<std::string, TimePoint> spell_ready; // per spell key
    TimePoint global_spell_ready {};
    RateBudget attacks { 1.0, 1.0 }; // seconds of attack time (auto attacks, a second each)
    RateBudget hp_reports { 4, 2 };
    RateBudget effects { 12, 8 }; // zone_effect relays
    TimePoint next_regen {};
    bool skills_changed { false };
    TimePoint skills_sent_at {};

    // Player against player. The timers are the world's clock; the record keeps them in Unix
    // time across sessions.
    int skull { SKULL_NONE };
    TimePoint pz_lock_until {};
    TimePoint white_skull_until {};
    TimePoint red_skull_until {};
    std::vector<int64_t> unjust_kills; // Unix seconds of the kills that count towards the red skull

    // Quests: the kills credited to this entry by monster type, now and at the last save, and
    // the quests of the last save that the world follows, by id.
    std::map<std::string, int64_t, std::less<>> kills;
    std::map<std::string, int64_t, std::less<>> kills_at_save;
    std::map<std::string, QuestWatch, std::less<>> quest_watches;

    // Frames waiting for the end of the turn.
    std::vector<Frame> outbox;

    bool watches(uint64_t chunk) const {
        for (uint64_t w : watched)
            if (w == chunk) return true;
        return false;
    }
    const std::string& name() const { return record.name; }
    // Seconds in the world over all sessions, this one included.
    int64_t played_seconds(TimePoint now) const {
        const auto here = std::chrono::duration_cast<std::chrono::seconds>(now - entered_at).count();
        return played_at_entry + std::max<int64_t>(0, here);
    }

    Buff* buff(std::string_view type, TimePoint now) {
        for (Buff& b : buffs)
            if (b.type == type && b.until > now) return &b;
        return nullptr;
    }
    const Buff* buff(std::string_view type, TimePoint now) const {
        return const_cast<Player*>(this)->buff(type, now);
    }
    // The spell cast last when it is `key` and its messages may still come.
    const vandor::SpellConfig* cast_of(std::string_view key, TimePoint now) const {
        return cast.spell && cast.spell->key == key && now - cast.at <= CAST_WINDOW ? cast.spell : nullptr;
    }
    // The messages of a spell's effect follow its spell_cast at once; this covers the network.
    static constexpr WorldClock::duration CAST_WINDOW = std::chrono::milliseconds(2000);
};

} // namespace server::world
