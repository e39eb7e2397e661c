// What the ledger writes, over real sockets: every change the server makes to gold and items
// is on disk when the character comes back, market claims are paid once and never dropped, a
// write that fails leaves memory as the database holds it, and the backpack is numbered the
// way the client numbers it.
#include "server_services_test_base.hpp"
#include "support/write_gate.hpp"

#include <ostream>
#include <thread>

using namespace worldnet;
using server::world::Ledger;
using server::world::World;
namespace rec = engine::rec;

namespace {

// What a character holds: gold, experience, the units of each item over backpack and
// equipment, and its bank.
struct Holdings {
    int64_t gold { -1 };
    int64_t xp { -1 };
    std::map<std::string, int64_t> units;
    int64_t bank_gold { 0 };
    std::map<std::string, int64_t> bank;
    bool operator==(const Holdings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Holdings& h) {
    os << "gold " << h.gold << ", xp " << h.xp << ", units {";
    for (const auto& [name, n] : h.units)
        os << " " << name << ": " << n;
    os << " }, bank " << h.bank_gold << " {";
    for (const auto& [name, n] : h.bank)
        os << " " << name << ": " << n;
    return os << " }";
}

// A backpack row as the client numbers it.
struct Row {
    int64_t index;
    std::string name;
    int64_t qty;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "[" << r.index << "] " << r.name << " x" << r.qty;
}

Record hit(int64_t monster, int64_t damage) {
    return Record { { "type", "monster_attack" },
                    { "monster_id", monster },
                    { "damage", damage },
                    { "source", "melee" },
                    { "element", "physical" } };
}

// A wooden chest of the surface (three small potions, a bow, two old coins).
constexpr int CHEST_X = 167, CHEST_Y = 243;

} // namespace

class LedgerWritesTest : public ServicesTest {
protected:
    void SetUp() override {
        fx.hooks().before_write = testkit::WriteGate::hook(gate);
        ServicesTest::SetUp();
    }
    void TearDown() override { gate->open(); }

