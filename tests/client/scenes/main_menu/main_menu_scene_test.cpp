// The login screen driven as a player drives it, against the real stand-in server.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/web_input_bridge.hpp"
#include "engine/platform/config_file.hpp"
#include "engine/ui/accept_dialog.hpp"
#include "support/hash_gate.hpp"
#include "support/screen_harness.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace vandor;
using engine::Record;
using screens::ScreenHarness;

namespace {

const std::string PRODUCTION_URL = MainMenu::NET_CONFIG_DEFAULT;
const std::string UNAVAILABLE = "O servidor está indisponível no momento.\nDeseja tentar novamente?";

// Gives each test its own server and screen harness but opens no screen, so a test can first seed
// accounts, set tree metas or restart the server with a hook. Members are destroyed in reverse
// order, so the gate outlives the server whose hashing hook may refer to it.
struct LoginScreen : ::testing::Test {
    testkit::HashGate hashing; // installed by the tests that hold an answer back
    testkit::ServerFixture server;
    std::unique_ptr<ScreenHarness> h;

    // When the server does not start, the fatal assertion leaves h null and GoogleTest skips the
    // test body. TearDown still runs, and resetting an empty pointer does nothing.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        h = std::make_unique<ScreenHarness>();
    }
    // The gate opens first, since a test may have failed while a hash was still held. The screen
    // then goes while the server object still exists.
    void TearDown() override {
        hashing.open(); // the server's stop waits for the hashes under way
        h.reset();
    }

