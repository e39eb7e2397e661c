// Pictures of the item and trade windows as a player sees them, saved to build/artifacts/ for
// people to look at: the inventory with a full backpack during a drag, the pile, the bank, each
// market tab and the catalogue picker, the shop's three tabs and the transport window.
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/inventory_ui.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/trade_probes.hpp"
#include "trade_fixture.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace trade_test {
namespace {

// The colour minimums in these tests catch a blank or nearly blank picture. Layout and looks are
// left to the person who opens the file.
class TradeScreenshots : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        // A dim backdrop in place of the world.
        auto* bg = layer->add<engine::ColorRect>(engine::Color { 0.08f, 0.1f, 0.09f });
        bg->set_full_rect();
        // The backdrop covers the whole viewport, so without Ignore it could take mouse events
        // meant for what lies around the windows. It is added first, which puts it beneath the
        // windows that the tests add later.
        bg->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    // Fills 20 cells by cycling through 11 names, so the first nine items appear twice, and the
    // stone and the amulet once. Every third cell holds 5 + i pieces: cell 0 has 5 swords, cell 3
    // has 8 wooden shields, cell 18 has 23 bottles from the second round. The tests call it before
    // they build the window that reads the backpack.
    void full_backpack() {
        const char* names[] = { "Espada Curta",
                                "Arco Curto",
                                "Cajado de Aprendiz",
                                "Escudo de Madeira",
                                "Escudo de Ferro",
                                "Elmo de Ferro",
                                "Poção de Vida",
                                "Poção de Mana",
                                "Pão",
                                "Pedra",
                                "Amuleto da Sorte" };
        player->backpack = Record::array();
        for (int i = 0; i < 20; ++i) {
            Record r = item(names[i % 11], i % 3 == 0 ? 5 + i : 1);
            // The record so far has just a name and perhaps a quantity. The type is looked up by
            // name in the item table, so the names above must match ITEMS letter for letter,
            // accents included.
            r["type"] = vandor::ItemActions::item_full_data(r)["type"];
            player->backpack.push_back(r);
        }
        // Equipped items are written with their type spelled out, and the whole record in the slot
        // is replaced.
        player->equipment["head"] = Record { { "name", "Elmo de Ferro" }, { "type", "head" } };
        player->equipment["weapon"] = Record { { "name", "Espada Curta" }, { "type", "weapon" } };
    }
};

TEST_F(TradeScreenshots, InventoryDuringADrag) {
    full_backpack();
    // add_child takes ownership and returns a base pointer; the cast is sound because the object
    // was made as that type on the same line.
    auto* w = static_cast<vandor::InventoryUI*>(layer->add_child(std::make_unique<vandor::InventoryUI>()));
    w->popup_centered();
    // The cells need a layout pass before their centres mean anything.
    frame(2);
    // The sword picked up and carried towards the weapon cell, the button held.
    const Vec2 from = centre(w->bag_cells()[0].button);
    const Vec2 to = centre(w->equip_cell("shield")->button);
    // drag() would let go at the end, and the picture needs the item still in hand, so the press
    // and the steps are spelled out here.
    press_at(from);
    for (int i = 1; i <= 6; ++i)
        push(InputEvent::mouse_motion(from + (to - from) * (float(i) / 6.0f), {}, 1));
    EXPECT_EQ(w->equip_border("weapon"), vandor::InventoryUI::DRAG_VALID_BORDER);
    EXPECT_GT(screenshot("trade_inventory_drag.png"), 30u);
    // Lets go after the picture, so the test doesn't end with a button held and a drag under way.
    release_at(to);
}

TEST_F(TradeScreenshots, PileAndBank) {
    // Leaves 3 units free, with pile rows on both sides of that limit: the sword weighs 3.5 and
    // would make 100.5, while four potions at 0.5 add 2 and make 99. The bread carries no weight
    // in its record.
    vandor::events().inventory_capacity = 100;
    vandor::events().inventory_weight = 97;
    auto* pile =
        static_cast<vandor::PileInspector*>(layer->add_child(std::make_unique<vandor::PileInspector>()));
    frame();
    // The loopback server sends no pile contents, so the test asks and then delivers the answer
    // itself. Both calls carry the same 5, 5, 0, so that the answer belongs to the pile that was
    // asked for.
    pile->request_pile(5, 5, 0, { 200, 200 });
    pile->apply_pile_items(
        5, 5, 0,
        Record::array({ Record { { "name", "Espada Curta" }, { "weight", 3.5 } },
                        Record { { "name", "Poção de Vida" }, { "quantity", 4 }, { "weight", 0.5 } },
                        Record { { "name", "Pão" } } }));
    EXPECT_GT(screenshot("trade_pile.png"), 10u);
    pile->close();
    // events() is shared by the whole client, so the capacity set for the pile would otherwise
    // carry over into the bank's picture.
    vandor::events().inventory_capacity = 0;

    full_backpack();
    player->player_gold = 12345;
    auto bank = std::make_unique<vandor::BankUI>();
    bank->setup(Record { { "name", "Banqueiro Silva" } });
    // The unique_ptr is empty after the move, so `b` is the handle from here on, and the tree owns
    // the window.
    auto* b = static_cast<vandor::BankUI*>(layer->add_child(std::move(bank)));
    frame();
    // The second number repeats player_gold, so the state handed to the bank agrees with the
    // player. One item is single and one is a stack of 12, to show a row with and without a
    // quantity.
    b->apply_bank_state(
        1500000, 12345, 200,
        Record::array({ Record { { "bank_index", 0 }, { "name", "Escudo de Ferro" } },
                        Record { { "bank_index", 1 }, { "name", "Poção de Mana" }, { "quantity", 12 } } }));
    EXPECT_GT(screenshot("trade_bank.png"), 30u);
}

