// Character selection and creation driven as a player drives them, against the real stand-in
// server; the silent re-login with a clock the test moves.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/services/game_clock.hpp"
#include "engine/ui/accept_dialog.hpp"
#include "engine/ui/texture_rect.hpp"
#include "support/screen_harness.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using screens::ScreenHarness;

namespace {

// Shared by two tests: a re-login that runs out of time and one the server refuses must end with
// this same text.
const std::string UNAVAILABLE = "O servidor está indisponível no momento.\nDeseja tentar novamente?";

// A port that takes connections and never answers: a WebSocket handshake there never ends.
class SilentListener {
public:
    // Binding to port 0 lets the system pick a free loopback port. After listen() the kernel
    // completes TCP connections by itself, so with no accept() a client connects and then waits
    // for a handshake reply that never comes. If a step fails, the constructor returns with _port
    // still 0, which ok() reports.
    SilentListener() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(_fd, 8) != 0)
            return;
        // Port 0 was asked for, so the number the system chose has to be read back from the
        // socket.
        socklen_t len = sizeof a;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
    }
    // Also closes a socket that was created but could not be bound or listened on, since _fd keeps
    // its value on that early return.
    ~SilentListener() {
        if (_fd >= 0) ::close(_fd);
    }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(_port) + "/ws"; }
    bool ok() const { return _port != 0; }

private:
    int _fd { -1 };
    uint16_t _port { 0 };
};

// The server runs for the whole test and the screen is driven through the harness. Tests either
// come in through log_in() or write the tree's metadata themselves and open the screen directly,
// which skips the login.
struct CharacterScreen : ::testing::Test {
    testkit::ServerFixture server;
    std::unique_ptr<ScreenHarness> h;
    // Filled by seed_three() in seeding order, so chars[i] belongs to the i-th " Jogar" button of
    // the list. Empty until then.
    std::vector<screens::SeededCharacter> chars;

    // If the server does not start, the fatal assertion skips the test body and leaves h null;
    // TearDown() still runs, and resetting a null pointer does nothing.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        h = std::make_unique<ScreenHarness>();
    }
    // Drops the harness while the server member is still alive, so the client side goes away
    // first.
    void TearDown() override { h.reset(); }

    // Null whenever another scene is current, so tests also use it to ask whether character
    // selection is still open.
    ClassSelect* screen() const { return h->scene_as<ClassSelect>(); }
    bool in_game() const { return h->scene_as<Game>() != nullptr; }
    // Gives what the player can read: a missing label, a hidden one and an empty one all give "".
    // After a change to the creation view, a text left in this label would not be reported.
    std::string list_message() const {
        auto* l = h->label_named("ListMessage");
        return l && l->is_visible_in_tree() ? l->text() : "";
    }
    std::string create_message() const {
        auto* l = h->label_named("CreateMessage");
        return l && l->is_visible_in_tree() ? l->text() : "";
    }
    // Looks the dialog up by its title among the visible ones; null means that no such dialog is
    // on screen.
    engine::AcceptDialog* dialog() const {
        return dynamic_cast<engine::AcceptDialog*>(h->visible_dialog("Servidor indisponível"));
    }

    // Through the login screen, as the player arrives.
    void log_in(const std::string& user = "heroina", const std::string& password = "segredo1") {
        // The address is stored on the tree before the menu opens, so it is there from the menu's
        // first frame.
        h->tree->set_meta("net_server_url", server.url());
        h->open(make_main_menu());
        // The form is not there at once, so filling waits until it can be seen. A failed ASSERT
        // here leaves log_in() but not the calling test, which is why some tests check screen()
        // again afterwards.
        ASSERT_TRUE(h->run_until([&] {
            auto* f = h->named<engine::Control>("Form");
            return f && f->is_visible_in_tree();
        }));
        h->fill("UsernameEdit", user);
        h->fill("PasswordEdit", password);
        h->click(h->named<engine::Button>("SubmitButton"));
        ASSERT_TRUE(h->run_until([&] { return screen() != nullptr; }));
        h->frame();
    }
    // Has to run before log_in(), whose default name and password are those of this account. The
    // returned records carry the ids the server gave.
    void seed_three() {
        chars =
            screens::seed_account(server.url(), "heroina", "segredo1",
                                  { { "Aria", "knight" }, { "Bento", "paladin" }, { "Cida", "sorcerer" } });
    }
    // As the game leaves it after a lost connection: the connection closed, the flag set.
    void drop_back_from_game(const char* kick = nullptr) {
        // Closing takes some frames. The screen is opened only once the state is Closed, so a
        // press of " Jogar" there meets a finished disconnect.
        net().disconnect_from_server();
        ASSERT_TRUE(h->run_until([&] { return net().state() == NetworkManager::State::Closed; }));
        h->tree->set_meta("disconnected_from_game", true);
        // Null stands for a plain lost connection: no kick text is stored and the screen falls
        // back to its general line.
        if (kick) h->tree->set_meta("kick_message", kick);
        h->open(make_class_select());
    }
};