    // Gives null once character selection has replaced the login screen, so use the result only
    // while the login screen is open.
    MainMenu* menu() const { return h->scene_as<MainMenu>(); }
    // Opens the screen on the test server, as the command line's --server does.
    void open_menu() {
        // The address has to be on the tree before the menu is opened: without this meta and
        // without a saved file the menu goes to the production address.
        h->tree->set_meta("net_server_url", server.url());
        h->open(make_main_menu());
    }
    // Needs both the status text and the visible form. Where the hosting page shows its own form
    // this never becomes true, so the page tests wait for the page's callback instead.
    bool wait_connected() {
        return h->run_until([&] { return status() == "Conectado" && form_shown(); });
    }
    // A missing label gives an empty text instead of a crash, so the function can be polled while
    // scenes change.
    std::string status() const {
        auto* l = h->label_named("StatusLabel");
        return l ? l->text() : "";
    }
    bool form_shown() const {
        auto* f = h->named<engine::Control>("Form");
        return f && f->is_visible_in_tree();
    }
    engine::Label* error_line() const { return h->label_named("ErrorLabel"); }
    engine::Button* submit() const { return h->named<engine::Button>("SubmitButton"); }
    bool in_class_select() const { return h->scene_as<ClassSelect>() != nullptr; }
    // A file that is missing or cannot be opened reads as an empty string, so a search in the
    // result simply finds nothing.
    std::string file_text(const std::string& name) const {
        std::ifstream in(std::filesystem::path(h->user.path()) / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(LoginScreen, HandlesItsFourRepliesAndIgnoresEveryOtherType) {
    open_menu();
    // The comparison is between vectors, so the order counts as well as the names; a new reply
    // handler on this screen has to be added to this list.
    EXPECT_EQ(menu()->messages().types(),
              (std::vector<std::string> { "auth_error", "auth_ok", "char_list", "error" }));
    ASSERT_TRUE(wait_connected());
    // Both frames are handed straight to the client's network layer, without the server taking
    // part, so the replies are already in when the next frame has run and no waiting is needed.
    net().handle_frame(R"({"type":"world_enter","your_id":3})");
    net().handle_frame(R"({"type":"kicked","reason":"x"})");
    h->frame();
    EXPECT_EQ(status(), "Conectado");
    EXPECT_FALSE(error_line()->is_visible_in_tree());
    EXPECT_FALSE(h->tree->has_meta("net_world_enter"));
}

TEST_F(LoginScreen, OpensConnectingThenShowsTheFormInGreen) {
    open_menu();
    EXPECT_EQ(status(), "Conectando ao servidor...");
    EXPECT_FALSE(form_shown());
    EXPECT_EQ(menu()->server_url(), server.url());
    // The menu leaves the address it uses on the tree, where the tests of the server switch and of
    // the default address read it as well.
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_server_url")), server.url());
    ASSERT_TRUE(wait_connected());
    auto* l = h->label_named("StatusLabel");
    EXPECT_EQ(l->theme_color("font_color"), MainMenu::STATUS_GREEN);
    EXPECT_TRUE(h->shows_label("v0.1 — Vandor RPG Online"));
    EXPECT_TRUE(submit()->is_visible_in_tree());
    EXPECT_FALSE(submit()->disabled());
    EXPECT_EQ(submit()->text(), "Entrar");
    EXPECT_FALSE(h->named<engine::LineEdit>("EmailEdit")->is_visible_in_tree());
    EXPECT_TRUE(h->named<engine::LineEdit>("PasswordEdit")->secret());
    EXPECT_FALSE(error_line()->is_visible_in_tree());
    // Nothing written by just opening the screen.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(h->user.path()) / "network_config.cfg"));
}

TEST_F(LoginScreen, KeyboardLoginReachesCharacterSelectionWithTheAccountsList) {
    // The name is seeded without blanks and the password with them. Below, both are typed with
    // blanks around them, so the test covers the field that is trimmed and the one that is not.
    auto chars =
        screens::seed_account(server.url(), "alice", "  pass word  ",
                              { { "Aria", "knight" }, { "Bento", "sorcerer" }, { "Cida", "paladin" } });
    open_menu();
    ASSERT_TRUE(wait_connected());
    // Enter in the user field moves on to the password; Enter there submits.
    h->fill("UsernameEdit", "  alice \t");
    h->key(SDLK_RETURN);
    auto* password = h->named<engine::LineEdit>("PasswordEdit");
    ASSERT_TRUE(password->has_focus());
    h->type("  pass word  ");
    h->key(SDLK_RETURN);
    // The button is disabled in the same step as the Enter key, before any reply; this shows that
    // Enter in the password field really submitted.
    EXPECT_TRUE(submit()->disabled());

    ASSERT_TRUE(h->run_until([&] { return in_class_select(); }));
    const Record& list = h->tree->get_meta("net_char_list");
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 3u);
    // Compares by index, so the list must come back in the order the characters were seeded. The
    // size was asserted above, which keeps list[i] within range.
    for (size_t i = 0; i < chars.size(); ++i) {
        EXPECT_EQ(engine::rec::s(list[i], "name"), chars[i].name);
        EXPECT_EQ(engine::rec::i(list[i], "id"), chars[i].id);
    }
    h->frame();
    // Only the presence of each text is checked: names, class names and heading. Which class name
    // stands beside which character is not.
    for (const char* shown : { "Aria", "Bento", "Cida", "Gladiadora", "Mago", "Arqueiro", "PERSONAGENS" })
        EXPECT_TRUE(h->shows_label(shown)) << shown;
    EXPECT_EQ(h->buttons(" Jogar").size(), 3u);
    // The user name loses its blanks, the password is handed over exactly as typed.
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_username")), "alice");
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_password")), "  pass word  ");
}

TEST_F(LoginScreen, HandsOverTheCredentialsThatWereSentNotWhatTheFieldsHoldLater) {
    screens::seed_account(server.url(), "bruno", "segredo1");
    // The login's answer is held back at the server's hashing until the player has typed on:
    // an answer that came sooner would change the screen under the typing hands.
    server.hooks().before_hash = hashing.hook();
    // The account was seeded before the hook was set, so its own hashing is neither held nor
    // counted. The menu opens only after the restart, because open_menu reads the server's address
    // at that moment.
    ASSERT_TRUE(server.restart());
    open_menu();
    ASSERT_TRUE(wait_connected());
    h->fill("UsernameEdit", "bruno");
    h->fill("PasswordEdit", "segredo1");
    h->click(submit());
    // One started hash means that the login message has reached the server, so the fields can now
    // change without touching what was sent. The gate keeps the answer back until hashing.open().
    ASSERT_TRUE(h->run_until([&] { return hashing.started() == 1; }));
    // The player keeps typing before the answer arrives.
    h->fill("UsernameEdit", "outro");
    h->fill("PasswordEdit", "outra-senha");
    // Still on the login screen: the reply cannot have come while the gate is closed. This makes
    // sure the new texts were typed in before the answer and not after it.
    EXPECT_FALSE(in_class_select());
    hashing.open();
    ASSERT_TRUE(h->run_until([&] { return in_class_select(); }));
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_username")), "bruno");
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_password")), "segredo1");
}

TEST_F(LoginScreen, WrongPasswordShowsTheServersMessageAndEnablesTheButtonAgain) {
    screens::seed_account(server.url(), "carla", "segredo1");
    open_menu();
    ASSERT_TRUE(wait_connected());
    h->fill("UsernameEdit", "carla");
    h->fill("PasswordEdit", "errada99");
    h->click_button("Entrar", 1); // the tab comes first, the submit button second
    EXPECT_TRUE(submit()->disabled());
    ASSERT_TRUE(h->run_until([&] { return error_line()->is_visible_in_tree(); }));
    EXPECT_EQ(error_line()->text(), "Usuário ou senha inválidos.");
    EXPECT_FALSE(submit()->disabled());
    EXPECT_EQ(status(), "Conectado");
    EXPECT_EQ(h->named<engine::LineEdit>("UsernameEdit")->text(), "carla");
    EXPECT_EQ(h->named<engine::LineEdit>("PasswordEdit")->text(), "errada99");
    // A refused login leaves no password on the tree for a later scene to pick up, while the two
    // fields keep their texts so that the player can correct them.
    EXPECT_FALSE(h->tree->has_meta("net_password"));
    EXPECT_FALSE(in_class_select());
}

TEST_F(LoginScreen, EmptyUserOrPasswordAsksForBothAndSendsNothing) {
    open_menu();
    ASSERT_TRUE(wait_connected());
    // Has to exist before the first click, as it can only count the replies that arrive while it
    // is listening.
    screens::Inbox inbox;
    struct Case {
        const char* user;
        const char* password;
    };
    // A name of blanks alone counts as empty, since the name is trimmed before the check. The
    // other two cases leave out the password, then both.
    for (Case c : { Case { "   ", "segredo1" }, Case { "dora", "" }, Case { "", "" } }) {
        h->fill("UsernameEdit", c.user);
        h->fill("PasswordEdit", c.password);
        h->click(submit());
        EXPECT_EQ(error_line()->text(), "Preencha usuário e senha.") << c.user;
        EXPECT_TRUE(error_line()->is_visible_in_tree());
        EXPECT_FALSE(submit()->disabled());
    }
    // Any message sent would have been answered by now.
    h->run_until([] { return false; }, 0.3);
    EXPECT_EQ(inbox.count("auth_error") + inbox.count("auth_ok") + inbox.count("error"), 0);
}

TEST_F(LoginScreen, TabsSwitchTheFormAndClearTheErrorLine) {
    open_menu();
    ASSERT_TRUE(wait_connected());
    // An empty name is refused on the client, which gives an error line to clear without waiting
    // for the server.
    h->fill("UsernameEdit", "");
    h->click(submit());
    ASSERT_TRUE(error_line()->is_visible_in_tree());
    h->click(h->named<engine::Button>("TabRegister"));
    EXPECT_EQ(menu()->mode(), MainMenu::FormMode::Register);
    EXPECT_FALSE(error_line()->is_visible_in_tree());
    EXPECT_TRUE(h->named<engine::LineEdit>("EmailEdit")->is_visible_in_tree());
    EXPECT_EQ(submit()->text(), "Criar Conta");
    // The e-mail field is only hidden in login mode, not emptied: the text typed here must still
    // be in it after the switch back.
    h->fill("EmailEdit", "fica@aqui.com");
    h->click(h->named<engine::Button>("TabLogin"));
    EXPECT_EQ(menu()->mode(), MainMenu::FormMode::Login);
    EXPECT_FALSE(h->named<engine::LineEdit>("EmailEdit")->is_visible_in_tree());
    EXPECT_EQ(h->named<engine::LineEdit>("EmailEdit")->text(), "fica@aqui.com");
    EXPECT_EQ(submit()->text(), "Entrar");
}

TEST_F(LoginScreen, RegistrationWithAndWithoutEmail) {
    struct Case {
        const char* user;
        const char* email;
        bool accepted;
    };
    // The server checks the e-mail, so a broken one proves that the field was sent.
    for (Case c : { Case { "semmail", "", true }, Case { "commail", "  eva@exemplo.com ", true },
                    Case { "mailruim", "isto-nao-e-email", false } }) {
        SCOPED_TRACE(c.user);
        // The old harness is destroyed before the next is built; assignment alone would build the
        // new one while the old still lived. The fresh tree also carries no net_username from the
        // case before.
        h.reset();
        h = std::make_unique<ScreenHarness>();
        open_menu();
        ASSERT_TRUE(wait_connected());
        h->click(h->named<engine::Button>("TabRegister"));
        h->fill("UsernameEdit", c.user);
        h->fill("PasswordEdit", "senha-nova");
        h->fill("EmailEdit", c.email);
        // "Criar Conta" stands on the tab as well as on the submit button, so index 1 picks the
        // second of them, as with "Entrar" in the login tests.
        h->click_button("Criar Conta", 1);
        if (c.accepted) {
            ASSERT_TRUE(h->run_until([&] { return in_class_select(); }));
            h->frame();
            EXPECT_TRUE(h->shows_label("Nenhum personagem criado ainda."));
            EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_username")), c.user);
        } else {
            ASSERT_TRUE(h->run_until([&] { return error_line()->is_visible_in_tree(); }));
            // Only asks for some text, so the server may word its refusal of the e-mail as it
            // likes.
            EXPECT_FALSE(error_line()->text().empty());
            EXPECT_FALSE(submit()->disabled());
            EXPECT_FALSE(in_class_select());
        }
    }
}

TEST_F(LoginScreen, AServerChoiceThatCannotBeSavedIsLoggedAsAWarning) {
    // A folder where the file should be: the write fails.
    std::filesystem::create_directories(std::filesystem::path(h->user.path()) / "network_config.cfg");
    engine::log::Capture log;
    // The address saved here is not the default one, so reading production back at the end shows
    // that nothing was stored. The function is static and needs no open menu.
    MainMenu::_save_server_url(MainMenu::NET_URL_LOCALHOST);
    int warnings = 0;
    // Each matching line adds 1 and every other line adds 0, so a total of 1 also rules out the
    // same warning being logged twice.
    for (const auto& line : log.lines())
        warnings += line.level == engine::log::Level::Warning &&
                    line.text.find("network_config.cfg não gravado") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(MainMenu::_load_server_url(), PRODUCTION_URL);
}

TEST_F(LoginScreen, ServerSwitchWritesTheFileReconnectsAndShowsNoDialogForItsOwnDrop) {
    open_menu();
    ASSERT_TRUE(wait_connected());
    h->click_button("Rede");
    auto* panel = h->named<engine::Control>("NetPanel");
    ASSERT_TRUE(panel && panel->is_visible_in_tree());
    EXPECT_TRUE(h->shows_label("Configuração de Rede"));
    EXPECT_TRUE(h->shows_label("Escolha o servidor"));
    // A third address counts as production.
    auto* prod = h->button("Produção  (" + PRODUCTION_URL + ")");
    auto* local = h->button("Dev local  (ws://localhost:8080/ws)");
    ASSERT_TRUE(prod && local);
    EXPECT_TRUE(prod->is_pressed());
    EXPECT_FALSE(local->is_pressed());

    // No choice is made in the panel: production is already pressed. It differs from the test
    // server's address in use, so saving counts as a real switch, writes the file and reconnects.
    h->click_button("Salvar e Reconectar");
    EXPECT_FALSE(panel->is_visible_in_tree());
    EXPECT_FALSE(form_shown());
    EXPECT_EQ(status(), "Reconectando ao servidor...");
    EXPECT_EQ(menu()->server_url(), PRODUCTION_URL);
    EXPECT_EQ(h->label_named("ServerLabel")->text(), PRODUCTION_URL);
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_server_url")), PRODUCTION_URL);
    engine::ConfigFile cfg;
    ASSERT_TRUE(cfg.load("user://network_config.cfg"));
    EXPECT_EQ(cfg.get_value("network", "server_url"), Record(PRODUCTION_URL));
    // The file holds one section with one key, so anything else the menu might write there would
    // fail here.
    EXPECT_EQ(cfg.sections().size(), 1u);
    EXPECT_EQ(cfg.section_keys("network").size(), 1u);

    // The pause: the old connection's end opens no dialog.
    bool dialog_during_pause = false;
    // The condition also records, on each poll, whether the dialog is visible. A check after the
    // loop alone would miss a dialog that opened and closed during the pause. The short 2 ms step
    // keeps the polls close together, and the limit is 10 seconds.
    ASSERT_TRUE(h->run_until(
        [&] {
            dialog_during_pause |= h->visible_dialog("Servidor indisponível") != nullptr;
            return !menu()->suppressing_disconnect_modal();
        },
        10.0, std::chrono::milliseconds(2)));
    EXPECT_FALSE(dialog_during_pause);
    EXPECT_EQ(net().url(), PRODUCTION_URL);
    // The production host of this build does not resolve: the new attempt fails like any other,
    // and that failure is a real drop, so it offers the retry.
    ASSERT_TRUE(h->run_until([&] { return h->visible_dialog("Servidor indisponível") != nullptr; }, 10.0));
    h->click_button("Cancelar");
    EXPECT_EQ(h->visible_dialog("Servidor indisponível"), nullptr);
    // A later opening reads the switched address from the file.
    EXPECT_EQ(MainMenu::_load_server_url(), PRODUCTION_URL);

    // Saving the address in use again only hides the panel: no file write, no reconnection.
    const auto written =
        std::filesystem::last_write_time(std::filesystem::path(h->user.path()) / "network_config.cfg");
    h->click_button("Rede");
    ASSERT_TRUE(panel->is_visible_in_tree());
    EXPECT_TRUE(prod->is_pressed());
    h->click_button("Salvar e Reconectar");
    EXPECT_FALSE(panel->is_visible_in_tree());
    EXPECT_FALSE(menu()->suppressing_disconnect_modal());
    // Compares the modification time and not the content, because writing the same address again
    // would leave the content equal and go unnoticed.
    EXPECT_EQ(std::filesystem::last_write_time(std::filesystem::path(h->user.path()) / "network_config.cfg"),
              written);
    // "Rede" toggles the panel; "Fechar" hides it.
    h->click_button("Rede");
    EXPECT_TRUE(panel->is_visible_in_tree());
    h->click_button("Rede");
    EXPECT_FALSE(panel->is_visible_in_tree());
    h->click_button("Rede");
    h->click_button("Fechar");
    EXPECT_FALSE(panel->is_visible_in_tree());
}

TEST_F(LoginScreen, WithoutFileOrHandedAddressItConnectsToProduction) {
    // Opens the menu without open_menu, so no address is handed over, and the harness's user
    // folder holds no network_config.cfg. The address is read at once; whether the connection
    // succeeds does not matter here.
    h->open(make_main_menu());
    EXPECT_EQ(menu()->server_url(), PRODUCTION_URL);
    EXPECT_EQ(net().url(), PRODUCTION_URL);
    EXPECT_EQ(h->label_named("ServerLabel")->text(), PRODUCTION_URL);
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_server_url")), PRODUCTION_URL);
}

TEST_F(LoginScreen, AddressFileIsReadAsItStands) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // Only a text under server_url in the network section is taken. A missing key, a number such
    // as 42 or a file that does not parse each give the production address.
    for (const Case& c :
         { Case { "[network]\nserver_url=\"ws://10.0.0.9:9000/ws\"\n", "ws://10.0.0.9:9000/ws" },
           Case { "[network]\nother=1\n", PRODUCTION_URL },
           Case { "[network]\nserver_url=42\n", PRODUCTION_URL },
           Case { "this is not a config file [[[", PRODUCTION_URL } }) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next line loads it. Opening it also empties the file left by the case before.
        std::ofstream(std::filesystem::path(h->user.path()) / "network_config.cfg") << c.text;
        EXPECT_EQ(MainMenu::_load_server_url(), c.expected) << c.text;
    }
}

