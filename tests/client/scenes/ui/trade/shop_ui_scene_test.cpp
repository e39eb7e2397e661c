// The shop window as a player uses it: rows merged over the item table, affordability with the
// quantity box, purchases and sales waiting for the server with their 5 s time-outs and late
// replies, whole-stack sales acting only on the entry their row was made for, Escape's order, and
// the quests tab's cards.
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/spin_box.hpp"
#include "support/trade_probes.hpp"
#include "trade_fixture.hpp"

namespace trade_test {
namespace {

using vandor::ShopUI;

// Helpers shared by the shop tests: each test fills the player or backpack it needs, opens a
// window through open(), then drives it with clicks and simulated time.
class ShopScene : public TradeFixture {
protected:
    // Runs setup() before the window joins the layer, then steps one frame so that rows can be
    // read. The layer takes ownership, so the returned pointer is only a borrowed one and dangles
    // once the shop has closed.
    ShopUI* open(Record shop, Record quests = Record::array(), const std::string& type = "ferreiro") {
        auto w = std::make_unique<ShopUI>();
        w->setup(Record { { "name", "Ferreiro Bruno" }, { "shop", shop }, { "quests", quests } }, type);
        auto* shop_ui = static_cast<ShopUI*>(layer->add_child(std::move(w)));
        frame();
        return shop_ui;
    }
    static engine::Color colour(const engine::Label* l) { return l->theme_color("font_color"); }
    // Returned by reference, so a test can change the backpack behind an open shop's back.
    Record& bag() { return player->backpack; }
};

TEST_F(ShopScene, RowsMergeTheEntryOverTheTableAndTestTheGoldAgainstIt) {
    // 45 lies between the two prices under test: the potion at 50 must be refused and the sword at
    // 40 allowed.
    player->player_gold = 45;
    ShopUI* shop =
        open(Record::array({ Record { { "name", "Poção de Vida" }, { "buy_price", 50 } },
                             item("Espada Curta"), Record { { "name", "Coisa" }, { "buy_price", -3 } } }));
    ASSERT_EQ(shop->buy_rows().size(), 3u);
    EXPECT_EQ(shop->buy_rows()[0].price->text(), "50g") << "the entry's own price wins";
    EXPECT_TRUE(shop->buy_rows()[0].button->disabled());
    EXPECT_EQ(colour(shop->buy_rows()[0].price), ShopUI::CANT_COLOR);
    EXPECT_EQ(shop->buy_rows()[1].price->text(), "40g") << "else the table's";
    EXPECT_FALSE(shop->buy_rows()[1].button->disabled());
    EXPECT_EQ(shop->buy_rows()[1].qty, nullptr) << "not stackable: no quantity box";
    EXPECT_EQ(shop->buy_rows()[2].price->text(), "0g") << "a negative price counts as 0";
    EXPECT_NE(shop->buy_rows()[0].qty, nullptr) << "the table's potion is stackable";
    EXPECT_EQ(shop->gold_text(), "Seu ouro: 45g");
    EXPECT_NE(label("Dano +10"), nullptr);
    EXPECT_NE(label("Nv 2"), nullptr);
}

TEST_F(ShopScene, AHundredAtSevenIs700AndATypedNumberCountsAtOnce) {
    // One short of 100 x 7 = 700, while 99 x 7 = 693 still fits, so the two quantities fall on
    // either side of the limit.
    player->player_gold = 699;
    ShopUI* shop =
        open(Record::array({ Record { { "name", "Pedra" }, { "buy_price", 7 }, { "stackable", true } } }));
    // Held by reference across the purchase below, which relies on the buy rows not being rebuilt
    // while the test runs.
    const ShopUI::BuyRow& row = shop->buy_rows()[0];
    row.qty->set_value(100);
    EXPECT_EQ(row.price->text(), "700g");
    EXPECT_EQ(colour(row.price), ShopUI::CANT_COLOR);
    EXPECT_TRUE(row.button->disabled());
    row.qty->set_value(99);
    EXPECT_FALSE(row.button->disabled());
    EXPECT_EQ(colour(row.price), ShopUI::PRICE_COLOR);

    // A number typed into the box and "Comprar" pressed at once: the typed number is sent.
    row.qty->line_edit()->grab_focus();
    // Only the text changes here; the box was last set to 99. Both 99 and 3 are affordable with
    // 699 gold, so the button works either way and only the sent qty shows which number was used.
    row.qty->line_edit()->set_text("3");
    click(row.button);
    auto buys = sent("shop_buy");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(engine::to_json(buys[0]),
              R"({"type":"shop_buy","npc_type":"ferreiro","item_name":"Pedra","qty":3})");
    // 3 x 7 = 21 is well within 699, so gold can't be the reason for the disabled button.
    EXPECT_TRUE(row.button->disabled()) << "pending";
}

TEST_F(ShopScene, APurchaseTimesOutAfterFiveSecondsAndALateReplyStillApplies) {
    player->player_gold = 100;
    ShopUI* shop = open(Record::array({ item("Espada Curta"), item("Elmo de Ferro") }));
    const ShopUI::BuyRow& sword = shop->buy_rows()[0];
    click(sword.button);
    ASSERT_EQ(sent("shop_buy").size(), 1u);
    EXPECT_EQ(sent("shop_buy")[0]["qty"], 1);
    EXPECT_TRUE(shop->has_pending_buy("Espada Curta"));
    // 4.9 s and then 0.2 s bring the wait to 5.1 s, checking the lock just before and just after
    // the 5 s limit.
    seconds(4.9);
    EXPECT_TRUE(sword.button->disabled());
    seconds(0.2);
    // Guards the size() - 2 index below. The time-out writes two lines, the second being the same
    // text that apply_buy_denied gives for "timeout".
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "[Espada Curta] Servidor não respondeu. Tente novamente.");
    EXPECT_EQ(last_line(), "[Espada Curta] Compra recusada");
    EXPECT_FALSE(sword.button->disabled());
    EXPECT_FALSE(shop->has_pending_buy("Espada Curta"));

