#pragma once
// MiniMap: the small map of the side panel and the maker of the floor images (one pixel per tile)
// that both maps draw. On a world floor it reads the floor files that ship in the content and
// bakes one image per floor, reporting its progress to the loading screen
// (minimap_preload_progress, minimap_preload_done); on a fixed map it bakes the grid the world
// hands it. This first form makes and holds the images and raises the preload signals; its view,
// buttons and drawing come with the maps' own work on this same class.

#include "common/tile_grid.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace vandor {

class MiniMap : public engine::Control {
public:
    struct Rgb {
        uint8_t r, g, b;
    };
    static constexpr Rgb DEFAULT_COLOR { 51, 51, 51 };
    static constexpr Rgb VOID_COLOR { 15, 15, 15 };

    MiniMap();

    // The colour of a tile id in a floor image.
    static Rgb tile_color(int id);

    // A floor's grid from the first of its files that gives one; empty when none does.
    static TileGrid _read_floor_data(int f);
    static TileGrid _read_floor_data_mini(int f);
    // One pixel per tile, w wide and the smaller of h and the grid's rows high; none for an empty
    // grid.
    static engine::TextureRef _bake_image_from_data_s(const TileGrid& grid, int w, int h);
    static engine::Image bake_image(const TileGrid& grid, int w, int h);

    void _register_floor_dims(int f, int w, int h);
    void _on_floor_changed(int floor);
    void _on_map_loaded(const engine::Record& map_data, int w, int h);
    engine::Task _preload_current_floor();
    void _load_and_bake_floor(int f);

    // Floor images by floor; an entry may hold no image.
    std::map<int, engine::TextureRef> _floor_textures;
    std::map<int, engine::Vec2i> _floor_map_dims;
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

protected:
    void enter_tree() override;

private:
    void show_floor(int f);
};

} // namespace vandor
