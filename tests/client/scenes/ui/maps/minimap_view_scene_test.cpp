// The minimap in a streamed world and on a fixed map: a newer preload stops an older one, a cache
// hit reads no file, a floor file too large gives no image; marks by floor, the walk target, the
// party and a game master's list; clicks, wheel and button zoom, follow mode, floor steps and
// labels; a fixed map's own image handed to the world map.
#include "client/scenes/world/entities/enemy.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/scroll_container.hpp"
#include "maps_fixture.hpp"
#include "support/maps_probes.hpp"

#include <filesystem>
#include <functional>

using namespace vandor;
using namespace maps_test;

namespace {

class MiniMapView : public MapsFixture {
protected:
    std::vector<std::string> labels;
    int done = 0;
    void listen() {
        events().minimap_preload_progress.connect(
            *tree->current_scene(), [this](double, const std::string& l) { labels.push_back(l); });
        events().minimap_preload_done.connect(*tree->current_scene(), [this] { ++done; });
    }
    static Record member(int id, int x, int y, int floor, bool online = true) {
        return Record { { "id", id },       { "name", "M" + std::to_string(id) },
                        { "x", x },         { "y", y },
                        { "floor", floor }, { "online", online } };
    }
};

} // namespace

TEST_F(MiniMapView, ANewerPreloadStopsTheOneStillRunning) {
    listen();
    World* w = build_chunked(0, { 40, 30 });
    frames(3); // the first preload is reading the surface
    ASSERT_FALSE(labels.empty());
    w->transition_floor(5, 1, 1); // no image of floor 5: the tables empty and a new preload starts
    labels.clear();
    frames(14);
    EXPECT_EQ(labels.front(), "Lendo 5º Andar...");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Carregando..."), 1)
        << "the first preload said nothing more";
    EXPECT_EQ(done, 1) << testing::PrintToString(labels);
    MiniMap* mm = minimap();
    EXPECT_EQ(MiniMapProbe::min_known_floor(*mm), -2);
    EXPECT_EQ(MiniMapProbe::max_known_floor(*mm), 1) << "floor 5 has no file";
    for (int f : { -2, -1, 0, 1 })
        EXPECT_NE(MiniMapProbe::floor_textures(*mm)->at(f), nullptr) << f;
    EXPECT_EQ(MiniMapProbe::floor_textures(*mm)->at(5), nullptr)
        << "the objects' entry of a floor without a file";
    EXPECT_EQ(ExpandedMap::floor_textures, MiniMapProbe::floor_textures(*mm))
        << "the world map reads the same table";
}

TEST_F(MiniMapView, ACacheHitReadsNoFileAndAnOversizedFloorGivesNoImage) {
    put("data/maps/world_floor2_mini.json", R"({"w": 8193, "h": 1, "rle": [2, 8193]})");
    std::string wide;
    for (int i = 0; i <= MAX_GRID_SIDE; ++i)
        wide += "2 ";
    put("data/maps/world_floor2.txt", wide + "\n");
    listen();
    World* w = enter(0);
    MiniMap* mm = minimap();
    EXPECT_FALSE(MiniMapProbe::floor_textures(*mm)->contains(2))
        << "a floor over 8192 tiles on a side gives no grid";
    EXPECT_EQ(MiniMapProbe::max_known_floor(*mm), 1);
    const engine::TextureRef below = MiniMapProbe::floor_textures(*mm)->at(-1);
    // The files are gone: a floor already baked needs none of them.
    std::filesystem::remove_all(content() / "data" / "maps");
    labels.clear();
    done = 0;
    w->transition_floor(-1, 3, 3);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(labels.empty());
    EXPECT_EQ(MiniMapProbe::map_texture(*mm), below);
    EXPECT_EQ(MiniMapProbe::viewed_floor(*mm), -1);
}

