// The game controller against the real stand-in server on a loopback port: entering the world,
// saving and finding the save in the next entry, logout, character switch, a kick by a second
// login, a lost connection and the window's close.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "common/chunk_codec.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "common/tile_rules.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "support/clock_steps.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/screen_harness.hpp"
#include "support/server_fixture.hpp"
#include "support/world_probe.hpp"
#include "support/world_view.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using engine::Record;
using namespace vandor;
namespace rec = engine::rec;

class GameOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        h = std::make_unique<screens::ScreenHarness>();
        engine::window::reset();
        // The controller's clock is the tree's, which follows the frames (1/60 s each), the pace
        // of every wait here; it starts well past zero, as a running program's does.
        testkit::let_real_time_pass(*h->tree, 100.0);
        chars = screens::seed_account(server.url(), "heroina", "segredo1",
                                      { { "Aria", "knight" }, { "Bento", "paladin" } });
    }
    void TearDown() override {
        h.reset();
        engine::window::reset();
    }

    // Frames of 1/60 s with a real pause of 1 ms each: the waits the controller counts in frame
    // time (1.5 s for save_ack) leave the server time to answer.
    bool run_until(const std::function<bool()>& done, double seconds = 10.0) {
        return h->run_until(done, seconds, std::chrono::milliseconds(1));
    }
    Game* game() const { return h->scene_as<Game>(); }
    Player* player() const { return game() ? vandor::GameProbe::get_player(*game()) : nullptr; }
    ClassSelect* selection() const { return h->scene_as<ClassSelect>(); }

    // Through the login screen and character selection, as a player arrives in the game.
    void play(size_t index) {
        h->tree->set_meta("net_server_url", server.url());
        h->open(make_main_menu());
        ASSERT_TRUE(run_until([&] {
            auto* f = h->named<engine::Control>("Form");
            return f && f->is_visible_in_tree();
        }));
        h->fill("UsernameEdit", "heroina");
        h->fill("PasswordEdit", "segredo1");
        h->click(h->named<engine::Button>("SubmitButton"));
        ASSERT_TRUE(run_until([&] { return selection() != nullptr; }));
        h->frame();
        choose(index);
    }
    // From character selection into the game with that character.
    void choose(size_t index) {
        ASSERT_TRUE(run_until([&] { return h->button(" Jogar", index) != nullptr; }));
        h->click_button(" Jogar", index);
        ASSERT_TRUE(run_until(
            [&] { return game() && vandor::GameProbe::client_ready_sent(*game()) && player(); }, 20));
    }
    // Puts a character on a tile while the server is down (what the server's world last held
    // goes with it), as if it had been left there.
    void place(int char_id, const std::string& map_id, int x, int y) {
        server.stop();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(server.db_path().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "UPDATE characters SET map_id = ?1, pos_x = ?2, pos_y = ?3 WHERE id = ?4",
                               -1, &st, nullptr),
            SQLITE_OK);
        sqlite3_bind_text(st, 1, map_id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, x);
        sqlite3_bind_int(st, 3, y);
        sqlite3_bind_int(st, 4, char_id);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
        ASSERT_TRUE(server.start());
    }
    bool view_drawn() const { return player() && testkit::view_drawn(game()->world(), player()->grid_pos); }
    std::string list_message() const {
        auto* l = h->label_named("ListMessage");
        return l && l->is_visible_in_tree() ? l->text() : "";
    }

    testkit::ServerFixture server;
    std::unique_ptr<screens::ScreenHarness> h;
    std::vector<screens::SeededCharacter> chars;
};

TEST_F(GameOnServer, TheStreamedWorldIsAskedForAndDrawnAroundThePlayerAfterOneClientReady) {
    place(chars[0].id, "world_floor0", 280, 251);
    screens::Inbox inbox;
    play(0);
    World* w = game()->world();
    ASSERT_TRUE(WorldProbe(w)._chunk_mode);
    EXPECT_EQ(WorldProbe(w)._current_world_floor(), 0);
    EXPECT_EQ(player()->grid_pos, (engine::Vec2i { 280, 251 }));
    // Eight requests every 1.5 s: the 50 chunks take seven checks.
    ASSERT_TRUE(run_until([&] { return view_drawn(); }, 30.0));
    // A chunk still on its way at the next check is asked for again.
    EXPECT_GE(inbox.count("chunk_load"), 50);
    EXPECT_NE(WorldProbe(w).ground_layer()->get_cell_source_id({ 280, 251 }), -1);
    EXPECT_EQ(inbox.count("spawn_protection"), 1) << "the server's answer to client_ready";
}

