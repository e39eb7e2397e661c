// End to end: the trade windows against the stand-in server. A character seeded beside an NPC
// opens its window as a click on the NPC does and trades through the window's own buttons; after
// each road the gold and backpack the client shows are the world's, and they still are after
// the next world_enter.
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_trades.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/services.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/spin_box.hpp"
#include "support/game_probe.hpp"
#include "support/running_app.hpp"
#include "support/seed_trade.hpp"
#include "support/trade_probes.hpp"
#include "support/tree_query.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using testkit::Holdings;
using testkit::RunningApp;
namespace rec = engine::rec;

namespace {

// These strings serve as keys into the Holdings backpacks, as the text matched against window rows
// and as the names looked up in the server's catalogue, so they have to keep the catalogue's
// spelling exactly, accents included.
constexpr const char* POTION = "Poção de Vida Pequena";
constexpr const char* SWORD = "Espada Longa";

// Looks the NPC up in the client's tree by npc_type. The node may not be there yet, so the tests
// poll this until it is non-null before they call interact on it.
NPC* npc_of(RunningApp& run, const std::string& type) {
    return run.find<NPC>([&](NPC* n) { return n->npc_type == type; });
}

// Frames until the client shows what the world holds (a reply may still be on its way).
bool holdings_agree(RunningApp& run, testkit::ServerFixture& server, int64_t id, Holdings& client,
                    Holdings& world) {
    // Both sides are read afresh in each poll and written to the caller's variables. On success
    // client and world are equal; after a timeout they still hold the last pair compared, which is
    // what the callers print.
    return run.run_until_in_real_time(
        [&] {
            client = testkit::client_holdings(vandor::GameProbe::get_player(*run.scene<Game>()));
            world = testkit::server_holdings(server, id);
            return client == world;
        },
        5.0);
}

// This looks at the client's copy alone, so callers use it to notice that goods have arrived and
// then let holdings_agree compare them with the server.
bool client_has(const Player* p, const std::string& name) {
    return testkit::client_holdings(p).backpack.contains(name);
}

// ASSERT_TRUE needs a function returning void, and a failure returns from this helper rather than
// from the test. It is the last thing done with an application before its scope ends.
void leave(RunningApp& run) { ASSERT_TRUE(run.close_window()); }

// A fresh client logs in again: world_enter carries what the world kept.
void expect_same_at_next_entry(testkit::ServerFixture& server, const testkit::TempDir& user,
                               const std::string& name, const std::string& password, const Holdings& kept) {
    // The caller's own RunningApp has left its scope by now, so the window state is reset for
    // another application in the same process. The user directory is the one the earlier run used.
    engine::window::reset();
    RunningApp run;
    ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, name, password));
    // Compared once, without polling: the client must already show the kept gold and backpack when
    // enter_game returns. The callers copied kept from the server's side, so this ties a new login
    // to what the server held when the trade ended.
    EXPECT_EQ(testkit::client_holdings(vandor::GameProbe::get_player(*run.scene<Game>())), kept);
    leave(run);
    engine::window::reset();
}

} // namespace

