// Monsters as the server drives them through the world's registry: spawn, move and facing, walk
// cycle, health and hits, death with its quest credit, respawn, target and companion marks.
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "entity_fixture.hpp"
#include "support/world_probe.hpp"

using namespace vandor;
using namespace entity_test;

namespace {

class Monsters : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // "rato" as the game has it; "plano" without dir_rows; "meio" with only up and down.
        put("data/monsters.json", R"({
            "rato": {"name": "Rato", "health": 35, "sprite": "res://assets/monsters/rat.png", "hframes": 9,
                     "vframes": 4, "dir_rows": {"up": 0, "left": 1, "down": 2, "right": 3},
                     "sprite_scale": 0.55, "sprite_offset": [0, -2], "color": [0.8, 1.0, 0.8]},
            "plano": {"sprite": "res://assets/monsters/rat.png"},
            "meio": {"sprite": "res://assets/monsters/rat.png", "dir_rows": {"up": 0, "down": 2}}})");
        grass();
    }
    Enemy* spawn(int id, const std::string& type, Vec2i at, int hp = -1, int max_hp = 35) {
        Record r { { "id", id }, { "mtype", type }, { "x", at.x }, { "y", at.y } };
        if (hp >= 0) {
            r["hp"] = hp;
            r["max_hp"] = max_hp;
        }
        world->spawn_server_monster(r);
        return world->get_server_monster(id);
    }
    int row(Enemy* e) const { return e->sprite()->frame_coords().y; }
    int column(Enemy* e) const { return e->sprite()->frame_coords().x; }
};

} // namespace

TEST_F(Monsters, ASpawnSetsTheMonsterUpFromItsConfigWithItsNameplate) {
    Enemy* e = spawn(1, "rato", { 5, 4 }, 20);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->enemy_name, "Rato");
    EXPECT_EQ(e->parent(), vandor::WorldProbe(world).enemies_node());
    EXPECT_TRUE(e->is_in_group("enemies"));
    EXPECT_EQ(e->position(), cell_center({ 5, 4 }));
    EXPECT_TRUE(vandor::WorldProbe(world).is_entity_at({ 5, 4 }));
    // Resting on the middle column of row 2 until its first step; its own tint and scale.
    EXPECT_EQ(e->shown_frame(), 2 * 9 + 4);
    EXPECT_EQ(e->sprite()->frame_coords(), (Vec2i { 4, 2 }));
    EXPECT_NEAR(e->sprite()->scale().x, 0.55f, 1e-6f);
    EXPECT_EQ(e->sprite()->offset(), (Vec2 { 0, -2 }));
    EXPECT_EQ(e->sprite()->self_modulate(), (engine::Color { 0.8f, 1.0f, 0.8f, 1.0f }));
    ASSERT_NE(e->sprite()->texture(), nullptr);

    // Without a camera the nameplate is laid out for zoom 4.5: 18 px text over a 90 x 6.75 bar,
    // drawn at 1 / 4.5, its lower edge 10 px above the monster's centre.
    Nameplate* plate = e->nameplate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->name_label()->text(), "Rato");
    EXPECT_EQ(plate->name_label()->font_size(), 18);
    EXPECT_EQ(plate->bar()->size(), (Vec2 { 90.0f, 6.75f }));
    EXPECT_NEAR(plate->scale().x, 1.0f / 4.5f, 1e-6f);
    const float height = plate->name_label()->text_size().y + 1.0f + 6.75f;
    EXPECT_NEAR(plate->position().y + height / 4.5f, -10.0f, 1e-3f);
    EXPECT_NEAR(plate->position().x, -std::max(90.0f, plate->name_label()->text_size().x) / 9.0f, 1e-3f);
    // 20 of 35 is above half: green, the name with it.
    EXPECT_NEAR(plate->fill_fraction(), 20.0f / 35.0f, 1e-5f);
    EXPECT_EQ(plate->fill()->color(), Nameplate::GREEN);
    EXPECT_EQ(plate->name_label()->color(), Nameplate::GREEN);
}

