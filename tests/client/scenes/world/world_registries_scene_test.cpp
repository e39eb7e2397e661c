// The registries of other players and server monsters, and the spell walls with their timers,
// their marks, the floor they were placed on and the cells they share with doors and each other.
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "support/tree_query.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {

// Checks the world's records of remote players, server monsters and spell walls, all driven by
// calls that stand for server messages. Players and monsters are kept by id, and what the world
// remembers about an id can outlive its node or come before it. Walls are kept per cell beside the
// doors, each with its own timer, so a cell opens only when no reason to block it is left. Tests
// let time pass with run_seconds, and their expected results depend on the sum of those steps.
class WorldRegistries : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Id 7 is the local character in these tests: a remote spawn with that id is ignored, and
        // a companion owned by 7 belongs to the player.
        tree->set_meta("net_world_enter", Record { { "your_id", 7 } });
        put("data/maps/m.txt", "2 2 2 2 2 2 2 2\n2 2 2 2 2 2 2 2\n2 2 2 2 2 2 2 2\n2 2 2 2 2 2 2 2\n");
        // The order of the spawn points matters: an unknown monster id is used as an index from 0,
        // so 3 means snake and 4 means goblin.
        put("data/maps/maps.json", R"({"m": {"file": "maps/m.txt", "spawn_points": [
            {"type": "rat"}, {"type": "bat"}, {"type": "wolf"}, {"type": "snake"}, {"type": "goblin"}]}})");
        reload_tables();
    }
    // Counts the direct children of Entities with exactly this name, hidden ones included, so it
    // can tell a freed mark from one that is merely invisible.
    size_t marks(World* w, const std::string& name) {
        return testkit::children<engine::Node>(w->entities(),
                                               [&](const engine::Node* c) { return c->name() == name; })
            .size();
    }
};

} // namespace

TEST_F(WorldRegistries, RemotePlayersSpawnMoveAndDespawnByCharacterId) {
    World* w = build_fixed("m");
    w->spawn_remote_player(Record { { "id", 7 }, { "name", "Eu" } });
    w->spawn_remote_player(Record { { "id", 0 }, { "name", "Ninguém" } });
    EXPECT_EQ(WorldProbe(w).remote_player_count(), 0u) << "the local character and id 0 build nothing";

    // A move that arrives before the spawn places the player there, facing its way.
    w->move_remote_player(5, 4, 2, "west");
    // The record says (1, 1), but the move kept from before the spawn is newer and wins, so the
    // player stands at (4, 2).
    w->spawn_remote_player(
        Record { { "id", 5 }, { "name", "Bia" }, { "class", "knight" }, { "x", 1 }, { "y", 1 } });
    RemotePlayer* bia = w->get_remote_player(5);
    ASSERT_NE(bia, nullptr);
    EXPECT_EQ(bia->grid_pos, (Vec2i { 4, 2 }));
    EXPECT_EQ(bia->position(), cell_center({ 4, 2 }));
    EXPECT_EQ(bia->current_hp, 100) << "without hp: full health";
    EXPECT_TRUE(bia->is_in_group("remote_players"));
    EXPECT_EQ(bia->parent(), w->entities());

    w->move_remote_player(5, 5, 2, "east");
    // Once the player exists, a move is walked and not jumped, so the position is checked only
    // after time for the step.
    run_seconds(0.2);
    EXPECT_EQ(bia->position(), cell_center({ 5, 2 }));
    // A second spawn replaces the first.
    w->spawn_remote_player(
        Record { { "id", 5 }, { "name", "Bia" }, { "max_hp", 80 }, { "hp", 30 }, { "skull", 2 } });
    // The pointer is fetched again because the second spawn built a new node; bia must not be used
    // from here on.
    RemotePlayer* again = w->get_remote_player(5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->current_hp, 30);
    EXPECT_EQ(again->max_hp, 80);
    EXPECT_EQ(again->skull_type, 2);
    EXPECT_EQ(children_of<RemotePlayer>(w->entities()).size(), 1u);

    // At 0 hit points it leaves a corpse and its node; the entry stays without a node.
    again->apply_pvp_hit(0, 80);
    // The node is gone after this frame, so from here the lookup by id returns null.
    frame();
    EXPECT_EQ(w->get_remote_player(5), nullptr);
    EXPECT_EQ(WorldProbe(w).remote_player_count(), 1u);
    // The entry still exists, so the move is neither a reason to build a node nor an error.
    w->move_remote_player(5, 1, 1);
    EXPECT_EQ(children_of<RemotePlayer>(w->entities()).size(), 0u);
    w->despawn_remote_player(5);
    EXPECT_EQ(WorldProbe(w).remote_player_count(), 0u);

    w->spawn_remote_player(Record { { "id", 8 } });
    // Id 9 has no entry yet, so this move is kept waiting, just like the one for id 5 above. If
    // the clear left it in place, the spawn below would land on (1, 1).
    w->move_remote_player(9, 1, 1);
    w->clear_remote_players();
    EXPECT_EQ(WorldProbe(w).remote_player_count(), 0u);
    w->spawn_remote_player(Record { { "id", 9 }, { "x", 3 }, { "y", 3 } });
    EXPECT_EQ(w->get_remote_player(9)->grid_pos, (Vec2i { 3, 3 })) << "a clear drops pending moves";
}