TEST_F(LoginScreen, LostConnectionOpensTheRetryDialog) {
    open_menu();
    ASSERT_TRUE(wait_connected());
    // The port is noted while the server is running. The menu keeps the address it was opened
    // with, so a restarted server must listen on this same port to be found again.
    const uint16_t port = server.server()->port();
    server.stop();
    ASSERT_TRUE(h->run_until([&] { return h->visible_dialog("Servidor indisponível") != nullptr; }));
    auto* dialog = dynamic_cast<engine::AcceptDialog*>(h->visible_dialog("Servidor indisponível"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), UNAVAILABLE);
    EXPECT_TRUE(h->button("Tentar novamente"));
    EXPECT_TRUE(h->button("Cancelar"));
    EXPECT_EQ(status(), "Servidor indisponível.");
    EXPECT_FALSE(form_shown());
    EXPECT_FALSE(submit()->disabled());

    // "Cancelar" only closes it: no attempt follows by itself.
    h->click_button("Cancelar");
    EXPECT_EQ(h->visible_dialog("Servidor indisponível"), nullptr);
    // Lets the client run for 0.2 seconds, time in which an automatic attempt would show itself by
    // a changed state, status or dialog.
    h->run_until([] { return false; }, 0.2);
    EXPECT_EQ(net().state(), NetworkManager::State::Closed);
    EXPECT_EQ(h->visible_dialog("Servidor indisponível"), nullptr);
    EXPECT_EQ(status(), "Servidor indisponível.");

    // Retrying once the server is back on the same address.
    server.options().port = port;
    ASSERT_TRUE(server.start());
    h->click_button("Rede"); // the panel works in every state, the dialog is closed
    h->click_button("Fechar");
    // The search has no filter, so hidden dialogs count too: the screen holds one retry dialog,
    // which is closed and not joined by others.
    EXPECT_EQ(h->all<engine::AcceptDialog>().size(), 1u);
}

