// Chunk streaming: which floors are drawn where, the run-length edge cases as the layers and the
// grid show them, markers and teleports, decorations, unloading, the grid's growth, the queue's
// per-frame budget, the cache and its sweep, and the chunks that are refused.
#include "client/scenes/world/chunk_debug_overlay.hpp"
#include "client/scenes/world/entities/chest.hpp"
#include "engine/render/animated_sprite_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {

class WorldChunks : public WorldFixture {};

int grid(const World* w, int x, int y) { return w->tile_at(x, y).value_or(-99); }

} // namespace

TEST_F(WorldChunks, OnlyTheCurrentFloorAndTheOneBelowAreDrawn) {
    World* w = build_chunked(1);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 3, { 2, 1024 }));
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty());
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u);
    EXPECT_TRUE(WorldProbe(w)._chunk_cache.empty());

    // The floor below: its layer only; no grid, markers or cache.
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 10, 96, 1014 }, { 5, 1024 }));
    EXPECT_TRUE(WorldProbe(w).is_chunk_loaded(0, 0, 0));
    EXPECT_EQ(shown(WorldProbe(w).ground_below_layer(), { 3, 0 }), 2);
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u);
    EXPECT_EQ(w->map_height, 0);
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 0u);
    EXPECT_TRUE(WorldProbe(w)._chunk_cache.empty());
    EXPECT_TRUE(WorldProbe(w).deco_layer() == nullptr || WorldProbe(w).deco_layer()->used_cell_count() == 0);

    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 1, { 4, 1024 }));
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 3, 0 }), 4);
    EXPECT_EQ(grid(w, 3, 0), 4);
    EXPECT_EQ(WorldProbe(w)._chunk_cache.size(), 1u);
    // The floor below is drawn beneath the current one, darkened.
    EXPECT_LT(WorldProbe(w).ground_below_layer()->effective_z(), WorldProbe(w).ground_layer()->effective_z());
    EXPECT_LT(WorldProbe(w).ground_below_layer()->modulate().r, 1.0f);
}

TEST_F(WorldChunks, RunLengthEdgeCasesAsTheGridAndTheLayerShowThem) {
    struct Case {
        const char* what;
        std::vector<int> rle;
        std::vector<std::pair<int, int>> cells; // cell index -> grid id (-1: layer empty too)
    };
    const std::vector<Case> cases = {
        { "a run of 1000", { 5, 1000 }, { { 0, 5 }, { 999, 5 }, { 1000, 0 }, { 1023, 0 } } },
        { "writes past 1024 dropped", { 5, 2000 }, { { 1023, 5 } } },
        { "a lone element", { 5 }, { { 0, 0 }, { 1023, 0 } } },
        { "counts of 0 or less", { 5, 0, 6, -4, 7, 2 }, { { 0, 7 }, { 1, 7 }, { 2, 0 } } },
        { "a trailing lone element", { 3, 2, 9 }, { { 1, 3 }, { 2, 0 } } },
        { "out-of-range ids", { 120, 1, -3, 1, 2, 1022 }, { { 0, 0 }, { 1, 0 }, { 2, 2 } } },
    };
    World* w = build_chunked(0);
    for (const Case& c : cases) {
        w->reset_chunk_state();
        WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, c.rle));
        for (auto [i, id] : c.cells) {
            EXPECT_EQ(grid(w, i % 32, i / 32), id) << c.what << " cell " << i;
            EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { i % 32, i / 32 }), id) << c.what << " cell " << i;
        }
    }
    // Void is kept in the grid and erases the cell, so the floor below shows through.
    World* up = build_chunked(1);
    WorldProbe(up)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    WorldProbe(up)._apply_chunk_sync(chunk(0, 0, 1, { 119, 1, 4, 1023 }));
    EXPECT_EQ(grid(up, 0, 0), T_VOID);
    EXPECT_FALSE(WorldProbe(up).ground_layer()->has_cell({ 0, 0 }));
    EXPECT_EQ(shown(WorldProbe(up).ground_below_layer(), { 0, 0 }), 2);
    EXPECT_FALSE(up->is_passable(0, 0));

    // The older form: rows written one after another, whatever their length.
    ChunkData old = chunk(0, 0, 0, {});
    old.tiles.assign(16, 1);
    old.tiles.insert(old.tiles.end(), 16, 4);
    w->reset_chunk_state();
    WorldProbe(w)._apply_chunk_sync(old);
    EXPECT_EQ(grid(w, 15, 0), 1);
    EXPECT_EQ(grid(w, 16, 0), 4);
    EXPECT_EQ(grid(w, 0, 1), 0);
}