TEST_F(MiniMapView, MarksByFloor) {
    World* w = enter(0);
    w->spawn_server_monster(
        Record { { "id", 1 }, { "mtype", "rat" }, { "x", 12 }, { "y", 14 }, { "hp", 5 } });
    events().party_state =
        Record { { "leader_id", LOCAL_ID },
                 { "members",
                   Record::array({ member(LOCAL_ID, 40, 30, 0), member(8, 45, 31, 0), member(9, 3, 3, -1),
                                   member(10, 46, 31, 0, false), member(0, 1, 1, 0) }) } };
    w->player()->is_gm = true;
    events().gm_players =
        Record::array({ Record { { "id", 20 }, { "name", "Zeca" }, { "x", 7 }, { "y", 8 }, { "floor", 0 } },
                        Record { { "id", 8 }, { "x", 45 }, { "y", 31 }, { "floor", 0 } }, // in the party
                        Record { { "id", LOCAL_ID }, { "x", 40 }, { "y", 30 } },
                        Record { { "id", 21 }, { "x", 2 }, { "y", 2 }, { "floor", -1 } } });
    events().minimap_walk_target.emit(Vec2i { 44, 33 });
    draw();
    const map_view::Marks& m = minimap()->last_marks();
    EXPECT_EQ(m.stairs, (std::vector<Vec2i> { { 10, 12 } })) << "stairs of this floor, teleports not";
    EXPECT_EQ(m.monsters, (std::vector<Vec2i> { { 12, 14 } }));
    EXPECT_EQ(m.player, (Vec2i { 40, 30 }));
    EXPECT_EQ(m.target, (Vec2i { 44, 33 }));
    ASSERT_EQ(m.party.size(), 1u) << "others, online, on this floor";
    EXPECT_EQ(m.party[0].tile, (Vec2i { 45, 31 }));
    ASSERT_EQ(m.gms.size(), 1u);
    EXPECT_EQ(m.gms[0].tile, (Vec2i { 7, 8 }));

    // Reaching the target clears the X at once.
    events().player_grid_moved.emit(Vec2i { 44, 33 });
    draw();
    EXPECT_FALSE(minimap()->last_marks().target);

    // Floor -1 in view: its party member and game master's entry and its stairs; nothing of the
    // player's own floor.
    MiniMapProbe::change_viewed_floor(*minimap(), -1);
    draw();
    const map_view::Marks& below = minimap()->last_marks();
    EXPECT_EQ(below.stairs, (std::vector<Vec2i> { { 5, 5 } }));
    EXPECT_TRUE(below.monsters.empty());
    EXPECT_FALSE(below.player);
    ASSERT_EQ(below.party.size(), 1u);
    EXPECT_EQ(below.party[0].tile, (Vec2i { 3, 3 }));
    ASSERT_EQ(below.gms.size(), 1u);
    EXPECT_EQ(minimap()->floor_label(), "Subterrâneo");
    MiniMapProbe::change_viewed_floor(*minimap(), -1);
    EXPECT_EQ(minimap()->floor_label(), "Subterrâneo -2") << "not Andar -2";

    // A party list from the server is drawn bounded.
    Record many = Record::array();
    for (int i = 0; i < 500; ++i)
        many.push_back(member(100 + i, i % 60, 5, -2));
    events().party_state = Record { { "members", many } };
    draw();
    EXPECT_EQ(minimap()->last_marks().party.size(), map_view::MAX_PARTY_MARKS);
}

// The unit marks follow the world frame by frame, whether a unit only moved (the nodes found are
// kept while the tree's shape stays the same), came, left, changed its kind or its groups.
TEST_F(MiniMapView, TheUnitMarksFollowTheUnitsFromFrameToFrame) {
    World* w = enter(0);
    using Cells = std::vector<Vec2i>;
    const auto monster = [&](int id, int x, int y) {
        w->spawn_server_monster(
            Record { { "id", id }, { "mtype", "rat" }, { "x", x }, { "y", y }, { "hp", 5 } });
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        Cells monsters, companions;
    };
    const Step steps[] = {
        { "two monsters come",
          [&] { monster(1, 12, 14), monster(2, 20, 21); },
          { { 12, 14 }, { 20, 21 } },
          {} },
        { "nothing changes", [] {}, { { 12, 14 }, { 20, 21 } }, {} },
        { "one steps, as the server reports it",
          [&] { w->move_server_monster(1, 13, 14, "right"); },
          { { 13, 14 }, { 20, 21 } },
          {} },
        { "one is put elsewhere",
          [&] {
              w->get_server_monster(2)->grid_pos = { 25, 26 };
          },
          { { 13, 14 }, { 25, 26 } },
          {} },
        { "one is counted as a companion",
          [&] {
              Enemy* e = w->get_server_monster(1);
              e->is_companion = true;
              e->add_to_group("companions");
          },
          { { 25, 26 } },
          { { 13, 14 } } },
        { "a third comes", [&] { monster(3, 30, 31); }, { { 25, 26 }, { 30, 31 } }, { { 13, 14 } } },
        { "the third moves before the others among its siblings",
          [&] {
              Enemy* e = w->get_server_monster(3);
              e->parent()->move_child(e, 0);
          },
          { { 30, 31 }, { 25, 26 } },
          { { 13, 14 } } },
        { "the third leaves the monsters' group",
          [&] { w->get_server_monster(3)->remove_from_group("enemies"); },
          { { 25, 26 } },
          { { 13, 14 } } },
        { "the second goes", [&] { w->remove_server_monster(2); }, {}, { { 13, 14 } } },
    };
    for (const Step& st : steps) {
        st.change();
        draw();
        const map_view::Marks& m = minimap()->last_marks();
        EXPECT_EQ(m.monsters, st.monsters) << st.what;
        EXPECT_EQ(m.companions, st.companions) << st.what;
    }
}

