// The maps and the side panel on their hot paths, with the game's own content, on the null
// backend:
//   BM_MinimapDraw        one draw of the minimap with 200 monsters, 30 NPCs and a party of five
//                         (target: under 0.2 ms; in a party it redraws every frame)
//   BM_WorldMapOpen       opening the world map on the largest floor: built, laid out and drawn
//                         once, then closed (target: under 1 ms)
//   BM_WorldMapFrame/z    one draw of the world map's canvas at zoom 1 and 20 (under 1 ms each)
//   BM_FloorReadAndBake   reading the largest floor's files and baking its image, one preload
//                         step (target: under 15 ms)
//   BM_BattleListRefresh  the battle list's refresh with 200 monsters in view (under 0.5 ms)
//   BM_SidePanelFrame     a frame of the side panel with those 200 rows (under 0.3 ms)
// Run: build/bench/bench_maps_panels
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/floor_files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/gui_root.hpp"
#include "support/hud_probes.hpp"
#include "support/maps_probes.hpp"
#include "support/world_probe.hpp"
#include "support/world_windows.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;

namespace {

// Both fixtures lay the monsters out 20 to a row, so 200 of them make 10 full rows.
constexpr int MONSTERS = 200;
constexpr int NPCS = 30;
const Vec2i TEMPLE { 280, 251 };

// Both fixtures and the floor bench call this, so the work is guarded to run once per process and
// the order in which benches run does not matter.
void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_maps_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(user);
    // atexit takes a plain function pointer, so the lambda cannot capture the path and reads this
    // static instead. It is built before the handler is registered, so it is destroyed only after
    // the handler has run.
    static const std::string kept = user;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(kept, ec);
    });
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

// The surface around the temple with its floor images baked, 200 monsters and 30 NPCs near the
// player and a party of five on the floor.
struct Surface {
    engine::SceneTree tree;
    // Not owned here: the node belongs to the tree's current scene and lives as long as the tree
    // does.
    World* world { nullptr };

    Surface() {
        start_content();
        engine::viewport().set_size({ 1280, 720 });
        tree.set_current_scene(std::make_unique<engine::Node>("Game"));
        tree.set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" } });
        testkit::fill_world_windows();
        world = static_cast<World*>(tree.current_scene()->add_child(std::make_unique<World>()));
        world->setup_world_chunked(TEMPLE.x, TEMPLE.y, 0, -1, {});
        for (int i = 0; i < 20; ++i)
            tree.step(1.0 / 60.0); // the preload
        const char* types[] = { "rat", "wolf", "goblin", "skeleton", "bat" };
        // A grid two tiles apart around the temple: id 0 stands at (260, 241) and id 199, in
        // column 19 of row 9, at (298, 259). Health runs from 10 to 49 of 50, so no monster is at
        // full health.
        for (int i = 0; i < MONSTERS; ++i)
            world->spawn_server_monster(Record { { "id", i },
                                                 { "mtype", types[i % 5] },
                                                 { "x", TEMPLE.x - 20 + 2 * (i % 20) },
                                                 { "y", TEMPLE.y - 10 + 2 * (i / 20) },
                                                 { "hp", 10 + i % 40 },
                                                 { "max_hp", 50 } });
        int npcs = 0;
        // Counts the NPCs that the world has already placed, so that the next loop only tops them
        // up; the cast gives null for other interactables.
        for (engine::Node* n : tree.nodes_in_group("interactables"))
            npcs += dynamic_cast<NPC*>(n) != nullptr;
        // With 12 NPCs found, i runs from 0 to 17 and fills x 265 to 282 on row 263. With 30 or
        // more found, nothing is added.
        for (int i = 0; npcs < NPCS; ++i, ++npcs) {
            auto* npc = vandor::WorldProbe(world).objects()->add<NPC>();
            npc->setup("merchant", game_data().npc_config("merchant"), { TEMPLE.x - 15 + i, TEMPLE.y + 12 });
        }
        // Member 1 has the same id as your_id above and is also the leader, so the party is the
        // player and four others. They stand three tiles apart, from x 280 to 292, on row 247.
        Record members = Record::array();
        for (int i = 0; i < 5; ++i)
            members.push_back(Record { { "id", 1 + i },
                                       { "name", "Membro" },
                                       { "x", TEMPLE.x + 3 * i },
                                       { "y", TEMPLE.y - 4 },
                                       { "floor", 0 },
                                       { "online", true } });
        events().party_state = Record { { "leader_id", 1 }, { "members", members } };
        tree.step(1.0 / 60.0);
        // This fixture has no renderer to draw a frame, so the layout is brought up to date by
        // hand before a bench draws from it.
        engine::GuiRoot::of(tree).update_layout();
    }
    GameUI* ui() const { return vandor::WorldProbe(world).game_ui(); }
};