// The trader starts with 500 gold and one sword, buys three potions and sells the sword. The
// purchase is checked to the coin against the price on the shop's own row, the sale just for a
// gain in gold, and the result must survive a new login.
TEST(EndToEndTrade, BuyAPotionAndSellASwordAtTheShop) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id = testkit::seed_trader(server, "boticaria", "pocoes-e-pao", "Freguesa", 243, 250, 500,
                                        { { SWORD, 1 } });
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    // Declared outside the block because it has to outlive the application: the end of the block
    // destroys the first client before the second one logs in.
    Holdings kept;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "boticaria", "pocoes-e-pao"));
        Player* p = vandor::GameProbe::get_player(*run.scene<Game>());
        ASSERT_EQ(p->player_gold, 500);
        ASSERT_TRUE(run.run_until_in_real_time([&] { return npc_of(run, "shopkeeper") != nullptr; }, 5.0));
        // interact stands in for the mouse click and needs the node to exist, hence the wait for
        // the shopkeeper just before.
        npc_of(run, "shopkeeper")->interact(p);
        ASSERT_TRUE(run.run_until_in_real_time([&] { return run.named<ShopUI>("ShopUI") != nullptr; }, 2.0));
        ShopUI* shop = run.named<ShopUI>("ShopUI");

        // Buy three potions: the row's quantity field, then its button.
        const auto& rows = shop->buy_rows();
        auto row =
            std::find_if(rows.begin(), rows.end(), [](const ShopUI::BuyRow& r) { return r.name == POTION; });
        ASSERT_NE(row, rows.end());
        const int64_t unit = row->unit_price;
        ASSERT_GT(unit, 0);
        ASSERT_NE(row->qty, nullptr);
        // The purchase is for what the field holds when the button fires, so the quantity has to
        // go in first.
        row->qty->set_value(3);
        row->button->pressed.emit();
        Holdings client, world;
        // A cleared pending mark does not say what was bought, so both sides are compared next and
        // then the exact figures. At a unit price of 10, for example, 470 gold would have to
        // remain.
        ASSERT_TRUE(run.run_until_in_real_time([&] { return !shop->has_pending_buy(POTION); }, 5.0));
        ASSERT_TRUE(holdings_agree(run, server, id, client, world)) << client << " vs " << world;
        EXPECT_EQ(client.gold, 500 - 3 * unit);
        EXPECT_EQ(client.backpack[POTION], 3);

        // Sell the sword from the "Vender" tab.
        vandor::ShopProbe::switch_tab(*shop, 1);
        run.app->frame(1.0 / 60.0);
        const auto& sells = shop->sell_rows();
        auto sale = std::find_if(sells.begin(), sells.end(),
                                 [](const ShopUI::SellRow& r) { return rec::s(r.entry, "name") == SWORD; });
        ASSERT_NE(sale, sells.end());
        // Taken after the purchase has settled, so the rise checked below belongs to the sale
        // alone.
        const int64_t gold_before = p->player_gold;
        sale->button->pressed.emit();
        ASSERT_TRUE(run.run_until_in_real_time([&] { return shop->pending_sale_count() == 0; }, 5.0));
        ASSERT_TRUE(holdings_agree(run, server, id, client, world)) << client << " vs " << world;
        EXPECT_GT(client.gold, gold_before);
        EXPECT_FALSE(client.backpack.contains(SWORD));
        kept = world;
        leave(run);
    }
    expect_same_at_next_entry(server, user, "boticaria", "pocoes-e-pao", kept);
}

namespace {

// Puts what the bank window shows into the shape of Holdings, with the stored items in the
// backpack field, so that a single comparison sets it against server_bank.
Holdings bank_shown(const BankUI* bank) {
    Holdings h;
    h.gold = BankProbe::bank_gold(*bank);
    // Entries of the same name are added up, and an entry without a quantity, or with one below 1,
    // counts as a single item: two entries of one name, the first with quantity 4 and the second
    // with none, give 5.
    for (const auto& e : BankProbe::bank_items(*bank))
        h.backpack[rec::s(e, "name")] += std::max<int64_t>(1, rec::i(e, "quantity", 1));
    return h;
}

// The text is matched as a substring, so a row is found by the item name inside its caption. The
// same call with SWORD reaches the backpack's row while the character carries the sword and the
// bank's row once it is deposited, because the sword is on one side at a time.
engine::Button* button_in(RunningApp& run, engine::Node* window, const std::string& text) {
    return run.find<engine::Button>([&](engine::Button* b) {
        return b->is_visible_in_tree() && b->text().find(text) != std::string::npos &&
               window->is_ancestor_of(b);
    });
}

} // namespace

