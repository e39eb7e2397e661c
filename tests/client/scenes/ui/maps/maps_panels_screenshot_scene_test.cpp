// Pictures of the maps and panels as a player sees them, over the shipped world: the surface's
// chunks around the temple, the game's camera, monsters, a companion, the NPCs, a party and a
// game master's list. Saved to build/artifacts/ for a person to look at.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/mobile_controls.hpp"
#include "client/scenes/ui/hud/mobile_joystick.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/ui/panels/party_invite_panel.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/ui/windows/outfit_menu.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_settings.hpp"
#include "common/chunk_codec.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/window.hpp"
#include "support/fake_touch_screen.hpp"
#include "support/maps_probes.hpp"
#include "support/world_probe.hpp"

#include <functional>

using namespace vandor;
using namespace world_test;

namespace {

// Puts a world into chosen states and saves a picture of each, with a few checks that catch an
// empty result. A test builds its world with surface() or build_fixed(), feeds it through the
// global events and direct calls, then calls shoot(), which runs a frame, draws the tree headless
// and writes the image. The maps gather their marks during that draw, so last_marks() is worth
// reading only after shoot(). The world map's floor table is static and outlives a test, hence the
// cache reset at both ends.
constexpr int LOCAL_ID = 7;
const Vec2i TEMPLE { 280, 251 };

class Pictures : public WorldFixture {
protected:
    // GoogleTest runs the constructor before SetUp(), so the flag is already on when
    // WorldFixture::SetUp() starts.
    Pictures() { real_content = true; }
    void SetUp() override {
        WorldFixture::SetUp();
        ExpandedMap::reset_shared_cache();
        engine::viewport().set_size({ 1280, 720 });
        tree->set_meta("net_world_enter", Record { { "your_id", LOCAL_ID },
                                                   { "name", "Ana" },
                                                   { "class", "knight" },
                                                   { "level", 12 },
                                                   { "hp", 140 },
                                                   { "max_hp", 180 } });
    }
    void TearDown() override {
        renderer.reset();
        WorldFixture::TearDown();
        ExpandedMap::reset_shared_cache();
    }

    // The surface around the temple as the server streams it, the camera as the game sets it.
    World* surface(int floor = 0, Vec2i at = TEMPLE) {
        World* w = build_chunked(floor, at);
        // Each floor is read once and cut into chunks: dx and dy run from -2 to 2, which gives 25
        // chunks a floor and 50 in all, around the chunk that holds `at`.
        for (int f : { floor, floor - 1 }) {
            const TileGrid grid = MiniMapProbe::read_floor_data(f);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    w->apply_chunk(encode_chunk(grid, chunk_of_tile(at.x) + dx, chunk_of_tile(at.y) + dy, f));
        }
        auto* cam = w->player()->add<engine::Camera2D>("Camera");
        cam->set_zoom({ 3, 3 });
        // 176 / 6 is about 29.3 world units, or 88 pixels at zoom 3; another zoom needs another
        // divisor to keep the same shift on screen.
        cam->set_offset({ 176.0f / 6.0f, 0 });
        cam->make_current();
        frames(20);
        return w;
    }
    void monsters(World* w) {
        int id = 1;
        for (Vec2i t : { Vec2i { 286, 255 }, { 290, 248 }, { 275, 258 }, { 300, 240 } })
            w->spawn_server_monster(Record { { "id", id++ },
                                             { "mtype", id % 2 ? "rat" : "wolf" },
                                             { "x", t.x },
                                             { "y", t.y },
                                             { "hp", 10 * id },
                                             { "max_hp", 50 } });
        Enemy* pet = w->get_server_monster(3);
        pet->become_companion(w->player());
        w->player()->companion.reset(pet);
    }
    // The members differ in what decides a party mark: Ana is the local player, Beto is online on
    // the surface, Caio is one floor down and Duda is offline. With the surface in view, only Beto
    // is marked.
    void party() {
        auto m = [](int id, const char* name, const char* cls, int lvl, int hp, int x, int y, int floor,
                    bool online) {
            return Record { { "id", id }, { "name", name },  { "class", cls },   { "level", lvl },
                            { "hp", hp }, { "max_hp", 180 }, { "mp", 40 },       { "max_mp", 90 },
                            { "x", x },   { "y", y },        { "floor", floor }, { "online", online } };
        };
        // Stored before the signal goes out: the minimap reads party_state as it draws, while
        // listeners are handed the same record.
        events().party_state =
            Record { { "leader_id", 8 },
                     { "members", Record::array({ m(LOCAL_ID, "Ana", "knight", 12, 140, 280, 251, 0, true),
                                                  m(8, "Beto", "paladin", 15, 60, 284, 246, 0, true),
                                                  m(9, "Caio", "sorcerer", 9, 170, 270, 240, -1, true),
                                                  m(10, "Duda", "knight", 20, 30, 0, 0, 0, false) }) } };
        events().party_updated.emit(events().party_state);
    }
    void game_master_list(World* w) {
        w->player()->is_gm = true;
        // Neither id belongs to the party, because a party member on this list gets no second mark
        // as a game master's entry.
        events().gm_players =
            Record::array({ Record { { "id", 30 }, { "name", "Zeca" }, { "x", 292 }, { "y", 258 } },
                            Record { { "id", 31 }, { "name", "Iara" }, { "x", 268 }, { "y", 236 } } });
    }
    // The value from save_screenshot() must be above min_colours, so exactly 40 fails by default.
    // A failed ASSERT returns from shoot() alone; the calling test carries on with its next line.
    void shoot(const std::string& name, size_t min_colours = 40) {
        if (!renderer) {
            renderer = engine::Renderer::create_headless(1280, 720);
            ASSERT_NE(renderer, nullptr);
            engine::viewport().set_pixel_size({ 1280, 720 });
        }
        frame();
        renderer->draw_frame(*tree);
        EXPECT_GT(save_screenshot(*renderer, name, 3), min_colours) << name << " looks blank";
    }

