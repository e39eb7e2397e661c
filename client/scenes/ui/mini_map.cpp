/*
 * Turns floor grids into images and keeps one per floor, with the floor's size beside it. A floor
 * change either shows an image already held or clears everything and starts a coroutine that reads
 * and bakes the current floor and the others that have a file, pausing for frames and reporting
 * progress through events. A grid handed over by minimap_loaded is baked directly, but only while
 * no floor preload has begun. _floors_loaded decides between these paths; it is set when the
 * preload starts, not when it ends.
 */
#include "client/scenes/ui/mini_map.hpp"

#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/floor_files.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace {

// The colours of the ids from 8 up, by id; ids 0 to 7 are the ground colours.
constexpr std::array<MiniMap::Rgb, 120> COLORS = { {
    { 76, 76, 76 },    { 89, 67, 40 },    { 63, 153, 51 },   { 120, 90, 55 },   { 90, 90, 90 },
    { 220, 190, 110 }, { 55, 55, 70 },    { 60, 80, 55 },    { 25, 115, 242 },  { 242, 115, 25 },
    { 25, 25, 25 },    { 30, 35, 28 },    { 35, 25, 25 },    { 20, 20, 20 },    { 28, 28, 35 },
    { 40, 35, 25 },    { 30, 30, 30 },    { 25, 35, 25 },    { 22, 22, 22 },    { 40, 22, 22 },
    { 25, 22, 22 },    { 20, 20, 25 },    { 45, 35, 22 },    { 28, 28, 28 },    { 18, 18, 22 },
    { 30, 38, 28 },    { 20, 55, 160 },   { 200, 80, 20 },   { 180, 220, 240 }, { 210, 175, 95 },
    { 195, 160, 80 },  { 160, 130, 70 },  { 130, 95, 55 },   { 145, 110, 60 },  { 215, 185, 105 },
    { 22, 22, 28 },    { 65, 85, 55 },    { 225, 235, 245 }, { 110, 100, 85 },  { 160, 145, 110 },
    { 20, 20, 20 },    { 85, 85, 88 },    { 80, 165, 60 },   { 50, 130, 40 },   { 130, 145, 60 },
    { 105, 80, 50 },   { 95, 95, 95 },    { 115, 110, 95 },  { 70, 55, 40 },    { 55, 50, 50 },
    { 45, 42, 45 },    { 75, 150, 65 },   { 90, 170, 70 },   { 55, 125, 45 },   { 20, 60, 180 },
    { 40, 100, 200 },  { 35, 90, 190 },   { 40, 110, 170 },  { 225, 195, 115 }, { 200, 175, 100 },
    { 170, 155, 120 }, { 40, 70, 45 },    { 160, 195, 220 }, { 55, 100, 200 },  { 140, 110, 30 },
    { 140, 110, 30 },  { 130, 120, 120 }, { 130, 120, 120 }, { 170, 145, 30 },  { 170, 145, 30 },
    { 100, 90, 60 },   { 100, 90, 60 },   { 80, 55, 35 },    { 85, 60, 38 },    { 85, 60, 38 },
    { 75, 55, 35 },    { 55, 40, 25 },    { 120, 100, 40 },  { 120, 100, 40 },  { 180, 80, 20 },
    { 90, 60, 80 },    { 70, 50, 90 },    { 200, 170, 60 },  { 130, 60, 60 },   { 50, 110, 180 },
    { 55, 100, 155 },  { 110, 75, 40 },   { 110, 75, 40 },   { 90, 70, 45 },    { 90, 70, 45 },
    { 130, 100, 50 },  { 80, 80, 80 },    { 100, 80, 50 },   { 200, 170, 60 },  { 130, 125, 120 },
    { 100, 80, 50 },   { 30, 80, 25 },    { 25, 65, 35 },    { 50, 45, 40 },    { 40, 110, 40 },
    { 200, 220, 230 }, { 35, 100, 30 },   { 25, 75, 25 },    { 80, 140, 50 },   { 90, 85, 80 },
    { 75, 70, 65 },    { 180, 50, 50 },   { 175, 165, 80 },  { 85, 170, 65 },   { 50, 130, 42 },
    { 130, 145, 60 },  { 95, 175, 70 },   { 60, 100, 55 },   { 70, 140, 58 },   { 55, 125, 50 },
    { 105, 80, 45 },   { 255, 220, 40 },  { 255, 220, 40 },  { 51, 51, 51 },    { 15, 15, 15 },
} };