    // The late buy_ok still adds the item and sets the gold.
    shop->apply_buy_ok(Record { { "name", "Espada Curta" }, { "type", "weapon" } }, 1, 60, 40);
    EXPECT_EQ(player->player_gold, 60);
    EXPECT_EQ(bag().size(), 1u);
    EXPECT_EQ(last_line(), "Comprou: Espada Curta x1 por 40g.");
    EXPECT_EQ(shop->gold_text(), "Seu ouro: 60g");

    // Only the bought row is re-evaluated: the helmet (price 0 here) stays enabled.
    click(sword.button);
    // The reply ends the pending state, yet the button stays disabled because the row is tested
    // again against the new gold of 20.
    shop->apply_buy_ok(Record { { "name", "Espada Curta" }, { "type", "weapon" } }, 1, 20, 40);
    EXPECT_TRUE(sword.button->disabled()) << "20 gold no longer covers 40";
    // The two real purchases left two separate sword entries, so a size still at 2 shows that
    // neither of these replies added a third.
    shop->apply_buy_ok(Record::object(), 1, 20, 40);
    shop->apply_buy_ok(Record { { "type", "weapon" } }, 1, 20, 40);
    EXPECT_EQ(bag().size(), 2u) << "an empty or nameless item adds nothing";
}

TEST_F(ShopScene, ReasonsAndTheEmptyTypeAreLogged) {
    // The empty last argument becomes the npc_type. The click must stop at the log line, before a
    // message is sent.
    ShopUI* shop = open(Record::array({ item("Pedra") }), Record::array(), "");
    click(shop->buy_rows()[0].button);
    EXPECT_EQ(last_line(), "[Pedra] Loja em estado inválido (npc_type vazio). Reabra a loja.");
    EXPECT_TRUE(sent("shop_buy").empty());
    // One reason with the line expected from each side. Reasons that a side has no wording for
    // fall back to "Compra recusada" when buying and "Não foi possível vender X" when selling.
    struct Case {
        const char* reason;
        const char* buy;
        const char* sell;
    };
    for (const Case& c : {
             Case { "insufficient_gold", "[X] Ouro insuficiente.", "Não foi possível vender X" },
             Case { "no_npc_in_range", "[X] Você precisa estar perto do NPC.",
                    "Afaste-se? — chegue mais perto do NPC pra vender" },
             Case { "item_not_in_shop", "[X] Este NPC não vende esse item.", "Não foi possível vender X" },
             Case { "not_stackable", "[X] Este item não pode ser comprado em quantidade.",
                    "Não foi possível vender X" },
             Case { "dead", "[X] Você não pode comprar enquanto morto.",
                    "Você está morto — não pode vender" },
             Case { "no_save_state", "[X] Estado do personagem indisponível. Tente novamente.",
                    "Não foi possível vender X" },
             Case { "invalid_price", "[X] Preço inválido (reporte como bug).", "Não foi possível vender X" },
             Case { "not_sellable", "[X] Compra recusada", "X não é vendável aqui" },
             Case { "item_not_found", "[X] Compra recusada",
                    "X não está no seu inventário (sync atrasado?)" },
             Case { "unknown_item", "[X] Compra recusada", "X desconhecido pelo servidor" },
             Case { "timeout", "[X] Compra recusada", "Servidor não respondeu — tente de novo" },
         }) {
        // The shop has no row called "X", so a denial must be logged even when there is no row to
        // release.
        shop->apply_buy_denied("X", c.reason);
        EXPECT_EQ(last_line(), c.buy);
        shop->apply_sell_denied("X", c.reason);
        EXPECT_EQ(last_line(), c.sell);
    }
}

TEST_F(ShopScene, SalesOfferWholeStacksAndActOnlyOnTheirEntry) {
    // The sword gets no sell row, so row numbers and backpack indexes drift apart: rows 0, 1 and 2
    // stand for entries 0, 2 and 3.
    bag() =
        Record::array({ item("Poção de Vida", 12), Record { { "name", "Espada Curta" }, { "sell_price", 0 } },
                        item("Elmo de Ferro"), item("Pão", 5) });
    ShopUI* shop = open(Record::array());
    EXPECT_NE(label("Este NPC não vende itens."), nullptr);
    vandor::ShopProbe::switch_tab(*shop, 1);
    frame();
    ASSERT_EQ(shop->sell_rows().size(), 3u) << "a sell_price of 0 gives no row";
    EXPECT_EQ(shop->sell_rows()[0].price->text(), "60g") << "12 units at 5";
    click(shop->sell_rows()[0].button);
    // Pressing the same row twice sends two messages but keeps one pending record, so messages and
    // records are counted separately below.
    click(shop->sell_rows()[0].button);
    auto sells = sent("shop_sell");
    ASSERT_EQ(sells.size(), 2u) << "a sale holds no lock";
    EXPECT_EQ(engine::to_json(sells[0]),
              R"({"type":"shop_sell","npc_type":"ferreiro","item_name":"Poção de Vida","qty":12})");
    EXPECT_EQ(shop->pending_sale_count(), 1u) << "the same row replaces its record";

    // sell_ok with 3 of a stack of 5 leaves 2; removed_all takes the entry whatever it holds.
    click(shop->sell_rows()[2].button);
    // After the name come backpack index 3, 3 units sold, removed_all, the new gold total and the
    // unit price. The line shows 3 x 1 = 3g, and 5 - 3 = 2 loaves stay.
    shop->apply_sell_ok("Pão", 3, 3, false, 103, 1);
    EXPECT_EQ(bag()[3]["quantity"], 2);
    EXPECT_EQ(last_line(), "Vendeu: Pão x3 por 3g.");
    EXPECT_EQ(player->player_gold, 103);
    // Index 0 with all 12 units gone: 12 x 5 = 60 on top of 103 gives 163. The entry disappears,
    // leaving sword, helmet and bread, of which two can be sold.
    shop->apply_sell_ok("Poção de Vida", 0, 12, true, 163, 5);
    EXPECT_EQ(bag().size(), 3u);
    EXPECT_EQ(shop->gold_text(), "Seu ouro: 163g");

    // A row whose index now holds another entry sends nothing and the list redraws.
    ASSERT_EQ(shop->sell_rows().size(), 2u);
    const size_t before = sent("shop_sell").size();
    // Removes the sword without telling the shop. The helmet's row still remembers index 1, where
    // the bread now sits, so a sale by index alone would sell the wrong entry.
    bag().erase(0);
    click(shop->sell_rows()[0].button);
    frame();
    EXPECT_EQ(sent("shop_sell").size(), before);
    ASSERT_EQ(shop->sell_rows().size(), 2u);
    EXPECT_EQ(shop->sell_rows()[0].idx, 0) << "the rows were made anew for the backpack as it is";

    // A sale never answered is dropped after 5 s with its line.
    click(shop->sell_rows()[0].button);
    // Unlike a purchase, the sale's time-out ends on its own line and not on the text
    // apply_sell_denied gives for "timeout".
    seconds(5.1);
    EXPECT_EQ(last_line(), "[Elmo de Ferro] Servidor não respondeu na venda. Tente novamente.");
    EXPECT_EQ(shop->pending_sale_count(), 0u);
}

TEST_F(ShopScene, EscapeClosesTheDetailPanelFirst) {
    // Escape reaches the shop from the interface layer's order of windows, or from the keyboard
    // inside it; either way the panel goes first.
    ShopUI* shop = open(Record::array({ item("Espada Curta") }));
    // A right click on the row's panel opens the detail popup; the row's button is left alone.
    click(shop->buy_rows()[0].panel, MouseButton::Right);
    frame();
    ASSERT_NE(shop->detail_popup(), nullptr);
    // Tells whether the window still exists. The raw pointer can't be used for that, as it must
    // not be touched after the second close.
    engine::NodeRef<ShopUI> ref(shop);
    EXPECT_FALSE(key(engine::keys::ESCAPE).handled) << "without the keyboard it is the layer's";
    ASSERT_NE(shop->detail_popup(), nullptr);
    shop->close_on_escape();
    frame();
    ASSERT_TRUE(ref);
    EXPECT_EQ(shop->detail_popup(), nullptr);
    // With no popup left, the same call now closes the shop itself. The frame must run before the
    // reference is checked.
    shop->close_on_escape();
    frame();
    EXPECT_FALSE(ref);
}

TEST_F(ShopScene, QuestCardsShowProgressAndRequestAcceptance) {
    // Set before the window opens, so the first cards already show "ratos" as active with 4 kills.
    vandor::events().active_quests = Record { { "ratos", Record { { "progress", 4 } } } };
    // Four cards: one already active, one kill quest by default, one explore quest and one without
    // an id. The last three are on offer, which gives the three accept buttons expected below.
    const Record quests = Record::array({
        Record { { "id", "ratos" },
                 { "title", "Ratos" },
                 { "kills_needed", 10 },
                 { "target_name", "Rato" },
                 { "reward_gold", 30 },
                 { "reward_xp", 50 } },
        Record { { "id", "um" }, { "title", "Um só" } },
        Record {
            { "id", "mapa" }, { "title", "Mapa" }, { "quest_type", "explore" }, { "target_name", "Torre" } },
        Record { { "title", "Sem id" } },
    });
    ShopUI* shop = open(Record::array({ item("Pedra") }), quests);
    EXPECT_EQ(shop->size().y, ShopUI::HEIGHT_WITH_QUESTS);
    ASSERT_NE(shop->tab_button(2), nullptr);
    EXPECT_EQ(shop->tab_button(2)->text(), "  Missões ！  ");
    vandor::ShopProbe::switch_tab(*shop, 2);
    frame();
    EXPECT_NE(label("Progresso: 4 / 10"), nullptr);
    auto bars = all<engine::ProgressBar>(shop->quests_list());
    // Only the active quest has a bar; quests still on offer show none.
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->value(), 4);
    EXPECT_EQ(bars[0]->max_value(), 10);
    EXPECT_NE(label("⚔ 10× Rato"), nullptr);
    // The trailing space belongs to the expected text: the target name is missing too, so nothing
    // follows the count.
    EXPECT_NE(label("⚔ 1× "), nullptr) << "a kill quest without kills_needed needs one";
    EXPECT_NE(label("🗺 Torre"), nullptr);
    EXPECT_NE(label("💰 30g"), nullptr);
    EXPECT_EQ(with_text("Aceitar missão", shop).size(), 3u);