// The canvas draws into the caller's list, which must outlive it. The benches clear the list
// before each pass, or the vertices of earlier passes would pile up and be counted again.
engine::Canvas canvas_over(engine::DrawList& list) {
    engine::Canvas c(list);
    c.set_glyph_text(true);
    c.set_screen_rect({ 0, 0, 1280, 720 });
    return c;
}

void BM_MinimapDraw(benchmark::State& state) {
    Surface s;
    MiniMap* mm = s.ui()->minimap();
    MiniMapProbe::zoom(*mm) = 4.0; // the player's neighbourhood, where the marks are
    engine::DrawList list;
    for (auto _ : state) {
        list.clear();
        engine::Canvas c = canvas_over(list);
        mm->draw(c);
        benchmark::DoNotOptimize(list.vertices.size());
    }
    // The counts come from the last draw, so the report shows how many marks the timed work really
    // handled.
    state.counters["monsters"] = double(mm->last_marks().monsters.size());
    state.counters["npcs"] = double(mm->last_marks().npcs.size());
    state.counters["party"] = double(mm->last_marks().party.size());
}
BENCHMARK(BM_MinimapDraw)->Unit(benchmark::kMicrosecond);

void BM_WorldMapOpen(benchmark::State& state) {
    Surface s;
    engine::DrawList list;
    for (auto _ : state) {
        // The same signal opens and closes the map, so each pass must emit it exactly twice; an
        // odd number would make the next pass begin by closing it.
        events().toggle_world_map.emit();
        engine::GuiRoot::of(s.tree).update_layout();
        // Fetched again in each pass, because the map of the previous pass has been freed by then.
        ExpandedMap* m = s.ui()->world_map();
        list.clear();
        engine::Canvas c = canvas_over(list);
        ExpandedMapProbe::on_canvas_draw(*m, c);
        // Closing the map and the step after it are inside the timed loop, so the result covers
        // more than the opening itself.
        events().toggle_world_map.emit();
        s.tree.step(0.0); // frees it
    }
}
BENCHMARK(BM_WorldMapOpen)->Unit(benchmark::kMicrosecond);