std::optional<std::string> load_floor_file(const std::string& name) {
    return engine::files::read_text("res://data/maps/" + name);
}

// One of the three files is enough. Only existence is tested, so a floor can pass here and still
// give an empty grid when read.
bool floor_has_file(int f) {
    for (const std::string& name : { floor_mini_file(f), floor_map_file(f), floor_text_file(f) })
        if (engine::files::exists("res://data/maps/" + name)) return true;
    return false;
}

} // namespace

MiniMap::MiniMap()
    : Control("MiniMap") {
    set_mouse_filter(engine::MouseFilter::Ignore);
}

MiniMap::Rgb MiniMap::tile_color(int id) {
    // Ids 0 to 119 index the table; -1 and 120 both fall to DEFAULT_COLOR. Negatives have to be
    // caught before the cast to size_t, which would make them huge.
    if (id < 0 || id >= int(COLORS.size())) return DEFAULT_COLOR;
    return COLORS[size_t(id)];
}

void MiniMap::enter_tree() {
    Events& ev = events();
    ev.minimap_floor_changed.connect(*this, [this](int floor) { _on_floor_changed(floor); });
    ev.minimap_loaded.connect(*this,
                              [this](const engine::Record& m, int w, int h) { _on_map_loaded(m, w, h); });
}

TileGrid MiniMap::_read_floor_data_mini(int f) {
    auto text = load_floor_file(floor_mini_file(f));
    return text ? parse_floor_mini(*text) : TileGrid {};
}

TileGrid MiniMap::_read_floor_data(int f) { return read_floor(f, load_floor_file); }

// The width follows w, while the height is cut to the grid's rows: w 4 and h 10 over 3 rows give a
// 4 by 3 image from 36 bytes. Tiles are asked for with T_VOID as the fallback, since w may differ
// from the grid's own width.
engine::Image MiniMap::bake_image(const TileGrid& grid, int w, int h) {
    if (w <= 0 || h <= 0 || grid.empty()) return {};
    const int rows = std::min(h, grid.h);
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(w) * size_t(rows) * 3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = tile_color(grid.at(x, y, T_VOID));
            rgb.insert(rgb.end(), { c.r, c.g, c.b });
        }
    return engine::Image::from_rgb(w, rows, rgb);
}

engine::TextureRef MiniMap::_bake_image_from_data_s(const TileGrid& grid, int w, int h) {
    engine::Image img = bake_image(grid, w, h);
    return img.empty() ? nullptr : engine::texture_from_image(std::move(img));
}

// Widens the range of known floors and the largest sizes, never narrows them. The range starts at
// 0 and 0, so floors 2 and then -1 leave it at -1 to 2.
void MiniMap::_register_floor_dims(int f, int w, int h) {
    _floor_map_dims[f] = { w, h };
    _min_known_floor = std::min(_min_known_floor, f);
    _max_known_floor = std::max(_max_known_floor, f);
    _max_ref_w = std::max(_max_ref_w, w);
    _max_ref_h = std::max(_max_ref_h, h);
}

// A floor without an image or size gives a null texture and 0 by 0, so nothing of the floor shown
// before remains.
void MiniMap::show_floor(int f) {
    auto t = _floor_textures.find(f);
    _map_texture = t == _floor_textures.end() ? nullptr : t->second;
    auto d = _floor_map_dims.find(f);
    _map_width = d == _floor_map_dims.end() ? 0 : d->second.x;
    _map_height = d == _floor_map_dims.end() ? 0 : d->second.y;
}

