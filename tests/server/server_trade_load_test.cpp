// 100 clients trading at once for a bounded few seconds over real sockets: half at the
// shopkeeper (shop and market), half at the banker (bank and market). Nothing unexpected is
// answered, and afterwards the database's gold and the units of the traded item add up with
// what the shop paid and took and the market's fees.
#include "server_services_test_base.hpp"

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace worldnet;
using engine::rec::i;
using engine::rec::s;

constexpr int CLIENTS = 100;
// Every character starts with the same gold and units, so the totals to be conserved are 500000
// gold and 2000 units.
constexpr int64_t GOLD = 5000, UNITS = 20, PRICE = 100;
// Checked only between rounds, so a client finishes the exchange it is in and may run a little
// longer.
constexpr auto RUN_FOR = 3s;

std::string address_of(int k) { return "127.0.3." + std::to_string(1 + k); }

// Each player thread writes only its own tally, so the fields need no lock; they are summed after
// the threads are joined. The shop and fee fields record what enters or leaves the players' total.
// Bank moves and the price paid between players stay inside that total and are not recorded.
struct Tally {
    int64_t shop_paid { 0 };    // gold the shop took
    int64_t shop_gave { 0 };    // gold the shop paid
    int64_t units_bought { 0 }; // from the shop
    int64_t units_sold { 0 };   // to the shop
    int64_t fees { 0 };
    int64_t answers { 0 };
    int64_t searches { 0 }; // answered
    std::vector<std::string> unexpected;
};

// Refusals a busy market and a moving wallet may give; anything else is a fault.
bool expected_refusal(const std::string& code) {
    // Built once, even when many threads arrive together, and only read afterwards, so the players
    // can share it.
    static const std::set<std::string> ok = { "rate_limited",   "insufficient_gold", "insufficient_bank_gold",
                                              "item_not_found", "listing_gone",      "insufficient_qty",
                                              "not_found",      "too_many_active",   "buy_own_listing",
                                              "overweight",     "backpack_full" };
    return ok.count(code) != 0;
}

} // namespace

