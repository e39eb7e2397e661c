// The world map over the shared floor cache: opening centred, zoom steps that re-centre, panning
// with the right and middle buttons, floor steps and their buttons, hover coordinates, clicks
// that walk and leave it open, floor changes while open, and the game master's names.
#include "client/scenes/kit/outside_text.hpp"
#include "engine/core/utf8.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "maps_fixture.hpp"

#include <filesystem>

using namespace vandor;
using namespace maps_test;

namespace {

// Opens the world map over an entered floor, drives it with pushed input, game events or direct
// probe calls, and compares its pan, zoom, labels and drawn marks with worked values. The helpers
// turn the map's present zoom and pan into canvas points, so a test asks again after a change
// instead of keeping an old point. Effects that arrive late are read after frame(), and the
// recorded marks after draw().
class WorldMap : public MapsFixture {
protected:
    Vec2 canvas_centre(ExpandedMap* m) const { return m->canvas()->size() * 0.5f; }
    // Goes through the draw parameters of the moment, so the result equals canvas_centre() exactly
    // when zoom and pan put the player's tile in the middle.
    Vec2 player_on_canvas(ExpandedMap* m) const {
        return ExpandedMapProbe::calc_draw_params(*m).tile_centre(ExpandedMapProbe::player_pos(*m));
    }
};

} // namespace

TEST_F(WorldMap, OpensCentredAndEveryZoomCentresOnThePlayer) {
    enter(0);
    ExpandedMap* m = open_world_map();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->size().x, 648.0f) << "0.9 of the smaller side";
    // Centred on a 1280 x 720 screen: 0.9 * 720 = 648, then (1280 - 648) / 2 = 316 and (720 - 648)
    // / 2 = 36.
    EXPECT_EQ(m->position(), (Vec2 { 316, 36 }));
    EXPECT_EQ(m->floor_label()->text(), "Superfície");
    EXPECT_EQ(ExpandedMapProbe::player_pos(*m), (Vec2i { 40, 30 }));
    const map_view::Params p = ExpandedMapProbe::calc_draw_params(*m);
    // Column 32 is the middle of the 64 columns, while the player stands in column 40, so opening
    // on the player would fail here.
    EXPECT_NEAR(p.ox + p.cell * 32, canvas_centre(m).x, 0.01f) << "the map, not the player, in the middle";

    ExpandedMapProbe::zoom_step(*m, ExpandedMap::ZOOM_STEP);
    EXPECT_NEAR(ExpandedMapProbe::zoom(*m), 1.3, 1e-9);
    EXPECT_NEAR(player_on_canvas(m).x, canvas_centre(m).x, 0.01f);
    EXPECT_NEAR(player_on_canvas(m).y, canvas_centre(m).y, 0.01f);
    ExpandedMapProbe::pan_offset(*m) = { 50, 50 };
    // From 1.3 the steps give 1.0, 0.7 and 0.5: the last would reach 0.4 and is cut to the lower
    // bound.
    for (int i = 0; i < 3; ++i)
        ExpandedMapProbe::zoom_step(*m, -ExpandedMap::ZOOM_STEP);
    EXPECT_NEAR(ExpandedMapProbe::zoom(*m), 0.5, 1e-9);
    // A pan that no centring would produce, so a re-centre at the bound would show.
    ExpandedMapProbe::pan_offset(*m) = { 50, 50 };
    ExpandedMapProbe::zoom_step(*m, -ExpandedMap::ZOOM_STEP);
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), (Vec2 { 50, 50 }))
        << "a press at a bound changes nothing and does not re-centre";
    // Steps count from the cut value: 0.5 + 0.3 = 0.8, not back to the earlier 0.7.
    ExpandedMapProbe::zoom_step(*m, ExpandedMap::ZOOM_STEP);
    EXPECT_NEAR(ExpandedMapProbe::zoom(*m), 0.8, 1e-9);
    // More steps than needed: 64 of them already take 0.8 to 20, and the rest must leave it there.
    for (int i = 0; i < 100; ++i)
        ExpandedMapProbe::zoom_step(*m, ExpandedMap::ZOOM_STEP);
    EXPECT_DOUBLE_EQ(ExpandedMapProbe::zoom(*m), 20.0);

    // The wheel zooms too; at 20 the grid lines of 8 px cells and more are drawn.
    push(InputEvent::mouse_wheel(m->canvas()->screen_transform().xform(canvas_centre(m)), { 0, -1 }));
    // One wheel notch is one zoom step, taken from the upper bound: 20 - 0.3.
    EXPECT_NEAR(ExpandedMapProbe::zoom(*m), 19.7, 1e-9);
    draw();
}

