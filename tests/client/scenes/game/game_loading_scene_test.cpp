// Map and floor loading with the server played by the test: a step onto a map exit (save,
// map_change, the next map with the character's state carried), a floor change of the streamed
// world in place, the three kinds of zone_enter, the music of the floors, and the passable
// tile next to an entry.
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/services/sound_manager.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/audio/music_player.hpp"
#include "engine/render/camera_2d.hpp"
#include "game_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

using vandor::PlayerProbe;

namespace game_test {
namespace {

using vandor::Game;

// Fixture for the loading tests. It builds the server's zone_enter message and reads back what the
// client made of it: the track in the music player, the hotkey bar of a world and the dead bodies
// in the tree.
class GameLoading : public GameFixture {
protected:
    static std::string music() {
        // The path is read from the stream held by the global sound service, so it tells which
        // track was chosen last. Without a stream the result is an empty string, and a comparison
        // fails instead of dereferencing null.
        const auto& s = vandor::sound().music_player().stream();
        return s ? s->path() : std::string();
    }
    static vandor::HotkeyBar* hotkey_bar(vandor::World* w) {
        return w ? w->find_child_as<vandor::HotkeyBar>("LeftHotkeyBar", true) : nullptr;
    }
    // A zone_enter with one of everything.
    static Record zone_enter(std::optional<int> floor, int wx, int wy) {
        // Everything is placed relative to (wx, wy), each list with one entry at most, so the
        // tests can expect counts of 1. For (100, 110) the player stands at (102, 110), the rat at
        // (103, 110), the body at (101, 111), the item at (100, 112) and the wall at (98, 110).
        Record z { { "type", "zone_enter" }, { "world_x", wx }, { "world_y", wy } };
        // With nullopt the key is missing altogether, which is the message that names no floor.
        if (floor) z["floor"] = *floor;
        z["players"] = Record::array(
            { { { "id", 41 }, { "name", "Bento" }, { "class", "paladin" }, { "x", wx + 2 }, { "y", wy } } });
        z["monsters"] =
            Record::array({ { { "id", 900 }, { "mtype", "rat" }, { "x", wx + 3 }, { "y", wy } } });
        z["dead_bodies"] = Record::array({ { { "class", "knight" }, { "x", wx + 1 }, { "y", wy + 1 } } });
        z["ground_items"] =
            Record::array({ { { "x", wx }, { "y", wy + 2 }, { "item", { { "name", "Maçã" } } } } });
        z["doors"] = Record::array();
        z["walls"] = Record::array({ { { "x", wx - 2 }, { "y", wy }, { "duration", 5.0 } } });
        return z;
    }
    // Counts over the whole tree, not over one world, so a body left behind by a replaced world or
    // an earlier population would show up as a second one.
    size_t bodies() const { return tree->nodes_in_group("dead_bodies").size(); }
};

TEST_F(GameLoading, MapExitSavesAsksTheServerAndLoadsTheNextMapWithTheCharactersState) {
    Game* g = enter_and_settle(fixed_entry());
    vandor::Player* p = player();
    // The player is put on the exit tile by hand, because emitting the event does not move him and
    // the save must report this position.
    p->set_grid_pos({ 29, 38 }, true);
    p->player_gold = 77;
    PlayerProbe::spell_cd(*p) = Record { { "golpe_giratorio", 1700000000 } };
    PlayerProbe::global_spell_cd(*p) = 1.2;
    PlayerProbe::haste_timer(*p) = 5.0;
    PlayerProbe::potion_cooldown(*p) = 0.7;
    PlayerProbe::active_buffs(*p) = Record { { "haste", { { "value", 2 }, { "left", 8.5 } } } };
    // One value per slot: slots 0 and 2 are cooling down and slot 1 is ready. After the load slot
    // 0 must show its overlay, slot 1 none, and slot 2 about 1.5.
    hotkey_bar(world())->restore_cooldowns({ 3.0, 0.0, 1.5 });
    vandor::World* old_world = world();
    // The reference notices when the node is freed. Comparing raw pointers would not do, since a
    // new world may be allocated at the old address.
    engine::NodeRef<vandor::World> old_ref(old_world);

    // Clears what entering the map sent, so that the messages counted below belong to the exit
    // alone.
    forget_sent();
    vandor::events().map_transition_requested.emit("mapa_sul", Vec2i { 29, 1 });
    vandor::events().map_transition_requested.emit("mapa_norte", Vec2i { 29, 38 }); // under way: ignored
    EXPECT_TRUE(vandor::GameProbe::map_changing(*g));
    EXPECT_TRUE(vandor::GameProbe::loading_shown(*g));
    auto out = sent();
    // Two messages for two requests: the second request adds neither a save nor a map_change. The
    // save comes first and still carries the old map's id with the old position.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(rec::s(out[0], "type"), "char_save");
    EXPECT_EQ(rec::s(out[0], "map_id"), "mapa_vandor");
    EXPECT_EQ(rec::i(out[0], "pos_y"), 38) << "saved on the exit tile of the map being left";
    // The whole text is compared, so an added field or another key order fails here too.
    EXPECT_EQ(engine::to_json(out[1]), R"({"type":"map_change","map_id":"mapa_sul","x":29,"y":1})");

    // The server's answer comes while the world is being replaced: it waits for the new one.
    feed(zone_enter(0, 0, 0));
    ASSERT_TRUE(run_until(
        [&] { return !vandor::GameProbe::map_changing(*g) && !vandor::GameProbe::loading_shown(*g); }, 60));
    EXPECT_FALSE(old_ref.valid());
    ASSERT_NE(world(), nullptr);
    EXPECT_EQ(world()->map_id, "mapa_sul");
    ASSERT_NE(player(), nullptr);
    // The entry tile comes from the exit request. The zone_enter fed above carries world_x 0,
    // which does not move the player.
    EXPECT_EQ(player()->grid_pos, (Vec2i { 29, 1 }));
    EXPECT_EQ(player()->player_gold, 77);
    EXPECT_EQ(PlayerProbe::spell_cd(*player()), (Record { { "golpe_giratorio", 1700000000 } }));
    // Timers that count down get a tolerance of 0.2, because frames run before the load is over.
    // The two records around them must arrive unchanged and are compared exactly.
    EXPECT_NEAR(PlayerProbe::haste_timer(*player()), 5.0, 0.2);
    EXPECT_NEAR(PlayerProbe::global_spell_cd(*player()), 1.2, 0.2);
    EXPECT_NEAR(PlayerProbe::potion_cooldown(*player()), 0.7, 0.2);
    EXPECT_EQ(PlayerProbe::active_buffs(*player()),
              (Record { { "haste", { { "value", 2 }, { "left", 8.5 } } } }));
    vandor::HotkeyBar* bar = hotkey_bar(world());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->overlay_shown(0));
    EXPECT_FALSE(bar->overlay_shown(1));
    EXPECT_NEAR(bar->_cd_timers[2], 1.5, 0.2);
    // The camera came along.
    EXPECT_NE(dynamic_cast<engine::Camera2D*>(player()->find_child("Camera")), nullptr);
    // The zone's population was placed in the new world.
    EXPECT_EQ(vandor::WorldProbe(world()).remote_player_count(), 1u);
    EXPECT_EQ(vandor::WorldProbe(world()).server_monster_count(), 1u);
    EXPECT_EQ(bodies(), 1u);
    EXPECT_EQ(vandor::WorldProbe(world()).ground_items_node()->child_count(), 1u);
    EXPECT_EQ(sent_count("map_change"), 1);
}

TEST_F(GameLoading, ExitsToWorldFloorsLoadTheStreamedFloorAndItsMusic) {
    struct Case {
        std::string map_id;
        int floor;
        std::string track;
    };
    // The floor is taken from the text after "world_floor": "-1" gives -1, while "X" is no number
    // and gives 0. Each round enters the fixed map again, because the one before ends on a
    // streamed floor.
    for (const Case& c : { Case { "world_floor-1", -1, "Echoes_of_the_Deep" },
                           Case { "world_floorX", 0, "Where_the_River_Bends" } }) {
        SCOPED_TRACE(c.map_id);
        Game* g = enter_and_settle(fixed_entry());
        vandor::events().map_transition_requested.emit(c.map_id, Vec2i { 100, 120 });
        ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::map_changing(*g); }, 30));
        ASSERT_TRUE(vandor::WorldProbe(world())._chunk_mode);
        EXPECT_EQ(vandor::WorldProbe(world())._current_world_floor(), c.floor);
        EXPECT_EQ(player()->grid_pos, (Vec2i { 100, 120 }));
        EXPECT_EQ(music(), "res://assets/audio/music/" + c.track + ".ogg");
        auto* cam = dynamic_cast<engine::Camera2D*>(player()->find_child("Camera"));
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->limit_bottom(), vandor::GameCamera::WORLD_CAMERA_LIMIT);
    }
    // Floor 2 has no track of its own: the one that plays goes on.
    vandor::GameProbe::update_music_for_floor(*game(), 0);
    vandor::GameProbe::update_music_for_floor(*game(), 2);
    EXPECT_EQ(music(), "res://assets/audio/music/Where_the_River_Bends.ogg");
}