    // As the world holds it, read on its own thread after everything handed to it before.
    Holdings in_world(const Hero& h) {
        auto done = std::make_shared<std::promise<Holdings>>();
        auto held = done->get_future();
        const int64_t id = h.id;
        fx.server()->post_to_world([done, id](World& w) {
            Holdings out;
            auto it = w.state().by_character.find(id);
            if (it == w.state().by_character.end()) return done->set_value(out);
            server::world::Player& p = *it->second;
            out.gold = p.record.gold;
            out.xp = p.record.xp;
            out.units = Ledger::totals(p.record);
            const server::world::Bank& b = w.ledger().bank(p);
            out.bank_gold = b.gold;
            for (const server::InventoryRow& r : b.items)
                out.bank[r.item_name] += r.quantity;
            done->set_value(out);
        });
        if (held.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "the world did not answer";
            return {};
        }
        return held.get();
    }
    // The backpack rows as the world holds them, in its order.
    std::vector<Row> rows_in_world(const Hero& h) {
        auto done = std::make_shared<std::promise<std::vector<Row>>>();
        auto rows = done->get_future();
        const int64_t id = h.id;
        fx.server()->post_to_world([done, id](World& w) {
            std::vector<Row> out;
            if (auto it = w.state().by_character.find(id); it != w.state().by_character.end())
                for (const server::InventoryRow& r : it->second->record.inventory)
                    if (r.slot == "backpack") out.push_back({ r.slot_index, r.item_name, r.quantity });
            done->set_value(out);
        });
        if (rows.wait_for(5s) != std::future_status::ready) return {};
        return rows.get();
    }
    // As the database holds it.
    Holdings in_db(Hero& h) {
        Holdings out;
        out.gold = db_number(h, "SELECT gold FROM characters WHERE id = ?1");
        out.xp = db_number(h, "SELECT xp FROM characters WHERE id = ?1");
        out.bank_gold =
            std::max<int64_t>(0, db_number(h, "SELECT gold FROM bank_accounts WHERE character_id = ?1"));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(fx.db_path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        auto sums = [&](const char* sql, std::map<std::string, int64_t>& into) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
            sqlite3_bind_int64(st, 1, h.id);
            while (sqlite3_step(st) == SQLITE_ROW)
                into[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] +=
                    sqlite3_column_int64(st, 1);
            sqlite3_finalize(st);
        };
        sums("SELECT item_name, CASE WHEN slot = 'backpack' THEN MAX(quantity, 1) ELSE 1 END FROM "
             "inventory_rows "
             "WHERE character_id = ?1 AND slot != 'hotbar'",
             out.units);
        sums("SELECT item_name, quantity FROM bank_items WHERE character_id = ?1", out.bank);
        sqlite3_close(db);
        return out;
    }
    // The pile on the hero's tile, once the world has handled what the hero sent before.
    Record pile(Hero& h) {
        h->send(Record { { "type", "pile_query" },
                         { "x", rec::i(h.we, "world_x") },
                         { "y", rec::i(h.we, "world_y") },
                         { "floor", 0 } });
        auto m = expect(h, "pile_items");
        return m ? (*m)["items"] : Record::array();
    }
    // Waits for n notices that the server was too busy to write an act.
    void busy_notices(Hero& h, int n) {
        for (int k = 0; k < n; ++k) {
            std::optional<Record> m;
            do
                m = expect(h, "server_notice");
            while (m && rec::s(*m, "message") != "Servidor ocupado, tente novamente em instantes.");
            ASSERT_TRUE(m) << h.user << ": busy notice " << k + 1 << " of " << n;
        }
    }
    void trader(Hero& h, int64_t gold, int64_t level = 5) {
        with_db(h, { fmt::format("UPDATE characters SET gold = {}, level = {} WHERE id = ?1", gold, level) });
    }
    Record requested(Record msg) {
        msg["request_id"] = fmt::format("req-{}", ++_requests);
        return msg;
    }
    std::optional<Record> market(Hero& h, Record msg) {
        clock.advance(1s);
        h->send(requested(std::move(msg)));
        return reply(h, { "market_result" });
    }
    static Record list_sell(const std::string& name, int64_t qty, int64_t price, int index = 0) {
        return Record { { "type", "market_list_sell" }, { "slot", "backpack" }, { "slot_index", index },
                        { "expected_item_name", name }, { "quantity", qty },    { "price_per_unit", price } };
    }
    // A free tile within one step of (x, y) of the surface.
    static std::pair<int, int> next_to(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && free_tile("world_floor0", x + dx, y + dy)) return { x + dx, y + dy };
        ADD_FAILURE() << "nothing free next to " << x << ", " << y;
        return { x, y };
    }

    std::shared_ptr<testkit::WriteGate> gate = std::make_shared<testkit::WriteGate>();
    int _requests = 0;
};

