// The local player as the world places and loads it: its record, the saved inventory rows, the
// snapshot that crosses a map load, and the operations that move or revive it.
#include "client/scenes/game/world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {
// Each test builds a chunked world and reads the player that the world placed in it. One test
// seeds the net_world_enter meta first, because the player takes its record while the world is
// being built, then follows that record into fields, slots and the outgoing snapshot. The other
// drives the finished player directly through steps, corrections, death and revival. Signals on
// the shared event bus show which calls took effect and which were dropped.
class PlayerLoad : public WorldFixture {};
} // namespace

TEST_F(PlayerLoad, TheRecordGivesStatsFromTheClassAndTheInventoryFromItsRows) {
    tree->set_meta(
        "net_world_enter",
        Record { { "your_id", 3 },
                 { "class", "knight" },
                 { "level", 0 },
                 { "gold", 12 },
                 { "attack_mode", 2 },
                 { "inventory",
                   Record::array(
                       { Record { { "slot", "backpack" },
                                  { "slot_index", 2 },
                                  { "item_data", Record { { "name", "Espada" } } } },
                         Record { { "slot", "backpack" },
                                  { "slot_index", 0 },
                                  { "item_data", Record { { "name", "Poção" } } } },
                         Record { { "slot", "weapon" }, { "item_data", Record { { "name", "Machado" } } } },
                         Record { { "slot", "hotbar" },
                                  { "slot_index", 40 },
                                  { "item_data", Record { { "type", "spell" } } } },
                         Record { { "slot", "bolso" }, { "item_data", Record { { "name", "?" } } } } }) } });
    // The capture must exist before the build, since the level warning is logged during it.
    engine::log::Capture log;
    World* w = build_chunked(0, { 10, 12 });
    Player* p = w->player();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(log.contains("Player.load_from_net: level invalido 0, normalizando para 1"));
    EXPECT_EQ(p->player_level, 1);
    EXPECT_EQ(p->player_name, "Herói");
    EXPECT_EQ(p->player_max_hp, 150);
    EXPECT_EQ(p->player_hp, 150);
    EXPECT_EQ(p->player_max_mp, 30);
    EXPECT_EQ(p->player_damage, 8);
    EXPECT_EQ(p->player_gold, 12);
    EXPECT_EQ(events().attack_mode, 2);
    // Rows are ordered by slot_index and gaps close up: indexes 2 and 0 give a list of two with
    // Poção first. The row for the unknown slot "bolso" adds nothing here.
    ASSERT_EQ(p->backpack.size(), 2u);
    EXPECT_EQ(rec::s(p->backpack[0], "name"), "Poção");
    EXPECT_EQ(rec::s(p->backpack[1], "name"), "Espada");
    EXPECT_EQ(rec::s(rec::obj(p->equipment, "weapon"), "name"), "Machado");
    // An empty hotbar takes the class's spells, one a slot.
    ASSERT_EQ(p->hotbar.size(), 12u);
    // The one hotbar row asks for index 40 of 12 slots, so it is dropped and the hotbar still
    // counts as empty.
    EXPECT_EQ(rec::s(p->hotbar[0], "spell_key"), "golpe_giratorio");
    EXPECT_EQ(p->world_ref.get(), w);
    EXPECT_EQ(p->position(), cell_center({ 10, 12 }));

    const Record snap = p->get_net_snapshot();
    EXPECT_FALSE(rec::has(snap, "inventory"));
    // The snapshot stores tiles, not the pixel position checked above.
    EXPECT_EQ(rec::i(snap, "pos_x"), 10);
    EXPECT_EQ(rec::i(snap, "pos_y"), 12);
    EXPECT_EQ(rec::s(snap, "map_id"), "world_floor0");
    EXPECT_EQ(rec::i(snap, "your_id"), 3) << "the rest of the record is kept";
    EXPECT_EQ(rec::list(snap, "backpack").size(), 2u);
}

TEST_F(PlayerLoad, MovesCorrectionsDeathAndRespawn) {
    World* w = build_chunked(0, { 1, 1 });
    w->_apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    Player* p = w->player();
    std::vector<Vec2i> moved;
    events().player_grid_moved.connect([&](Vec2i at) { moved.push_back(at); });
    p->set_grid_pos({ 2, 1 });
    EXPECT_EQ(p->grid_pos, (Vec2i { 2, 1 }));
    // The tile changes at once, while the drawn position needs time to reach the tile's centre.
    run_seconds(0.2);
    EXPECT_EQ(p->position(), cell_center({ 2, 1 }));
    p->_move_seq = 5;
    p->snap_to(6, 6, 3); // an old step's correction
    EXPECT_EQ(p->grid_pos, (Vec2i { 2, 1 }));
    // A correction applies when its number is not behind _move_seq: 3 is ignored against 5, and 5
    // is taken.
    p->snap_to(6, 6, 5);
    EXPECT_EQ(p->grid_pos, (Vec2i { 6, 6 }));
    p->apply_authoritative_pos(9, 9, 1); // another floor
    EXPECT_EQ(p->grid_pos, (Vec2i { 6, 6 }));
    // Ignored corrections emit nothing, so only the step and the accepted snap are listed.
    EXPECT_EQ(moved, (std::vector<Vec2i> { { 2, 1 }, { 6, 6 } }));

    int died = 0;
    events().player_died.connect([&] { ++died; });
    p->player_xp = 100;
    p->apply_pvp_hit(0);
    // The second hit finds the player already dead: no second signal, and the XP goes from 100 to
    // 50 only once.
    p->apply_pvp_hit(0);
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(p->is_dead);
    EXPECT_EQ(p->player_xp, 50);
    // The revival runs inside the emit, as no frame passes before the checks.
    events().respawn_requested.emit();
    EXPECT_FALSE(p->is_dead);
    EXPECT_EQ(p->grid_pos, (Vec2i { 1, 1 })) << "back on the world's entry tile";
    EXPECT_EQ(p->player_hp, p->player_max_hp);
}