TEST_F(LoginScreen, TentarNovamenteConnectsAgain) {
    open_menu();
    ASSERT_TRUE(wait_connected());
    const uint16_t port = server.server()->port();
    server.stop();
    ASSERT_TRUE(h->run_until([&] { return h->visible_dialog("Servidor indisponível") != nullptr; }));
    // Without the old port the server could come back at another address, and the retry, which
    // uses the menu's unchanged address, would not reach it.
    server.options().port = port;
    ASSERT_TRUE(server.start());
    h->click_button("Tentar novamente");
    EXPECT_EQ(status(), "Conectando ao servidor...");
    EXPECT_EQ(h->visible_dialog("Servidor indisponível"), nullptr);
    ASSERT_TRUE(wait_connected());
}

TEST_F(LoginScreen, KickTextIsShownOnceAndRemoved) {
    h->tree->set_meta("kick_message", "Sua conta foi conectada em outro lugar.");
    open_menu();
    // The text is taken off the tree as the menu opens, before any connection. That is why the
    // second menu opened on the same tree below shows no error line.
    EXPECT_FALSE(h->tree->has_meta("kick_message"));
    ASSERT_TRUE(wait_connected());
    // Connecting must not clear the line, or the player would lose the reason for the kick as soon
    // as the form appears.
    EXPECT_TRUE(error_line()->is_visible_in_tree());
    EXPECT_EQ(error_line()->text(), "Sua conta foi conectada em outro lugar.");
    h->open(make_main_menu());
    ASSERT_TRUE(wait_connected());
    EXPECT_FALSE(error_line()->is_visible_in_tree());
}