    std::unique_ptr<engine::Renderer> renderer;
};

} // namespace

TEST_F(Pictures, MinimapWithEveryMarkKindAndTheSidePanel) {
    World* w = surface();
    monsters(w);
    party();
    game_master_list(w);
    events().minimap_walk_target.emit(Vec2i { 292, 251 });
    events().player_health_changed.emit(140, 180);
    events().player_mana_changed.emit(30, 90);
    events().shield_value_changed.emit(37.9, 60);
    events().inventory_weight_changed.emit(88, 100);
    w->player()->equipment["weapon"] = Record { { "name", "Espada Curta" }, { "type", "weapon" } };
    w->player()->equipment["head"] = Record { { "name", "Elmo de Couro" }, { "type", "head" } };
    events().inventory_updated.emit();
    events().buff_applied.emit(0, "haste", 1, 12);
    events().buff_applied.emit(0, "shield", 1, 25);
    // The timers are sent as absolute times, so the clock is pinned first: the first timer then
    // ends 3690 seconds ahead, 1 h 1 min 30 s, and the last one two days ahead.
    vandor::set_wall_clock(*tree, 1'000'000.0);
    events().status_timers_update.emit(1'000'000 + 3690, 0, 1'000'000 + 2 * 86400);
    MiniMap* mm = vandor::WorldProbe(w).game_ui()->minimap();
    MiniMapProbe::zoom(*mm) = 4.0;
    vandor::MiniMapProbe::follow_player(*mm) = true;
    frames(31); // the battle list's refresh
    events().player_target_changed.emit(w->get_server_monster(1));
    shoot("maps_minimap_and_side_panel.png");
    // Nothing in this test adds an NPC or stairs, so those two kinds of mark have to come from the
    // shipped content.
    EXPECT_FALSE(mm->last_marks().npcs.empty());
    EXPECT_FALSE(mm->last_marks().companions.empty());
    EXPECT_FALSE(mm->last_marks().party.empty());
    EXPECT_FALSE(mm->last_marks().gms.empty());
    EXPECT_FALSE(mm->last_marks().stairs.empty());
}

TEST_F(Pictures, AFixedMapsMinimapWithItsExits) {
    World* w = build_fixed("mapa_vandor", { 40, 30 });
    frames(5);
    auto* cam = w->player()->add<engine::Camera2D>("Camera");
    cam->set_zoom({ 3, 3 });
    cam->set_offset({ 176.0f / 6.0f, 0 });
    cam->make_current();
    shoot("maps_minimap_fixed_map.png");
    EXPECT_FALSE(vandor::WorldProbe(w).game_ui()->minimap()->last_marks().exits.empty());
}

