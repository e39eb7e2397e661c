#pragma once
// Both maps over a streamed world of the test's own floors: the surface (64 x 48 of grass),
// floors -1 (32 x 32, a run-length file), -2 (20 x 20, a text file) and 1 (16 x 16, the world's
// floor file), stairs on the surface and on floor -1, the player entering at (40, 30), a headless
// renderer (the maps gather their marks when they draw) and the pointer at points of a map.

#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "support/maps_probes.hpp"
#include "support/world_probe.hpp"

namespace maps_test {

using namespace world_test;
using engine::InputEvent;
using engine::MouseButton;
using engine::Vec2;

class MapsFixture : public WorldFixture {
protected:
    static constexpr int LOCAL_ID = 7;

    void SetUp() override {
        WorldFixture::SetUp();
        vandor::ExpandedMap::reset_shared_cache();
        engine::viewport().set_size({ 1280, 720 });
        tree->set_meta("net_world_enter", Record { { "your_id", LOCAL_ID }, { "name", "Ana" } });
        put("data/maps/world_floor0.txt", text_floor(64, 48, 2));
        put("data/maps/world_floor-1_mini.json", R"({"w": 32, "h": 32, "rle": [6, 1024]})");
        put("data/maps/world_floor-2.txt", text_floor(20, 20, 13));
        std::string rows;
        for (int y = 0; y < 16; ++y)
            rows += std::string(y ? "," : "") + "[" + "5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5" + "]";
        put("data/maps/world_floor1_map.json", R"({"tiles": [)" + rows + "]}");
        put("data/maps/world_data.json", R"({"connections": [
            {"kind": "stair_down", "entry_x": 10, "entry_y": 12, "entry_floor": 0},
            {"kind": "stair_up", "entry_x": 5, "entry_y": 5, "entry_floor": -1},
            {"kind": "teleport", "entry_x": 20, "entry_y": 20, "entry_floor": 0}]})");
        reload_tables();
    }
    void TearDown() override {
        renderer.reset();
        WorldFixture::TearDown();
        vandor::ExpandedMap::reset_shared_cache();
    }
    static std::string text_floor(int w, int h, int id) {
        std::string out;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                out += (x ? " " : "") + std::to_string(id);
            out += "\n";
        }
        return out;
    }

    // A streamed world on `floor` with its images baked.
    vandor::World* enter(int floor = 0, Vec2i at = { 40, 30 }) {
        vandor::World* w = build_chunked(floor, at);
        frames(14);
        return w;
    }
    vandor::GameUI* ui() const { return vandor::WorldProbe(world).game_ui(); }
    vandor::MiniMap* minimap() const { return ui()->minimap(); }
    vandor::ExpandedMap* open_world_map() {
        vandor::events().toggle_world_map.emit();
        frame();
        return ui()->world_map();
    }
    // Draws a frame: the maps gather their marks as they draw.
    void draw() {
        if (!renderer) {
            renderer = engine::Renderer::create_headless(1280, 720);
            engine::viewport().set_pixel_size({ 1280, 720 });
        }
        frame();
        renderer->draw_frame(*tree);
    }

    // The window point at the centre of a tile of the minimap, or of the world map's canvas.
    Vec2 on_minimap(Vec2i tile) const {
        return minimap()->screen_transform().xform(
            vandor::MiniMapProbe::calc_params(*minimap()).tile_centre(tile));
    }
    Vec2 on_world_map(vandor::ExpandedMap* m, Vec2i tile) const {
        return m->canvas()->screen_transform().xform(
            vandor::ExpandedMapProbe::calc_draw_params(*m).tile_centre(tile));
    }
    InputEvent push(InputEvent e) {
        tree->push_input(e);
        return e;
    }
    bool left_press(Vec2 at) {
        push(InputEvent::mouse_motion(at));
        const bool taken = push(InputEvent::mouse_button(at, MouseButton::Left, true)).handled;
        push(InputEvent::mouse_button(at, MouseButton::Left, false));
        frame();
        return taken;
    }
    // A finger down at `from`, moved to `to` in even steps, and up there, a frame after it.
    void finger(Vec2 from, Vec2 to, int steps = 6) {
        push(InputEvent::touch(from, 0, true));
        Vec2 last = from;
        for (int i = 1; i <= steps; ++i) {
            const Vec2 at = from + (to - from) * (float(i) / float(steps));
            push(InputEvent::touch_drag(at, at - last, 0));
            last = at;
        }
        push(InputEvent::touch(to, 0, false));
        frame();
    }
    std::vector<Vec2i> clicked;
    void listen_to_clicks() {
        vandor::events().minimap_clicked.connect(*tree->current_scene(),
                                                 [this](Vec2i t) { clicked.push_back(t); });
    }

    std::unique_ptr<engine::Renderer> renderer;
};

} // namespace maps_test
