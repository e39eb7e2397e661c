// The shop, the bank and the transporter over real sockets: each service's main path, every
// refusal code, hostile values, and what the database holds afterwards.
#include "server_services_test_base.hpp"

using namespace worldnet;
using engine::rec::i;
using engine::rec::s;

// The other tests here count from this purse: 100 gold less two potions at 15 leaves the 70 that
// the shop test expects. A change to the starting gold moves their sums too.
TEST_F(ServicesTest, ANewCharacterStartsWithTheFirstPurse) {
    Hero a = create("ana");
    play(a);
    EXPECT_EQ(a.we["gold"], 100);
}

// Two potions and then one are bought first, which fixes the gold at 55. The refusals follow and
// lean on that figure, and the last lines log in again to see that none of them changed it.
TEST_F(ServicesTest, ShopBuyChargesTheTablesPriceAndRefusesWithItsCodes) {
    Hero a = create("ana"), far = create("bia"), heavy = create("ciro");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    beside(heavy, SHOPKEEPER_X, SHOPKEEPER_Y);
    place({ { &far, "world_floor0", 280, 251 } });
    // Like beside, give has to come before play, because with_db stops the server and starts it
    // again to write the row.
    give(heavy, "Cauda de Rato", 4499, 0); // 449.9 of a knight's 450
    play(a);
    // Fills in only the fields that a request lacks, so a case names just what it varies. The
    // message is taken by value: the case itself stays as written, and the failure text dumps it
    // without the defaults.
    auto buy = [&](Hero& h, Record msg) {
        msg["type"] = "shop_buy";
        if (!msg.contains("npc_type")) msg["npc_type"] = "shopkeeper";
        if (!msg.contains("item_name")) msg["item_name"] = POTION;
        clock.advance(1s);
        h->send(msg);
        return reply(h, { "buy_ok", "buy_denied" });
    };

    auto ok = buy(a, Record { { "qty", 2 } });
    // reply returns nothing when no message comes within 5 s, so this stops the test before an
    // empty optional is read.
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["type"], "buy_ok");
    EXPECT_EQ((*ok)["qty"], 2);
    EXPECT_EQ((*ok)["unit_price"], 15);
    // The purse of 100 less 2 x 15.
    EXPECT_EQ((*ok)["gold"], 70);
    EXPECT_EQ((*ok)["item"]["name"], POTION);
    // A forged price in the request changes nothing.
    ok = buy(a, Record { { "qty", 1 }, { "buy_price", 1 }, { "unit_price", 1 } });
    // One more potion at the table's 15 brings 70 down to 55; the forged price of 1 would have
    // left 69.
    EXPECT_EQ((*ok)["gold"], 55);

    struct Case {
        const char* what;
        Record msg;
        const char* reason;
    };
    // These depend on the 55 gold left above: four potions cost 60 and are refused, while three at
    // 45 would have been sold. A quantity of 101 is also beyond the purse, yet the expected code
    // is invalid_quantity, so the quantity has to be judged before the gold.
    std::vector<Case> cases = {
        { "not in this shop", Record { { "item_name", "Espada Longa" } }, "item_not_in_shop" },
        { "no such item", Record { { "item_name", "Nada" } }, "item_not_in_shop" },
        { "another NPC, far", Record { { "npc_type", "blacksmith" }, { "item_name", "Porrete" } },
          "no_npc_in_range" },
        { "unknown NPC", Record { { "npc_type", "dragao" } }, "no_npc_in_range" },
        { "more than 100", Record { { "qty", 101 } }, "invalid_quantity" },
        { "more than the gold", Record { { "qty", 4 } }, "insufficient_gold" },
    };
    // A null quantity is among these and must be refused, whereas a request with no qty field at
    // all is not an invalid quantity: the cases above that leave it out expect other codes.
    for (const Record& v : hostile_numbers())
        cases.push_back({ "hostile qty", Record { { "qty", v } }, "invalid_quantity" });
    for (const Case& c : cases) {
        auto r = buy(a, c.msg);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ((*r)["type"], "buy_denied") << c.what << " " << c.msg.dump();
        EXPECT_EQ((*r)["reason"], c.reason) << c.what << " " << c.msg.dump();
    }
    // Hostile names and types answer too.
    for (Record name : { Record(42), Record(std::string(5000, 'x')), Record::array() }) {
        // The item_name field is present, whatever its type, so buy does not put the potion's name
        // in its place.
        auto r = buy(a, Record { { "item_name", name } });
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["reason"], "item_not_in_shop");
    }

    // This hero stands at x 280 and the shopkeeper at 243, 37 tiles away. The request itself is
    // the default potion, and the purse would cover it.
    play(far);
    auto r = buy(far, Record {});
    EXPECT_EQ((*r)["reason"], "no_npc_in_range");
    play(heavy);
    r = buy(heavy, Record {});
    // The load of 449.9 leaves room for 0.1, less than a potion needs. The 100 gold would pay for
    // one, so weight is what refuses it.
    EXPECT_EQ((*r)["reason"], "overweight");

    // Committed: a fresh entry shows the ledger's gold and the potions.
    const Record we = reenter(a);
    // 100 less three potions at 15. The refused requests in between must have cost nothing for
    // this to hold.
    EXPECT_EQ(we["gold"], 55);
    EXPECT_EQ(units(we)[POTION], 3);
    // Reads the row itself as well, so the check does not rest only on what the server reports at
    // login.
    EXPECT_EQ(db_number(a, "SELECT gold FROM characters WHERE id = ?1"), 55);
}

