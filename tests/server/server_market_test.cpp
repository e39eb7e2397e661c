// The market over real sockets: offers and orders with their escrow and fees to the gold
// piece, instant trades with the other side paid at once or at its next entry, every refusal
// code, request ids acted on once, and the races between clients.
#include "server_services_test_base.hpp"

#include <thread>

using namespace worldnet;
using engine::rec::i;

namespace {

Record with(Record r, const char* key, Record value) {
    r[key] = std::move(value);
    return r;
}

} // namespace

class MarketTest : public ServicesTest {
protected:
    int next_id = 0;
    std::string rid() { return fmt::format("req-{}", ++next_id); }
    std::optional<Record> ask(Hero& h, Record msg) {
        clock.advance(1s);
        if (!msg.contains("request_id")) msg["request_id"] = rid();
        h->send(msg);
        return reply(h, { "market_result" });
    }
    Record list_sell(const std::string& name, int64_t qty, int64_t price, int index = 0) {
        return Record { { "type", "market_list_sell" }, { "slot", "backpack" }, { "slot_index", index },
                        { "expected_item_name", name }, { "quantity", qty },    { "price_per_unit", price } };
    }
    Record buy_order(const std::string& name, int64_t qty, int64_t price) {
        return Record { { "type", "market_post_buy_order" },
                        { "item_name", name },
                        { "quantity", qty },
                        { "price_per_unit", price } };
    }
    Record instant_buy(int64_t listing, int64_t qty) {
        return Record { { "type", "market_instant_buy" }, { "listing_id", listing }, { "quantity", qty } };
    }
    Record instant_sell(int64_t order, const std::string& name, int64_t qty, int index = 0) {
        return Record {
            { "type", "market_instant_sell" }, { "buy_order_id", order },      { "slot", "backpack" },
            { "slot_index", index },           { "expected_item_name", name }, { "quantity", qty }
        };
    }
    Record my_listings(Hero& h) {
        h->send(Record { { "type", "market_my_listings" } });
        auto r = expect(h, "market_my_listings_result");
        return r ? (*r)["listings"] : Record::array();
    }
    Record search(Hero& h, const std::string& name, const std::string& side) {
        clock.advance(1s);
        h->send(Record { { "type", "market_search" },
                         { "item_name", name },
                         { "side", side },
                         { "page", 1 },
                         { "page_size", 50 } });
        auto r = expect(h, "market_search_result");
        return r ? *r : Record::object();
    }
    void trader(Hero& h, int64_t gold, int64_t level = 5) {
        with_db(h, { fmt::format("UPDATE characters SET gold = {}, level = {} WHERE id = ?1", gold, level) });
    }
};