TEST_F(MiniMapView, ClicksZoomFollowAndFloorSteps) {
    listen_to_clicks();
    enter(0);
    MiniMap* mm = minimap();
    ASSERT_GT(mm->size().y, 119.0f);
    // At zoom 1 the 64 x 48 surface just fits; a click walks to its tile.
    EXPECT_TRUE(left_press(on_minimap({ 20, 10 })));
    EXPECT_TRUE(left_press(on_minimap({ 63, 47 })));
    MiniMapProbe::zoom(*mm) = 0.5; // room around the map
    const map_view::Params p = MiniMapProbe::calc_params(*mm);
    const Vec2 corner = mm->screen_transform().xform({ p.ox, p.oy });
    left_press(corner + Vec2 { -p.cell * 0.5f, -p.cell * 0.5f }); // less than a cell above and left
    left_press(corner + Vec2 { p.cell * 64 + 1, p.cell * 10 });   // past the right edge
    EXPECT_EQ(clicked, (std::vector<Vec2i> { { 20, 10 }, { 63, 47 }, { 0, 0 } }));
    MiniMapProbe::zoom(*mm) = 1.0;

    // Zoom: buttons and wheel, between 0.25 and 16; the label hides only at 1.
    EXPECT_TRUE(mm->zoom_label().empty());
    for (int i = 0; i < 80; ++i)
        MiniMapProbe::zoom_step(*mm, MiniMap::ZOOM_STEP);
    EXPECT_DOUBLE_EQ(MiniMapProbe::zoom(*mm), 16.0);
    EXPECT_EQ(mm->zoom_label(), "16.0x");
    push(InputEvent::mouse_wheel(mm->screen_transform().xform(mm->size() * 0.5f), { 0, -1 }));
    EXPECT_DOUBLE_EQ(MiniMapProbe::zoom(*mm), 15.75);
    for (int i = 0; i < 80; ++i)
        MiniMapProbe::zoom_step(*mm, -MiniMap::ZOOM_STEP);
    EXPECT_DOUBLE_EQ(MiniMapProbe::zoom(*mm), 0.25);
    MiniMapProbe::zoom(*mm) = 1.0;

    // Follow: the player's tile at the centre, on its own floor only.
    EXPECT_TRUE(
        left_press(mm->follow_button()->screen_transform().xform(mm->follow_button()->size() * 0.5f)));
    EXPECT_TRUE(vandor::MiniMapProbe::follow_player(*mm));
    EXPECT_EQ(mm->follow_button()->icon_modulate(), MiniMap::FOLLOW_TINT);
    const Vec2 middle = mm->size() * 0.5f;
    EXPECT_NEAR(MiniMapProbe::calc_params(*mm).tile_centre({ 40, 30 }).x, middle.x, 0.01f);
    EXPECT_NEAR(MiniMapProbe::calc_params(*mm).tile_centre({ 40, 30 }).y, middle.y, 0.01f);
    EXPECT_EQ(clicked.size(), 3u) << "a press on a button does not reach the map";

    // Floors: up to 1, not past the top of the range; another floor fills the control and takes
    // no clicks; the next floor change brings the view back.
    EXPECT_TRUE(mm->floor_up_button()->visible());
    MiniMapProbe::change_viewed_floor(*mm, 1);
    EXPECT_EQ(MiniMapProbe::viewed_floor(*mm), 1);
    EXPECT_EQ(mm->floor_label(), "1º Andar");
    MiniMapProbe::change_viewed_floor(*mm, 1);
    EXPECT_EQ(MiniMapProbe::viewed_floor(*mm), 1);
    const map_view::Params other = MiniMapProbe::calc_params(*mm);
    EXPECT_NEAR(other.ox, (mm->size().x - other.cell * 16) * 0.5f, 0.01f)
        << "follow mode centres another floor";
    left_press(on_minimap({ 3, 3 }));
    EXPECT_EQ(clicked.size(), 3u);
    world->transition_floor(-2, 4, 4);
    EXPECT_EQ(MiniMapProbe::viewed_floor(*mm), -2);
    EXPECT_EQ(MiniMapProbe::current_floor(*mm), -2);
}

