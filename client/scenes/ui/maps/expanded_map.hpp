#pragma once
// ExpandedMap: the world map window, a square panel in the middle of the screen (the interface
// layer sizes and places it, and builds a new one at every opening). It draws the floor images
// that the minimap baked, read through the shared floor cache (the class-wide members below),
// larger than the minimap, with the same marks, a tile grid from 8 px cells up, the names of a
// game master's players and the coordinates of the tile under the pointer. The player zooms,
// drags with the right or middle button, steps through the known floors and walks with a left
// click. It never bakes an image itself.

#include "client/scenes/ui/maps/floor_image.hpp"
#include "client/scenes/ui/maps/map_view.hpp"
#include "engine/ui/panel_container.hpp"

#include <memory>
#include <string>

namespace engine {
class Button;
class Label;
class Timer;
} // namespace engine

namespace vandor {

class ExpandedMap : public engine::PanelContainer {
public:
    static constexpr double ZOOM_MIN = 0.5;
    static constexpr double ZOOM_MAX = 20.0;
    static constexpr double ZOOM_STEP = 0.3;
    static constexpr double REDRAW_INTERVAL = 0.3;
    static constexpr float GRID_MIN_CELL = 8.0f;
    static constexpr int GRID_MAX_LINES = 200;

    // --- the shared floor cache: written by the minimap only, for the whole run ---
    static inline std::shared_ptr<FloorTextures> floor_textures = std::make_shared<FloorTextures>();
    static inline std::shared_ptr<FloorDims> floor_map_dims = std::make_shared<FloorDims>();
    static inline int max_ref_w { 0 };
    static inline int max_ref_h { 0 };
    static inline int max_known_floor { 0 };
    static inline int min_known_floor { 0 };
    static inline int current_floor { 0 };
    // False while the cache holds a fixed map (its one image as floor 0): no world marks then.
    static inline bool world_floors { true };
    // Back to the empty cache (tests).
    static void reset_shared_cache();

    ExpandedMap();

    // The tile a canvas point shows, when it lies on the map.
    std::optional<engine::Vec2i> tile_at(engine::Vec2 canvas_point) const;
    // The hover text as drawn now (empty when hidden).
    std::string hover_label() const;

    engine::Control* canvas() const { return _canvas; }
    engine::Label* floor_label() const { return _floor_label; }
    engine::Button* floor_up_button() const { return _btn_floor_up; }
    engine::Button* floor_down_button() const { return _btn_floor_down; }
    engine::Button* close_button() const { return _btn_close; }
    engine::Button* centre_button() const { return _btn_centre; }
    const map_view::Marks& last_marks() const { return _marks; }

protected:
    void enter_tree() override;
    void exit_tree() override;

private:
    friend struct ExpandedMapProbe;

    void _build_header();
    void _build_footer();
    engine::Button* _make_nav_btn(const char* icon, int delta);
    void _build_zoom_buttons();
    void _zoom_step(double delta);
    void _center_on_player_view();
    void _load_floor(int floor);
    void _change_floor(int delta);
    void _update_floor_label();
    void _on_player_moved(engine::Vec2i grid_pos);
    map_view::Params _calc_draw_params() const;
    void _on_canvas_draw(engine::Canvas& canvas);
    void _on_canvas_input(engine::InputEvent& event);
    double _zoom { 1.0 };
    int _current_floor { 0 };
    int _viewed_floor { 0 };
    engine::Vec2i _player_pos { -1, -1 };
    engine::Vec2i _target_pos { -1, -1 };
    engine::TextureRef _map_texture;
    int _map_width { 0 };
    int _map_height { 0 };
    engine::Vec2 _pan_offset;
    bool _panning { false };
    engine::Vec2 _pan_start;
    engine::Vec2 _pan_start_offset;
    engine::Vec2i _hover_tile { -1, -1 };
    map_view::Tap _tap;

    void centre_after_frame();

    engine::Control* _header { nullptr };
    engine::Control* _canvas { nullptr };
    engine::Label* _floor_label { nullptr };
    engine::Label* _title_label { nullptr };
    engine::Button* _btn_floor_up { nullptr };
    engine::Button* _btn_floor_down { nullptr };
    engine::Button* _btn_close { nullptr };
    engine::Button* _btn_centre { nullptr };
    map_view::Marks _marks;
};

} // namespace vandor
