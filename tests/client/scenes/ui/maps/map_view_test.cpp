// The pure rules of the maps, the side panel, the party panel and the touch controls: floor-image
// colours and bakes, the view parameters and the point-to-tile rule of both maps, their zoom
// steps and floor names, the buff timer format, the joystick's dead zone, sectors and sizes, the
// class words of the party cards and the names from the server.
#include "client/scenes/kit/outside_text.hpp"
#include "client/scenes/ui/hud/mobile_controls.hpp"
#include "client/scenes/ui/hud/mobile_joystick.hpp"
#include "client/scenes/ui/maps/floor_image.hpp"
#include "client/scenes/ui/maps/map_view.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "engine/core/utf8.hpp"
#include "support/hud_probes.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace vandor;
using engine::Vec2;
using engine::Vec2i;

namespace {

// Calls the rules directly with literal input and compares the results with tables, so no scene is
// needed and no test leaves state for another. Small grids built by rows() are baked into images,
// whose pixels are read back without their alpha byte and compared with packed colours. The map
// tests follow the order a map would use: a reference size gives the cell size, the cell size
// gives the origin, and the origin decides which tile a point hits and which tiles are drawn.
uint32_t rgb_at(const engine::Image& img, int x, int y) { return img.get_pixel_rgba8(x, y) >> 8; }
// Red in the high byte, as rgb_at() leaves it: { 200, 170, 60 } becomes 0xC8AA3C.
uint32_t packed(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// Rows may differ in length; fill is what a cell missing from a short row reads as. Tiles use
// void, while decorations need 0, which leaves the tile under them visible.
TileGrid rows(std::vector<std::vector<int>> r, int fill = T_VOID) {
    TileGridBuilder b(fill);
    for (const auto& row : r) {
        b.begin_row();
        for (int id : row)
            b.push(id);
    }
    return b.finish();
}

} // namespace

TEST(FloorImage, ColoursByIdDecorationAndObject) {
    // The two expected colours differ for ids 0, 2 and 7: they have a tile colour of their own,
    // but as a decoration they give the default.
    struct Case {
        int id;
        Rgb tile, deco;
    };
    // Negative and huge ids, down to INT32_MIN, must fall back to the default colour; they may not
    // be used as an index unchecked.
    const Case cases[] = {
        { 0, { 76, 76, 76 }, DEFAULT_COLOR },
        { 2, { 63, 153, 51 }, DEFAULT_COLOR },
        { 7, { 60, 80, 55 }, DEFAULT_COLOR },
        { 8, { 25, 115, 242 }, { 25, 115, 242 } },
        { 93, { 200, 170, 60 }, { 200, 170, 60 } },
        { 116, { 255, 220, 40 }, { 255, 220, 40 } },
        { 117, { 255, 220, 40 }, { 255, 220, 40 } },
        { 118, DEFAULT_COLOR, DEFAULT_COLOR },
        { 119, VOID_COLOR, VOID_COLOR },
        { 120, DEFAULT_COLOR, DEFAULT_COLOR },
        { 100000, DEFAULT_COLOR, DEFAULT_COLOR },
        { -1, DEFAULT_COLOR, DEFAULT_COLOR },
        { INT32_MIN, DEFAULT_COLOR, DEFAULT_COLOR },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tile_color(c.id), c.tile) << c.id;
        EXPECT_EQ(deco_color(c.id), c.deco) << c.id;
    }
    EXPECT_EQ(object_color("lamp"), (Rgb { 230, 200, 80 }));
    EXPECT_EQ(object_color("door"), (Rgb { 160, 110, 60 }));
    // Names are matched exactly, so "Lamp" with a capital gets the colour of an unknown object.
    for (const char* other : { "chest", "fountain", "", "Lamp" })
        EXPECT_EQ(object_color(other), (Rgb { 200, 200, 200 })) << other;
}