TEST_F(GameLoading, TheCompanionFollowsToAFixedMapOnlyAndStandsNextToTheEntry) {
    enter_and_settle(fixed_entry());
    vandor::Enemy* wolf =
        vandor::WorldProbe(world())._spawn_enemy(Record { { "type", "wolf" }, { "x", 16 }, { "y", 18 } });
    ASSERT_NE(wolf, nullptr);
    // An unusual value, so that the companion on the next map can be told from a freshly spawned
    // wolf.
    wolf->current_hp = 7;
    player()->companion.reset(wolf);
    vandor::events().map_transition_requested.emit("mapa_sul", Vec2i { 29, 1 });
    ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::map_changing(*game()); }, 30));
    // Player and companion are fetched again after the load, since pointers taken before it may
    // belong to the replaced world.
    vandor::Enemy* pet = player()->companion.get();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->monster_type, "wolf");
    EXPECT_EQ(pet->current_hp, 7);
    EXPECT_TRUE(pet->is_companion);
    EXPECT_EQ(pet->companion_owner.get(), player());
    // The expected tile is asked of the same search on the loaded map instead of being written as
    // numbers. The order of that search has a test of its own at the end.
    EXPECT_EQ(pet->grid_pos, vandor::GameProbe::find_passable_near(*game(), { 29, 1 }));

    vandor::events().map_transition_requested.emit("world_floor0", Vec2i { 280, 251 });
    ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::map_changing(*game()); }, 30));
    EXPECT_EQ(player()->companion.get(), nullptr);
    // No zone_enter was fed for this floor, so a wolf carried over would be the one enemy found
    // here.
    EXPECT_TRUE(world()->get_enemies().empty());
}

