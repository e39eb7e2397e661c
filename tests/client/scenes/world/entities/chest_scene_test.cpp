// Chests pressed by the player and answered by the server through the world (chest_ok and
// chest_denied as the dispatcher hands them on), the answer that never comes, and a press that
// an interface control above the chest keeps.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/world/entities/chest.hpp"
#include "engine/ui/button.hpp"
#include "entity_fixture.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

using namespace vandor;
using namespace entity_test;

namespace {

class Chests : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // The player stands at (2, 2): one chest beside it, one far away.
        grass(R"("objects": [{"type": "chest", "x": 3, "y": 2, "chest_type": "iron",
                                  "loot": [{"item_id": "pocao_de_vida", "qty": 2}]},
                                 {"type": "chest", "x": 10, "y": 7}])");
        listen_to_battle_log();
        connect();
        near = chest_at({ 3, 2 });
        far = chest_at({ 10, 7 });
        ASSERT_TRUE(near && far);
    }
    Chest* chest_at(Vec2i cell) {
        for (Chest* c : children_of<Chest>(world->entities()))
            if (c->grid_pos == cell) return c;
        return nullptr;
    }
    int tile(Chest* c) const { return shown(WorldProbe(world).ground_layer(), c->grid_pos); }
    Chest* near { nullptr };
    Chest* far { nullptr };
};

} // namespace

TEST_F(Chests, APressBesideThePlayerAsksTheServerAndShowsTheChestOpenAtOnce) {
    EXPECT_EQ(tile(near), 66);
    EXPECT_TRUE(near->is_in_group("interactables"));
    // 13 px from the centre is not the chest's.
    EXPECT_FALSE(click(cell_center({ 3, 2 }) + Vec2 { 13, 0 }));
    EXPECT_TRUE(sent("chest_open").empty());

    EXPECT_TRUE(click(cell_center({ 3, 2 }) + Vec2 { 8, 8 }));
    std::vector<Record> asked = sent("chest_open");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (Record { { "type", "chest_open" }, { "map_id", "m" }, { "x", 3 }, { "y", 2 } }));
    EXPECT_TRUE(near->is_open);
    EXPECT_EQ(tile(near), 67);
    EXPECT_FALSE(near->is_in_group("interactables"));
    // Presses on an open chest are nobody's business of the chest's.
    advance_ms(300);
    EXPECT_FALSE(click(cell_center({ 3, 2 })));

    // chest_ok with the server's loot, as the dispatcher hands it on.
    world->open_chest_at(3, 2,
                         Record::array({ Record { { "name", "Poção de Vida" }, { "quantity", 3 } },
                                         Record::object(), Record { { "name", "Elmo" } } }));
    EXPECT_EQ(battle_log.back(), "Você abriu o baú e coletou: Poção de Vida x3, Elmo.");
    ASSERT_EQ(rec::list(events().opened_chests, "m").size(), 1u);
    EXPECT_EQ(player()->backpack.size(), 2u);
    run_seconds(6);
    EXPECT_TRUE(near->is_open) << "answered: it stays open";
    EXPECT_EQ(tile(near), 67);
    // The interact key beside it now.
    near->interact(player());
    EXPECT_EQ(battle_log.back(), "O baú já está vazio.");
}

TEST_F(Chests, PressesFromAfarWalkThePlayerThereOnce) {
    EXPECT_TRUE(click(cell_center({ 10, 7 })));
    advance_ms(100);
    EXPECT_TRUE(click(cell_center({ 10, 7 }))) << "consumed, though too soon to count";
    EXPECT_EQ(PlayerProbe::pending_interact(*player()).get(), far);
    EXPECT_FALSE(far->is_open);
    EXPECT_TRUE(sent("chest_open").empty()) << "nothing is asked before the player is there";
    // The end of the walk uses it.
    far->interact(player());
    EXPECT_EQ(sent("chest_open").size(), 1u);
}

TEST_F(Chests, ADenialKeepsTheChestOpenAndAMissingAnswerClosesItAgain) {
    near->interact(player());
    world->deny_chest_at(3, 2);
    EXPECT_EQ(battle_log.back(), "O baú já foi aberto.");
    run_seconds(6);
    EXPECT_TRUE(near->is_open);
    EXPECT_FALSE(near->is_in_group("interactables"));
    EXPECT_TRUE(rec::list(events().opened_chests, "m").empty());

    // No answer at all: a few seconds later it shows closed and can be asked for again.
    EXPECT_TRUE(click(cell_center({ 10, 7 })));
    far->interact(player());
    EXPECT_EQ(tile(far), 65);
    run_seconds(Chest::ANSWER_TIMEOUT - 0.5);
    EXPECT_TRUE(far->is_open);
    run_seconds(1.0);
    EXPECT_FALSE(far->is_open);
    EXPECT_EQ(tile(far), 64);
    EXPECT_TRUE(far->is_in_group("interactables"));
    far->interact(player());
    EXPECT_EQ(sent("chest_open").size(), 3u);
    // A late answer still opens it for good.
    run_seconds(Chest::ANSWER_TIMEOUT + 1);
    world->open_chest_at(10, 7);
    EXPECT_TRUE(far->is_open);
    EXPECT_EQ(tile(far), 65);
    EXPECT_FALSE(far->is_in_group("interactables"));
    EXPECT_EQ(battle_log.back(), "O baú está vazio.");
    EXPECT_EQ(rec::list(events().opened_chests, "m").size(), 1u);
}

TEST_F(Chests, APressOnAnInterfaceControlAboveTheChestGoesToTheControl) {
    auto* button = vandor::WorldProbe(world).game_ui()->add<engine::Button>("Fechar");
    button->set_position(cell_center({ 3, 2 }) - Vec2 { 20, 10 });
    button->set_size({ 40, 20 });
    int pressed = 0;
    button->pressed.connect(*world, [&] { ++pressed; });
    frame();
    click(cell_center({ 3, 2 }));
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(near->is_open);
    EXPECT_TRUE(sent("chest_open").empty());
    // Hidden, the control is not in the way any more.
    button->set_visible(false);
    EXPECT_TRUE(click(cell_center({ 3, 2 })));
    EXPECT_TRUE(near->is_open);
}

TEST_F(Chests, ARecordedChestStartsOpenAndSilent) {
    events().opened_chests = Record { { "m", Record::array({ Record { { "x", 3 }, { "y", 2 } } }) } };
    // The map loaded again, with the chest recorded.
    std::unique_ptr<engine::Node> old = tree->current_scene()->remove_child(world);
    grass(R"("objects": [{"type": "chest", "x": 3, "y": 2, "chest_type": "gold"},
                         {"type": "chest", "x": 4, "y": 2, "chest_type": "gold"}])");
    Chest* opened = chest_at({ 3, 2 });
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->is_open);
    EXPECT_EQ(shown(WorldProbe(world).ground_layer(), { 3, 2 }), 69);
    EXPECT_FALSE(opened->is_in_group("interactables"));
    EXPECT_FALSE(click(cell_center({ 3, 2 })));
    EXPECT_TRUE(sent("chest_open").empty());

    // The two looks side by side.
    camera_at(cell_center({ 3, 2 }) + Vec2 { 8, 0 }, 6.0f);
    shoot("entities_chest_open_closed.png");
}
