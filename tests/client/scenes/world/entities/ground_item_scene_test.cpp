// Items on the ground as the server spawns them through the world: their staggered pictures,
// label and bob, and the pointer: a tap or left click picks up, a long press or a right click
// opens the pile inspector, a touch that leaves the tile cancels the long press.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "entity_fixture.hpp"
#include "support/entity_probes.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

#include <cmath>

using namespace vandor;
using namespace entity_test;

namespace {

class GroundItems : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        grass(); // the player at (2, 2)
        listen_to_battle_log();
    }
    GroundItem* drop(Vec2i at, const std::string& name = "Poção de Vida",
                     const std::string& type = "potion") {
        world->spawn_server_ground_item(at.x, at.y, Record { { "name", name }, { "type", type } });
        return children_of<GroundItem>(WorldProbe(world).ground_items_node()).back();
    }
    PileInspector* inspector() const { return vandor::WorldProbe(world).game_ui()->pile_inspector(); }
};

} // namespace

TEST_F(GroundItems, PicturesOfItemsArrivingTogetherAreBuiltFivePerFrame) {
    // The stagger counts every ground item of the run: start from a whole round of 55.
    while (GroundItem::spawn_counter() % 55 != 0)
        drop({ 1, 1 });
    world->clear_server_ground_items();
    std::vector<engine::NodeRef<GroundItem>> items;
    for (int i = 0; i < 12; ++i)
        items.emplace_back(drop({ 3 + i % 5, 4 }));
    auto built = [&] {
        int n = 0;
        for (auto& g : items)
            n += g && g->picture_built();
        return n;
    };
    EXPECT_EQ(built(), 5) << "the first five at once";
    frame();
    EXPECT_EQ(built(), 10);
    frame();
    EXPECT_EQ(built(), 12);
    // Numbers 55 to 59 start again without waiting.
    while (GroundItem::spawn_counter() % 55 != 0)
        drop({ 1, 1 });
    EXPECT_TRUE(drop({ 1, 1 })->picture_built());
    // An item freed while it waits builds nothing and nothing breaks.
    GroundItem* waiting = nullptr;
    for (int i = 0; i < 6; ++i)
        waiting = drop({ 2, 5 });
    EXPECT_FALSE(waiting->picture_built());
    world->clear_server_ground_items();
    frames(12);
}

TEST_F(GroundItems, TheIconItsShadowAndTheTypeColouredNameBob) {
    GroundItem* potion = drop({ 4, 3 });
    GroundItem* sword = drop({ 5, 3 }, "Espada Curta", "weapon");
    GroundItem* unknown = drop({ 6, 3 }, "Coisa Estranha", "");
    world->spawn_server_ground_item(7, 3, Record { { "type", "misc" } }); // no name
    GroundItem* nameless = children_of<GroundItem>(WorldProbe(world).ground_items_node()).back();
    frames(11);
    ASSERT_NE(vandor::GroundItemProbe::icon(*potion)->texture(), nullptr);
    const Vec2 size = vandor::GroundItemProbe::icon(*potion)->texture()->size();
    EXPECT_NEAR(vandor::GroundItemProbe::icon(*potion)->scale().x * std::max(size.x, size.y), 11.0f, 1e-4f);
    EXPECT_EQ(vandor::GroundItemProbe::shadow(*potion)->texture(),
              vandor::GroundItemProbe::icon(*potion)->texture());
    EXPECT_EQ(vandor::GroundItemProbe::shadow(*potion)->self_modulate(), (engine::Color { 0, 0, 0, 0.45f }));
    EXPECT_EQ(vandor::GroundItemProbe::lbl(*potion)->text(), "Poção de Vida");
    EXPECT_EQ(vandor::GroundItemProbe::lbl(*potion)->color(), (engine::Color { 0.2f, 0.9f, 0.4f }));
    EXPECT_EQ(vandor::GroundItemProbe::lbl(*sword)->color(), (engine::Color { 1.0f, 0.7f, 0.2f }));
    EXPECT_EQ(vandor::GroundItemProbe::lbl(*unknown)->color(), (engine::Color { 0.92f, 0.92f, 0.92f }));
    EXPECT_EQ(vandor::GroundItemProbe::icon(*unknown)->texture(), nullptr)
        << "no such item in the table: the name alone";
    EXPECT_EQ(vandor::GroundItemProbe::lbl(*nameless), nullptr);
    EXPECT_NEAR(vandor::GroundItemProbe::lbl(*potion)->scale().x, 0.25f, 1e-6f);
    EXPECT_EQ(vandor::GroundItemProbe::lbl(*potion)->outline_size(), 3);

    // The bob: sin(2.5 t) x 2 px for the icon, 0.4 of it for the shadow, all of it for the label.
    const double t = vandor::GroundItemProbe::bob_t(*potion);
    EXPECT_GT(t, 0.0);
    const float off = float(std::sin(t)) * 2.0f;
    EXPECT_NEAR(vandor::GroundItemProbe::icon(*potion)->position().y, off, 1e-4f);
    EXPECT_NEAR(vandor::GroundItemProbe::shadow(*potion)->position().y, 2.0f + off * 0.4f, 1e-4f);
    EXPECT_NEAR(vandor::GroundItemProbe::lbl(*potion)->position().y, 7.0f + 1.75f + off, 1e-4f);
    GroundItem* later = drop({ 8, 3 });
    frame();
    EXPECT_LT(vandor::GroundItemProbe::bob_t(*later), vandor::GroundItemProbe::bob_t(*sword))
        << "each starts its bob when it is made";
}