TEST(FloorImage, BakesTilesDecorationsAndObjects) {
    // Uneven rows: the first row gives the width, a short row shows the void colour.
    const TileGrid g = rows({ { 2, 5, 26 }, { 4 } });
    engine::Image img = bake_floor_image(g, g.w, g.h);
    ASSERT_EQ(img.width(), 3);
    ASSERT_EQ(img.height(), 2);
    EXPECT_EQ(rgb_at(img, 0, 0), packed(tile_color(2)));
    EXPECT_EQ(rgb_at(img, 2, 0), packed(tile_color(26)));
    // The second row has a single tile, so column 1 is missing there.
    EXPECT_EQ(rgb_at(img, 1, 1), packed(VOID_COLOR));
    // The height is the smaller of h and the rows; a width past the grid shows void.
    EXPECT_EQ(bake_floor_image(g, 5, 9).height(), 2);
    // Column 4 lies past the three columns of the grid, yet the image is still made 5 wide.
    EXPECT_EQ(rgb_at(bake_floor_image(g, 5, 1), 4, 0), packed(VOID_COLOR));
    // A size of zero or less, or one past the largest side, gives an empty image instead of being
    // cut to fit.
    for (auto [w, h] : { std::pair { 0, 2 }, { 3, 0 }, { -1, 2 }, { MAX_GRID_SIDE + 1, 2 } })
        EXPECT_TRUE(bake_floor_image(g, w, h).empty()) << w << "x" << h;
    EXPECT_TRUE(bake_floor_image(TileGrid {}, 3, 2).empty());

    // A fixed map: decorations over the tiles (0 keeps the tile, 1..7 the default colour), then
    // objects in list order, a later one winning, those outside left out.
    const TileGrid tiles = rows({ { 2, 2, 2 }, { 2, 2, 2 } });
    // Filled with 0, so the cells missing from the second row leave their tiles as they are.
    const TileGrid deco = rows({ { 0, 3, 96 }, { -4 } }, 0);
    std::vector<MapObject> objects(4);
    objects[0].type = "chest", objects[0].x = 0, objects[0].y = 1;
    // On the same tile as the chest, to show which of the two wins.
    objects[1].type = "lamp", objects[1].x = 0, objects[1].y = 1;
    // Column 3 is the first one outside a map 3 wide.
    objects[2].type = "door", objects[2].x = 3, objects[2].y = 0;
    objects[3].type = "door"; // no tile: left out
    img = bake_map_image(tiles, 3, 2, deco, objects);
    EXPECT_EQ(rgb_at(img, 0, 0), packed(tile_color(2)));
    EXPECT_EQ(rgb_at(img, 1, 0), packed(DEFAULT_COLOR));
    // From id 8 up a decoration has the same colour as the tile of that id, so tile_color() serves
    // as the expected value.
    EXPECT_EQ(rgb_at(img, 2, 0), packed(tile_color(96)));
    EXPECT_EQ(rgb_at(img, 0, 1), packed(object_color("lamp")));
    EXPECT_EQ(rgb_at(img, 1, 1), packed(tile_color(2)));
}

