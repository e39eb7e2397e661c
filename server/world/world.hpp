#pragma once
// The world simulation: every zone, every player in play, and the systems that act on them,
// driven from one thread (see WorldLoop) or, in tests, by hand with a clock of their own.
//
// Order within one turn of the loop: the inputs in the order they came (each handled to the
// end before the next), then, when its time has come, the tick, then the frames of the turn
// go out. The tick runs the timed systems in a fixed order: movement (restating tiles after
// corrections), monsters (respawns, thoughts, steps, attacks), combat (regeneration, skulls,
// skill reports), buffs (their ends), spells (ground fires, walls), ground items (respawns),
// then the player count.

#include "server/world/chunk_stream.hpp"
#include "server/world/combat.hpp"
#include "server/world/flags.hpp"
#include "server/world/ground_items.hpp"
#include "server/world/inventory.hpp"
#include "server/world/ledger.hpp"
#include "server/world/market.hpp"
#include "server/world/monsters.hpp"
#include "server/world/movement.hpp"
#include "server/world/npc_services.hpp"
#include "server/world/party.hpp"
#include "server/world/presence.hpp"
#include "server/world/quests.hpp"
#include "server/world/spells.hpp"
#include "server/world/world_chat.hpp"
#include "server/world/world_objects.hpp"
#include "server/world/world_state.hpp"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server::world {

struct WorldOptions {
    Seconds spawn_protection { 5.0 };
    // See WorldState::note; by default refusals go to the debug log.
    std::function<void(std::string_view kind, std::string_view line)> note;
    // See WorldState::post_back; by default the work runs at once.
    std::function<void(std::function<void()>)> post_back;
    // The loop's clock (tests move it by hand); steady_clock when empty.
    std::function<TimePoint()> now;
    // Shops, banks, transport regions; none when null.
    std::shared_ptr<const ServiceTables> services;
    // Comma-separated character names of the game masters and the creators.
    std::string gm_names;
    std::string creator_names;
    // Seeds the world's dice (spawn tiles, damage rolls, loot); a fixed one by default.
    uint64_t seed { 0x5eed };
};

class World {
public:
    using Handler = std::function<void(Player&, const Record&, TimePoint)>;

    World(std::shared_ptr<const WorldContent> content, const ClassTable& classes, WorldStore& store,
          WorldOptions options = {});

    // A character comes into the world (a new entry, ticket, of a session). Its position is
    // checked against the world (what the world last held for it wins over the stored one);
    // it gets world_enter and what follows entry, and the others see it arrive. An entry of
    // the same character still in the world is taken out first.
    void enter(uint64_t ticket, CharacterRecord c, std::shared_ptr<PlayerLink> link, TimePoint now);
    // The entry leaves (logout, switch, lost connection): the others see it go, and its
    // checked position is written.
    void leave(uint64_t ticket, TimePoint now);
    // Everyone leaves (the server stops).
    void leave_all(TimePoint now);
    // One message of a player in play; types the world does not handle are ignored.
    void handle(uint64_t ticket, const Record& msg, TimePoint now);
    // A save the session has read from char_save: the world puts in what it owns (position,
    // opened chests) and takes the rest as the new state of its record. nullopt when the
    // ticket is not in the world.
    std::optional<CharacterRecord> check_save(uint64_t ticket, CharacterRecord proposed, TimePoint now);
    // Whether the entry may leave by its own choice (logout, switch): not while it is locked by a
    // fight with a player; it is then told so (skull_locked). True for an entry not in the world.
    bool may_leave(uint64_t ticket, TimePoint now);

    void tick(TimePoint now);
    // Hands every player's frames of this turn to its link.
    void flush();
    // Whether a flush has anything to hand over.
    bool has_frames() const { return !_state.dirty.empty() || _state.count_changed; }
    // Hands one player's frames to its link now, ahead of the next flush (before the world calls
    // back to its session).
    void flush_player(uint64_t ticket);

    bool handles(std::string_view type) const { return _handlers.count(std::string(type)) != 0; }
    // Every message type a handler is registered for, in name order.
    std::vector<std::string> handled_types() const;
    void add_handler(std::string type, Handler h) { _handlers[std::move(type)] = std::move(h); }

    size_t player_count() const { return _state.players.size(); }
    WorldState& state() { return _state; }
    Presence& presence() { return _presence; }
    Movement& movement() { return _movement; }
    GroundItems& ground_items() { return _items; }
    Inventory& inventory() { return _inventory; }
    Ledger& ledger() { return _ledger; }
    Parties& parties() { return _parties; }
    Market& market() { return _market; }
    QuestChecks& quests() { return _quests; }
    Flags& flags() { return _flags; }
    Combat& combat() { return _combat; }
    Monsters& monsters() { return _monsters; }
    Spells& spells() { return _spells; }

private:
    // What the world last held for a character that left, newer than the database may be.
    struct Memory {
        std::string map_id;
        int x { 0 };
        int y { 0 };
        std::vector<ChestRow> opened_chests;
    };

    void build_zones();
    void register_services();
    void place_entry(Player& p);
    Record world_enter(Player& p);
    void on_client_ready(Player& p, TimePoint now);
    void remove(Player& p, TimePoint now);

    WorldOptions _options;
    WorldState _state;
    Presence _presence;
    ChunkStream _chunks;
    Inventory _inventory;
    Movement _movement;
    GroundItems _items;
    WorldChat _chat;
    Ledger _ledger;
    WorldObjects _objects;
    NpcServices _services;
    Parties _parties;
    Market _market;
    Flags _flags;
    Buffs _buffs;
    Combat _combat;
    Monsters _monsters;
    Spells _spells;
    QuestChecks _quests;
    std::unordered_map<std::string, Handler> _handlers;
    std::unordered_map<int64_t, Memory> _memory;
    size_t _sent_count { static_cast<size_t>(-1) };
};

} // namespace server::world