TEST_F(LoginScreen, MuteButtonRemembersTheVolumeBeforeTheMute) {
    // The sound is already off when the menu opens, so there is no earlier volume to go back to.
    // The first press then falls back to 80.
    settings().set_volume("master_volume", 0);
    open_menu();
    auto* mute = h->named<engine::Button>("MuteButton");
    EXPECT_EQ(mute->text(), "Som OFF");
    EXPECT_EQ(mute->tooltip_text(), "Ativar áudio");
    h->click(mute);
    EXPECT_EQ(engine::rec::i(settings().audio, "master_volume"), 80);
    EXPECT_EQ(mute->text(), "Som ON");
    EXPECT_EQ(mute->tooltip_text(), "Silenciar áudio");

    // The volume changes behind the button's back. The next mute has to remember this 55 and not
    // the 80 from before, so the presses below give 55, 0 and 55 again.
    settings().set_volume("master_volume", 55); // as the settings window would
    EXPECT_EQ(mute->text(), "Som ON");
    h->click(mute);
    EXPECT_EQ(engine::rec::i(settings().audio, "master_volume"), 0);
    EXPECT_EQ(mute->text(), "Som OFF");
    h->click(mute);
    EXPECT_EQ(engine::rec::i(settings().audio, "master_volume"), 55);
    // The search text has no blank after the colon, so it relies on the settings file being
    // written in compact form.
    EXPECT_NE(file_text("settings.json").find("\"master_volume\":55"), std::string::npos);
}

