// The market window: its first request, the request ids, the delivery rule and the error texts of
// a result, the sell form after partial and full sales, auto-delivery applied once, the empty-list
// texts, the fee preview, the listing row's buttons, the catalogue and its picker.
#include "client/scenes/ui/trade/market_ui.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/virtual_list.hpp"
#include "support/trade_probes.hpp"
#include "trade_fixture.hpp"

#include <fmt/format.h>
#include <set>

namespace trade_test {
namespace {

using vandor::MarketUI;

// Server replies go in through handle_server_message and the tests read back the texts, the sent
// messages and the player's record. The helpers build the server's records and check the rows of
// the search list, which are built just for the part in view.
class MarketScene : public TradeFixture {
protected:
    // The viewport is sized before the window is added, so its first layout already has the room.
    // The layer owns the window; the returned pointer is borrowed.
    MarketUI* open() {
        engine::viewport().set_size({ 1280, 720 }); // the market's own size, 960 by 680, fits
        auto* w = static_cast<MarketUI*>(layer->add_child(std::make_unique<MarketUI>()));
        frame();
        return w;
    }
    // The total is worked out here, so it agrees with quantity and unit price: 5 units at 1000
    // give 5000.
    static Record listing(int64_t id, const std::string& side, const std::string& name, int64_t qty,
                          int64_t price) {
        return Record { { "id", id },
                        { "side", side },
                        { "item_name", name },
                        { "quantity", qty },
                        { "price_per_unit", price },
                        { "total_price", qty * price } };
    }
    // The id ties the result to the request that the window keeps pending. An empty id suits
    // results that should match no request.
    static Record result(const std::string& id, bool ok, Record data = Record::object(),
                         const std::string& error = "") {
        return Record { { "type", "market_result" },
                        { "ok", ok },
                        { "request_id", id },
                        { "error", error },
                        { "data", data } };
    }
    // Collects the text of each label below the node, at whatever depth, so callers need not know
    // how a row is built.
    std::vector<std::string> texts(engine::Node* from) {
        std::vector<std::string> out;
        for (engine::Label* l : all<engine::Label>(from))
            out.push_back(l->text());
        return out;
    }
    // The whole text has to match; a label that merely contains the words does not count.
    bool shows(engine::Node* from, const std::string& text) {
        for (const std::string& t : texts(from))
            if (t == text) return true;
        return false;
    }
    // This is the record the window itself works on, so a test can change it behind an open
    // window.
    Record& bag() { return player->backpack; }

    // A search result of `n` sell offers of 2 units; listing i has id i + 1 and the unit price
    // 10 + i, and every `helmet_every`-th is an "Elmo de Ferro", the others unknown names.
    static Record many_listings(int n, int helmet_every = 0) {
        Record list = Record::array();
        // A helmet_every of 0 stops the condition before the modulo, which would otherwise divide
        // by zero. With 2, the even places are helmets: place 298 has id 299 and unit price 308.
        for (int i = 0; i < n; ++i)
            list.push_back(
                listing(i + 1, "sell",
                        helmet_every && i % helmet_every == 0 ? "Elmo de Ferro" : fmt::format("Oferta {}", i),
                        2, 10 + i));
        return Record { { "type", "market_search_result" }, { "listings", list } };
    }
    // Relies on the search list being a direct child of its scroll container; otherwise the result
    // is null, which the callers assert against.
    static engine::ScrollContainer* search_scroll(MarketUI* m) {
        return dynamic_cast<engine::ScrollContainer*>(m->search_list()->parent());
    }
    // The unit-price text on a row ("1.009 g/un"), which names its listing here.
    std::string price_on(engine::Control* row) {
        // Unit prices differ from listing to listing in many_listings, so the price identifies a
        // row even where many rows share the helmet's name. A row without such a label gives an
        // empty text.
        for (engine::Label* l : all<engine::Label>(row))
            if (l->text().ends_with(" g/un")) return l->text();
        return "";
    }
    // Just the flat style box has a background colour to read; with another kind the helper
    // returns a default colour.
    static engine::Color background(const engine::Control* row) {
        auto* flat = dynamic_cast<const engine::StyleBoxFlat*>(row->theme_stylebox("panel"));
        return flat ? flat->bg_color : engine::Color {};
    }
    // Every built row sits wholly or partly in the scroll view and shows the listing of its place.
    void expect_rows_in_order(MarketUI* m, const std::function<int(int)>& listing_of_row) {
        engine::VirtualList* rows = m->search_rows();
        ASSERT_NE(rows, nullptr);
        // The end is exclusive, and rows outside this range have no control to look at.
        for (int k = rows->first_built(); k < rows->end_built(); ++k) {
            engine::Control* row = rows->row(k);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->name(), "ListingRow");
            // The expected text is built with the window's own formatter, so listing 999 at price
            // 1009 reads 1.009 g/un.
            EXPECT_EQ(price_on(row), MarketUI::_format_gold(10 + listing_of_row(k)) + " g/un") << "row " << k;
            // The stripe follows the place in the shown list, not the listing, so neighbours still
            // alternate after a filter.
            EXPECT_EQ(background(row), k % 2 ? MarketUI::ROW_BG_ALT : MarketUI::ROW_BG) << "row " << k;
            EXPECT_FLOAT_EQ(row->size().y, MarketUI::LISTING_ROW_HEIGHT) << "row " << k;
        }
    }
};

// This needs no window, since ids come from a static function; hence a plain test without the
// fixture.
TEST(MarketRequestIds, AreVersionFourUuidsThatNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = MarketUI::_new_request_id();
        ASSERT_EQ(id.size(), 36u);
        for (size_t p = 0; p < id.size(); ++p) {
            // Hyphens at these places split the 36 characters into groups of 8, 4, 4, 4 and 12;
            // the remaining places must be lower-case hex digits.
            if (p == 8 || p == 13 || p == 18 || p == 23)
                EXPECT_EQ(id[p], '-') << id;
            else
                EXPECT_TRUE((id[p] >= '0' && id[p] <= '9') || (id[p] >= 'a' && id[p] <= 'f')) << id;
        }
        // Place 14 opens the third group and holds the version. Place 19 opens the fourth and
        // holds the variant, whose top two bits are 10, which leaves 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    // A set keeps one copy of equal ids, so a size equal to the number of rounds means that none
    // repeated.
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(MarketScene, OpeningSearchesFirstAndShowsTheGold) {
    player->player_gold = 1234567;
    MarketUI* m = open();
    EXPECT_EQ(m->title(), "Mercado — Mestre Aldric");
    EXPECT_EQ(m->header_gold_text(), "💰 1.234.567 g");
    // The request goes out from opening alone, with no name, no side and the first page, before
    // the server has said anything.
    auto searches = sent("market_search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(engine::to_json(searches[0]),
              R"({"type":"market_search","item_name":"","side":"","page":1,"page_size":50})");
    m->handle_server_message(Record { { "type", "market_open_result" }, { "current_gold", -1 } });
    EXPECT_EQ(vandor::MarketProbe::current_gold(*m), 1234567)
        << "a negative gold leaves the header as it was";
    // The window keeps its own figure for the header. This message changes that figure, while the
    // player's record is left to results and deliveries.
    m->handle_server_message(Record { { "type", "market_open_result" }, { "current_gold", 50 } });
    EXPECT_EQ(m->header_gold_text(), "💰 50 g");
    EXPECT_EQ(player->player_gold, 1234567) << "the open result leaves the player's gold alone";
    // The second call names the tab that is already showing and must still send a request.
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_MINHAS);
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_MINHAS);
    EXPECT_EQ(sent("market_my_listings").size(), 2u) << "each showing of the tab asks again";
}