TEST_F(CharacterScreen, HandlesItsFiveMessageTypesAndIgnoresEveryOtherType) {
    h->open(make_class_select());
    ASSERT_NE(screen(), nullptr);
    // The whole list is compared, so registering another handler, or dropping one, fails here.
    EXPECT_EQ(screen()->messages().types(),
              (std::vector<std::string> { "auth_error", "auth_ok", "char_list", "error", "world_enter" }));
    // Frames are handed straight to the network object, without a server. Neither type has a
    // handler on this screen, so the scene and its message line must stay as they are.
    net().handle_frame(R"({"type":"chunk_load","cx":0})");
    net().handle_frame(R"({"type":"auth_register"})");
    h->frame();
    EXPECT_NE(screen(), nullptr);
    EXPECT_EQ(list_message(), "");
}

TEST_F(CharacterScreen, ListShowsTheAccountsCharactersInOrder) {
    seed_three();
    log_in();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->list_view_visible());
    EXPECT_TRUE(h->shows_label("PERSONAGENS"));
    // The cards use the same node name for their labels, so they are collected by name and told
    // apart by position.
    auto names = h->all<engine::Label>(
        [](engine::Label* l) { return l->name() == "CharName" && l->is_visible_in_tree(); });
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0]->text(), "Aria");
    EXPECT_EQ(names[1]->text(), "Bento");
    EXPECT_EQ(names[2]->text(), "Cida");
    EXPECT_TRUE(h->shows_label("Nível 1"));
    EXPECT_TRUE(h->button(" Sair"));
    EXPECT_TRUE(h->button("＋  Novo Personagem"));
    EXPECT_EQ(list_message(), "");
    EXPECT_FALSE(h->shows_label("Nenhum personagem criado ainda."));
}

TEST_F(CharacterScreen, CardsOfUnknownClassesShowTheKeyAndAnEmptyListSaysSo) {
    // The screen builds its cards from this stored list when it opens, so no login is needed.
    // Level 7.9 is cut to 7, not rounded to 8, and the empty entry falls back to "?" and level 1.
    h->tree->set_meta("net_char_list",
                      Record::parse(R"([{"id":5,"name":"Zed","class":"bardo","level":7.9},{}])"));
    h->open(make_class_select());
    EXPECT_TRUE(h->shows_label("bardo"));
    EXPECT_TRUE(h->shows_label("Nível 7"));
    EXPECT_TRUE(h->shows_label("?")); // an entry without a name
    EXPECT_TRUE(h->shows_label("Nível 1"));
    auto grey = h->all<engine::Label>([](engine::Label* l) { return l->text() == "bardo"; });
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_EQ(grey[0]->theme_color("font_color"), (engine::Color { 0.5f, 0.5f, 0.5f, 1 }));

    // The cards are built on opening, so the screen is opened again after the list is replaced.
    h->tree->set_meta("net_char_list", Record::array());
    h->open(make_class_select());
    EXPECT_TRUE(h->shows_label("Nenhum personagem criado ainda."));
    EXPECT_TRUE(h->buttons(" Jogar").empty());
    h->click_button("＋  Novo Personagem");
    EXPECT_FALSE(screen()->list_view_visible());
    EXPECT_TRUE(h->shows_label("Criar Personagem"));
}

TEST_F(CharacterScreen, ClassCardsFollowTheClassFileWithFrameAndStats) {
    h->open(make_class_select());
    h->click_button("＋  Novo Personagem");
    auto names = h->all<engine::Label>([](engine::Label* l) { return l->name() == "ClassName"; });
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0]->text(), "Gladiadora");
    EXPECT_EQ(names[1]->text(), "Arqueiro");
    EXPECT_EQ(names[2]->text(), "Mago");
    for (const char* b : { " Jogar como Gladiadora", " Jogar como Arqueiro", " Jogar como Mago" })
        EXPECT_TRUE(h->button(b)) << b;
    // The sheets are 9 by 4 frames of 32 pixels: column 4 of the row that faces down.
    auto sprites = h->all<engine::TextureRect>([](engine::TextureRect* t) { return t->name() == "Sprite"; });
    ASSERT_EQ(sprites.size(), 3u);
    // Column 4 times 32 gives x = 128, and y = 64 is 2 times 32, the third row.
    EXPECT_EQ(sprites[0]->region().position, (engine::Vec2 { 128, 64 }));
    EXPECT_EQ(sprites[0]->region().size, (engine::Vec2 { 32, 32 }));
    for (const char* shown :
         { "150", "30", "8", "+18", "+4", "+2", "HP", "Mana", "Dano", "ATRIBUTOS BASE", "POR NÍVEL" })
        EXPECT_TRUE(h->shows_label(shown)) << shown;
}