// A kill's gold, a party member's share, conjured food, a pickup, a potion drunk and a chest's
// loot: the character leaves without a save (a save never carries gold or creates items), the
// server restarts, and what the world held is what the character comes back with.
TEST_F(LedgerWritesTest, EveryChangeTheServerMakesIsOnDiskWhenTheCharacterComesBack) {
    const auto spots = quiet_spots(6);
    ASSERT_EQ(spots.size(), 6u);
    int made = 0;
    auto hero = [&](const std::string& cls, int x, int y) {
        Hero h = create(fmt::format("heroi{}", ++made), cls);
        place({ { &h, "world_floor0", x, y } });
        return h;
    };
    auto kill_rat = [&](Hero& killer, int x, int y) {
        const int64_t rat = spawn_monster(fx, "rat", x + 1, y);
        ASSERT_NE(rat, 0);
        for (int k = 0; k < 10; ++k) {
            clock.advance(1100ms);
            killer->clear_skipped();
            killer->send(hit(rat, 8));
            pile(killer);
            for (const Record& m : killer->skipped())
                if (rec::s(m, "type") == "monster_die" && rec::i(m, "id") == rat) return;
        }
        ADD_FAILURE() << "the rat did not die";
    };
    std::vector<Hero> others; // kept in play until the case is over

    struct Case {
        const char* what;
        std::function<Hero()> play_and_act;
    };
    const std::vector<Case> cases = {
        { "a kill's gold",
          [&] {
              auto [x, y] = spots[0];
              Hero h = hero("knight", x, y);
              play(h);
              kill_rat(h, x, y);
              return h;
          } },
        { "a party member's share",
          [&] {
              auto [x, y] = spots[1];
              Hero leader = hero("knight", x, y);
              Hero member = hero("knight", x, y + 2);
              play(leader);
              play(member);
              leader->send(Record { { "type", "party_invite" }, { "target_name", "Heroi " + member.user } });
              EXPECT_TRUE(expect(member, "party_invite_received"));
              member->send(Record { { "type", "party_accept" }, { "leader_id", leader.id } });
              EXPECT_TRUE(expect(leader, "party_update"));
              kill_rat(leader, x, y);
              EXPECT_TRUE(expect(member, "party_xp_share"));
              others.push_back(std::move(leader));
              return member;
          } },
        { "conjured food",
          [&] {
              auto [x, y] = spots[2];
              Hero h = hero("paladin", x, y);
              with_db(h, { "UPDATE characters SET level = 10, mp = 200 WHERE id = ?1" });
              play(h);
              clock.advance(2s);
              h->send(Record { { "type", "spell_cast" }, { "spell_key", "alimento_magico" } });
              pile(h);
              return h;
          } },
        { "an item picked up",
          [&] {
              auto [x, y] = spots[3];
              Hero dropper = hero("knight", x, y);
              Hero h = hero("knight", x + 1, y);
              give(dropper, POTION, 4, 0);
              play(dropper);
              play(h);
              dropper->send(Record { { "type", "drop_item" }, { "slot_index", 0 }, { "item_name", POTION } });
              EXPECT_TRUE(expect(h, "ground_item_spawn"));
              clock.advance(1s);
              h->send(Record { { "type", "pickup_item" }, { "x", x }, { "y", y }, { "item_name", POTION } });
              EXPECT_TRUE(expect(h, "pickup_granted"));
              others.push_back(std::move(dropper));
              return h;
          } },
        { "a potion drunk",
          [&] {
              auto [x, y] = spots[4];
              Hero h = hero("knight", x, y);
              give(h, POTION, 3, 0);
              play(h);
              h->send(Record { { "type", "player_use_item" }, { "item_name", POTION } });
              EXPECT_TRUE(expect(h, "item_consumed"));
              return h;
          } },
        { "a chest's loot",
          [&] {
              auto [x, y] = next_to(CHEST_X, CHEST_Y);
              Hero h = hero("knight", x, y);
              play(h);
              clock.advance(1s);
              h->send(Record { { "type", "chest_open" },
                               { "map_id", "world_floor0" },
                               { "x", CHEST_X },
                               { "y", CHEST_Y } });
              auto ok = expect(h, "chest_ok");
              EXPECT_TRUE(ok && !(*ok)["loot"].empty());
              return h;
          } },
    };
    for (const Case& c : cases) {
        Hero h = c.play_and_act();
        const Holdings held = in_world(h);
        h->close();
        for (Hero& o : others)
            o->close();
        others.clear();
        ASSERT_TRUE(fx.restart()) << c.what;
        play(h);
        EXPECT_EQ(in_world(h), held) << c.what;
        EXPECT_EQ(in_db(h), held) << c.what;
        h->close();
    }
}

