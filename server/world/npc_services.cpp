/*
 * Serves what players ask of NPCs, namely shop, rest, bank and transport, along with two chat
 * commands. The paid handlers share a pattern: check the request without changing anything, change
 * the player's record in memory, then hand it to _ledger.commit. The answer is sent from the
 * commit's callback, once it is known whether the change was written. Callbacks get the player
 * anew and capture the values they report, because the record may have moved on by then.
 * on_rest_report() and on_save() work together through p.rests_unconfirmed.
 */
#include "server/world/npc_services.hpp"

#include "server/char_save.hpp"

#include <algorithm>
#include <utility>

namespace server::world {
namespace {

namespace rec = engine::rec;

constexpr std::string_view BANKER = "banqueiro";
constexpr std::string_view INNKEEPER = "innkeeper";
constexpr std::string_view TRANSPORTER = "transporter";
// With prices held to this, unit * qty fits in 64 bits for any quantity up to about 9.2 billion.
constexpr int64_t MAX_PRICE = 1'000'000'000;

Record buy_denied(std::string_view item, std::string_view reason) {
    return Record { { "type", "buy_denied" },
                    { "item", std::string(item) },
                    { "reason", std::string(reason) } };
}
Record sell_denied(std::string_view item, std::string_view reason) {
    return Record { { "type", "sell_denied" },
                    { "item", std::string(item) },
                    { "reason", std::string(reason) } };
}
Record bank_denied(std::string_view reason) {
    return Record { { "type", "bank_denied" }, { "reason", std::string(reason) } };
}
Record teleport_denied(std::string_view region, std::string_view reason) {
    return Record { { "type", "teleport_denied" },
                    { "region_id", std::string(region) },
                    { "reason", std::string(reason) } };
}

// A name from a message, bounded like a saved row's.
std::string item_name_of(const Record& msg, std::string_view key) {
    std::string name = rec::s(msg, key);
    // An overlong name becomes empty and is not cut, since a cut name could match another item.
    // Buying, selling and depositing refuse an empty name.
    if (name.size() > save_limits::MAX_ITEM_NAME) return {};
    return name;
}

// The shop's own price wins whenever the entry has the key, even if it is 0; the catalogue is
// asked only without one. No source or a negative price gives 0, which buying and selling both
// refuse.
int64_t price_of(const Record* shop_entry, const ItemInfo* info, std::string_view key) {
    int64_t v = 0;
    if (shop_entry && rec::has(*shop_entry, key))
        v = rec::i(*shop_entry, key);
    else if (info)
        v = rec::i(info->record, key);
    return std::clamp<int64_t>(v, 0, MAX_PRICE);
}

} // namespace

// A player without a zone is near nobody, so callers need no test of their own.
bool NpcServices::near(const Player& p, std::string_view npc_type) const {
    return p.zone && _tables->npc_near(npc_type, p.zone->map_id(), p.x, p.y, NPC_RANGE);
}

void NpcServices::notice(Player& p, std::string_view text) {
    _w.send(p, Record { { "type", "server_notice" }, { "message", std::string(text) } });
}

// ---- Shop ----

void NpcServices::on_shop_buy(Player& p, const Record& msg, TimePoint now) {
    const std::string name = item_name_of(msg, "item_name");
    const std::string npc_type = rec::s(msg, "npc_type");
    // Denials name the item, so a missing or overlong name is shown as "?".
    const std::string shown = name.empty() ? "?" : name;
    // Comes before the other checks, so refused requests count against the rate as well.
    if (!p.actions.take(now)) return _w.send(p, buy_denied(shown, "rate_limited"));
    if (p.hp <= 0) return _w.send(p, buy_denied(shown, "dead"));
    const Record* entry = _tables->shop_entry(npc_type, name);
    // The entry was looked up above, but its absence is reported only after the NPC's, so a
    // distant player is told about the distance first.
    if (!_tables->npc(npc_type) || !near(p, npc_type))
        return _w.send(p, buy_denied(shown, "no_npc_in_range"));
    if (name.empty() || !entry) return _w.send(p, buy_denied(shown, "item_not_in_shop"));
    const ItemInfo* info = _w.content->item_by_name(name);
    const auto qty = whole_number(msg, "qty", 1);
    // An empty result from whole_number is refused just like a number out of range.
    if (!qty || *qty < 1 || *qty > MAX_BUY) return _w.send(p, buy_denied(shown, "invalid_quantity"));
    // The shop entry can overrule the catalogue. An item neither of them knows about counts as not
    // stackable and is sold one at a time.
    const bool stackable =
        rec::has(*entry, "stackable") ? rec::b(*entry, "stackable") : (info && info->config.stackable);
    if (*qty > 1 && !stackable) return _w.send(p, buy_denied(shown, "not_stackable"));
    const int64_t unit = price_of(entry, info, "buy_price");
    if (unit <= 0) return _w.send(p, buy_denied(shown, "invalid_price"));
    // Four units at 25 cost 100. The price was clamped before, so the product stays in range.
    const int64_t total = unit * *qty;
    if (p.record.gold < total) return _w.send(p, buy_denied(shown, "insufficient_gold"));
    Record item = _ledger.item_record(name, *qty, *entry);
    // The weight is tested before grant(), which changes the backpack; the gold is taken only once
    // the item is in.
    if (!_inventory.can_carry(p, item)) return _w.send(p, buy_denied(shown, "overweight"));
    if (!_inventory.grant(p, item)) return _w.send(p, buy_denied(shown, "backpack_full"));
    p.record.gold -= total;
    _inventory.refresh(p, false);
    // Captured by value: by the time the callback runs, other purchases may have changed the gold.
    const int64_t gold_after = p.record.gold;
    _ledger.commit({ &p }, false, [this, item, qty = *qty, unit, gold_after](Player& q, bool ok) {
        // Not written: the ledger has undone the purchase.
        if (!ok) return _w.send(q, buy_denied(rec::s(item, "name"), "server_busy"));
        _w.send(q, Record { { "type", "buy_ok" },
                            { "item", item },
                            { "qty", qty },
                            { "gold", gold_after },
                            { "unit_price", unit } });
    });
}

void NpcServices::on_shop_sell(Player& p, const Record& msg, TimePoint now) {
    const std::string name = item_name_of(msg, "item_name");
    const std::string npc_type = rec::s(msg, "npc_type");
    const std::string shown = name.empty() ? "?" : name;
    if (!p.actions.take(now)) return _w.send(p, sell_denied(shown, "rate_limited"));
    if (p.hp <= 0) return _w.send(p, sell_denied(shown, "dead"));
    const vandor::NpcConfig* npc = _tables->npc(npc_type);
    // Any NPC with a shop buys, whether or not it offers the item itself; one with an empty shop
    // does not.
    if (!npc || npc->shop.empty() || !near(p, npc_type))
        return _w.send(p, sell_denied(shown, "no_npc_in_range"));
    const ItemInfo* info = name.empty() ? nullptr : _w.content->item_by_name(name);
    if (!info) return _w.send(p, sell_denied(shown, "unknown_item"));
    // The catalogue's price; a sell_price in the client's item record is never read.
    const int64_t unit = price_of(nullptr, info, "sell_price");
    if (unit <= 0) return _w.send(p, sell_denied(shown, "not_sellable"));
    const auto qty = whole_number(msg, "qty", 1);
    if (!qty || *qty < 1 || *qty > save_limits::MAX_QUANTITY)
        return _w.send(p, sell_denied(shown, "invalid_quantity"));
    // The row sold from: one holding exactly that many, else the first holding enough.
    auto& rows = p.record.inventory;
    auto row = rows.end();
    // With rows of 5, 3 and 10, selling 3 takes the second row whole and selling 4 takes from the
    // first. Selling 12 finds no row, because one sale is never put together from several.
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it->slot != "backpack" || it->item_name != name) continue;
        // A saved quantity of 0 or less counts as one unit, here and in removed_all below.
        const int64_t have = std::max<int64_t>(1, it->quantity);
        if (have == *qty) {
            row = it;
            break;
        }
        if (have > *qty && row == rows.end()) row = it;
    }
    if (row == rows.end()) return _w.send(p, sell_denied(shown, "item_not_found"));
    // Slot and removed_all are read before the row is erased, since the iterator is invalid
    // afterwards.
    const int slot_index = row->slot_index;
    const bool removed_all = std::max<int64_t>(1, row->quantity) == *qty;
    if (removed_all)
        rows.erase(row);
    else
        row->quantity -= *qty;
    const int64_t total = unit * *qty;
    // The purse is filled to MAX_GOLD at most: with room for 30, a sale worth 100 pays 30. The
    // answer still names the full unit price, so the client must go by the gold in it.
    const int64_t paid = std::min(total, Ledger::MAX_GOLD - p.record.gold);
    p.record.gold += paid;
    _inventory.refresh(p, false);
    const int64_t gold_after = p.record.gold;
    _ledger.commit({ &p }, false,
                   [this, name, qty = *qty, unit, gold_after, slot_index, removed_all](Player& q, bool ok) {
                       if (!ok) return _w.send(q, sell_denied(name, "server_busy"));
                       _w.send(q, Record { { "type", "sell_ok" },
                                           { "item_name", name },
                                           { "slot_index", slot_index },
                                           { "qty", qty },
                                           { "removed_all", removed_all },
                                           { "gold", gold_after },
                                           { "unit_price", unit } });
                   });
}