TEST_F(WorldMap, TheRightAndMiddleButtonsPanTheLeftWalksAndLeavesItOpen) {
    listen_to_clicks();
    enter(0);
    ExpandedMap* m = open_world_map();
    const Vec2 start = m->canvas()->screen_transform().xform(canvas_centre(m));
    for (MouseButton b : { MouseButton::Right, MouseButton::Middle }) {
        // Cleared for each button, or the second drag would start from the 40, 10 left by the
        // first.
        ExpandedMapProbe::pan_offset(*m) = {};
        push(InputEvent::mouse_motion(start));
        push(InputEvent::mouse_button(start, b, true));
        push(InputEvent::mouse_motion(start + Vec2 { 30, -20 }));
        push(InputEvent::mouse_motion(start + Vec2 { 40, 10 }));
        push(InputEvent::mouse_button(start + Vec2 { 40, 10 }, b, false));
        push(InputEvent::mouse_motion(start + Vec2 { 90, 90 }));
        // The pan is the sum of the moves made while the button was down, (30, -20) then (10, 30).
        // The move to 90, 90 came after the release and must add nothing.
        EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), (Vec2 { 40, 10 }));
    }
    ExpandedMapProbe::pan_offset(*m) = {};
    push(InputEvent::mouse_button(start, MouseButton::Left, true));
    push(InputEvent::mouse_motion(start + Vec2 { 30, 30 }));
    push(InputEvent::mouse_button(start + Vec2 { 30, 30 }, MouseButton::Left, false));
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), Vec2 {}) << "the left button never drags";
    ASSERT_EQ(clicked.size(), 1u);
    // The walk goes to the tile under the press, not under the release 30 px further on. The
    // screen point is taken back to canvas coordinates first, since tile_at() expects those;
    // dereferencing its result needs a point on the map.
    EXPECT_EQ(clicked[0], *m->tile_at(m->canvas()->screen_transform().affine_inverse().xform(start)));

    clicked.clear();
    EXPECT_TRUE(left_press(on_world_map(m, { 5, 6 })));
    EXPECT_EQ(clicked, (std::vector<Vec2i> { { 5, 6 } }));
    EXPECT_EQ(ui()->world_map(), m) << "the map stays open";

    // Hover coordinates: the tile under the pointer, gone off the map, kept off the canvas.
    push(InputEvent::mouse_motion(on_world_map(m, { 7, 9 })));
    EXPECT_EQ(m->hover_label(), "W(7, 9)");
    auto* footer = m->find_child_as<engine::Control>("Footer", true);
    ASSERT_NE(footer, nullptr);
    push(InputEvent::mouse_motion(footer->screen_transform().xform(footer->size() * 0.5f))); // off the canvas
    EXPECT_EQ(m->hover_label(), "W(7, 9)");
    // The map has 48 rows, so p.oy + p.cell * 48 is its bottom edge, and 5 px below that is still
    // canvas but no tile. This empties the label, whereas leaving the canvas kept it.
    const map_view::Params p = ExpandedMapProbe::calc_draw_params(*m);
    push(InputEvent::mouse_motion(
        m->canvas()->screen_transform().xform({ p.ox + 5, p.oy + p.cell * 48 + 5 })));
    EXPECT_EQ(m->hover_label(), "");

    // The close button: the map goes.
    left_press(m->close_button()->screen_transform().xform(m->close_button()->size() * 0.5f));
    frame();
    EXPECT_EQ(ui()->world_map(), nullptr);
}

TEST_F(WorldMap, AFingerWalksOnATapAndDragsTheMapOtherwise) {
    listen_to_clicks();
    enter(0);
    ExpandedMap* m = open_world_map();
    const Vec2 at = on_world_map(m, { 5, 6 });
    push(InputEvent::touch(at, 0, true));
    // Unlike the left mouse button, a finger cannot walk when it goes down: the same touch may
    // still become a drag.
    EXPECT_TRUE(clicked.empty()) << "not at the press";
    push(InputEvent::touch(at, 0, false));
    frame();
    EXPECT_EQ(clicked, (std::vector<Vec2i> { { 5, 6 } }));
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), Vec2 {});

    clicked.clear();
    // The offset is about 3.6 px, against about 41 px in the drag below; the limit between tap and
    // drag lies somewhere between the two.
    finger(at, at + Vec2 { 3, -2 }); // a tremble is still a tap, and moves nothing
    EXPECT_EQ(clicked, (std::vector<Vec2i> { { 5, 6 } }));
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), Vec2 {});

    clicked.clear();
    finger(at, at + Vec2 { 40, 10 });
    EXPECT_TRUE(clicked.empty()) << "a drag walks nowhere";
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), (Vec2 { 40, 10 })) << "the map follows the finger";
    EXPECT_EQ(ui()->world_map(), m);
}