TEST_F(LoginScreen, GearOpensANewSettingsWindowOnEveryPress) {
    open_menu();
    auto* gear = h->named<engine::Button>("SettingsButton");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->tooltip_text(), "Configurações");
    EXPECT_EQ(h->named<engine::Button>("NetButton")->tooltip_text(), "Configurações de Rede");
    h->click(gear);
    auto windows = h->all<SettingsWindow>([](SettingsWindow* w) { return w->is_visible_in_tree(); });
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->parent(), menu());
    // The window is modal only if it says so; a second one comes from the menu all the same.
    windows[0]->hide();
    h->click(gear);
    // Counted without the visibility filter used above: the first window is only hidden and still
    // in the tree, so the second press makes two.
    EXPECT_EQ(h->all<SettingsWindow>().size(), 2u);
}

TEST_F(LoginScreen, CharListWithoutCharactersStillOpensCharacterSelection) {
    open_menu();
    ASSERT_TRUE(wait_connected());
    // The message has no list of characters at all. The menu must still leave an empty array on
    // the tree, so that the next scene finds an array there and not a missing value.
    net().handle_frame(R"({"type":"char_list"})");
    h->frame();
    ASSERT_TRUE(in_class_select());
    EXPECT_EQ(h->tree->get_meta("net_char_list"), Record::array());
}

// --- the hosting page's form ---