TEST(MapView, ParametersAndPointToTileOnBothMaps) {
    // The minimap's control 168 x 120 over a 100 x 50 floor, the largest floor 200 x 100.
    const Vec2 area { 168, 120 };
    struct Case {
        const char* name;
        bool current;
        Vec2i ref;
        float cell;
    };
    // The tighter axis decides: 168 / 200 = 0.84 against 120 / 100 = 1.2, and 168 / 100 = 1.68
    // against 120 / 50 = 2.4.
    const Case cases[] = {
        { "on the current floor: the largest floor's scale", true, { 200, 100 }, 0.84f },
        { "another floor fills the control", false, { 100, 50 }, 1.68f },
    };
    for (const Case& c : cases) {
        const Vec2i ref = map_view::reference_size(c.current, { 100, 50 }, { 200, 100 });
        EXPECT_EQ(ref, c.ref) << c.name;
        EXPECT_FLOAT_EQ(map_view::cell_size(area, ref, 1.0f), c.cell) << c.name;
        EXPECT_FLOAT_EQ(map_view::cell_size(area, ref, 2.0f), c.cell * 2) << c.name;
    }
    // The larger side is taken per axis, so the result may match neither floor: 300 from one and
    // 100 from the other.
    EXPECT_EQ(map_view::reference_size(true, { 300, 20 }, { 200, 100 }), (Vec2i { 300, 100 }));
    // An axis whose reference is 0 counts as 4 px.
    EXPECT_FLOAT_EQ(map_view::cell_size(area, { 0, 0 }, 1.0f), 4.0f);
    // The zero axis offers 4 and the other 120 / 60 = 2, and the smaller is used.
    EXPECT_FLOAT_EQ(map_view::cell_size(area, { 0, 60 }, 1.0f), 2.0f);

    // Half of the space left over on each axis: (168 - 100) / 2 = 34 and (120 - 50) / 2 = 35.
    const map_view::Params p = map_view::centred(area, { 100, 50 }, 1.0f);
    EXPECT_FLOAT_EQ(p.ox, 34.0f);
    EXPECT_FLOAT_EQ(p.oy, 35.0f);
    struct Point {
        Vec2 at;
        std::optional<Vec2i> tile;
    };
    // With cells of 1 px the tile is the point less the origin, cut: 133.9 - 34 = 99.9 gives 99.
    // Cutting toward zero turns -0.5 into tile 0, while -1.1 becomes -1 and falls outside.
    const Point points[] = {
        { { 34.0f, 35.0f }, Vec2i { 0, 0 } }, { { 133.9f, 84.9f }, Vec2i { 99, 49 } },
        { { 134.0f, 40.0f }, std::nullopt },  // past the right edge
        { { 40.0f, 85.0f }, std::nullopt },   // past the bottom edge
        { { 33.5f, 34.5f }, Vec2i { 0, 0 } }, // less than a cell left and above: cut toward zero
        { { 32.9f, 40.0f }, std::nullopt },   // a whole cell left
    };
    for (const Point& pt : points)
        EXPECT_EQ(map_view::tile_at(pt.at, p, { 100, 50 }), pt.tile) << pt.at.x << "," << pt.at.y;

    // Only what lies in the control is drawn.
    const map_view::Params zoomed { 10.0f, -55.0f, -5.0f };
    const map_view::Region r = map_view::visible_region(zoomed, area, { 100, 50 });
    // Starts round down and ends round up, the end not included: 55 / 10 = 5.5 gives 5, (168 + 55)
    // / 10 = 22.3 gives 23, and (120 + 5) / 10 = 12.5 gives 13. Partly visible tiles are thus
    // still drawn.
    EXPECT_EQ((std::array { r.x0, r.x1, r.y0, r.y1 }), (std::array { 5, 23, 0, 13 }));
    // The origin at 500 is right of the 168 px wide control, so nothing is in view.
    EXPECT_TRUE(map_view::visible_region({ 10.0f, 500.0f, 0 }, area, { 100, 50 }).empty());
}