TEST_F(GameOnServer, TheWayOutOfTheSouthernMapLeadsOntoTheSurfaceWithTheCharacter) {
    // A tile next to the southern border of mapa_sul, with the border cell below it.
    auto text = engine::files::read_text("res://data/maps/mapa_sul.txt");
    ASSERT_TRUE(text);
    const TileGrid grid = parse_text_map(*text);
    engine::Vec2i exit { -1, -1 };
    for (int x = 1; x < grid.w - 1 && exit.x < 0; ++x)
        if (is_passable_id(grid.at(x, grid.h - 1)) && is_passable_id(grid.at(x, grid.h - 2)) &&
            transition_key_at(grid, x, grid.h - 1) == "south_border")
            exit = { x, grid.h - 1 };
    ASSERT_GE(exit.x, 0);
    place(chars[0].id, "mapa_sul", exit.x, exit.y - 1);
    play(0);
    ASSERT_EQ(game()->world()->map_id, "mapa_sul");
    ASSERT_EQ(player()->grid_pos, (engine::Vec2i { exit.x, exit.y - 1 }));
    player()->player_xp = 99;
    // Longer than any wait below can last in game time: the round trips take as many frames as
    // the machine's load makes them, and the timer runs down meanwhile.
    constexpr double HASTE = 600.0;
    PlayerProbe::haste_timer(*player()) = HASTE;
    const double haste_set_at = h->tree->game_time();

    screens::Inbox inbox;
    // The step onto the border cell, as the player's walk makes it.
    ASSERT_TRUE(game()->world()->check_map_transition(exit));
    ASSERT_TRUE(run_until(
        [&] { return inbox.count("zone_enter") == 1 && !vandor::GameProbe::map_changing(*game()); }));
    World* w = game()->world();
    ASSERT_TRUE(WorldProbe(w)._chunk_mode);
    EXPECT_EQ(w->map_id, "world_floor0");
    const MapConnection* way = game_data().map_config("mapa_sul").connection("south_border");
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(player()->grid_pos, way->entry_pos);
    EXPECT_EQ(player()->player_xp, 99);
    // Carried over the change: what is left is at least what the frames since have not used up.
    EXPECT_GE(PlayerProbe::haste_timer(*player()), HASTE - (h->tree->game_time() - haste_set_at) - 1e-6);
    EXPECT_LT(PlayerProbe::haste_timer(*player()), HASTE);
    EXPECT_EQ(inbox.count("save_ack"), 1) << "saved before the change";
    ASSERT_TRUE(run_until([&] {
        return WorldProbe(w).is_chunk_loaded(chunk_of_tile(way->entry_pos.x), chunk_of_tile(way->entry_pos.y),
                                             0);
    }));
}

TEST_F(GameOnServer, AStairOfTheSurfaceChangesTheFloorInPlace) {
    // The stair down at (298, 209) of the surface, stepped onto from a passable neighbour.
    const engine::Vec2i stair { 298, 209 };
    auto load = [](const std::string& name) { return engine::files::read_text("res://data/maps/" + name); };
    const TileGrid surface = read_floor(0, load);
    struct Way {
        engine::Vec2i from;
        const char* direction;
    };
    std::optional<Way> way;
    for (Way w : { Way { { 298, 210 }, "north" }, Way { { 297, 209 }, "east" }, Way { { 299, 209 }, "west" },
                   Way { { 298, 208 }, "south" } })
        if (!way && is_passable_id(surface.at(w.from.x, w.from.y))) way = w;
    ASSERT_TRUE(way);
    place(chars[0].id, "world_floor0", way->from.x, way->from.y);
    play(0);
    ASSERT_EQ(player()->grid_pos, way->from);
    World* w = game()->world();
    Player* p = player();
    PlayerProbe::spell_cd(*p) = Record { { "golpe_giratorio", 1700000001 } };

    screens::Inbox inbox;
    net().send(Record { { "type", "player_move" }, { "direction", way->direction }, { "seq", 1 } });
    ASSERT_TRUE(run_until([&] { return inbox.count("zone_enter") == 1; }));
    h->frame();
    EXPECT_EQ(game()->world(), w) << "the same world";
    EXPECT_EQ(player(), p) << "the same player";
    EXPECT_EQ(WorldProbe(w)._current_world_floor(), -1);
    EXPECT_NEAR(p->grid_pos.x, 298, 3);
    EXPECT_NEAR(p->grid_pos.y, 210, 3);
    EXPECT_EQ(PlayerProbe::spell_cd(*p), (Record { { "golpe_giratorio", 1700000001 } }));
    EXPECT_FALSE(vandor::GameProbe::map_changing(*game()));
    ASSERT_TRUE(run_until([&] { return view_drawn(); }, 30.0));
}

TEST_F(GameOnServer, ADeathInTheVillageRespawnsAtTheTempleOfTheSurface) {
    play(0);
    ASSERT_FALSE(WorldProbe(game()->world())._chunk_mode);
    // The death is the server's (it alone lets the dead respawn); the client is told by a hit.
    ASSERT_TRUE(testkit::kill_in_world(server, chars[0].id));
    player()->apply_pvp_hit(0);
    h->frames(60);
    EXPECT_EQ(h->tree->time_scale(), 0.0);
    screens::Inbox inbox;
    h->click_button("Renascer no Templo");
    ASSERT_TRUE(run_until(
        [&] { return inbox.count("zone_enter") == 1 && !vandor::GameProbe::map_changing(*game()); }));
    EXPECT_EQ(h->tree->time_scale(), 1.0);
    World* w = game()->world();
    ASSERT_TRUE(WorldProbe(w)._chunk_mode);
    EXPECT_EQ(w->map_id, "world_floor0");
    EXPECT_EQ(player()->grid_pos, (engine::Vec2i { 280, 251 }));
    EXPECT_EQ(player()->player_hp, player()->player_max_hp);
    ASSERT_TRUE(run_until([&] { return WorldProbe(w).is_chunk_loaded(8, 7, 0); }));
}