// ---- The innkeeper's rest ----

void NpcServices::on_rest_report(Player& p, const Record& msg, TimePoint now) {
    if (p.dead || !p.zone) return;
    const auto hp = whole_number(msg, "hp", p.hp);
    const auto mp = whole_number(msg, "mp", p.mp);
    // Only a report of full health and full mana counts as a rest; any other is ignored without an
    // answer.
    if (!hp || !mp || *hp != p.max_hp || *mp != p.max_mp) return;
    // Too little gold or no innkeeper nearby is also passed over in silence.
    if (p.record.gold < REST_PRICE || !near(p, INNKEEPER)) return;
    // The server already holds full values, so there is nothing to heal and nothing is charged
    // yet. The rest is only counted, up to a cap, for on_save() to settle against the client's
    // gold.
    if (p.hp >= p.max_hp && p.mp >= p.max_mp) {
        p.rests_unconfirmed = std::min(p.rests_unconfirmed + 1, MAX_RESTS_UNCONFIRMED);
        return;
    }
    // Taken only for a rest that heals, so the reports dropped or counted above cost nothing.
    if (!p.actions.take(now)) return _w.refuse(p, "rest", "too many requests");
    p.hp = p.max_hp;
    p.mp = p.max_mp;
    p.record.gold -= REST_PRICE;
    _ledger.commit({ &p }, false, [](Player&, bool) {}); // nothing is answered: the client sold it
}

