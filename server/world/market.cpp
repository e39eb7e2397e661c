/*
 * Runs a player market of sell offers and buy orders whose goods or gold are taken from the owner
 * when the listing is posted. A request passes admit, is checked against the book and the player's
 * holdings, changes memory at once, and goes to the ledger as one commit whose callback sends the
 * answer. _listings owns the listings, while _books and _active are indexes over them that index
 * and unindex must keep in step. Since memory runs ahead of the database, acts that change the
 * book carry an undo, captured before the listing is changed.
 */
#include "server/world/market.hpp"

#include "engine/core/utf8.hpp"
#include "server/char_save.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>

namespace server::world {
namespace {

namespace rec = engine::rec;

// One percent rounded down, but at least 1 gold: a total of 50 costs 1, a total of 250 costs 2.
int64_t listing_fee(int64_t total) { return std::max<int64_t>(1, total / 100); }
// Five percent rounded down with no minimum: 250 gives 12, and a total below 20 gives 0.
int64_t sale_fee(int64_t total) { return total * 5 / 100; }

} // namespace

Market::Market(WorldState& w, Ledger& ledger, Inventory& inventory)
    : clock([] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    })
    , _w(w)
    , _ledger(ledger)
    , _inventory(inventory) {}

// Listings go through add_listing, so the books, the counts per owner and the next id are rebuilt
// from them. Trades keep the order the store gives, and tick relies on the oldest being in front.
void Market::load() {
    MarketSnapshot s = _w.store.load_market();
    for (MarketListing& l : s.listings)
        add_listing(std::move(l));
    for (MarketTrade& t : s.trades)
        _trades[t.item_name].push_back(std::move(t));
    for (auto& [id, request] : s.requests)
        _requests.insert(fmt::format("{}:{}", id, request));
}

void Market::add_listing(MarketListing l) {
    // Keeps new ids above those seen: after loading 3 and 9 the next is 10. Putting an old listing
    // back during an undo does not lower the counter.
    _next_id = std::max(_next_id, l.id + 1);
    index(l);
    _listings[l.id] = std::move(l);
}

void Market::index(const MarketListing& l) {
    auto [it, made] = _books.try_emplace(l.item_name);
    Book& b = it->second;
    if (made) b.folded_name = engine::utf8::fold_case(l.item_name);
    // Both sets are read from begin(). Negating the price puts the dearest buy order first: 10 and
    // 12 are stored as -10 and -12, and -12 sorts ahead. At equal prices the lower id comes first.
    if (l.side == "sell")
        b.sell.insert({ l.price, l.id });
    else
        b.buy.insert({ -l.price, l.id });
    ++_active[l.owner];
}

// Must get the listing with the price it was indexed under, as the price is part of the key.
// Erasing from both sides needs no check of the side, because a key that is absent is ignored. An
// emptied book stays in _books, and search skips it.
void Market::unindex(const MarketListing& l) {
    auto it = _books.find(l.item_name);
    if (it != _books.end()) {
        it->second.sell.erase({ l.price, l.id });
        it->second.buy.erase({ -l.price, l.id });
    }
    if (auto a = _active.find(l.owner); a != _active.end() && a->second > 0 && --a->second == 0)
        _active.erase(a);
}

Player* Market::online(int64_t character_id) {
    auto it = _w.by_character.find(character_id);
    return it == _w.by_character.end() ? nullptr : it->second;
}

Record Market::listing_record(const MarketListing& l) const {
    return Record { { "id", l.id },
                    { "side", l.side },
                    { "item_name", l.item_name },
                    { "quantity", l.quantity },
                    { "price_per_unit", l.price },
                    { "total_price", l.price * l.quantity },
                    { "seller_name", l.owner_name },
                    { "expires_at", l.expires_at } };
}

Record Market::mine(const Player& p) const {
    Record out = Record::array();
    for (const auto& [id, l] : _listings)
        if (l.owner == p.id) out.push_back(listing_record(l));
    return out;
}