void MiniMap::_on_floor_changed(int floor) {
    _current_floor = _viewed_floor = floor;
    _in_world_mode = true;
    // Moving between floors already baked costs no reading. The done signal is still raised, so a
    // listener waiting for the preload is released on this path too.
    if (_floors_loaded && _floor_textures.contains(floor)) {
        show_floor(floor);
        events().minimap_preload_done.emit();
        return;
    }
    _floor_textures.clear();
    _floor_map_dims.clear();
    _floors_loaded = false;
    _min_known_floor = _max_known_floor = 0;
    _max_ref_w = _max_ref_h = 0;
    _map_texture = nullptr;
    // Deferred, so the preload begins after the current call has finished; outside the tree none
    // is started.
    if (tree()) tree()->call_deferred(*this, [this] { start_task(_preload_current_floor()); });
}

void MiniMap::_on_map_loaded(const engine::Record& map_data, int w, int h) {
    // A world floor's preload owns the shown texture from its start, so a grid that arrives later
    // is ignored.
    if (_floors_loaded) return;
    TileGridBuilder rows(T_VOID);
    if (map_data.is_array())
        for (const engine::Record& row : map_data) {
            if (!rows.begin_row()) break;
            if (row.is_array())
                for (const engine::Record& v : row)
                    rows.push(engine::rec::clamp_int(engine::rec::as_i(v, 0), INT32_MIN, INT32_MAX));
        }
    _map_data = rows.finish();
    _map_width = w;
    _map_height = h;
    if (w > 0 && h > 0 && !_map_data.empty()) _map_texture = _bake_image_from_data_s(_map_data, w, h);
}

engine::Task MiniMap::_preload_current_floor() {
    Events& ev = events();
    if (_floors_loaded) {
        ev.minimap_preload_done.emit();
        co_return;
    }
    // Set before the first co_await, because other calls can run while the task is suspended and
    // would otherwise see no preload begun.
    _floors_loaded = true;
    // The current floor goes first, so its image is ready before the others, and it is listed even
    // without a file.
    std::vector<int> floors { _current_floor };
    for (int f = FLOOR_FILE_MIN; f <= FLOOR_FILE_MAX; ++f)
        if (f != _current_floor && floor_has_file(f)) floors.push_back(f);
    // Two steps a floor, reading and baking: with 3 floors the reports run 0, 1/6, 2/6 and so on.
    const double total = 2.0 * double(floors.size());
    int step = 0;
    for (int f : floors) {
        const std::string name = floor_preload_name(f);
        ev.minimap_preload_progress.emit(double(step) / total, fmt::sprintf("Lendo %s...", name));
        // Gives up the frame so the text just emitted can be drawn before the blocking read.
        co_await engine::next_frame();
        TileGrid grid = _read_floor_data(f);
        ++step;
        if (grid.empty()) {
            // Counts the skipped baking step as well, so a floor without a grid still advances by
            // two.
            ++step;
            continue;
        }
        // Sizes are registered before show_floor runs, as it reads them from _floor_map_dims.
        _register_floor_dims(f, grid.w, grid.h);
        ev.minimap_preload_progress.emit(double(step) / total, fmt::sprintf("Renderizando %s...", name));
        co_await engine::next_frame();
        _floor_textures[f] = _bake_image_from_data_s(grid, grid.w, grid.h);
        if (f == _current_floor) show_floor(f);
        ++step;
    }
    ev.minimap_preload_progress.emit(1.0, "Carregando...");
    ev.minimap_preload_done.emit();
}

void MiniMap::_load_and_bake_floor(int f) {
    // A null entry counts as not baked, so the floor is tried again. Unlike the preload, this
    // reads and bakes in one go, without progress events.
    if (auto t = _floor_textures.find(f); t != _floor_textures.end() && t->second) return;
    TileGrid grid = _read_floor_data(f);
    if (grid.empty()) return;
    _register_floor_dims(f, grid.w, grid.h);
    _floor_textures[f] = _bake_image_from_data_s(grid, grid.w, grid.h);
    if (f == _current_floor) show_floor(f);
}

} // namespace vandor