// Gold and a sword go into the bank and part of the gold and the sword come out again. Every step
// is settled before the next click, so each figure below builds on the one before: 300 carried
// becomes 180, then 230, while the bank holds 120, then 70.
TEST(EndToEndTrade, DepositAndWithdrawGoldAndASwordAtTheBank) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id = testkit::seed_trader(server, "poupadora", "cofre-forte", "Poupadora", 258, 229, 300,
                                        { { SWORD, 1 } });
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    Holdings kept;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "poupadora", "cofre-forte"));
        Player* p = vandor::GameProbe::get_player(*run.scene<Game>());
        ASSERT_TRUE(run.run_until_in_real_time([&] { return npc_of(run, "banqueiro") != nullptr; }, 5.0));
        npc_of(run, "banqueiro")->interact(p);
        BankUI* bank = nullptr;
        // The assignment comes first in the condition, so loaded is not asked before the window
        // exists. The pointer found here serves the rest of the block.
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return (bank = run.named<BankUI>("BankUI")) && BankProbe::loaded(*bank); }, 5.0));
        Holdings client, world;
        // The order matters: the window's request ends, the client's holdings meet the server's,
        // and then the bank is compared once, with no polling of its own. The ASSERTs return from
        // the lambda and not from the test, so the label tells which step a failure belongs to.
        auto settled = [&](int64_t bank_gold, const char* what) {
            ASSERT_TRUE(run.run_until_in_real_time([&] { return !BankProbe::busy(*bank); }, 5.0)) << what;
            ASSERT_TRUE(holdings_agree(run, server, id, client, world))
                << what << ": " << client << " vs " << world;
            EXPECT_EQ(bank_shown(bank), testkit::server_bank(server, id)) << what;
            EXPECT_EQ(BankProbe::bank_gold(*bank), bank_gold) << what;
        };

        // 120 of the 300 gold carried move into the bank, which leaves 180.
        run.type_into("Amount", "120");
        run.click(button_in(run, bank, "Depositar"));
        settled(120, "gold deposited");
        EXPECT_EQ(client.gold, 180);

        run.click(button_in(run, bank, SWORD)); // the backpack row goes in
        settled(120, "sword deposited");
        EXPECT_FALSE(client.backpack.contains(SWORD));
        EXPECT_EQ(bank_shown(bank).backpack[SWORD], 1);

        // The field is emptied first so that the withdrawal is 50 whatever text the deposit left
        // behind. Of the 120 stored 70 stay, and the 180 carried become 230.
        run.named<engine::LineEdit>("Amount")->set_text("");
        run.type_into("Amount", "50");
        run.click(button_in(run, bank, "Sacar"));
        settled(70, "gold withdrawn");
        EXPECT_EQ(client.gold, 230);

        run.click(button_in(run, bank, SWORD)); // now the bank's row: it comes back
        settled(70, "sword withdrawn");
        EXPECT_EQ(client.backpack[SWORD], 1);
        kept = world;
        leave(run);
    }
    expect_same_at_next_entry(server, user, "poupadora", "cofre-forte", kept);
}

