// The ground-pile inspector: the answer for its own tile only, same-named rows, one row per
// pickup whichever notices tell of it, the weight warning, the 25-tile leash and the floor change, Escape
// taken first, picks that recover each on its own 8 s, "Pegar tudo" and its recovery, and a late answer after
// the 5 s time-out.
#include "client/scenes/ui/trade/trade_fixture.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "engine/input/keys.hpp"
#include "support/trade_probes.hpp"

namespace trade_test {
namespace {

using vandor::PileInspector;

// Each test gets one inspector and reuses it for several piles, so closing and asking again is
// exercised along the way.
class PileScene : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        pile = static_cast<PileInspector*>(layer->add_child(std::make_unique<PileInspector>()));
        frame();
    }
    // Capacity and weight live in the shared events object, which outlasts the test. Left set,
    // they would turn rows red in later ones.
    void TearDown() override {
        vandor::events().inventory_capacity = 0;
        vandor::events().inventory_weight = 0;
        TradeFixture::TearDown();
    }
    // The request comes first because an answer counts only for the tile that was asked about.
    // Tile (10, 20) on floor 0 is the one the notices and distances in the tests below refer to.
    void show(const Record& items) {
        pile->request_pile(10, 20, 0, { 100, 100 });
        pile->apply_pile_items(10, 20, 0, items);
        frame();
    }
    // The weight is that of one unit, not of the stack: 3 at 2.0 weigh 6.
    static Record heavy(const std::string& name, int qty, double weight) {
        return Record { { "name", name }, { "quantity", qty }, { "weight", weight } };
    }
    // Not owned here: the layer holds the node and this pointer only reaches it.
    PileInspector* pile { nullptr };
};