// What the page's script receives from the statement the bridge evaluates.
std::string page_text(const std::string& statement) {
    // The statement must begin with this call, and its last two characters, the closing bracket
    // and semicolon, are cut off. The length check keeps the size in the substr call from wrapping
    // below zero.
    const std::string head = "window.gdSetAuthError(";
    if (statement.rfind(head, 0) != 0 || statement.size() < head.size() + 2)
        return "<not a gdSetAuthError call>";
    std::string literal = statement.substr(head.size(), statement.size() - head.size() - 2);
    std::string json;
    // Turns the script literal into JSON, which has no \' escape: "d\'agua" becomes "d'agua". All
    // other escapes are copied as they are.
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size() && literal[i + 1] == '\'') {
            json += '\'';
            ++i;
        } else {
            json += literal[i];
            if (literal[i] == '\\' && i + 1 < literal.size()) json += literal[++i];
        }
    }
    auto r = engine::parse_record(json);
    // Failures come back as marked text instead of an exception, so a comparison fails and prints
    // the literal that could not be read.
    return r && r->is_string() ? r->get<std::string>() : "<undecodable: " + json + ">";
}

// Runs the login screen as a web build whose hosting page shows the form. The test shares
// ownership of the fake page, so it can read the recorded calls and act as the page's script.
struct PageForm : LoginScreen {
    std::shared_ptr<engine::FakeWebBridge> page = std::make_shared<engine::FakeWebBridge>();

    // The system name, the bridge and the page's functions are all in place before a test opens
    // the menu. The true from gdIsMobileWebForAuth stands for a page that offers its own form; the
    // other functions return an empty record and serve to have their calls recorded.
    void SetUp() override {
        LoginScreen::SetUp();
        engine::os::set_os_name_override("Web");
        engine::set_web_bridge(page);
        page->page_functions["gdIsMobileWebForAuth"] = [](auto&) { return Record(true); };
        for (const char* f :
             { "gdShowAuthForm", "gdHideAuthForm", "gdSetAuthError", "gdSetAuthSubmitDisabled" })
            page->page_functions[f] = [](auto&) { return Record(); };
    }
    // Searches from the newest statement back, since other statements may have been evaluated
    // after the error. The result is decoded, so tests compare plain text and not its escaping.
    std::string last_page_error() const {
        for (auto it = page->evaluated.rbegin(); it != page->evaluated.rend(); ++it)
            if (it->rfind("window.gdSetAuthError(", 0) == 0) return page_text(*it);
        return "<none>";
    }
    // The menu's login callback on the page serves as the sign: it is there while the page's form
    // is offered, and gone after a lost connection or a finished login.
    bool form_shown_by_page() const { return page->window_callback("gdLoginCb") != nullptr; }
};

TEST_F(PageForm, ErrorsReachThePageVerbatimAndTheLoginGoesThroughThePage) {
    // Holds single and double quotes, line breaks and a backslash, the characters that would end
    // or change a script literal if they were not escaped.
    const std::string kick = "Conta 'ana' \"expulsa\"\npor \\ outro login\n";
    h->tree->set_meta("kick_message", kick);
    screens::seed_account(server.url(), "ana", "senha-da-ana");
    open_menu();
    ASSERT_TRUE(menu()->uses_web_overlay());
    EXPECT_EQ(last_page_error(), kick);

    ASSERT_TRUE(h->run_until([&] { return form_shown_by_page(); }));
    h->frame();
    EXPECT_FALSE(form_shown()); // the own form stays hidden for good
    EXPECT_EQ(status(), "Conectado");
    const auto* show = page->last_call("gdShowAuthForm");
    ASSERT_NE(show, nullptr);
    ASSERT_FALSE(show->args.empty());
    EXPECT_EQ(show->args[0], Record("login"));

    // A refusal: the server's text on the page, its button enabled again.
    ASSERT_TRUE(page->invoke_window_callback("gdLoginCb", { Record("ana"), Record("errada") }));
    ASSERT_TRUE(h->run_until([&] { return last_page_error() == "Usuário ou senha inválidos."; }));
    // The argument says whether the button is disabled, so false enables it again after the
    // refusal; the next submission below sends true.
    const auto* enable = page->last_call("gdSetAuthSubmitDisabled");
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable->args.at(0), Record(false));

    // The values go out exactly as the page passed them.
    ASSERT_TRUE(page->invoke_window_callback("gdLoginCb", { Record(" ana "), Record("senha-da-ana") }));
    // Unlike the screen's own form, this path does not trim the name. The values are on the tree
    // as soon as the callback returns, before the reply, and the login with blanks around the name
    // still succeeds.
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_username")), " ana ");
    EXPECT_EQ(engine::rec::as_s(h->tree->get_meta("net_password")), "senha-da-ana");
    EXPECT_EQ(page->last_call("gdSetAuthSubmitDisabled")->args.at(0), Record(true));
    ASSERT_TRUE(h->run_until([&] { return in_class_select(); }));
    EXPECT_GE(page->calls_to("gdHideAuthForm"), 1);
    EXPECT_FALSE(form_shown_by_page());
}

