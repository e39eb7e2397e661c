/*
 * Applies changes to gold and items in memory first, then hands the result to the store and
 * settles it when the store answers. An act goes from commit to write, which snapshots the touched
 * characters and files the act under a rising number, then to finished, which makes the snapshots
 * the new baseline or calls roll_back. _entries keeps two snapshots per character, last handed
 * over and last committed, and _acts holds what is still unanswered. Callers change the records
 * before commit, since write copies them as they stand.
 */
#include "server/world/ledger.hpp"

#include "server/char_save.hpp"

#include <algorithm>
#include <cmath>

namespace server::world {
namespace {

namespace rec = engine::rec;

bool counts_as_held(const InventoryRow& row) { return row.slot != "hotbar"; }

} // namespace

// A key present with null, true or a text such as "5" gives nullopt, not the fallback, so a caller
// can tell a malformed value from a missing one.
std::optional<int64_t> whole_number(const Record& msg, std::string_view key, int64_t fallback) {
    if (!msg.is_object()) return fallback;
    auto it = msg.find(key);
    if (it == msg.end()) return fallback;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return it->get<int64_t>();
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Up to 9.0e15 a double holds whole numbers exactly (2^53 is about 9.007e15), so the cast
        // loses nothing: 250.0 gives 250, while 2.5 and 1e16 give nullopt.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// A row with quantity 0 or less counts as one unit, here as in take: rows of 0 and 3 make 4. The
// two must agree, or take could pass its check and then run out of rows.
int64_t Ledger::carried(const CharacterRecord& c, std::string_view name) {
    int64_t n = 0;
    for (const InventoryRow& row : c.inventory)
        if (row.slot == "backpack" && row.item_name == name) n += std::max<int64_t>(1, row.quantity);
    return n;
}

// The check up front guarantees that the walk finds qty units. With rows of 3, 5 and 4, taking 6
// from the first removes the 3 and leaves 2 of the 5; from the last it removes the 4 and leaves 3
// of the 5.
bool Ledger::take(CharacterRecord& c, std::string_view name, int64_t qty, From from) {
    if (qty <= 0 || carried(c, name) < qty) return false;
    auto& rows = c.inventory;
    std::vector<size_t> order; // the rows of the name in walking order
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].slot == "backpack" && rows[i].item_name == name) order.push_back(i);
    if (from == From::Last) std::reverse(order.begin(), order.end());
    std::vector<size_t> gone;
    for (size_t i : order) {
        if (qty <= 0) break;
        InventoryRow& row = rows[i];
        const int64_t have = std::max<int64_t>(1, row.quantity);
        if (have <= qty) {
            qty -= have;
            gone.push_back(i);
        } else {
            row.quantity = have - qty;
            qty = 0;
        }
    }
    // Erasing from the highest index down keeps the lower ones valid. A walk from the last row
    // gathered them in descending order, hence the sort.
    std::sort(gone.begin(), gone.end());
    for (size_t k = gone.size(); k-- > 0;)
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(gone[k]));
    return true;
}

// A worn row counts as one whatever its quantity says, so moving a single sword from backpack to
// equipment keeps its total at 1, and splitting 10 into 6 and 4 keeps 10.
std::map<std::string, int64_t> Ledger::totals(const CharacterRecord& c) {
    std::map<std::string, int64_t> out;
    for (const InventoryRow& row : c.inventory)
        if (counts_as_held(row))
            out[row.item_name] += row.slot == "backpack" ? std::max<int64_t>(1, row.quantity) : 1;
    return out;
}

Record Ledger::item_record(std::string_view name, int64_t qty, const Record& fallback) const {
    Record r;
    if (const ItemInfo* info = _w.content->item_by_name(name))
        r = catalogue_item(*info);
    else
        r = fallback.is_object() ? fallback : Record::object();
    r["name"] = std::string(name);
    r["quantity"] = std::max<int64_t>(1, qty);
    return r;
}

Ledger::Entry& Ledger::entry(Player& p) {
    Entry& e = _entries[p.id];
    if (!e.stored) e.written = e.stored = std::make_shared<const CharacterRecord>(p.record);
    return e;
}

void Ledger::on_enter(Player& p) {
    auto [it, fresh] = _entries.try_emplace(p.id);
    Entry& e = it->second;
    e.in_play = true;
    if (fresh || !e.written) {
        e.written = e.stored = std::make_shared<const CharacterRecord>(p.record);
        return;
    }
    // The database may not yet hold the last act's commit when the character comes back at once.
    p.record.gold = e.written->gold;
    p.record.inventory = e.written->inventory;
}

void Ledger::on_leave(Player& p) {
    auto it = _entries.find(p.id);
    if (it == _entries.end()) return;
    it->second.in_play = false;
    // With writes pending the entry must stay: finished still has to settle its counter, and a
    // character that returns meanwhile takes its gold and rows from it.
    if (it->second.pending == 0) _entries.erase(it);
}