TEST_F(Pictures, TheWorldMapOnTheSurfaceAndUnderground) {
    World* w = surface();
    monsters(w);
    party();
    game_master_list(w);
    events().toggle_world_map.emit();
    frame();
    ExpandedMap* m = vandor::WorldProbe(w).game_ui()->world_map();
    ASSERT_NE(m, nullptr);
    shoot("maps_world_map_surface.png");
    for (int i = 0; i < 9; ++i)
        ExpandedMapProbe::zoom_step(*m, ExpandedMap::ZOOM_STEP);
    // The pointer's place below is computed from the canvas's size and transform, so the layout
    // has to be current first.
    engine::GuiRoot::of(*tree).update_layout();
    ExpandedMapProbe::center_on_player_view(*m);
    engine::InputEvent hover = engine::InputEvent::mouse_motion(
        m->canvas()->screen_transform().xform(m->canvas()->size() * 0.5f + engine::Vec2 { 40, 30 }));
    tree->push_input(hover);
    shoot("maps_world_map_surface_zoomed.png");
    ExpandedMapProbe::change_floor(*m, -1);
    // Repeated steps can leave a rounding error. The 1e-9 makes a zoom a hair above 1 count as 1,
    // where a bare comparison would take one step too many.
    while (ExpandedMapProbe::zoom(*m) > 1.0 + 1e-9)
        ExpandedMapProbe::zoom_step(*m, -ExpandedMap::ZOOM_STEP);
    shoot("maps_world_map_underground.png");
}

TEST_F(Pictures, PartyAndInvitations) {
    World* w = surface();
    party();
    events().party_invite_received.emit("Fábio", 12);
    events().party_invite_received.emit("Gabriela", 13);
    frames(40);
    (void)w;
    shoot("panels_party_and_invitations.png");
}

TEST_F(Pictures, TouchControlsAtScaleOneAndTwo) {
    // Declared first, so the touch screen is in place before surface() builds the interface whose
    // joystick is required below.
    testkit::FakeTouchScreen fingers;
    World* w = surface();
    monsters(w);
    frame();
    MobileControls* mc = vandor::WorldProbe(w).game_ui()->mobile_controls();
    ASSERT_NE(mc->joystick(), nullptr);
    engine::GuiRoot::of(*tree).update_layout();
    const engine::Vec2 c = mc->joystick()->screen_transform().xform(mc->joystick()->size() * 0.5f);
    // The finger lands 30 right of the joystick's centre and 20 above it, as y grows downwards. It
    // stays down through the first picture and is lifted before the scale changes.
    fingers.down(*tree, 0, c + engine::Vec2 { 30, -20 });
    shoot("touch_controls_scale_1.png");
    fingers.up(*tree, 0, c);
    settings().set_touch_ui_scale(2.0);
    shoot("touch_controls_scale_2.png");
}

TEST_F(Pictures, OutfitWindows) {
    World* w = surface();
    Player* p = w->player();
    p->weapon_skill = 1250;
    p->shielding_skill = 300;
    p->magic_skill = 12;
    p->distance_skill = 75;
    // Each form side by side: how it opens and how far it moves from the centre.
    const struct {
        std::function<void(OutfitMenu&, Player*)> open;
        float dx;
    } forms[] = { { [](OutfitMenu& m, Player* pl) { m.open_examine(pl); }, -330 },
                  { [](OutfitMenu& m, Player* pl) { m.open_skin(pl); }, 0 },
                  { [](OutfitMenu& m, Player* pl) { m.open_name(pl); }, 330 } };
    for (const auto& form : forms) {
        // The tree owns the menu from here and m only borrows it. The loop removes none, so all
        // three are open in the one picture taken after it.
        auto* m = static_cast<OutfitMenu*>(tree->root().add_child(std::make_unique<OutfitMenu>()));
        form.open(*m, p);
        frame();
        ASSERT_NE(m->window(), nullptr);
        // The shift is relative to where the window opened, so windows that open in the same spot
        // end up 330 apart.
        m->window()->set_position(m->window()->position() + engine::Vec2 { form.dx, 0 });
    }
    shoot("outfit_windows.png");
}