TEST_F(MarketTest, OffersOrdersFeesAndDeliveries) {
    Hero s = create("sara"), b = create("beto");
    place({ { &s, "world_floor0", 280, 251 }, { &b, "world_floor0", 282, 251 } });
    trader(s, 100);
    trader(b, 1000);
    give(s, POTION, 5, 0);
    play(s);
    play(b);

    // A sell offer: the units to escrow, 1% of 5 x 20 (at least 1) kept.
    auto r = ask(s, list_sell(POTION, 5, 20));
    ASSERT_TRUE(r);
    ASSERT_EQ((*r)["ok"], true) << r->dump();
    EXPECT_EQ((*r)["data"]["current_gold"], 99);
    Record mine = my_listings(s);
    ASSERT_EQ(mine.size(), 1u);
    const int64_t offer = i(mine[0], "id");
    EXPECT_EQ(mine[0]["quantity"], 5);
    EXPECT_EQ(mine[0]["total_price"], 100);

    // Found by a part of its name, on its side only.
    Record found = search(b, "vida peq", "sell");
    ASSERT_EQ(found["listings"].size(), 1u);
    EXPECT_EQ(found["listings"][0]["price_per_unit"], 20);
    EXPECT_TRUE(search(b, "vida peq", "buy")["listings"].empty());
    // Whatever the case of its letters, accented ones too.
    EXPECT_EQ(search(b, "POÇÃO DE VIDA", "sell")["listings"].size(), 1u);

    // An instant buy: the buyer pays 60, the seller gets 60 less 5% (3) at once.
    r = ask(b, with(instant_buy(offer, 3), "request_id", "compra-1"));
    ASSERT_EQ((*r)["ok"], true) << r->dump();
    EXPECT_EQ((*r)["data"]["current_gold"], 940);
    EXPECT_EQ((*r)["data"]["transaction"]["delivery"], "inventory");
    auto push = expect(s, "notification_push");
    ASSERT_TRUE(push);
    EXPECT_EQ((*push)["kind"], "market_sold");
    auto paid = expect(s, "market_auto_deliver");
    ASSERT_TRUE(paid);
    EXPECT_EQ((*paid)["current_gold"], 99 + 57);
    EXPECT_TRUE((*paid)["claim"]["items"].empty());
    // The same request id again is not acted on.
    r = ask(b, with(instant_buy(offer, 1), "request_id", "compra-1"));
    EXPECT_EQ((*r)["error"], "duplicate_request");
    EXPECT_EQ((*ask(b, instant_buy(offer, 3)))["error"], "insufficient_qty");
    EXPECT_EQ((*ask(s, instant_buy(offer, 1)))["error"], "buy_own_listing");

    // A buy order: 4 x 10 reserved and 1 kept.
    r = ask(b, buy_order(POTION, 4, 10));
    ASSERT_EQ((*r)["ok"], true) << r->dump();
    EXPECT_EQ((*r)["data"]["current_gold"], 940 - 41);
    const int64_t order = i(my_listings(b)[0], "id");
    // The seller takes its last 2 back and sells them into the order: 20 less 1.
    r = ask(s, Record { { "type", "market_cancel" }, { "listing_id", offer } });
    ASSERT_EQ((*r)["ok"], true);
    EXPECT_EQ((*r)["data"]["claim"]["items"][0]["quantity"], 2);
    EXPECT_EQ((*ask(s, instant_sell(order, POTION, 3)))["error"], "not_found");
    r = ask(s, instant_sell(order, POTION, 2));
    ASSERT_EQ((*r)["ok"], true) << r->dump();
    EXPECT_EQ((*r)["data"]["current_gold"], 156 + 19);
    auto got = expect(b, "market_auto_deliver");
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["claim"]["items"][0]["name"], POTION);
    EXPECT_EQ((*got)["claim"]["items"][0]["quantity"], 2);
    EXPECT_EQ((*got)["current_gold"], 899);
    // The week's average of the trades: (3 x 20 + 2 x 10) / 5.
    EXPECT_EQ(search(b, POTION, "")["price_stats"][POTION]["avg_7d"], 16);

    // Gold and units to the piece, and kept across a restart with the open order.
    fx.stop();
    EXPECT_EQ(db_number(s, "SELECT gold FROM characters WHERE id = ?1"), 175);
    EXPECT_EQ(db_number(b, "SELECT gold FROM characters WHERE id = ?1"), 899);
    EXPECT_EQ(db_number(b, "SELECT SUM(quantity) FROM inventory_rows WHERE character_id = ?1"), 5);
    EXPECT_EQ(db_number(s, "SELECT COUNT(*) FROM inventory_rows WHERE character_id = ?1"), 0);
    ASSERT_TRUE(fx.start());
    play(b);
    mine = my_listings(b);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["quantity"], 2);
    r = ask(b, Record { { "type", "market_cancel" }, { "listing_id", order } });
    EXPECT_EQ((*r)["data"]["current_gold"], 899 + 20); // the reserve back, not the fee
}