// The same weapon is asked for twice, first as a pair and then singly, so the quantity is the only
// difference between the refusal and the sale.
TEST_F(ServicesTest, AWeaponIsBoughtOneAtATime) {
    Hero a = create("ana");
    beside(a, BLACKSMITH_X, BLACKSMITH_Y);
    play(a);
    a->send(Record {
        { "type", "shop_buy" }, { "npc_type", "blacksmith" }, { "item_name", "Porrete" }, { "qty", 2 } });
    auto r = reply(a, { "buy_ok", "buy_denied" });
    EXPECT_EQ((*r)["reason"], "not_stackable");
    a->send(Record {
        { "type", "shop_buy" }, { "npc_type", "blacksmith" }, { "item_name", "Porrete" }, { "qty", 1 } });
    r = reply(a, { "buy_ok", "buy_denied" });
    EXPECT_EQ((*r)["type"], "buy_ok");
    // One weapon at 15 off the purse of 100. A charge for the refused pair would show here as a
    // lower figure.
    EXPECT_EQ((*r)["gold"], 85);
}

// Sells part of one stack and the whole of another, then tries refusals against what is left:
// three potions and no tails.
TEST_F(ServicesTest, ShopSellPaysTheCataloguePrice) {
    Hero a = create("ana");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    give(a, POTION, 5, 0);
    give(a, "Cauda de Rato", 4, 1);
    play(a);
    // Works as buy does in the shop test: missing fields get defaults, and the caller's record is
    // left alone.
    auto sell = [&](Record msg) {
        msg["type"] = "shop_sell";
        if (!msg.contains("npc_type")) msg["npc_type"] = "shopkeeper";
        if (!msg.contains("item_name")) msg["item_name"] = POTION;
        clock.advance(1s);
        a->send(msg);
        return reply(a, { "sell_ok", "sell_denied" });
    };
    // A forged sell_price (in the message or its item) sells at the table's 3.
    auto ok =
        sell(Record { { "qty", 2 }, { "sell_price", 100000 }, { "item", { { "sell_price", 100000 } } } });
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["type"], "sell_ok");
    // 100 plus 2 x 3. The forged price would have given 200100.
    EXPECT_EQ((*ok)["gold"], 106);
    EXPECT_EQ((*ok)["unit_price"], 3);
    // Three of the five potions stay, so the stack keeps its place at index 0, where give put it.
    EXPECT_EQ((*ok)["removed_all"], false);
    EXPECT_EQ((*ok)["slot_index"], 0);
    ok = sell(Record { { "item_name", "Cauda de Rato" }, { "qty", 4 } });
    EXPECT_EQ((*ok)["removed_all"], true);
    // Four tails add 8 to the 106, which is 2 each.
    EXPECT_EQ((*ok)["gold"], 114);

    struct Case {
        Record msg;
        const char* reason;
    };
    // The order of the sales above matters here: a quantity of 4 fails because 3 potions remain,
    // and the tails fail because the whole stack was sold. A name that is in no table has its own
    // code, unknown_item.
    std::vector<Case> cases = {
        { Record { { "qty", 4 } }, "item_not_found" }, // 3 left
        { Record { { "item_name", "Cauda de Rato" } }, "item_not_found" },
        { Record { { "item_name", "Nada" } }, "unknown_item" },
        { Record { { "npc_type", "banqueiro" } }, "no_npc_in_range" },
        { Record { { "npc_type", "blacksmith" } }, "no_npc_in_range" },
    };
    for (const Record& v : hostile_numbers())
        cases.push_back({ Record { { "qty", v } }, "invalid_quantity" });
    for (const Case& c : cases) {
        auto r = sell(c.msg);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["type"], "sell_denied") << c.msg.dump();
        EXPECT_EQ((*r)["reason"], c.reason) << c.msg.dump();
    }
    const Record we = reenter(a);
    // Still the sum after the two sales, so no refused request paid anything.
    EXPECT_EQ(we["gold"], 114);
    EXPECT_EQ(units(we)[POTION], 3);
    EXPECT_EQ(units(we).count("Cauda de Rato"), 0u);
}