// The goods are put down on the server's side, so the client has to learn of them over the
// connection. Gold plays no part in picking up: it is 40 at the start and must be 40 at the end.
TEST(EndToEndTrade, PickFromAGroundPileOneRowThenTheRest) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id = testkit::seed_trader(server, "catadora", "chao-de-pedra", "Catadora", 270, 240, 40);
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    Holdings kept;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "catadora", "chao-de-pedra"));
        Player* p = vandor::GameProbe::get_player(*run.scene<Game>());
        // Three things fall on the tile beside the character, as a monster's loot would.
        engine::Vec2i at;
        // The tile is taken from the server's own position for the character, one step along x, so
        // it does not repeat the seeded coordinates. The result of item_by_name is dereferenced at
        // once, so each name in the list must exist in the catalogue.
        ASSERT_TRUE(testkit::with_player(server, id, [&](server::world::World& w, server::world::Player& sp) {
            at = { sp.x + 1, sp.y };
            for (auto [name, qty] : { std::pair { POTION, 4 }, { SWORD, 1 }, { "Maçã", 2 } })
                w.ground_items().drop(
                    *sp.zone, at.x, at.y,
                    server::world::catalogue_item(*w.state().content->item_by_name(name), qty));
        }));
        // The inspector is already in the tree before a pile is asked for, so the first instance
        // found will do.
        auto* pile = run.find<PileInspector>([](PileInspector*) { return true; });
        ASSERT_NE(pile, nullptr);
        // One item seen on the tile is enough to go on; the row count below is what waits for all
        // three.
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return run.find<GroundItem>([&](GroundItem* g) { return g->grid_pos() == at; }); }, 5.0));
        pile->request_pile(at.x, at.y, 0, { 400, 300 });
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return !pile->is_waiting() && pile->row_count() == 3; }, 5.0));

        // The iterator points into the inspector's own list of rows, which shrinks once the sword
        // is taken, so it serves this one click and is not used afterwards.
        auto sword = std::find_if(pile->rows().begin(), pile->rows().end(), [](const PileInspector::Row& r) {
            return rec::s(r.item, "name") == SWORD;
        });
        ASSERT_NE(sword, pile->rows().end());
        run.click(sword->button);
        // Three rows less the sword leave two. Waiting for the pending pick to clear as well keeps
        // the next click from overlapping this one.
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return pile->row_count() == 2 && pile->pending_pick_count() == 0; }, 5.0));
        Holdings client, world;
        ASSERT_TRUE(holdings_agree(run, server, id, client, world)) << client << " vs " << world;
        EXPECT_EQ(client.backpack[SWORD], 1);

        // Arrival in the client's backpack is the sign waited for, with one check for each of the
        // two remaining names; the amounts are checked after both sides agree.
        run.click(pile->take_all_button());
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return !p->backpack.empty() && client_has(p, "Maçã") && client_has(p, POTION); }, 8.0));
        ASSERT_TRUE(holdings_agree(run, server, id, client, world)) << client << " vs " << world;
        EXPECT_EQ(client.backpack[POTION], 4);
        EXPECT_EQ(client.backpack["Maçã"], 2);
        EXPECT_EQ(client.gold, 40);
        kept = world;
        leave(run);
    }
    expect_same_at_next_entry(server, user, "catadora", "chao-de-pedra", kept);
}

// The fare is 20, so 100 gold become 80. The arrival is judged by the server's position first, and
// the client is then held to that same tile.
TEST(EndToEndTrade, TravelWithTheTransporterPaysTheFareAndArrives) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id = testkit::seed_trader(server, "viajante", "estrada-longa", "Viajante", 319, 247, 100);
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    Holdings kept;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "viajante", "estrada-longa"));
        Player* p = vandor::GameProbe::get_player(*run.scene<Game>());
        ASSERT_TRUE(run.run_until_in_real_time([&] { return npc_of(run, "transporter") != nullptr; }, 5.0));
        npc_of(run, "transporter")->interact(p);
        TransportUI* ui = nullptr;
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return (ui = run.named<TransportUI>("TransportUI")) != nullptr; }, 2.0));
        ASSERT_NE(ui->row_button("floresta_verde"), nullptr);
        run.click(ui->row_button("floresta_verde"));
        // The region must be marked as pending by the time the click returns; its clearing is one
        // of the two signs that end the wait below.
        EXPECT_EQ(ui->pending_region(), "floresta_verde");
        // A start value that cannot pass for an arrival: if no position were ever read, the
        // distance below would be 206 + 247 = 453, far over the limit of 6.
        engine::Vec2i arrived { -1, -1 };
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] {
                // The server's position is read before the end condition is tested, so the poll
                // that ends the wait also leaves the position of that moment in arrived.
                testkit::with_player(server, id, [&](server::world::World&, server::world::Player& sp) {
                    arrived = { sp.x, sp.y };
                });
                // The window may be gone after the journey. Looking it up by name first keeps ui
                // from being used once it has left the tree.
                return run.named<TransportUI>("TransportUI") == nullptr || ui->pending_region().empty();
            },
            6.0));
        // The forest's arrival tile (or the free one nearest it), and the client stands there too.
        EXPECT_LE(std::abs(arrived.x - 205) + std::abs(arrived.y - 246), 6);
        ASSERT_TRUE(run.run_until_in_real_time([&] { return p->grid_pos == arrived; }, 5.0))
            << p->grid_pos.x << "," << p->grid_pos.y;
        Holdings client, world;
        ASSERT_TRUE(holdings_agree(run, server, id, client, world)) << client << " vs " << world;
        EXPECT_EQ(client.gold, 80);
        kept = world;
        leave(run);
    }
    expect_same_at_next_entry(server, user, "viajante", "estrada-longa", kept);
}