TEST_F(CharacterScreen, EmptyNameIsRefusedAndNothingIsSent) {
    seed_three();
    log_in();
    // Created after the login, so the replies to the login itself are not in its counts.
    screens::Inbox inbox;
    h->click_button("＋  Novo Personagem");
    // Spaces and tabs alone count as empty, because the name is trimmed before it is judged.
    for (const char* name : { "", "   ", "\t \t" }) {
        h->fill("NameEdit", name);
        h->click_button(" Jogar como Mago");
        EXPECT_EQ(create_message(), "Digite o nome do personagem.") << name;
    }
    // A char_create would have been answered (an error or the world) by now.
    h->run_until([] { return false; }, 0.3);
    // The three types cover both outcomes of a creation: a refusal, or the new list followed by
    // the world.
    EXPECT_EQ(inbox.count("error") + inbox.count("char_list") + inbox.count("world_enter"), 0);
    EXPECT_NE(screen(), nullptr);
    // Going back and forth clears each view's line; the name stays.
    h->fill("NameEdit", "  Nome  ");
    h->click_button(" Voltar");
    EXPECT_TRUE(screen()->list_view_visible());
    h->click_button("＋  Novo Personagem");
    EXPECT_EQ(create_message(), "");
    // The field keeps the spaces as typed; trimming applies to the name that is sent, not to the
    // text on screen.
    EXPECT_EQ(h->named<engine::LineEdit>("NameEdit")->text(), "  Nome  ");
}

TEST_F(CharacterScreen, NameFieldTakesAtMost32Characters) {
    h->open(make_class_select());
    h->click_button("＋  Novo Personagem");
    // Of the 40 letters the first 32 stay; the rest is dropped without refusing the whole text.
    h->fill("NameEdit", std::string(40, 'a'));
    EXPECT_EQ(h->named<engine::LineEdit>("NameEdit")->text(), std::string(32, 'a'));
}

TEST_F(CharacterScreen, CreationEntersTheGameWithTheWorldRecordKept) {
    seed_three();
    log_in();
    h->click_button("＋  Novo Personagem");
    // The spaces must not reach the server: the name is expected back as "Dália" in the list
    // below.
    h->fill("NameEdit", "  Dália  ");
    h->click_button(" Jogar como Arqueiro");
    ASSERT_TRUE(h->run_until([&] { return in_game(); }));
    EXPECT_EQ(h->scene()->name(), "Game");
    const Record& world = h->tree->get_meta("net_world_enter");
    EXPECT_EQ(engine::rec::s(world, "type"), "world_enter");
    // The default of -1 makes a missing id fail the check that follows.
    const int64_t id = engine::rec::i(world, "your_id", -1);
    EXPECT_GT(id, 0);
    // A new character has no id when the button is pressed, so the stored selection has to come
    // from your_id in the reply.
    EXPECT_EQ(engine::rec::as_i(h->tree->get_meta("net_selected_char_id")), id);
    // The server's char_list before the world also replaced the stored list.
    const Record& list = h->tree->get_meta("net_char_list");
    // Three seeded characters and the new one, which comes last at index 3.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(engine::rec::s(list[3], "name"), "Dália");
    // The shown name and the key differ: the card titled "Arqueiro" creates a "paladin".
    EXPECT_EQ(engine::rec::s(list[3], "class"), "paladin");
    // The game scene leaves the record where it is.
    h->frames(3);
    EXPECT_EQ(engine::rec::i(h->tree->get_meta("net_world_enter"), "your_id", -1), id);
}

TEST_F(CharacterScreen, ServerErrorsShowOnTheVisibleView) {
    seed_three();
    log_in();
    h->click_button("＋  Novo Personagem");
    h->fill("NameEdit", "Aria"); // taken
    h->click_button(" Jogar como Mago");
    ASSERT_TRUE(h->run_until([&] { return !create_message().empty(); }));
    EXPECT_NE(screen(), nullptr);
    h->click_button(" Voltar");
    EXPECT_EQ(list_message(), "");
    // No text comes with this error, so the screen shows its default "Erro". It goes to the list's
    // line because that view is the visible one now, and it is there without running a frame.
    net().handle_frame(R"({"type":"error"})");
    EXPECT_EQ(list_message(), "Erro");
}