// after_save must follow for the same player before another check: _rows_saved is one flag for the
// whole ledger, not one per player.
void Ledger::check_save(Player& p, CharacterRecord& proposed) {
    proposed.holdings_by_world = true;
    _rows_saved = false;
    if (proposed.gold != p.record.gold) {
        _w.refuse(p, "save", "saved gold differs from the ledger's; the ledger's is kept");
        _w.send(p, Record { { "type", "gold_correction" }, { "gold", p.record.gold } });
        proposed.gold = p.record.gold;
    }
    if (proposed.inventory == p.record.inventory) return;
    if (totals(proposed) != totals(p.record)) {
        _w.refuse(p, "save", "saved items differ from the ledger's; the server's rows are kept");
        proposed.inventory = p.record.inventory;
        return;
    }
    _rows_saved = true;
}

void Ledger::after_save(Player& p) {
    if (!_rows_saved) return;
    _rows_saved = false;
    write({ &p }, false, {}, {}, {});
}

// Callers change the returned bank in place and must then commit with with_bank set, or the change
// stays in memory. stored_bank keeps a separate copy for restore.
Bank& Ledger::bank(Player& p) {
    Entry& e = entry(p);
    if (!e.bank.loaded) {
        e.bank = _w.store.load_bank(p.id);
        e.bank.loaded = true;
        e.stored_bank = std::make_shared<const Bank>(e.bank);
    }
    return e.bank;
}

void Ledger::commit(const std::vector<Player*>& players, bool with_bank,
                    std::function<void(Player&, bool)> then, MarketChanges market,
                    std::function<void()> undo) {
    for (Player* p : players)
        Inventory::number_backpack(p->record);
    write(players, with_bank, std::move(then), std::move(market), std::move(undo));
}

void Ledger::write(const std::vector<Player*>& players, bool with_bank,
                   std::function<void(Player&, bool)> then, MarketChanges market,
                   std::function<void()> undo) {
    const uint64_t seq = ++_next_act;
    Act act;
    act.undo = std::move(undo);
    std::vector<Holdings> parts;
    for (Player* p : players) {
        if (std::find(act.ids.begin(), act.ids.end(), p->id) != act.ids.end()) continue;
        Entry& e = entry(*p);
        CharacterRecord now = p->record;
        if (p->zone) {
            now.map_id = p->zone->map_id();
            now.pos_x = p->x;
            now.pos_y = p->y;
        }
        now.hp = std::max<int64_t>(1, p->hp);
        now.mp = p->mp;
        auto written = std::make_shared<const CharacterRecord>(std::move(now));
        // The base is what was last handed over, not what was last committed: with act 5
        // unanswered, act 6 is still written as a change on top of 5.
        Holdings h { *written, e.written, nullptr };
        if (with_bank) h.bank = std::make_shared<const Bank>(bank(*p));
        e.written = written;
        ++e.pending;
        act.ids.push_back(p->id);
        act.records.push_back(std::move(written));
        act.banks.push_back(h.bank);
        parts.push_back(std::move(h));
    }
    // Counts one write per character and act, however many claims the act has for it, because
    // finished takes off one per id.
    auto claims_of = [&](int64_t id) {
        if (std::find(act.claims_of.begin(), act.claims_of.end(), id) != act.claims_of.end()) return;
        act.claims_of.push_back(id);
        ++_claim_writes[id];
    };
    for (const MarketClaim& c : market.claims)
        claims_of(c.character_id);
    for (const auto& [character, id] : market.claims_taken)
        claims_of(character);
    // Filed before the store is called, since the store may call done before write_act returns.
    _acts.emplace(seq, std::move(act));

    const uint64_t ticket = players.empty() ? 0 : players.front()->ticket;
    auto post = _w.post_back;
    _w.store.write_act(
        std::move(parts), std::move(market), _chain,
        [this, post, seq, ticket, then = std::move(then)](bool ok) mutable {
            post([this, seq, ticket, ok, then = std::move(then)] { finished(seq, ticket, ok, then); });
        });
}

void Ledger::finished(uint64_t seq, uint64_t ticket, bool ok,
                      const std::function<void(Player&, bool)>& then) {
    auto it = _acts.find(seq);
    if (it == _acts.end()) return;
    // If act 5 fails with 6 and 7 unanswered, 7, 6 and 5 are undone here. The later answers for 6
    // and 7 find undone set and skip this step, but still settle their counters.
    if (!ok && !it->second.undone) roll_back(seq);
    const Act act = std::move(it->second);
    _acts.erase(it);
    const bool done = ok && !act.undone;
    for (size_t i = 0; i < act.ids.size(); ++i) {
        auto e = _entries.find(act.ids[i]);
        if (e == _entries.end()) continue;
        if (done) {
            e->second.stored = act.records[i];
            if (act.banks[i]) e->second.stored_bank = act.banks[i];
        }
        if (--e->second.pending <= 0) {
            e->second.pending = 0;
            if (!e->second.in_play) _entries.erase(e);
        }
    }
    for (int64_t id : act.claims_of) {
        auto c = _claim_writes.find(id);
        if (c == _claim_writes.end() || --c->second > 0) continue;
        _claim_writes.erase(c);
        auto waiting = _claim_waiters.find(id);
        if (waiting == _claim_waiters.end()) continue;
        // Moved out and erased before running, since a waiter may start a new claims write for the
        // same character, as the market's claim delivery does.
        std::vector<std::function<void()>> run = std::move(waiting->second);
        _claim_waiters.erase(waiting);
        for (auto& f : run)
            f();
    }
    // Looked up again by ticket, because the player may have left while the write was under way.
    Player* p = ticket ? _w.player(ticket) : nullptr;
    if (!p) return;
    if (!done)
        _w.send(*p, Record { { "type", "server_notice" },
                             { "message", "Servidor ocupado, tente novamente em instantes." } });
    if (then) then(*p, done);
}