// The first half buys an item and varies how the result describes its delivery; the second half
// feeds refusals and reads the line each one prints.
TEST_F(MarketScene, ResultsFollowTheDeliveryRuleAndTheErrorTable) {
    MarketUI* m = open();
    struct Case {
        Record data;
        bool adds;
    };
    // An item joins the backpack unless the transaction names another delivery than the inventory.
    // The key is read with a capital or a small letter, and the capital one wins when both are
    // present. No transaction, or one that is not a record, counts as delivery to the inventory.
    for (const Case& c : {
             Case { Record::object(), true },
             Case { Record { { "transaction", Record { { "Delivery", "inventory" } } } }, true },
             Case { Record { { "transaction", Record { { "delivery", "mailbox" } } } }, false },
             Case { Record { { "transaction",
                               Record { { "Delivery", "mailbox" }, { "delivery", "inventory" } } } },
                    false },
             Case { Record { { "transaction", "odd" } }, true },
         }) {
        // Starting from an empty backpack, one entry means that the purchase was added and none
        // that it was left to the mailbox.
        bag() = Record::array();
        vandor::MarketProbe::instant_buy_qty(*m, listing(9, "sell", "Pão", 5, 3), 2);
        const auto buys = sent("market_instant_buy");
        // Earlier purchases stay in the list of sent messages, so the newest one holds the id this
        // case has to answer.
        const std::string id = buys.back()["request_id"].get<std::string>();
        m->handle_server_message(result(id, true, c.data));
        EXPECT_EQ(bag().size(), c.adds ? 1u : 0u) << engine::to_json(c.data);
    }
    // Each answered request has left the pending list, including those whose item went to the
    // mailbox.
    EXPECT_EQ(m->pending_count(), 0u);

    // The last two rows are the fallback: a code the table lacks is shown unchanged, and an empty
    // code adds nothing after the prefix.
    const std::pair<const char*, const char*> errors[] = {
        { "insufficient_gold", "Gold insuficiente" },
        { "insufficient_qty", "Quantidade insuficiente" },
        { "listing_gone", "Esta oferta não está mais disponível" },
        { "rate_limited", "Aguarde um momento antes de tentar novamente" },
        { "quarantine", "Seu personagem ainda não pode usar o mercado (level 5 ou 2h de jogo)" },
        { "too_many_active", "Você atingiu o limite de 10 ofertas ativas" },
        { "price_out_of_range", "Preço fora da faixa permitida" },
        { "buy_own_listing", "Você não pode comprar da sua própria oferta" },
        { "item_equipped", "Não é possível listar itens equipados" },
        { "item_mismatch", "O item no slot selecionado mudou" },
        { "not_found", "Item não encontrado no inventário — feche e reabra o mercado" },
        { "not_owner", "Esta oferta não é sua" },
        { "item_not_listable", "Este item não pode ser listado" },
        { "item_not_generic", "Não é possível criar ordem de compra para este tipo de item" },
        { "quantity_invalid", "Quantidade inválida" },
        { "no_character", "Personagem não selecionado" },
        { "duplicate_request", "Requisição duplicada" },
        { "bad_request", "Requisição inválida" },
        { "already_claimed", "Já coletado" },
        { "mailbox_held", "Item em quarentena (suspeita) — aguarde liberação do GM" },
        { "brand_new", "brand_new" },
        { "", "" },
    };
    for (const auto& [code, text] : errors) {
        // The gold of 1 is bait: if a refusal applied its data, the player's 100 would be gone at
        // the check after the loop.
        m->handle_server_message(result("", false, Record { { "current_gold", 1 } }, code));
        EXPECT_EQ(last_line(), std::string("[color=#ff8888]Market: ") + text + "[/color]");
    }
    EXPECT_EQ(player->player_gold, 100) << "a refusal sets no gold";
}