namespace {

// Into the game beside the auctioneer, with the market window open and its first answer in.
MarketUI* open_market(RunningApp& run, const std::string& user, const std::string& password) {
    // The run must have been started by the caller, since this begins at the login. Null comes
    // back when the auctioneer or the window does not appear in time, so callers check the result
    // before using it.
    run.log_in_and_play(user, password);
    Player* p = vandor::GameProbe::get_player(*run.scene<Game>());
    if (!run.run_until_in_real_time([&] { return npc_of(run, "auctioneer") != nullptr; }, 5.0))
        return nullptr;
    npc_of(run, "auctioneer")->interact(p);
    MarketUI* m = nullptr;
    run.run_until_in_real_time([&] { return (m = run.named<MarketUI>("MarketUI")) != nullptr; }, 2.0);
    // The window's gold matching the player's is taken as the sign that the first answer is in.
    // The outcome of the wait is not checked: after three seconds the window is returned all the
    // same.
    if (m) run.run_until_in_real_time([&] { return MarketProbe::current_gold(*m) == p->player_gold; }, 3.0);
    return m;
}

// Found by node name, because the caption changes with the total, as in "Comprar (60 g)".
engine::Button* action_button_of(engine::Control* row) {
    return testkit::first_named<engine::Button>(row, "Action");
}

} // namespace

