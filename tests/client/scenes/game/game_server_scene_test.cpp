// The game controller against the real stand-in server on a loopback port: entering the world,
// saving and finding the save in the next entry, logout, character switch, a kick by a second
// login, a lost connection and the window's close.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/scenes/ui/game_ui.hpp"
#include "engine/platform/window.hpp"
#include "support/screen_harness.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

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
        // The controller's clock follows the frames (1/60 s each), the pace of every wait here.
        Game::set_clock([this] { return uint64_t(100000 + h->tree->real_time() * 1000.0); });
        chars = screens::seed_account(server.url(), "heroina", "segredo1",
                                      { { "Aria", "knight" }, { "Bento", "paladin" } });
    }
    void TearDown() override {
        h.reset();
        Game::set_clock(nullptr);
        engine::window::reset();
    }

    Game* game() const { return h->scene_as<Game>(); }
    Player* player() const { return game() ? game()->_get_player() : nullptr; }
    ClassSelect* selection() const { return h->scene_as<ClassSelect>(); }

    // Through the login screen and character selection, as a player arrives in the game.
    void play(size_t index) {
        h->tree->set_meta("net_server_url", server.url());
        h->open(make_main_menu());
        ASSERT_TRUE(h->run_until([&] {
            auto* f = h->named<engine::Control>("Form");
            return f && f->is_visible_in_tree();
        }));
        h->fill("UsernameEdit", "heroina");
        h->fill("PasswordEdit", "segredo1");
        h->click(h->named<engine::Button>("SubmitButton"));
        ASSERT_TRUE(h->run_until([&] { return selection() != nullptr; }));
        h->frame();
        choose(index);
    }
    // From character selection into the game with that character.
    void choose(size_t index) {
        ASSERT_TRUE(h->run_until([&] { return h->button(" Jogar", index) != nullptr; }));
        h->click_button(" Jogar", index);
        ASSERT_TRUE(h->run_until([&] { return game() && game()->_client_ready_sent && player(); }, 20));
    }
    std::string list_message() const {
        auto* l = h->label_named("ListMessage");
        return l && l->is_visible_in_tree() ? l->text() : "";
    }

    testkit::ServerFixture server;
    std::unique_ptr<screens::ScreenHarness> h;
    std::vector<screens::SeededCharacter> chars;
};

TEST_F(GameOnServer, TheSaveOfALogoutIsWhatTheNextEntryBrings) {
    play(0);
    Player* p = player();
    EXPECT_EQ(p->player_name, "Aria");
    EXPECT_EQ(game()->world()->map_id, "mapa_vandor");
    p->player_level = 5;
    p->player_xp = 40;
    p->player_gold = 321;
    const Record potion { { "name", "Poção de Vida" }, { "type", "consumable" }, { "quantity", 2 } };
    const Record sword { { "name", "Espada Curta" }, { "type", "weapon" } };
    p->backpack = Record::array({ potion, Record::object(), sword });
    p->hotbar[3] = Record { { "type", "item" }, { "item", potion } };

    screens::Inbox inbox;
    h->key(SDLK_l, engine::Mod::CTRL);
    ASSERT_TRUE(h->run_until([&] { return selection() != nullptr; }));
    EXPECT_EQ(inbox.count("save_ack"), 1) << "the logout waited for its save";
    h->frame();
    EXPECT_EQ(list_message(), "");
    EXPECT_TRUE(net().is_connected_to_server());

    choose(0);
    p = player();
    EXPECT_EQ(p->player_level, 5);
    EXPECT_EQ(p->player_xp, 40);
    EXPECT_EQ(p->player_gold, 321);
    EXPECT_EQ(p->backpack, Record::array({ potion, sword }));
    EXPECT_EQ(rec::s(rec::obj(p->hotbar[3], "item"), "name"), "Poção de Vida");
}

TEST_F(GameOnServer, TheSwitchPlaysTheOtherCharacterOfTheAccount) {
    play(0);
    player()->player_gold = 55;
    h->key(SDLK_t);
    h->frame();
    ASSERT_TRUE(h->shows_label("Trocar Personagem"));
    ASSERT_TRUE(h->shows_label("Bento"));
    screens::Inbox inbox;
    h->click_button(" Jogar", 1);
    ASSERT_TRUE(h->run_until(
        [&] { return player() && player()->player_name == "Bento" && !game()->loading_shown(); }));
    EXPECT_EQ(player()->player_class, "paladin");
    EXPECT_EQ(rec::i(h->tree->get_meta("net_world_enter"), "your_id", -1), chars[1].id);
    EXPECT_EQ(h->tree->get_meta("net_selected_char_id"), chars[1].id);
    EXPECT_FALSE(game()->_char_switch_pending);

    // Aria's gold was saved on the way out.
    h->key(SDLK_t);
    h->frame();
    h->click_button(" Jogar", 0);
    ASSERT_TRUE(h->run_until(
        [&] { return player() && player()->player_name == "Aria" && !game()->loading_shown(); }));
    EXPECT_EQ(player()->player_gold, 55);
    EXPECT_EQ(inbox.count("world_enter"), 2);
}

TEST_F(GameOnServer, ASecondLoginKicksTheGameBackToCharacterSelectionWithItsMessage) {
    play(0);
    testkit::WsTestClient other;
    ASSERT_TRUE(other.connect(server.url()));
    ASSERT_TRUE(testkit::login(other, "heroina", "segredo1").ok);
    ASSERT_TRUE(h->run_until([&] { return selection() != nullptr; }));
    h->frame();
    EXPECT_EQ(list_message(), "Sua conta foi conectada em outro lugar.");
    EXPECT_FALSE(net().is_connected_to_server());
}

TEST_F(GameOnServer, ALostServerTakesTheGameBackToCharacterSelection) {
    play(0);
    server.stop();
    ASSERT_TRUE(h->run_until([&] { return selection() != nullptr; }));
    h->frame();
    EXPECT_EQ(list_message(), "Conexão perdida. Clique em Jogar para reconectar.");
}

TEST_F(GameOnServer, ClosingTheWindowSavesBeforeItQuits) {
    play(0);
    player()->player_gold = 777;
    engine::window::handle_close_request();
    ASSERT_TRUE(h->run_until([&] { return h->tree->quit_requested(); }));
    EXPECT_FALSE(net().is_connected_to_server());

    // The next entry finds the save.
    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "heroina", "segredo1").ok);
    c.send(Record { { "type", "char_select" }, { "character_id", chars[0].id } });
    auto we = c.recv_type("world_enter", std::chrono::seconds(5));
    ASSERT_TRUE(we);
    EXPECT_EQ(rec::i(*we, "gold"), 777);
}

} // namespace