TEST_F(GameOnServer, TheSaveOfALogoutIsWhatTheNextEntryBrings) {
    play(0);
    Player* p = player();
    EXPECT_EQ(p->player_name, "Aria");
    EXPECT_EQ(game()->world()->map_id, "mapa_vandor");
    events().attack_mode = 3;
    // Gold, items and experience are the server's: what the client made up is not kept.
    p->player_level = 5;
    p->player_xp = 40;
    p->player_gold = 321;
    const Record potion { { "name", "Poção de Vida" }, { "type", "consumable" }, { "quantity", 2 } };
    p->backpack = Record::array({ potion });

    screens::Inbox inbox;
    h->key(SDLK_l, engine::Mod::CTRL);
    ASSERT_TRUE(h->run_until_in_real_time([&] { return selection() != nullptr; }));
    EXPECT_EQ(inbox.count("save_ack"), 1) << "the logout waited for its save";
    h->frame();
    EXPECT_EQ(list_message(), "");
    EXPECT_TRUE(net().is_connected_to_server());

    choose(0);
    p = player();
    EXPECT_EQ(events().attack_mode, 3);
    EXPECT_EQ(p->player_level, 1);
    EXPECT_EQ(p->player_xp, 0);
    EXPECT_EQ(p->player_gold, 100);
    EXPECT_EQ(p->backpack, Record::array());
}

TEST_F(GameOnServer, TheSwitchPlaysTheOtherCharacterOfTheAccount) {
    play(0);
    events().attack_mode = 2;
    h->key(SDLK_t);
    h->frame();
    ASSERT_TRUE(h->shows_label("Trocar Personagem"));
    ASSERT_TRUE(h->shows_label("Bento"));
    screens::Inbox inbox;
    h->click_button(" Jogar", 1);
    ASSERT_TRUE(h->run_until_in_real_time([&] {
        return player() && player()->player_name == "Bento" && !vandor::GameProbe::loading_shown(*game());
    }));
    EXPECT_EQ(player()->player_class, "paladin");
    EXPECT_EQ(rec::i(h->tree->get_meta("net_world_enter"), "your_id", -1), chars[1].id);
    EXPECT_EQ(h->tree->get_meta("net_selected_char_id"), chars[1].id);
    EXPECT_FALSE(vandor::GameProbe::char_switch_pending(*game()));

    // Aria's attack mode was saved on the way out.
    h->key(SDLK_t);
    h->frame();
    h->click_button(" Jogar", 0);
    ASSERT_TRUE(h->run_until_in_real_time([&] {
        return player() && player()->player_name == "Aria" && !vandor::GameProbe::loading_shown(*game());
    }));
    EXPECT_EQ(events().attack_mode, 2);
    EXPECT_EQ(inbox.count("world_enter"), 2);
}

TEST_F(GameOnServer, ASecondLoginKicksTheGameBackToCharacterSelectionWithItsMessage) {
    play(0);
    testkit::WsTestClient other;
    ASSERT_TRUE(other.connect(server.url()));
    ASSERT_TRUE(testkit::login(other, "heroina", "segredo1").ok);
    ASSERT_TRUE(run_until([&] { return selection() != nullptr; }));
    h->frame();
    EXPECT_EQ(list_message(), "Sua conta foi conectada em outro lugar.");
    EXPECT_FALSE(net().is_connected_to_server());
}

TEST_F(GameOnServer, ALostServerTakesTheGameBackToCharacterSelection) {
    play(0);
    server.stop();
    ASSERT_TRUE(run_until([&] { return selection() != nullptr; }));
    h->frame();
    EXPECT_EQ(list_message(), "Conexão perdida. Clique em Jogar para reconectar.");
}

TEST_F(GameOnServer, ClosingTheWindowSavesBeforeItQuits) {
    play(0);
    events().attack_mode = 0;
    engine::window::handle_close_request();
    ASSERT_TRUE(h->run_until_in_real_time([&] { return h->tree->quit_requested(); }));
    EXPECT_FALSE(net().is_connected_to_server());

    // The next entry finds the save.
    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "heroina", "segredo1").ok);
    c.send(Record { { "type", "char_select" }, { "character_id", chars[0].id } });
    auto we = c.recv_type("world_enter", std::chrono::seconds(5));
    ASSERT_TRUE(we);
    EXPECT_EQ(rec::i(*we, "attack_mode", -1), 0);
}

} // namespace