// Follows one stack of 3 through the form: choose it, sell 2, sell the last one, then use the same
// form for a buy order.
TEST_F(MarketScene, TheSellFormFollowsPartialAndFullSales) {
    bag() = Record::array({ item("Pão", 3), item("Pedra") });
    MarketUI* m = open();
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
    frame();
    EXPECT_EQ(m->chosen_item_text(), "(clique em um item ao lado)");
    EXPECT_EQ(m->publish_text(), "  Publicar no Mercado");
    // Nothing has been chosen yet, so the form must refuse by itself; the first sale further down
    // is the first message of its kind.
    vandor::MarketProbe::publish_listing(*m);
    EXPECT_EQ(last_line(), "[color=#ff8888]Selecione um item do inventário primeiro[/color]");
    ASSERT_NE(label("Pão x3", m), nullptr);
    // The label sits two levels inside its row, and the row is what takes the press. Another
    // container between them would break this step.
    click(label("Pão x3", m)->parent_control()->parent_control());
    EXPECT_EQ(m->chosen_item_text(), "✔  Pão x 3");
    // Choosing an item fills in its whole stack and makes that the upper bound.
    EXPECT_EQ(m->quantity_field()->value(), 3);
    EXPECT_EQ(m->quantity_field()->max_value(), 3);
    vandor::MarketProbe::set_sell_mode(*m, "buy");
    EXPECT_EQ(m->quantity_field()->max_value(), 3) << "a mode switch leaves the bounds";
    EXPECT_EQ(m->publish_text(), "  Publicar Ordem");
    vandor::MarketProbe::set_sell_mode(*m, "sell");

    // Two of the three are offered, so the result has to shrink the stack and not remove it.
    m->quantity_field()->set_value(2);
    m->price_field()->set_value(10);
    vandor::MarketProbe::publish_listing(*m);
    auto lists = sent("market_list_sell");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]["slot"], "backpack");
    // The index counts backpack entries from 0. The name goes along with it, so a request says
    // both which place it means and what it expects there.
    EXPECT_EQ(lists[0]["slot_index"], 0);
    EXPECT_EQ(lists[0]["expected_item_name"], "Pão");
    EXPECT_EQ(lists[0]["quantity"], 2);
    EXPECT_EQ(lists[0]["price_per_unit"], 10);
    EXPECT_EQ(lists[0]["request_id"].get<std::string>().size(), 36u);
    // The backpack changes on the result, not on publishing. The id leads to the pending sale of
    // 2, which leaves 1 of 3, and the form's text, bound and value follow. The gold of 90 reaches
    // both the player's record and the header.
    m->handle_server_message(result(lists[0]["request_id"], true, Record { { "current_gold", 90 } }));
    EXPECT_EQ(bag()[0]["quantity"], 1);
    EXPECT_EQ(m->chosen_item_text(), "✔  Pão x 1");
    EXPECT_EQ(m->quantity_field()->max_value(), 1);
    EXPECT_EQ(m->quantity_field()->value(), 1);
    EXPECT_EQ(player->player_gold, 90);
    EXPECT_EQ(m->header_gold_text(), "💰 90 g");
    EXPECT_EQ(last_line(), "[color=#aaffaa]Market: ação concluída[/color]");

    // The form still has the remaining loaf chosen, so publishing again offers that last unit
    // under a new id.
    vandor::MarketProbe::publish_listing(*m);
    lists = sent("market_list_sell");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NE(lists[0]["request_id"], lists[1]["request_id"]);
    // The stack is now used up: its entry leaves the backpack, and the form drops its choice
    // rather than point at the stone that moved to index 0.
    m->handle_server_message(result(lists[1]["request_id"], true));
    EXPECT_EQ(bag(), Record::array({ item("Pedra") }));
    EXPECT_EQ(m->chosen_item_text(), "(clique em um item ao lado)");

    // Buy mode: an empty name is refused here; a name sends the order with no pending trade.
    vandor::MarketProbe::set_sell_mode(*m, "buy");
    // The name field has not been filled in yet, so this covers the form's own refusal in buy
    // mode.
    vandor::MarketProbe::publish_listing(*m);
    EXPECT_EQ(last_line(), "[color=#ff8888]Digite o nome do item para ordem de compra[/color]");
    // The spaces around the name are there to show that the order carries it trimmed.
    m->buy_name_field()->set_text("  Elmo de Ferro ");
    vandor::MarketProbe::publish_listing(*m);
    auto orders = sent("market_post_buy_order");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["item_name"], "Elmo de Ferro");
    // A buy order takes nothing out of the backpack, so there is nothing to settle when its result
    // arrives.
    EXPECT_EQ(m->pending_count(), 0u);
}

// Every click on a backpack row rebuilds the list that holds the clicked row; the rows made by
// one click take the next.
TEST_F(MarketScene, BackpackRowClicksRebuildTheListAndTheNewRowsWork) {
    bag() = Record::array({ item("Pão", 3), item("Pedra"), item("Elmo de Ferro") });
    MarketUI* m = open();
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
    frame();
    // The last click returns to the first item, so the slot index checked after the loop must come
    // from the newest choice and not from one made on the way.
    const struct {
        const char* row;
        const char* chosen;
    } clicks[] = { { "Pão x3", "✔  Pão x 3" },
                   { "Pedra", "✔  Pedra x 1" },
                   { "Elmo de Ferro", "✔  Elmo de Ferro x 1" },
                   { "Pão x3", "✔  Pão x 3" } };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.row);
        // The label is found anew on each turn, because the previous click freed the rows that
        // were there.
        engine::Label* l = label(c.row, m);
        ASSERT_NE(l, nullptr);
        click(l->parent_control()->parent_control());
        // Lets the rebuilt rows be laid out before the next click aims at one of them.
        frame();
        EXPECT_EQ(m->chosen_item_text(), c.chosen);
    }
    m->price_field()->set_value(10);
    vandor::MarketProbe::publish_listing(*m);
    auto lists = sent("market_list_sell");
    ASSERT_EQ(lists.size(), 1u);
    // Four clicks end in one request, and its index and name belong to the same backpack entry.
    EXPECT_EQ(lists[0]["slot_index"], 0);
    EXPECT_EQ(lists[0]["expected_item_name"], "Pão");
}

