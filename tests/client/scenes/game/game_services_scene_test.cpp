// The replies of the NPC services and the market: handed to the open window, or applied by the
// controller's own fallback when the window was closed before the reply came; the market's
// deliveries applied exactly once either way; the pile inspector told of pickups and removals.
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "dispatch_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/trade_probes.hpp"
#include "support/world_probe.hpp"

using namespace dispatch_test;

namespace {

// Feeds the controller the server's replies about shop, bank, transport, market and ground piles,
// then checks the backpack, the gold and the message lines. A window made by open() handles its
// replies while it lives; after queue_free() and one frame it is gone, and the controller applies
// the reply itself or drops it. Several tests first note a pending trade through a probe, standing
// in for the player's press that the reply answers. Gold starts at 100 and state carries over from
// step to step, so the order of the sends within a test matters.
class GameServices : public DispatchFixture {
protected:
    // The game UI owns the window; the returned pointer is borrowed and is not to be used once a
    // frame has run after queue_free(). The cast holds because add_child() hands back the node it
    // was given.
    template <class T> T* open() {
        return static_cast<T*>(vandor::WorldProbe(w()).game_ui()->add_child(std::make_unique<T>()));
    }
    static Record potion(int qty) {
        return Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", qty } };
    }
    static Record sword() { return Record { { "name", "Espada Curta" }, { "type", "weapon" } }; }
    // Looked up anew on each call, so it also holds after restart() has set up another player.
    Record& bag() { return player()->backpack; }
    int64_t gold() const { return player()->player_gold; }
};

TEST_F(GameServices, ShopRepliesGoToTheOpenWindow) {
    auto* shop = open<vandor::ShopUI>();
    vandor::ShopProbe::note_pending_buy(*shop, "Poção de Vida");
    // gold is the balance after the purchase, not the price: the 40g of the line are 4 x 10, and
    // 100 - 40 leaves 60. Being stackable, the item gets its quantity in the backpack.
    send("buy_ok", { { "item", { { "name", "Poção de Vida" }, { "type", "potion" }, { "stackable", true } } },
                     { "qty", 4 },
                     { "gold", 60 },
                     { "unit_price", 10 } });
    EXPECT_EQ(gold(), 60);
    EXPECT_EQ(bag()[0]["quantity"], 4);
    EXPECT_EQ(last_line(), "Comprou: Poção de Vida x4 por 40g.");
    EXPECT_FALSE(shop->has_pending_buy("Poção de Vida"));

    send("buy_denied", { { "item", "Espada" }, { "reason", "no_npc_in_range" } });
    EXPECT_EQ(last_line(), "[Espada] Você precisa estar perto do NPC.");
    send("buy_denied", { { "item", "Espada" }, { "reason", "weird" } });
    EXPECT_EQ(last_line(), "[Espada] Compra recusada");

    // A sale lowers the entry its press recorded; "removed_all" takes it whole.
    vandor::ShopProbe::note_pending_sale(*shop, "Poção de Vida", 0, 3);
    // The entry goes from 4 to 1, and the line's 3g are 3 x 1.
    send("sell_ok", { { "item_name", "Poção de Vida" }, { "qty", 3 }, { "gold", 63 }, { "unit_price", 1 } });
    EXPECT_EQ(bag()[0]["quantity"], 1);
    EXPECT_EQ(last_line(), "Vendeu: Poção de Vida x3 por 3g.");
    vandor::ShopProbe::note_pending_sale(*shop, "Poção de Vida", 0, 1);
    // removed_all takes the entry out of the backpack, and the line then leaves out the count.
    send("sell_ok", { { "item_name", "Poção de Vida" },
                      { "qty", 1 },
                      { "removed_all", true },
                      { "gold", 64 },
                      { "unit_price", 1 } });
    EXPECT_TRUE(bag().empty());
    EXPECT_EQ(last_line(), "Vendeu: Poção de Vida por 1g.");
    EXPECT_EQ(gold(), 64);

    send("sell_denied", { { "item", "Escudo" }, { "reason", "not_sellable" } });
    EXPECT_EQ(last_line(), "Escudo não é vendável aqui");
}

TEST_F(GameServices, ShopFallbacksWithTheWindowClosed) {
    // A purchase: gold and the item, its quantity only for a stackable one, and no line.
    send("buy_ok", { { "item", sword() }, { "qty", 3 }, { "gold", 70 } });
    ASSERT_EQ(bag().size(), 1u);
    // The item is not marked stackable, so qty 3 still adds one entry without a quantity.
    EXPECT_FALSE(bag()[0].contains("quantity"));
    EXPECT_EQ(gold(), 70);
    EXPECT_TRUE(lines.empty());

    // A sale takes the sold units out, so the next save does not assert them again: from the
    // reported slot when it holds the item, else from the first entry of that name.
    bag() = Record::array({ sword(), potion(5) });
    send("sell_ok", { { "item_name", "Poção de Vida" }, { "slot_index", 1 }, { "qty", 2 }, { "gold", 80 } });
    EXPECT_EQ(bag()[1]["quantity"], 3);
    // Slot 0 holds the sword, so the name does not match and the potions are found at index 1; the
    // sword must stay.
    send("sell_ok", { { "item_name", "Poção de Vida" },
                      { "slot_index", 0 },
                      { "qty", 3 },
                      { "removed_all", true },
                      { "gold", 83 } });
    EXPECT_EQ(bag(), Record::array({ sword() }));
    EXPECT_EQ(gold(), 83);
    // The balance is taken over even when no item is found.
    send("sell_ok", { { "item_name", "Nada" }, { "qty", 1 }, { "removed_all", true }, { "gold", 90 } });
    EXPECT_EQ(bag().size(), 1u) << "a name the backpack lacks removes nothing";
    EXPECT_EQ(gold(), 90);
    EXPECT_TRUE(lines.empty());
}

TEST_F(GameServices, BankRepliesAndFallbacks) {
    auto* bank = open<vandor::BankUI>();
    send("bank_state", { { "bank_gold", 300 },
                         { "carried_gold", 20 },
                         { "max_slots", 0 },
                         { "items", Record::array({ potion(2) }) } });
    EXPECT_TRUE(vandor::BankProbe::loaded(*bank));
    EXPECT_EQ(vandor::BankProbe::max_slots(*bank), 200) << "a slot limit of 0 keeps the last one";
    EXPECT_EQ(gold(), 20);
    bag() = Record::array({ potion(2), sword(), potion(4) });
    // Five are taken from the end backwards: all 4 of the last stack, then 1 of the first, which
    // is left with 1.
    send("bank_item_ok", { { "dir", "deposit" },
                           { "item_name", "Poção de Vida" },
                           { "qty", 5 },
                           { "bank_gold", 300 },
                           { "carried_gold", 20 } });
    EXPECT_EQ(bag(), Record::array({ potion(1), sword() })) << "the last stacks of the name go first";
    // A withdrawal carries the whole item record, where a deposit gives only the name; the sword
    // becomes an entry of its own beside the other.
    send("bank_item_ok",
         { { "dir", "withdraw" }, { "item", sword() }, { "qty", 1 }, { "carried_gold", 20 } });
    EXPECT_EQ(bag().size(), 3u);
    send("bank_denied", { { "reason", "overweight" } });
    EXPECT_EQ(last_line(), "Banco: sem capacidade na mochila para sacar.");
    // queue_free() only marks the window; the frame removes it, so that the replies below meet no
    // window.
    bank->queue_free();
    frame();

    // Closed: the gold and the item still follow the server.
    send("bank_state", { { "bank_gold", 1 }, { "carried_gold", 999 } });
    EXPECT_EQ(gold(), 20) << "a bank state without its window is ignored";
    send("bank_ok", { { "bank_gold", 10 }, { "carried_gold", 15 } });
    EXPECT_EQ(gold(), 15);
    bag() = Record::array({ potion(3) });
    send("bank_item_ok", { { "dir", "deposit" }, { "item_name", "Poção de Vida" }, { "qty", 3 } });
    EXPECT_TRUE(bag().empty()) << "a deposit's item leaves the backpack";
    EXPECT_EQ(gold(), 15) << "no carried_gold keeps the current gold";
    send("bank_item_ok", { { "dir", "withdraw" }, { "item", potion(2) }, { "carried_gold", 12 } });
    EXPECT_EQ(bag(), Record::array({ potion(2) }));
    EXPECT_EQ(gold(), 12);
    // Without the window the reason code is shown as it came, not turned into a sentence.
    send("bank_denied", { { "reason", "bank_full" } });
    EXPECT_EQ(last_line(), "Banco recusou: bank_full");
}

TEST_F(GameServices, TransportRepliesAndTheFallbackReasonTexts) {
    auto* transport = open<vandor::TransportUI>();
    vandor::TransportProbe::note_pending(*transport, "norte");
    send("teleport_denied", { { "region_id", "norte" }, { "reason", "combat_block" } });
    EXPECT_EQ(last_line(), "[color=#ff8866]Teleporte recusado: voce esta em combate[/color]");
    EXPECT_TRUE(transport->pending_region().empty());
    send("teleport_ok", { { "region_id", "norte" } });
    // Checked before the frame, while the pointer is still good; after it the window is gone and
    // the refusals below go to the fallback.
    EXPECT_TRUE(transport->is_queued_for_deletion());
    frame();

    // Each pair is a reason code and its fallback text; the last code has no text of its own and
    // must come through unchanged.
    const std::pair<const char*, const char*> reasons[] = {
        { "dead", "voce esta morto" },
        { "combat_block", "voce esta em combate (espere o cooldown)" },
        { "no_npc_in_range", "afaste-se do NPC e tente de novo" },
        { "unknown_region", "regiao desconhecida" },
        { "level_too_low", "nivel insuficiente" },
        { "insufficient_gold", "ouro insuficiente" },
        { "invalid_destination", "destino invalido" },
        { "no_passable_tile", "destino bloqueado" },
        { "no_save_state", "erro de sessao" },
        { "other_code", "other_code" },
    };
    for (const auto& [code, text] : reasons) {
        send("teleport_denied", { { "reason", code } });
        EXPECT_EQ(last_line(), std::string("Teleporte recusado: ") + text);
    }
    const size_t n = lines.size();
    send("teleport_ok", {});
    EXPECT_EQ(lines.size(), n);
}

TEST_F(GameServices, MarketDeliveryIsAppliedOnceWhetherTheWindowIsOpenOrNot) {
    // Five items, two of them usable: the potions and the stone, whose missing quantity counts as
    // 1. The empty name, the quantity 0 and the bare 7 are skipped.
    const Record deliver {
        { "type", "market_auto_deliver" },
        { "claim",
          { { "items", Record::array({ Record { { "name", "Poção de Vida" }, { "quantity", 3 } },
                                       Record { { "name", "" }, { "quantity", 2 } },
                                       Record { { "name", "Espada Curta" }, { "quantity", 0 } },
                                       Record { { "name", "Pedra Estranha" } }, 7 }) } } }
    };
    for (const bool window_open : { false, true }) {
        SCOPED_TRACE(window_open ? "open" : "closed");
        // A fresh start for the second pass, whose checks need the gold back at 100 after the
        // first pass took it to 0.
        restart();
        vandor::MarketUI* market = window_open ? open<vandor::MarketUI>() : nullptr;
        bag() = Record::array({ potion(2) });
        send(deliver);
        ASSERT_EQ(bag().size(), 2u);
        EXPECT_EQ(bag()[0]["quantity"], 5) << "merged into the stack of that name";
        EXPECT_EQ(bag()[1], (Record { { "name", "Pedra Estranha" }, { "quantity", 1 } }));
        EXPECT_EQ(gold(), 100) << "no current_gold keeps the gold";
        Record with_gold = deliver;
        // Emptied, so that this delivery changes the gold alone; its 0 is a real balance, unlike a
        // missing current_gold.
        with_gold["claim"] = Record::object();
        with_gold["current_gold"] = 0;
        send(with_gold);
        EXPECT_EQ(gold(), 0);
        if (market) {
            EXPECT_EQ(vandor::MarketProbe::current_gold(*market), 0);
        }
    }
}

TEST_F(GameServices, MarketRepliesReachOnlyAnOpenWindow) {
    // With no window and no noted trade the result is dropped whole, its current_gold included.
    send("market_result", { { "ok", true }, { "data", { { "current_gold", 5 } } } });
    EXPECT_EQ(gold(), 100);
    EXPECT_TRUE(lines.empty());

    auto* market = open<vandor::MarketUI>();
    bag() = Record::array({ potion(4) });
    // The id ties the reply to this entry, which holds the kind of trade, the item and the
    // quantity. The refusal must remove the entry without taking the 3 potions.
    vandor::MarketProbe::note_pending(*market, "s1", { "instant_sell", "Poção de Vida", 3 });
    send("market_result", { { "ok", false }, { "error", "too_many_active" }, { "request_id", "s1" } });
    EXPECT_EQ(last_line(), "[color=#ff8888]Market: Você atingiu o limite de 10 ofertas ativas[/color]");
    EXPECT_EQ(bag()[0]["quantity"], 4) << "a refusal changes nothing";
    EXPECT_EQ(market->pending_count(), 0u);
    // An unknown error is shown as it came, but with its brackets escaped, so that its text does
    // not act as markup in the line.
    send("market_result", { { "ok", false }, { "error", "[b]odd" } });
    EXPECT_EQ(last_line(), "[color=#ff8888]Market: [lb]b[rb]odd[/color]");

    vandor::MarketProbe::note_pending(*market, "s2", { "instant_sell", "Poção de Vida", 3 });
    // The sale takes 3 of the 4 potions, the claim adds the sword behind them, and the gold
    // becomes the 130 of the reply.
    send("market_result",
         { { "ok", true },
           { "request_id", "s2" },
           { "data",
             { { "current_gold", 130 },
               { "claim", { { "items", Record::array({ Record { { "name", "Espada Curta" } } }) } } } } } });
    EXPECT_EQ(bag()[0]["quantity"], 1);
    EXPECT_EQ(bag()[1]["name"], "Espada Curta");
    EXPECT_EQ(gold(), 130);
    EXPECT_EQ(last_line(), "[color=#aaffaa]Market: ação concluída[/color]");

    // A bought lot goes elsewhere than the backpack when the transaction says so.
    vandor::MarketProbe::note_pending(*market, "b1", { "instant_buy", "Poção de Vida", 2 });
    send("market_result", { { "ok", true },
                            { "request_id", "b1" },
                            { "data", { { "transaction", { { "Delivery", "mailbox" } } } } } });
    EXPECT_EQ(bag()[0]["quantity"], 1);
}

TEST_F(GameServices, AMarketTradeOutlivesItsWindowAndAppliesOnce) {
    auto* market = open<vandor::MarketUI>();
    bag() = Record::array({ potion(5) });
    vandor::MarketProbe::note_pending(*market, "sold", { "instant_sell", "Poção de Vida", 2 });
    vandor::MarketProbe::note_pending(*market, "bought", { "instant_buy", "Espada Curta", 1 });
    // The window goes before either reply comes, so the trades noted in it must outlast it.
    market->queue_free();
    frame();
    const Record sold { { "ok", true }, { "request_id", "sold" }, { "data", { { "current_gold", 140 } } } };
    send("market_result", sold);
    EXPECT_EQ(bag()[0]["quantity"], 3) << "the sale closed with its window still leaves the backpack";
    EXPECT_EQ(gold(), 140);
    // The first reply used up the entry for this id, so the repeat finds nothing to take out; a
    // second deduction would leave 1.
    send("market_result", sold);
    EXPECT_EQ(bag()[0]["quantity"], 3) << "once";

    // A window opened again does not forget the trade either.
    open<vandor::MarketUI>();
    // The reply names only the claimed potion, so the sword comes from the entry noted before the
    // first window closed. The claim makes the stack 3 + 1 = 4.
    send("market_result", { { "ok", true },
                            { "request_id", "bought" },
                            { "data", { { "claim", { { "items", Record::array({ potion(1) }) } } } } } });
    ASSERT_EQ(bag().size(), 2u);
    EXPECT_EQ(bag()[0]["quantity"], 4) << "the claim";
    EXPECT_EQ(bag()[1]["name"], "Espada Curta") << "the purchase";
}

TEST_F(GameServices, MarketNotificationsWithAndWithoutTheWindow) {
    int notes = 0, refreshes = 0;
    events().market_notification.connect(
        *sink, [&](const std::string&, const std::string&, const Record&) { ++notes; });
    events().market_state_refresh.connect(*sink, [&] { ++refreshes; });
    // The payload is not a record, and the notification still gets through. The refresh signal
    // stays silent until a market window is open, as the next push shows.
    send("notification_push", { { "kind", "sold" }, { "message", "Vendeu [b]x" }, { "payload", 3 } });
    EXPECT_EQ(last_line(), "[color=#ffee99][Market][/color] Vendeu [lb]b[rb]x");
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(refreshes, 0);
    open<vandor::MarketUI>();
    send("notification_push", { { "message", "y" } });
    EXPECT_EQ(refreshes, 1);

    lines.clear();
    // The header counts all 3 entries, the bare 5 among them, though only the two records get a
    // line.
    send("notification_backlog", { { "notifications", Record::array({ Record { { "message", "a" } }, 5,
                                                                      Record { { "message", "c" } } }) } });
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "[color=#aaddff]Você tem 3 notificações pendentes do mercado[/color]",
                         "[color=#ffee99][Market][/color] a", "[color=#ffee99][Market][/color] c" }));
}

