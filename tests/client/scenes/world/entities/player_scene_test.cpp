// The local player as the world places and loads it: its record, the saved inventory rows, the
// snapshot that crosses a map load, and the operations that move or revive it.
#include "client/scenes/world/world_fixture.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

using namespace vandor;
using namespace world_test;

namespace {
// Adds nothing to WorldFixture; it only gives these tests a suite name of their own.
class PlayerLoad : public WorldFixture {};
} // namespace

TEST_F(PlayerLoad, TheRecordGivesStatsFromTheClassAndTheInventoryFromItsRows) {
    // The rows are out of order on purpose and include a weapon without an index, a hotbar index
    // past the twelve slots and a slot name that does not exist.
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
    // Made before the world is built, because the messages are written during the load.
    engine::log::Capture log;
    World* w = build_chunked(0, { 10, 12 });
    Player* p = w->player();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(log.contains("Player.load_from_net: level invalido 0, normalizando para 1"));
    // A level below 1 is raised to 1 with a warning, and the load goes on.
    EXPECT_EQ(p->player_level, 1);
    // The record has no name, so the player gets the default one. A name that is present but empty
    // would stay empty.
    EXPECT_EQ(p->player_name, "Herói");
    EXPECT_EQ(p->player_max_hp, 150);
    EXPECT_EQ(p->player_hp, 150);
    EXPECT_EQ(p->player_max_mp, 30);
    EXPECT_EQ(p->player_damage, 8);
    EXPECT_EQ(p->player_gold, 12);
    // The mode goes to the shared events object too, where other parts of the client can read it.
    EXPECT_EQ(events().attack_mode, 2);
    ASSERT_EQ(p->backpack.size(), 2u);
    // Index 0 comes before index 2 although its row arrived later, and the gap at 1 closes.
    EXPECT_EQ(rec::s(p->backpack[0], "name"), "Poção");
    EXPECT_EQ(rec::s(p->backpack[1], "name"), "Espada");
    EXPECT_EQ(rec::s(rec::obj(p->equipment, "weapon"), "name"), "Machado");
    // An empty hotbar takes the class's spells, one a slot.
    ASSERT_EQ(p->hotbar.size(), 12u);
    // The only hotbar row had index 40 and was dropped, so the bar counts as empty and the class
    // fills it.
    EXPECT_EQ(rec::s(p->hotbar[0], "spell_key"), "golpe_giratorio");
    EXPECT_EQ(p->world_ref.get(), w);
    EXPECT_EQ(p->position(), cell_center({ 10, 12 }));

    const Record snap = p->get_net_snapshot();
    // The rows are left out because the snapshot carries the live lists, such as backpack, under
    // their own keys; with both, the next load would have two sources for the same items.
    EXPECT_FALSE(rec::has(snap, "inventory"));
    EXPECT_EQ(rec::i(snap, "pos_x"), 10);
    EXPECT_EQ(rec::i(snap, "pos_y"), 12);
    EXPECT_EQ(rec::s(snap, "map_id"), "world_floor0");
    EXPECT_EQ(rec::i(snap, "your_id"), 3) << "the rest of the record is kept";
    EXPECT_EQ(rec::list(snap, "backpack").size(), 2u);
}