TEST_F(MiniMapView, AFingerWalksOnATapAndOnlyThere) {
    // A finger that starts a scroll of the side panel on the minimap chooses no tile.
    listen_to_clicks();
    enter(0);
    const Vec2 at = on_minimap({ 20, 10 });
    push(InputEvent::touch(at, 0, true));
    EXPECT_TRUE(clicked.empty()) << "not at the press";
    push(InputEvent::touch(at, 0, false));
    frame();
    EXPECT_EQ(clicked, (std::vector<Vec2i> { { 20, 10 } }));

    struct Case {
        const char* name;
        Vec2 moved;
        bool walks;
    };
    for (const Case& c : { Case { "a finger that trembles", { 4, 3 }, true },
                           Case { "a finger that scrolls down", { 0, 40 }, false },
                           Case { "a finger that scrolls across", { -30, 0 }, false } }) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        finger(at, at + c.moved);
        const std::vector<Vec2i> walked_to =
            c.walks ? std::vector<Vec2i> { { 20, 10 } } : std::vector<Vec2i> {};
        EXPECT_EQ(clicked, walked_to);
    }
    // On a short screen the side panel's list scrolls: it takes the finger over, and the tap is
    // let go.
    engine::viewport().set_size({ 1280, 300 });
    frames(2);
    engine::ScrollContainer* list = nullptr;
    for (engine::Control* c = minimap()->parent_control(); c && !list; c = c->parent_control())
        list = dynamic_cast<engine::ScrollContainer*>(c);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->max_scroll().y, 40.0f);
    clicked.clear();
    const Vec2 top = on_minimap({ 20, 10 });
    finger(top, top + Vec2 { 0, -40 });
    EXPECT_GT(list->scroll_vertical(), 0.0f) << "the list scrolled";
    EXPECT_TRUE(clicked.empty());
}

TEST_F(MiniMapView, AFixedMapIsItsOwnFloorOnTheWorldMap) {
    // An earlier world floor in the cache.
    enter(0);
    ASSERT_EQ(ExpandedMap::floor_textures->size(), 4u);
    world->queue_free();
    frame();

    put("data/maps/m.txt", "2 2 2\n2 2 2\n");
    put("data/maps/m_deco.json", R"({"deco": [[0, 96, 0], [0, 0, 0]]})");
    put("data/maps/maps.json",
        R"({"m": {"file": "maps/m.txt", "objects": [{"type": "lamp", "x": 2, "y": 1}]}})");
    reload_tables();
    std::vector<std::string> reports;
    events().minimap_preload_progress.connect(*tree->current_scene(),
                                              [&](double, const std::string& l) { reports.push_back(l); });
    build_fixed("m");
    frames(3);
    EXPECT_TRUE(reports.empty()) << "no preload on a fixed map";
    MiniMap* mm = minimap();
    EXPECT_FALSE(mm->floor_up_button()->visible());
    EXPECT_TRUE(mm->floor_label().empty());
    ASSERT_NE(MiniMapProbe::map_texture(*mm), nullptr);
    const engine::Image& img = MiniMapProbe::map_texture(*mm)->image();
    EXPECT_EQ(img.get_pixel_rgba8(2, 1) >> 8, 0xe6c850u) << "the lamp over the tile";

    ASSERT_EQ(ExpandedMap::floor_textures->size(), 1u)
        << "this map alone, not the surface of the earlier visit";
    EXPECT_EQ(ExpandedMap::floor_textures->at(0), MiniMapProbe::map_texture(*mm));
    EXPECT_FALSE(ExpandedMap::world_floors);
    events().party_state =
        Record { { "members", Record::array({ Record { { "id", 8 }, { "x", 1 }, { "y", 1 } } }) } };
    ExpandedMap* big = open_world_map();
    ASSERT_NE(big, nullptr);
    draw();
    EXPECT_NE(ExpandedMapProbe::map_texture(*big), nullptr);
    EXPECT_TRUE(big->last_marks().party.empty()) << "world floor numbers name no place on a fixed map";
    EXPECT_TRUE(big->last_marks().stairs.empty());
    EXPECT_TRUE(big->floor_up_button()->visible() == false && big->floor_down_button()->visible() == false);
}
