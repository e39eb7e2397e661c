// The transport window: destinations in display order, the level gate before the gold gate, gold
// and level changes re-evaluating idle rows, one request per destination, the 5000 ms time-out
// also while the game is paused, and the server's answers.
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/services/game_clock.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "support/trade_probes.hpp"
#include "trade_fixture.hpp"

namespace trade_test {
namespace {

using vandor::TransportUI;

class TransportScene : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        put("data/maps/region_tiers.json", R"({"regions": [
            {"id": "c", "display_name": "Cavernas", "display_order": 3, "min_level": 10, "cost": 100,
             "primary_monster": "rat"},
            {"id": "a", "display_name": "Campos", "display_order": 1, "min_level": 1, "cost": 100},
            {"id": "b", "display_name": "Bosque", "display_order": 2, "min_level": 1, "cost": 40},
            {"id": "z"}
        ]})");
        reload_tables();
    }
    TransportUI* open() {
        auto* w = static_cast<TransportUI*>(layer->add_child(std::make_unique<TransportUI>()));
        w->setup(Record { { "name", "Mestre Cartógrafo" } });
        frame();
        return w;
    }
    std::string state(TransportUI* w, const std::string& id) {
        engine::Button* b = w->row_button(id);
        return b ? b->text() + (b->disabled() ? " (off)" : "") : "none";
    }
};

TEST_F(TransportScene, RowsFollowTheOrderAndTheGates) {
    player->player_level = 5;
    player->player_gold = 40;
    TransportUI* w = open();
    EXPECT_EQ(w->row_order(), (std::vector<std::string> { "z", "a", "b", "c" }))
        << "no display_order sorts as 0";
    EXPECT_EQ(state(w, "c"), "Travado (off)");
    EXPECT_EQ(state(w, "a"), "Sem ouro (off)");
    EXPECT_EQ(state(w, "b"), "Viajar");
    EXPECT_EQ(w->gold_text(), "Ouro: 40g");
    EXPECT_EQ(w->level_text(), "Nv 5");
    EXPECT_NE(label("Monstros: Rato"), nullptr) << "the monster table's name of the type";
    EXPECT_NE(label("z"), nullptr) << "the id stands for a missing display name";

    vandor::set_player_gold(*player, 150);
    EXPECT_EQ(state(w, "a"), "Viajar") << "more gold opens the row at once";
    EXPECT_EQ(w->gold_text(), "Ouro: 150g");
    EXPECT_EQ(label("100g", w)->theme_color("font_color"), (engine::Color { 0.55f, 0.2f, 0.2f }))
        << "the price keeps the colour it was built with";
}

TEST_F(TransportScene, OneRequestPerDestinationAndTheTimeOutRunsWhilePaused) {
    player->player_gold = 500;
    TransportUI* w = open();
    // A request is stamped as its press arrives, on the tree's real time: the rows' presses
    // note the clock beside it.
    int64_t sent_b = -1, sent_a = -1;
    w->row_button("b")->pressed.connect([&] {
        if (sent_b < 0) sent_b = vandor::clock_ms(*w);
    });
    w->row_button("a")->pressed.connect([&] {
        if (sent_a < 0) sent_a = vandor::clock_ms(*w);
    });
    click(w->row_button("b"));
    click(w->row_button("b"));
    vandor::TransportProbe::on_travel(*w, "b");
    vandor::TransportProbe::on_travel(*w, "");
    EXPECT_EQ(state(w, "b"), "... (off)");
    click(w->row_button("a"));
    auto requests = sent("npc_teleport");
    ASSERT_EQ(requests.size(), 2u) << "a pending destination sends nothing more";
    EXPECT_EQ(engine::to_json(requests[0]), R"({"type":"npc_teleport","region_id":"b"})");

    ASSERT_GE(sent_b, 0) << "the press went through the row's button";
    tree->set_time_scale(0); // the game is paused (a death, a menu)
    // Real time runs on: each request times out 5 s after it went, not a millisecond sooner.
    const auto step_to = [&](int64_t ms) { frame(1, double(ms - vandor::clock_ms(*w)) / 1000.0); };
    step_to(sent_b + 4999);
    EXPECT_EQ(state(w, "b"), "... (off)");
    lines.clear();
    step_to(sent_b + 5000);
    EXPECT_EQ(state(w, "b"), "Viajar");
    ASSERT_GT(sent_a, sent_b) << "the presses between took frames";
    step_to(sent_a + 4999);
    EXPECT_EQ(state(w, "a"), "... (off)");
    step_to(sent_a + 5000);
    EXPECT_EQ(state(w, "a"), "Viajar");
    EXPECT_EQ(lines, (std::vector<std::string>(2, "[color=#ff8866]Sem resposta do servidor.[/color]")));
    tree->set_time_scale(1);

    click(w->row_button("a"));
    w->apply_teleport_denied("a", "combat_block");
    EXPECT_EQ(last_line(), "[color=#ff8866]Teleporte recusado: voce esta em combate[/color]");
    EXPECT_EQ(state(w, "a"), "Viajar");
    w->apply_teleport_denied("a", "<b>odd</b>");
    EXPECT_EQ(last_line(), "[color=#ff8866]Teleporte recusado: " +
                               engine::RichTextLabel::escape("<b>odd</b>") + "[/color]");
    engine::NodeRef<TransportUI> ref(w);
    w->apply_teleport_ok("other", 0);
    frame();
    EXPECT_FALSE(ref) << "teleport_ok closes it whatever it names";
}

TEST_F(TransportScene, EscapeIsLeftToTheLayerAndWithoutAPlayerEveryRowIsLocked) {
    TransportUI* w = open();
    engine::NodeRef<TransportUI> ref(w);
    // It took every Escape before anything else on the screen, the world map and newer windows
    // included; the interface layer closes it in the order of the open windows.
    EXPECT_FALSE(key(engine::keys::ESCAPE).handled);
    key(engine::keys::ESCAPE, true);
    frame();
    ASSERT_TRUE(ref);
    w->queue_free();
    frame();

    player->queue_free();
    frame();
    w = open();
    for (const char* id : { "a", "b", "c" })
        EXPECT_EQ(state(w, id), "Travado (off)") << id;
}

} // namespace
} // namespace trade_test
