#pragma once
// A world under test: a content folder of its own (the repository's art and tables, with the
// test's maps and world data written into it), the services started on it, a headless scene tree
// holding a "Game" node with one World, an injected clock, and helpers to make chunks and read
// what the layers show. Frames advance 1/60 s of game time.

#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/control.hpp"
#include "support/clock_steps.hpp"
#include "support/tree_query.hpp"
#include "support/world_probe.hpp"
#include "support/world_windows.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace world_test {

namespace fs = std::filesystem;
using engine::Record;
using engine::Vec2i;
namespace rec = engine::rec;

// The art the world draws, copied once per test program (the content folder may not reach
// outside itself through links) and removed when the program ends: CTest runs every test in a
// process of its own, so a copy left behind would cost megabytes a test on every run.
struct AssetsCopy {
    fs::path path;
    ~AssetsCopy() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

inline const fs::path& shared_assets() {
    static const AssetsCopy copy { [] {
        fs::path d = fs::temp_directory_path() / ("vandor_world_assets_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d / "assets");
        const fs::path src = fs::path(VANDOR_SOURCE_DIR) / "assets";
        for (const char* sub : { "Tiles", "monsters", "classes", "npcs", "items", "fonts", "UI" })
            fs::copy(src / sub, d / "assets" / sub, fs::copy_options::recursive);
        for (const char* f :
             { "dead-body-arqueiro.png", "dead-body-gladiador.png", "dead-body-mago.png", "gm_sprite.png" })
            fs::copy(src / f, d / "assets" / f);
        return d;
    }() };
    return copy.path;
}

// Saves the frame the renderer drew last to build/artifacts/<name> and gives the number of distinct
// colours among every step-th pixel of each step-th row (0 when it could not be saved).
inline size_t save_screenshot(const engine::Renderer& renderer, const std::string& name, int step) {
    fs::create_directories(VANDOR_ARTIFACTS_DIR);
    const std::string path = std::string(VANDOR_ARTIFACTS_DIR) + "/" + name;
    if (!renderer.save_png(path)) {
        ADD_FAILURE() << "could not save " << path;
        return 0;
    }
    engine::Image img = renderer.read_pixels();
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height(); y += step)
        for (int x = 0; x < img.width(); x += step)
            colours.insert(img.get_pixel_rgba8(x, y));
    return colours.size();
}

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _base = fs::temp_directory_path() / ("vandor_world_" + std::to_string(::getpid()) + "_" +
                                             info->test_suite_name() + "_" + info->name());
        fs::remove_all(_base);
        fs::create_directories(_base / "user");
        if (real_content) {
            ASSERT_TRUE(engine::files::init({ VANDOR_SOURCE_DIR, (_base / "user").string() }));
            start();
            return;
        }
        fs::create_directories(content() / "data" / "maps");
        fs::copy(shared_assets() / "assets", content() / "assets", fs::copy_options::recursive);
        const fs::path data = fs::path(VANDOR_SOURCE_DIR) / "data";
        for (const char* table :
             { "monsters.json", "classes.json", "items.json", "npcs.json", "spells.json" })
            fs::copy(data / table, content() / "data" / table);
        fs::copy(data / "maps" / "region_tiers.json", content() / "data" / "maps" / "region_tiers.json");
        put("data/maps/maps.json", "{}");
        put("data/maps/world_data.json", "{}");
        ASSERT_TRUE(engine::files::init({ content().string(), (_base / "user").string() }));
        start();
    }
    void start() {
        engine::clear_texture_cache();
        engine::reset_viewport();
        vandor::Services::reset_for_tests();
        testkit::fill_world_windows();
        tree = std::make_unique<engine::SceneTree>();
        // The clocks start well past zero, as a running program's do.
        testkit::let_real_time_pass(*tree, 1000.0);
        tree->set_current_scene(std::make_unique<engine::Node>("Game"));
    }
    void TearDown() override {
        tree.reset();
        vandor::Services::reset_for_tests();
        engine::files::shutdown();
        std::error_code ec;
        fs::remove_all(_base, ec);
    }

    fs::path content() const { return _base / "content"; }
    void put(const std::string& rel, const std::string& text) const {
        fs::create_directories((content() / rel).parent_path());
        std::ofstream(content() / rel, std::ios::binary) << text;
    }
    // Re-reads the content tables after the test wrote its own.
    void reload_tables() { vandor::game_data().load(); }

    vandor::World* make_world() {
        auto* w =
            static_cast<vandor::World*>(tree->current_scene()->add_child(std::make_unique<vandor::World>()));
        world = w;
        return w;
    }
    // A fixed map of the map table, built to the end.
    vandor::World* build_fixed(const std::string& map_id, Vec2i entry = { 1, 1 }) {
        vandor::World* w = make_world();
        w->start_task(w->setup(map_id, entry, -1));
        for (int i = 0; i < 200 && !setup_done(w); ++i)
            frame();
        clear_left_edge(w);
        return w;
    }
    // The small test maps lie at the screen's top left, under the hotkey bar's slots, which take
    // their clicks: the bar is hidden unless a test shows it again.
    static void clear_left_edge(vandor::World* w) {
        if (vandor::GameUI* ui = w ? vandor::WorldProbe(w).game_ui() : nullptr)
            if (engine::Node* bar = ui->find_child("LeftHotkeyBar"))
                if (auto* c = dynamic_cast<engine::Control*>(bar)) c->hide();
    }
    static bool setup_done(vandor::World* w) { return w->player() != nullptr; }
    vandor::World* build_chunked(int floor, Vec2i entry = { 40, 40 }) {
        vandor::World* w = make_world();
        w->setup_world_chunked(entry.x, entry.y, floor, -1, {});
        clear_left_edge(w);
        return w;
    }

    void frame(double dt = 1.0 / 60.0) { tree->step(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Real time passes while the game's stands still (no frame of play runs).
    void advance_ms(int64_t ms) { testkit::let_real_time_pass(*tree, double(ms) / 1000.0); }
    // Steps frames covering `seconds` of game time.
    void run_seconds(double seconds) {
        const int n = int(seconds * 60.0 + 0.5);
        for (int i = 0; i < n; ++i)
            frame();
    }

    // A chunk whose tiles are one run of `id` (or the runs given).
    static vandor::ChunkData chunk(int cx, int cy, int floor, std::vector<int> rle = { 0, 1024 },
                                   std::vector<int> deco = {}) {
        vandor::ChunkData c;
        c.cx = cx;
        c.cy = cy;
        c.floor = floor;
        c.ox = cx * 32;
        c.oy = cy * 32;
        c.tiles_rle = std::move(rle);
        c.deco_rle = std::move(deco);
        return c;
    }
    // The atlas column a layer shows at a cell; -1 when the cell is empty.
    static int shown(const engine::TileMapLayer* layer, Vec2i cell) {
        if (!layer || !layer->has_cell(cell)) return -1;
        return layer->get_cell_atlas_coords(cell).x;
    }
    template <class T> std::vector<T*> children_of(engine::Node* parent) const {
        return testkit::children<T>(parent);
    }

    std::unique_ptr<engine::SceneTree> tree;
    vandor::World* world { nullptr };
    // The repository's own content instead of a folder of the test's (set before SetUp).
    bool real_content { false };

private:
    fs::path _base;
};

} // namespace world_test