TEST_F(TradeScreenshots, TheShopsThreeTabs) {
    full_backpack();
    // 60 gold splits the stock: the sword costs 40, the bow 30 and the potion 7, but the iron
    // shield 400.
    player->player_gold = 60;
    // Quest "ratos" is under way with 4 of its 10 kills and "ervas" has not been taken, so the
    // quests tab has both states to draw.
    vandor::events().active_quests = Record { { "ratos", Record { { "progress", 4 } } } };
    // The iron shield brings its own buy_price because the item table gives it none. The bread has
    // no buy price in either place.
    const Record shop =
        Record::array({ item("Espada Curta"), item("Arco Curto"), item("Poção de Vida"),
                        Record { { "name", "Escudo de Ferro" }, { "buy_price", 400 } }, item("Pão") });
    // The two quests differ in shape: the first leaves quest_type out and counts kills_needed, the
    // second says "gather" and counts gather_needed.
    const Record quests = Record::array({ Record { { "id", "ratos" },
                                                   { "title", "Praga de Ratos" },
                                                   { "description", "Os ratos invadiram o porão." },
                                                   { "kills_needed", 10 },
                                                   { "target_name", "Rato" },
                                                   { "reward_gold", 30 },
                                                   { "reward_xp", 50 } },
                                          Record { { "id", "ervas" },
                                                   { "title", "Ervas Raras" },
                                                   { "quest_type", "gather" },
                                                   { "gather_needed", 5 },
                                                   { "target_name", "Erva" },
                                                   { "reward_gold", 20 },
                                                   { "reward_xp", 40 } } });
    auto w = std::make_unique<vandor::ShopUI>();
    w->setup(Record { { "name", "Ferreiro Bruno" }, { "shop", shop }, { "quests", quests } }, "ferreiro");
    auto* s = static_cast<vandor::ShopUI*>(layer->add_child(std::move(w)));
    frame(3);
    EXPECT_GT(screenshot("trade_shop_buy.png"), 30u);
    // The window opens on the buy tab, photographed above; 1 is the sell tab and 2 the quests tab.
    // screenshot() runs a frame before drawing, so no extra frame is needed after the switch.
    vandor::ShopProbe::switch_tab(*s, 1);
    EXPECT_GT(screenshot("trade_shop_sell.png"), 30u);
    vandor::ShopProbe::switch_tab(*s, 2);
    EXPECT_GT(screenshot("trade_shop_quests.png"), 30u);
}

TEST_F(TradeScreenshots, Transport) {
    // Level and gold decide which destinations are open, so they are set before the window is
    // built.
    player->player_level = 8;
    player->player_gold = 120;
    auto* t = static_cast<vandor::TransportUI*>(layer->add_child(std::make_unique<vandor::TransportUI>()));
    t->setup(Record { { "name", "Mestre Cartógrafo" } });
    frame(2);
    EXPECT_GT(screenshot("trade_transport.png"), 20u);
}