TEST_F(GroundItems, OnAPileOnlyTheItemOnTopShowsItsName) {
    GroundItem* sword = drop({ 5, 4 }, "Espada Curta", "weapon");
    GroundItem* potion = drop({ 5, 4 });
    GroundItem* bread = drop({ 5, 4 }, "Pão", "food");
    GroundItem* beside = drop({ 6, 4 }, "Escudo de Madeira", "shield");
    frames(11);
    EXPECT_FALSE(vandor::GroundItemProbe::lbl(*sword)->visible());
    EXPECT_FALSE(vandor::GroundItemProbe::lbl(*potion)->visible());
    EXPECT_TRUE(vandor::GroundItemProbe::lbl(*bread)->visible());
    EXPECT_TRUE(vandor::GroundItemProbe::lbl(*beside)->visible());
    // The server takes the bread away: the potion is on top now.
    world->remove_ground_item_at(5, 4, "Pão");
    EXPECT_TRUE(vandor::GroundItemProbe::lbl(*potion)->visible());
    EXPECT_FALSE(vandor::GroundItemProbe::lbl(*sword)->visible());
}

TEST_F(GroundItems, ATapPicksUpBesideThePlayerAndWalksFromAfar) {
    connect();
    GroundItem* beside = drop({ 3, 2 });
    GroundItem* far = drop({ 9, 6 }, "Elmo de Ferro", "head");
    EXPECT_TRUE(click(cell_center({ 3, 2 }) + Vec2 { -7, 7 })) << "anywhere on its tile";
    advance_ms(200);
    EXPECT_TRUE(click(cell_center({ 3, 2 })));
    std::vector<Record> asked = sent("pickup_item");
    ASSERT_EQ(asked.size(), 1u) << "two taps 200 ms apart: one pickup";
    EXPECT_EQ(
        asked[0],
        (Record { { "type", "pickup_item" }, { "x", 3 }, { "y", 2 }, { "item_name", "Poção de Vida" } }));
    EXPECT_FALSE(beside->is_queued_for_deletion()) << "it stays until the server removes it";

    advance_ms(300);
    EXPECT_TRUE(touch(cell_center({ 9, 6 }), true));
    advance_ms(100);
    EXPECT_TRUE(touch(cell_center({ 9, 6 }), false));
    EXPECT_EQ(PlayerProbe::pending_interact(*player()).get(), far) << "a short touch far away walks there";
    // Arrived beside it, the player picks up the nearest item within a tile of itself.
    player()->set_grid_pos({ 9, 5 }, true);
    far->interact(player());
    asked = sent("pickup_item");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(rec::s(asked[1], "item_name"), "Elmo de Ferro");
    // Nothing within a tile.
    player()->set_grid_pos({ 12, 1 }, true);
    player()->try_pickup();
    EXPECT_EQ(battle_log.back(), "Nada para pegar aqui.");
    EXPECT_FALSE(click(cell_center({ 6, 6 }))) << "a tile without items is not theirs";
}

