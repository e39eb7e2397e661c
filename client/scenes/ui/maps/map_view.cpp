/*
 * Holds the geometry, mark gathering and drawing that a tile map view needs, with a Style for each
 * of two maps. A caller gets a cell size from the area and a reference size, places the map with
 * centred, and passes the resulting Params to the image, hit test and mark functions so that they
 * agree. gather fills a Marks from the scene tree, the game data and the events state, and
 * draw_marks paints it without looking anything up in the world. The tree walk behind gather is
 * cached per thread and repeated when the node structure changes, while positions are read afresh
 * at each call.
 */
#include "client/scenes/ui/maps/map_view.hpp"

#include "client/scenes/kit/outside_text.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "engine/core/node_stamp.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/gui_root.hpp"

#include <climits>
#include <cmath>
#include <fmt/printf.h>
#include <numbers>

namespace vandor::map_view {

namespace rec = engine::rec;
using engine::Color;
using engine::Rect2;

namespace {

constexpr Color STAIR_COLOR { 1.0f, 0.85f, 0.0f, 0.55f };
constexpr Color EXIT_COLOR { 1.0f, 0.85f, 0.0f, 0.75f };
constexpr Color MONSTER_COLOR { 1.0f, 0.15f, 0.15f };
constexpr Color COMPANION_COLOR { 0.0f, 1.0f, 0.5f };
constexpr Color NPC_COLOR { 0.2f, 0.8f, 1.0f };
constexpr Color PLAYER_COLOR { 1, 1, 1 };
constexpr Color PLAYER_BACKING { 0, 0, 0, 0.6f };
constexpr Color TARGET_COLOR { 1, 1, 0 };
constexpr Color HALO_COLOR { 0, 0, 0, 0.85f };
constexpr Color GM_COLOR { 1.0f, 0.55f, 0.1f };
constexpr Color GM_NAME_COLOR { 1.0f, 0.78f, 0.45f };
constexpr Color GM_NAME_OUTLINE { 0, 0, 0, 0.9f };
constexpr Color PARTY_COLOR { 0.78f, 0.32f, 1.0f };
constexpr int GM_NAME_SIZE = 10;

// A square of side d centred on a point, when it touches the area.
void square(engine::Canvas& canvas, Vec2 centre, float d, Color c, Vec2 area) {
    const Rect2 r { centre.x - d * 0.5f, centre.y - d * 0.5f, d, d };
    if (r.end().x < 0 || r.end().y < 0 || r.position.x > area.x || r.position.y > area.y) return;
    canvas.draw_rect(r, c);
}

bool outside(Vec2 centre, float reach, Vec2 area) {
    return centre.x + reach < 0 || centre.y + reach < 0 || centre.x - reach > area.x ||
           centre.y - reach > area.y;
}

// One entry of the party or of the game masters' list that a map shows on the viewed floor:
// another character, online, on that floor.
bool shown_person(const engine::Record& e, int own_id, int floor) {
    // The defaults decide for incomplete entries: no id means not shown, no floor counts as floor
    // 0, and no online field counts as online.
    const int id = rec::whole(rec::i(e, "id", 0));
    return id > 0 && id != own_id && rec::whole(rec::i(e, "floor", 0)) == floor && rec::b(e, "online", true);
}

Vec2i person_tile(const engine::Record& e) {
    return { rec::whole(rec::i(e, "x", 0)), rec::whole(rec::i(e, "y", 0)) };
}

} // namespace

// The values are positional and must follow the field order of Style. In draw_marks the _k fields
// scale with the cell and the _min fields are the smallest size in pixels.
const Style MINIMAP_STYLE { 1.8f, 3.0f, 1.0f, 2.0f, 1.0f, 4.0f, false, 2.0f, 1.0f,
                            0.9f, 4.0f, 1.1f, 6.0f, 1.0f, 28,   1.2f,  false };
const Style WORLD_MAP_STYLE { 1.8f, 4.5f, 0.7f, 3.0f, 0.9f, 5.0f, true, 3.0f, 2.0f,
                              0.9f, 6.0f, 1.0f, 8.0f, 1.5f, 32,   1.6f, true };

// On the player's floor each side takes the larger value on its own, so floors up to the largest
// size share one scale: 50 by 300 with a largest of 200 by 150 gives 200 by 300.
Vec2i reference_size(bool viewing_current, Vec2i drawn, Vec2i largest) {
    if (!viewing_current) return drawn;
    return { std::max(drawn.x, largest.x), std::max(drawn.y, largest.y) };
}

// The smaller ratio wins, so at zoom 1 the whole reference fits: an area of 600 by 400 for 100 by
// 100 tiles gives 4 px. A side of 0 uses the fixed cell instead of dividing by zero.
float cell_size(Vec2 area, Vec2i reference, float zoom) {
    const float cx = reference.x > 0 ? area.x / float(reference.x) : CELL_WITHOUT_REFERENCE;
    const float cy = reference.y > 0 ? area.y / float(reference.y) : CELL_WITHOUT_REFERENCE;
    return std::min(cx, cy) * zoom;
}

// A map larger than the area gets a negative origin and overhangs both sides equally: 80 tiles of
// 2 px in 100 px start at -30.
Params centred(Vec2 area, Vec2i map_size, float cell) {
    return { cell, (area.x - cell * float(map_size.x)) * 0.5f, (area.y - cell * float(map_size.y)) * 0.5f };
}

void Tap::moved(int finger, Vec2 at) {
    // Moving past the slop ends the tap for good; bringing the finger back does not revive it.
    // Other fingers have no effect.
    if (finger == _finger && at.distance_to(_at) >= engine::GuiRoot::TOUCH_SCROLL_SLOP) _finger = -1;
}

bool Tap::released(int finger) {
    // -1 means that no tap is pending, so a release numbered -1 must not match it. A tap is
    // reported once, because the finger is cleared below.
    if (finger != _finger || _finger < 0) return false;
    _finger = -1;
    return true;
}

std::optional<Vec2i> tile_at(Vec2 point, const Params& p, Vec2i map_size) {
    if (!(p.cell > 0)) return std::nullopt;
    const double fx = std::trunc(double(point.x - p.ox) / double(p.cell));
    const double fy = std::trunc(double(point.y - p.oy) / double(p.cell));
    // Tested before the cast, since converting a value outside the range of int is undefined; the
    // negated form also turns away NaN. With ox 150 and cell 3, x 165 is column 5.
    if (!(fx >= 0 && fy >= 0 && fx < double(map_size.x) && fy < double(map_size.y))) return std::nullopt;
    return Vec2i { int(fx), int(fy) };
}

Region visible_region(const Params& p, Vec2 area, Vec2i image_size) {
    if (!(p.cell > 0)) return {};
    // The clamp keeps the cast within int. The upper bounds are exclusive, hence the + 1 in last:
    // with an origin of -30, cells of 8 px and an extent of 100, first gives 3 and last gives 17,
    // so columns 3 to 16 are drawn.
    auto first = [&](float o) { return int(std::clamp(std::trunc(-o / p.cell), -1e9f, 1e9f)); };
    auto last = [&](float o, float extent) {
        return int(std::clamp(std::trunc((extent - o) / p.cell), -1e9f, 1e9f)) + 1;
    };
    Region r;
    r.x0 = std::max(0, first(p.ox));
    r.x1 = std::min(image_size.x, last(p.ox, area.x));
    r.y0 = std::max(0, first(p.oy));
    r.y1 = std::min(image_size.y, last(p.oy, area.y));
    return r;
}

void draw_image(engine::Canvas& canvas, const engine::TextureRef& image, const Params& p, Vec2 area) {
    if (!image) return;
    const Vec2 size = image->size();
    const Region r = visible_region(p, area, { int(size.x), int(size.y) });
    if (r.empty()) return;
    // Starts at the first visible tile's true origin, which may lie a little outside the area, so
    // a tile cut by the edge keeps its place and size.
    const Vec2 at = p.tile_origin({ r.x0, r.y0 });
    const Rect2 dest { at.x, at.y, float(r.x1 - r.x0) * p.cell, float(r.y1 - r.y0) * p.cell };
    const Rect2 src { float(r.x0), float(r.y0), float(r.x1 - r.x0), float(r.y1 - r.y0) };
    // Nearest keeps the enlarged pixels as sharp squares. The filter is canvas state, so it is
    // reset after the draw.
    canvas.set_texture_filter(engine::TextureFilter::Nearest);
    canvas.draw_texture_region(image, dest, src);
    canvas.set_texture_filter(std::nullopt);
}

std::string minimap_floor_name(int floor) {
    // Only here does floor -1 go without a number; the world map writes "Subterrâneo -1".
    if (floor == -1) return "Subterrâneo";
    if (floor < -1) return fmt::sprintf("Subterrâneo %d", floor);
    if (floor == 0) return "Superfície";
    if (floor == 1) return "1º Andar";
    return fmt::sprintf("Andar %d", floor);
}

std::string world_map_floor_name(int floor) {
    if (floor == 0) return "Superfície";
    if (floor < 0) return fmt::sprintf("Subterrâneo %d", floor);
    return fmt::sprintf("Andar %d", floor);
}

double stepped_zoom(double zoom, double delta, double lo, double hi) {
    return std::clamp(zoom + delta, lo, hi);
}

namespace {

// The units on the map in one walk of the tree, which holds thousands of nodes (a walk per group
// was most of the map's draw): monsters, companions and NPCs in tree order (`units`), and the
// first node of the group "player" (`want_player`).
enum class UnitKind : uint8_t { Monster, Companion, Npc };
// Either enemy or npc is set, as kind tells. The pointers own nothing and hold only while the node
// structure stamp is unchanged.
struct FoundUnit {
    const Enemy* enemy; // monsters and companions
    const NPC* npc;
    UnitKind kind;
};

// Visits a node before its children, so player ends up as the first match in tree order. A node in
// several of the groups is added once for each, and one of the wrong class is passed over by the
// cast.
void find_units(engine::Node& n, bool units, bool want_player, std::vector<FoundUnit>& out,
                engine::Node*& player) {
    for (const std::string& g : n.groups()) {
        if (units && g == "enemies") {
            if (auto* e = dynamic_cast<Enemy*>(&n)) out.push_back({ e, nullptr, UnitKind::Monster });
        } else if (units && g == "companions") {
            if (auto* e = dynamic_cast<Enemy*>(&n)) out.push_back({ e, nullptr, UnitKind::Companion });
        } else if (units && g == "interactables") {
            if (auto* npc = dynamic_cast<NPC*>(&n)) out.push_back({ nullptr, npc, UnitKind::Npc });
        } else if (want_player && !player && g == "player") {
            player = &n;
        }
    }
    // Nodes lie scattered in memory and the walk waits on each one's groups: those of the
    // siblings a few ahead are asked for while this one's subtree is walked.
    constexpr size_t AHEAD = 3;
    const auto& kids = n.children();
    for (size_t i = 0; i < kids.size(); ++i) {
        // When only the player is wanted, the walk stops once it is found; with units it has to
        // cover the whole tree.
        if (!units && (!want_player || player)) return;
        if (i + AHEAD < kids.size()) {
            __builtin_prefetch(&kids[i + AHEAD]->groups());
            __builtin_prefetch(&kids[i + AHEAD]->children());
        }
        find_units(*kids[i], units, want_player, out, player);
    }
}

// What a walk found, kept while no node anywhere has changed its place or groups since
// (engine::node_structure_stamp): the units' places are read from them each frame, the walk
// made again only when the tree changed. One per kind of search (the minimap's, the big map's).
struct UnitSearch {
    const engine::SceneTree* tree { nullptr };
    const engine::Node* root { nullptr };
    uint64_t stamp { 0 };
    bool units { false }, want_player { false };
    std::vector<FoundUnit> found;
    engine::Node* player { nullptr };
};

// Each pair of flags has its own slot, units without player being slot 2, so searches of different
// kinds do not overwrite each other. Callers with the same flags share the result. The slots are
// per thread and need no lock. The reference shows new contents after a later call with the same
// flags has walked again, so use it at once.
const UnitSearch& search_units(engine::SceneTree& tree, bool units, bool want_player) {
    static thread_local UnitSearch searches[4];
    UnitSearch& s = searches[(units ? 2 : 0) + (want_player ? 1 : 0)];
    const uint64_t stamp = engine::node_structure_stamp();
    if (s.tree == &tree && s.root == &tree.root() && s.stamp == stamp && s.units == units &&
        s.want_player == want_player)
        return s;
    s.tree = &tree;
    s.root = &tree.root();
    s.stamp = stamp;
    s.units = units;
    s.want_player = want_player;
    s.found.clear();
    s.player = nullptr;
    find_units(tree.root(), units, want_player, s.found, s.player);
    return s;
}

} // namespace

void gather(Marks& out, engine::SceneTree* tree, const Scene& scene, bool names) {
    // Everything is cleared first, so the early returns below leave empty lists and not the marks
    // of the previous call.
    out.stairs.clear();
    out.exits.clear();
    out.monsters.clear();
    out.companions.clear();
    out.npcs.clear();
    out.player.reset();
    out.target.reset();
    out.gms.clear();
    out.party.clear();
    if (scene.world_floors)
        for (const WorldConnection& c : game_data().world().connections)
            if (c.entry_floor.value_or(-99) == scene.viewed_floor &&
                (c.kind == "stair_down" || c.kind == "stair_up"))
                out.stairs.push_back({ c.entry_x, c.entry_y });
    if (!tree) return;
    engine::Node* first_player = nullptr;
    if (scene.on_current_floor || scene.world_floors) {
        const UnitSearch& s = search_units(*tree, scene.on_current_floor, scene.world_floors);
        for (const FoundUnit& u : s.found)
            switch (u.kind) {
            case UnitKind::Monster:
                // A companion that is also in the group "enemies" has two entries; this test drops
                // the monster one, so it is marked once.
                if (!u.enemy->is_companion) out.monsters.push_back(u.enemy->grid_pos);
                break;
            case UnitKind::Companion:
                out.companions.push_back(u.enemy->grid_pos);
                break;
            case UnitKind::Npc:
                out.npcs.push_back(u.npc->grid_pos);
                break;
            }
        first_player = s.player;
    }
    if (scene.on_current_floor) {
        if (scene.exits) out.exits = *scene.exits;
        if (scene.player_pos.x >= 0) out.player = scene.player_pos;
        if (scene.target_pos.x >= 0) out.target = scene.target_pos;
    }
    if (!scene.world_floors) return;
    const Events& ev = events();
    const int own_id = NamedValues(*tree).own_character_id();
    auto* player = dynamic_cast<Player*>(first_player);
    if (player && player->is_gm && ev.gm_players.is_array())
        for (const engine::Record& e : ev.gm_players) {
            // The cap counts marks made, not entries read, so people who are skipped use up no
            // place.
            if (out.gms.size() >= MAX_GM_MARKS) break;
            // Party members are left to the party loop below, otherwise they would be marked
            // twice.
            if (!shown_person(e, own_id, scene.viewed_floor) ||
                ev.is_party_member(rec::whole(rec::i(e, "id", 0))))
                continue;
            out.gms.push_back({ person_tile(e), names ? shown_name(rec::s(e, "name")) : std::string() });
        }
    if (ev.in_party())
        for (const engine::Record& m : rec::list(ev.party_state, "members")) {
            if (out.party.size() >= MAX_PARTY_MARKS) break;
            if (shown_person(m, own_id, scene.viewed_floor)) out.party.push_back({ person_tile(m), {} });
        }
}

// Swings between 0 and 1 about every 1257 ms (2π / 0.005), starting from 0.5 at 0 ms.
float party_pulse(uint64_t ms) { return 0.5f + 0.5f * float(std::sin(0.005 * double(ms))); }

void draw_marks(engine::Canvas& canvas, const Marks& marks, const Style& s, const Params& p, Vec2 area,
                float pulse) {
    const float cell = p.cell;
    // The same pattern sizes most marks: they grow with the cell but stay visible when zoomed out.
    // A factor of 0.7 with a minimum of 3 gives 3 px at cell 2 and 7 px at cell 10.
    const float stair = std::max(s.stair_k * cell, s.stair_min);
    for (Vec2i t : marks.stairs)
        square(canvas, p.tile_centre(t), stair, STAIR_COLOR, area);
    for (Vec2i t : marks.exits) {
        const Vec2 at = p.tile_origin(t);
        if (!outside(at + Vec2 { cell, cell } * 0.5f, cell, area))
            canvas.draw_rect({ at.x, at.y, cell, cell }, EXIT_COLOR);
    }
    const float unit = std::max(s.unit_k * cell, s.unit_min);
    for (Vec2i t : marks.monsters)
        square(canvas, p.tile_centre(t), unit, MONSTER_COLOR, area);
    for (Vec2i t : marks.companions)
        square(canvas, p.tile_centre(t), unit, COMPANION_COLOR, area);
    for (Vec2i t : marks.npcs)
        square(canvas, p.tile_centre(t), unit, NPC_COLOR, area);
    if (marks.player) {
        const float d = std::max(s.player_k * cell, s.player_min);
        const Vec2 c = p.tile_centre(*marks.player);
        if (s.player_backing) square(canvas, c, d + 2, PLAYER_BACKING, area);
        square(canvas, c, d, PLAYER_COLOR, area);
    }
    if (marks.target) {
        const float r = std::max(0.6f * cell, s.target_min);
        const Vec2 c = p.tile_centre(*marks.target);
        canvas.draw_line(c + Vec2 { -r, -r }, c + Vec2 { r, r }, TARGET_COLOR, s.target_width);
        canvas.draw_line(c + Vec2 { r, -r }, c + Vec2 { -r, r }, TARGET_COLOR, s.target_width);
    }
    const float gm = std::max(s.gm_k * cell, s.gm_min);
    for (const Marks::Person& g : marks.gms) {
        const Vec2 c = p.tile_centre(g.tile);
        // The reach goes 60 px beyond the disc and its halo, so a person just off the area is
        // still drawn and the name can show at the edge.
        if (outside(c, gm * 0.5f + s.halo + 60, area)) continue;
        canvas.draw_circle(c, gm * 0.5f + s.halo, HALO_COLOR);
        canvas.draw_circle(c, gm * 0.5f, GM_COLOR);
        if (s.gm_names && !g.name.empty()) {
            const engine::Font& font = engine::Font::get(GM_NAME_SIZE);
            const float w = font.measure(g.name).x;
            const float baseline = c.y - gm * 0.5f - 3.0f;
            engine::TextStyle ts;
            ts.outline_size = 3;
            ts.outline_color = GM_NAME_OUTLINE;
            canvas.draw_string(font, { c.x - w * 0.5f, baseline - font.ascent() }, g.name, GM_NAME_COLOR, ts);
        }
    }
    const float pd = std::max(s.party_k * cell, s.party_min);
    // pd is the disc's diameter but ring is a radius: with pd 10 the disc has radius 5 and the
    // ring swings from 8.5 to 14, growing more opaque as it widens.
    const float ring = pd * (0.85f + 0.55f * pulse);
    const Color ring_color { 0.92f, 0.55f, 1.0f, 0.55f + 0.45f * pulse };
    for (const Marks::Person& m : marks.party) {
        const Vec2 c = p.tile_centre(m.tile);
        if (outside(c, ring + s.ring_width, area)) continue;
        canvas.draw_circle(c, pd * 0.5f + s.halo, HALO_COLOR);
        canvas.draw_circle(c, pd * 0.5f, PARTY_COLOR);
        canvas.draw_arc(c, ring, 0.0f, 2.0f * std::numbers::pi_v<float>, s.ring_points, ring_color,
                        s.ring_width);
    }
}

} // namespace vandor::map_view
