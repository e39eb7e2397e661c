#pragma once
// What the minimap and the world map share: how a floor image sits in a control (the cell size
// and the map's top-left corner), which tile a point shows, the part of the image that is on
// screen, the floors' names on the maps, and the marks drawn over the image (stairs, exits,
// monsters, companions, NPCs, the player, the walk target, game masters' players and the party),
// gathered from the live world at every draw.

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Canvas;
class SceneTree;
} // namespace engine

namespace vandor {

namespace map_view {

using engine::Vec2;
using engine::Vec2i;

// The cell size on an axis whose reference size is 0.
constexpr float CELL_WITHOUT_REFERENCE = 4.0f;
// The most party members and game masters' entries a map draws: the lists come from the server.
constexpr size_t MAX_PARTY_MARKS = 16;
constexpr size_t MAX_GM_MARKS = 256;

// Where the map lies in the control: pixels per tile and the top-left corner of tile (0, 0).
struct Params {
    float cell { 1.0f };
    float ox { 0.0f };
    float oy { 0.0f };

    Vec2 tile_origin(Vec2i t) const { return { ox + float(t.x) * cell, oy + float(t.y) * cell }; }
    Vec2 tile_centre(Vec2i t) const {
        return { ox + (float(t.x) + 0.5f) * cell, oy + (float(t.y) + 0.5f) * cell };
    }
};

// The size the scale refers to: on the current floor, per axis the larger of what is drawn and
// the largest floor read (so every floor is drawn at one scale); on another floor its own size.
Vec2i reference_size(bool viewing_current, Vec2i drawn, Vec2i largest);
// The smaller of area ÷ reference per axis (an axis whose reference is 0 counts as 4 px), times
// the zoom.
float cell_size(Vec2 area, Vec2i reference, float zoom);
// The map centred in the area.
Params centred(Vec2 area, Vec2i map_size, float cell);

// A finger's tap on a map: down, then up without moving past the touch scroll slop. A finger
// that moves is scrolling the side panel or dragging the world map, not choosing a tile, so a
// touch walks on the tap's end and never at the press.
class Tap {
public:
    void press(int finger, Vec2 at) {
        _finger = finger;
        _at = at;
    }
    // The finger moved to `at`; past the slop it is no tap any more.
    void moved(int finger, Vec2 at);
    // The finger came up: true when that ends a tap.
    bool released(int finger);
    void cancel() { _finger = -1; }
    bool pending() const { return _finger >= 0; }
    // Where the finger went down.
    Vec2 at() const { return _at; }

private:
    int _finger { -1 };
    Vec2 _at;
};

// The tile under a point of the control: (point − origin) ÷ cell cut toward zero, counting only
// inside the map (so a point less than a cell left of or above the map still gives column or
// row 0).
std::optional<Vec2i> tile_at(Vec2 point, const Params& p, Vec2i map_size);

// The columns x0..x1 and rows y0..y1 (ends excluded) of the image that lie in the area.
struct Region {
    int x0 { 0 }, x1 { 0 }, y0 { 0 }, y1 { 0 };
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
Region visible_region(const Params& p, Vec2 area, Vec2i image_size);
// Draws that region of the image, each pixel cell × cell.
void draw_image(engine::Canvas& canvas, const engine::TextureRef& image, const Params& p, Vec2 area);

// The floor's name in the minimap's label: "Subterrâneo" for -1, "Subterrâneo %d" further down,
// "Superfície", "1º Andar", "Andar %d" above.
std::string minimap_floor_name(int floor);
// The world map's: "Superfície", "Subterrâneo %d" below 0, "Andar %d" above.
std::string world_map_floor_name(int floor);

// Zoom one step from `zoom` by `delta`, held within lo..hi.
double stepped_zoom(double zoom, double delta, double lo, double hi);

// The marks of one draw, gathered from the world, the party and the game masters' list.
struct Marks {
    struct Person {
        Vec2i tile;
        std::string name; // plain text from the server, cut (game masters' entries only)
    };
    std::vector<Vec2i> stairs;
    std::vector<Vec2i> exits;
    std::vector<Vec2i> monsters;
    std::vector<Vec2i> companions;
    std::vector<Vec2i> npcs;
    std::optional<Vec2i> player;
    std::optional<Vec2i> target;
    std::vector<Person> gms;
    std::vector<Person> party;
};

// What is shown: the floor in view, whether it is the player's own, and whether the maps show
// world floors (on a single map only the map's own things are marked: the world's stairs,
// the party and the game masters' list give world floor numbers, which name no place on it).
struct Scene {
    int viewed_floor { 0 };
    bool on_current_floor { true };
    bool world_floors { true };
    Vec2i player_pos { -1, -1 };
    Vec2i target_pos { -1, -1 };
    const std::vector<Vec2i>* exits { nullptr };
};
// Fills `out` (its lists are reused); `names` keeps the game masters' names.
void gather(Marks& out, engine::SceneTree* tree, const Scene& scene, bool names);

// The sizes of the marks, which differ between the two maps; d is each mark's side or diameter.
struct Style {
    float stair_k, stair_min; // d = max(stair_k × cell, stair_min)
    float unit_k, unit_min;   // monsters, companions, NPCs
    float player_k, player_min;
    bool player_backing; // a dark square 2 px larger behind the player
    float target_min;    // the X's arm: max(0.6 × cell, target_min)
    float target_width;
    float gm_k, gm_min;
    float party_k, party_min;
    float halo; // the dark disc around a person is this much larger
    int ring_points;
    float ring_width;
    bool gm_names;
};
extern const Style MINIMAP_STYLE;
extern const Style WORLD_MAP_STYLE;

// The party ring's pulse, 0..1, the same for every member: 0.5 + 0.5 sin(0.005 × ms).
float party_pulse(uint64_t ms);

// Draws the marks in order: stairs, exits, monsters, companions, NPCs, player, walk target,
// game masters' players, party members. Marks that would not touch the area are left out.
void draw_marks(engine::Canvas& canvas, const Marks& marks, const Style& style, const Params& p, Vec2 area,
                float pulse);

} // namespace map_view

} // namespace vandor