// Two characters trade without being online together: the seller posts an offer and leaves, the
// buyer takes part of it and later cancels an order of her own, and the seller returns to collect.
// Each login is a new application, so what passes between them has to be kept by the server.
TEST(EndToEndTrade, MarketSellOfferBoughtInPartBuyOrderCancelledProceedsDelivered) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int seller = testkit::seed_trader(server, "mercadora", "banca-cheia", "Mercadora", 304, 231, 20,
                                            { { POTION, 6 } }, 5);
    const int buyer =
        testkit::seed_trader(server, "compradora", "bolsa-funda", "Compradora", 304, 231, 500, {}, 5);
    ASSERT_GT(seller, 0);
    ASSERT_GT(buyer, 0);
    testkit::TempDir seller_dir, buyer_dir;
    Holdings client, world;

    // The seller offers five of her six potions at 30 each.
    {
        RunningApp run;
        ASSERT_TRUE(run.start(server.url(), seller_dir.path()));
        MarketUI* m = open_market(run, "mercadora", "banca-cheia");
        ASSERT_NE(m, nullptr);
        MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
        run.click(run.button("  Anunciar Venda"));
        run.app->frame(1.0 / 60.0);
        // Potions are the one kind of item the seller was seeded with, so the first button under
        // the left list is taken as their row.
        auto* row =
            run.find<engine::Button>([&](engine::Button* b) { return m->left_list()->is_ancestor_of(b); });
        ASSERT_NE(row, nullptr);
        run.click(row);
        m->quantity_field()->set_value(5);
        m->price_field()->set_value(30);
        run.click(run.button("  Publicar Oferta"));
        ASSERT_TRUE(run.run_until_in_real_time([&] { return market::pending_count() == 0; }, 5.0));
        MarketProbe::switch_tab(*m, MarketUI::TAB_MINHAS); // the offers tab asks for the player's listings
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return MarketProbe::my_listings(*m).size() == 1; }, 5.0));
        ASSERT_TRUE(holdings_agree(run, server, seller, client, world)) << client << " vs " << world;
        // Posting takes the goods out of the backpack at once: 6 less the 5 on offer leaves 1.
        EXPECT_EQ(client.backpack[POTION], 1);
        leave(run);
    }
    engine::window::reset();

    // The buyer finds the offer, buys two, then posts a buy order for apples and cancels it.
    Holdings buyer_kept;
    {
        RunningApp run;
        ASSERT_TRUE(run.start(server.url(), buyer_dir.path()));
        MarketUI* m = open_market(run, "compradora", "bolsa-funda");
        ASSERT_NE(m, nullptr);
        // The rows are rebuilt by every search answer: count them so the row pressed is the last one's.
        int answers = 0;
        // The connection is bound to this object, which is declared after answers and so is
        // destroyed before the counter the handler writes to.
        engine::Lifetime counting;
        net().message_received.connect(counting, [&](const engine::Record& msg) {
            answers += rec::s(msg, "type") == "market_search_result";
        });
        run.run_until_in_real_time([&] { return answers > 0; }, 1.0); // the window's own first search, if any
        // Counting starts again here, so that exactly one answer means the reply to the search
        // typed next.
        answers = 0;
        run.type_into("SearchField", "Vida Pequena");
        run.click(run.button("Buscar"));
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return answers == 1 && MarketProbe::search_results(*m).size() == 1; }, 5.0));
        run.app->frame(1.0 / 60.0);
        auto* offer = run.find<engine::Control>([&](engine::Control* c) {
            return c->name() == "ListingRow" && m->search_list()->is_ancestor_of(c);
        });
        ASSERT_NE(offer, nullptr);
        auto* qty = run.find<engine::SpinBox>([&](engine::SpinBox* s) { return offer->is_ancestor_of(s); });
        ASSERT_NE(qty, nullptr);
        // The quantity is set before the button is read, because the caption follows it: 2 potions
        // at 30 make 60.
        qty->set_value(2);
        engine::Button* buy = action_button_of(offer);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(buy->text(), "Comprar (60 g)");
        run.click(buy);
        // The buyer was seeded without potions, so the name turning up in her backpack shows that
        // the goods came. The amount and the gold, 500 - 60 = 440, are checked once both sides
        // agree.
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] {
                return market::pending_count() == 0 &&
                       client_has(vandor::GameProbe::get_player(*run.scene<Game>()), POTION);
            },
            5.0));
        ASSERT_TRUE(holdings_agree(run, server, buyer, client, world)) << client << " vs " << world;
        EXPECT_EQ(client.gold, 440);
        EXPECT_EQ(client.backpack[POTION], 2);

        MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
        run.click(run.button("  Anunciar Compra"));
        run.app->frame(1.0 / 60.0);
        // An order names its item by text, since the buyer has no apples of her own to choose
        // from.
        m->buy_name_field()->set_text("Maçã");
        m->quantity_field()->set_value(3);
        m->price_field()->set_value(10);
        run.click(run.button("  Publicar Ordem"));
        MarketProbe::switch_tab(*m, MarketUI::TAB_MINHAS);
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return MarketProbe::my_listings(*m).size() == 1; }, 5.0));
        ASSERT_TRUE(holdings_agree(run, server, buyer, client, world)) << client << " vs " << world;
        // Three apples at 10 hold 30, and the fee takes 1 more, which leaves 409; after the
        // cancellation the 30 return and 439 remain.
        EXPECT_EQ(client.gold, 440 - 30 - 1) << "the price and the listing fee are held";
        run.app->frame(1.0 / 60.0);
        run.click(run.button("  Cancelar"));
        // The held price comes back with the answer (the listing fee does not); the list shows the
        // cancellation at its next reload.
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return vandor::GameProbe::get_player(*run.scene<Game>())->player_gold == 440 - 1; }, 5.0));
        run.click(run.button("🔄  Atualizar"));
        ASSERT_TRUE(run.run_until_in_real_time([&] { return MarketProbe::my_listings(*m).empty(); }, 5.0));
        ASSERT_TRUE(holdings_agree(run, server, buyer, client, world)) << client << " vs " << world;
        buyer_kept = world;
        leave(run);
    }
    expect_same_at_next_entry(server, buyer_dir, "compradora", "bolsa-funda", buyer_kept);

    // The seller comes back: her proceeds are delivered on entry, and the client shows them.
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, seller_dir, "mercadora", "banca-cheia"));
        ASSERT_TRUE(holdings_agree(run, server, seller, client, world)) << client << " vs " << world;
        // 20 is the gold she was seeded with, so the check passes only if the proceeds outweigh
        // whatever posting the offer cost her. The exact sum is left open.
        EXPECT_GT(client.gold, 20) << "60 less the market's fee came in";
        // Of her six potions two are sold, three are still on offer and one is in the backpack;
        // coming back does not return the unsold ones.
        EXPECT_EQ(client.backpack[POTION], 1);
        leave(run);
    }
    engine::window::reset();
}