// Settles the counted rests when the client's save shows less gold than the server holds. The
// client's figure is never copied; it can only confirm a charge that the server has counted
// itself.
void NpcServices::on_save(Player& p, const CharacterRecord& proposed) {
    // The count goes back to 0 with each save, whether or not a charge follows.
    const int rests = std::exchange(p.rests_unconfirmed, 0);
    const int64_t short_by = p.record.gold - proposed.gold;
    // The gap must be a whole number of rests and no more than were counted. With two counted, a
    // gap of one or two REST_PRICE is charged, while one and a half or three are left alone.
    if (rests == 0 || short_by <= 0 || short_by % REST_PRICE != 0 || short_by / REST_PRICE > rests) return;
    p.record.gold -= short_by;
    _ledger.commit({ &p }, false, [](Player&, bool) {});
}

// ---- Bank ----

Record NpcServices::bank_items(const Bank& b) const {
    Record out = Record::array();
    for (size_t i = 0; i < b.items.size(); ++i) {
        const InventoryRow& row = b.items[i];
        Record r = _ledger.item_record(row.item_name, row.quantity, row.item_data);
        // The index is the position in the list at this moment. Withdrawals send it back, and it
        // goes stale once an earlier row is erased.
        r["bank_index"] = static_cast<int64_t>(i);
        out.push_back(std::move(r));
    }
    return out;
}

// The common answer to gold deposits and withdrawals. It reads both balances when it is sent, so
// it shows the present state and not that of the request.
void NpcServices::bank_answer(Player& p, bool ok) {
    if (!ok) return _w.send(p, bank_denied("server_busy"));
    _w.send(p, Record { { "type", "bank_ok" },
                        { "bank_gold", _ledger.bank(p).gold },
                        { "carried_gold", p.record.gold } });
}

void NpcServices::on_bank_open(Player& p, const Record&, TimePoint now) {
    if (!p.actions.take(now)) return _w.send(p, bank_denied("rate_limited"));
    if (p.hp <= 0) return _w.send(p, bank_denied("dead"));
    if (!near(p, BANKER)) return _w.send(p, bank_denied("no_npc_in_range"));
    // Only reads, so nothing is committed and the answer goes out at once.
    const Bank& b = _ledger.bank(p);
    _w.send(p, Record { { "type", "bank_state" },
                        { "bank_gold", b.gold },
                        { "carried_gold", p.record.gold },
                        { "max_slots", static_cast<int64_t>(BANK_SLOTS) },
                        { "items", bank_items(b) } });
}

