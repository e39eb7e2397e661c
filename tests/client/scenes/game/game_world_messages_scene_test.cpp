// Messages of the other players, the local player's corrections and the monsters: what the local
// character's own id changes and does not, corrections held back during a change or meant for
// another floor, and taming by others.
#include "dispatch_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

using vandor::PlayerProbe;

using namespace dispatch_test;

namespace {

class GameWorldMessages : public DispatchFixture {};

TEST_F(GameWorldMessages, OwnIdInOtherPlayersMessagesChangesNothing) {
    load_entry_chunk();
    int health_signals = 0;
    events().player_health_changed.connect(*sink, [&](int, int) { ++health_signals; });
    send("player_moved", { { "id", OWN_ID }, { "x", 41 }, { "y", 40 } });
    send("player_turned", { { "id", OWN_ID }, { "dir", "north" } });
    send("player_hp_changed", { { "id", OWN_ID }, { "hp", 1 } });
    send("player_spawn", { { "id", OWN_ID }, { "name", "Eu" }, { "x", 41 }, { "y", 40 } });
    EXPECT_EQ(player()->grid_pos, ENTRY);
    EXPECT_EQ(player()->player_hp, 200);
    EXPECT_EQ(health_signals, 0);
    EXPECT_EQ(vandor::WorldProbe(w()).remote_player_count(), 0u);

    spawn_remote(21);
    send("skull_update", { { "id", 21 }, { "skull", 2 } });
    EXPECT_EQ(remote(21)->skull_type, 2);
    EXPECT_EQ(player()->skull_type, 0);
    send("player_turned", { { "id", 21 }, { "dir", "" } });
    // A move for a player not yet in view waits in the registry for its spawn.
    send("player_moved", { { "id", 23 }, { "x", 50 }, { "y", 50 } });
    spawn_remote(23, "Tardio", { 45, 45 });
    EXPECT_EQ(remote(23)->grid_pos, (Vec2i { 50, 50 }));
}

TEST_F(GameWorldMessages, CorrectionsWaitOutAChangeAndIgnoreOtherFloors) {
    load_entry_chunk();
    vandor::GameProbe::map_changing(*game) = true;
    send("player_move_ack", { { "seq", 4 } });
    send("player_pos_auth", { { "x", 41 }, { "y", 40 } });
    send("player_correct", { { "x", 42 }, { "y", 40 } });
    EXPECT_EQ(PlayerProbe::last_ack_seq(*player()), 0);
    EXPECT_EQ(player()->grid_pos, ENTRY);
    vandor::GameProbe::map_changing(*game) = false;

    // A late answer for a floor that is no longer shown would put the player on the wrong map.
    send("player_pos_auth", { { "x", 41 }, { "y", 40 }, { "floor", -1 } });
    send("player_correct", { { "x", 42 }, { "y", 40 }, { "floor", 1 } });
    EXPECT_EQ(player()->grid_pos, ENTRY);
    send("player_correct", { { "x", 42 }, { "y", 40 }, { "floor", 0 } });
    EXPECT_EQ(player()->grid_pos, (Vec2i { 42, 40 }));
    // A correction for a step older than the last one sent is stale.
    PlayerProbe::move_seq(*player()) = 9;
    send("player_correct", { { "x", 43 }, { "y", 40 }, { "seq", 8 } });
    EXPECT_EQ(player()->grid_pos, (Vec2i { 42, 40 }));
}

TEST_F(GameWorldMessages, HitPointCorrections) {
    int health = 0, mana = 0;
    events().player_health_changed.connect(*sink, [&](int, int) { ++health; });
    events().player_mana_changed.connect(*sink, [&](int, int) { ++mana; });
    send("hp_correction", { { "id", OWN_ID }, { "max_hp", 500 } });
    send("hp_correction", { { "id", OWN_ID }, { "max_mp", 500 } });
    EXPECT_EQ(player()->player_max_hp, 200) << "a maximum without its value is ignored";
    EXPECT_EQ(player()->player_max_mp, 80);
    EXPECT_EQ(health + mana, 0);
    send("mp_correction", { { "id", 21 }, { "mp", 1 } });
    EXPECT_EQ(player()->player_mp, 80);
    EXPECT_EQ(mana, 0);

    spawn_remote(21);
    send("hp_correction", { { "id", 21 }, { "hp", 33 } });
    EXPECT_EQ(remote(21)->current_hp, 33);
    EXPECT_EQ(remote(21)->max_hp, 100);
    send("hp_correction", { { "id", 21 }, { "max_hp", 150 } });
    EXPECT_EQ(remote(21)->max_hp, 100) << "no hp, no change";
}

TEST_F(GameWorldMessages, MonstersTamedByOthersAndHitsByOthers) {
    spawn_remote(21);
    spawn_monster(31);
    send("monster_tamed", { { "monster_id", 31 }, { "owner_id", 21 } });
    EXPECT_EQ(monster(31)->companion_owner.get(), remote(21));
    EXPECT_FALSE(player()->companion);
    send("monster_hp", { { "id", 31 }, { "hp", 5 }, { "max_hp", 30 }, { "dmg", 25 }, { "attacker", 21 } });
    EXPECT_EQ(monster(31)->current_hp, 5);
    EXPECT_EQ(lines.size(), 1u) << "only the taming line; another's hit writes none";
    // A companion that dies for someone else leaves the local player's companion alone.
    spawn_monster(32);
    send("monster_tamed", { { "monster_id", 32 }, { "owner_id", OWN_ID } });
    send("companion_died", { { "owner_id", 21 }, { "monster_id", 31 } });
    EXPECT_EQ(player()->companion.get(), monster(32));
    EXPECT_FALSE(monster(31)->is_companion);
    // An unknown monster is not tamed and writes nothing.
    const size_t n = lines.size();
    send("monster_tamed", { { "monster_id", 99 }, { "owner_id", OWN_ID } });
    EXPECT_EQ(lines.size(), n);
}

TEST_F(GameWorldMessages, AMonsterRespawnWithoutAnIdNamesNoMonster) {
    load_entry_chunk();
    const size_t enemies = vandor::WorldProbe(w()).enemies_node()->child_count();
    send("monster_respawn", { { "mtype", "rat" }, { "x", 44 }, { "y", 40 }, { "hp", 5 }, { "max_hp", 5 } });
    EXPECT_EQ(monster(-1), nullptr);
    EXPECT_EQ(vandor::WorldProbe(w()).server_monster_count(), 0u);
    EXPECT_EQ(vandor::WorldProbe(w()).enemies_node()->child_count(), enemies) << "nothing built";
    // With its id it comes back.
    send("monster_respawn",
         { { "id", 0 }, { "mtype", "rat" }, { "x", 44 }, { "y", 40 }, { "hp", 5 }, { "max_hp", 5 } });
    ASSERT_NE(monster(0), nullptr);
    EXPECT_EQ(monster(0)->current_hp, 5);
}

} // namespace