void BM_WorldMapFrame(benchmark::State& state) {
    Surface s;
    // The map is opened once and stays open, so building it and laying it out are not timed here,
    // unlike in BM_WorldMapOpen.
    events().toggle_world_map.emit();
    engine::GuiRoot::of(s.tree).update_layout();
    ExpandedMap* m = s.ui()->world_map();
    // The zoom is the bench argument, 1 or 20.
    ExpandedMapProbe::zoom(*m) = double(state.range(0));
    ExpandedMapProbe::center_on_player_view(*m);
    engine::DrawList list;
    for (auto _ : state) {
        list.clear();
        engine::Canvas c = canvas_over(list);
        ExpandedMapProbe::on_canvas_draw(*m, c);
        benchmark::DoNotOptimize(list.vertices.size());
    }
    state.counters["floor_w"] = double(ExpandedMapProbe::map_width(*m));
    state.counters["vertices"] = double(list.vertices.size());
}
BENCHMARK(BM_WorldMapFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_FloorReadAndBake(benchmark::State& state) {
    start_content();
    // Declared outside the loop so that its size can still be read for the counter; each pass
    // replaces its content.
    TileGrid grid;
    for (auto _ : state) {
        grid = MiniMapProbe::read_floor_data(0);
        // The image goes out of scope at the end of each pass, so letting go of it is part of the
        // measured time.
        engine::TextureRef image = MiniMapProbe::bake_image_from_data_s(grid, grid.w, grid.h);
        benchmark::DoNotOptimize(image.get());
    }
    // Both sides are converted before multiplying, so a large floor cannot overflow an int.
    state.counters["tiles"] = double(grid.w) * double(grid.h);
}
BENCHMARK(BM_FloorReadAndBake)->Unit(benchmark::kMillisecond);

// A side panel of its own over 200 hidden monsters: only its drawing is measured.
struct Panel {
    engine::SceneTree tree;
    SidePanel* panel { nullptr };
    // Declared after the tree and so destroyed before it.
    std::unique_ptr<engine::Renderer> renderer;

    Panel() {
        start_content();
        engine::viewport().set_size({ 1280, 720 });
        engine::viewport().set_pixel_size({ 1280, 720 });
        renderer = engine::Renderer::create_null(1280, 720);
        const char* types[] = { "rat", "wolf", "goblin", "skeleton", "bat" };
        for (int i = 0; i < MONSTERS; ++i) {
            auto* e = tree.root().add<Enemy>();
            // Tiles run from (0, 0) to (19, 9), again 20 to a row, and the five types take turns,
            // giving 40 monsters of each.
            e->setup(types[i % 5], game_data().monster_config(types[i % 5]), { i % 20, i / 20 });
            e->current_hp = 10 + i % 40;
            e->max_hp = 50;
            e->hide();
        }
        auto* layer = tree.root().add<engine::CanvasLayer>("Ui");
        layer->set_layer(10);
        panel = layer->add<SidePanel>();
        // Left and right are both anchored to the right edge, and the left offset of -WIDTH then
        // opens a strip of that width: on a 1280 wide view it spans 1280 - WIDTH to 1280. The
        // bottom anchor stretches it down to the lower edge.
        panel->set_anchor(engine::Side::Left, 1);
        panel->set_anchor(engine::Side::Right, 1);
        panel->set_anchor(engine::Side::Bottom, 1);
        panel->set_offset(engine::Side::Left, -SidePanel::WIDTH);
        panel->set_offset(engine::Side::Right, 0);
        panel->set_offset(engine::Side::Top, 0);
        panel->set_offset(engine::Side::Bottom, 0);
        // The first step takes the new panel through a frame before its list is filled, and the
        // step after the refresh does the same for the new rows, so that this first-time work
        // stays out of the timed loops.
        tree.step(1.0 / 60.0);
        SidePanelProbe::refresh_battle_list(*panel);
        tree.step(1.0 / 60.0);
    }
};

void BM_BattleListRefresh(benchmark::State& state) {
    Panel p;
    for (auto _ : state)
        SidePanelProbe::refresh_battle_list(*p.panel);
    // Reported so that a run over an empty or short list can be told from a real one.
    state.counters["rows"] = double(SidePanelProbe::battle_items(*p.panel).size());
}
BENCHMARK(BM_BattleListRefresh)->Unit(benchmark::kMicrosecond);

void BM_SidePanelFrame(benchmark::State& state) {
    Panel p;
    // Each pass is a step and a draw together; the battle list is not refreshed by hand here, so
    // the rows are those that the fixture made.
    for (auto _ : state) {
        p.tree.step(1.0 / 60.0);
        p.renderer->draw_frame(p.tree);
    }
    state.counters["rows"] = double(SidePanelProbe::battle_items(*p.panel).size());
    state.counters["items_drawn"] = double(p.renderer->stats().items);
}
BENCHMARK(BM_SidePanelFrame)->Unit(benchmark::kMicrosecond);

} // namespace