TEST(MapView, ZoomStepsAndBounds) {
    // Feeds each result into the next step, as repeated presses do, so a value cut at a bound is
    // where the next step starts.
    auto walk = [](double from, double step, double lo, double hi, int n) {
        std::vector<double> out;
        double z = from;
        for (int i = 0; i < n; ++i)
            out.push_back(z = map_view::stepped_zoom(z, step, lo, hi));
        return out;
    };
    // Sums of 0.3 are not exact in binary, hence the tolerance. The sizes are compared first
    // because the loop indexes both lists.
    auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 1e-9) return false;
        return true;
    };
    // The world map: 1.3, 1.6, 1.9 up; 0.7 then 0.5 down; from 0.5 up 0.8, 1.1.
    EXPECT_TRUE(near(walk(1.0, 0.3, 0.5, 20.0, 3), { 1.3, 1.6, 1.9 }));
    EXPECT_TRUE(near(walk(1.0, -0.3, 0.5, 20.0, 3), { 0.7, 0.5, 0.5 }));
    EXPECT_TRUE(near(walk(0.5, 0.3, 0.5, 20.0, 2), { 0.8, 1.1 }));
    // 80 steps would reach 25. The bound itself is returned, so an exact comparison holds.
    EXPECT_DOUBLE_EQ(walk(1.0, 0.3, 0.5, 20.0, 80).back(), 20.0);
    // The minimap: quarter steps between 0.25 and 16.
    EXPECT_TRUE(near(walk(1.0, -0.25, 0.25, 16.0, 4), { 0.75, 0.5, 0.25, 0.25 }));
    EXPECT_DOUBLE_EQ(walk(1.0, 0.25, 0.25, 16.0, 100).back(), 16.0);
}

TEST(MapView, FloorNames) {
    struct Case {
        int floor;
        const char* minimap;
        const char* world_map;
    };
    // The two maps word floors -1 and 1 differently and agree on the others listed.
    const Case cases[] = {
        { -3, "Subterrâneo -3", "Subterrâneo -3" },
        { -2, "Subterrâneo -2", "Subterrâneo -2" },
        { -1, "Subterrâneo", "Subterrâneo -1" },
        { 0, "Superfície", "Superfície" },
        { 1, "1º Andar", "Andar 1" },
        { 2, "Andar 2", "Andar 2" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map_view::minimap_floor_name(c.floor), c.minimap);
        EXPECT_EQ(map_view::world_map_floor_name(c.floor), c.world_map);
    }
}