// Each case sets mode, quantity and price and compares the whole preview text; the second part
// checks the button that copies the average into the price.
TEST_F(MarketScene, TheFeePreviewSaturatesAndFollowsTheFields) {
    MarketUI* m = open();
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
    struct Case {
        const char* mode;
        int qty, price;
        std::string text;
    };
    const Case cases[] = {
        { "sell", 1, 100,
          "💰 Total: 100 g   •   Taxa de listagem: 1 g (não reembolsável)   •   Ao vender: você recebe 95 g "
          "(após 5% taxa de sucesso = 5 g)" },
        { "sell", 3, 33,
          "💰 Total: 99 g   •   Taxa de listagem: 1 g (não reembolsável)   •   Ao vender: você recebe 95 g "
          "(após 5% taxa de sucesso = 4 g)" },
        { "sell", 1, 19,
          "💰 Total: 19 g   •   Taxa de listagem: 1 g (não reembolsável)   •   Ao vender: você recebe 19 g "
          "(após 5% taxa de sucesso = 0 g)" },
        { "buy", 10, 250,
          "🔒 Gold a ser reservado agora: 2.525 g (preço 2.500 + taxa listagem 25). Devolvido via correio se "
          "cancelar/expirar." },
        { "sell", 9999, 1000000,
          "💰 Total: 9.999.000.000 g   •   Taxa de listagem: 99.990.000 g (não reembolsável)   •   Ao vender: "
          "você recebe 9.499.050.000 g (após 5% taxa de sucesso = 499.950.000 g)" },
    };
    for (const Case& c : cases) {
        vandor::MarketProbe::set_sell_mode(*m, c.mode);
        // The bound is raised before the value is set, as no item is chosen here and a quantity
        // above the field's maximum would not be kept.
        m->quantity_field()->set_max(9999);
        m->quantity_field()->set_value(c.qty);
        m->price_field()->set_value(c.price);
        EXPECT_EQ(m->fee_text(), c.text);
    }
    // The seven-day average, once a search brought one, can be taken over as the price.
    m->handle_server_message(
        Record { { "type", "market_search_result" },
                 { "price_stats", Record { { "Elmo de Ferro", Record { { "avg_7d", 42 } } } } } });
    // The average belongs to an item name, which buy mode takes from the name field. The preview
    // is refreshed by hand because text set from code announces no change.
    vandor::MarketProbe::set_sell_mode(*m, "buy");
    m->buy_name_field()->set_text("Elmo de Ferro");
    vandor::MarketProbe::update_fee_preview(*m);
    EXPECT_EQ(m->avg_hint_text(), "📈 Média 7d: 42 g/un");
    frame();
    // The price field still holds the 1000000 of the last case, so the 42 can only come from this
    // click.
    click(button("Usar média", m));
    EXPECT_EQ(m->price_field()->value(), 42);
}

TEST_F(MarketScene, ListingRowsBuyAndSellAtOnce) {
    // Two stacks of the same name, 4 and 9, tell apart a sale from the first stack and a sale from
    // their sum.
    bag() = Record::array({ item("Pão", 4), item("Pão", 9) });
    MarketUI* m = open();
    m->handle_server_message(Record {
        { "type", "market_search_result" },
        { "listings",
          Record::array({ listing(7, "sell", "Elmo de Ferro", 5, 1000), listing(8, "buy", "Pão", 10, 3) }) },
        { "price_stats", Record { { "Pão", Record { { "avg_7d", 0 } } } } } });
    frame();
    // The button opens with the whole listing, 5 units at 1000 each.
    EXPECT_NE(button("Comprar (5.000 g)", m), nullptr);
    auto boxes = all<engine::SpinBox>(m->search_list());
    ASSERT_EQ(boxes.size(), 2u);
    // The first field belongs to the first listing; lowering it to 3 has to change the button's
    // total to 3.000 and the quantity sent by the click.
    boxes[0]->set_value(3);
    engine::Button* buy = button("Comprar (3.000 g)", m);
    ASSERT_NE(buy, nullptr) << "the button follows the field";
    click(buy);
    auto buys = sent("market_instant_buy");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["listing_id"], 7);
    EXPECT_EQ(buys[0]["quantity"], 3);
    EXPECT_TRUE(with_text<engine::Label>("média 7d\n0 g", m).empty()) << "an average of 0 is not shown";

    // A buy order of 10: only the first backpack entry of the name counts (4).
    click(button("Vender (30 g)", m));
    auto sells = sent("market_instant_sell");
    ASSERT_EQ(sells.size(), 1u);
    // Looks for a fragment of the message: these neighbouring fields are checked together with
    // their order, while what stands around them, such as a random id, is left out. The button
    // offered 10, but the quantity sent is 4.
    EXPECT_EQ(
        engine::to_json(sells[0]).find(
            R"("buy_order_id":8,"slot":"backpack","slot_index":0,"expected_item_name":"Pão","quantity":4)") !=
            std::string::npos,
        true)
        << engine::to_json(sells[0]);
    // With an empty backpack the sale is refused in the window, and the count of sent sales stays
    // at the one from above.
    bag() = Record::array();
    vandor::MarketProbe::instant_sell_prompt_qty(*m, listing(8, "buy", "Pão", 10, 3), 5);
    EXPECT_EQ(last_line(), "[color=#ff8888]Você não tem Pão no inventário[/color]");
    EXPECT_EQ(sent("market_instant_sell").size(), 1u);
}