    // Accepting the explore quest: the local player's rule (standing in here: an id makes it
    // active) runs before the cards are rebuilt, so its card shows 0 of 1.
    Record accepted;
    // An empty id is not stored, which is what keeps the quest without an id on offer later. The
    // handler writes to a local by reference, so it must not fire after the test body ends.
    vandor::events().quest_accepted.connect(*sink, [&](const Record& q) {
        accepted = q;
        if (!rec::s(q, "id").empty())
            vandor::events().active_quests[rec::s(q, "id")] = Record { { "progress", 0 } };
    });
    // The accept buttons follow the order of the quest list without "ratos", so index 1 is "mapa".
    click(with_text("Aceitar missão", shop)[1]);
    frame();
    EXPECT_EQ(accepted["id"], "mapa");
    EXPECT_NE(label("Progresso: 0 / 1"), nullptr);
    // The quest without an id stays offered.
    const size_t offered = with_text("Aceitar missão", shop).size();
    // The last button belongs to the quest without an id. Two offers remain at this point, and
    // both must still be there after the click.
    click(with_text("Aceitar missão", shop).back());
    frame();
    EXPECT_EQ(with_text("Aceitar missão", shop).size(), offered);
    std::string cancelled;
    vandor::events().quest_cancelled.connect(*sink, [&](const std::string& id) { cancelled = id; });
    // Both "ratos" and "mapa" are active now. The check only asks that some id is reported, not
    // which one.
    click(with_text("Abandonar missão", shop).back());
    EXPECT_FALSE(cancelled.empty());
}

} // namespace
} // namespace trade_test