TEST(SidePanelRules, BuffTimerFormat) {
    struct Case {
        const char* type;
        double remaining;
        const char* shown;
    };
    // Ordinary buffs show bare whole seconds, cut and not below 0; the lock and the skulls get
    // units. Smaller parts are dropped: 3690 s is 1h 1m without its 30 s, and two days and five
    // hours show as 2d. For 1e300 the result equals 9e15 s / 86400, so the value is limited before
    // it becomes an integer, a conversion that would otherwise be undefined.
    const Case cases[] = {
        { "haste", 45.9, "45" },           { "shield", 0.4, "0" },
        { "shield", -3.0, "0" },           { "unknown", 12.0, "12" },
        { "pz_lock", 45.9, "45s" },        { "pz_lock", 59.99, "59s" },
        { "skull_white", 60, "1m" },       { "skull_red", 3599, "59m" },
        { "pz_lock", 3600, "1h" },         { "pz_lock", 3690, "1h 1m" },
        { "skull_red", 86399, "23h 59m" }, { "skull_red", 2 * 86400 + 5 * 3600, "2d" },
        { "pz_lock", -1, "0s" },           { "skull_white", 1e300, "104166666666d" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidePanelProbe::format_buff_timer(c.type, c.remaining), c.shown)
            << c.type << " " << c.remaining;
}

TEST(TouchRules, JoystickDeadZoneSectorsAndSizes) {
    // Scale 1: travel 35, so 10 px (0.29) is inside the dead zone and 11 px is not.
    const float r = 35;
    EXPECT_EQ(MobileJoystick::direction_for({ 10, 0 }, r), (Vec2i { 0, 0 }));
    EXPECT_EQ(MobileJoystick::direction_for({ 11, 0 }, r), (Vec2i { 1, 0 }));
    // The offset is 30 px long, 0.86 of the travel, so the dead zone never interferes and the
    // angle alone decides. Positive y points down the screen, so 90 degrees is down.
    auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return MobileJoystick::direction_for({ float(30 * std::cos(a)), float(30 * std::sin(a)) }, r);
    };
    struct Case {
        double degrees;
        Vec2i dir;
    };
    // Eight sectors of 45 degrees, each centred on its direction. A border belongs to the sector
    // further from zero: 22.5 is already diagonal and so is -22.5, while 157.5 is pure left.
    const Case cases[] = {
        { 0, { 1, 0 } },      { 22.4, { 1, 0 } },   { 22.5, { 1, 1 } },   { 45, { 1, 1 } },
        { 90, { 0, 1 } },     { 135, { -1, 1 } },   { 157.5, { -1, 0 } }, { 180, { -1, 0 } },
        { -180, { -1, 0 } },  { -135, { -1, -1 } }, { -90, { 0, -1 } },   { -45, { 1, -1 } },
        { -22.5, { 1, -1 } }, { -22.4, { 1, 0 } },  { 67.5, { 0, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.degrees), c.dir) << c.degrees << "°";
    // Pure left whichever sign the angle has.
    EXPECT_EQ(MobileJoystick::direction_for({ -20, 0.0f }, r), (Vec2i { -1, 0 }));
    // With y at -0.0 the angle of a left push is -180 degrees instead of 180; both ends must give
    // the same direction.
    EXPECT_EQ(MobileJoystick::direction_for({ -20, -0.0f }, r), (Vec2i { -1, 0 }));

    struct Size {
        double scale;
        int joy, stick, attack;
    };
    // Scales are held between 0.8 and 2.0, so 0.5 and 3.0 repeat the rows of the bounds. Sizes are
    // rounded, not cut: 112 * 0.8 = 89.6 gives 90. NaN counts as scale 1, which needs its own
    // check because it passes through a plain clamp.
    const Size sizes[] = {
        { 0.8, 96, 40, 90 }, { 1.0, 120, 50, 112 },  { 2.0, 240, 100, 224 },
        { 0.5, 96, 40, 90 }, { 3.0, 240, 100, 224 }, { std::nan(""), 120, 50, 112 },
    };
    for (const Size& s : sizes) {
        EXPECT_EQ(MobileJoystick::joy_size_for(s.scale), s.joy) << s.scale;
        EXPECT_EQ(MobileJoystick::stick_size_for(s.scale), s.stick) << s.scale;
        EXPECT_EQ(MobileControls::attack_btn_size_for(s.scale), s.attack) << s.scale;
    }
}

TEST(PartyRules, ClassWordsColoursAndServerNames) {
    // A word starts after an underscore or where a capital follows a small letter, so "SORCERER"
    // stays one word. Leading and doubled underscores add no empty words or extra spaces.
    const std::pair<const char*, const char*> words[] = {
        { "knight", "Knight" },
        { "dark_knight", "Dark Knight" },
        { "darkKnight", "Dark Knight" },
        { "SORCERER", "Sorcerer" },
        { "", "" },
        { "__a__b", "A B" },
    };
    for (auto [key, shown] : words)
        EXPECT_EQ(PartyPanel::title_case(key), shown) << key;
    EXPECT_EQ(PartyPanel::class_color("knight"), PartyPanel::class_color("warrior"));
    EXPECT_EQ(PartyPanel::class_color("mage"), (engine::Color { 0.8f, 0.4f, 1.0f }));
    EXPECT_EQ(PartyPanel::class_color("bard"), (engine::Color { 0.75f, 0.75f, 0.8f }));

    EXPECT_EQ(shown_name("Ana"), "Ana");
    EXPECT_EQ(shown_name("[color=red]Ana[/color]"), "[color=red]Ana[/color]") << "plain text, shown as it is";
    // Control characters are removed, not replaced by a space, so the two halves join.
    EXPECT_EQ(shown_name("A\nna\x01"), "Ana");
    EXPECT_EQ(engine::utf8::length(shown_name(std::string(5000, 'x'))), MAX_SHOWN_NAME);
    // Five letters of two bytes each fill the ten bytes compared, so text outside ASCII must come
    // through whole even when the name is cut.
    EXPECT_EQ(shown_name("Ã©çãõ" + std::string(40, 'z')).substr(0, 10), "Ã©çãõ");
}