TEST_F(PlayerLoad, MovesCorrectionsDeathAndRespawn) {
    World* w = build_chunked(0, { 1, 1 });
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    Player* p = w->player();
    std::vector<Vec2i> moved;
    events().player_grid_moved.connect([&](Vec2i at) { moved.push_back(at); });
    p->set_grid_pos({ 2, 1 });
    EXPECT_EQ(p->grid_pos, (Vec2i { 2, 1 }));
    // grid_pos changes at once, while the position on the screen takes a short time to reach the
    // centre of the cell.
    run_seconds(0.25);
    EXPECT_EQ(p->position(), cell_center({ 2, 1 }));
    // As if five steps had been sent. A correction for step 3 is out of date and is ignored; one
    // for step 5, the latest, is applied.
    PlayerProbe::move_seq(*p) = 5;
    p->snap_to(6, 6, 3); // an old step's correction
    EXPECT_EQ(p->grid_pos, (Vec2i { 2, 1 }));
    p->snap_to(6, 6, 5);
    EXPECT_EQ(p->grid_pos, (Vec2i { 6, 6 }));
    // The last argument is a floor. The player is on floor 0, so a position on floor 1 must not
    // move it.
    p->apply_authoritative_pos(9, 9, 1); // another floor
    EXPECT_EQ(p->grid_pos, (Vec2i { 6, 6 }));
    // Only the step and the accepted correction were announced; the two that were ignored made no
    // signal.
    EXPECT_EQ(moved, (std::vector<Vec2i> { { 2, 1 }, { 6, 6 } }));

    int died = 0;
    events().player_died.connect([&] { ++died; });
    p->player_xp = 100;
    p->apply_pvp_hit(0);
    // A second hit on a dead player does nothing: one death signal, and the experience is reduced
    // once, from 100 to 50.
    p->apply_pvp_hit(0);
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(p->is_dead);
    EXPECT_EQ(p->player_xp, 50);
    // The player hears the request through the shared signal and goes back to (1, 1), the tile the
    // world was built with.
    events().respawn_requested.emit();
    EXPECT_FALSE(p->is_dead);
    EXPECT_EQ(p->grid_pos, (Vec2i { 1, 1 })) << "back on the world's entry tile";
    EXPECT_EQ(p->player_hp, p->player_max_hp);
}

namespace {

// The index is 64 bits wide so that a test can pass values far beyond a 32 bit integer.
Record row(const std::string& slot, int64_t index, Record data) {
    return Record { { "slot", slot }, { "slot_index", index }, { "item_data", std::move(data) } };
}
Record named(const std::string& name) { return Record { { "name", name } }; }

} // namespace

TEST_F(PlayerLoad, InventoryRowsKeepTheBackpackInIndexOrderAndFillAnEmptyHotbar) {
    // Each bad row tries one rule: a negative index, a huge one, a hotbar index of 12 where 11 is
    // the last slot, a value that is not an object, and item data that is null. All but the huge
    // index are dropped.
    tree->set_meta(
        "net_world_enter",
        Record { { "class", "knight" },
                 { "inventory",
                   Record::array({ row("backpack", 5, named("C")), row("backpack", 0, named("A")),
                                   row("backpack", 2, named("B")), row("backpack", -1, named("negative")),
                                   row("backpack", 1000000000000, named("far")),
                                   row("hotbar", 3, Record::object()),
                                   row("hotbar", 12, named("past the bar")), row("ring", 99, named("Anel")),
                                   Record("not a row"), row("backpack", 7, Record()) }) } });
    engine::log::Capture log;
    Player* p = build_chunked(0, { 4, 4 })->player();
    std::vector<std::string> names;
    for (const Record& item : p->backpack)
        names.push_back(rec::s(item, "name"));
    // Only the order of the indices counts: 0, 2, 5 and 1000000000000 become places 0 to 3, so a
    // huge index does not make a huge list.
    EXPECT_EQ(names, (std::vector<std::string> { "A", "B", "C", "far" })) << "the gaps close up";
    // An equipment slot holds one item, so the row's index of 99 does not matter.
    EXPECT_EQ(rec::s(rec::obj(p->equipment, "ring"), "name"), "Anel");
    // Loading from rows makes all the slots, including those with nothing in them.
    EXPECT_EQ(p->equipment.size(), 8u) << "the eight slots";
    ASSERT_EQ(p->hotbar.size(), 12u);
    // No non-empty hotbar entry: the knight's eleven spells, then an empty one.
    EXPECT_EQ(rec::s(p->hotbar[10], "spell_key"), "redemoinho_de_aco");
    EXPECT_TRUE(p->hotbar[11].empty());
    // The 11 are the class's spells, so the hotbar is counted after it is filled; the rows
    // themselves gave none.
    EXPECT_TRUE(log.contains("[load] inventário carregado: 4 backpack, 1 equip, 11 hotbar"));
}