TEST_F(MarketScene, EmptyListsAndCategoriesSayWhy) {
    MarketUI* m = open();
    // The message has no list of offers at all, and the window treats that as an empty one.
    m->handle_server_message(Record { { "type", "market_search_result" } });
    EXPECT_TRUE(shows(m->search_list(), "Nenhuma oferta encontrada."));
    m->handle_server_message(
        Record { { "type", "market_search_result" },
                 { "listings", Record::array({ listing(1, "sell", "Elmo de Ferro", 1, 5),
                                               listing(2, "sell", "Coisa Rara", 1, 5) }) } });
    // Offers exist but none are boots, so the text names the category instead of saying that
    // nothing was found.
    m->set_search_category("boots");
    EXPECT_TRUE(shows(m->search_list(), "Nenhuma oferta em Botas."));
    // Counted before the category changes and compared after them, which shows that filtering
    // works on the offers already received.
    const size_t searches = sent("market_search").size();
    m->set_search_category("head");
    EXPECT_EQ(all<engine::PanelContainer>(m->search_list()).size() > 0, true);
    EXPECT_TRUE(shows(m->search_list(), "Elmo de Ferro"));
    EXPECT_FALSE(shows(m->search_list(), "Coisa Rara")) << "a name the table lacks is under Todos only";
    m->set_search_category("all");
    EXPECT_TRUE(shows(m->search_list(), "Coisa Rara"));
    EXPECT_EQ(sent("market_search").size(), searches) << "a category sends nothing";

    // The own-offers list already has its text although its tab has not been shown and no reply
    // has come for it.
    EXPECT_TRUE(shows(m->offers_list(), "Você não tem ofertas ativas."));
    m->handle_server_message(Record { { "type", "market_my_listings_result" },
                                      { "listings", Record::array({ listing(5, "buy", "Pão", 2, 4) }) } });
    // The reply fills the list while its tab is still hidden, and an offer on the buy side is
    // labelled as a purchase.
    EXPECT_TRUE(shows(m->offers_list(), "COMPRA"));
    EXPECT_TRUE(all<engine::SpinBox>(m->offers_list()).empty()) << "own rows have only the cancel button";
    m->set_my_category("boots");
    EXPECT_TRUE(shows(m->offers_list(), "Sem ofertas suas em Botas."));
    // Bread is food, so this brings the row back after the empty category; the tab must then be
    // showing for its button to be clicked.
    m->set_my_category("food");
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_MINHAS);
    frame();
    // A click leaves the row in place, so a second one sends a second request for the same
    // listing, and each request gets its own id.
    click(button("  Cancelar", m));
    click(button("  Cancelar", m));
    auto cancels = sent("market_cancel");
    ASSERT_EQ(cancels.size(), 2u);
    EXPECT_EQ(cancels[0]["listing_id"], 5);
    EXPECT_NE(cancels[0]["request_id"], cancels[1]["request_id"]);
}

// Guards both sides of the row building: the list must scroll as if each row existed, while the
// number of controls stays near what the view can hold.
TEST_F(MarketScene, AThousandListingsBuildOnlyTheRowsInViewAndTheLastOneBuys) {
    MarketUI* m = open();
    m->handle_server_message(many_listings(1000));
    frame();
    engine::ScrollContainer* scroll = search_scroll(m);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(m->search_rows(), nullptr);
    // The 4 is the gap between rows. A column of 1000 rows has 999 gaps, one fewer than rows,
    // which is why the two sums differ in form.
    const float stride = MarketUI::LISTING_ROW_HEIGHT + 4;
    const float column = 1000 * MarketUI::LISTING_ROW_HEIGHT + 999 * 4;
    EXPECT_FLOAT_EQ(m->search_list()->size().y, column) << "the list is as tall as all its rows";
    EXPECT_NEAR(scroll->max_scroll().y, column - scroll->size().y, 1.0);
    // As many rows as fit in the view, with 12 to spare for cut-off rows and rows kept beyond the
    // edges. The bound depends on the height of the view, not on the number of listings.
    const size_t bound = size_t(scroll->size().y / stride) + 12;
    EXPECT_LE(all<engine::PanelContainer>(m->search_list()).size(), 2 * bound)
        << "a row and its badge for each built row";
    EXPECT_NE(label("Oferta 0", m), nullptr);
    // The last listing has no label yet, which shows that the far end of the list is not built.
    EXPECT_EQ(label("Oferta 999", m), nullptr);
    expect_rows_in_order(m, [](int k) { return k; });

    // Jumps to the far end in one step, so rows for distant places have to be built and the first
    // ones given up.
    scroll->scroll_to_end();
    frame();
    expect_rows_in_order(m, [](int k) { return k; });
    EXPECT_LE(all<engine::PanelContainer>(m->search_list()).size(), 2 * bound);
    engine::Label* last = label("Oferta 999", m);
    ASSERT_NE(last, nullptr) << "the end of the list shows the last listing";
    // The view is put into screen coordinates so that the label's centre can be tested against it:
    // a label that exists but lies outside the visible part would fail.
    const engine::Rect2 view { scroll->screen_transform().xform(engine::Vec2 {}), scroll->size() };
    EXPECT_TRUE(view.has_point(centre(last)));
    EXPECT_EQ(label("Oferta 0", m), nullptr);
    EXPECT_GT(screenshot("trade_market_search_end.png"), 30u);
    // Place 999 has id 1000 and unit price 1009, so its 2 units cost 2.018. The purchase shows
    // that the row built late is tied to the right listing.
    click(button("Comprar (2.018 g)", m));
    auto buys = sent("market_instant_buy");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["listing_id"], 1000);
    EXPECT_EQ(buys[0]["quantity"], 2);
}

