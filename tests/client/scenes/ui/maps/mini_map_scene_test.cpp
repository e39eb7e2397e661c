// The minimap's floor images: the preload's reports on the way into a world floor, the cache hit
// of a floor already baked, and the colours of the bake.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "support/maps_probes.hpp"
#include "support/world_probe.hpp"

using namespace vandor;
using namespace world_test;

namespace {

// Records the minimap preload's signals in one ordered list and compares it whole, so a missing,
// extra or misplaced step fails. The tests write tiny floor files, call listen() before building
// the world so that no early report is lost, and run frames because the preload advances one step
// a frame. The probes then show what was baked.
class MiniMaps : public WorldFixture {
protected:
    struct Report {
        // A share from 0 to 1, not a percentage; -1 marks the done signal, which carries no
        // number.
        double percent;
        std::string label;
        bool operator==(const Report&) const = default;
        friend void PrintTo(const Report& r, std::ostream* os) { *os << r.percent << " " << r.label; }
    };
    void listen() {
        events().minimap_preload_progress.connect([this](double p, const std::string& l) {
            reports.push_back({ p, l });
        });
        events().minimap_preload_done.connect([this] { reports.push_back({ -1, "done" }); });
    }
    std::vector<Report> reports;
};

} // namespace

TEST_F(MiniMaps, ThePreloadReadsAndBakesEachFloorOnFileOneFrameAStep) {
    // Rows of unequal length: the longest sets the width, so the floor measures 3 x 2.
    put("data/maps/world_floor0.txt", "2 2 2\n4 4\n");
    put("data/maps/world_floor-1_mini.json", R"({"w": 2, "h": 2, "rle": [6, 4]})");
    put("data/maps/world_floor1_map.json", R"({"tiles": [[119, 0]]})");
    put("data/maps/world_floor22.txt", "2\n"); // outside -5..15
    listen();
    World* w = build_chunked(0);
    MiniMap* mm = vandor::WorldProbe(w).game_ui()->minimap();
    ASSERT_NE(mm, nullptr);
    EXPECT_TRUE(reports.empty()) << "the preload starts once the frame's work is done";
    frames(8);
    // Three floors with a read and a bake each make six steps, hence the sixths. The current floor
    // goes first, then the others from the lowest up.
    const std::vector<Report> expected = {
        { 0.0, "Lendo Superfície..." },
        { 1.0 / 6, "Renderizando Superfície..." },
        { 2.0 / 6, "Lendo Subterrâneo -1..." },
        { 3.0 / 6, "Renderizando Subterrâneo -1..." },
        { 4.0 / 6, "Lendo 1º Andar..." },
        { 5.0 / 6, "Renderizando 1º Andar..." },
        { 1.0, "Carregando..." },
        { -1, "done" },
    };
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(MiniMapProbe::floor_textures(*mm)->size(), 3u);
    EXPECT_EQ((*MiniMapProbe::floor_map_dims(*mm))[0], (Vec2i { 3, 2 }));
    EXPECT_EQ(MiniMapProbe::min_known_floor(*mm), -1);
    EXPECT_EQ(MiniMapProbe::max_known_floor(*mm), 1);
    // The short row of floor 0 shows the void colour past its end.
    ASSERT_NE(MiniMapProbe::map_texture(*mm), nullptr);
    const engine::Image& img = MiniMapProbe::map_texture(*mm)->image();
    EXPECT_EQ(img.get_pixel_rgba8(0, 0) >> 8, 0x3f9933u); // grass
    // One pixel stands for one tile, and the shift drops the alpha byte. Tile (2, 1) is the one
    // the short row lacks.
    EXPECT_EQ(img.get_pixel_rgba8(2, 1) >> 8, 0x0f0f0fu);

    // Back on a floor already baked: done at once, nothing read.
    reports.clear();
    // No frame runs between this call and the check, so the done signal has to come from within
    // the transition itself.
    w->transition_floor(-1, 1, 1);
    EXPECT_EQ(reports, (std::vector<Report> { { -1, "done" } }));
}

TEST_F(MiniMaps, TheCurrentFloorIsListedEvenWithoutAFileAndAFixedMapStartsNoPreload) {
    listen();
    put("data/maps/m.txt", "2 2\n");
    put("data/maps/maps.json", R"({"m": {"file": "maps/m.txt"}})");
    reload_tables();
    World* fixed = build_fixed("m");
    frames(5);
    EXPECT_TRUE(reports.empty());
    ASSERT_NE(MiniMapProbe::map_texture(*vandor::WorldProbe(fixed).game_ui()->minimap()), nullptr)
        << "the fixed map's grid is baked";
    fixed->queue_free(); // one world at a time, as in the game
    frame();

    // Floor 3 has no file: it is announced as being read, but with no grid there is no bake
    // report.
    build_chunked(3);
    frames(5);
    EXPECT_EQ(reports, (std::vector<Report> {
                           { 0.0, "Lendo 3º Andar..." }, { 1.0, "Carregando..." }, { -1, "done" } }));
}

TEST_F(MiniMaps, TileColours) {
    EXPECT_EQ(tile_color(2).g, 153);
    EXPECT_EQ(tile_color(118).r, 51);
    EXPECT_EQ(tile_color(200).r, 51);
    // Red 15 is the 0x0f of the void colour checked above; ids 118 and 200, on either side, both
    // give 51.
    EXPECT_EQ(tile_color(119).r, 15);
    EXPECT_EQ(tile_color(116).g, 220);
}