// Both the streamed world and its player must survive the change, so the pointers taken at the
// start stay in use to the end of the test.
TEST_F(GameLoading, ZoneEnterForAnotherFloorChangesTheStreamedWorldInPlace) {
    Game* g = enter_and_settle(world_entry());
    vandor::World* w = world();
    vandor::Player* p = player();
    PlayerProbe::global_spell_cd(*p) = 2.0;
    // Chunks held back while a change was under way: those of the arrival floor and the one
    // below are drawn at the arrival, the others dropped.
    vandor::GameProbe::map_changing(*g) = true;
    // Tile (100, 110) of the arrival lies in chunk (3, 3), which spans 96 to 127 on both axes. The
    // raised flag makes the client keep the chunks instead of drawing them.
    for (int f : { -1, -2, 1 })
        feed(chunk_msg(3, 3, f));
    vandor::GameProbe::map_changing(*g) = false;
    world()->spawn_remote_player(
        Record { { "id", 12 }, { "name", "Velho" }, { "class", "knight" }, { "x", 281 }, { "y", 251 } });
    ASSERT_EQ(vandor::GameProbe::pending_chunks(*g).size(), 3u);

    feed(zone_enter(-1, 100, 110));
    EXPECT_EQ(world(), w) << "the same world";
    EXPECT_EQ(player(), p) << "the same player";
    EXPECT_EQ(vandor::WorldProbe(w)._current_world_floor(), -1);
    EXPECT_EQ(p->grid_pos, (Vec2i { 100, 110 }));
    // Exactly 2.0, without a tolerance: the change is complete when feed returns, and no frame has
    // counted the timer down.
    EXPECT_DOUBLE_EQ(PlayerProbe::global_spell_cd(*p), 2.0);
    EXPECT_FALSE(vandor::GameProbe::map_changing(*g));
    EXPECT_TRUE(vandor::GameProbe::respawn_zone_received(*g));
    EXPECT_TRUE(vandor::WorldProbe(w).is_chunk_loaded(3, 3, -1));
    EXPECT_TRUE(vandor::WorldProbe(w).is_chunk_loaded(3, 3, -2));
    EXPECT_FALSE(vandor::WorldProbe(w).is_chunk_loaded(3, 3, 1));
    EXPECT_TRUE(vandor::GameProbe::pending_chunks(*g).empty());
    EXPECT_EQ(w->get_remote_player(12), nullptr) << "the old floor's players went";
    EXPECT_NE(w->get_remote_player(41), nullptr);
    EXPECT_EQ(vandor::WorldProbe(w).server_monster_count(), 1u);
    EXPECT_EQ(bodies(), 1u);
    EXPECT_EQ(vandor::WorldProbe(w).ground_items_node()->child_count(), 1u);
    // An exact comparison works because the game clock does not advance between the arrival and
    // this line.
    EXPECT_EQ(vandor::GameProbe::transition_sync_chunks_until_ms(*g),
              g->now_ms() + vandor::ChunkStreamer::ARRIVAL_SYNC_WINDOW_MS);
    EXPECT_EQ(music(), "res://assets/audio/music/Echoes_of_the_Deep.ogg");
}