// Changes the number of rows under a scrolled view, first from 300 to 150 and then back, and ends
// with none.
TEST_F(MarketScene, ACategorySwitchWhileScrolledShowsTheChosenRows) {
    MarketUI* m = open();
    m->handle_server_message(many_listings(300, 2)); // 150 helmets among 300, every other one
    frame();
    engine::ScrollContainer* scroll = search_scroll(m);
    ASSERT_NE(scroll, nullptr);
    scroll->scroll_to_end();
    frame();
    // The view stands at the end of 300 rows, an offset beyond the end of 150, so it has to be
    // pulled back and rows built for the new place.
    m->set_search_category("head");
    frame();
    ASSERT_NE(m->search_rows(), nullptr);
    EXPECT_EQ(m->search_rows()->count(), 150);
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), scroll->max_scroll().y)
        << "the shorter list pulled the view to its end";
    expect_rows_in_order(m, [](int k) { return 2 * k; }); // colours by place among the shown rows
    // Place 299 is odd and therefore no helmet, so its row from before the switch must be gone.
    EXPECT_TRUE(with_text<engine::Label>("Oferta 299", m).empty());
    // The last helmet is place 298: unit price 308, 616 for its two units, and id 299 since ids
    // start at 1.
    click(button(fmt::format("Comprar ({} g)", MarketUI::_format_gold(2 * (10 + 298))), m));
    auto buys = sent("market_instant_buy");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["listing_id"], 299) << "the last helmet";

    // This time the list grows while the view stands in its middle, and the rows in view must
    // again match their places.
    scroll->set_scroll_vertical(scroll->max_scroll().y / 2);
    m->set_search_category("all");
    frame();
    EXPECT_EQ(m->search_rows()->count(), 300);
    expect_rows_in_order(m, [](int k) { return k; });
    m->set_search_category("boots");
    EXPECT_TRUE(shows(m->search_list(), "Nenhuma oferta em Botas."));
    // With nothing to show there is no row list, just the text, so callers have to expect null
    // here.
    EXPECT_EQ(m->search_rows(), nullptr);
}

TEST_F(MarketScene, AnAutoDeliveryInTheOpenWindowAddsOnce) {
    MarketUI* m = open();
    bag() = Record::array();
    // The delivered item carries a name and a quantity and nothing else; the new gold stands
    // beside the claim, not inside it.
    m->handle_server_message(Record {
        { "type", "market_auto_deliver" },
        { "claim",
          Record { { "items", Record::array({ Record { { "name", "Pão" }, { "quantity", 2 } } }) } } },
        { "current_gold", 70 } });
    // The window completes the entry with the item's type, healing, price and icon. Comparing the
    // whole backpack also shows that it was added once: a second time would give 4 loaves or a
    // second entry.
    EXPECT_EQ(bag(), Record::array({ Record { { "name", "Pão" },
                                              { "type", "food" },
                                              { "heal", 5 },
                                              { "sell_price", 1 },
                                              { "stackable", true },
                                              { "icon", "res://assets/items/pao.png" },
                                              { "quantity", 2 } } }));
    // Unlike the open result, a delivery sets the player's gold as well as the header.
    EXPECT_EQ(player->player_gold, 70);
    EXPECT_EQ(m->header_gold_text(), "💰 70 g");
}

TEST_F(MarketScene, TheCatalogueAndItsPickerShareOneCategory) {
    MarketUI* m = open();
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
    vandor::MarketProbe::set_sell_mode(*m, "buy");
    // In buy mode the left column lists the catalogue, so the potion is found there without being
    // in the backpack, and the bread is filtered out.
    m->set_catalog_category("potion");
    EXPECT_EQ(with_text<engine::Label>("Poção de Vida", m->left_list()).size(), 1u);
    EXPECT_TRUE(with_text<engine::Label>("Pão", m->left_list()).empty());
    m->filter_field()->set_text("XYZ");
    // The filter is applied by this call. The message repeats the filter in the lower-case form
    // used for matching, hence xyz for XYZ.
    vandor::MarketProbe::render_catalog_into_list(*m);
    EXPECT_EQ(m->state_text(), "Nenhum item com \"xyz\".");
    m->filter_field()->set_text("");

    // The callback writes to this local through a reference, so it is declared before the picker
    // opens and outlives it.
    std::string picked;
    vandor::MarketProbe::show_item_picker(*m, [&](const std::string& name) { picked = name; });
    ASSERT_NE(m->picker(), nullptr);
    EXPECT_EQ(m->picker()->title(), "📖  Catálogo de Itens");
    // The potion category chosen above has been replaced: picker and left list read the same
    // value, so opening the picker resets both.
    EXPECT_EQ(vandor::MarketProbe::item_picker_category(*m), "all") << "opening the picker starts at Todos";
    m->set_picker_category("food");
    vandor::MarketProbe::render_catalog_into_list(*m);
    EXPECT_EQ(with_text<engine::Label>("Pão", m->left_list()).size(), 1u)
        << "the list follows the picker's category";
    frame();
    // The press goes to the row two levels above the label. Choosing a row hands its name to the
    // callback and closes the picker, which is gone after the next frame.
    click(find_text<engine::Label>("Pão", m->picker_list())->parent_control()->parent_control());
    frame();
    EXPECT_EQ(picked, "Pão");
    EXPECT_EQ(m->picker(), nullptr);
    EXPECT_EQ(MarketUI::_translate_item_type("armor"), "Armor");
    // Types without a translation are shown with spaces for underscores and a capital for each
    // word; helmet has a translation and gets it.
    EXPECT_EQ(MarketUI::_translate_item_type("magic_scroll"), "Magic Scroll");
    EXPECT_EQ(MarketUI::_translate_item_type("helmet"), "Capacete");

    // Escape is the interface layer's, which closes the newest window; the close button stays.
    engine::NodeRef<MarketUI> ref(m);
    // The window leaves Escape unhandled, so the layer above can act on it, and is still alive a
    // frame later.
    EXPECT_FALSE(key(engine::keys::ESCAPE).handled);
    frame();
    ASSERT_TRUE(ref);
    // After this frame the window is destroyed and the raw pointer must not be used; the reference
    // turns false and can still be asked.
    m->request_close();
    frame();
    EXPECT_FALSE(ref);
}