TEST_F(Monsters, HealthColoursAndHitsWithTheirFloatAndFlash) {
    Enemy* e = spawn(1, "rato", { 5, 4 }, 35);
    struct Case {
        int hp, max;
        float fraction;
        engine::Color color;
    } cases[] = {
        { 18, 35, 18.0f / 35, { 0.0f, 0.75f, 0.0f } },
        { 10, 20, 0.5f, { 0.75f, 0.55f, 0.0f } }, // exactly half: amber
        { 6, 20, 0.3f, { 0.75f, 0.55f, 0.0f } },
        { 5, 20, 0.25f, { 0.75f, 0.0f, 0.0f } }, // exactly a quarter: red
        { 0, 20, 0.0f, { 0.75f, 0.0f, 0.0f } },
        { 30, 20, 1.0f, { 0.0f, 0.75f, 0.0f } }, // above the maximum: a full bar
        { 3, 0, 1.0f, { 0.0f, 0.75f, 0.0f } },   // no maximum: a full bar
    };
    int floats = 0;
    events().damage_float_spawned.connect(*world, [&](Vec2, const std::string&, engine::Color) { ++floats; });
    for (const Case& c : cases) {
        world->update_server_monster_hp(1, c.hp, c.max, 0, 99);
        EXPECT_NEAR(e->nameplate()->fill_fraction(), c.fraction, 1e-5f) << c.hp << "/" << c.max;
        EXPECT_EQ(e->nameplate()->fill()->color(), c.color) << c.hp << "/" << c.max;
    }
    EXPECT_EQ(floats, 0) << "no damage, no number";
    EXPECT_EQ(e->sprite()->self_modulate(), (engine::Color { 0.8f, 1.0f, 0.8f, 1.0f })) << "and no flash";

    std::vector<std::pair<std::string, engine::Color>> shown;
    events().damage_float_spawned.connect(*world, [&](Vec2 at, const std::string& text, engine::Color c) {
        EXPECT_EQ(at, e->global_position());
        shown.emplace_back(text, c);
    });
    world->update_server_monster_hp(1, 25, 35, 7, 99);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "7");
    EXPECT_EQ(shown[0].second, (engine::Color { 1.0f, 0.2706f, 0.0f }));
    EXPECT_EQ(e->sprite()->self_modulate(), engine::Color::white()) << "the sheet's own colours while hit";
    // Hits in quick succession: 0.2 s after the last one it shows its own tint again.
    run_seconds(0.15);
    world->update_server_monster_hp(1, 20, 35, 5, 99);
    run_seconds(0.15);
    EXPECT_EQ(e->sprite()->self_modulate(), engine::Color::white());
    run_seconds(0.1);
    EXPECT_EQ(e->sprite()->self_modulate(), (engine::Color { 0.8f, 1.0f, 0.8f, 1.0f }));
}

TEST_F(Monsters, StepsFaceTheirWayByTheTableAndWalkThroughTheRow) {
    // Rows: without dir_rows left 1 and right 3; with only up and down, right 1 and left 3.
    struct Case {
        const char* type;
        Vec2i to;
        std::string dir;
        int row;
    } cases[] = {
        { "plano", { 4, 4 }, "", 1 },     { "plano", { 6, 4 }, "", 3 }, { "meio", { 4, 4 }, "", 3 },
        { "meio", { 6, 4 }, "", 1 },      { "rato", { 6, 5 }, "", 2 },  { "rato", { 4, 3 }, "", 0 },
        { "rato", { 6, 5 }, "right", 3 }, // a diagonal with a direction faces it
        { "rato", { 6, 4 }, "north", 3 }, // an unknown direction keeps the step's facing
        { "rato", { 5, 4 }, "left", 1 },  // turning in place
    };
    int id = 10;
    for (const Case& c : cases) {
        Enemy* e = spawn(++id, c.type, { 5, 4 });
        world->move_server_monster(id, c.to.x, c.to.y, c.dir);
        EXPECT_EQ(row(e), c.row) << c.type << " to " << c.to.x << "," << c.to.y << " " << c.dir;
        EXPECT_EQ(e->grid_pos, c.to) << "the tile is taken before the glide";
        EXPECT_EQ(e->is_walking(), c.to != Vec2i(5, 4)) << "a turn in place walks no cycle";
        world->remove_server_monster(id);
    }

    // One step plays columns 0..8 over the 0.45 s glide and rests on column 0.
    Enemy* e = spawn(1, "rato", { 5, 4 });
    world->move_server_monster(1, 6, 4, "");
    EXPECT_EQ(column(e), 0);
    std::set<int> seen;
    for (int i = 0; i < 27; ++i) {
        run_seconds(1.0 / 60.0);
        seen.insert(column(e));
    }
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(e->position(), cell_center({ 6, 4 }));
    run_seconds(0.1);
    EXPECT_FALSE(e->is_walking());
    EXPECT_EQ(column(e), 0);
    EXPECT_FALSE(vandor::WorldProbe(world).is_entity_at({ 5, 4 }));
    EXPECT_TRUE(vandor::WorldProbe(world).is_entity_at({ 6, 4 }));

    // A second move during a glide starts a new 0.45 s glide from where it is drawn.
    world->move_server_monster(1, 8, 4, "");
    run_seconds(0.2);
    const Vec2 midway = e->position();
    EXPECT_GT(midway.x, cell_center({ 6, 4 }).x);
    world->move_server_monster(1, 8, 6, "");
    run_seconds(0.2);
    EXPECT_LT(e->position().y, cell_center({ 8, 6 }).y) << "still gliding";
    run_seconds(0.3);
    EXPECT_EQ(e->position(), cell_center({ 8, 6 }));
}