TEST_F(GameLoading, ZoneEnterForAWorldFloorWhileAFixedMapIsShownLoadsThatFloor) {
    Game* g = enter_and_settle(fixed_entry());
    feed(zone_enter(-1, 100, 110));
    // Unlike a floor change of the streamed world, this one needs a new world, so the change is
    // still under way when feed returns. The population in the message has to be kept until that
    // world exists.
    EXPECT_TRUE(vandor::GameProbe::map_changing(*g));
    EXPECT_TRUE(vandor::GameProbe::loading_shown(*g));
    ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::map_changing(*g); }, 10));
    EXPECT_FALSE(vandor::GameProbe::loading_shown(*g));
    EXPECT_TRUE(vandor::GameProbe::respawn_zone_received(*g));
    ASSERT_TRUE(vandor::WorldProbe(world())._chunk_mode);
    EXPECT_EQ(vandor::WorldProbe(world())._current_world_floor(), -1);
    EXPECT_EQ(player()->grid_pos, (Vec2i { 100, 110 }));
    EXPECT_NE(world()->get_remote_player(41), nullptr);
    EXPECT_EQ(vandor::WorldProbe(world()).server_monster_count(), 1u);
    EXPECT_EQ(bodies(), 1u);
    EXPECT_EQ(vandor::WorldProbe(world()).ground_items_node()->child_count(), 1u);
    // The wall was sent at wx - 2 = 98. Walls are kept in the same set as closed doors.
    EXPECT_TRUE(vandor::WorldProbe(world())._closed_doors.contains({ 98, 110 }))
        << "the wall of the arrival stands";
}

TEST_F(GameLoading, ZoneEnterOfFloorZeroLoadsTheWorldOnlyForAPlaceTheFixedMapCannotHold) {
    // The answer to entering the fixed map names floor 0 and a tile of it: the map stays.
    Game* g = enter_and_settle(fixed_entry());
    vandor::World* village = world();
    feed(zone_enter(0, 10, 10));
    // The same pointer shows that nothing was loaded, yet the player is still moved to the tile
    // named in the message.
    EXPECT_EQ(world(), village);
    EXPECT_FALSE(vandor::WorldProbe(world())._chunk_mode);
    EXPECT_EQ(player()->grid_pos, (Vec2i { 10, 10 }));
    // "/templo" from the village: the temple lies on world floor 0, which is loaded.
    feed(zone_enter(0, 280, 251));
    ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::map_changing(*g); }, 10));
    ASSERT_TRUE(vandor::WorldProbe(world())._chunk_mode);
    EXPECT_EQ(world()->map_id, "world_floor0");
    EXPECT_EQ(player()->grid_pos, (Vec2i { 280, 251 }));
    EXPECT_NE(world()->get_remote_player(41), nullptr);
}

TEST_F(GameLoading, ZoneEnterOnTheSameFloorRepopulatesAndEndsTheChange) {
    Game* g = enter_and_settle(world_entry());
    feed(chunk_msg(8, 7, 0));
    // Makes sure the chunk was there before; otherwise the check that it is forgotten would pass
    // without proving anything.
    ASSERT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0));
    // A body reported before the arrival is replaced by the arrival's list.
    vandor::GameProbe::pending_dead_bodies(*g) =
        Record::array({ { { "class", "x" }, { "x", 1 }, { "y", 1 } } });
    // Raised by hand so that the arrival has a change to end.
    vandor::GameProbe::map_changing(*g) = true;

    Record z = zone_enter(std::nullopt, 0, 40); // no floor: the same floor, whatever is shown
    feed(z);
    EXPECT_FALSE(vandor::GameProbe::map_changing(*g));
    EXPECT_TRUE(vandor::GameProbe::respawn_zone_received(*g));
    EXPECT_EQ(player()->grid_pos, (Vec2i { 280, 251 })) << "world_x 0 does not move the player";
    EXPECT_FALSE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0)) << "the chunk state starts over";
    EXPECT_NE(world()->get_remote_player(41), nullptr);
    EXPECT_EQ(bodies(), 1u);
    EXPECT_TRUE(vandor::GameProbe::pending_dead_bodies(*g).empty());
    EXPECT_FALSE(vandor::WorldProbe(world())._closed_doors.contains({ -2, 40 }))
        << "walls are not placed on the same floor";

    // With a tile in view of both coordinates the player is put there.
    feed(zone_enter(0, 290, 260));
    EXPECT_EQ(player()->grid_pos, (Vec2i { 290, 260 }));
}