// Gold and items go in and partly out again, so that both sides hold known amounts. The refusals
// then probe just past those amounts, and a restart shows what was kept.
TEST_F(ServicesTest, TheBankMovesGoldAndItemsAndKeepsThem) {
    Hero a = create("ana"), far = create("bia");
    beside(a, BANKER_X, BANKER_Y);
    give(a, POTION, 5, 0);
    place({ { &far, "world_floor0", 280, 251 } });
    play(a);
    // Waits for any of the four bank answers, so an unexpected refusal comes back at once and
    // fails on its type instead of running into the timeout.
    auto ask = [&](Hero& h, Record msg) {
        clock.advance(1s);
        h->send(msg);
        return reply(h, { "bank_state", "bank_ok", "bank_item_ok", "bank_denied" });
    };
    auto st = ask(a, Record { { "type", "bank_open" } });
    ASSERT_TRUE(st);
    EXPECT_EQ((*st)["type"], "bank_state");
    EXPECT_EQ((*st)["bank_gold"], 0);
    EXPECT_EQ((*st)["carried_gold"], 100);
    EXPECT_EQ((*st)["max_slots"], 200);
    EXPECT_TRUE((*st)["items"].empty());

    auto r = ask(a, Record { { "type", "bank_deposit_gold" }, { "amount", 60 } });
    EXPECT_EQ((*r)["type"], "bank_ok");
    EXPECT_EQ((*r)["bank_gold"], 60);
    EXPECT_EQ((*r)["carried_gold"], 40);
    r = ask(a, Record { { "type", "bank_withdraw_gold" }, { "amount", 10 } });
    // 60 less 10 in the bank and 40 plus 10 carried: both sides now hold 50, which is why the
    // refusals below ask for 51.
    EXPECT_EQ((*r)["bank_gold"], 50);
    EXPECT_EQ((*r)["carried_gold"], 50);
    r = ask(a, Record { { "type", "bank_deposit_item" }, { "item_name", POTION }, { "qty", 3 } });
    EXPECT_EQ((*r)["type"], "bank_item_ok");
    EXPECT_EQ((*r)["dir"], "deposit");
    EXPECT_EQ((*r)["qty"], 3);
    ASSERT_EQ((*r)["items"].size(), 1u);
    EXPECT_EQ((*r)["items"][0]["name"], POTION);
    EXPECT_EQ((*r)["items"][0]["quantity"], 3);
    EXPECT_EQ((*r)["items"][0]["bank_index"], 0);
    // The request carries both the index and the name of the row. The cases below show that the
    // two must agree: index 0 with another name is refused.
    r = ask(a, Record { { "type", "bank_withdraw_item" },
                        { "bank_index", 0 },
                        { "item_name", POTION },
                        { "qty", 1 } });
    EXPECT_EQ((*r)["type"], "bank_item_ok");
    EXPECT_EQ((*r)["dir"], "withdraw");
    EXPECT_EQ((*r)["item"]["quantity"], 1);
    // The bank keeps 2 of the 3 potions, and the backpack has 5 - 3 + 1 = 3.
    EXPECT_EQ((*r)["items"][0]["quantity"], 2);

    struct Case {
        Record msg;
        const char* reason;
    };
    // Each amount is one past what is there: 51 of 50 gold, 4 of 3 carried potions, 3 of 2 banked
    // ones. The codes differ by direction: too many to deposit is item_not_found, too many to
    // withdraw is invalid_amount.
    std::vector<Case> cases = {
        { Record { { "type", "bank_deposit_gold" }, { "amount", 51 } }, "insufficient_gold" },
        { Record { { "type", "bank_withdraw_gold" }, { "amount", 51 } }, "insufficient_bank_gold" },
        { Record { { "type", "bank_deposit_item" }, { "item_name", POTION }, { "qty", 4 } },
          "item_not_found" },
        { Record { { "type", "bank_deposit_item" }, { "item_name", "Nada" }, { "qty", 1 } },
          "item_not_found" },
        { Record { { "type", "bank_withdraw_item" }, { "bank_index", 1 }, { "item_name", POTION } },
          "item_not_found" },
        { Record { { "type", "bank_withdraw_item" }, { "bank_index", 0 }, { "item_name", "Nada" } },
          "item_not_found" },
        { Record {
              { "type", "bank_withdraw_item" }, { "bank_index", 0 }, { "item_name", POTION }, { "qty", 3 } },
          "invalid_amount" },
    };
    for (const Record& v : hostile_numbers()) {
        cases.push_back({ Record { { "type", "bank_deposit_gold" }, { "amount", v } }, "invalid_amount" });
        cases.push_back({ Record { { "type", "bank_withdraw_gold" }, { "amount", v } }, "invalid_amount" });
        cases.push_back({ Record { { "type", "bank_deposit_item" }, { "item_name", POTION }, { "qty", v } },
                          "invalid_amount" });
        // Zero is a bad amount but a good bank_index: row 0 holds the potions, so that request
        // would succeed and change the counts. The type test comes first so that get is not called
        // on a string, list or null. 2^63 passes the type test and is not zero once converted, so
        // it stays in.
        if (!v.is_number_integer() || v.get<int64_t>() != 0)
            cases.push_back(
                { Record { { "type", "bank_withdraw_item" }, { "bank_index", v }, { "item_name", POTION } },
                  "item_not_found" });
    }
    for (const Case& c : cases) {
        auto d = ask(a, c.msg);
        ASSERT_TRUE(d);
        EXPECT_EQ((*d)["type"], "bank_denied") << c.msg.dump();
        EXPECT_EQ((*d)["reason"], c.reason) << c.msg.dump();
    }
    play(far);
    // The last two types go out without some of their fields, such as the item's name, and still
    // expect the range refusal, so distance has to be checked before the contents.
    for (const char* type : { "bank_open", "bank_deposit_gold", "bank_withdraw_item" }) {
        auto d = ask(far, Record { { "type", type }, { "amount", 1 } });
        EXPECT_EQ((*d)["reason"], "no_npc_in_range") << type;
    }

    // Kept across a restart: the bank and the backpack as the ledger left them.
    fx.stop();
    ASSERT_TRUE(fx.start());
    play(a);
    // The same 50 gold and 3 potions as before the refusals, now loaded by a newly started server.
    EXPECT_EQ(a.we["gold"], 50);
    EXPECT_EQ(units(a.we)[POTION], 3);
    st = ask(a, Record { { "type", "bank_open" } });
    EXPECT_EQ((*st)["bank_gold"], 50);
    ASSERT_EQ((*st)["items"].size(), 1u);
    EXPECT_EQ((*st)["items"][0]["quantity"], 2);
}