TEST_F(CharacterScreen, SelectionEntersTheGame) {
    seed_three();
    log_in();
    // The second argument picks among buttons with the same text: index 1 is Bento's card.
    h->click_button(" Jogar", 1);
    // The choice is stored at the press, before the server has answered; the same id must still be
    // there once the game is open.
    EXPECT_EQ(engine::rec::as_i(h->tree->get_meta("net_selected_char_id")), chars[1].id);
    ASSERT_TRUE(h->run_until([&] { return in_game(); }));
    const Record& world = h->tree->get_meta("net_world_enter");
    EXPECT_EQ(engine::rec::s(world, "type"), "world_enter");
    EXPECT_EQ(engine::rec::i(world, "your_id", -1), chars[1].id);
    EXPECT_EQ(engine::rec::as_i(h->tree->get_meta("net_selected_char_id")), chars[1].id);
}

TEST_F(CharacterScreen, SairClosesTheConnectionAndReturnsToLogin) {
    seed_three();
    log_in();
    h->click_button(" Sair");
    h->frame();
    EXPECT_NE(h->scene_as<MainMenu>(), nullptr);
    EXPECT_FALSE(net().is_connected_to_server());
}

TEST_F(CharacterScreen, SilentReloginAfterALostConnectionLogsInAndSelects) {
    seed_three();
    log_in();
    drop_back_from_game();
    // Opening the screen uses the flag up, so the next opening does not report a lost connection
    // again.
    EXPECT_FALSE(h->tree->has_meta("disconnected_from_game"));
    EXPECT_EQ(list_message(), "Conexão perdida. Clique em Jogar para reconectar.");
    // Starts counting after the first login, so the single auth_ok expected below belongs to the
    // re-login.
    screens::Inbox inbox;
    // With the connection closed, the press starts a login with the stored credentials and keeps
    // the character's id pending until it can be selected.
    h->click_button(" Jogar", 2);
    EXPECT_TRUE(screen()->retry_in_progress());
    EXPECT_EQ(screen()->pending_char_id(), chars[2].id);
    EXPECT_EQ(list_message(), "Reconectando...");
    // Further presses do nothing while it runs.
    h->click_button(" Jogar", 0);
    EXPECT_EQ(screen()->pending_char_id(), chars[2].id);
    EXPECT_EQ(engine::rec::as_i(h->tree->get_meta("net_selected_char_id")), chars[2].id);
    // The attempt's time-out runs on the tree's clock while the server answers in real time, so
    // the frames keep to real time here (frames paced faster would run the time-out out first on
    // a busy machine, where the server takes a while over the password).
    ASSERT_TRUE(h->run_until_in_real_time([&] { return in_game(); }));
    EXPECT_EQ(inbox.count("auth_ok"), 1);
    EXPECT_EQ(engine::rec::i(h->tree->get_meta("net_world_enter"), "your_id", -1), chars[2].id);
}

TEST_F(CharacterScreen, KickTextShowsOnceOnArrival) {
    seed_three();
    log_in();
    drop_back_from_game("Sua conta foi conectada em outro lugar.");
    // The kick text takes the place of the general lost connection line, although the disconnect
    // flag was set too.
    EXPECT_EQ(list_message(), "Sua conta foi conectada em outro lugar.");
    EXPECT_FALSE(h->tree->has_meta("kick_message"));
    EXPECT_FALSE(h->tree->has_meta("disconnected_from_game"));
    h->open(make_class_select());
    EXPECT_EQ(list_message(), "");
}