// The seller was away when its offer sold; it comes back and its client selects the character
// twice in a row while the first entry's delivery is still being written.
TEST_F(LedgerWritesTest, ASecondSelectOfTheCharacterInPlayPaysItsClaimsOnce) {
    Hero s = create("sara"), b = create("beto");
    place({ { &s, "world_floor0", 280, 251 }, { &b, "world_floor0", 282, 251 } });
    trader(s, 100);
    trader(b, 1000);
    give(s, POTION, 2, 0);
    play(s);
    ASSERT_EQ((*market(s, list_sell(POTION, 2, 50)))["ok"], true); // a fee of 1
    s->send(Record { { "type", "market_my_listings" } });
    const int64_t offer = rec::i((*expect(s, "market_my_listings_result"))["listings"][0], "id");
    s->close();
    play(b);
    ASSERT_EQ((*market(b, Record { { "type", "market_instant_buy" },
                                   { "listing_id", offer },
                                   { "quantity", 2 } }))["ok"],
              true); // 100 less 5% waits for the seller

    gate->close();
    s.ws = std::make_unique<testkit::WsTestClient>();
    ASSERT_TRUE(s->connect(fx.url()));
    ASSERT_TRUE(testkit::login(*s.ws, s.user, "segredo1").ok);
    s->send(Record { { "type", "char_select" }, { "character_id", s.id } });
    s->send(Record { { "type", "char_select" }, { "character_id", s.id } });
    ASSERT_TRUE(expect(s, "world_enter"));
    std::this_thread::sleep_for(300ms); // the second select's chance to read the claim again
    gate->open();
    auto second = expect(s, "world_enter", 10s);
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["gold"], 99 + 95);
    s.we = *second;
    pile(s);
    EXPECT_EQ(in_world(s).gold, 99 + 95);
    s->close();
    fx.stop();
    EXPECT_EQ(db_number(s, "SELECT gold FROM characters WHERE id = ?1"), 99 + 95);
    EXPECT_EQ(db_number(s, "SELECT COUNT(*) FROM market_claims WHERE character_id = ?1"), 0);
}

// A claim for the seller is still being written when the seller enters: it is paid once it is
// on disk, beside the claim that was there already.
TEST_F(LedgerWritesTest, AClaimStoredWhileTheSellerEntersIsPaidNotDropped) {
    Hero s = create("sara"), b = create("beto");
    place({ { &s, "world_floor0", 280, 251 }, { &b, "world_floor0", 282, 251 } });
    trader(s, 100);
    trader(b, 1000);
    give(s, POTION, 2, 0);
    play(s);
    ASSERT_EQ((*market(s, list_sell(POTION, 1, 50)))["ok"], true);
    ASSERT_EQ((*market(s, list_sell(POTION, 1, 40)))["ok"], true); // 98 gold left
    s->send(Record { { "type", "market_my_listings" } });
    const Record mine = (*expect(s, "market_my_listings_result"))["listings"];
    ASSERT_EQ(mine.size(), 2u);
    s->close();
    play(b);
    auto buy = [&](const Record& listing) {
        return Record { { "type", "market_instant_buy" },
                        { "listing_id", listing["id"] },
                        { "quantity", 1 } };
    };
    ASSERT_EQ((*market(b, buy(mine[0])))["ok"], true); // a claim of 48 (or 38) waits

    gate->close();
    clock.advance(1s);
    b->send(requested(buy(mine[1])));
    pile(b); // the world has made the second sale; its claim is not yet on disk
    play(s);
    pile(s);
    gate->open();
    auto sold = reply(b, { "market_result" });
    ASSERT_TRUE(sold);
    EXPECT_EQ((*sold)["ok"], true);
    int64_t gold = -1;
    for (int k = 0; k < 2 && gold != 98 + 48 + 38; ++k) {
        auto paid = expect(s, "market_auto_deliver", 10s);
        if (!paid) break;
        gold = rec::i(*paid, "current_gold");
    }
    EXPECT_EQ(gold, 98 + 48 + 38);
    s->close();
    fx.stop();
    EXPECT_EQ(db_number(s, "SELECT gold FROM characters WHERE id = ?1"), 98 + 48 + 38);
    EXPECT_EQ(db_number(s, "SELECT COUNT(*) FROM market_claims WHERE character_id = ?1"), 0);
}