// An empty name part matches every book, and a side other than "buy" or "sell" shows both. Page 3
// of 20 needs the first 60 results, and these could come from a single item or side, so up to 60
// are gathered from each book and each side before the merge. price_stats covers the matching
// items that have listings, not just those on the page.
Record Market::search(std::string_view name_part, std::string_view side, size_t page,
                      size_t page_size) const {
    const std::string needle = engine::utf8::fold_case(name_part);
    page_size = std::clamp<size_t>(page_size, 1, PAGE_SIZE);
    page = std::clamp<size_t>(page, 1, 100000);
    // The best few of each matching item, merged: sell offers cheapest first, then buy orders
    // dearest first.
    const size_t want = page * page_size;
    std::vector<std::pair<int64_t, int64_t>> sells, buys;
    Record stats = Record::object();
    for (const auto& [name, book] : _books) {
        if (!needle.empty() && book.folded_name.find(needle) == std::string::npos) continue;
        if (book.sell.empty() && book.buy.empty()) continue;
        size_t n = 0;
        if (side != "buy")
            for (auto it = book.sell.begin(); it != book.sell.end() && n < want; ++it, ++n)
                sells.push_back(*it);
        n = 0;
        if (side != "sell")
            for (auto it = book.buy.begin(); it != book.buy.end() && n < want; ++it, ++n)
                buys.push_back(*it);
        if (auto t = _trades.find(name); t != _trades.end() && !t->second.empty()) {
            // The average is weighted by units and rounded down: 10 units at 5 and 30 at 9 make
            // 320 gold over 40 units, so 8.
            int64_t units = 0, gold = 0;
            for (const MarketTrade& tr : t->second) {
                units += tr.quantity;
                gold += tr.price * tr.quantity;
            }
            if (units > 0) stats[name] = Record { { "avg_7d", gold / units } };
        }
    }
    // Only the first `want` of each side are ever shown.
    auto best = [want](std::vector<std::pair<int64_t, int64_t>>& v) {
        const size_t n = std::min(want, v.size());
        std::partial_sort(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
        v.resize(n);
    };
    best(sells);
    best(buys);
    std::vector<int64_t> ids;
    for (auto& [k, id] : sells)
        ids.push_back(id);
    for (auto& [k, id] : buys)
        ids.push_back(id);
    Record listings = Record::array();
    // Sells come before buys in ids, so a page can end the one and begin the other. A page past
    // the end gives an empty list.
    for (size_t i = (page - 1) * page_size; i < ids.size() && listings.size() < page_size; ++i)
        listings.push_back(listing_record(_listings.at(ids[i])));
    return Record { { "type", "market_search_result" },
                    { "listings", std::move(listings) },
                    { "price_stats", std::move(stats) } };
}

// Leaves the request id in `id` for the caller's later answers. The id is not recorded here but in
// acted_on, so a request refused by a later check may be sent again under the same id.
bool Market::admit(Player& p, const Record& msg, TimePoint now, std::string& id) {
    id = rec::s(msg, "request_id");
    // The budget is made at the player's first request and kept afterwards. Searches draw on the
    // same one.
    auto [rate, fresh] = _rates.try_emplace(p.id, RateBudget { 8, 4 });
    if (!rate->second.take(now)) {
        refuse(p, id.size() <= MAX_REQUEST_ID ? id : std::string(), "rate_limited");
        return false;
    }
    if (id.empty() || id.size() > MAX_REQUEST_ID) {
        refuse(p, std::string(), "bad_request");
        return false;
    }
    // The key starts with the character's id, so two players may use the same request id without
    // clashing.
    if (_requests.count(fmt::format("{}:{}", p.id, id))) {
        refuse(p, id, "duplicate_request");
        return false;
    }
    return true;
}

void Market::refuse(Player& p, const std::string& request_id, std::string_view error) {
    _w.send(p, Record { { "type", "market_result" },
                        { "ok", false },
                        { "error", std::string(error) },
                        { "request_id", request_id } });
}

// Called from commit callbacks, so a success is reported once the act is written, not when memory
// changed.
void Market::answer(Player& p, const std::string& request_id, Record data) {
    _w.send(p, Record { { "type", "market_result" },
                        { "ok", true },
                        { "error", "" },
                        { "request_id", request_id },
                        { "data", std::move(data) } });
}

void Market::notify(Player& p, std::string_view kind, const std::string& message, Record payload) {
    _w.send(p, Record { { "type", "notification_push" },
                        { "kind", std::string(kind) },
                        { "message", message },
                        { "payload", std::move(payload) } });
}

// Tries the backpack first and falls back to the bank when the item is too heavy or no row is
// free. On "bank" the caller must commit with with_bank set, or the goods stay in memory and are
// not written. Bank goods join the first row of the same name, whatever the item type.
std::string Market::deliver(Player& p, const std::string& name, int64_t qty) {
    Record item = _ledger.item_record(name, qty, Record::object());
    if (_inventory.can_carry(p, item) && _inventory.grant(p, item)) {
        _inventory.refresh(p, false);
        return "inventory";
    }
    Bank& b = _ledger.bank(p);
    auto same = std::find_if(b.items.begin(), b.items.end(),
                             [&](const InventoryRow& r) { return r.item_name == name; });
    if (same != b.items.end()) {
        same->quantity += qty;
    } else {
        InventoryRow row;
        row.slot = "bank";
        row.item_name = name;
        row.quantity = qty;
        row.item_data = _ledger.item_record(name, 1, Record::object());
        // The row's own quantity is the count; a second one inside the item data would go stale as
        // the stack grows.
        row.item_data.erase("quantity");
        b.items.push_back(std::move(row));
    }
    return "bank";
}

// ---- Requests ----

bool Market::admit_posting(Player& p, const Record& msg, TimePoint now, std::string& id) {
    if (!admit(p, msg, now, id)) return false;
    // _active counts sell offers and buy orders together, so both share the one limit.
    const char* error = new_trader(p, now)            ? "quarantine"
                        : _active[p.id] >= MAX_ACTIVE ? "too_many_active"
                                                      : nullptr;
    if (error) refuse(p, id, error);
    return !error;
}

// Catches a client whose view of the backpack is out of date: if it names slot 4 for a potion and
// slot 4 now holds a sword, the request is refused. A missing or malformed index or an empty slot
// passes, since callers then take the units by name, not by slot.
bool Market::slot_holds_another(const Player& p, const Record& msg, std::string_view name) {
    const auto index = whole_number(msg, "slot_index", -1);
    if (!index) return false;
    for (const InventoryRow& r : p.record.inventory)
        if (r.slot == "backpack" && r.slot_index == *index && r.item_name != name) return true;
    return false;
}

// Called once the checks have passed. The id goes into memory at once, so a repeat is refused
// while the write is under way, and into the act, so that it is stored in the same transaction.
void Market::acted_on(const Player& p, const std::string& request_id, MarketChanges& ch) {
    ch.requests.push_back({ p.id, request_id });
    _requests.insert(fmt::format("{}:{}", p.id, request_id));
}

// Of 10 units, a fill of 4 leaves 6 and stores the listing again; a fill of 10 removes it. In the
// second case both `it` and references to the listing are dead afterwards, so callers copy the
// name and owner first. qty must lie between 1 and the listing's quantity. As total is price times
// qty, the division gives back the unit price.
void Market::fill(std::map<int64_t, MarketListing>::iterator it, int64_t qty, int64_t total,
                  MarketChanges& ch) {
    MarketListing& l = it->second;
    ch.trades.push_back({ l.item_name, total / qty, qty, now_s() });
    _trades[l.item_name].push_back(ch.trades.back());
    l.quantity -= qty;
    if (l.quantity > 0) return ch.upsert.push_back(l);
    unindex(l);
    ch.remove.push_back(l.id);
    _listings.erase(it);
}

void Market::on_open(Player& p, const Record&, TimePoint) {
    _w.send(p, Record { { "type", "market_open_result" },
                        { "my_listings", mine(p) },
                        { "current_gold", p.record.gold } });
}

void Market::on_search(Player& p, const Record& msg, TimePoint now) {
    auto [rate, fresh] = _rates.try_emplace(p.id, RateBudget { 8, 4 });
    if (!rate->second.take(now)) return _w.refuse(p, "market", "too many searches");
    std::string name = rec::s(msg, "item_name");
    if (name.size() > save_limits::MAX_ITEM_NAME) name.resize(save_limits::MAX_ITEM_NAME);
    const std::string side = rec::s(msg, "side");
    // Clamped while still signed: a negative page cast to size_t would become a huge number.
    const int64_t page = std::clamp<int64_t>(rec::i(msg, "page", 1), 1, 100000);
    const int64_t size = std::clamp<int64_t>(rec::i(msg, "page_size", PAGE_SIZE), 1, PAGE_SIZE);
    _w.send(p, search(name, side, static_cast<size_t>(page), static_cast<size_t>(size)));
}

void Market::on_my_listings(Player& p, const Record&, TimePoint) {
    _w.send(p, Record { { "type", "market_my_listings_result" }, { "listings", mine(p) } });
}

// For 3 units at 100 the buyer pays 300, the fee is 15 and the seller receives 285. The buyer's
// payment, the goods, the seller's gold or claim and the reduced listing go into one commit.
void Market::on_instant_buy(Player& p, const Record& msg, TimePoint now) {
    std::string rid;
    if (!admit(p, msg, now, rid)) return;
    auto it = _listings.find(rec::i(msg, "listing_id", 0));
    if (it == _listings.end() || it->second.side != "sell") return refuse(p, rid, "listing_gone");
    MarketListing& l = it->second;
    if (l.owner == p.id) return refuse(p, rid, "buy_own_listing");
    const auto qty = whole_number(msg, "quantity", 1);
    if (!qty || *qty < 1) return refuse(p, rid, "quantity_invalid");
    if (*qty > l.quantity) return refuse(p, rid, "insufficient_qty");
    // The quantity is checked against the listing first, so the product cannot exceed the
    // listing's own total.
    const int64_t total = l.price * *qty;
    if (p.record.gold < total) return refuse(p, rid, "insufficient_gold");

    MarketChanges ch;
    acted_on(p, rid, ch);
    Undo undo = undo_request(p, rid);
    // Copies the listing while it still has its full quantity; after fill there would be nothing
    // left to restore from.
    undo.push_back(undo_fill(l, true));
    p.record.gold -= total;
    const std::string delivery = deliver(p, l.item_name, *qty);
    const int64_t proceeds = total - sale_fee(total);
    const std::string item = l.item_name;
    const int64_t seller_id = l.owner;
    fill(it, *qty, total, ch);
    const std::string message =
        fmt::format("Você vendeu {} x{} por {} gold (após a taxa de 5%).", item, *qty, proceeds);
    std::vector<Player*> touched { &p };
    Player* seller = online(seller_id);
    if (seller) {
        seller->record.gold = std::min(Ledger::MAX_GOLD, seller->record.gold + proceeds);
        touched.push_back(seller);
    } else {
        // A seller who is away has no record in memory to pay into, so the gold waits as a claim,
        // written in the same transaction as the sale.
        ch.claims.push_back({ seller_id, proceeds, {}, message });
    }
    // Kept by value for the answer, because other acts may change the buyer's gold before the
    // commit is answered.
    const int64_t gold_after = p.record.gold;
    // A ticket instead of the pointer: the seller may leave before the commit, and the callback
    // looks it up again.
    const uint64_t seller_ticket = seller ? seller->ticket : 0;
    _ledger.commit(
        touched, delivery == "bank",
        [this, rid, delivery, gold_after, seller_ticket, message, item, q = *qty](Player& buyer, bool ok) {
            if (!ok) return refuse(buyer, rid, "server_busy");
            answer(
                buyer, rid,
                Record { { "transaction", { { "delivery", delivery } } }, { "current_gold", gold_after } });
            if (delivery == "bank")
                notify(buyer, "market_bank",
                       fmt::format("{} x{} foi para o seu banco (sem capacidade).", item, q),
                       Record::object());
            if (Player* s = seller_ticket ? _w.player(seller_ticket) : nullptr) {
                notify(*s, "market_sold", message, Record { { "item_name", item }, { "quantity", q } });
                // The item list is empty because the seller gets gold alone; the message serves to
                // bring the new amount.
                _w.send(*s, Record { { "type", "market_auto_deliver" },
                                     { "claim", { { "items", Record::array() } } },
                                     { "current_gold", s->record.gold } });
            }
        },
        std::move(ch), all_of(std::move(undo)));
}

// The mirror of on_instant_buy, except that the buyer's gold was already taken when the order was
// posted, so it is not checked or charged here. The seller takes the order's price less 5 percent:
// 2 units at 50 bring 95.
void Market::on_instant_sell(Player& p, const Record& msg, TimePoint now) {
    std::string rid;
    if (!admit(p, msg, now, rid)) return;
    auto it = _listings.find(rec::i(msg, "buy_order_id", 0));
    if (it == _listings.end() || it->second.side != "buy") return refuse(p, rid, "listing_gone");
    MarketListing& l = it->second;
    if (l.owner == p.id) return refuse(p, rid, "buy_own_listing");
    if (rec::s(msg, "slot", "backpack") != "backpack") return refuse(p, rid, "item_equipped");
    const std::string expected = rec::s(msg, "expected_item_name");
    if (expected != l.item_name) return refuse(p, rid, "item_mismatch");
    if (slot_holds_another(p, msg, expected)) return refuse(p, rid, "item_mismatch");
    const auto qty = whole_number(msg, "quantity", 1);
    if (!qty || *qty < 1) return refuse(p, rid, "quantity_invalid");
    if (*qty > l.quantity) return refuse(p, rid, "insufficient_qty");
    // Checked before anything changes, so the take below cannot come up short.
    if (Ledger::carried(p.record, expected) < *qty) return refuse(p, rid, "not_found");

    MarketChanges ch;
    acted_on(p, rid, ch);
    Undo undo = undo_request(p, rid);
    undo.push_back(undo_fill(l, true));
    Ledger::take(p.record, expected, *qty, Ledger::From::First);
    const int64_t total = l.price * *qty;
    const int64_t proceeds = total - sale_fee(total);
    p.record.gold = std::min(Ledger::MAX_GOLD, p.record.gold + proceeds);
    _inventory.refresh(p, false);
    const int64_t buyer_id = l.owner;
    const std::string item = l.item_name;
    fill(it, *qty, total, ch);
    const std::string message = fmt::format("Sua ordem de compra recebeu {} x{}.", item, *qty);
    std::vector<Player*> touched { &p };
    Player* buyer = online(buyer_id);
    std::string delivery;
    if (buyer) {
        delivery = deliver(*buyer, item, *qty);
        touched.push_back(buyer);
    } else {
        // For a buyer who is away the goods wait as a claim with 0 gold.
        ch.claims.push_back({ buyer_id, 0, { { item, *qty } }, message });
    }
    const int64_t gold_after = p.record.gold;
    const uint64_t buyer_ticket = buyer ? buyer->ticket : 0;
    // with_bank covers everyone touched: when the buyer's goods go to the bank, the seller's bank
    // is read and written along with it.
    _ledger.commit(
        touched, delivery == "bank",
        [this, rid, gold_after, buyer_ticket, delivery, message, item, q = *qty](Player& seller, bool ok) {
            if (!ok) return refuse(seller, rid, "server_busy");
            answer(seller, rid, Record { { "current_gold", gold_after } });
            if (Player* b = buyer_ticket ? _w.player(buyer_ticket) : nullptr) {
                notify(*b, "market_bought",
                       delivery == "bank" ? message + " Foi para o seu banco (sem capacidade)." : message,
                       Record { { "item_name", item }, { "quantity", q } });
                // Goods reach the client once: in the bank they are not also handed over.
                Record items = Record::array();
                if (delivery == "inventory") items.push_back({ { "name", item }, { "quantity", q } });
                _w.send(*b, Record { { "type", "market_auto_deliver" },
                                     { "claim", { { "items", items } } },
                                     { "current_gold", b->record.gold } });
            }
        },
        std::move(ch), all_of(std::move(undo)));
}

// The units leave the backpack now, so the listing holds them and a later buyer needs nothing from
// the seller. The fee is paid at posting and does not come back when the offer is cancelled or
// expires.
void Market::on_list_sell(Player& p, const Record& msg, TimePoint now) {
    std::string rid;
    if (!admit_posting(p, msg, now, rid)) return;
    if (rec::s(msg, "slot", "backpack") != "backpack") return refuse(p, rid, "item_equipped");
    const std::string name = rec::s(msg, "expected_item_name");
    if (name.empty() || name.size() > save_limits::MAX_ITEM_NAME || !_w.content->item_by_name(name))
        return refuse(p, rid, "item_not_listable");
    if (slot_holds_another(p, msg, name)) return refuse(p, rid, "item_mismatch");
    const auto qty = whole_number(msg, "quantity", 1);
    if (!qty || *qty < 1 || *qty > MAX_UNITS) return refuse(p, rid, "quantity_invalid");
    const auto price = whole_number(msg, "price_per_unit", 0);
    if (!price || *price < 1 || *price > MAX_PRICE) return refuse(p, rid, "price_out_of_range");
    if (Ledger::carried(p.record, name) < *qty) return refuse(p, rid, "not_found");
    // 20 units at 50 make 1000, so the fee is 10. It must be in hand already, as it is not taken
    // from the later sale.
    const int64_t fee = listing_fee(*qty * *price);
    if (p.record.gold < fee) return refuse(p, rid, "insufficient_gold");

    MarketChanges ch;
    acted_on(p, rid, ch);
    Ledger::take(p.record, name, *qty, Ledger::From::First);
    p.record.gold -= fee;
    _inventory.refresh(p, false);
    post(p, rid,
         MarketListing { _next_id++, "sell", p.id, p.name(), name, *qty, *price, now_s() + LIFETIME_S },
         std::move(ch));
}

void Market::on_post_buy_order(Player& p, const Record& msg, TimePoint now) {
    std::string rid;
    if (!admit_posting(p, msg, now, rid)) return;
    std::string name = rec::s(msg, "item_name");
    // For a name made of spaces the first erase clears it. The second then finds nothing, and npos
    // + 1 wraps to 0, which erases nothing from the empty text.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    const ItemInfo* info =
        name.size() <= save_limits::MAX_ITEM_NAME ? _w.content->item_by_name(name) : nullptr;
    if (!info) return refuse(p, rid, "item_not_listable");
    // An order names no more than the item, so it is limited to types that stack.
    if (is_equipment_type(info->config.type)) return refuse(p, rid, "item_not_generic");
    const auto qty = whole_number(msg, "quantity", 1);
    if (!qty || *qty < 1 || *qty > MAX_UNITS) return refuse(p, rid, "quantity_invalid");
    const auto price = whole_number(msg, "price_per_unit", 0);
    if (!price || *price < 1 || *price > MAX_PRICE) return refuse(p, rid, "price_out_of_range");
    const int64_t total = *qty * *price;
    // The whole purchase is paid in advance: 10 units at 30 reserve 300 plus a fee of 3.
    // Cancelling returns the 300 at most, not the fee.
    const int64_t reserved = total + listing_fee(total);
    if (p.record.gold < reserved) return refuse(p, rid, "insufficient_gold");

    MarketChanges ch;
    acted_on(p, rid, ch);
    p.record.gold -= reserved;
    post(p, rid,
         MarketListing { _next_id++, "buy", p.id, p.name(), name, *qty, *price, now_s() + LIFETIME_S },
         std::move(ch));
}

// The caller has already taken the goods or gold from p. The listing can be found and traded
// before the commit. The undo covers the book and the request id, while the player's gold and rows
// are put back by the ledger.
void Market::post(Player& p, const std::string& rid, MarketListing l, MarketChanges ch) {
    ch.upsert.push_back(l);
    add_listing(l);
    Undo undo = undo_request(p, rid);
    undo.push_back([this, id = l.id] { drop_listing(id); });
    const int64_t gold_after = p.record.gold;
    _ledger.commit(
        { &p }, false,
        [this, rid, gold_after](Player& q, bool ok) {
            if (!ok) return refuse(q, rid, "server_busy");
            answer(q, rid, Record { { "current_gold", gold_after } });
        },
        std::move(ch), all_of(std::move(undo)));
}

// Returns what is left, not what was posted: a buy order for 10 at 30 with 4 filled gives back 180
// gold. The listing must already be out of the book. claim_items receives just the goods that
// reached the backpack, and used_bank tells the caller to commit the banks too.
void Market::give_back(const MarketListing& l, MarketChanges& ch, std::vector<Player*>& touched,
                       Record& claim_items, bool& used_bank) {
    Player* owner = online(l.owner);
    if (!owner) {
        if (l.side == "sell")
            ch.claims.push_back({ l.owner,
                                  0,
                                  { { l.item_name, l.quantity } },
                                  fmt::format("Sua oferta de {} terminou; {} un. voltaram para você.",
                                              l.item_name, l.quantity) });
        else
            ch.claims.push_back(
                { l.owner,
                  l.price * l.quantity,
                  {},
                  fmt::format("Sua ordem de compra de {} terminou; {} gold voltaram para você.", l.item_name,
                              l.price * l.quantity) });
        return;
    }
    if (l.side == "sell") {
        if (deliver(*owner, l.item_name, l.quantity) == "inventory")
            claim_items.push_back({ { "name", l.item_name }, { "quantity", l.quantity } });
        else
            used_bank = true;
    } else {
        owner->record.gold = std::min(Ledger::MAX_GOLD, owner->record.gold + l.price * l.quantity);
    }
    // On a cancel the owner is in the list already; on an expiry it is added here.
    if (std::find(touched.begin(), touched.end(), owner) == touched.end()) touched.push_back(owner);
}

void Market::on_cancel(Player& p, const Record& msg, TimePoint now) {
    std::string rid;
    if (!admit(p, msg, now, rid)) return;
    auto it = _listings.find(rec::i(msg, "listing_id", 0));
    if (it == _listings.end()) return refuse(p, rid, "listing_gone");
    if (it->second.owner != p.id) return refuse(p, rid, "not_owner");
    MarketChanges ch;
    acted_on(p, rid, ch);
    // A copy, because the erase below destroys the listing while its contents are still needed.
    const MarketListing l = it->second;
    Undo undo = undo_request(p, rid);
    undo.push_back(undo_fill(l, false));
    unindex(l);
    _listings.erase(it);
    ch.remove.push_back(l.id);
    std::vector<Player*> touched { &p };
    Record items = Record::array();
    bool used_bank = false;
    give_back(l, ch, touched, items, used_bank);
    const int64_t gold_after = p.record.gold;
    _ledger.commit(
        touched, used_bank,
        [this, rid, gold_after, items](Player& q, bool ok) {
            if (!ok) return refuse(q, rid, "server_busy");
            answer(q, rid, Record { { "current_gold", gold_after }, { "claim", { { "items", items } } } });
        },
        std::move(ch), all_of(std::move(undo)));
}

void Market::tick(TimePoint) {
    const int64_t t = now_s();
    if (t < _next_sweep) return;
    _next_sweep = t + 5;
    // Trades older than a week leave the averages.
    for (auto& [name, trades] : _trades)
        while (!trades.empty() && trades.front().at < t - LIFETIME_S)
            trades.pop_front();
    // Collected first, since erasing from _listings inside the loop would invalidate the iterator.
    std::vector<int64_t> expired;
    for (const auto& [id, l] : _listings)
        if (l.expires_at <= t) expired.push_back(id);
    for (int64_t id : expired) {
        const MarketListing l = _listings.at(id);
        unindex(l);
        _listings.erase(id);
        MarketChanges ch;
        ch.remove.push_back(id);
        std::vector<Player*> touched;
        Record items = Record::array();
        bool used_bank = false;
        give_back(l, ch, touched, items, used_bank);
        const std::string message = fmt::format("Sua oferta de {} expirou e voltou para você.", l.item_name);
        // With the owner away, touched is empty: the removal and the claim are still written, but
        // the callback has no player to run for. If the write fails, the undo puts the listing
        // back with its old expiry time, so a later sweep tries again.
        _ledger.commit(
            touched, used_bank,
            [this, message, items](Player& q, bool ok) {
                if (!ok) return;
                notify(q, "market_expired", message, Record::object());
                _w.send(q, Record { { "type", "market_auto_deliver" },
                                    { "claim", { { "items", items } } },
                                    { "current_gold", q.record.gold } });
            },
            std::move(ch), undo_fill(l, false));
    }
}

void Market::on_enter(Player& p) {
    // Claims still being written (stored for it while it was away, or taken by its last entry)
    // are read once they are on disk: never paid twice, never dropped unpaid.
    const uint64_t ticket = p.ticket;
    _ledger.when_claims_written(p.id, [this, ticket] {
        if (Player* q = _w.player(ticket)) deliver_claims(*q);
    });
}

// Everything waiting is delivered in one act that also marks the claims as taken, so the goods and
// the removal of their claims are written together or not at all. Goods that do not fit the
// backpack go to the bank, and gold stops at MAX_GOLD.
void Market::deliver_claims(Player& p) {
    std::vector<MarketClaim> claims = _w.store.load_claims(p.id);
    if (claims.empty()) return;
    MarketChanges ch;
    Record notes = Record::array();
    bool used_bank = false;
    Record items = Record::array();
    for (const MarketClaim& c : claims) {
        ch.claims_taken.emplace_back(p.id, c.id);
        p.record.gold = std::min(Ledger::MAX_GOLD, p.record.gold + std::max<int64_t>(0, c.gold));
        for (const auto& [name, qty] : c.items) {
            if (name.empty() || qty <= 0) continue;
            if (deliver(p, name, qty) == "bank")
                used_bank = true;
            else
                items.push_back({ { "name", name }, { "quantity", qty } });
        }
        if (!c.message.empty()) notes.push_back({ { "message", c.message } });
    }
    // deliver refreshes after a backpack grant; this one also covers claims that brought gold or
    // bank goods alone.
    _inventory.refresh(p, false);
    // No undo is passed because the book did not change. After a failed write the ledger restores
    // the player, and the claims, still stored, are found again at a later entry.
    _ledger.commit(
        { &p }, used_bank,
        [this, notes, items](Player& q, bool ok) {
            if (!ok) return;
            // The world_enter already went out: what came is handed over like a delivery.
            _w.send(q, Record { { "type", "market_auto_deliver" },
                                { "claim", { { "items", items } } },
                                { "current_gold", q.record.gold } });
            if (!notes.empty())
                _w.send(q, Record { { "type", "notification_backlog" }, { "notifications", notes } });
        },
        std::move(ch));
}

// ---- Undoing an act that was not written ----

std::function<void()> Market::all_of(Undo steps) {
    // Last step first, the reverse of how the act was made, as roll_back does with whole acts.
    return [steps = std::move(steps)] {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            (*it)();
    };
}

Market::Undo Market::undo_request(const Player& p, const std::string& request_id) {
    // The key is built now, because the player may be gone when the undo runs.
    return { [this, key = fmt::format("{}:{}", p.id, request_id)] { _requests.erase(key); } };
}

// Replaces whatever the act left of the listing with the copy taken before it. If one act took 10
// down to 6 and a second took the 6, undoing the second puts 6 back, and undoing the first drops
// those 6 and puts back 10. Dropping first keeps the owner's count right, since add_listing raises
// it again. `traded` is false for cancels and expiries, which record no trade.
std::function<void()> Market::undo_fill(const MarketListing& before, bool traded) {
    return [this, before, traded] {
        drop_listing(before.id);
        add_listing(before);
        // Undone last first, so the newest trade of the item is the act's own.
        if (auto t = _trades.find(before.item_name); traded && t != _trades.end() && !t->second.empty())
            t->second.pop_back();
    };
}

void Market::drop_listing(int64_t id) {
    auto it = _listings.find(id);
    // A listing that was filled completely is already gone, and undo_fill still calls this before
    // putting it back.
    if (it == _listings.end()) return;
    unindex(it->second);
    _listings.erase(it);
}

} // namespace server::world