TEST_F(TradeScreenshots, EachMarketTabAndThePicker) {
    // Must come before the first screenshot(), which fixes the renderer's size from the viewport.
    engine::viewport().set_size({ 1280, 720 });
    full_backpack();
    player->player_gold = 2500000;
    auto* m = static_cast<vandor::MarketUI*>(layer->add_child(std::make_unique<vandor::MarketUI>()));
    frame();
    // Builds an offer with a total that agrees with its parts: 2 swords at 45 make 90, 20 potions
    // at 6 make 120.
    const auto listing = [](int64_t id, const char* side, const char* name, int64_t q, int64_t p) {
        return Record { { "id", id },      { "side", side },        { "item_name", name },
                        { "quantity", q }, { "price_per_unit", p }, { "total_price", q * p } };
    };
    // The answer goes straight into the window's handler, as nothing comes back from the loopback
    // server. The offers cover both sides and a seven-digit price. Price statistics exist for the
    // sword alone, with an average of 41 against the 45 asked.
    m->handle_server_message(
        Record { { "type", "market_search_result" },
                 { "listings", Record::array({ listing(1, "sell", "Espada Curta", 2, 45),
                                               listing(2, "buy", "Poção de Vida", 20, 6),
                                               listing(3, "sell", "Escudo de Ferro", 1, 1200000),
                                               listing(4, "sell", "Pão", 50, 2) }) },
                 { "price_stats", Record { { "Espada Curta", Record { { "avg_7d", 41 } } } } } });
    // The player's own offers are delivered now but photographed last, on the tab opened at the
    // end. Their ids, 9 and 10, don't clash with the search results.
    m->handle_server_message(
        Record { { "type", "market_my_listings_result" },
                 { "listings", Record::array({ listing(9, "sell", "Elmo de Ferro", 1, 90),
                                               listing(10, "buy", "Pão", 30, 1) }) } });
    frame(2);
    EXPECT_GT(screenshot("trade_market_search.png"), 30u);
    vandor::MarketProbe::switch_tab(*m, vandor::MarketUI::TAB_TRADE);
    // Cell 0 holds the stack of 5 swords; the record and its index have to name the same cell.
    vandor::MarketProbe::select_inventory_item(*m, player->backpack[0], 0);
    frame(2);
    EXPECT_GT(screenshot("trade_market_trade_sell.png"), 30u);
    vandor::MarketProbe::set_sell_mode(*m, "buy");
    m->buy_name_field()->set_text("Espada Curta");
    // The name was put in from code, not typed, so the preview is refreshed explicitly before the
    // picture.
    vandor::MarketProbe::update_fee_preview(*m);
    frame(2);
    EXPECT_GT(screenshot("trade_market_trade_buy.png"), 30u);
    // Nothing is picked here, so the callback is empty.
    vandor::MarketProbe::show_item_picker(*m, [](const std::string&) {});
    frame(2);
    EXPECT_GT(screenshot("trade_market_picker.png"), 30u);
    // Closed before the tab changes, so the picker doesn't cover the last picture.
    vandor::MarketProbe::close_item_picker(*m);
    vandor::MarketProbe::switch_tab(*m, vandor::MarketUI::TAB_MINHAS);
    frame(2);
    EXPECT_GT(screenshot("trade_market_offers.png"), 30u);
}

// At the largest interface scale a 1280 x 720 window is 853 x 480 units, smaller than the market,
// the shop with its quests tab and the transport window: each is drawn at the largest scale that
// fits, whole on the screen.
TEST_F(TradeScreenshots, ServiceWindowsStayWholeAtTheLargestInterfaceScale) {
    engine::viewport().set_size({ 1280, 720 });
    // Made by hand, and before the scale is set: afterwards the viewport's size is in units (1280
    // / 1.5 is about 853, 720 / 1.5 is 480), and screenshot() would create a renderer of that
    // smaller size.
    renderer = engine::Renderer::create_headless(1280, 720);
    engine::viewport().set_content_scale(1.5f);
    full_backpack();
    player->player_level = 8;
    // The far edges get 0.01 of slack because the scale and the 853.33 unit width are not exact in
    // floating point. The near edges must not go below 0.
    const auto whole = [](engine::Window* w) {
        const engine::Rect2 r = w->global_rect();
        const engine::Vec2 s = engine::viewport().size();
        return r.position.x >= 0 && r.position.y >= 0 && r.end().x <= s.x + 0.01f && r.end().y <= s.y + 0.01f;
    };
    // The windows are stored as functions, so each is built when its turn comes and stands alone
    // on the screen. The lambdas capture by reference and must not outlive this test body.
    std::vector<std::pair<std::string, std::function<engine::Window*()>>> windows {
        { "market",
          [&] {
              return static_cast<engine::Window*>(layer->add_child(std::make_unique<vandor::MarketUI>()));
          } },
        { "shop",
          [&] {
              auto w = std::make_unique<vandor::ShopUI>();
              w->setup(Record { { "name", "Ferreiro Bruno" },
                                { "shop", Record::array({ item("Espada Curta"), item("Pão") }) },
                                { "quests", Record::array({ Record { { "id", "ratos" },
                                                                     { "title", "Praga de Ratos" } } }) } },
                       "ferreiro");
              return static_cast<engine::Window*>(layer->add_child(std::move(w)));
          } },
        { "transport",
          [&] {
              auto* t = static_cast<vandor::TransportUI*>(
                  layer->add_child(std::make_unique<vandor::TransportUI>()));
              t->setup(Record { { "name", "Mestre Cartógrafo" } });
              return static_cast<engine::Window*>(t);
          } },
    };
    for (auto& [name, open] : windows) {
        engine::Window* w = open();
        frame(3);
        // Proves that the window really had to shrink. Without it, a window that fits anyway would
        // pass the next check and show nothing about the scaling.
        EXPECT_LT(w->scale().x, 1.0f) << name << " is larger than the screen";
        EXPECT_TRUE(whole(w)) << name;
        EXPECT_GT(screenshot("trade_scale_150_" + name + ".png"), 20u);
        // queue_free() defers the removal, so a frame has to run before the next window opens, or
        // both would be in the tree together.
        w->queue_free();
        frame();
    }
}

} // namespace
} // namespace trade_test