// Acts lined up behind writes that then fail: each is refused, and memory is what the database
// holds, which is what the character held before them (nothing made, nothing lost: the ground
// and the market's book are as they were too).
TEST_F(LedgerWritesTest, AfterWritesThatFailMemoryIsWhatTheDatabaseHolds) {
    auto shop_buy = [](const std::string& name, int qty) {
        return Record {
            { "type", "shop_buy" }, { "npc_type", "shopkeeper" }, { "item_name", name }, { "qty", qty }
        };
    };
    struct Case {
        const char* what;
        std::function<void(Hero&)> setup; // puts the hero in place, while the server is down
        std::vector<Record> acts;
    };
    const std::vector<Case> cases = {
        { "a purchase, then its potions dropped",
          [&](Hero& h) { beside(h, SHOPKEEPER_X, SHOPKEEPER_Y); },
          { shop_buy(POTION, 3),
            Record { { "type", "drop_item" }, { "slot_index", 0 }, { "item_name", POTION } } } },
        { "a sale to the shop, then a purchase with its gold",
          [&](Hero& h) {
              beside(h, SHOPKEEPER_X, SHOPKEEPER_Y);
              give(h, POTION, 5, 0);
          },
          { Record { { "type", "shop_sell" },
                     { "npc_type", "shopkeeper" },
                     { "item_name", POTION },
                     { "qty", 5 } },
            shop_buy("Maçã", 2) } },
        { "a withdrawal from the bank, then one of its potions drunk",
          [&](Hero& h) {
              beside(h, BANKER_X, BANKER_Y);
              with_db(h, { "INSERT INTO bank_items (character_id, seq, item_name, quantity, item_data) "
                           "VALUES (?1, 0, '" +
                           POTION + "', 2, '{}')" });
          },
          { Record { { "type", "bank_withdraw_item" },
                     { "bank_index", 0 },
                     { "item_name", POTION },
                     { "qty", 2 } },
            Record { { "type", "player_use_item" }, { "item_name", POTION } } } },
        { "gold and items into the bank",
          [&](Hero& h) {
              beside(h, BANKER_X, BANKER_Y);
              give(h, POTION, 4, 0);
          },
          { Record { { "type", "bank_deposit_gold" }, { "amount", 60 } },
            Record { { "type", "bank_deposit_item" }, { "item_name", POTION }, { "qty", 4 } } } },
        { "a sell offer and a buy order",
          [&](Hero& h) {
              place({ { &h, "world_floor0", 280, 251 } });
              trader(h, 100);
              give(h, POTION, 5, 0);
          },
          { requested(list_sell(POTION, 5, 10)), requested(Record { { "type", "market_post_buy_order" },
                                                                    { "item_name", "Maçã" },
                                                                    { "quantity", 10 },
                                                                    { "price_per_unit", 2 } }) } },
    };
    int made = 0;
    for (const Case& c : cases) {
        Hero h = create(fmt::format("heroi{}", ++made));
        c.setup(h);
        play(h);
        const Holdings before = in_db(h);
        ASSERT_EQ(in_world(h), before) << c.what;
        gate->close();
        for (const Record& act : c.acts) {
            clock.advance(1s);
            h->send(act);
        }
        pile(h); // every act is made and waits for its write
        gate->fail(true);
        gate->open();
        busy_notices(h, int(c.acts.size()));
        gate->fail(false);
        EXPECT_EQ(in_world(h), before) << c.what;
        EXPECT_EQ(in_db(h), before) << c.what;
        EXPECT_TRUE(pile(h).empty()) << c.what << ": nothing was left on the ground";
        h->send(Record { { "type", "market_my_listings" } });
        auto mine = expect(h, "market_my_listings_result");
        ASSERT_TRUE(mine) << c.what;
        EXPECT_TRUE((*mine)["listings"].empty()) << c.what << ": the market's book holds nothing of it";
        h->close();
    }
}

