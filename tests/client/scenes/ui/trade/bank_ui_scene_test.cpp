// The bank window as a player uses it: the amount field that keeps only digits, the refusals it
// makes itself, the busy lock and whose timer may end it, whole stacks moved by a tap, and the
// server's replies reaching the gold, the backpack and the two lists.
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/trade_probes.hpp"
#include "trade_fixture.hpp"

namespace trade_test {
namespace {

using vandor::BankUI;

// Three ways in are used here: input events through the fixture, BankProbe calls that run the
// window's handlers directly, and apply_ calls that stand for server replies. The results are read
// from the window's texts, the messages sent and the player's record.
class BankScene : public TradeFixture {
protected:
    // Gold, like the backpack, has to be set before this call, since the tests expect the window
    // to show both as soon as it opens. The layer owns the window, so the returned pointer is
    // borrowed.
    BankUI* open(int64_t gold = 100) {
        player->player_gold = gold;
        auto w = std::make_unique<BankUI>();
        w->setup(Record { { "name", "Banqueiro Silva" } });
        auto* bank = static_cast<BankUI*>(layer->add_child(std::move(w)));
        frame();
        return bank;
    }
    // Typing goes through an input event, so the field's own filter sees the text. The event needs
    // a focused field, and the clearing removes what an earlier case left; an empty text leaves
    // the field empty.
    void type(BankUI* bank, const std::string& text) {
        bank->amount_field()->grab_focus();
        bank->amount_field()->set_text("");
        push(InputEvent::text_input(text));
    }
    // A reference to the player's own record: assigning to it changes the backpack without telling
    // the window, whose rows stay as they were until it redraws.
    Record& bag() { return player->backpack; }
};

TEST_F(BankScene, OpensWithTheBackpackAndAsksForTheBank) {
    bag() = Record::array({ item("Poção de Vida", 5), item("Pedra") });
    BankUI* bank = open(1000);
    EXPECT_EQ(bank->title(), "Banqueiro Silva");
    EXPECT_EQ(bank->wallet_text(), "Carteira: 1.000");
    EXPECT_EQ(bank->bank_text(), "Banco: 0");
    EXPECT_EQ(bank->bank_title(), "Banco (0/200)");
    // Until the first bank state arrives the list shows a loading line, which is different from
    // the line for an empty bank below.
    EXPECT_EQ(bank->bank_rows(), (std::vector<std::string> { "Carregando..." }));
    EXPECT_EQ(bank->backpack_rows(), (std::vector<std::string> { "Poção de Vida x5", "Pedra" }));
    EXPECT_EQ(sent("bank_open").size(), 1u);

    // The arguments are the bank's gold, the wallet's gold, the slot limit and the entries. The
    // wallet figure also overwrites the player's gold.
    bank->apply_bank_state(300, 999, 0, Record::array());
    EXPECT_EQ(vandor::BankProbe::max_slots(*bank), 200) << "a slot limit of 0 keeps 200";
    EXPECT_EQ(bank->bank_rows(), (std::vector<std::string> { "Banco vazio." }));
    EXPECT_EQ(bank->wallet_text(), "Carteira: 999");
    EXPECT_EQ(player->player_gold, 999);
    // A positive limit does replace the old one: one entry against 50 slots gives 1/50.
    bank->apply_bank_state(300, 999, 50,
                           Record::array({ Record { { "bank_index", 4 }, { "name", "Elmo de Ferro" } } }));
    EXPECT_EQ(bank->bank_title(), "Banco (1/50)");
    // The backpack is emptied first so that a redraw would show: the two old rows must still be
    // there after the reply.
    bag() = Record::array();
    bank->apply_bank_ok(10, 20);
    EXPECT_EQ(bank->bank_text(), "Banco: 10");
    EXPECT_EQ(bank->backpack_rows().size(), 2u) << "bank_ok leaves the lists as they are";
}

TEST_F(BankScene, TheAmountKeepsDigitsAndBadAmountsAreRefusedHere) {
    BankUI* bank = open(100);
    type(bank, "1a2b3");
    EXPECT_EQ(bank->amount_field()->text(), "123");
    struct Case {
        const char* typed;
        void (*press)(BankUI&);
        const char* line;
    };
    // An empty text, a zero and a number too long for 64 bits share one refusal. The other two are
    // valid numbers that exceed the 100 in the wallet and the 0 in the bank.
    for (const Case& c : {
             Case { "", &vandor::BankProbe::on_deposit, "Digite uma quantia válida." },
             Case { "0", &vandor::BankProbe::on_withdraw, "Digite uma quantia válida." },
             Case { "99999999999999999999999", &vandor::BankProbe::on_deposit, "Digite uma quantia válida." },
             Case { "101", &vandor::BankProbe::on_deposit, "Você não tem esse ouro na carteira." },
             Case { "500", &vandor::BankProbe::on_withdraw, "Você não tem esse ouro no banco." },
         }) {
        type(bank, c.typed);
        // Cleared before each press, so the line read below comes from this case.
        lines.clear();
        c.press(*bank);
        EXPECT_EQ(last_line(), c.line) << c.typed;
        // A refusal must not take the lock, or the next case would be ignored instead of refused.
        EXPECT_FALSE(vandor::BankProbe::busy(*bank));
    }
    vandor::BankProbe::on_withdraw_all(*bank); // nothing in the bank
    EXPECT_TRUE(sent("bank_deposit_gold").empty());
    EXPECT_TRUE(sent("bank_withdraw_gold").empty());
    type(bank, "40");
    // The real button is clicked here, which also covers its wiring; 40 is within the wallet's 100
    // and goes out as a number.
    click(button("Depositar"));
    auto deposits = sent("bank_deposit_gold");
    ASSERT_EQ(deposits.size(), 1u);
    EXPECT_EQ(deposits[0]["amount"], 40);
}

TEST_F(BankScene, TheLockEndsByAReplyOrByItsOwnRequestsTimer) {
    bag() = Record::array({ item("Pedra") });
    BankUI* bank = open(100);
    // The bank needs gold here: with nothing in it, the silent withdrawal below would prove
    // nothing about the lock.
    bank->apply_bank_state(300, 100, 200, Record::array());
    vandor::BankProbe::on_deposit_all(*bank);
    vandor::BankProbe::on_withdraw_all(*bank);
    EXPECT_EQ(sent("bank_deposit_gold").size(), 1u);
    EXPECT_TRUE(sent("bank_withdraw_gold").empty()) << "the second tap within 1.5 s does nothing";
    // The clock runs like this: deposit at 0 s, reply and withdrawal at 1.0 s, first timer at 1.5
    // s, a check at 1.6 s with the lock still held, second timer at 2.5 s, and the last check at
    // 2.6 s.
    seconds(1.0);
    bank->apply_bank_ok(400, 0); // the reply ends the lock at once
    vandor::BankProbe::on_withdraw_all(*bank);
    EXPECT_EQ(sent("bank_withdraw_gold").size(), 1u);
    // The first request's timer fires now (1.5 s after it), while the second holds the lock.
    seconds(0.6);
    EXPECT_TRUE(vandor::BankProbe::busy(*bank))
        << "only the timer of the request that set the lock may end it";
    seconds(1.0);
    EXPECT_FALSE(vandor::BankProbe::busy(*bank));
    vandor::BankProbe::on_backpack_row(*bank, 0);
    EXPECT_EQ(sent("bank_deposit_item").size(), 1u);
    bank->apply_bank_denied("bank_full");
    EXPECT_FALSE(vandor::BankProbe::busy(*bank));
    EXPECT_EQ(last_line(), "Banco: banco cheio (limite de slots).");
    // A code without a text of its own is shown as it came.
    bank->apply_bank_denied("weird_code");
    EXPECT_EQ(last_line(), "Banco: weird_code");
}

TEST_F(BankScene, WholeStacksMoveAndDepositsTakeTheLastStacksFirst) {
    bag() = Record::array({ item("Poção de Vida", 2), item("Pedra"), item("Poção de Vida", 5) });
    BankUI* bank = open(100);
    vandor::BankProbe::on_backpack_row(*bank, 2);
    auto deposits = sent("bank_deposit_item");
    ASSERT_EQ(deposits.size(), 1u);
    // Comparing the serialised text also fixes the order of the keys and rules out extra fields.
    EXPECT_EQ(engine::to_json(deposits[0]),
              R"({"type":"bank_deposit_item","item_name":"Poção de Vida","qty":5})");
    // The reply confirms 6 units, more than the tapped stack held. The last stack gives its 5 and
    // disappears, then the first gives 1 of its 2, so one potion stays in front of the stone.
    bank->apply_bank_item_ok(
        "deposit", Record::object(), "Poção de Vida", 6, 0, 100,
        Record::array({ Record { { "bank_index", 0 }, { "name", "Poção de Vida" }, { "quantity", 6 } } }));
    EXPECT_EQ(bag(),
              Record::array({ Record { { "name", "Poção de Vida" }, { "quantity", 1 } }, item("Pedra") }));
    EXPECT_EQ(bank->bank_rows(), (std::vector<std::string> { "Poção de Vida x6" }));

    // No time has passed since the deposit, so this tap gets through because the item reply ended
    // the lock.
    vandor::BankProbe::on_bank_row(*bank, 0);
    auto withdrawals = sent("bank_withdraw_item");
    ASSERT_EQ(withdrawals.size(), 1u);
    EXPECT_EQ(engine::to_json(withdrawals[0]),
              R"({"type":"bank_withdraw_item","bank_index":0,"item_name":"Poção de Vida","qty":6})");
    // The item record carries no quantity, so the 3 comes from the reply's own argument, and the
    // new entry goes to the end of the backpack.
    bank->apply_bank_item_ok("withdraw", Record { { "name", "Elmo de Ferro" }, { "type", "misc" } },
                             "Elmo de Ferro", 3, 0, 100, Record::array());
    EXPECT_EQ(bag().back(), (Record { { "name", "Elmo de Ferro" }, { "type", "misc" }, { "quantity", 3 } }));
    const size_t before = bag().size();
    bank->apply_bank_item_ok("withdraw", Record::object(), "", 3, 0, 100, Record::array());
    bank->apply_bank_item_ok("withdraw", Record { { "quantity", 2 } }, "", 2, 0, 100, Record::array());
    EXPECT_EQ(bag().size(), before) << "an empty or nameless item adds nothing";

    // A backpack row whose index now holds another entry sends nothing and the lists redraw.
    seconds(1.6);
    // Row 0 was made for the potion, but index 0 now holds the stone. The wait above outlasts the
    // 1.5 s lock, so the silence comes from the row's check of its entry.
    bag().erase(0);
    vandor::BankProbe::on_backpack_row(*bank, 0);
    // Sent messages add up over the test; this one is the deposit from the first tap.
    EXPECT_EQ(sent("bank_deposit_item").size(), 1u);
    EXPECT_FALSE(vandor::BankProbe::busy(*bank));
}

// Rows pressed by the pointer: a row made for an entry that has since moved redraws both lists
// from inside its own press, which frees that row; then a row of the new lists deposits.
TEST_F(BankScene, ABackpackRowClickedAfterTheBackpackChangedRedrawsAndTheNewRowsWork) {
    bag() = Record::array({ item("Poção de Vida", 5), item("Pedra") });
    BankUI* bank = open(100);
    // Without a bank state the bank list would still show its loading line, and the check for an
    // empty bank after the redraw would fail.
    bank->apply_bank_state(0, 100, 0, Record::array());
    frame();
    ASSERT_NE(button("Pedra", bank), nullptr);
    bag().erase(0); // under the open window: the rows still show the old backpack
    EXPECT_EQ(bank->backpack_rows(), (std::vector<std::string> { "Poção de Vida x5", "Pedra" }));
    // This row was made for index 1, which is now past the end of a backpack with one entry.
    click(button("Pedra", bank));
    frame();
    EXPECT_EQ(bank->backpack_rows(), (std::vector<std::string> { "Pedra" }));
    EXPECT_EQ(bank->bank_rows(), (std::vector<std::string> { "Banco vazio." }));
    EXPECT_TRUE(sent("bank_deposit_item").empty()) << "the moved entry is not deposited";
    EXPECT_FALSE(vandor::BankProbe::busy(*bank));

    // The button is looked up again because the redraw freed the row clicked before.
    click(button("Pedra", bank));
    auto deposits = sent("bank_deposit_item");
    ASSERT_EQ(deposits.size(), 1u);
    EXPECT_EQ(engine::to_json(deposits[0]), R"({"type":"bank_deposit_item","item_name":"Pedra","qty":1})");
}

} // namespace
} // namespace trade_test