// The filters of the trade tab and of the picker match names whatever the case of their letters,
// accented capitals too: a Brazilian player types "água" for "Água" and "POÇÃO" for "Poção".
TEST_F(MarketScene, NameFiltersMatchWhateverTheCase) {
    bag() = Record::array({ item("Água Benta", 2), item("Poção de Vida", 3), item("Pão", 4) });
    MarketUI* m = open();
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
    frame();
    // Takes every label in the left list, so comparing the result with a case's names also shows
    // that no other row remained.
    const auto shown = [&] {
        std::vector<std::string> names;
        for (engine::Label* l : all<engine::Label>(m->left_list()))
            names.push_back(l->text());
        return names;
    };
    struct Case {
        const char* filter;
        std::vector<std::string> names;
        const char* state;
    };
    // The accented letters take two bytes each in UTF-8, so lowering ASCII letters alone would
    // miss them. Spaces around the filter are dropped, and a match may start inside a word: ÇÃ
    // finds Poção. The same letters the other way round find nothing, and the message shows them
    // in lower case.
    const Case sell_cases[] = {
        { "água", { "Água Benta x2" }, "" },        { "ÁGUA", { "Água Benta x2" }, "" },
        { "  POÇÃO ", { "Poção de Vida x3" }, "" }, { "pão", { "Pão x4" }, "" },
        { "ÇÃ", { "Poção de Vida x3" }, "" },       { "ÃÇ", {}, "Nenhum item com \"ãç\"." },
    };
    for (const Case& c : sell_cases) {
        m->filter_field()->set_text(c.filter); // as typed: a programmatic text sends no change
        vandor::MarketProbe::refresh_inventory_list(*m);
        EXPECT_EQ(shown(), c.names) << c.filter;
        EXPECT_EQ(m->state_text(), c.state) << c.filter;
    }
    vandor::MarketProbe::set_sell_mode(*m, "buy");
    // The same matching is checked on the catalogue, where the filter is a whole name in capitals.
    m->filter_field()->set_text("POÇÃO DE VIDA");
    vandor::MarketProbe::render_catalog_into_list(*m);
    EXPECT_EQ(with_text<engine::Label>("Poção de Vida", m->left_list()).size(), 1u) << "the catalogue";
    vandor::MarketProbe::show_item_picker(*m, [](const std::string&) {});
    ASSERT_NE(m->picker(), nullptr);
    // Relies on the search field being the first line edit in the picker; another field placed
    // before it would receive the text instead.
    auto* search = all<engine::LineEdit>(m->picker()).front();
    search->set_text("PÃO");
    // Needed because the search text was set from code, so the picker's list has not followed it
    // yet.
    vandor::MarketProbe::refresh_picker_list(*m);
    EXPECT_EQ(with_text<engine::Label>("Pão", m->picker_list()).size(), 1u) << "the picker";
}

// The listing row's figures: a name block at least 220 px wide, a price block 150, an action
// button 160 by 32, and the week's average only on rows whose item had trades.
TEST_F(MarketScene, ListingRowsKeepTheirFiguresAndShowAnAverageOnlyWithTrades) {
    // The three listings cover the three states of an average: 900, a 0 for an item without
    // trades, and no entry at all. The last listing has a long price to stretch its button.
    MarketUI* m = open();
    m->handle_server_message(Record {
        { "type", "market_search_result" },
        { "listings",
          Record::array({ listing(7, "sell", "Elmo de Ferro", 5, 1000), listing(8, "buy", "Pão", 10, 3),
                          listing(9, "sell", "Coisa Rara", 1, 9999999) }) },
        { "price_stats", Record { { "Elmo de Ferro", Record { { "avg_7d", 900 } } },
                                  { "Pão", Record { { "avg_7d", 0 } } } } } });
    frame();
    engine::VirtualList* rows = m->search_rows();
    ASSERT_NE(rows, nullptr);
    // The three rows fit in the view, so each is built and can be read by its place below.
    ASSERT_EQ(rows->end_built() - rows->first_built(), 3);
    const std::string averages[] = { "média 7d\n900 g", "", "" };
    for (int k = 0; k < 3; ++k) {
        engine::Control* row = rows->row(k);
        ASSERT_NE(row, nullptr);
        // The row is read by position: its first child is the horizontal box, and that box's third
        // and fourth children are the name and price blocks. A new child placed before them shifts
        // these numbers.
        auto* h = dynamic_cast<engine::HBoxContainer*>(row->child(0));
        ASSERT_NE(h, nullptr);
        auto* name_box = dynamic_cast<engine::VBoxContainer*>(h->child(2));
        auto* price_box = dynamic_cast<engine::VBoxContainer*>(h->child(3));
        ASSERT_TRUE(name_box && price_box);
        EXPECT_EQ(name_box->custom_minimum_size().x, 220) << k;
        EXPECT_EQ(price_box->custom_minimum_size().x, 150) << k;
        // The label is looked up by name and may be missing: rows without trades must have no
        // label, not an empty one.
        auto* average = h->find_child_as<engine::Label>("Average");
        EXPECT_EQ(average ? average->text() : "", averages[k]) << "no empty average label: row " << k;
        if (average) {
            EXPECT_EQ(average->custom_minimum_size().x, 90);
        }
        auto* act = h->find_child_as<engine::Button>("Action");
        ASSERT_NE(act, nullptr);
        EXPECT_EQ(act->custom_minimum_size(), (engine::Vec2 { 160, 32 })) << k;
        // The 160 is a minimum, so the button has to grow when its text is wider; the text is
        // measured in the button's own font.
        EXPECT_GE(act->size().x, act->theme_font().measure(act->text()).x)
            << "a long total is not cut: " << act->text();
    }
}