// The dropper leaves before its drop is written: the item lies on the ground all the same, and
// is gone from the dropper's backpack for good.
TEST_F(LedgerWritesTest, ADropLiesOnTheGroundWhenTheDropperLeftBeforeItsCommit) {
    Hero a = create("ana"), b = create("bia");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    beside(b, SHOPKEEPER_X, SHOPKEEPER_Y);
    give(a, POTION, 4, 0);
    play(a);
    play(b);
    gate->close();
    a->send(Record { { "type", "drop_item" }, { "slot_index", 0 }, { "item_name", POTION } });
    pile(a);
    a->close();
    ASSERT_TRUE(expect(b, "player_despawn"));
    gate->open();
    b->send(Record { { "type", "pile_query" },
                     { "x", rec::i(a.we, "world_x") },
                     { "y", rec::i(a.we, "world_y") },
                     { "floor", 0 } });
    auto items = expect(b, "pile_items");
    ASSERT_TRUE(items);
    ASSERT_EQ((*items)["items"].size(), 1u);
    EXPECT_EQ((*items)["items"][0]["name"], POTION);
    EXPECT_EQ((*items)["items"][0]["quantity"], 4);
    fx.stop();
    EXPECT_EQ(in_db(a).units.count(POTION), 0u);
}

// The client numbers its backpack rows in order from 0 with no gap, appends what is new and
// takes market units from the first stacks: after every change the server makes, the server's
// rows are numbered and filled the same way (a market sale or a drop names a row by that number).
TEST_F(LedgerWritesTest, TheBackpackIsNumberedAsTheClientNumbersIt) {
    Hero a = create("ana");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    trader(a, 100);
    give(a, POTION, 2, 0);
    give(a, "Cauda de Rato", 4, 1);
    give(a, POTION, 5, 2);
    play(a);
    struct Step {
        const char* what;
        Record msg;
        std::vector<std::string_view> answers; // none: nothing is answered
        std::vector<Row> rows;
    };
    const std::vector<Step> steps = {
        { "a stack sold to the shop closes its gap",
          Record { { "type", "shop_sell" },
                   { "npc_type", "shopkeeper" },
                   { "item_name", "Cauda de Rato" },
                   { "qty", 4 } },
          { "sell_ok" },
          { { 0, POTION, 2 }, { 1, POTION, 5 } } },
        { "a new item goes after the last row",
          Record {
              { "type", "shop_buy" }, { "npc_type", "shopkeeper" }, { "item_name", "Maçã" }, { "qty", 1 } },
          { "buy_ok" },
          { { 0, POTION, 2 }, { 1, POTION, 5 }, { 2, "Maçã", 1 } } },
        { "a market offer takes from the first stacks",
          requested(list_sell(POTION, 3, 10, 0)),
          { "market_result" },
          { { 0, POTION, 4 }, { 1, "Maçã", 1 } } },
        { "a drop takes the row of its number",
          Record { { "type", "drop_item" }, { "slot_index", 0 }, { "item_name", POTION } },
          {},
          { { 0, "Maçã", 1 } } },
    };
    for (const Step& s : steps) {
        clock.advance(1s);
        a->send(s.msg);
        if (!s.answers.empty()) {
            auto r = reply(a, std::initializer_list<std::string_view> { s.answers[0] });
            ASSERT_TRUE(r) << s.what;
            EXPECT_NE((*r)["ok"], false) << s.what << ": " << r->dump();
        }
        pile(a);
        EXPECT_EQ(rows_in_world(a), s.rows) << s.what;
    }
    // What the next entry hands the client, which reads each row's quantity from its record.
    const Record we = reenter(a);
    std::vector<Row> sent;
    for (const Record& r : rec::list(we, "inventory"))
        if (rec::s(r, "slot") == "backpack")
            sent.push_back(
                { rec::i(r, "slot_index"), rec::s(r, "item_name"), rec::i(r["item_data"], "quantity", 1) });
    EXPECT_EQ(sent, steps.back().rows);
}
