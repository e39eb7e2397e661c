/*
 * Handles door toggles and chest openings asked for by players. A door changes at once and its
 * watchers are told. A chest takes two steps: on_chest_open marks it opened in the character's
 * record and starts the write, and chest_stored, back on the world's thread, either grants the
 * loot or takes the mark away again.
 */
#include "server/world/world_objects.hpp"

#include "server/world/ground_items.hpp"

#include <algorithm>

namespace server::world {
namespace {

namespace rec = engine::rec;

Record chest_denied(int x, int y) { return Record { { "type", "chest_denied" }, { "x", x }, { "y", y } }; }

} // namespace

bool WorldObjects::has_opened(const CharacterRecord& c, const std::string& map_id, int x, int y) {
    return std::any_of(c.opened_chests.begin(), c.opened_chests.end(),
                       [&](const ChestRow& r) { return r.map_id == map_id && r.x == x && r.y == y; });
}

Record WorldObjects::loot_of(const Chest& chest) const {
    Record loot = Record::array();
    // A quantity of zero or less in the content still gives one item.
    for (const vandor::ChestLoot& l : chest.loot)
        if (const ItemInfo* info = _w.content->item_by_id(l.item_id))
            loot.push_back(catalogue_item(*info, std::max(1, l.qty)));
    return loot;
}

void WorldObjects::on_door_toggle(Player& p, const Record& msg, TimePoint now) {
    // A missing coordinate becomes -1, and the clamp bounds the values before they go into the
    // lookup and the distance.
    const int x = rec::clamp_int(rec::i(msg, "x", -1), -1, vandor::MAX_GRID_SIDE);
    const int y = rec::clamp_int(rec::i(msg, "y", -1), -1, vandor::MAX_GRID_SIDE);
    Door* door = p.zone->door_at(x, y);
    if (!door) return _w.refuse(p, "door", "no door there");
    // Reads door->open on each call, so the same lambda gives the unchanged state on refusal and
    // the new one after the toggle.
    auto state = [&] {
        return Record { { "type", "door_state" }, { "x", x }, { "y", y }, { "open", door->open } };
    };
    // The action is taken before the distance is checked, so a try from too far away costs one as
    // well. From (10, 10) a door at (11, 11) is 1 step away and in reach; one at (12, 10) is 2 and
    // refused.
    if (!p.actions.take(now) || steps_between(p.x, p.y, x, y) > REACH) {
        _w.refuse(p, "door", "door out of reach");
        return _w.send(p, state()); // the door as it stands
    }
    door->open = !door->open;
    _presence.to_watchers(*p.zone, x, y, make_frame(state()));
}

void WorldObjects::on_chest_open(Player& p, const Record& msg, TimePoint now) {
    const int x = rec::clamp_int(rec::i(msg, "x", -1), -1, vandor::MAX_GRID_SIDE);
    const int y = rec::clamp_int(rec::i(msg, "y", -1), -1, vandor::MAX_GRID_SIDE);
    const std::string map_id = rec::s(msg, "map_id");
    // The map named in the message must be the one the player stands on, so a chest on another map
    // counts as not there.
    const Chest* chest = map_id == p.zone->map_id() ? p.zone->chest_at(x, y) : nullptr;
    if (!chest || !p.actions.take(now) || steps_between(p.x, p.y, x, y) > REACH ||
        has_opened(p.record, map_id, x, y)) {
        _w.refuse(p, "chest", chest ? "chest refused" : "no chest there");
        return _w.send(p, chest_denied(x, y));
    }
    // Taken at once, so a second request is refused while the write is under way.
    ChestRow row { map_id, x, y };
    p.record.opened_chests.push_back(row);
    // The player may leave before the write ends, so the callback carries the ticket, not a
    // pointer, and looks the player up again.
    const uint64_t ticket = p.ticket;
    auto post_back = _w.post_back;
    _w.store.add_opened_chest(p.id, row, [this, post_back, ticket, row](bool ok) {
        post_back([this, ticket, row, ok] { chest_stored(ticket, row, ok); });
    });
}

void WorldObjects::chest_stored(uint64_t ticket, ChestRow row, bool ok) {
    Player* p = _w.player(ticket);
    if (!p) return; // left meanwhile: the chest counts as opened, as stored
    if (!ok) {
        auto& chests = p->record.opened_chests;
        // Undoes the mark set in on_chest_open, so the character can try this chest again.
        chests.erase(std::remove_if(chests.begin(), chests.end(),
                                    [&](const ChestRow& r) {
                                        return r.map_id == row.map_id && r.x == row.x && r.y == row.y;
                                    }),
                     chests.end());
        return _w.send(*p, chest_denied(row.x, row.y));
    }
    // Looked up by the stored map id, since the player may have changed zone during the write.
    Zone* z = _w.zone(row.map_id);
    const Chest* chest = z ? z->chest_at(row.x, row.y) : nullptr;
    Record loot = chest ? loot_of(*chest) : Record::array();
    // Grant before the reply is built, because the reply moves the loot away.
    for (const Record& item : loot)
        _inventory.grant(*p, item);
    _w.send(*p,
            Record { { "type", "chest_ok" }, { "x", row.x }, { "y", row.y }, { "loot", std::move(loot) } });
    _inventory.refresh(*p, false);
    _ledger.commit({ p }, false, {});
}

} // namespace server::world