// Accounts are made first, then placed and given equal gold and potions in the database. Each
// player then sends one request at a time and books the server's answer in its tally. At the end
// the sums in the database must equal the starting totals corrected by those tallies. A new kind
// of request that creates or destroys gold or potions must be booked as well, or the last checks
// fail.
TEST_F(ServicesTest, AHundredClientsTradingConserveGoldAndUnits) {
    std::vector<Hero> heroes(CLIENTS);
    {
        std::vector<std::thread> makers;
        for (int t = 0; t < 8; ++t)
            makers.emplace_back([&, t] {
                // Eight threads share the work by stride: thread 3 makes clients 3, 11, 19 and so
                // on. No hero is touched by two threads, and the vector already has its full size,
                // so no lock is needed.
                for (int k = t; k < CLIENTS; k += 8) {
                    Hero& h = heroes[size_t(k)];
                    h.user = "troca" + std::to_string(k);
                    WsTestClient c;
                    c.bind_to(address_of(k));
                    // A failure only skips this hero; the check of the ids after the join reports
                    // it from the test's own thread.
                    if (!c.connect(fx.url()) || !testkit::register_account(c, h.user, "segredo1").ok)
                        continue;
                    auto we = testkit::create_character(c, "Troca " + std::to_string(k), "knight");
                    if (we) h.id = i(*we, "your_id");
                }
            });
        for (auto& t : makers)
            t.join();
    }
    std::vector<std::tuple<Hero*, std::string, int, int>> where;
    const auto shop = free_run("world_floor0", 0, SHOPKEEPER_X, SHOPKEEPER_Y + 1);
    const auto bank = free_run("world_floor0", 0, BANKER_X, BANKER_Y + 1);
    for (int k = 0; k < CLIENTS; ++k) {
        ASSERT_GT(heroes[size_t(k)].id, 0) << k;
        // Odd clients stand at the banker and even ones at the shopkeeper. The players' at_bank
        // uses the same parity and must keep matching it, or clients would ask the wrong keeper.
        const auto& at = k % 2 ? bank : shop;
        where.push_back({ &heroes[size_t(k)], "world_floor0", at.first, at.second });
    }
    place(where);
    // Without a WHERE the statements reach every character, replacing whatever gold it was created
    // with. That makes the starting sums exact. The potions go to slot_index 0, which the sell
    // offers name.
    with_db(heroes[0],
            { fmt::format("UPDATE characters SET level = 5, gold = {}", GOLD),
              fmt::format(
                  "INSERT INTO inventory_rows SELECT id, 0, 'backpack', 0, '{}', {}, '{{}}' FROM characters",
                  POTION, UNITS) });

    std::atomic<bool> go { true };
    // The server's clock runs five times as fast as the wall's, so the allowances refill.
    std::thread clock_runner([&] {
        while (go) {
            std::this_thread::sleep_for(20ms);
            clock.advance(100ms);
        }
    });
    // Sized in full before the threads start, because each keeps a reference to its element.
    std::vector<Tally> tallies(CLIENTS);
    std::vector<std::thread> players;
    for (int k = 0; k < CLIENTS; ++k)
        players.emplace_back([&, k] {
            Tally& t = tallies[size_t(k)];
            Hero& h = heroes[size_t(k)];
            // The connection belongs to the hero, not the thread, so it stays open after the
            // player is done and is closed further down.
            h.ws = std::make_unique<WsTestClient>();
            h.ws->bind_to(address_of(k));
            if (!h.ws->connect(fx.url()) || !testkit::login(*h.ws, h.user, "segredo1").ok) {
                // Problems are collected as text and turned into test failures after the join.
                t.unexpected.push_back("login");
                return;
            }
            h.ws->send(Record { { "type", "char_select" }, { "character_id", h.id } });
            if (!h.ws->recv_type("world_enter", 10s)) {
                t.unexpected.push_back("world_enter");
                return;
            }
            // Seeded with the client's number, so each client draws the same sequence of choices
            // in every run, though the threads still interleave differently.
            std::mt19937 rng { uint32_t(k) };
            const bool at_bank = k % 2;
            int64_t n = 0;
            const auto end = std::chrono::steady_clock::now() + RUN_FOR;
            while (std::chrono::steady_clock::now() < end) {
                // Unique across clients and rounds: the third round of client 7 has 7-3.
                const std::string rid = fmt::format("{}-{}", k, ++n);
                Record msg;
                std::vector<std::string_view> replies;
                // Six equal chances; the value 5 falls to the default branch, which searches and
                // buys.
                switch (rng() % 6) {
                case 0:
                    msg = at_bank ? Record { { "type", "bank_deposit_gold" }, { "amount", 10 } }
                                  : Record { { "type", "shop_buy" },
                                             { "npc_type", "shopkeeper" },
                                             { "item_name", POTION },
                                             { "qty", 1 } };
                    break;
                case 1:
                    msg = at_bank ? Record { { "type", "bank_withdraw_gold" }, { "amount", 10 } }
                                  : Record { { "type", "shop_sell" },
                                             { "npc_type", "shopkeeper" },
                                             { "item_name", POTION },
                                             { "qty", 1 } };
                    break;
                // For a client at the shop this only reads its own listings, which changes neither
                // gold nor units.
                case 2:
                    msg = at_bank ? Record { { "type", "bank_deposit_item" },
                                             { "item_name", POTION },
                                             { "qty", 1 } }
                                  : Record { { "type", "market_my_listings" } };
                    break;
                case 3:
                    msg = at_bank ? Record { { "type", "bank_withdraw_item" },
                                             { "bank_index", 0 },
                                             { "item_name", POTION },
                                             { "qty", 1 } }
                                  : Record { { "type", "market_open" } };
                    break;
                case 4:
                    // One unit at the common PRICE. Since every offer costs the same, the fee of
                    // any later purchase is known without looking at the listing.
                    msg = Record { { "type", "market_list_sell" },   { "request_id", rid },
                                   { "slot", "backpack" },           { "slot_index", 0 },
                                   { "expected_item_name", POTION }, { "quantity", 1 },
                                   { "price_per_unit", PRICE } };
                    break;
                default: {
                    // Buy the cheapest offer someone else has.
                    h.ws->send(
                        Record { { "type", "market_search" }, { "item_name", POTION }, { "side", "sell" } });
                    // A search beyond the market's allowance (which trades share) goes
                    // unanswered; the player looks again later.
                    auto found = h.ws->recv_type("market_search_result", 1s);
                    h.ws->clear_skipped();
                    // An unanswered search is neither counted nor treated as unexpected. Should
                    // its answer come late, the reply loop below passes over it.
                    if (!found) continue;
                    ++t.searches;
                    // 0 stands for no offer found. Own offers are passed over by seller name,
                    // which must match the name given when the character was created.
                    int64_t id = 0;
                    for (const Record& l : (*found)["listings"])
                        if (s(l, "seller_name") != "Troca " + std::to_string(k)) {
                            id = i(l, "id");
                            break;
                        }
                    if (!id) {
                        // Nothing of the others' yet: look again a little later, as a player
                        // would, rather than spinning into the search allowance.
                        std::this_thread::sleep_for(100ms);
                        continue;
                    }
                    // Another client may take the offer between the search and this request;
                    // refusals such as listing_gone are therefore expected.
                    msg = Record { { "type", "market_instant_buy" },
                                   { "request_id", rid },
                                   { "listing_id", id },
                                   { "quantity", 1 } };
                }
                }
                // Kept because market_result answers both selling and buying, and only the request
                // tells which fee applies.
                const std::string type = s(msg, "type");
                h.ws->send(msg);
                std::optional<Record> r;
                // Other messages can arrive in between, so the loop reads on until one of the
                // reply types appears. A client has just one such request open, so the first match
                // is its answer. A new kind of request needs its reply type in this list, or it
                // ends as unanswered.
                for (;;) {
                    r = h.ws->recv(10s);
                    if (!r) break;
                    const std::string rt = s(*r, "type");
                    if (rt == "buy_ok" || rt == "buy_denied" || rt == "sell_ok" || rt == "sell_denied" ||
                        rt == "bank_ok" || rt == "bank_item_ok" || rt == "bank_denied" ||
                        rt == "market_result" || rt == "market_my_listings_result" ||
                        rt == "market_open_result")
                        break;
                }
                h.ws->clear_skipped();
                if (!r) {
                    // The client stops here, since a reply arriving later would be taken for the
                    // answer to its next request.
                    t.unexpected.push_back("no answer to " + type);
                    return;
                }
                ++t.answers;
                const std::string rt = s(*r, "type");
                if (rt == "buy_ok") {
                    // The price comes from the server's answer, so the test needs no price table
                    // of its own.
                    t.shop_paid += i(*r, "unit_price") * i(*r, "qty");
                    t.units_bought += i(*r, "qty");
                } else if (rt == "sell_ok") {
                    t.shop_gave += i(*r, "unit_price") * i(*r, "qty");
                    t.units_sold += i(*r, "qty");
                } else if (rt == "market_result" && (*r)["ok"] == true) {
                    // Listing one unit costs 100 / 100 = 1 gold and buying one costs 100 * 5 / 100
                    // = 5.
                    t.fees += type == "market_list_sell" ? PRICE / 100 : PRICE * 5 / 100;
                } else if (rt == "market_result" || rt.ends_with("_denied")) {
                    // Market refusals carry their code in error, the shop's and the bank's in
                    // reason.
                    const std::string code = rt == "market_result" ? s(*r, "error") : s(*r, "reason");
                    if (!expected_refusal(code)) t.unexpected.push_back(type + ": " + code);
                }
            }
        });
    for (auto& t : players)
        t.join();
    // Stopped only after the players are done, because their allowances refill by this clock.
    go = false;
    clock_runner.join();

    Tally all;
    for (const Tally& t : tallies) {
        all.shop_paid += t.shop_paid;
        all.shop_gave += t.shop_gave;
        all.units_bought += t.units_bought;
        all.units_sold += t.units_sold;
        all.fees += t.fees;
        all.answers += t.answers;
        all.searches += t.searches;
        for (const std::string& u : t.unexpected)
            ADD_FAILURE() << u;
    }
    std::cout << "[trade load] " << CLIENTS << " clients, " << all.answers << " answers, shop "
              << all.units_bought << " bought / " << all.units_sold << " sold, market fees " << all.fees
              << "\n";
    // More than 500 answers and 100 searches must have come back. Without this a run in which
    // almost nothing was answered would still pass the sums below.
    EXPECT_GT(all.answers, CLIENTS * 5);
    EXPECT_GT(all.searches, CLIENTS) << "searches are answered within the allowance";
    for (Hero& h : heroes)
        h.ws.reset();
    // The clients are dropped and the server stopped before the sums are read, so that no trade
    // changes the tables between one query and the next.
    fx.stop();
    Hero& any = heroes[0];
    const int64_t gold = db_number(any, "SELECT SUM(gold) FROM characters") +
                         db_number(any, "SELECT COALESCE(SUM(gold), 0) FROM bank_accounts");
    // Gold may lie with a character or in the bank. If the shop took 3000 and paid 1200 and the
    // fees came to 450, then 500000 - 3000 + 1200 - 450 = 497750 must be left.
    EXPECT_EQ(gold, CLIENTS * GOLD - all.shop_paid + all.shop_gave - all.fees);
    const std::string potion = "'" + POTION + "'";
    // A potion is in a pack, in the bank or held by an open listing; leaving out one of the three
    // would make units seem lost. COALESCE turns the NULL sum of an empty table into 0.
    const int64_t units =
        db_number(any, "SELECT COALESCE(SUM(quantity), 0) FROM inventory_rows WHERE item_name = " + potion) +
        db_number(any, "SELECT COALESCE(SUM(quantity), 0) FROM bank_items WHERE item_name = " + potion) +
        db_number(any, "SELECT COALESCE(SUM(quantity), 0) FROM market_listings WHERE item_name = " + potion);
    // With 60 units bought from the shop and 40 sold to it, 2000 + 60 - 40 = 2020 must be found.
    // Trades between players cancel out.
    EXPECT_EQ(units, CLIENTS * UNITS + all.units_bought - all.units_sold);
}
