#pragma once
// MiniMap: the small map of the side panel and the maker of the floor images (one pixel per tile)
// that both maps draw. On a world floor it reads the floor files that ship in the content and
// bakes one image per floor, reporting its progress to the loading screen
// (minimap_preload_progress, minimap_preload_done), and hands the images to the world map
// through the shared floor cache (ExpandedMap's class-wide members); on a fixed map it bakes the
// grid the world hands it, with the map's decorations and objects painted over it.
//
// Over the image it draws the stairs, a fixed map's exits, the monsters, companions and NPCs the
// world holds, the player, the walk target, the party and, for game masters, the players of
// their list. It zooms (buttons, wheel), follows the player, steps through the known floors and
// raises minimap_clicked for a left click on a tile of the player's floor.
//
// The images live in memory only: floor files are read at each world's first floor change and
// never again while that world lives.

#include "client/scenes/ui/maps/floor_image.hpp"
#include "client/scenes/ui/maps/map_view.hpp"
#include "common/tile_grid.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
}

namespace vandor {

class MiniMap : public engine::Control {
public:
    static constexpr float CELL = map_view::CELL_WITHOUT_REFERENCE;
    static constexpr double ZOOM_MIN = 0.25;
    static constexpr double ZOOM_MAX = 16.0;
    static constexpr double ZOOM_STEP = 0.25;
    static constexpr double REDRAW_INTERVAL = 0.5;
    static constexpr engine::Color FOLLOW_TINT { 1.0f, 0.85f, 0.2f };

    MiniMap();

    // The tile a control point shows, when it lies on the map.
    std::optional<engine::Vec2i> tile_at(engine::Vec2 local) const;
    // The floor label and the zoom label as drawn now (empty when hidden).
    std::string floor_label() const;
    std::string zoom_label() const;
    // What the last draw marked (tests).
    const map_view::Marks& last_marks() const { return _marks; }
    engine::Button* follow_button() const { return _btn_center; }
    engine::Button* floor_up_button() const { return _btn_floor_up; }
    engine::Button* floor_down_button() const { return _btn_floor_down; }

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;
    void gui_input(engine::InputEvent& event) override;
    void capture_lost() override;
    void draw_control(engine::Canvas& canvas) override;

private:
    friend struct MiniMapProbe;

    // --- floor images ---
    // A floor's grid from the first of its files that gives one; empty when none does.
    static TileGrid _read_floor_data(int f);
    static TileGrid _read_floor_data_mini(int f);
    // One pixel per tile, w wide and the smaller of h and the grid's rows high; none for an empty
    // grid.
    static engine::TextureRef _bake_image_from_data_s(const TileGrid& grid, int w, int h);
    // The fixed map's grid with its decorations and objects into _map_texture.
    void _bake_map_texture();
    void _register_floor_dims(int f, int w, int h);
    void _on_floor_changed(int floor);
    void _on_map_loaded(const engine::Record& map_data, int w, int h);
    void _on_deco_loaded(const engine::Record& deco_data);
    void _on_objects_loaded(const engine::Record& objects);
    void _on_exits_loaded(const engine::Record& exits);
    engine::Task _preload_current_floor();
    void _load_and_bake_floor(int f);
    void _sync_expanded_map();

    // Floor images by floor (an entry may hold no image) and grid sizes: the same tables that
    // the world map reads, so an image added later shows there at once.
    std::shared_ptr<FloorTextures> _floor_textures = std::make_shared<FloorTextures>();
    std::shared_ptr<FloorDims> _floor_map_dims = std::make_shared<FloorDims>();
    int _max_ref_w { 0 };
    int _max_ref_h { 0 };
    int _min_known_floor { 0 };
    int _max_known_floor { 0 };
    bool _floors_loaded { false };
    int _current_floor { 0 };
    int _viewed_floor { 0 };
    bool _in_world_mode { false };
    engine::TextureRef _map_texture;
    int _map_width { 0 };
    int _map_height { 0 };
    TileGrid _map_data;
    TileGrid _deco_data;
    std::vector<MapObject> _objects;

    // --- view ---
    void _build_zoom_buttons();
    void _build_floor_buttons();
    void _toggle_follow_player();
    void _zoom_step(double delta);
    void _change_viewed_floor(int delta);
    void _update_floor_buttons();
    void _on_player_moved(engine::Vec2i grid_pos);
    map_view::Params _calc_params() const;
    double _zoom { 1.0 };
    engine::Vec2i _player_pos { -1, -1 };
    engine::Vec2i _target_pos { -1, -1 };
    std::vector<engine::Vec2i> _exit_positions;

    void show_floor(int f);
    void stop_preload() { ++_preload_run; }
    void hand_single_map_to_world_map();
    engine::Button* make_button(const char* icon, engine::Vec2 size, float icon_width);

    engine::Button* _btn_center { nullptr };
    engine::Button* _btn_zoom_in { nullptr };
    engine::Button* _btn_zoom_out { nullptr };
    engine::Button* _btn_floor_up { nullptr };
    engine::Button* _btn_floor_down { nullptr };
    map_view::Tap _tap;
    // Each preload remembers the run it belongs to; a newer one stops it.
    uint64_t _preload_run { 0 };
    map_view::Marks _marks;
    bool _follow_player { false };
};

} // namespace vandor