// Undo steps run newest first, so each finds memory as its own act left it. Each character is then
// restored once, however many of the undone acts touched it.
void Ledger::roll_back(uint64_t from) {
    std::vector<int64_t> touched;
    for (auto it = _acts.rbegin(); it != _acts.rend() && it->first >= from; ++it) {
        Act& act = it->second;
        if (act.undone) continue;
        act.undone = true;
        if (act.undo) act.undo();
        touched.insert(touched.end(), act.ids.begin(), act.ids.end());
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (int64_t id : touched)
        restore(id);
    // The acts after these were made on what memory holds now.
    _chain = std::make_shared<ActChain>();
}

// written falls back to stored even when the character is not in play, so that the next write
// compares with what the database holds.
void Ledger::restore(int64_t character_id) {
    auto it = _entries.find(character_id);
    if (it == _entries.end() || !it->second.stored) return;
    Entry& e = it->second;
    e.written = e.stored;
    if (e.stored_bank) e.bank = *e.stored_bank;
    auto in_play = _w.by_character.find(character_id);
    if (in_play == _w.by_character.end()) return;
    Player& p = *in_play->second;
    const int64_t gold = p.record.gold;
    p.record.gold = e.stored->gold;
    p.record.inventory = e.stored->inventory;
    _inventory.refresh(p, false);
    if (p.record.gold != gold)
        _w.send(p, Record { { "type", "gold_correction" }, { "gold", p.record.gold } });
}

void Ledger::when_claims_written(int64_t character_id, std::function<void()> then) {
    if (!_claim_writes.count(character_id)) return then();
    _claim_waiters[character_id].push_back(std::move(then));
}

void Ledger::on_drop_item(Player& p, const Record& msg, TimePoint) {
    const std::string name = rec::s(msg, "item_name");
    if (name.empty() || name.size() > save_limits::MAX_ITEM_NAME)
        return _w.refuse(p, "drop", "bad item name");
    if (!_w.content->item_by_name(name)) return _w.refuse(p, "drop", "item not in the catalogue");
    // The index chooses among rows of the same name. When it is absent, malformed or matches none
    // of them, the first row of the name is dropped, so an outdated index cannot drop a different
    // item.
    const auto index = whole_number(msg, "slot_index", -1);
    auto& rows = p.record.inventory;
    auto row = rows.end();
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (it->slot == "backpack" && it->item_name == name) {
            if (row == rows.end()) row = it;
            if (index && it->slot_index == *index) {
                row = it;
                break;
            }
        }
    if (row == rows.end()) return _w.refuse(p, "drop", "item not carried");
    // On the ground at once, where the player stands: it stays there whoever leaves before the
    // commit, and goes back into the backpack only when the write fails.
    Zone& zone = *p.zone;
    // Made before the row is erased, because it reads the row; when the ground has no room, the
    // backpack is still untouched.
    const int64_t on_ground =
        _items.drop(zone, p.x, p.y, item_record(name, std::max<int64_t>(1, row->quantity), row->item_data));
    if (on_ground == 0) return _w.refuse(p, "drop", "no room on the ground");
    rows.erase(row);
    _inventory.refresh(p, false);
    // The undo handles the ground item alone; the row and its weight come back through restore.
    commit({ &p }, false, {}, {}, [this, &zone, on_ground] { _items.remove(zone, on_ground); });
}

void Ledger::on_pickup(Player& p, const Record& msg, TimePoint now) {
    std::optional<GroundItem> taken = _items.pick_up(p, msg, now);
    if (!taken) return;
    // Granted at once, as the others see it leave the ground; a write that fails puts it back.
    _w.send(p, Record { { "type", "pickup_granted" }, { "item", taken->item } });
    Zone& zone = *p.zone;
    commit({ &p }, false, {}, {}, [this, &zone, g = std::move(*taken)] { _items.put_back(zone, g); });
}

void Ledger::on_use_item(Player& p, const Record& msg, TimePoint now) {
    if (_inventory.on_use_item(p, msg, now)) commit({ &p }, false, {});
}

} // namespace server::world