TEST_F(GameLoading, ZoneEnterOnTheSameFloorFreesWhatTheForgottenChunksPlaced) {
    // A transport or "/templo" within the floor: the chunks start over, and nothing will unload
    // the old ones again, so their tree sprites and teleport markers go with them.
    enter_and_settle(world_entry());
    // The world data places decorations of its own, so the counts below are taken relative to this
    // number.
    const size_t world_decos = vandor::WorldProbe(world()).deco_marker_count();
    Record c = chunk_msg(8, 7, 0);
    // Pairs of tile value and run length: one cell of 96, one teleport, then 0 for the rest. The
    // lengths must add up to the chunk: 1 + 1 + (CHUNK_CELLS - 2) = CHUNK_CELLS.
    c["tiles_rle"] = Record::array({ 96, 1, vandor::T_TELEPORT_IN, 1, 0, vandor::CHUNK_CELLS - 2 });
    feed(c);
    frame();
    // The first cell of chunk (8, 7) with 32 tiles a side: 8 * 32 = 256 and 7 * 32 = 224.
    ASSERT_NE(vandor::WorldProbe(world()).deco_marker_at({ 256, 224 }), nullptr);
    ASSERT_EQ(vandor::WorldProbe(world()).teleport_anim_count(), 1u);
    ASSERT_EQ(vandor::WorldProbe(world()).deco_marker_count(), world_decos + 1);

    // No frame runs between this message and the checks, so the markers must be gone as soon as it
    // is handled, not at a later update.
    feed(zone_enter(std::nullopt, 300, 200));
    EXPECT_EQ(vandor::WorldProbe(world()).deco_marker_at({ 256, 224 }), nullptr);
    EXPECT_EQ(vandor::WorldProbe(world()).teleport_anim_count(), 0u);
    EXPECT_EQ(vandor::WorldProbe(world()).deco_marker_count(), world_decos)
        << "the world data's decorations stay";
    // The nodes are counted as well as the bookkeeping, since an emptied list could still leave
    // sprites among the entities.
    size_t teleports = 0;
    for (const auto& n : world()->entities()->children())
        teleports += n->name() == vandor::WorldProbe::TELEPORT_NODE;
    EXPECT_EQ(teleports, 0u);

    // The chunk, sent again, places them again.
    feed(c);
    frame();
    EXPECT_NE(vandor::WorldProbe(world()).deco_marker_at({ 256, 224 }), nullptr);
    EXPECT_EQ(vandor::WorldProbe(world()).teleport_anim_count(), 1u);
}

TEST_F(GameLoading, ThePassableTileNextToAnEntryIsFoundInItsOrder) {
    Game* g = enter_and_settle(world_entry(40, 40, 0));
    // A chunk of void: nothing there can be walked on.
    feed(chunk_msg(1, 1, 0, vandor::T_VOID));
    // The fallback is returned without being passable itself, so a caller cannot take the result
    // as proof of a walkable tile.
    EXPECT_EQ(vandor::GameProbe::find_passable_near(*g, { 40, 40 }), (Vec2i { 41, 40 }))
        << "none passable: the tile to the right";
    // map_data is indexed by row and then column, so [38][40] is tile (40, 38). The value 0 makes
    // it walkable.
    world()->map_data[38][40] = 0; // (0, -2), the last one tried
    EXPECT_EQ(vandor::GameProbe::find_passable_near(*g, { 40, 40 }), (Vec2i { 40, 38 }));
    world()->map_data[40][39] = 0; // (-1, 0) comes before it
    // Tile (40, 38) is still open, so this result comes from the order of the search and not from
    // a lack of choice.
    EXPECT_EQ(vandor::GameProbe::find_passable_near(*g, { 40, 40 }), (Vec2i { 39, 40 }));
}

} // namespace
} // namespace game_test