TEST_F(PageForm, SubmissionWithoutAConnectionKeepsItsModeForTheNextConnection) {
    open_menu();
    ASSERT_TRUE(h->run_until([&] { return form_shown_by_page(); }));
    const uint16_t port = server.server()->port();
    server.stop();
    ASSERT_TRUE(h->run_until([&] { return h->visible_dialog("Servidor indisponível") != nullptr; }));
    EXPECT_FALSE(form_shown_by_page());
    // The page's callbacks are gone with the connection, so the submission is raised on the
    // bridge's signal itself. With no connection it keeps the register mode, reports the error to
    // the page and leaves no name on the tree.
    web_input_bridge().register_submitted.emit("novo", "senha-nova", "");
    EXPECT_EQ(menu()->mode(), MainMenu::FormMode::Register);
    EXPECT_EQ(last_page_error(), "Servidor indisponível. Tente novamente.");
    EXPECT_FALSE(h->tree->has_meta("net_username"));

    // The same screen, connected again, shows the page form in that mode.
    server.options().port = port;
    ASSERT_TRUE(server.start());
    ASSERT_NE(h->visible_dialog("Servidor indisponível"), nullptr);
    h->click_button("Tentar novamente");
    ASSERT_TRUE(h->run_until([&] { return form_shown_by_page(); }));
    EXPECT_EQ(page->last_call("gdShowAuthForm")->args.at(0), Record("register"));

    server.stop();
    // Waits until the client has noticed the loss, so the new server is not started while the old
    // connection still counts as open.
    ASSERT_TRUE(h->run_until([&] { return net().state() == NetworkManager::State::Closed; }));
    // Port 0 lets the system choose a free port, so the address can change and has to be put on
    // the tree again before the new menu opens.
    server.options().port = 0;
    ASSERT_TRUE(server.start());
    h->tree->set_meta("net_server_url", server.url());
    h->open(make_main_menu()); // a new screen starts in login mode again
    ASSERT_TRUE(h->run_until([&] { return form_shown_by_page(); }));
    EXPECT_EQ(page->last_call("gdShowAuthForm")->args.at(0), Record("login"));
}

// --- the registration message ---

TEST(RegisterMessage, SignupOriginKeepsOnlyCampaignKeys) {
    auto page = std::make_shared<engine::FakeWebBridge>();
    engine::set_web_bridge(page);
    engine::os::set_os_name_override("Web");
    struct Case {
        const char* stored;   // nullptr: no item
        const char* expected; // nullptr: no signup_origin key
    };
    // Numbers and booleans of the kept keys become text: 7 gives "7". If no key is kept, or the
    // item is no JSON object, signup_origin is left out entirely and not sent empty.
    for (Case c : {
             Case { R"({"utm_source":"jornal","ref":"amigo","gclid":"x"})",
                    R"({"utm_source":"jornal","ref":"amigo"})" },
             Case { R"({"src":7,"utm_term":true})", R"({"src":"7","utm_term":"true"})" },
             Case { R"({"gclid":"x","fbclid":"y"})", nullptr },
             Case { "{}", nullptr },
             Case { R"(["utm_source"])", nullptr },
             Case { "not json", nullptr },
             Case { "", nullptr },
             Case { nullptr, nullptr },
         }) {
        // Clearing first makes the nullptr case mean that no item exists, which is different from
        // the case that stores an empty text.
        page->local_storage.clear();
        if (c.stored) page->local_storage["vandor_signup_origin"] = c.stored;
        Record msg = MainMenu::_build_register_msg("nome", "senha", "");
        EXPECT_EQ(engine::rec::s(msg, "type"), "auth_register");
        EXPECT_EQ(msg.at("email"), Record(""));
        if (c.expected) {
            ASSERT_TRUE(msg.contains("signup_origin")) << c.stored;
            EXPECT_EQ(msg.at("signup_origin"), *engine::parse_record(c.expected)) << c.stored;
        } else {
            EXPECT_FALSE(msg.contains("signup_origin")) << (c.stored ? c.stored : "(none)");
        }
    }
    // Off the web the page is never asked.
    engine::os::set_os_name_override("Linux");
    // The stored item would be accepted on the web, so its absence from the message comes from the
    // system name alone.
    page->local_storage["vandor_signup_origin"] = R"({"utm_source":"x"})";
    EXPECT_FALSE(MainMenu::_build_register_msg("a", "b", "c").contains("signup_origin"));
    // The system name and the bridge are global, and this test has no fixture to restore them;
    // left set, they would carry over into later tests of the same process.
    engine::os::set_os_name_override(std::nullopt);
    engine::set_web_bridge(nullptr);
}

} // namespace