TEST_F(WorldChunks, CellsAtNegativeWorldCoordinatesAreSkippedButTheChunkIsLoaded) {
    World* w = build_chunked(0);
    WorldProbe(w)._apply_chunk_sync(chunk(-1, 0, 0, { 2, 1024 }));
    EXPECT_TRUE(WorldProbe(w).is_chunk_loaded(-1, 0, 0));
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u);
    EXPECT_EQ(w->map_height, 0);
}

TEST_F(WorldChunks, MarkersReplaceTilesUntilAPlainIdTakesTheirCell) {
    World* w = build_chunked(0);
    // A tree, a stair down and a teleport entry.
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 96, 1, 116, 1, 8, 1, 0, 1021 }));
    EXPECT_FALSE(WorldProbe(w).ground_layer()->has_cell({ 0, 0 }));
    ASSERT_NE(WorldProbe(w).deco_marker_at({ 0, 0 }), nullptr);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 1, 0 }), nullptr);   // stairs are markers...
    EXPECT_EQ(WorldProbe(w).teleport_anim_at({ 1, 0 }), nullptr); // ...without a teleport marker
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 2, 0 }), 0);
    engine::AnimatedSprite2D* tp = WorldProbe(w).teleport_anim_at({ 2, 0 });
    ASSERT_NE(tp, nullptr);
    EXPECT_TRUE(tp->is_playing());
    EXPECT_NEAR(tp->scale().x, 16.0f / 125.0f, 1e-6f);
    const int first = tp->frame();
    run_seconds(0.25);
    EXPECT_NE(tp->frame(), first) << "the teleport is animated";

    // Applying the chunk again keeps one sprite per cell (markers and teleports alike).
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 96, 1, 116, 1, 8, 1, 0, 1021 }));
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 2u);
    EXPECT_EQ(WorldProbe(w).teleport_anim_count(), 1u);
    size_t teleports = 0;
    for (auto* a : children_of<engine::AnimatedSprite2D>(w->entities()))
        teleports += a->name() == vandor::WorldProbe::TELEPORT_NODE;
    EXPECT_EQ(teleports, 1u);

    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 0u);
    EXPECT_TRUE(children_of<engine::Sprite2D>(vandor::WorldProbe(w).objects()).empty());
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 0, 0 }), 2);
}

TEST_F(WorldChunks, TheFloorBelowShowsTheGroundBeneathItsMarkersInsteadOfAHole) {
    // The floor files give a marker cell's ground among the decorations. The floor below gets no
    // sprites, so without that ground its trees and wells would show the dark backdrop through
    // every gap of the floor above.
    World* w = build_chunked(1);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 10, 96, 1, 85, 1, 97, 1, 98, 1, 2, 1010 },
                                          { 0, 10, 43, 1, 4, 1, 0, 1, 104, 1, 5, 1, 0, 1009 }));
    const struct {
        int cell;
        int shown_below;
        const char* what;
    } cases[] = {
        { 10, 43, "a tree over dark grass" },
        { 11, 4, "a well over cobblestone" },
        { 12, -1, "a marker without ground stays empty" },
        { 13, -1, "a marker id among the decorations is no ground" },
        { 14, 2, "elsewhere the floor below keeps its tile, without decorations" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(WorldProbe(w).ground_below_layer(), { c.cell, 0 }), c.shown_below) << c.what;
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 0u);
    EXPECT_TRUE(WorldProbe(w).deco_layer() == nullptr || WorldProbe(w).deco_layer()->used_cell_count() == 0);
    EXPECT_EQ(w->map_height, 0);

    // On the floor shown the marker cell stays erased: its sprite stands there, over the ground
    // of the decoration layer.
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 1, { 96, 1, 2, 1023 }, { 43, 1, 0, 1023 }));
    EXPECT_FALSE(WorldProbe(w).ground_layer()->has_cell({ 0, 0 }));
    EXPECT_EQ(shown(WorldProbe(w).deco_layer(), { 0, 0 }), 43);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 0, 0 }), nullptr);
}