TEST_F(PileScene, OnlyTheAnswerForItsTileCountsAndSameNamedRowsGoOneByOne) {
    pile->request_pile(10, 20, 0, { 100, 100 });
    EXPECT_EQ(pile->title(), "Carregando...");
    auto queries = sent("pile_query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(engine::to_json(queries[0]), R"({"type":"pile_query","x":10,"y":20,"floor":0})");
    pile->apply_pile_items(10, 20, 1, Record::array({ item("X") }));
    EXPECT_EQ(pile->title(), "Carregando...") << "another floor is another pile";
    // The last name contains " x2" itself. Rows must therefore be matched by the item's name and
    // not by cutting a quantity off the label, which for the first row reads "Pão x3".
    pile->apply_pile_items(10, 20, 0,
                           Record::array({ item("Pão", 3), item("Pão"), item("Arco x2 Especial") }));
    EXPECT_EQ(pile->title(), "Itens no chao (3)");
    EXPECT_EQ(pile->rows()[0].name->text(), "Pão x3");
    pile->notify_pickup_granted("Pão");
    ASSERT_EQ(pile->row_count(), 2u) << "one notice removes one row";
    // The first match went, the stack of 3, so the single one moves up; its label has no quantity.
    EXPECT_EQ(pile->rows()[0].name->text(), "Pão");
    pile->notify_ground_item_remove(10, 21, "Pão");
    EXPECT_EQ(pile->row_count(), 2u) << "a removal on another tile";
    pile->notify_ground_item_remove(10, 20, "Arco x2 Especial");
    EXPECT_EQ(pile->title(), "Itens no chao (1)");
    pile->notify_pickup_granted("Pão");
    EXPECT_FALSE(pile->visible()) << "the last row gone closes it";

    // An empty answer is not the same as a pile emptied by pickups: the window stays open with its
    // empty label and without the button for taking everything.
    pile->request_pile(10, 20, 0, { 100, 100 });
    pile->apply_pile_items(10, 20, 0, Record::array());
    EXPECT_EQ(pile->title(), "Itens no chao (0)");
    EXPECT_TRUE(pile->empty_label()->visible());
    EXPECT_FALSE(pile->take_all_button()->visible());
}

// A removal and a grant for the same pick must count as one. A grant that follows the removal of a
// picked row only settles that pick; a grant without one removes the row itself.
TEST_F(PileScene, APickupTakesOneRowWhateverNoticesTellOfIt) {
    // The picker hears of its own pickup twice (the item left the ground, then it was granted);
    // another player's pickup only by the removal.
    const std::string potion = "Poção de Vida";
    struct Notice {
        bool removal; // else the grant
        std::string name;
    };
    struct Case {
        const char* what;
        std::vector<size_t> picked; // rows picked, by index at the start
        std::vector<Notice> notices;
        std::vector<std::string> left;
    };
    // Follow the case with two removals: there are two potion rows and one is picked. Each removal
    // takes a row, and the grant then finds its pick already accounted for, so only "Pão" is left.
    // Were the grant to look for a row of its own in the first case, both potions would be gone
    // there too.
    const std::vector<Case> cases = {
        { "removal, then grant", { 0 }, { { true, potion }, { false, potion } }, { potion, "Pão" } },
        { "the grant alone", { 0 }, { { false, potion } }, { potion, "Pão" } },
        { "the second stack picked", { 1 }, { { true, potion }, { false, potion } }, { potion, "Pão" } },
        { "another player's pickup", {}, { { true, potion } }, { potion, "Pão" } },
        { "another's pickup while picking, then ours",
          { 0 },
          { { true, potion }, { true, potion }, { false, potion } },
          { "Pão" } },
        { "everything picked",
          { 0, 1, 2 },
          { { true, potion },
            { false, potion },
            { true, potion },
            { false, potion },
            { true, "Pão" },
            { false, "Pão" } },
          {} },
    };
    for (const Case& c : cases) {
        show(Record::array({ item(potion, 2), item(potion, 3), item("Pão") }));
        // The buttons are gathered before the first click, so the indices mean the rows as they
        // stood at the start.
        std::vector<engine::Button*> buttons;
        for (size_t i : c.picked)
            buttons.push_back(pile->rows()[i].button);
        for (engine::Button* b : buttons)
            click(b);
        for (const Notice& n : c.notices)
            if (n.removal)
                pile->notify_ground_item_remove(10, 20, n.name);
            else
                pile->notify_pickup_granted(n.name);
        // Only names are compared, so when the second stack is picked this does not say which of
        // the two potion rows remains; the button check below makes sure that it is not left
        // waiting.
        std::vector<std::string> left;
        for (const auto& row : pile->rows())
            left.push_back(engine::rec::s(row.item, "name"));
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(pile->visible(), !c.left.empty()) << c.what;
        // An emptied pile has closed itself, so there is no title or button left to check.
        if (c.left.empty()) continue;
        EXPECT_EQ(pile->title(), "Itens no chao (" + std::to_string(c.left.size()) + ")") << c.what;
        for (const auto& row : pile->rows())
            EXPECT_EQ(row.button->text(), "Pegar") << c.what << ": every pick is answered";
        EXPECT_EQ(pile->take_all_button()->text(), "Pegar tudo") << c.what;
        pile->close();
    }
}

TEST_F(PileScene, ARowThatWouldOverloadTheBackpackIsRed) {
    vandor::events().inventory_capacity = 100;
    vandor::events().inventory_weight = 95;
    // Each row is judged alone, as a whole stack added to the present weight: 95 + 3 × 2 = 101 is
    // over, 95 + 2 × 2 = 99 is not. The rows are not added together.
    show(Record::array({ heavy("Pedra", 3, 2.0), heavy("Pena", 2, 2.0), heavy("Nada", 1, 0.0) }));
    // The column shows the weight of one unit, 2, although the warning uses the 6 of the stack. A
    // weight of zero is shown as "-".
    EXPECT_EQ(pile->rows()[0].weight->text(), "2");
    EXPECT_EQ(pile->rows()[0].name->theme_color("font_color"), PileInspector::WARN_COLOR) << "95 + 6 > 100";
    EXPECT_EQ(pile->rows()[0].weight->theme_color("font_color"), PileInspector::WARN_COLOR);
    EXPECT_NE(pile->rows()[1].name->theme_color("font_color"), PileInspector::WARN_COLOR) << "95 + 4 fits";
    EXPECT_EQ(pile->rows()[2].weight->text(), "-");
    // A capacity of 0 means no limit is known, so even 600 units of weight give no warning.
    vandor::events().inventory_capacity = 0;
    show(Record::array({ heavy("Pedra", 3, 200.0) }));
    EXPECT_NE(pile->rows()[0].name->theme_color("font_color"), PileInspector::WARN_COLOR)
        << "no capacity, no warning";
}

TEST_F(PileScene, ItClosesBeyond25TilesOnAFloorChangeAndOnEscapeFirst) {
    show(Record::array({ item("Pão") }));
    // The pile is at (10, 20): x 35 is exactly 25 away and still allowed, while y 46 further down
    // is 26. Both axes are tried, each on its own.
    vandor::events().player_grid_moved.emit(engine::Vec2i { 35, 20 });
    EXPECT_TRUE(pile->visible()) << "25 tiles away keeps it";
    vandor::events().player_grid_moved.emit(engine::Vec2i { 10, 46 });
    EXPECT_FALSE(pile->visible()) << "26 closes it";

    show(Record::array({ item("Pão") }));
    // The pile is on floor 0, so a notice of that same floor must not close it; only a different
    // floor does.
    vandor::events().minimap_floor_changed.emit(0);
    EXPECT_TRUE(pile->visible());
    vandor::events().minimap_floor_changed.emit(-1);
    EXPECT_FALSE(pile->visible());

    // Escape reaches the inspector before anything else on the screen, and goes no further.
    show(Record::array({ item("Pão") }));
    int unhandled = 0;
    // Counts key presses that get as far as unhandled input. It must stay at 0, or the Escape that
    // closes the inspector would act on something else as well.
    struct Watcher : engine::Node {
        int* count;
        explicit Watcher(int* c)
            : Node("Watcher")
            , count(c) {}
        void unhandled_input(engine::InputEvent& e) override {
            if (e.type == engine::InputEvent::Type::Key && e.pressed) ++*count;
        }
    };
    tree->current_scene()->add_child(std::make_unique<Watcher>(&unhandled));
    EXPECT_TRUE(key(engine::keys::ESCAPE).handled);
    EXPECT_FALSE(pile->visible());
    EXPECT_EQ(unhandled, 0);
}

// Times from the first click: that pick starts at 0 s, the other two at 4 s. At 8.1 s only the
// first has run out; at 12.1 s the others have waited 8.1 s and recover too.
TEST_F(PileScene, TakeAllAndEachPickRecoveringOnItsOwnTime) {
    show(Record::array({ item("Pão"), item("Pão"), item("Elmo de Ferro") }));
    click(pile->rows()[0].button);
    EXPECT_EQ(pile->rows()[0].button->text(), "...");
    EXPECT_TRUE(pile->rows()[0].button->disabled());
    seconds(4.0);
    // Takes in the two rows not yet picked; the first keeps its earlier start, which is why it
    // recovers alone below.
    vandor::PileInspectorProbe::on_pick_all(*pile);
    EXPECT_EQ(pile->rows()[1].button->text(), "...");
    EXPECT_EQ(pile->rows()[2].button->text(), "...");
    EXPECT_EQ(pile->take_all_button()->text(), "Pegando tudo...");
    EXPECT_TRUE(pile->take_all_button()->disabled());
    EXPECT_EQ(pile->pending_pick_count(), 3u) << "same-named rows keep their own picks";
    seconds(4.1);
    EXPECT_EQ(pile->rows()[0].button->text(), "Pegar") << "the first pick's 8 s are over";
    EXPECT_EQ(pile->rows()[1].button->text(), "...");
    EXPECT_EQ(pile->take_all_button()->text(), "Pegando tudo...");
    // A grant of the name removes the first row of it.
    pile->notify_pickup_granted("Pão");
    // The row removed is the one whose pick had already run out. The other "Pão" has its own pick,
    // and the grant must not end that wait.
    ASSERT_EQ(pile->row_count(), 2u);
    EXPECT_EQ(pile->rows()[0].button->text(), "...") << "the remaining Pão row is still waiting";
    seconds(4.0);
    EXPECT_EQ(pile->rows()[0].button->text(), "Pegar");
    EXPECT_EQ(pile->rows()[1].button->text(), "Pegar");
    // The common button comes back only when no pick is pending, not when the first one recovers.
    EXPECT_EQ(pile->take_all_button()->text(), "Pegar tudo");
    EXPECT_FALSE(pile->take_all_button()->disabled());
}

TEST_F(PileScene, NoAnswerIn5SecondsClosesItAndALateAnswerIsIgnored) {
    // Asked for near the bottom right corner of an 800 by 600 screen, so the panel has to move
    // back inside with a margin of 4. The rows are not known yet, hence the assumed height.
    pile->request_pile(3, 4, 0, { 790, 590 });
    EXPECT_LE(pile->position().x, 800 - PileInspector::PANEL_W - 4 + 0.5f);
    EXPECT_LE(pile->position().y, 600 - PileInspector::ASSUMED_HEIGHT - 4 + 0.5f);
    // The two waits fall on either side of the limit, 4.9 s and 5.1 s.
    seconds(4.9);
    EXPECT_TRUE(pile->visible());
    seconds(0.2);
    EXPECT_FALSE(pile->visible());
    EXPECT_EQ(last_line(), "[color=#cc7755]Nao foi possivel inspecionar a pilha — muito longe.[/color]");
    // The tile and floor are the right ones, but the request has lapsed, so the answer must
    // neither reopen the window nor leave rows behind in it.
    pile->apply_pile_items(3, 4, 0, Record::array({ item("Pão") }));
    EXPECT_FALSE(pile->visible());
    EXPECT_EQ(pile->row_count(), 0u);
}

} // namespace
} // namespace trade_test
