/*
 * Owns the state of the running world and joins its parts: a message is looked up by its type and
 * handed to the part that serves it, and the tick moves the parts on in a fixed order. A character
 * comes in through enter, is changed by handle and tick, and goes out through remove, which stores
 * its place and frees it. Answers gather in each player's outbox and leave with flush. check_save
 * merges a record proposed by the client with what the world holds.
 */
#include "server/world/world.hpp"

#include "common/tile_rules.hpp"
#include "server/server_log.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <tuple>

namespace server::world {
namespace {

namespace rec = engine::rec;

// How far from its stored tile a character may be put when that tile is blocked.
constexpr int ENTRY_SEARCH = 8;

// What a dead character may still ask for: the view, the way back and a word.
bool allowed_when_dead(std::string_view type) {
    // A list of what is allowed, so a newly added message type is refused to the dead until it is
    // named here.
    return type == "client_ready" || type == "chunk_request" || type == "map_change" ||
           type == "chat_message" || type == "pile_query" || type == "player_hp_update";
}

// Objects without a full position are skipped, and types other than door and chest have no effect
// on the zone.
void place_objects(Zone& z, const std::vector<const vandor::MapObject*>& objects) {
    for (const vandor::MapObject* o : objects) {
        if (!o->x || !o->y) continue;
        if (o->type == "door") z.add_door({ *o->x, *o->y, o->open });
        if (o->type == "chest") z.add_chest({ *o->x, *o->y, o->chest_type, o->loot });
    }
}

// The pointers point into v, which must outlive them and not grow meanwhile.
template <typename T> std::vector<const T*> pointers(const std::vector<T>& v) {
    std::vector<const T*> out;
    for (const T& e : v)
        out.push_back(&e);
    return out;
}

} // namespace

// Folds A to Z only; the bytes of accented letters stay as they are, so "ÁLVARO" gives "Álvaro".
// The by_name index is written and erased with this form, and a lookup must use it too.
std::string fold_name(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The parts hold references to _state and to one another, so a part has to be built before another
// one uses it: _quests, for example, calls _services.tables() while it is being built.
World::World(std::shared_ptr<const WorldContent> content, const ClassTable& classes, WorldStore& store,
             WorldOptions options)
    : _options(std::move(options))
    , _state(std::move(content), classes, store)
    , _presence(_state)
    , _chunks(_state)
    , _inventory(_state)
    , _movement(_state, _presence, _chunks)
    , _items(_state, _presence, _inventory)
    , _chat(_state, _presence)
    , _ledger(_state, _inventory, _items)
    , _objects(_state, _presence, _inventory, _ledger)
    , _services(_state, _ledger, _inventory, _movement, _options.services)
    , _parties(_state)
    , _market(_state, _ledger, _inventory)
    , _flags(_state, name_set(_options.gm_names), name_set(_options.creator_names))
    , _buffs(_state, _presence)
    , _combat(_state, _presence, _inventory, _items, _ledger, _buffs, _parties, _flags)
    , _monsters(_state, _presence, _combat)
    , _spells(_state, _presence, _inventory, _ledger, _combat, _buffs, _monsters, _parties)
    , _quests(_state, _ledger, _combat, _services.tables()) {
    // The random source, the note and post_back are set before build_zones, because seeding the
    // zones already works with this state.
    _state.rng.seed(_options.seed);
    _state.note = _options.note ? _options.note : [](std::string_view kind, std::string_view line) {
        slog::debug(fmt::format("[world] {}: {}", kind, line));
    };
    // Without a poster from the options the work runs at once, inside the call that posts it.
    _state.post_back = _options.post_back ? _options.post_back : [](std::function<void()> work) { work(); };
    build_zones();

    using namespace std::placeholders;
    add_handler("client_ready", [this](Player& p, const Record&, TimePoint now) { on_client_ready(p, now); });
    add_handler("chunk_request", std::bind(&ChunkStream::on_request, &_chunks, _1, _2, _3));
    add_handler("player_move", std::bind(&Movement::on_move, &_movement, _1, _2, _3));
    add_handler("player_turn", std::bind(&Movement::on_turn, &_movement, _1, _2, _3));
    add_handler("map_change", std::bind(&Movement::on_map_change, &_movement, _1, _2, _3));
    add_handler("door_toggle", std::bind(&WorldObjects::on_door_toggle, &_objects, _1, _2, _3));
    add_handler("chest_open", std::bind(&WorldObjects::on_chest_open, &_objects, _1, _2, _3));
    add_handler("pickup_item", std::bind(&Ledger::on_pickup, &_ledger, _1, _2, _3));
    add_handler("pile_query", std::bind(&GroundItems::on_pile_query, &_items, _1, _2, _3));
    add_handler("player_use_item", std::bind(&Ledger::on_use_item, &_ledger, _1, _2, _3));
    add_handler("player_hp_update", [this](Player& p, const Record& m, TimePoint now) {
        _services.on_rest_report(p, m, now); // a rest the client sold fills the points first
        _combat.on_hp_update(p, m, now);
    });
    add_handler("chat_message", std::bind(&WorldChat::on_chat, &_chat, _1, _2, _3));
    add_handler("monster_attack", std::bind(&Combat::on_monster_attack, &_combat, _1, _2, _3));
    add_handler("pvp_attack", std::bind(&Combat::on_pvp_attack, &_combat, _1, _2, _3));
    add_handler("pvp_purge", std::bind(&Combat::on_pvp_purge, &_combat, _1, _2, _3));
    add_handler("spell_cast", std::bind(&Spells::on_spell_cast, &_spells, _1, _2, _3));
    add_handler("cast_buff", std::bind(&Spells::on_cast_buff, &_spells, _1, _2, _3));
    add_handler("aoe_heal_shield", std::bind(&Spells::on_aoe_heal_shield, &_spells, _1, _2, _3));
    add_handler("player_heal_ally", std::bind(&Spells::on_heal_ally, &_spells, _1, _2, _3));
    add_handler("ground_dot", std::bind(&Spells::on_ground_dot, &_spells, _1, _2, _3));
    add_handler("place_wall", std::bind(&Spells::on_place_wall, &_spells, _1, _2, _3));
    add_handler("player_taunt", std::bind(&Spells::on_taunt, &_spells, _1, _2, _3));
    add_handler("zone_effect", std::bind(&Spells::on_zone_effect, &_spells, _1, _2, _3));
    // Has to come after the handlers above: it wraps the chat handler registered there.
    register_services();
}

void World::register_services() {
    using namespace std::placeholders;
    add_handler("drop_item", std::bind(&Ledger::on_drop_item, &_ledger, _1, _2, _3));
    add_handler("shop_buy", std::bind(&NpcServices::on_shop_buy, &_services, _1, _2, _3));
    add_handler("shop_sell", std::bind(&NpcServices::on_shop_sell, &_services, _1, _2, _3));
    add_handler("bank_open", std::bind(&NpcServices::on_bank_open, &_services, _1, _2, _3));
    add_handler("bank_deposit_gold", std::bind(&NpcServices::on_bank_deposit_gold, &_services, _1, _2, _3));
    add_handler("bank_withdraw_gold", std::bind(&NpcServices::on_bank_withdraw_gold, &_services, _1, _2, _3));
    add_handler("bank_deposit_item", std::bind(&NpcServices::on_bank_deposit_item, &_services, _1, _2, _3));
    add_handler("bank_withdraw_item", std::bind(&NpcServices::on_bank_withdraw_item, &_services, _1, _2, _3));
    add_handler("npc_teleport", std::bind(&NpcServices::on_npc_teleport, &_services, _1, _2, _3));
    add_handler("market_open", std::bind(&Market::on_open, &_market, _1, _2, _3));
    add_handler("market_search", std::bind(&Market::on_search, &_market, _1, _2, _3));
    add_handler("market_my_listings", std::bind(&Market::on_my_listings, &_market, _1, _2, _3));
    add_handler("market_instant_buy", std::bind(&Market::on_instant_buy, &_market, _1, _2, _3));
    add_handler("market_instant_sell", std::bind(&Market::on_instant_sell, &_market, _1, _2, _3));
    add_handler("market_list_sell", std::bind(&Market::on_list_sell, &_market, _1, _2, _3));
    add_handler("market_post_buy_order", std::bind(&Market::on_post_buy_order, &_market, _1, _2, _3));
    add_handler("market_cancel", std::bind(&Market::on_cancel, &_market, _1, _2, _3));
    // The market gets its stored state here, during construction, before a first message can reach
    // its handlers.
    _market.load();
    add_handler("party_invite", std::bind(&Parties::on_invite, &_parties, _1, _2, _3));
    add_handler("party_accept", std::bind(&Parties::on_accept, &_parties, _1, _2, _3));
    add_handler("party_decline", std::bind(&Parties::on_decline, &_parties, _1, _2, _3));
    add_handler("party_leave", std::bind(&Parties::on_leave, &_parties, _1, _2, _3));
    add_handler("party_kick", std::bind(&Parties::on_kick, &_parties, _1, _2, _3));
    add_handler("party_promote", std::bind(&Parties::on_promote, &_parties, _1, _2, _3));
    // The chat commands the server serves itself and party lines come before the chat.
    add_handler("chat_message",
                [this, chat = _handlers["chat_message"]](Player& p, const Record& m, TimePoint now) {
                    if (_services.on_chat_command(p, m, now)) return;
                    // A party line from someone without a party is not caught here and goes to the
                    // plain chat handler.
                    if (engine::rec::s(m, "channel") == "party" && _parties.party_of(p.id)) {
                        const std::string line =
                            WorldChat::clean_line(engine::rec::s(m, "message"), WorldChat::MAX_CHARS);
                        // A line with nothing left after cleaning is dropped before p.chat.take,
                        // so it costs nothing of the sender's allowance.
                        if (line.empty()) return;
                        if (!p.chat.take(now))
                            return _state.send(
                                p, Record { { "type", "server_notice" },
                                            { "message", "Você está enviando mensagens rápido demais." } });
                        _parties.chat(p, line);
                        return;
                    }
                    chat(p, m, now);
                });
}

std::vector<std::string> World::handled_types() const {
    std::vector<std::string> out;
    out.reserve(_handlers.size());
    for (const auto& [type, handler] : _handlers)
        out.push_back(type);
    // Sorted so the result does not depend on the order in which the handlers are kept.
    std::sort(out.begin(), out.end());
    return out;
}

// Fixed maps come first, then the world floors, which also get protection areas and stairs. Items
// and monsters are seeded in a last pass, when all zones exist.
void World::build_zones() {
    const WorldContent& c = *_state.content;
    for (const auto& [id, map] : c.maps) {
        // A fixed map has no floor number and no decoration, the two things that a world floor
        // passes here.
        auto z = std::make_unique<Zone>(id, std::nullopt, map.grid, nullptr);
        place_objects(*z, pointers(map.config.objects));
        _state.zones.emplace(id, std::move(z));
    }
    for (const auto& [f, floor] : c.floors) {
        // The zone gets the address of the floor's decoration, so the content must outlive the
        // zones; _state holds both.
        auto z = std::make_unique<Zone>(vandor::world_floor_map_id(f), f, floor.grid, &floor.deco);
        place_objects(*z, c.world.objects_on_floor(f));
        for (const PzArea& a : c.pz)
            if (a.floor == f) z->pz.push_back(a);
        // After the loop, so that the marks cover all areas of this floor.
        z->mark_pz();
        for (const vandor::WorldConnection& w : c.world.connections) {
            const bool stair = w.kind == "stair_up" || w.kind == "stair_down";
            // A stair needs its whole target; one with a part missing is left out. It leads one
            // way, from entry to target, so the way back needs a connection of its own.
            if (!stair || w.entry_floor != f || !w.target_floor || !w.target_x || !w.target_y) continue;
            z->add_stair(w.entry_x, w.entry_y, { *w.target_floor, *w.target_x, *w.target_y });
        }
        _state.zones.emplace(z->map_id(), std::move(z));
    }
    for (auto& [id, z] : _state.zones) {
        _items.seed(*z);
        // Seeded with the clock's zero time, since the world has not been given a current time
        // yet.
        _monsters.seed(*z, TimePoint {});
    }
}

// Finds a tile to stand on in steps: the stored map, else the start map, else the first zone there
// is; then a passable tile near the wanted one, else near the zone's home.
void World::place_entry(Player& p) {
    const WorldContent& c = *_state.content;
    Zone* z = _state.zone(p.record.map_id);
    int x = p.record.pos_x;
    int y = p.record.pos_y;
    if (!z) {
        z = _state.zone(c.start.map_id);
        x = c.start.x;
        y = c.start.y;
    }
    if (!z) z = _state.zones.empty() ? nullptr : _state.zones.begin()->second.get();
    if (!z) return; // no world at all: the character stands where it was stored
    auto spot = z->passable_near(x, y, ENTRY_SEARCH);
    if (!spot) {
        // Zones in chunks fall back to the respawn place and the others to the start, but only
        // when that place lies in this very zone; its coordinates mean nothing on another map.
        const Place& home = z->chunked() ? c.respawn : c.start;
        if (home.map_id == z->map_id()) spot = z->passable_near(home.x, home.y, ENTRY_SEARCH);
    }
    // With no passable tile found either way, the wanted tile is used as it is, so the entry still
    // succeeds.
    if (!spot) spot = std::pair { x, y };
    p.zone = z;
    p.x = spot->first;
    p.y = spot->second;
    // The record follows, so it and the live position name the same tile from the start.
    p.record.map_id = z->map_id();
    p.record.pos_x = p.x;
    p.record.pos_y = p.y;
}

// Starts from the stored record and overwrites it with the live values, so enter has to compute
// points, weight, flags and place before calling this.
Record World::world_enter(Player& p) {
    Record r = world_enter_record(p.record, _state.classes.find(p.record.class_key));
    r["max_hp"] = p.max_hp;
    r["max_mp"] = p.max_mp;
    // The client is never told of an entry with zero points, even if p.hp is lower than 1.
    r["hp"] = std::max<int64_t>(1, p.hp);
    r["mp"] = p.mp;
    r["inventory_weight"] = p.weight;
    r["capacity"] = p.capacity;
    r["is_gm"] = p.record.is_gm;
    r["is_creator"] = _flags.is_creator(p);
    r["skull"] = p.skull;
    const PvpState pvp = _combat.pvp_state(p, _state.now);
    r["pz_lock_until"] = pvp.pz_lock_until;
    r["white_skull_until"] = pvp.white_skull_until;
    r["red_skull_until"] = pvp.red_skull_until;
    // Protection areas and the lists of what is around need a zone; without one the reply ends
    // here.
    if (!p.zone) return r;
    Record pz = Record::array();
    for (const PzArea& a : p.zone->pz)
        pz.push_back(Record { { "x", a.x }, { "y", a.y }, { "w", a.w }, { "h", a.h } });
    r["pz_rects"] = std::move(pz);
    _presence.arrival_lists(p, r);
    return r;
}

void World::enter(uint64_t ticket, CharacterRecord c, std::shared_ptr<PlayerLink> link, TimePoint now) {
    // A ticket already in the world is ignored, which leaves its player untouched.
    if (_state.players.count(ticket)) return;
    _state.now = now;
    // The same character under another ticket is taken out first. That writes _memory, so the
    // lookup just below finds the place where the old session stood.
    if (auto old = _state.by_character.find(c.id); old != _state.by_character.end())
        remove(*old->second, now);
    // What this process remembers from the last leave goes over the record passed in, which may
    // have been read before that leave was stored.
    if (auto m = _memory.find(c.id); m != _memory.end()) {
        c.map_id = m->second.map_id;
        c.pos_x = m->second.x;
        c.pos_y = m->second.y;
        // Merged rather than replaced: chests from both sides count as opened, and a chest known
        // to both is added once.
        for (const ChestRow& row : m->second.opened_chests)
            if (!WorldObjects::has_opened(c, row.map_id, row.x, row.y)) c.opened_chests.push_back(row);
    }
    auto owned = std::make_unique<Player>();
    Player& p = *owned;
    p.ticket = ticket;
    // Taken before c is moved into the record on a later line.
    p.id = c.id;
    p.link = std::move(link);
    p.record = std::move(c);
    p.hp = p.record.hp;
    p.mp = p.record.mp;
    p.entered_at = now;
    p.played_at_entry = p.record.played_seconds;
    // The order matters from here on: these calls work on the record and points set above, and
    // place_entry gives the zone that the presence and world_enter need further down.
    _ledger.on_enter(p);
    _flags.on_enter(p);
    _inventory.compute(p);
    _combat.entered(p, now);
    place_entry(p);
    _quests.on_enter(p);
    // Moving the owner does not move the player, so p stays valid and the two indexes can point at
    // it.
    _state.players.emplace(ticket, std::move(owned));
    _state.by_character[p.id] = &p;
    _state.by_name[fold_name(p.name())] = &p;
    _state.count_changed = true;
    if (p.zone) _presence.place(p);
    _state.send(p, world_enter(p));
    _inventory.announce(p, true);
    _market.on_enter(p);
}

void World::leave(uint64_t ticket, TimePoint now) {
    if (Player* p = _state.player(ticket)) remove(*p, now);
}

void World::leave_all(TimePoint now) {
    // Takes the first one again each time, because remove erases from the map and would invalidate
    // an iterator.
    while (!_state.players.empty())
        remove(*_state.players.begin()->second, now);
}

// Takes a player out and destroys it. The ledger and the party come first, while the player can
// still be found in the state; the caller must not use p afterwards.
void World::remove(Player& p, TimePoint now) {
    _ledger.on_leave(p);
    _parties.player_left(p);
    if (p.zone) {
        _presence.remove(p, false);
        // A character that leaves dead comes back at the temple, as its respawn would have put it.
        const Place& temple = _state.content->respawn;
        // The temple is used only if its zone exists; otherwise a dead character is remembered
        // where it fell.
        const bool home = p.dead && _state.zone(temple.map_id);
        Memory m { home ? temple.map_id : p.zone->map_id(), home ? temple.x : p.x, home ? temple.y : p.y,
                   p.record.opened_chests };
        // Stored before m is moved into _memory, as the move would leave its map id unspecified.
        _state.store.save_position(p.id, m.map_id, m.x, m.y);
        _memory[p.id] = std::move(m);
    }
    _state.store.save_pvp_state(p.id, _combat.pvp_state(p, now));
    // The last frames go out now, since the next flush will no longer know this player.
    if (!p.outbox.empty() && p.link) p.link->send_frames(p.outbox);
    // Without this, flush would follow a pointer to a destroyed player.
    std::erase(_state.dirty, &p);
    // The entry is erased only if it still points at this player, so one that belongs to another
    // session of the same character or name stays.
    if (auto it = _state.by_character.find(p.id); it != _state.by_character.end() && it->second == &p)
        _state.by_character.erase(it);
    if (auto it = _state.by_name.find(fold_name(p.name())); it != _state.by_name.end() && it->second == &p)
        _state.by_name.erase(it);
    _state.count_changed = true;
    _state.players.erase(p.ticket);
}

// Messages from an unknown ticket, from a player without a zone, or of a type without a handler
// are dropped without an answer.
void World::handle(uint64_t ticket, const Record& msg, TimePoint now) {
    Player* p = _state.player(ticket);
    if (!p || !p->zone) return;
    _state.now = now;
    const std::string type = rec::s(msg, "type");
    auto it = _handlers.find(type);
    if (it == _handlers.end()) return;
    if (p->dead && !allowed_when_dead(type))
        return _state.refuse(*p, "dead", "a dead character's " + type.substr(0, 32));
    it->second(*p, msg, now);
    // Looked up again because a handler may have removed the player, which would leave p dangling.
    if (Player* still = _state.player(ticket)) _quests.check_place(*still);
}

// A ticket that is not in the world may go, and so may a player whose lock ends exactly now.
// Otherwise the client is told why it is held.
bool World::may_leave(uint64_t ticket, TimePoint now) {
    Player* p = _state.player(ticket);
    if (!p || now >= p->pz_lock_until) return true;
    _state.send(*p, Record { { "type", "skull_locked" }, { "message", "Não pode sair com skull ativa!" } });
    return false;
}

// Returns the record to be stored, or nothing for an unknown ticket. The proposal is overwritten
// step by step with the world's values, checked by the ledger and then becomes the player's
// record.
std::optional<CharacterRecord> World::check_save(uint64_t ticket, CharacterRecord proposed, TimePoint now) {
    Player* p = _state.player(ticket);
    if (!p) return std::nullopt;
    _state.now = now;
    // The client's own acts first: the quests the save ends are paid (gold, items, experience)
    // when the world saw them done, the rests it sold are charged.
    _quests.on_save(*p, proposed);
    _services.on_save(*p, proposed);
    // Points, skills, experience and skulls are the world's: its hits, heals, training, kills
    // and the quests it paid.
    const CharacterRecord& held = p->record;
    // Compared after the quests and rests above, so that experience they have paid is already in
    // the held record. A difference is noted and the save goes on with the world's numbers.
    if (proposed.level != held.level || proposed.xp != held.xp)
        _state.refuse(*p, "save", "saved experience differs from the world's; the world's is kept");
    proposed.level = held.level;
    proposed.xp = held.xp;
    proposed.weapon_skill = held.weapon_skill;
    proposed.shielding_skill = held.shielding_skill;
    proposed.magic_skill = held.magic_skill;
    proposed.distance_skill = held.distance_skill;
    proposed.pvp = _combat.pvp_state(*p, now);
    if (p->zone) {
        // The same for the place: a client that lags behind is noted, not turned away.
        if (proposed.map_id != p->zone->map_id() || proposed.pos_x != p->x || proposed.pos_y != p->y)
            _state.refuse(*p, "save", "saved position differs from the world's; the world's is kept");
        proposed.map_id = p->zone->map_id();
        proposed.pos_x = p->x;
        proposed.pos_y = p->y;
    }
    proposed.opened_chests = p->record.opened_chests;
    proposed.played_seconds = p->played_seconds(now);
    // Runs on a proposal whose level, skills and place are already the world's, and before it
    // replaces the record, so the ledger can still compare the two.
    _ledger.check_save(*p, proposed);
    p->record = proposed;
    // Before the points are read below, so that a maximum the refresh changes is the one that gets
    // stored.
    _inventory.refresh(*p, false);
    // A dead character is stored as its respawn will find it.
    proposed.hp = p->dead ? p->max_hp : std::max<int64_t>(1, p->hp);
    // Only the records get the full values for a dead character; p.hp and p.mp stay as they are,
    // so saving does not revive anyone.
    proposed.mp = p->dead ? p->max_mp : p->mp;
    p->record.hp = proposed.hp;
    p->record.mp = proposed.mp;
    _ledger.after_save(*p);
    return proposed;
}

void World::on_client_ready(Player& p, TimePoint now) {
    // Only the first one counts, or a client could renew its spawn protection by sending the
    // message again.
    if (p.ready) return;
    p.ready = true;
    p.protected_until = now + std::chrono::duration_cast<WorldClock::duration>(_options.spawn_protection);
    _state.send(p,
                Record { { "type", "spawn_protection" }, { "duration", _options.spawn_protection.count() } });
    _chunks.push_around(p);
}

void World::tick(TimePoint now) {
    // Set before the parts run, because code that is not handed the time, such as world_enter,
    // reads it from the state.
    _state.now = now;
    // The order is part of the behaviour: monsters act on the places the movement has just
    // settled, and fires burn after the monsters have moved in the same tick.
    _movement.tick(now);
    _monsters.tick(now);
    _combat.tick(now);
    _buffs.tick(now);
    _spells.tick(now);
    _items.tick(now);
    _parties.tick(now);
    _market.tick(now);
    _flags.tick(now);
}

// Sends one player's frames ahead of the common flush and takes it off the dirty list, as its
// outbox is then empty.
void World::flush_player(uint64_t ticket) {
    Player* p = _state.player(ticket);
    if (!p || p->outbox.empty()) return;
    if (p->link) p->link->send_frames(p->outbox);
    p->outbox.clear();
    std::erase(_state.dirty, p);
}

void World::flush() {
    if (_state.count_changed) {
        _state.count_changed = false;
        // One leave and one entry between two flushes set the flag but keep the number, and then
        // no count is sent.
        if (_state.players.size() != _sent_count) {
            _sent_count = _state.players.size();
            // Built once and shared by all receivers. It is queued before the loop over the dirty
            // players, so it leaves in this same flush.
            const Frame f =
                independent_frame(Record { { "type", "player_count" }, { "count", _sent_count } });
            for (auto& [ticket, p] : _state.players)
                _state.send(*p, f);
        }
    }
    for (Player* p : _state.dirty) {
        if (p->link) p->link->send_frames(p->outbox);
        p->outbox.clear(); // its room serves the next turn
    }
    // Cleared after the loop, since the outboxes are empty and the pointers must not outlive their
    // players.
    _state.dirty.clear();
}

} // namespace server::world