TEST_F(PlayerLoad, TheSnapshotCarriesTheStateAcrossAReload) {
    tree->set_meta(
        "net_world_enter",
        Record { { "your_id", 9 },
                 { "name", "Aldric" },
                 { "class", "sorcerer" },
                 { "level", 4 },
                 { "max_hp", 120 },
                 { "max_mp", 90 },
                 { "hp", 70 },
                 { "mp", 20 },
                 { "gold", 300 },
                 { "attack_mode", 2 },
                 { "skull", 2 },
                 { "is_gm", false },
                 { "floor", 0 },
                 { "inventory",
                   Record::array(
                       { row("backpack", 0, named("Poção")),
                         row("hotbar", 4, Record { { "type", "item" }, { "item", named("Poção") } }) }) } });
    World* w = build_chunked(0, { 6, 7 });
    Player* p = w->player();
    // Changed after the load, so the snapshot is right only if it reads the live fields and does
    // not copy the old record.
    p->player_xp = 123;
    p->weapon_skill = 250;
    // The value is set before the signal, so a listener that reads the field sees the new mode.
    events().attack_mode = 3; // the side panel
    events().attack_mode_changed.emit(3);
    p->backpack.push_back(named("Espada"));
    Record snap = p->get_net_snapshot();
    EXPECT_FALSE(rec::has(snap, "inventory"));
    EXPECT_EQ(rec::i(snap, "attack_mode"), 3) << "the live mode, not the one entered with";
    EXPECT_EQ(rec::i(snap, "your_id"), 9);

    // A new world loads the snapshot as its record.
    tree->set_meta("net_world_enter", snap);
    // queue_free only marks the world; the frame after it removes the world and its player before
    // the next one is built.
    w->queue_free();
    frame();
    std::vector<std::string> signals;
    // Connected once the old world is gone, so the list holds only what the second load emits.
    engine::Lifetime owner;
    Events& ev = events();
    ev.attack_mode_changed.connect(owner, [&](int m) { signals.push_back("mode " + std::to_string(m)); });
    ev.player_health_changed.connect(owner, [&](int, int) { signals.push_back("hp"); });
    ev.inventory_updated.connect(owner, [&] { signals.push_back("inventory"); });
    Player* q = build_chunked(0, { 6, 7 })->player();
    // Each signal comes once and in this order, with the mode before the health and the inventory
    // last.
    EXPECT_EQ(signals, (std::vector<std::string> { "mode 3", "hp", "inventory" }));
    EXPECT_EQ(q->player_name, "Aldric");
    EXPECT_EQ(q->player_level, 4);
    EXPECT_EQ(q->player_xp, 123);
    EXPECT_EQ(q->player_hp, 70);
    EXPECT_EQ(q->player_max_mp, 90);
    EXPECT_EQ(q->player_gold, 300);
    EXPECT_EQ(q->weapon_skill, 250);
    EXPECT_EQ(q->skull_type, 2);
    EXPECT_EQ(q->attack_mode, 3);
    ASSERT_EQ(q->backpack.size(), 2u);
    EXPECT_EQ(rec::s(q->backpack[1], "name"), "Espada");
    EXPECT_EQ(rec::s(rec::obj(q->hotbar[4], "item"), "name"), "Poção");
    // The entry in slot 4 is enough to keep the class's spells out, so a bar the player has
    // arranged survives the reload.
    EXPECT_TRUE(q->hotbar[0].empty()) << "a hotbar with an entry keeps its empty slots";
    // Compares the whole record, so a field that one side writes and the other does not read back
    // shows here even without a check of its own.
    EXPECT_EQ(q->get_net_snapshot(), snap) << "the round trip changes nothing";
}