TEST_F(MarketTest, EveryRefusalHasItsCode) {
    Hero s = create("sara"), low = create("lia"), veteran = create("vera");
    place({ { &s, "world_floor0", 280, 251 },
            { &low, "world_floor0", 282, 251 },
            { &veteran, "world_floor0", 281, 252 } });
    trader(s, 100);
    give(s, POTION, 20, 0);
    give(s, "Porrete", 1, 1);
    give(low, POTION, 1, 0);
    give(veteran, POTION, 1, 0);
    with_db(veteran, { "UPDATE characters SET gold = 100, played_seconds = 7200 WHERE id = ?1" });
    play(s);
    play(low);
    play(veteran);
    struct Case {
        Record msg;
        const char* error;
    };
    std::vector<Case> cases = {
        { list_sell(POTION, 1, 0), "price_out_of_range" },
        { list_sell(POTION, 1, 1'000'001), "price_out_of_range" },
        { list_sell(POTION, 10'000, 5), "quantity_invalid" },
        { list_sell(POTION, 21, 5), "not_found" },
        { list_sell("Porrete", 1, 5, 0), "item_mismatch" },
        { list_sell("Nada", 1, 5), "item_not_listable" },
        { with(list_sell(POTION, 1, 5), "slot", "weapon"), "item_equipped" },
        { buy_order("Porrete", 1, 5), "item_not_generic" },
        { buy_order("Nada", 1, 5), "item_not_listable" },
        { buy_order(POTION, 100, 10), "insufficient_gold" },
        { instant_buy(999, 1), "listing_gone" },
        { instant_sell(999, POTION, 1), "listing_gone" },
        { Record { { "type", "market_cancel" }, { "listing_id", 999 } }, "listing_gone" },
        { with(list_sell(POTION, 1, 5), "request_id", ""), "bad_request" },
        { with(list_sell(POTION, 1, 5), "request_id", std::string(100, 'r')), "bad_request" },
        { with(list_sell(POTION, 1, 5), "request_id", Record::array()), "bad_request" },
    };
    for (const Record& v : hostile_numbers()) {
        cases.push_back({ with(list_sell(POTION, 1, 5), "quantity", v), "quantity_invalid" });
        cases.push_back({ with(list_sell(POTION, 1, 5), "price_per_unit", v), "price_out_of_range" });
        cases.push_back({ with(buy_order(POTION, 1, 5), "quantity", v), "quantity_invalid" });
    }
    for (const Case& c : cases) {
        auto r = ask(s, c.msg);
        ASSERT_TRUE(r) << c.msg.dump();
        EXPECT_EQ((*r)["ok"], false) << c.msg.dump();
        EXPECT_EQ((*r)["error"], c.error) << c.msg.dump();
    }
    // A level-1 character may not list yet.
    EXPECT_EQ((*ask(low, list_sell(POTION, 1, 5)))["error"], "quarantine");
    EXPECT_EQ((*ask(low, buy_order(POTION, 1, 5)))["error"], "quarantine");
    // Two hours in the world serve as well as the level.
    EXPECT_EQ((*ask(veteran, list_sell(POTION, 1, 5)))["ok"], true);
    // Ten active offers at most; another's offer cannot be cancelled.
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ((*ask(s, list_sell(POTION, 1, 5)))["ok"], true) << k;
    EXPECT_EQ((*ask(s, list_sell(POTION, 1, 5)))["error"], "too_many_active");
    const int64_t offer = i(my_listings(s)[0], "id");
    EXPECT_EQ((*ask(low, Record { { "type", "market_cancel" }, { "listing_id", offer } }))["error"],
              "not_owner");
    // The rate: a burst past the allowance is refused.
    int limited = 0;
    for (int k = 0; k < 12; ++k) {
        s->send(Record { { "type", "market_cancel" }, { "listing_id", 999 }, { "request_id", rid() } });
        auto m = reply(s, { "market_result" });
        if (m && (*m)["error"] == "rate_limited") ++limited;
    }
    EXPECT_GT(limited, 0);
    // Nothing refused took a unit or a coin: 10 offers of 1 at a fee of 1 each.
    fx.stop();
    EXPECT_EQ(db_number(s, "SELECT gold FROM characters WHERE id = ?1"), 90);
    EXPECT_EQ(
        db_number(s, "SELECT SUM(quantity) FROM inventory_rows WHERE character_id = ?1 AND item_name = '" +
                         POTION + "'"),
        10);
}

TEST_F(MarketTest, AnOfflineSellerIsPaidAtItsNextEntry) {
    Hero s = create("sara"), b = create("beto");
    place({ { &s, "world_floor0", 280, 251 }, { &b, "world_floor0", 282, 251 } });
    trader(s, 100);
    trader(b, 1000);
    give(s, POTION, 2, 0);
    play(s);
    ASSERT_EQ((*ask(s, list_sell(POTION, 2, 50)))["ok"], true);
    const int64_t offer = i(my_listings(s)[0], "id");
    s->close();
    play(b);
    ASSERT_EQ((*ask(b, instant_buy(offer, 2)))["ok"], true);
    play(s);
    auto backlog = expect(s, "notification_backlog");
    ASSERT_TRUE(backlog);
    ASSERT_EQ((*backlog)["notifications"].size(), 1u);
    // 100 less the fee of 1, then 100 less 5%.
    fx.stop();
    EXPECT_EQ(db_number(s, "SELECT gold FROM characters WHERE id = ?1"), 99 + 95);
    EXPECT_EQ(db_number(s, "SELECT COUNT(*) FROM market_claims WHERE character_id = ?1"), 0);
}

TEST_F(MarketTest, TwoBuyersOfTheLastUnitsOneWins) {
    Hero s = create("sara"), b1 = create("beto"), b2 = create("bia");
    place({ { &s, "world_floor0", 280, 251 },
            { &b1, "world_floor0", 282, 251 },
            { &b2, "world_floor0", 283, 251 } });
    trader(s, 100);
    trader(b1, 1000);
    trader(b2, 1000);
    give(s, POTION, 3, 0);
    play(s);
    ASSERT_EQ((*ask(s, list_sell(POTION, 3, 10)))["ok"], true);
    const int64_t offer = i(my_listings(s)[0], "id");
    play(b1);
    play(b2);
    clock.advance(1s);
    std::thread t1([&] { b1->send(with(instant_buy(offer, 3), "request_id", "x1")); });
    std::thread t2([&] { b2->send(with(instant_buy(offer, 3), "request_id", "x2")); });
    t1.join();
    t2.join();
    auto r1 = reply(b1, { "market_result" }), r2 = reply(b2, { "market_result" });
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE((*r1)["ok"], (*r2)["ok"]);
    EXPECT_EQ(((*r1)["ok"] == true ? *r2 : *r1)["error"], "listing_gone");
}

TEST_F(MarketTest, ABuyAndADepositCannotSpendTheSameGold) {
    Hero s = create("sara"), a = create("ana");
    place({ { &s, "world_floor0", 280, 251 } });
    beside(a, BANKER_X, BANKER_Y);
    trader(s, 100);
    give(s, POTION, 1, 0);
    play(s);
    ASSERT_EQ((*ask(s, list_sell(POTION, 1, 80)))["ok"], true);
    const int64_t offer = i(my_listings(s)[0], "id");
    play(a); // 100 gold: the buy or the deposit, not both
    clock.advance(1s);
    a->send(with(instant_buy(offer, 1), "request_id", "b1"));
    a->send(Record { { "type", "bank_deposit_gold" }, { "amount", 80 } });
    // The refusal comes at once, the purchase after its commit: either order on the wire.
    std::optional<Record> bought, deposit;
    for (int k = 0; k < 2; ++k) {
        auto m = reply(a, { "market_result", "bank_ok", "bank_denied" });
        ASSERT_TRUE(m);
        ((*m)["type"] == "market_result" ? bought : deposit) = m;
    }
    ASSERT_TRUE(bought && deposit);
    EXPECT_EQ((*bought)["ok"], true);
    EXPECT_EQ((*deposit)["type"], "bank_denied");
    EXPECT_EQ((*deposit)["reason"], "insufficient_gold");
    fx.stop();
    EXPECT_EQ(db_number(a, "SELECT gold FROM characters WHERE id = ?1"), 20);
    EXPECT_EQ(db_number(a, "SELECT COUNT(*) FROM bank_accounts WHERE character_id = ?1 AND gold > 0"), 0);
}