TEST_F(WorldChunks, DecorationRunsSetEraseOrLeaveTheDecorationLayer) {
    World* w = build_chunked(0);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }, { 5, 2, 104, 1, 0, 1021 }));
    ASSERT_NE(WorldProbe(w).deco_layer(), nullptr);
    EXPECT_EQ(shown(WorldProbe(w).deco_layer(), { 1, 0 }), 5);
    EXPECT_EQ(shown(WorldProbe(w).deco_layer(), { 2, 0 }), -1);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 2, 0 }), nullptr);   // a marker id among the decorations
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 })); // no deco_rle: left as it is
    EXPECT_EQ(shown(WorldProbe(w).deco_layer(), { 1, 0 }), 5);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }, { 0, 1024 }));
    EXPECT_EQ(WorldProbe(w).deco_layer()->used_cell_count(), 0u);
}

TEST_F(WorldChunks, UnloadingDropsQueuedCopiesAndErasesCellsButKeepsTheGrid) {
    World* w = build_chunked(0);
    w->apply_chunk(chunk(2, 0, 0, { 2, 1024 }));
    w->apply_chunk(chunk(2, 0, 0, { 2, 1024 }));
    w->unload_chunk(2, 0);
    EXPECT_TRUE(WorldProbe(w)._chunk_queue.empty());
    frame();
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u);

    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 96, 1, 8, 1, 2, 1022 }, { 5, 1024 }));
    WorldProbe(w)._ensure_deco_marker(9, 9, "lamp"); // a world-data decoration on the chunk
    w->unload_chunk(0, 0, 0);
    EXPECT_FALSE(WorldProbe(w).is_chunk_loaded(0, 0, 0));
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u);
    EXPECT_EQ(WorldProbe(w).deco_layer()->used_cell_count(), 0u);
    EXPECT_EQ(grid(w, 5, 5), 2);
    EXPECT_TRUE(w->is_passable(5, 5));
    EXPECT_EQ(WorldProbe(w)._chunk_cache.size(), 1u);
    // The chunk's own sprites go with its ground; the world data's stay.
    EXPECT_EQ(WorldProbe(w).deco_marker_at({ 0, 0 }), nullptr);
    EXPECT_EQ(WorldProbe(w).teleport_anim_count(), 0u);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 9, 9 }), nullptr);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 96, 1, 8, 1, 2, 1022 }));
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 0, 0 }), nullptr) << "and come back with it";
    EXPECT_EQ(WorldProbe(w).teleport_anim_count(), 1u);
}

TEST_F(WorldChunks, TheGridGrowsAsChunksArriveWithRowsOfDifferentLengths) {
    World* w = build_chunked(0);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    WorldProbe(w)._apply_chunk_sync(chunk(1, 1, 0, { 2, 1024 }));
    EXPECT_EQ(w->map_height, 64);
    EXPECT_EQ(w->map_width, 64);
    EXPECT_EQ(w->map_data[0].size(), 32u);
    EXPECT_EQ(w->map_data[31].size(), 32u);
    EXPECT_EQ(w->map_data[32].size(), 64u);
    EXPECT_EQ(w->map_data[63].size(), 64u);
    EXPECT_EQ(grid(w, 5, 40), 0); // chunk (0, 1): stone floor nobody sent
    EXPECT_TRUE(w->is_passable(5, 40));
    EXPECT_FALSE(w->is_passable(40, 5)); // chunk (1, 0): outside the grid
}

