#include "server/world/ledger.hpp"

#include "server/char_save.hpp"

#include <algorithm>
#include <cmath>

namespace server::world {
namespace {

namespace rec = engine::rec;

bool counts_as_held(const InventoryRow& row) { return row.slot != "hotbar"; }

} // namespace

std::optional<int64_t> whole_number(const Record& msg, std::string_view key, int64_t fallback) {
    if (!msg.is_object()) return fallback;
    auto it = msg.find(key);
    if (it == msg.end()) return fallback;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return it->get<int64_t>();
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

int64_t Ledger::carried(const CharacterRecord& c, std::string_view name) {
    int64_t n = 0;
    for (const InventoryRow& row : c.inventory)
        if (row.slot == "backpack" && row.item_name == name) n += std::max<int64_t>(1, row.quantity);
    return n;
}

bool Ledger::take(CharacterRecord& c, std::string_view name, int64_t qty) {
    if (qty <= 0 || carried(c, name) < qty) return false;
    auto& rows = c.inventory;
    for (size_t i = rows.size(); i-- > 0 && qty > 0;) {
        InventoryRow& row = rows[i];
        if (row.slot != "backpack" || row.item_name != name) continue;
        const int64_t have = std::max<int64_t>(1, row.quantity);
        if (have <= qty) {
            qty -= have;
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            row.quantity = have - qty;
            qty = 0;
        }
    }
    return true;
}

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

Ledger::Entry& Ledger::entry(Player& p) { return _entries[p.id]; }

void Ledger::on_enter(Player& p) {
    auto it = _entries.find(p.id);
    if (it == _entries.end()) return;
    it->second.in_play = true;
    // The database may not yet hold the last act's commit when the character comes back at once.
    if (it->second.written) {
        p.record.gold = it->second.written->gold;
        p.record.inventory = it->second.written->inventory;
    }
}

void Ledger::on_leave(Player& p) {
    auto it = _entries.find(p.id);
    if (it == _entries.end()) return;
    it->second.in_play = false;
    if (it->second.pending == 0) _entries.erase(it);
}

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
    commit({ &p }, false, [](Player&, bool) {});
}

Bank& Ledger::bank(Player& p) {
    Entry& e = entry(p);
    if (!e.bank.loaded) {
        e.bank = _w.store.load_bank(p.id);
        e.bank.loaded = true;
    }
    return e.bank;
}

void Ledger::commit(const std::vector<Player*>& players, bool with_bank,
                    std::function<void(Player&, bool)> then, MarketChanges market) {
    std::vector<Holdings> parts;
    for (Player* p : players) {
        Entry& e = entry(*p);
        CharacterRecord now = p->record;
        if (p->zone) {
            now.map_id = p->zone->map_id();
            now.pos_x = p->x;
            now.pos_y = p->y;
        }
        now.hp = std::max<int64_t>(1, p->hp);
        now.mp = p->mp;
        Holdings h { now, e.written, nullptr };
        if (with_bank) h.bank = std::make_shared<const Bank>(bank(*p));
        e.written = std::make_shared<const CharacterRecord>(std::move(now));
        ++e.pending;
        parts.push_back(std::move(h));
    }
    std::vector<int64_t> ids;
    for (Player* p : players)
        ids.push_back(p->id);
    const uint64_t ticket = players.empty() ? 0 : players.front()->ticket;
    auto post = _w.post_back;
    _w.store.write_act(std::move(parts), std::move(market), [this, post, ticket, ids, then = std::move(then)](bool ok) mutable {
        post([this, ticket, ids, ok, then = std::move(then)] {
            for (int64_t id : ids)
                if (auto it = _entries.find(id); it != _entries.end() && --it->second.pending <= 0) {
                    it->second.pending = 0;
                    if (!it->second.in_play) _entries.erase(it);
                }
            Player* p = _w.player(ticket);
            if (!p) return;
            if (!ok)
                _w.send(*p, Record { { "type", "server_notice" },
                                     { "message", "Servidor ocupado, tente novamente em instantes." } });
            then(*p, ok);
        });
    });
}

void Ledger::on_drop_item(Player& p, const Record& msg, TimePoint) {
    const std::string name = rec::s(msg, "item_name");
    if (name.empty() || name.size() > save_limits::MAX_ITEM_NAME) return _w.refuse(p, "drop", "bad item name");
    if (!_w.content->item_by_name(name)) return _w.refuse(p, "drop", "item not in the catalogue");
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
    const int64_t qty = std::max<int64_t>(1, row->quantity);
    Record item = item_record(name, qty, row->item_data);
    rows.erase(row);
    _inventory.refresh(p, false);
    commit({ &p }, false, [this, item = std::move(item)](Player& q, bool ok) mutable {
        if (ok && q.zone && _items.drop(*q.zone, q.x, q.y, item) != 0) return;
        // Not written, or no room on the ground: the item stays with its owner.
        _inventory.grant(q, item);
        _inventory.refresh(q, false);
    });
}

} // namespace server::world