TEST_F(WorldRegistries, ServerMonstersAreKeptByIdAndRememberTheirType) {
    World* w = build_fixed("m");
    // Only id 2 gets a node: a negative id, an unknown type and a dead monster are passed over.
    // The dead wolf's type is still noted, which the respawn further down relies on.
    w->spawn_server_monsters(Record::array({
        Record { { "id", -1 }, { "mtype", "rat" } },
        Record { { "id", 1 }, { "mtype", "dragon_of_nowhere" } },
        Record { { "id", 2 }, { "type", "rat" }, { "x", 2 }, { "y", 2 } }, // the older key
        Record { { "id", 3 }, { "mtype", "wolf" }, { "alive", false } },
    }));
    EXPECT_EQ(WorldProbe(w).server_monster_count(), 1u);
    Enemy* rat = w->get_server_monster(2);
    ASSERT_NE(rat, nullptr);
    EXPECT_TRUE(rat->server_mode);
    EXPECT_EQ(rat->server_id, 2);
    EXPECT_EQ(rat->parent(), vandor::WorldProbe(w).enemies_node());
    // The record has no hp, so the monster starts with the health its type is configured with.
    EXPECT_EQ(rat->current_hp, game_data().monster_config("rat").health);
    EXPECT_TRUE(vandor::WorldProbe(w).is_entity_at({ 2, 2 }));
    EXPECT_EQ(w->get_enemies().size(), 1u);

    // A second record moves it at once; hp only when the record has it.
    w->spawn_server_monster(Record { { "id", 2 }, { "mtype", "rat" }, { "x", 5 }, { "y", 1 } });
    // The rat pointer is still the same node: a repeated id updates the monster in place, unlike a
    // repeated remote player, which is rebuilt. The occupied cell has to move along with it.
    EXPECT_EQ(rat->position(), cell_center({ 5, 1 }));
    EXPECT_FALSE(vandor::WorldProbe(w).is_entity_at({ 2, 2 }));
    EXPECT_TRUE(vandor::WorldProbe(w).is_entity_at({ 5, 1 }));
    const int hp = rat->current_hp;
    w->spawn_server_monster(Record { { "id", 2 }, { "mtype", "rat" }, { "x", 5 }, { "y", 1 }, { "hp", 3 } });
    EXPECT_EQ(rat->current_hp, 3);
    EXPECT_EQ(rat->max_hp, 1);
    // Makes the check on hp meaningful: if the rat had started with 3 hit points, the update would
    // have proved nothing.
    EXPECT_NE(hp, 3);
    w->spawn_server_monster(Record { { "id", 2 }, { "mtype", "no_such" }, { "x", 0 }, { "y", 0 } });
    EXPECT_EQ(rat->grid_pos, (Vec2i { 5, 1 })) << "an unknown type changes nothing";

    // The dead wolf comes back by its noted type.
    w->respawn_server_monster(3, "", 4, 3, 9, 9);
    // The type passed was empty, so it could only come from the note made when the wolf arrived
    // dead.
    ASSERT_NE(w->get_server_monster(3), nullptr);
    EXPECT_EQ(w->get_server_monster(3)->monster_type, "wolf");
    // An id never seen takes the map's spawn point of that number.
    w->respawn_server_monster(4, "", 1, 3, 5, 5);
    // Id 4 picks index 4 of the five spawn points, the goblin. Id 7 lies past the end of the list,
    // so the next respawn builds nothing.
    EXPECT_EQ(w->get_server_monster(4)->monster_type, "goblin");
    w->respawn_server_monster(7, "", 1, 3, 5, 5);
    EXPECT_EQ(w->get_server_monster(7), nullptr);

    // A killed monster leaves the registry at once and plays its death before it goes.
    w->kill_server_monster(2);
    // The id is free at once, but the node lives on while it plays its death, so the rat pointer
    // can still be read until time runs again.
    EXPECT_EQ(w->get_server_monster(2), nullptr);
    w->move_server_monster(2, 1, 1, "up");
    // The move names an id that is no longer registered, so the dying rat stays where it was.
    EXPECT_EQ(rat->grid_pos, (Vec2i { 5, 1 }));
    EXPECT_TRUE(rat->is_in_group("enemies"));
    run_seconds(0.5);
    // The wolf and the goblin are left; the rat's node has gone and its pointer must not be used
    // any more.
    EXPECT_EQ(w->get_enemies().size(), 2u);

    w->move_server_monster(3, 5, 3, "left");
    EXPECT_EQ(w->get_server_monster(3)->grid_pos, (Vec2i { 5, 3 }));
    w->remove_server_monster(3);
    EXPECT_EQ(w->get_enemies().size(), 1u);
    w->clear_server_monsters();
    EXPECT_EQ(WorldProbe(w).server_monster_count(), 0u);
    EXPECT_TRUE(w->get_enemies().empty());
    w->respawn_server_monster(3, "", 4, 3, 9, 9);
    // Id 3 came back as a wolf before the clear. With the note gone it falls to index 3 of the
    // spawn points, the snake.
    EXPECT_EQ(w->get_server_monster(3)->monster_type, "snake") << "a clear forgets the noted types";
}