TEST_F(WorldChunks, TheQueueDrainsWithinItsBudgetAndAtLeastOneChunkAFrame) {
    // Chunks of the floor below read the clock only between chunks: each one here takes 2 ms,
    // so two fit in a frame's 5 ms and the third starts before the budget is spent and overruns it.
    World* w = build_chunked(1);
    for (int i = 0; i < 10; ++i)
        w->apply_chunk(chunk(i, 0, 0, { 2, 1024 }));
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty()) << "queued chunks are not loaded yet";
    int applied_this_frame = 0;
    const size_t before = WorldProbe(w)._loaded_chunks.size();
    uint64_t work_us = 0;
    WorldProbe(w)._work_clock = [&] {
        work_us += 2000;
        return work_us;
    };
    frame();
    applied_this_frame = int(WorldProbe(w)._loaded_chunks.size() - before);
    EXPECT_EQ(applied_this_frame, 3);
    // A chunk that alone overruns the budget still goes, one a frame.
    WorldProbe(w)._work_clock = [&] {
        work_us += 9000;
        return work_us;
    };
    frame();
    EXPECT_EQ(WorldProbe(w)._loaded_chunks.size(), 4u);
    WorldProbe(w)._work_clock = [&] { return work_us; };
    frame();
    EXPECT_EQ(WorldProbe(w)._loaded_chunks.size(), 10u);
    EXPECT_TRUE(WorldProbe(w)._chunk_queue.empty());
}

TEST_F(WorldChunks, TheCacheKeepsTheNewestHundredForAMinute) {
    World* w = build_chunked(0);
    for (int i = 0; i < 101; ++i) {
        advance_ms(1);
        WorldProbe(w)._apply_chunk_sync(chunk(i % 10, i / 10, 0, { 2, 1024 }));
    }
    EXPECT_EQ(WorldProbe(w)._chunk_cache.size(), 100u);
    EXPECT_EQ(WorldProbe(w)._chunk_cache.find("0,0,0"), nullptr);
    EXPECT_NE(WorldProbe(w)._chunk_cache.find("1,0,0"), nullptr);
    EXPECT_NE(WorldProbe(w)._chunk_cache.find("0,10,0"), nullptr);
    // Applying a cached chunk again refreshes its time: the next one to go is chunk 2.
    advance_ms(1);
    WorldProbe(w)._apply_chunk_sync(chunk(1, 0, 0, { 2, 1024 }));
    advance_ms(1);
    WorldProbe(w)._apply_chunk_sync(chunk(20, 20, 0, { 2, 1024 }));
    EXPECT_NE(WorldProbe(w)._chunk_cache.find("1,0,0"), nullptr);
    EXPECT_EQ(WorldProbe(w)._chunk_cache.find("2,0,0"), nullptr);
}

TEST_F(WorldChunks, TheSweepDropsChunksOlderThanAMinuteAtMostEveryFiveSeconds) {
    World* w = build_chunked(0);
    frame(); // the first sweep
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    advance_ms(2000);
    WorldProbe(w)._apply_chunk_sync(chunk(1, 0, 0, { 2, 1024 }));
    advance_ms(59000); // chunk 0 is 61 s old, chunk 1 59 s
    frame();
    EXPECT_EQ(WorldProbe(w)._chunk_cache.find("0,0,0"), nullptr);
    EXPECT_NE(WorldProbe(w)._chunk_cache.find("1,0,0"), nullptr);
    advance_ms(1500); // 60.5 s: old enough, but the last sweep was 1.5 s ago
    frame();
    EXPECT_NE(WorldProbe(w)._chunk_cache.find("1,0,0"), nullptr);
    advance_ms(3500);
    frame();
    EXPECT_EQ(WorldProbe(w)._chunk_cache.find("1,0,0"), nullptr);
}

TEST_F(WorldChunks, PreApplyDrawsTheCachedFiveByFiveAroundTheArrivalTile) {
    World* w = build_chunked(0);
    for (int cy = -1; cy <= 5; ++cy)
        for (int cx = -2; cx <= 4; ++cx)
            WorldProbe(w)._apply_chunk_sync(chunk(cx, cy, 0, { 2, 1024 }));
    w->reset_chunk_state();
    EXPECT_EQ(WorldProbe(w)._apply_cached_chunks_near(0, 40, 70), 25); // chunks -1..3 across, 0..4 down
    EXPECT_TRUE(WorldProbe(w).is_chunk_loaded(-1, 0, 0));
    EXPECT_TRUE(WorldProbe(w).is_chunk_loaded(3, 4, 0));
    EXPECT_FALSE(WorldProbe(w).is_chunk_loaded(4, 0, 0));
    EXPECT_FALSE(WorldProbe(w).is_chunk_loaded(0, 5, 0));
    EXPECT_FALSE(WorldProbe(w).is_chunk_loaded(-2, 0, 0));
    EXPECT_EQ(WorldProbe(w)._apply_cached_chunks_near(0, -1, 70), 0);
    EXPECT_EQ(WorldProbe(w)._apply_cached_chunks_near(1, 40, 70), 0) << "the key carries the floor";
}