TEST_F(WorldMap, FloorStepsButtonsAndAFloorChangeWhileOpen) {
    enter(0);
    ExpandedMap* m = open_world_map();
    EXPECT_TRUE(m->floor_up_button()->visible());
    EXPECT_TRUE(m->floor_down_button()->visible());
    ExpandedMapProbe::change_floor(*m, 1);
    EXPECT_EQ(ExpandedMapProbe::viewed_floor(*m), 1);
    EXPECT_EQ(m->floor_label()->text(), "Andar 1");
    EXPECT_FALSE(m->floor_up_button()->visible()) << "the top of the range";
    // A step past the last floor is ignored, so the viewed floor stays inside the range of -2 to
    // 1.
    ExpandedMapProbe::change_floor(*m, 1);
    EXPECT_EQ(ExpandedMapProbe::viewed_floor(*m), 1);
    // Zooming on another floor centres the map, not the player.
    ExpandedMapProbe::zoom_step(*m, ExpandedMap::ZOOM_STEP);
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), Vec2 {});
    ExpandedMapProbe::change_floor(*m, -1);
    ExpandedMapProbe::change_floor(*m, -1);
    ExpandedMapProbe::change_floor(*m, -1);
    EXPECT_EQ(ExpandedMapProbe::viewed_floor(*m), -2);
    EXPECT_EQ(m->floor_label()->text(), "Subterrâneo -2");
    EXPECT_FALSE(m->floor_down_button()->visible());

    // A floor change moves it to the new floor and centres it on the player after the frame.
    events().minimap_walk_target.emit(Vec2i { 3, 3 });
    world->transition_floor(-1, 10, 12);
    world->player()->set_grid_pos({ 10, 12 }, true);
    // The floor switches at once but the pan is still zero, because the player's tile is set after
    // the transition. Centring inside the transition would use the tile from the old floor.
    EXPECT_EQ(ExpandedMapProbe::viewed_floor(*m), -1);
    EXPECT_EQ(ExpandedMapProbe::pan_offset(*m), Vec2 {});
    frame();
    EXPECT_NEAR(player_on_canvas(m).x, canvas_centre(m).x, 0.01f);
    draw();
    // The target was sent before the floor change and is still drawn after it.
    EXPECT_EQ(m->last_marks().target, (Vec2i { 3, 3 }));
    EXPECT_EQ(m->last_marks().stairs, (std::vector<Vec2i> { { 5, 5 } }));

    // A world map opened now shows no walk target until the next one.
    engine::NodeRef<ExpandedMap> first(m);
    events().toggle_world_map.emit();
    frame();
    EXPECT_FALSE(first) << "the toggle closes the open map";
    ExpandedMap* again = open_world_map();
    ASSERT_NE(again, nullptr);
    // It opens on the player's floor, which is now -1, not on the surface.
    EXPECT_EQ(ExpandedMapProbe::viewed_floor(*again), -1);
    draw();
    EXPECT_FALSE(again->last_marks().target);
}

TEST_F(WorldMap, OneFloorInRangeHidesBothButtons) {
    // These hold floors -1, -2 and 1, and go before the world is entered, leaving floor 0 alone in
    // the range.
    for (const char* f : { "world_floor-1_mini.json", "world_floor-2.txt", "world_floor1_map.json" })
        std::filesystem::remove(content() / "data" / "maps" / f);
    enter(0);
    ExpandedMap* m = open_world_map();
    EXPECT_FALSE(m->floor_up_button()->visible());
    EXPECT_FALSE(m->floor_down_button()->visible());
}

TEST_F(WorldMap, AGameMastersPlayersWithTheirNames) {
    enter(0);
    world->player()->is_gm = true;
    Record list = Record::array();
    list.push_back(
        Record { { "id", 30 }, { "name", "[b]Zé[/b]\n" + std::string(80, 'x') }, { "x", 41 }, { "y", 30 } });
    list.push_back(Record { { "id", 31 }, { "name", "Off" }, { "x", 42 }, { "y", 30 }, { "online", false } });
    // With the two above this makes 402 records, enough to run into the limit on marks.
    for (int i = 0; i < 400; ++i)
        list.push_back(Record { { "id", 100 + i }, { "x", i % 64 }, { "y", 2 } });
    events().gm_players = list;
    ExpandedMap* m = open_world_map();
    draw();
    ASSERT_EQ(m->last_marks().gms.size(), map_view::MAX_GM_MARKS);
    const std::string& name = m->last_marks().gms[0].name;
    // substr() counts bytes: the "é" takes two in UTF-8, which makes these nine characters ten
    // bytes long.
    EXPECT_EQ(name.substr(0, 10), "[b]Zé[/b]") << "plain text as it came";
    EXPECT_EQ(name.find('\n'), std::string::npos);
    // The length is in characters, not bytes; without the line break the name had 89, so it was
    // cut.
    EXPECT_EQ(engine::utf8::length(name), MAX_SHOWN_NAME);
    // The player list stays filled, so the marks must depend on the player's status at the time of
    // drawing.
    world->player()->is_gm = false;
    draw();
    EXPECT_TRUE(m->last_marks().gms.empty());
}