TEST_F(GroundItems, ARightClickOrALongPressInspectsThePile) {
    connect();
    drop({ 4, 3 });
    drop({ 4, 3 }, "Pão", "food");
    EXPECT_FALSE(click(cell_center({ 4, 3 }), MouseButton::Middle)) << "a middle click passes on";
    EXPECT_FALSE(inspector()->visible());
    EXPECT_TRUE(click(cell_center({ 4, 3 }), MouseButton::Right));
    EXPECT_TRUE(inspector()->visible());
    EXPECT_EQ(inspector()->title(), "Carregando...");
    std::vector<Record> queries = sent("pile_query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0], (Record { { "type", "pile_query" }, { "x", 4 }, { "y", 3 }, { "floor", 0 } }));
    EXPECT_TRUE(sent("pickup_item").empty());
    // The server's answer for that tile lists the pile; one for another tile is not it.
    inspector()->apply_pile_items(5, 3, 0, Record::array({ Record { { "name", "X" } } }));
    EXPECT_EQ(inspector()->title(), "Carregando...");
    inspector()->apply_pile_items(
        4, 3, 0, Record::array({ Record { { "name", "Poção de Vida" } }, Record { { "name", "Pão" } } }));
    EXPECT_EQ(inspector()->title(), "Itens no chao (2)");
    EXPECT_EQ(inspector()->row_count(), 2u);
    // Escape closes it before anything else hears the key.
    InputEvent esc = push(InputEvent::key(engine::keys::ESCAPE, true));
    EXPECT_TRUE(esc.handled);
    EXPECT_FALSE(inspector()->visible());

    // A touch held 500 ms opens it at 400 ms, finger still down; the release does nothing more.
    EXPECT_TRUE(touch(cell_center({ 4, 3 }), true));
    run_seconds(0.35);
    EXPECT_FALSE(inspector()->visible());
    run_seconds(0.1);
    EXPECT_TRUE(inspector()->visible());
    EXPECT_EQ(sent("pile_query").size(), 2u);
    run_seconds(0.05);
    EXPECT_FALSE(touch(cell_center({ 4, 3 }), false));
    EXPECT_TRUE(sent("pickup_item").empty());
    // No answer within 5 s: "too far", and it closes.
    run_seconds(5.0);
    EXPECT_FALSE(inspector()->visible());
    EXPECT_EQ(battle_log.back(),
              "[color=#cc7755]Nao foi possivel inspecionar a pilha — muito longe.[/color]");
}

TEST_F(GroundItems, ATouchThatEndsOffTheItemCancelsItsLongPress) {
    connect();
    drop({ 4, 3 });
    // Ends on another tile before 400 ms: no pickup, and no inspector later.
    EXPECT_TRUE(touch(cell_center({ 4, 3 }), true));
    run_seconds(0.2);
    EXPECT_FALSE(touch(cell_center({ 7, 3 }), false)) << "the release elsewhere goes on to others";
    run_seconds(0.5);
    EXPECT_FALSE(inspector()->visible());
    // Dragged off the tile and held: no long press either.
    EXPECT_TRUE(touch(cell_center({ 4, 3 }), true));
    run_seconds(0.1);
    push(InputEvent::touch_drag(cell_center({ 5, 3 }), { 16, 0 }, 0));
    run_seconds(0.5);
    EXPECT_FALSE(inspector()->visible());
    EXPECT_FALSE(touch(cell_center({ 5, 3 }), false));
    EXPECT_TRUE(sent("pickup_item").empty());
    EXPECT_TRUE(sent("pile_query").empty());
    // A drag that stays on the tile keeps it.
    EXPECT_TRUE(touch(cell_center({ 4, 3 }), true));
    push(InputEvent::touch_drag(cell_center({ 4, 3 }) + Vec2 { 5, 5 }, { 5, 5 }, 0));
    run_seconds(0.45);
    EXPECT_TRUE(inspector()->visible());
}

TEST_F(GroundItems, Screenshot) {
    for (const char* name : { "Espada Curta", "Poção de Vida", "Pão" })
        drop({ 5, 4 }, name, name[0] == 'E' ? "weapon" : name[1] == 'o' ? "potion" : "food");
    drop({ 6, 4 }, "Escudo de Madeira", "shield");
    drop({ 4, 4 }, "Armadura de Couro", "armor");
    drop({ 5, 5 }, "Cauda de Rato", "misc");
    drop({ 6, 5 }, "Coisa Sem Figura", "");
    frames(20);
    camera_at(cell_center({ 5, 4 }) + Vec2 { 8, 6 }, 6.0f);
    shoot("entities_ground_item_pile.png");
}