void NpcServices::on_bank_deposit_gold(Player& p, const Record& msg, TimePoint now) {
    if (!p.actions.take(now)) return _w.send(p, bank_denied("rate_limited"));
    if (p.hp <= 0) return _w.send(p, bank_denied("dead"));
    if (!near(p, BANKER)) return _w.send(p, bank_denied("no_npc_in_range"));
    const auto amount = whole_number(msg, "amount", 0);
    // The upper bound also keeps the sum with the bank's gold below from overflowing.
    if (!amount || *amount <= 0 || *amount > Ledger::MAX_GOLD)
        return _w.send(p, bank_denied("invalid_amount"));
    if (*amount > p.record.gold) return _w.send(p, bank_denied("insufficient_gold"));
    Bank& b = _ledger.bank(p);
    // Tested before either side changes, so a deposit is made in full or not at all.
    if (b.gold + *amount > Ledger::MAX_GOLD) return _w.send(p, bank_denied("invalid_amount"));
    p.record.gold -= *amount;
    b.gold += *amount;
    // Commits that follow a change to the bank pass true; those that touch only the player's own
    // record pass false.
    _ledger.commit({ &p }, true, [this](Player& q, bool ok) { bank_answer(q, ok); });
}

void NpcServices::on_bank_withdraw_gold(Player& p, const Record& msg, TimePoint now) {
    if (!p.actions.take(now)) return _w.send(p, bank_denied("rate_limited"));
    if (p.hp <= 0) return _w.send(p, bank_denied("dead"));
    if (!near(p, BANKER)) return _w.send(p, bank_denied("no_npc_in_range"));
    const auto amount = whole_number(msg, "amount", 0);
    if (!amount || *amount <= 0 || *amount > Ledger::MAX_GOLD)
        return _w.send(p, bank_denied("invalid_amount"));
    Bank& b = _ledger.bank(p);
    if (*amount > b.gold) return _w.send(p, bank_denied("insufficient_bank_gold"));
    // The purse has the same limit as the bank, so a withdrawal that would pass it is refused, not
    // shortened.
    if (p.record.gold + *amount > Ledger::MAX_GOLD) return _w.send(p, bank_denied("invalid_amount"));
    p.record.gold += *amount;
    b.gold -= *amount;
    _ledger.commit({ &p }, true, [this](Player& q, bool ok) { bank_answer(q, ok); });
}

void NpcServices::on_bank_deposit_item(Player& p, const Record& msg, TimePoint now) {
    if (!p.actions.take(now)) return _w.send(p, bank_denied("rate_limited"));
    if (p.hp <= 0) return _w.send(p, bank_denied("dead"));
    if (!near(p, BANKER)) return _w.send(p, bank_denied("no_npc_in_range"));
    const std::string name = item_name_of(msg, "item_name");
    const auto qty = whole_number(msg, "qty", 1);
    if (!qty || *qty < 1 || *qty > save_limits::MAX_QUANTITY)
        return _w.send(p, bank_denied("invalid_amount"));
    // Compares with what Ledger::carried reports for the name, so unlike a sale it is not tied to
    // a single row.
    if (name.empty() || Ledger::carried(p.record, name) < *qty)
        return _w.send(p, bank_denied("item_not_found"));
    Bank& b = _ledger.bank(p);
    const ItemInfo* info = _w.content->item_by_name(name);
    // Equipment gets a row of its own for each deposit, because its item data may differ from
    // piece to piece. An item the catalogue does not know is stacked.
    const bool stacks = !(info && is_equipment_type(info->config.type));
    auto same = stacks ? std::find_if(b.items.begin(), b.items.end(),
                                      [&](const InventoryRow& r) { return r.item_name == name; })
                       : b.items.end();
    // A full bank still accepts units that join an existing row.
    if (same == b.items.end() && b.items.size() >= BANK_SLOTS) return _w.send(p, bank_denied("bank_full"));
    // The deposited units' own record (the first backpack row of the name).
    Record data = Record::object();
    // Must run before the units are taken, since that can remove the very row the data comes from.
    for (const InventoryRow& r : p.record.inventory)
        if (r.slot == "backpack" && r.item_name == name) {
            data = r.item_data;
            break;
        }
    Ledger::take(p.record, name, *qty, Ledger::From::Last);
    // Units that join a row take on the item data already stored there; only a new row keeps the
    // data of the deposit.
    if (same != b.items.end()) {
        same->quantity = std::min<int64_t>(save_limits::MAX_QUANTITY * 1000, same->quantity + *qty);
    } else {
        InventoryRow row;
        row.slot = "bank";
        row.item_name = name;
        row.quantity = *qty;
        // The count lives in row.quantity alone, so the one in the record is erased to keep the
        // two from disagreeing.
        row.item_data = _ledger.item_record(name, 1, data);
        row.item_data.erase("quantity");
        b.items.push_back(std::move(row));
    }
    _inventory.refresh(p, false);
    _ledger.commit({ &p }, true, [this, name, qty = *qty, data](Player& q, bool ok) {
        if (!ok) return _w.send(q, bank_denied("server_busy"));
        const Bank& bank = _ledger.bank(q);
        _w.send(q, Record { { "type", "bank_item_ok" },
                            { "dir", "deposit" },
                            { "item", _ledger.item_record(name, qty, data) },
                            { "item_name", name },
                            { "qty", qty },
                            { "bank_gold", bank.gold },
                            { "carried_gold", q.record.gold },
                            { "items", bank_items(bank) } });
    });
}