// The trade tab's mode bar holds two toggles of which exactly the chosen one is pressed; the left
// column's header and the form's title carry their mode's icons; icons are drawn unsmoothed at
// the sizes given.
TEST_F(MarketScene, TradeModesAreTogglesAndHeadingsCarryTheirIcons) {
    bag() = Record::array({ item("Poção de Vida", 3), item("Pão", 2) });
    MarketUI* m = open();
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_TRADE);
    frame();
    auto* sell = m->find_child_as<engine::Button>("SellMode", true);
    auto* buy = m->find_child_as<engine::Button>("BuyMode", true);
    ASSERT_TRUE(sell && buy);
    EXPECT_TRUE(sell->toggle_mode() && buy->toggle_mode());
    // Finds the icon through the title's parent, taking the first image below it. A title that is
    // not showing gives null, so a wrong heading fails as well as a wrong icon.
    const auto icon_beside = [&](const std::string& title) -> engine::TextureRect* {
        engine::Label* l = find_text<engine::Label>(title, m);
        if (!l || !l->parent()) return nullptr;
        auto found = all<engine::TextureRect>(l->parent());
        return found.empty() ? nullptr : found.front();
    };
    // A missing image or texture turns into a readable word, so the check fails with a message
    // instead of following a null pointer.
    const auto icon_file = [](engine::TextureRect* r) {
        return r && r->texture() ? r->texture()->path() : std::string("(none)");
    };
    struct Case {
        engine::Button* press;
        bool sell;
        const char* left_title;
        const char* left_icon;
        const char* form_title;
        const char* form_icon;
    };
    // The first case presses nothing and checks the state on opening. Each button is then pressed
    // twice in a row, because a second press on a toggle would release it and leave neither mode
    // chosen.
    const Case cases[] = {
        { nullptr, true, "Seu Inventário", "icon_bag.png", "Publicar Oferta de Venda", "icon_sell_out.png" },
        { buy, false, "Catálogo de Itens", "icon_market_scroll.png", "Publicar Ordem de Compra",
          "icon_buy_in.png" },
        { buy, false, "Catálogo de Itens", "icon_market_scroll.png", "Publicar Ordem de Compra",
          "icon_buy_in.png" },
        { sell, true, "Seu Inventário", "icon_bag.png", "Publicar Oferta de Venda", "icon_sell_out.png" },
        { sell, true, "Seu Inventário", "icon_bag.png", "Publicar Oferta de Venda", "icon_sell_out.png" },
    };
    for (const Case& c : cases) {
        if (c.press) click(c.press);
        frame();
        EXPECT_EQ(vandor::MarketProbe::sell_mode(*m), c.sell ? "sell" : "buy");
        EXPECT_EQ(sell->is_pressed(), c.sell) << "exactly the chosen mode is pressed";
        EXPECT_EQ(buy->is_pressed(), !c.sell);
        EXPECT_TRUE(icon_file(icon_beside(c.left_title)).ends_with(c.left_icon))
            << icon_file(icon_beside(c.left_title));
        EXPECT_TRUE(icon_file(icon_beside(c.form_title)).ends_with(c.form_icon))
            << icon_file(icon_beside(c.form_title));
        for (engine::TextureRect* r : { icon_beside(c.left_title), icon_beside(c.form_title) }) {
            ASSERT_NE(r, nullptr);
            // The filter is optional, so the check also fails where none was set on the image
            // itself.
            EXPECT_EQ(r->texture_filter(), std::optional(engine::TextureFilter::Nearest))
                << "pixel art drawn unsmoothed";
        }
        // The item images of the left list and of the catalogue rows: 28 and 42 px, unsmoothed.
        EXPECT_FALSE(all<engine::TextureRect>(m->left_list()).empty());
        for (engine::TextureRect* r : all<engine::TextureRect>(m->left_list())) {
            EXPECT_EQ(r->texture_filter(), std::optional(engine::TextureFilter::Nearest));
            EXPECT_EQ(r->custom_minimum_size(),
                      (engine::Vec2 { c.sell ? 28.0f : 42.0f, c.sell ? 28.0f : 42.0f }));
        }
    }
    // The category buttons' icons at most 18 px wide; the cancel button's at most 14.
    for (engine::Button* b : with_text<engine::Button>(" Todos", m))
        EXPECT_EQ(b->theme_constant("icon_max_width"), 18);
    // An own offer is needed, because the cancel button belongs to its row and exists once the
    // list has been filled.
    m->handle_server_message(Record { { "type", "market_my_listings_result" },
                                      { "listings", Record::array({ listing(5, "buy", "Pão", 2, 4) }) } });
    vandor::MarketProbe::switch_tab(*m, MarketUI::TAB_MINHAS);
    frame();
    ASSERT_NE(button("  Cancelar", m), nullptr);
    EXPECT_EQ(button("  Cancelar", m)->theme_constant("icon_max_width"), 14);
}

} // namespace
} // namespace trade_test