TEST_F(WorldChunks, AChunkThatIsNotWhereItSaysOrBeyondTheWorldIsRefused) {
    World* w = build_chunked(0);
    ChunkData shifted = chunk(1, 1, 0, { 2, 1024 });
    shifted.ox = 5000;
    ChunkData far = chunk(97, 0, 0, { 2, 1024 }); // reaches tile 3135
    ChunkData far_neg = chunk(-99, 0, 0, { 2, 1024 });
    engine::log::Capture log;
    for (const ChunkData& c : { shifted, far, far_neg }) {
        w->apply_chunk(c);
        WorldProbe(w)._apply_chunk_sync(c);
    }
    EXPECT_TRUE(WorldProbe(w)._chunk_queue.empty());
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty());
    EXPECT_EQ(w->map_height, 0);
    EXPECT_EQ(log.count("World: chunk_load recusado"), 6);
    // The last chunk inside the limit is taken.
    WorldProbe(w)._apply_chunk_sync(chunk(96, 0, 0, { 2, 1024 }));
    EXPECT_TRUE(WorldProbe(w).is_chunk_loaded(96, 0, 0));
}

TEST_F(WorldChunks, AChunkNeverHidesAChestOfTheCurrentFloor) {
    put("data/maps/world_data.json", R"({"objects": [
        {"type": "chest", "x": 3, "y": 3, "chest_type": "gold", "floor": 0},
        {"type": "chest", "x": 4, "y": 3, "chest_type": "iron", "floor": 0},
        {"type": "chest", "x": 5, "y": 3, "chest_type": "wood", "floor": 1}]})");
    reload_tables();
    World* w = build_chunked(0);
    std::vector<Chest*> chests = children_of<Chest>(vandor::WorldProbe(w).objects());
    ASSERT_EQ(chests.size(), 2u);
    chests[0]->is_open = true; // opened before the chunk arrived
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 3, 3 }), T_CHEST_GOLD_OPEN);
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 4, 3 }), T_CHEST_IRON_CLOSED);
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 5, 3 }), 2); // another floor's chest is not here
    EXPECT_TRUE(w->is_passable(3, 3)) << "the grid keeps the map's tile";
}

TEST_F(WorldChunks, ResetEmptiesTheStateButKeepsTheCacheAndOptionallyTheMarkers) {
    World* w = build_chunked(0);
    ChunkDebugOverlay* overlay = w->find_child_as<ChunkDebugOverlay>("ChunkDebugOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->z_index(), 100);
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 96, 1, 2, 1023 }, { 5, 1024 }));
    WorldProbe(w)._ensure_deco_marker(9, 9, "lamp"); // a world-data decoration on the chunk
    w->apply_chunk(chunk(1, 0, 0));
    const int redraws = overlay->redraw_requests();
    w->reset_chunk_state(false);
    EXPECT_EQ(overlay->redraw_requests(), redraws + 1);
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty());
    EXPECT_TRUE(WorldProbe(w)._chunk_queue.empty());
    EXPECT_EQ(w->map_width, 0);
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u);
    EXPECT_EQ(WorldProbe(w).deco_layer()->used_cell_count(), 0u);
    // The world data's marker stays; the chunk's tree goes with the chunk, which no unload will
    // name again.
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 1u);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 9, 9 }), nullptr);
    EXPECT_EQ(WorldProbe(w).deco_marker_at({ 0, 0 }), nullptr);
    EXPECT_EQ(WorldProbe(w)._chunk_cache.size(), 1u);
    w->reset_chunk_state(true);
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 0u);
}