// The refused regions come first, since a successful trip takes the hero away from the transporter
// and later requests would fail on range instead.
TEST_F(ServicesTest, TheTransporterChecksLevelAndFareThenMovesAndCharges) {
    Hero a = create("ana"), poor = create("bia");
    beside(a, TRANSPORTER_X, TRANSPORTER_Y);
    beside(poor, TRANSPORTER_X, TRANSPORTER_Y);
    set_gold(poor, 5);
    play(a);
    // The region is a Record and not a string, so that numbers and lists can be sent in its place.
    auto go = [&](Hero& h, Record region) {
        clock.advance(1s);
        h->send(Record { { "type", "npc_teleport" }, { "region_id", region } });
        return reply(h, { "teleport_ok", "teleport_denied" });
    };
    for (auto [region, reason] :
         std::vector<std::pair<Record, const char*>> { { "colinas_goblin", "level_too_low" },
                                                       { "atlantida", "unknown_region" },
                                                       { "", "unknown_region" },
                                                       { 42, "unknown_region" },
                                                       { Record::array(), "unknown_region" },
                                                       { std::string(10000, 'v'), "unknown_region" } }) {
        auto d = go(a, region);
        ASSERT_TRUE(d);
        EXPECT_EQ((*d)["type"], "teleport_denied");
        EXPECT_EQ((*d)["reason"], reason) << region.dump().substr(0, 40);
    }
    // Sent without go, because reply drops whatever comes ahead of teleport_ok, and the zone_enter
    // and gold_correction are to be checked too.
    a->send(Record { { "type", "npc_teleport" }, { "region_id", "floresta_verde" } });
    auto ze = expect(a, "zone_enter");
    ASSERT_TRUE(ze);
    EXPECT_EQ((*ze)["floor"], 0);
    // The arrival tile is not fixed, so up to 8 tiles either way on each axis is accepted.
    EXPECT_LE(std::abs(i(*ze, "world_x") - 205), 8);
    EXPECT_LE(std::abs(i(*ze, "world_y") - 246), 8);
    auto gc = expect(a, "gold_correction");
    // The purse of 100 less the fare of 20; the refused trips took nothing.
    EXPECT_EQ((*gc)["gold"], 80);
    auto ok = expect(a, "teleport_ok");
    EXPECT_EQ((*ok)["region_id"], "floresta_verde");
    EXPECT_EQ((*ok)["cost"], 20);
    // Away from the transporter now.
    EXPECT_EQ((*go(a, "vandor"))["reason"], "no_npc_in_range");

    play(poor);
    // Also a new character, so the level suffices for this region and the 5 gold set above is what
    // falls short.
    EXPECT_EQ((*go(poor, "vandor"))["reason"], "insufficient_gold");

    const Record we = reenter(a);
    // A fresh login must show the new gold and place, not only the messages sent during the trip.
    EXPECT_EQ(we["gold"], 80);
    EXPECT_LE(std::abs(i(we, "world_x") - 205), 8);
}

