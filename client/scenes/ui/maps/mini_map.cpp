// The minimap's floor images: reading the floor files, baking, the preload on the way into a
// world floor, the cache hit of a floor already baked, a fixed map's own image, and the hand-over
// to the world map. Its view (buttons, drawing, clicks) is in mini_map_view.cpp.
#include "client/scenes/ui/maps/mini_map.hpp"

#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/floor_files.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"

#include <climits>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;

namespace {

std::optional<std::string> load_floor_file(const std::string& name) {
    return engine::files::read_text("res://data/maps/" + name);
}

// Asks only whether one of the floor's three files exists. A floor whose files turn out to give no
// grid still enters the preload list and is dropped there when its grid comes back empty.
bool floor_has_file(int f) {
    for (const std::string& name : { floor_mini_file(f), floor_map_file(f), floor_text_file(f) })
        if (engine::files::exists("res://data/maps/" + name)) return true;
    return false;
}

// Rows of ids as the world hands them over; a short row is padded with `fill`.
TileGrid grid_of_rows(const engine::Record& rows, int fill) {
    TileGridBuilder grid(fill);
    if (rows.is_array())
        for (const engine::Record& row : rows) {
            // The row is begun before its type is looked at, so an entry that is no array still
            // takes up a row and the rows after it keep their y. Reading ends at the first row the
            // builder refuses.
            if (!grid.begin_row()) break;
            if (row.is_array())
                for (const engine::Record& v : row)
                    grid.push(rec::whole(rec::as_i(v, 0)));
        }
    return grid.finish();
}

} // namespace

TileGrid MiniMap::_read_floor_data_mini(int f) {
    auto text = load_floor_file(floor_mini_file(f));
    return text ? parse_floor_mini(*text) : TileGrid {};
}

TileGrid MiniMap::_read_floor_data(int f) { return read_floor(f, load_floor_file); }

// An empty image gives a null texture, so a floor's table entry can exist without a picture; code
// that draws or steps to a floor has to test the pointer and not just the key.
engine::TextureRef MiniMap::_bake_image_from_data_s(const TileGrid& grid, int w, int h) {
    engine::Image img = bake_floor_image(grid, w, h);
    return img.empty() ? nullptr : engine::texture_from_image(std::move(img));
}

void MiniMap::_bake_map_texture() {
    // Decorations and objects may arrive before the grid does: they are kept, nothing is baked,
    // and the bake that follows the grid paints them.
    if (_map_width <= 0 || _map_height <= 0 || _map_data.empty()) return;
    engine::Image img = bake_map_image(_map_data, _map_width, _map_height, _deco_data, _objects);
    _map_texture = img.empty() ? nullptr : engine::texture_from_image(std::move(img));
}

// The known range starts at 0..0, so it includes floor 0 whatever is read: floor 3 alone gives
// 0..3. The reference sizes grow per axis and may come from different floors: 100 × 40 and 60 × 80
// give 100 × 80.
void MiniMap::_register_floor_dims(int f, int w, int h) {
    (*_floor_map_dims)[f] = { w, h };
    _min_known_floor = std::min(_min_known_floor, f);
    _max_known_floor = std::max(_max_known_floor, f);
    _max_ref_w = std::max(_max_ref_w, w);
    _max_ref_h = std::max(_max_ref_h, h);
}

// Changes only the picture and its size, not _viewed_floor, which is the caller's to set. An
// unknown floor leaves no image and size 0 × 0, for which tile_at finds no tile.
void MiniMap::show_floor(int f) {
    auto t = _floor_textures->find(f);
    _map_texture = t == _floor_textures->end() ? nullptr : t->second;
    auto d = _floor_map_dims->find(f);
    _map_width = d == _floor_map_dims->end() ? 0 : d->second.x;
    _map_height = d == _floor_map_dims->end() ? 0 : d->second.y;
}

void MiniMap::_on_floor_changed(int floor) {
    _current_floor = _viewed_floor = floor;
    _in_world_mode = true;
    if (_floors_loaded && _floor_textures->contains(floor)) {
        show_floor(floor);
        events().minimap_preload_done.emit();
    } else {
        // The tables are emptied in place, not replaced, so a world map holding the same pointers
        // sees the old floors go as well.
        _floor_textures->clear();
        _floor_map_dims->clear();
        _floors_loaded = false;
        _min_known_floor = _max_known_floor = 0;
        _max_ref_w = _max_ref_h = 0;
        _map_texture = nullptr;
        _map_width = _map_height = 0;
        // Both would read the same files into the same tables: the newer one alone goes on.
        stop_preload();
        if (tree()) tree()->call_deferred(*this, [this] { start_task(_preload_current_floor()); });
    }
    _update_floor_buttons();
    _sync_expanded_map();
}

void MiniMap::_on_map_loaded(const engine::Record& map_data, int w, int h) {
    // Once the floor files are in charge, the grid sent by the world is ignored; taking it would
    // replace the size and image of the floor being shown.
    if (_floors_loaded) return;
    _map_data = grid_of_rows(map_data, T_VOID);
    _map_width = w;
    _map_height = h;
    if (w <= 0 || h <= 0 || _map_data.empty()) return;
    _bake_map_texture();
    hand_single_map_to_world_map();
}

void MiniMap::_on_deco_loaded(const engine::Record& deco_data) {
    _deco_data = grid_of_rows(deco_data, 0);
    _bake_map_texture();
    hand_single_map_to_world_map();
}

