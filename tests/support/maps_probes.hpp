#pragma once
// The tests' way into the members the maps and the touch joystick keep to themselves; each class
// names its probe a friend. Each accessor is named after the member it reaches, without the
// underscore.
//
//   EXPECT_EQ(MobileJoystickProbe::active_touch_idx(*stick), -1);

#include "client/scenes/ui/hud/mobile_joystick.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"

namespace vandor {

struct MobileJoystickProbe {
    // The index of the touch that holds the stick (-1: none) and the knob's resting place.
    template <class J> static auto& active_touch_idx(J& j) { return j._active_touch_idx; }
    template <class J> static auto& base_pos(J& j) { return j._base_pos; }
};

struct MiniMapProbe {
    // Whether the view follows the player.
    template <class M> static auto& follow_player(M& m) { return m._follow_player; }
    // The floor images and grid sizes, the known floors, the floor shown and the player's.
    template <class M> static auto& floor_textures(M& m) { return m._floor_textures; }
    template <class M> static auto& floor_map_dims(M& m) { return m._floor_map_dims; }
    template <class M> static auto& min_known_floor(M& m) { return m._min_known_floor; }
    template <class M> static auto& max_known_floor(M& m) { return m._max_known_floor; }
    template <class M> static auto& map_texture(M& m) { return m._map_texture; }
    template <class M> static auto& viewed_floor(M& m) { return m._viewed_floor; }
    template <class M> static auto& current_floor(M& m) { return m._current_floor; }
    template <class M> static auto& zoom(M& m) { return m._zoom; }
    static void zoom_step(MiniMap& m, double delta) { m._zoom_step(delta); }
    static void change_viewed_floor(MiniMap& m, int delta) { m._change_viewed_floor(delta); }
    static map_view::Params calc_params(const MiniMap& m) { return m._calc_params(); }
    static TileGrid read_floor_data(int f) { return MiniMap::_read_floor_data(f); }
    static engine::TextureRef bake_image_from_data_s(const TileGrid& grid, int w, int h) {
        return MiniMap::_bake_image_from_data_s(grid, w, h);
    }
};

struct ExpandedMapProbe {
    // The zoom, the drag offset, the floor shown, the player's tile and the floor image.
    template <class M> static auto& zoom(M& m) { return m._zoom; }
    template <class M> static auto& pan_offset(M& m) { return m._pan_offset; }
    template <class M> static auto& viewed_floor(M& m) { return m._viewed_floor; }
    template <class M> static auto& player_pos(M& m) { return m._player_pos; }
    template <class M> static auto& map_texture(M& m) { return m._map_texture; }
    template <class M> static auto& map_width(M& m) { return m._map_width; }
    static void zoom_step(ExpandedMap& m, double delta) { m._zoom_step(delta); }
    static void change_floor(ExpandedMap& m, int delta) { m._change_floor(delta); }
    static void center_on_player_view(ExpandedMap& m) { m._center_on_player_view(); }
    static map_view::Params calc_draw_params(const ExpandedMap& m) { return m._calc_draw_params(); }
    static void on_canvas_draw(ExpandedMap& m, engine::Canvas& canvas) { m._on_canvas_draw(canvas); }
};

} // namespace vandor
