/*
 * Places items on the tiles of a zone, hands them to players who pick them up, and refills the
 * content's spawn points. A point and its item refer to each other: the item holds the point's
 * index in spawn, the point holds the item's id in live, with 0 for an empty point. seed makes
 * that pair, pick_up breaks it and queues a Respawn, and tick drops a new item when the time has
 * come. Items and queue both store indices, so a zone's item_spawns must not be reordered or
 * shortened.
 */
#include "server/world/ground_items.hpp"

#include "server/char_save.hpp"

#include <algorithm>

namespace server::world {
namespace {

namespace rec = engine::rec;

constexpr const char* TOO_HEAVY = "Você não consegue carregar mais peso.";

} // namespace

// The id is read before g is moved into the zone, and the item is then shown from the zone's own
// entry. The 0 of a refusal is also what live holds for an empty point, so seed and tick can store
// the result as it comes.
int64_t GroundItems::drop(Zone& z, int x, int y, Record item, int spawn) {
    if (z.item_count() >= MAX_ITEMS_PER_ZONE || !z.grid().contains(x, y)) return 0;
    GroundItem g;
    g.name = rec::s(item, "name");
    if (g.name.empty()) return 0;
    g.id = _w.next_item_id++;
    g.x = x;
    g.y = y;
    g.item = std::move(item);
    g.spawn = spawn;
    const int64_t id = g.id;
    z.put_item(std::move(g));
    _presence.item_added(z, *z.item(id));
    return id;
}

void GroundItems::seed(Zone& z) {
    auto map = _w.content->maps.find(z.map_id());
    if (map == _w.content->maps.end()) return;
    for (const vandor::ItemSpawn& s : map->second.config.item_spawns) {
        const ItemInfo* info = _w.content->item_by_id(s.item_id);
        if (!info || !z.grid().contains(s.x, s.y)) continue;
        // A quantity of 3 makes three points with one item each, taken and refilled independently;
        // 0 or less still makes one.
        for (int i = 0; i < std::max(1, s.qty); ++i) {
            z.item_spawns.push_back({ s.x, s.y, s.item_id, 0, {} });
            const size_t index = z.item_spawns.size() - 1;
            z.item_spawns[index].live = drop(z, s.x, s.y, catalogue_item(*info), static_cast<int>(index));
        }
    }
}

void GroundItems::remove(Zone& z, int64_t id) {
    GroundItem gone;
    if (z.take_item(id, &gone)) _presence.item_removed(z, gone);
}

std::optional<GroundItem> GroundItems::pick_up(Player& p, const Record& msg, TimePoint now) {
    const int x = rec::clamp_int(rec::i(msg, "x", -1), -1, vandor::MAX_GRID_SIDE);
    const int y = rec::clamp_int(rec::i(msg, "y", -1), -1, vandor::MAX_GRID_SIDE);
    const std::string name = rec::s(msg, "item_name");
    if (name.empty() || name.size() > save_limits::MAX_ITEM_NAME) {
        _w.refuse(p, "pickup", "bad item name");
        return std::nullopt;
    }
    if (!p.actions.take(now)) {
        _w.refuse(p, "pickup", "too many requests");
        return std::nullopt;
    }
    if (steps_between(p.x, p.y, x, y) > PICKUP_RANGE) {
        _w.refuse(p, "pickup", "item out of reach");
        return std::nullopt;
    }
    Zone& z = *p.zone;
    const std::vector<int64_t>* pile = z.pile_at(x, y);
    if (!pile) return std::nullopt; // taken already (by another player in the same moment, or never there)
    auto id = std::find_if(pile->begin(), pile->end(), [&](int64_t i) { return z.item(i)->name == name; });
    if (id == pile->end()) return std::nullopt;
    const GroundItem& g = *z.item(*id);
    // The backpack is filled before the item leaves the ground, so a refusal for weight or for
    // lack of room leaves the pile as it was. can_carry has to be asked first, as grant does not
    // look at weight.
    if (!_inventory.can_carry(p, g.item) || !_inventory.grant(p, g.item)) {
        _w.send(p, Record { { "type", "server_notice" }, { "message", TOO_HEAVY } });
        _w.refuse(p, "pickup", "cannot carry it");
        return std::nullopt;
    }
    // g refers to the item inside the zone, so from take_item on the code reads taken instead.
    GroundItem taken;
    z.take_item(*id, &taken);
    _presence.item_removed(z, taken);
    _inventory.refresh(p, false);
    if (taken.spawn >= 0) {
        ItemSpawnPoint& s = z.item_spawns[static_cast<size_t>(taken.spawn)];
        s.live = 0;
        s.respawn_at = now + std::chrono::duration_cast<WorldClock::duration>(RESPAWN_AFTER);
        _respawns.push_back({ &z, static_cast<size_t>(taken.spawn), s.respawn_at });
    }
    return taken;
}

// Undoes the ground side of pick_up; the backpack row granted there is not touched here.
void GroundItems::put_back(Zone& z, GroundItem g) {
    const int64_t id = g.id;
    // A content spawn stands for itself again; its respawn, already due, finds it live.
    if (g.spawn >= 0 && static_cast<size_t>(g.spawn) < z.item_spawns.size())
        z.item_spawns[static_cast<size_t>(g.spawn)].live = id;
    z.put_item(std::move(g));
    if (const GroundItem* back = z.item(id)) _presence.item_added(z, *back);
}

void GroundItems::on_pile_query(Player& p, const Record& msg, TimePoint now) {
    const int x = rec::clamp_int(rec::i(msg, "x", -1), -1, vandor::MAX_GRID_SIDE);
    const int y = rec::clamp_int(rec::i(msg, "y", -1), -1, vandor::MAX_GRID_SIDE);
    const int64_t floor = rec::i(msg, "floor", 0);
    if (!p.actions.take(now)) return _w.refuse(p, "pile_query", "too many requests");
    // Unanswered queries make the client say the pile is too far away, which is what they mean.
    if (floor != p.zone->wire_floor()) return _w.refuse(p, "pile_query", "another floor");
    if (std::abs(x - p.x) > PILE_QUERY_RANGE || std::abs(y - p.y) > PILE_QUERY_RANGE)
        return _w.refuse(p, "pile_query", "pile too far");
    // A tile without a pile is answered with an empty list, and a tall pile is cut after its first
    // MAX_PILE_LISTED items.
    Record items = Record::array();
    if (const std::vector<int64_t>* pile = p.zone->pile_at(x, y))
        for (int64_t id : *pile) {
            if (items.size() >= MAX_PILE_LISTED) break;
            items.push_back(p.zone->item(id)->item);
        }
    _w.send(
        p,
        Record { { "type", "pile_items" }, { "x", x }, { "y", y }, { "floor", floor }, { "items", items } });
}

void GroundItems::tick(TimePoint now) {
    for (size_t i = 0; i < _respawns.size();) {
        Respawn r = _respawns[i];
        if (r.at > now) {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays, so the moved entry is examined next; r is a
        // copy and outlives the overwrite. The queue is therefore not ordered by time, which is
        // why the loop goes through all of it.
        _respawns[i] = _respawns.back();
        _respawns.pop_back();
        ItemSpawnPoint& s = r.zone->item_spawns[r.spawn];
        if (s.live != 0) continue;
        if (const ItemInfo* info = _w.content->item_by_id(s.item_id))
            s.live = drop(*r.zone, s.x, s.y, catalogue_item(*info), static_cast<int>(r.spawn));
    }
}

} // namespace server::world