TEST_F(ServicesTest, NeitherTheTransporterNorTheTempleTakeOneInAFight) {
    Hero a = create("ana");
    beside(a, TRANSPORTER_X, TRANSPORTER_Y);
    // A lock from an attack on a player, stored with the character, ten minutes ahead.
    const int64_t until = server::world::WorldState::unix_now() + 600;
    // Written while the server is down and before play, so that the hero enters the world with the
    // lock already on.
    with_db(a, { "UPDATE characters SET pvp_state = '{\"pz_lock_until\": " + std::to_string(until) +
                 "}' WHERE id = ?1" });
    play(a);
    // Without a loaded lock the refusals below would prove nothing, so the test stops here.
    ASSERT_GT(i(a.we, "pz_lock_until"), 0);
    // Kept in locals because reenter replaces a.we with the new login's record.
    const int64_t x = i(a.we, "world_x"), y = i(a.we, "world_y");
    a->send(Record { { "type", "npc_teleport" }, { "region_id", "floresta_verde" } });
    auto d = reply(a, { "teleport_ok", "teleport_denied" });
    ASSERT_TRUE(d);
    EXPECT_EQ((*d)["type"], "teleport_denied");
    EXPECT_EQ((*d)["reason"], "combat_block");
    EXPECT_EQ((*d)["region_id"], "floresta_verde");
    clock.advance(1s);
    a->send(Record { { "type", "chat_message" }, { "channel", "global" }, { "message", "/templo" } });
    // Also accepts zone_enter, so a hero who was moved to the temple after all fails on the type
    // at once.
    auto n = reply(a, { "server_notice", "zone_enter" });
    ASSERT_TRUE(n);
    EXPECT_EQ((*n)["type"], "server_notice");
    EXPECT_EQ((*n)["message"], "voce esta em combate (espere o cooldown)");
    // Nothing moved and nothing was charged.
    const Record we = reenter(a);
    EXPECT_EQ(i(we, "world_x"), x);
    EXPECT_EQ(i(we, "world_y"), y);
    EXPECT_EQ(we["gold"], a.we["gold"]);

    // Once the lock is over, the fare is served.
    clock.advance(601s);
    // The same request as the refused one. The clock has moved at least 602 s since the lock was
    // written, past its 600.
    a->send(Record { { "type", "npc_teleport" }, { "region_id", "floresta_verde" } });
    auto ok = reply(a, { "teleport_ok", "teleport_denied" });
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["type"], "teleport_ok");
}