void NpcServices::on_bank_withdraw_item(Player& p, const Record& msg, TimePoint now) {
    if (!p.actions.take(now)) return _w.send(p, bank_denied("rate_limited"));
    if (p.hp <= 0) return _w.send(p, bank_denied("dead"));
    if (!near(p, BANKER)) return _w.send(p, bank_denied("no_npc_in_range"));
    Bank& b = _ledger.bank(p);
    const auto index = whole_number(msg, "bank_index", -1);
    const std::string name = item_name_of(msg, "item_name");
    // The name must match as well, so an index from an outdated list cannot take a different item.
    // The range is tested first, and the row is read only if it holds.
    if (!index || *index < 0 || *index >= static_cast<int64_t>(b.items.size()) ||
        b.items[static_cast<size_t>(*index)].item_name != name)
        return _w.send(p, bank_denied("item_not_found"));
    // A reference into the list: it must not be used once the row is erased below.
    InventoryRow& row = b.items[static_cast<size_t>(*index)];
    // Without a qty the whole row is meant.
    const auto qty = whole_number(msg, "qty", row.quantity);
    if (!qty || *qty < 1 || *qty > row.quantity) return _w.send(p, bank_denied("invalid_amount"));
    // Built while the row still exists; the callback reports this copy.
    Record item = _ledger.item_record(name, *qty, row.item_data);
    if (!_inventory.can_carry(p, item)) return _w.send(p, bank_denied("overweight"));
    // The bank row is reduced only after the backpack has accepted the item, so a full backpack
    // leaves the bank as it was.
    if (!_inventory.grant(p, item)) return _w.send(p, bank_denied("backpack_full"));
    const int64_t taken = *qty;
    row.quantity -= *qty;
    // Erasing shifts the later rows down by one, which is why the answer carries the whole list
    // with new indexes.
    if (row.quantity <= 0) b.items.erase(b.items.begin() + static_cast<std::ptrdiff_t>(*index));
    _inventory.refresh(p, false);
    _ledger.commit({ &p }, true, [this, item, name, taken](Player& q, bool ok) {
        if (!ok) return _w.send(q, bank_denied("server_busy"));
        const Bank& bank = _ledger.bank(q);
        _w.send(q, Record { { "type", "bank_item_ok" },
                            { "dir", "withdraw" },
                            { "item", item },
                            { "item_name", name },
                            { "qty", taken },
                            { "bank_gold", bank.gold },
                            { "carried_gold", q.record.gold },
                            { "items", bank_items(bank) } });
    });
}

// ---- Transport ----