TEST_F(WorldRegistries, ACompanionRecordFindsItsOwner) {
    World* w = build_fixed("m");
    // The owner is found by character id, and 7 is the local one, so the link is made in both
    // directions: the monster is marked and the player holds it.
    w->spawn_server_monster(
        Record { { "id", 1 }, { "mtype", "wolf" }, { "is_companion", true }, { "owner_id", 7 } });
    Enemy* pet = w->get_server_monster(1);
    ASSERT_NE(pet, nullptr);
    EXPECT_TRUE(pet->is_companion);
    EXPECT_TRUE(pet->is_in_group("companions"));
    EXPECT_EQ(w->player()->companion.get(), pet);
    w->spawn_server_monster(
        Record { { "id", 2 }, { "mtype", "wolf" }, { "is_companion", true }, { "owner_id", 99 } });
    EXPECT_TRUE(w->get_server_monster(2)->is_companion);
    // An owner who is not there leaves the link empty, but the monster still counts as a
    // companion.
    EXPECT_EQ(w->get_server_monster(2)->companion_owner.get(), nullptr);
}

TEST_F(WorldRegistries, AWallBlocksForItsDurationAndItsMarkGoesWithIt) {
    World* w = build_fixed("m");
    // Tiles may be written as a pair or as an object with x and y, even mixed in one list.
    w->place_spell_wall(Record::array({ Record::array({ 1, 1 }), Record { { "x", 2 }, { "y", 1 } } }), 6.0);
    EXPECT_FALSE(w->is_passable(1, 1));
    EXPECT_FALSE(w->is_passable(2, 1));
    EXPECT_EQ(marks(w, "wall_1_1"), 1u);
    run_seconds(5.9);
    EXPECT_FALSE(w->is_passable(1, 1));
    // This brings the total to 6.1 s, just past the wall's 6; the check before it was at 5.9 s.
    run_seconds(0.2);
    EXPECT_TRUE(w->is_passable(1, 1));
    EXPECT_TRUE(w->is_passable(2, 1));
    EXPECT_EQ(marks(w, "wall_1_1"), 0u);

    w->place_spell_wall(Record::array({ Record::array({ 3, 3 }) }), 6.0);
    // Removal by message works ahead of the timer and takes the block and the mark together.
    w->remove_spell_wall(3, 3);
    EXPECT_TRUE(w->is_passable(3, 3));
    EXPECT_EQ(marks(w, "wall_3_3"), 0u);
}