TEST_F(CharacterScreen, ReloginGivesUpAtTheDeadlineAndALaterAttemptLogsInOnce) {
    seed_three();
    SilentListener silent;
    ASSERT_TRUE(silent.ok());
    Record list = Record::array();
    for (auto& c : chars)
        list.push_back({ { "id", c.id }, { "name", c.name }, { "class", c.cls }, { "level", 1 } });
    h->tree->set_meta("net_char_list", list);
    h->tree->set_meta("net_username", "heroina");
    h->tree->set_meta("net_password", "segredo1");
    // An attempt against this address neither opens nor is refused, so the deadline alone can end
    // it.
    h->tree->set_meta("net_server_url", silent.url());
    h->open(make_class_select());

    // The deadline is the press's time on the tree's clock and the time-out; the frames step the
    // clock to a millisecond before it, then to it.
    const auto now_ms = [&] { return vandor::clock_ms(*screen()); };
    const int64_t before = now_ms();
    h->click_button(" Jogar", 0);
    ASSERT_TRUE(screen()->retry_in_progress());
    const int64_t deadline = screen()->retry_deadline_ms();
    // The click may run the clock on, so the moment of the press is known only to lie between the
    // two readings; the deadline must lie between those readings plus the time-out.
    EXPECT_GE(deadline, before + ClassSelect::RETRY_TIMEOUT_MS);
    EXPECT_LE(deadline, now_ms() + ClassSelect::RETRY_TIMEOUT_MS);
    // Runs one frame whose length is exactly the time left. From deadline - 200 to deadline - 1
    // without frames between, that would be 0.199 s.
    const auto step_to = [&](int64_t ms) { h->frame(double(ms - now_ms()) / 1000.0); };
    step_to(deadline - 200);
    h->frames(5);
    step_to(deadline - 1);
    EXPECT_TRUE(screen()->retry_in_progress());
    EXPECT_EQ(dialog(), nullptr);
    // Reaching the deadline is enough to end the attempt; it does not have to be passed.
    step_to(deadline);
    EXPECT_FALSE(screen()->retry_in_progress());
    EXPECT_EQ(screen()->pending_char_id(), -1);
    EXPECT_EQ(screen()->retry_deadline_ms(), 0);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->text(), UNAVAILABLE);
    EXPECT_EQ(list_message(), "Reconectando..."); // ending leaves it
    EXPECT_EQ(engine::rec::as_i(h->tree->get_meta("net_selected_char_id")), chars[0].id);

    // The server is reachable again; "Tentar novamente" tries the same character, and the
    // abandoned attempt sends no second login when this connection opens.
    h->tree->set_meta("net_server_url", server.url());
    screens::Inbox inbox;
    h->click_button("Tentar novamente");
    EXPECT_TRUE(screen()->retry_in_progress());
    ASSERT_TRUE(h->run_until([&] { return in_game(); }));
    // Goes on for a moment after the game has opened, so the answer to a second login would still
    // arrive and be counted.
    h->run_until([] { return false; }, 0.2);
    EXPECT_EQ(inbox.count("auth_ok"), 1);
    EXPECT_EQ(engine::rec::i(h->tree->get_meta("net_world_enter"), "your_id", -1), chars[0].id);
}

TEST_F(CharacterScreen, ReloginRefusedOrWithoutCredentialsOpensTheDialog) {
    seed_three();
    h->tree->set_meta("net_char_list", Record::parse(R"([{"id":1,"name":"A","class":"knight","level":1}])"));
    h->tree->set_meta("net_server_url", server.url());
    h->open(make_class_select());
    // With no name or password stored there is nothing to send, so the dialog opens at once and no
    // attempt begins.
    h->click_button(" Jogar");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->text(), "Sessão expirada. Volte ao menu de login.");
    EXPECT_FALSE(screen()->retry_in_progress());
    // Trying again finds the credentials still missing.
    h->click_button("Tentar novamente");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->text(), "Sessão expirada. Volte ao menu de login.");
    h->click_button("Cancelar");

    h->tree->set_meta("net_username", "heroina");
    // The account exists, so it is the wrong password that the server refuses. This ends the
    // attempt through auth_error rather than the deadline, with the same text.
    h->tree->set_meta("net_password", "errada-demais");
    h->click_button(" Jogar");
    ASSERT_TRUE(screen()->retry_in_progress());
    ASSERT_TRUE(h->run_until([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->text(), UNAVAILABLE);
    EXPECT_FALSE(screen()->retry_in_progress());
    // Counts the dialogs left in the tree, not just visible ones: those from the earlier presses
    // must not pile up.
    EXPECT_EQ(h->all<engine::AcceptDialog>().size(), 1u);
}

TEST_F(CharacterScreen, LoginRepliesOutsideAReloginAndNewListsChangeNothingShown) {
    h->tree->set_meta("net_char_list", Record::array());
    h->open(make_class_select());
    net().handle_frame(R"({"type":"auth_ok"})");
    net().handle_frame(R"({"type":"auth_error"})");
    EXPECT_EQ(dialog(), nullptr); // outside a re-login these change nothing
    net().handle_frame(R"({"type":"char_list","characters":[{"id":3}]})");
    // The stored list is replaced at once, ready for the next opening, while the cards on screen
    // are not rebuilt.
    EXPECT_EQ(h->tree->get_meta("net_char_list").size(), 1u);
    EXPECT_TRUE(h->shows_label("Nenhum personagem criado ainda.")); // the cards stay as they were
}

} // namespace