void MiniMap::_on_objects_loaded(const engine::Record& objects) {
    _objects.clear();
    if (objects.is_array()) {
        _objects.reserve(std::min<size_t>(objects.size(), 4096));
        for (const engine::Record& o : objects) {
            // The cap counts the objects kept, so entries of another type do not use it up. The
            // reserve above has the same limit, which keeps a huge list from claiming memory for
            // all its entries.
            if (_objects.size() >= 4096) break;
            if (o.is_object()) _objects.push_back(MapObject::read(o));
        }
    }
    _bake_map_texture();
    // On a world floor nothing was rebaked: this only writes the current floor's entry (without
    // an image when the floor change missed, and the preload fills it in).
    (*_floor_textures)[_current_floor] = _map_texture;
    hand_single_map_to_world_map();
}

void MiniMap::_on_exits_loaded(const engine::Record& exits) {
    _exit_positions.clear();
    if (!exits.is_array()) return;
    for (const engine::Record& e : exits) {
        if (_exit_positions.size() >= 4 * size_t(MAX_GRID_SIDE)) break;
        // An exit comes as [x, y] or as an object with x and y: [12, 7] and {x: 12, y: 7} mark the
        // same tile. Shorter arrays and other types are skipped.
        if (e.is_array() && e.size() >= 2)
            _exit_positions.push_back({ rec::whole(rec::as_i(e[0])), rec::whole(rec::as_i(e[1])) });
        else if (e.is_object())
            _exit_positions.push_back({ rec::whole(rec::i(e, "x")), rec::whole(rec::i(e, "y")) });
    }
}

engine::Task MiniMap::_preload_current_floor() {
    Events& ev = events();
    if (_floors_loaded) {
        ev.minimap_preload_done.emit();
        co_return;
    }
    // Set before the first wait, so a grid that the world sends during the preload is already
    // turned away by _on_map_loaded.
    _floors_loaded = true;
    const uint64_t run = ++_preload_run;
    // The player's floor goes first, without a file check, so its image is ready before the
    // others; the rest follow from the lowest up.
    std::vector<int> floors { _current_floor };
    for (int f = FLOOR_FILE_MIN; f <= FLOOR_FILE_MAX; ++f)
        if (f != _current_floor && floor_has_file(f)) floors.push_back(f);
    // Each floor counts two steps, reading and baking. Three floors make 6 steps: the second floor
    // reports 2/6 when read and 3/6 when baked. A floor without a grid adds both steps at once, so
    // the later fractions still fit.
    const double total = 2.0 * double(floors.size());
    int step = 0;
    for (int f : floors) {
        const std::string name = floor_preload_name(f);
        ev.minimap_preload_progress.emit(double(step) / total, fmt::sprintf("Lendo %s...", name));
        co_await engine::next_frame();
        // A floor change during the wait may have emptied the tables and raised the run number.
        // This older run must then end before it writes to them, and it does so without reporting
        // that it is done.
        if (run != _preload_run) co_return;
        TileGrid grid = _read_floor_data(f);
        ++step;
        if (grid.empty()) {
            ++step;
            continue;
        }
        // The size has to be in the table before show_floor runs, since show_floor takes the width
        // and height from there.
        _register_floor_dims(f, grid.w, grid.h);
        ev.minimap_preload_progress.emit(double(step) / total, fmt::sprintf("Renderizando %s...", name));
        co_await engine::next_frame();
        if (run != _preload_run) co_return;
        (*_floor_textures)[f] = _bake_image_from_data_s(grid, grid.w, grid.h);
        if (f == _current_floor) show_floor(f);
        ++step;
    }
    _update_floor_buttons();
    _sync_expanded_map();
    ev.minimap_preload_progress.emit(1.0, "Carregando...");
    ev.minimap_preload_done.emit();
}

void MiniMap::_load_and_bake_floor(int f) {
    // Only an entry with an image ends the call here; an entry holding none is read and baked
    // again.
    if (auto t = _floor_textures->find(f); t != _floor_textures->end() && t->second) return;
    TileGrid grid = _read_floor_data(f);
    if (grid.empty()) return;
    _register_floor_dims(f, grid.w, grid.h);
    (*_floor_textures)[f] = _bake_image_from_data_s(grid, grid.w, grid.h);
    if (f == _current_floor) show_floor(f);
    _sync_expanded_map();
}

// The two tables are shared, but the sizes, range and current floor are copied, so this must run
// again after a change to any of them.
void MiniMap::_sync_expanded_map() {
    ExpandedMap::floor_textures = _floor_textures;
    ExpandedMap::floor_map_dims = _floor_map_dims;
    ExpandedMap::max_ref_w = _max_ref_w;
    ExpandedMap::max_ref_h = _max_ref_h;
    ExpandedMap::min_known_floor = _min_known_floor;
    ExpandedMap::max_known_floor = _max_known_floor;
    ExpandedMap::current_floor = _current_floor;
    ExpandedMap::world_floors = true;
}

// Runs after the grid, the decorations and the objects alike, because each bake makes a new
// texture and the world map would otherwise keep the one from before.
void MiniMap::hand_single_map_to_world_map() {
    // A fixed map is its own one floor on the world map, not an earlier visit's world floors
    // under this map's marks. Fresh tables: this world's minimap keeps its own.
    if (_in_world_mode || !_map_texture) return;
    ExpandedMap::floor_textures = std::make_shared<FloorTextures>(FloorTextures { { 0, _map_texture } });
    ExpandedMap::floor_map_dims =
        std::make_shared<FloorDims>(FloorDims { { 0, { _map_width, _map_height } } });
    ExpandedMap::max_ref_w = _map_width;
    ExpandedMap::max_ref_h = _map_height;
    ExpandedMap::min_known_floor = ExpandedMap::max_known_floor = 0;
    ExpandedMap::current_floor = 0;
    ExpandedMap::world_floors = false;
}

} // namespace vandor