TEST_F(WorldRegistries, OverlappingWallsAndDoorsEachKeepTheirOwnReason) {
    World* w = build_fixed("m");
    // A wall of 4 s, then one of 8 s on the same cell: the first ending leaves it blocked.
    w->place_spell_wall(Record::array({ Record::array({ 1, 1 }) }), 4.0);
    // The timeline from here: the first wall ends at 4 s; the second is placed at 1 s and ends at
    // 9 s. The checks fall at 4.5 s, with only the second standing, and at 9.5 s, with neither.
    run_seconds(1.0);
    w->place_spell_wall(Record::array({ Record::array({ 1, 1 }) }), 8.0);
    EXPECT_EQ(marks(w, "wall_1_1"), 1u) << "one mark per cell";
    run_seconds(3.5);
    EXPECT_FALSE(w->is_passable(1, 1)) << "the newer wall still stands";
    EXPECT_EQ(marks(w, "wall_1_1"), 1u);
    run_seconds(5.0);
    EXPECT_TRUE(w->is_passable(1, 1));
    EXPECT_EQ(marks(w, "wall_1_1"), 0u);

    // A wall ending on a closed door's cell leaves the door's block; an open door leaves the wall's.
    w->apply_door_state(4, 1, false);
    // Door and wall are separate reasons on the same cell. Taking the wall away leaves the door's
    // block; then, with a new wall up, opening the door leaves the wall's.
    w->place_spell_wall(Record::array({ Record::array({ 4, 1 }) }), 1.0);
    w->remove_spell_wall(4, 1);
    EXPECT_FALSE(w->is_passable(4, 1));
    w->place_spell_wall(Record::array({ Record::array({ 4, 1 }) }), 1.0);
    w->apply_door_state(4, 1, true);
    EXPECT_FALSE(w->is_passable(4, 1));
    // With the door already open, the wall's 1 s timer is the last reason, and its end frees the
    // cell.
    run_seconds(1.1);
    EXPECT_TRUE(w->is_passable(4, 1));
}

TEST_F(WorldRegistries, AWallOfAnotherFloorNeverOpensTheNewFloorsCells) {
    World* w = build_chunked(0);
    // Without a chunk the cells have no ground and are not passable, so each floor needs its own
    // before the passability checks mean anything.
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    w->place_spell_wall(Record::array({ Record::array({ 5, 5 }) }), 6.0);
    run_seconds(1.0);
    w->transition_floor(-1, 5, 5);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, -1, { 2, 1024 }));
    EXPECT_TRUE(w->is_passable(5, 5)) << "the old floor's wall does not block here";
    // The new wall is placed at 1 s on the same cell, so old and new carry the same name and only
    // their floor and timers tell them apart.
    w->place_spell_wall(Record::array({ Record::array({ 5, 5 }) }), 20.0);
    EXPECT_EQ(marks(w, "wall_5_5"), 2u) << "the old mark, hidden, and the new one";
    // The clock is now at 6.1 s: the old 6 s wall is over, and the new one lasts until 21 s. The
    // old timer takes away its own hidden mark and nothing else.
    run_seconds(5.1);
    EXPECT_FALSE(w->is_passable(5, 5)) << "the old timer ends without opening the new floor's wall";
    EXPECT_EQ(marks(w, "wall_5_5"), 1u);
}

TEST_F(WorldRegistries, WallsFromTheServerAreClampedBeforeAnythingIsPlaced) {
    World* w = build_fixed("m");
    Record tiles = Record::array();
    // The cells are all different and run through 1250 rows of 8, far beyond the 8 by 4 map, so
    // the cut in their number cannot come from duplicates.
    for (int i = 0; i < 10000; ++i)
        tiles.push_back(Record::array({ i % 8, i / 8 }));
    engine::log::Capture log;
    w->place_spell_wall(tiles, 1e12);
    EXPECT_TRUE(log.contains("tiles demais"));
    // Marks are counted by prefix because each cell has its own name.
    size_t n = 0;
    for (const auto& c : w->entities()->children())
        n += c->name().starts_with("wall_");
    EXPECT_LE(n, vandor::WorldProbe::MAX_WALL_TILES);
    // The first tile of the list is still placed: too long a list is cut short and not thrown
    // away.
    EXPECT_FALSE(w->is_passable(0, 0));
    // A duration past the clamp still ends: the wall lasts at most MAX_EFFECT_SECONDS.
    w->place_spell_wall(Record::array({ Record::array({ 7, 3 }) }), std::nan(""));
    // Cell (7, 3) was already tile 31 of the long list, as 31 % 8 = 7 and 31 / 8 = 3. If the clamp
    // lets that many through, the one wall counted is from that list, and the NaN wall has left
    // nothing behind.
    EXPECT_EQ(WorldProbe(w)._closed_doors.walls_at({ 7, 3 }).size(), 1u) << "a NaN duration ends at once";
    // A single object in place of a list must be ignored without an exception, which would fail
    // the test.
    w->place_spell_wall(Record { { "x", 1 } }, 3.0); // not a list: nothing
}