TEST_F(GameServices, PileInspectorHearsPilesPickupsAndRemovals) {
    vandor::PileInspector* pile = vandor::WorldProbe(w()).game_ui()->pile_inspector();
    pile->request_pile(41, 40, 0, {});
    // Same x and y, but floor 1 where floor 0 was asked for.
    send("pile_items",
         { { "x", 41 }, { "y", 40 }, { "floor", 1 }, { "items", Record::array({ potion(1) }) } });
    EXPECT_EQ(pile->title(), "Carregando...") << "another tile's pile is ignored";
    // No floor given counts as floor 0, so this one matches.
    send("pile_items",
         { { "x", 41 }, { "y", 40 }, { "items", Record::array({ potion(1), sword(), potion(2) }) } });
    EXPECT_EQ(pile->title(), "Itens no chao (3)");

    // The message has no coordinates, only the item: one of the three rows goes.
    send("pickup_granted", { { "item", potion(1) } });
    EXPECT_EQ(pile->title(), "Itens no chao (2)");
    EXPECT_EQ(last_line(), "Pegou: Poção de Vida");
    send("ground_item_remove", { { "x", 9 }, { "y", 9 }, { "item_name", "Espada Curta" } });
    EXPECT_EQ(pile->row_count(), 2u) << "a removal on another tile";
    // During a load the removal waits for the world, and the inspector is told at once.
    vandor::GameProbe::world_ready(*game) = false;
    send("ground_item_remove", { { "x", 41 }, { "y", 40 }, { "item_name", "Espada Curta" } });
    EXPECT_EQ(vandor::GameProbe::pending_ground_item_removes(*game).size(), 1u);
    EXPECT_EQ(pile->title(), "Itens no chao (1)");
    vandor::GameProbe::world_ready(*game) = true;
    send("pickup_granted", { { "item", potion(2) } });
    EXPECT_FALSE(pile->visible()) << "the last row gone closes the inspector";
    send("pickup_granted", {});
    EXPECT_EQ(last_line(), "Pegou: Poção de Vida") << "no item, no line";
}

TEST_F(GameServices, ItemConsumedAndGoldCorrections) {
    bag() = Record::array({ potion(5), potion(2) });
    // A missing remaining is read as 0.
    send("item_consumed", { { "item_name", "Poção de Vida" } });
    EXPECT_EQ(bag(), Record::array({ potion(2) }))
        << "remaining 0 removes the first entry whatever its quantity";
    // The line is written although the backpack has no such item, and nothing is added for the 3
    // remaining.
    send("item_consumed", { { "item_name", "Elixir" }, { "remaining", 3 } });
    EXPECT_EQ(last_line(), "Usou Elixir.");
    EXPECT_EQ(bag(), Record::array({ potion(2) }));
    // A missing gold changes nothing, while the explicit 0 below is taken as a balance.
    send("gold_correction", {});
    EXPECT_EQ(gold(), 100);
    send("gold_correction", { { "gold", 0 } });
    EXPECT_EQ(gold(), 0);
}

} // namespace