void NpcServices::on_npc_teleport(Player& p, const Record& msg, TimePoint now) {
    std::string region_id = rec::s(msg, "region_id");
    // The id is echoed in each denial, so an overlong one is emptied first.
    if (region_id.size() > 64) region_id.clear();
    if (!p.actions.take(now)) return _w.send(p, teleport_denied(region_id, "rate_limited"));
    if (p.hp <= 0) return _w.send(p, teleport_denied(region_id, "dead"));
    if (!near(p, TRANSPORTER)) return _w.send(p, teleport_denied(region_id, "no_npc_in_range"));
    const Region* r = _tables->region(region_id);
    if (!r) return _w.send(p, teleport_denied(region_id, "unknown_region"));
    if (p.record.level < r->tier.min_level) return _w.send(p, teleport_denied(region_id, "level_too_low"));
    // A negative fare becomes 0, so travelling can be free but never pays the traveller.
    const int64_t cost = std::clamp<int64_t>(r->tier.cost, 0, MAX_PRICE);
    if (p.record.gold < cost) return _w.send(p, teleport_denied(region_id, "insufficient_gold"));
    if (in_combat(p, now)) return _w.send(p, teleport_denied(region_id, "combat_block"));
    Zone* z = _w.zone(vandor::world_floor_map_id(r->floor));
    if (!z) return _w.send(p, teleport_denied(region_id, "invalid_destination"));
    auto spot = z->passable_near(r->x, r->y, ARRIVAL_SEARCH);
    // The last test: a denial up to here has cost nothing and moved nobody.
    if (!spot) return _w.send(p, teleport_denied(region_id, "no_passable_tile"));
    p.record.gold -= cost;
    // The move is part of the act: the position the commit writes is the arrival, and a fare
    // that is not written takes the traveller back.
    Zone& from = *p.zone;
    // The starting tile must be read before relocate overwrites it.
    const int from_x = p.x, from_y = p.y;
    // The way back is found by ticket and not by pointer, because the player may be gone when it
    // is needed. The old zone is held by reference and so must outlive the commit.
    const uint64_t ticket = p.ticket;
    _movement.relocate(p, *z, spot->first, spot->second);
    _ledger.commit(
        { &p }, false,
        [this, region_id, cost](Player& q, bool ok) {
            if (!ok) return _w.send(q, teleport_denied(region_id, "server_busy"));
            _w.send(q, Record { { "type", "gold_correction" }, { "gold", q.record.gold } });
            _w.send(q, Record { { "type", "teleport_ok" }, { "region_id", region_id }, { "cost", cost } });
        },
        {},
        [this, ticket, &from, from_x, from_y] {
            // Finds nobody when the player has left, and then there is nobody to move.
            if (Player* q = _w.player(ticket)) _movement.relocate(*q, from, from_x, from_y);
        });
}

// ---- Chat commands ----

bool NpcServices::on_chat_command(Player& p, const Record& msg, TimePoint now) {
    const std::string line = rec::s(msg, "message");
    // The command must be followed by a space or the end of the line: "/bug" and "/bug text"
    // match, "/bugs" does not.
    auto word = [&](std::string_view cmd) {
        return line.size() >= cmd.size() && line.compare(0, cmd.size(), cmd) == 0 &&
               (line.size() == cmd.size() || line[cmd.size()] == ' ');
    };
    if (word("/templo")) {
        // Going to the temple draws on the same allowance as the NPC actions, while a bug report
        // below draws on the chat's.
        if (!p.actions.take(now)) {
            notice(p, "Aguarde um instante.");
            return true;
        }
        if (in_combat(p, now)) {
            notice(p, COMBAT_BLOCK_TEXT);
            return true;
        }
        const Place& home = _w.content->respawn;
        Zone* z = _w.zone(home.map_id);
        auto spot = z ? z->passable_near(home.x, home.y, ARRIVAL_SEARCH) : std::nullopt;
        if (!spot) {
            notice(p, "O templo não pode ser alcançado agora.");
            return true;
        }
        _movement.relocate(p, *z, spot->first, spot->second);
        notice(p, "Você voltou ao templo.");
        return true;
    }
    if (word("/bug")) {
        std::string text = line.size() > 5 ? line.substr(5) : std::string();
        // With nothing but spaces the search returns npos, and the erase then empties the text.
        text.erase(0, text.find_first_not_of(' '));
        if (text.empty()) {
            notice(p, "Use /bug seguido da descrição do problema.");
            return true;
        }
        // Asked after the test for empty text, so a bare "/bug" that only brings up the hint costs
        // no chat allowance.
        if (!p.chat.take(now)) {
            notice(p, "Você está enviando mensagens rápido demais.");
            return true;
        }
        // The limit counts bytes, and in UTF-8 a cut can fall inside a character. Trailing
        // continuation bytes go first, then the lead byte they belonged to. If "ã" (C3 A3) is cut
        // after C3, only the lead byte is dropped; if it ends exactly at the limit, it is dropped
        // whole.
        if (text.size() > MAX_BUG_TEXT) {
            text.resize(MAX_BUG_TEXT);
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back(); // no half character at the cut
            if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
        }
        _w.store.add_bug_report(p.id, std::move(text));
        notice(p, "Obrigado! Seu relato de bug foi registrado.");
        return true;
    }
    return false;
}

} // namespace server::world