TEST_F(PlayerLoad, TheHotbarKeyAndTheDeadAndWorldlessSnapshots) {
    // Twelve empty slots are not an empty list, which is the difference this test turns on.
    Record twelve_empty = Record::array();
    for (int i = 0; i < 12; ++i)
        twelve_empty.push_back(Record::object());
    tree->set_meta(
        "net_world_enter",
        Record { { "class", "paladin" }, { "hotbar", twelve_empty }, { "map_id", "mapa_vandor" } });
    Player* p = build_chunked(0, { 2, 2 })->player();
    // Unlike hotbar rows, where a bar without entries is filled from the class, a bar under its
    // own key is kept as the player left it.
    EXPECT_EQ(p->hotbar, twelve_empty) << "through the key only an empty list takes the default";
    EXPECT_TRUE(p->equipment.empty()) << "the record's equipment as it stands";
    EXPECT_EQ(p->player_max_hp, 110) << "the class's health without max_hp";
    EXPECT_EQ(p->player_hp, p->player_max_hp);
    EXPECT_EQ(p->player_mp, p->player_max_mp);

    // The same class with a list of no length, which does take the class's spells.
    tree->set_meta("net_world_enter", Record { { "class", "paladin" }, { "hotbar", Record::array() } });
    world->queue_free();
    frame();
    int mode_signals = 0;
    engine::Lifetime owner;
    events().attack_mode_changed.connect(owner, [&](int) { ++mode_signals; });
    p = build_chunked(0, { 2, 2 })->player();
    EXPECT_EQ(rec::s(p->hotbar[0], "spell_key"), "flecha_sagrada");
    EXPECT_EQ(mode_signals, 0) << "no attack_mode: nothing about it";

    // Both are set by hand to make a dead player without going through a hit.
    p->player_hp = 0;
    p->is_dead = true;
    const Record dead = p->get_net_snapshot();
    // A dead player is saved with full health, so loading the snapshot does not start it at 0.
    EXPECT_EQ(rec::i(dead, "hp"), p->player_max_hp);
    p->world_ref.reset();
    // With a world the snapshot names that world's map. Without one it falls back to the map_id of
    // the record stored in the tree.
    tree->set_meta("net_world_enter", Record { { "map_id", "mapa_caverna" } });
    EXPECT_EQ(rec::s(p->get_net_snapshot(), "map_id"), "mapa_caverna") << "without a world the copy's";

    // The cases fit a level n that starts at 50 x n x n: 50, 200 and 450 start levels 1, 2 and 3,
    // and 4999 is still 9 because 10 starts at 5000. Negative experience gives 0.
    for (auto [xp, level] : { std::pair { 0, 0 },
                              { 49, 0 },
                              { 50, 1 },
                              { 199, 1 },
                              { 200, 2 },
                              { 450, 3 },
                              { 4999, 9 },
                              { 5000, 10 },
                              { -3, 0 } })
        EXPECT_EQ(Player::skill_level(xp), level) << xp;
}

TEST_F(PlayerLoad, AGameMasterWearsItsSheetCutAsTheClassSays) {
    // A made-up class whose rows stand in an order of their own, so a row number fixed in the code
    // would not pass for one read from the table.
    put("data/classes.json", R"({"ghost": {"sprite": "res://assets/classes/knight.png", "hframes": 8,
                                           "vframes": 4, "dir_rows": {"up": 3, "left": 2, "down": 1, "right": 0},
                                           "spells": ["a", "b", "c"], "base_health": 80}})");
    // The tables must be read again before the world is built, or the new class would not be
    // known.
    reload_tables();
    // is_gm is the number 1 here, not true, and still counts as set.
    tree->set_meta("net_world_enter", Record { { "class", "ghost" }, { "is_gm", 1 } });
    Player* p = build_chunked(0, { 2, 2 })->player();
    ASSERT_NE(p->sprite()->texture(), nullptr);
    // The game master's picture replaces the class's own, but it is still cut with the class's 8
    // columns and its row order.
    EXPECT_EQ(p->sprite()->texture()->path(), "res://assets/gm_sprite.png");
    EXPECT_EQ(p->sprite()->hframes(), 8);
    EXPECT_EQ(PlayerProbe::sprite_hframes(*p), 8);
    EXPECT_EQ(PlayerProbe::anim_row(*p), 2) << "the row of the scene until a step";
    EXPECT_EQ(PlayerProbe::class_spell(*p, 2), "c");
    // An index past the last spell gives an empty key, so a class with few spells needs no check
    // by the caller.
    EXPECT_EQ(PlayerProbe::class_spell(*p, 3), "");
    WorldProbe(p->world_ref.get())._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    // y grows downwards, so (0, 1) is a step down.
    PlayerProbe::try_move(*p, { 0, 1 });
    EXPECT_EQ(PlayerProbe::anim_row(*p), 1) << "down is row 1 for this class";
    // Frames are numbered along the rows: row 1 x 8 columns + column 1 = frame 9.
    EXPECT_EQ(p->sprite()->frame(), 1 * 8 + 1);
}