TEST_F(Monsters, DeathCreditsOnlyTheLocalKillAndKeepsTheTileWhileItFades) {
    std::vector<std::string> credited;
    events().quest_kill_registered.connect(*world, [&](const std::string& t) { credited.push_back(t); });
    Enemy* mine = spawn(1, "rato", { 5, 4 }, 10);
    Enemy* theirs = spawn(2, "rato", { 7, 4 }, 10);
    spawn(3, "rato", { 9, 4 }, 10);
    world->update_server_monster_hp(1, 0, 35, 10, LOCAL_ID);
    world->update_server_monster_hp(2, 0, 35, 10, 99);
    world->kill_server_monster(1);
    world->kill_server_monster(2);
    world->kill_server_monster(3); // no update to 0 before it
    EXPECT_EQ(credited, (std::vector<std::string> { "rato" }));

    // Out of the registry at once, still a member of "enemies" and on its tile for 0.35 s.
    EXPECT_EQ(world->get_server_monster(1), nullptr);
    world->move_server_monster(1, 6, 6, "");
    EXPECT_EQ(mine->grid_pos, (Vec2i { 5, 4 }));
    EXPECT_FALSE(mine->nameplate()->visible());
    EXPECT_EQ(mine->sprite()->self_modulate(), (engine::Color { 1.6f, 0.35f, 0.35f, 1.0f }));
    const Vec2 scale = mine->sprite()->scale();
    run_seconds(0.3);
    EXPECT_TRUE(mine->is_in_group("enemies"));
    EXPECT_TRUE(vandor::WorldProbe(world).is_entity_at({ 5, 4 }));
    EXPECT_LT(mine->sprite()->scale().y, scale.y * 0.5f) << "flattening";
    EXPECT_GT(mine->sprite()->scale().x, scale.x);
    EXPECT_LT(mine->sprite()->self_modulate().a, 0.3f) << "fading";
    run_seconds(0.1);
    EXPECT_TRUE(world->get_enemies().empty());
    EXPECT_FALSE(vandor::WorldProbe(world).is_entity_at({ 5, 4 }));
    EXPECT_FALSE(vandor::WorldProbe(world).is_entity_at({ 7, 4 }));
    (void)theirs;
}

TEST_F(Monsters, ARespawnDuringAGlideLandsOnTheRespawnTile) {
    Enemy* e = spawn(1, "rato", { 5, 4 }, 5);
    world->move_server_monster(1, 7, 4, "right");
    run_seconds(0.1);
    world->respawn_server_monster(1, "rato", 2, 6, 35, 35);
    EXPECT_EQ(e->position(), cell_center({ 2, 6 }));
    run_seconds(0.5);
    EXPECT_EQ(e->position(), cell_center({ 2, 6 }));
    EXPECT_EQ(e->grid_pos, (Vec2i { 2, 6 }));
    EXPECT_EQ(row(e), 3) << "facing kept";
    EXPECT_NEAR(e->nameplate()->fill_fraction(), 1.0f, 1e-6f);
    EXPECT_TRUE(vandor::WorldProbe(world).is_entity_at({ 2, 6 }));
    EXPECT_FALSE(vandor::WorldProbe(world).is_entity_at({ 7, 4 }));
}

TEST_F(Monsters, TargetAndCompanionMarksAndColours) {
    Enemy* e = spawn(1, "rato", { 5, 4 }, 35);
    EXPECT_FALSE(e->mark_color());
    e->set_targeted(true);
    EXPECT_EQ(e->mark_color(), Enemy::TARGET_MARK);
    // A targeted monster that becomes a companion shows only the green square.
    world->spawn_server_monster(Record { { "id", 2 },
                                         { "mtype", "rato" },
                                         { "x", 6 },
                                         { "y", 6 },
                                         { "is_companion", true },
                                         { "owner_id", LOCAL_ID } });
    Enemy* pet = world->get_server_monster(2);
    ASSERT_NE(pet, nullptr);
    EXPECT_TRUE(pet->is_in_group("companions"));
    EXPECT_EQ(pet->companion_owner.get(), player());
    EXPECT_EQ(player()->companion.get(), pet);
    e->become_companion(nullptr);
    EXPECT_EQ(e->mark_color(), Enemy::COMPANION_MARK);
    EXPECT_EQ(e->nameplate()->name_label()->color(), Enemy::COMPANION_COLOR);
    EXPECT_EQ(e->nameplate()->fill()->color(), Enemy::COMPANION_COLOR);
    e->release_companion();
    EXPECT_EQ(e->mark_color(), Enemy::TARGET_MARK) << "still targeted";
    EXPECT_FALSE(e->is_in_group("companions"));
    EXPECT_EQ(e->nameplate()->fill()->color(), Enemy::RELEASED_BAR_COLOR);
    EXPECT_EQ(e->nameplate()->name_label()->color(), engine::Color::white());
    // Until the next health update sets the health colours again.
    world->update_server_monster_hp(1, 30, 35, 0, 99);
    EXPECT_EQ(e->nameplate()->fill()->color(), Nameplate::GREEN);
}

TEST_F(Monsters, Screenshot) {
    Enemy* rat = spawn(1, "rato", { 5, 4 }, 14);
    spawn(2, "rato", { 7, 4 }, 35);
    world->spawn_server_monster(Record { { "id", 3 },
                                         { "mtype", "rato" },
                                         { "x", 6 },
                                         { "y", 6 },
                                         { "is_companion", true },
                                         { "owner_id", LOCAL_ID } });
    rat->set_targeted(true);
    world->move_server_monster(2, 8, 4, "right");
    run_seconds(0.2);
    camera_at(cell_center({ 6, 5 }));
    shoot("entities_monster.png");
}
