// End to end: the client application, headless, against the stand-in server on a real socket.
// The application runs in-process (App with its own services, renderer and scene tree) so the
// test can click and type into it as a player; the server is the real one on a free port.
#include "client/app.hpp"
#include "client/scenes/bootstrap/bootstrap_scene.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "support/running_app.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;

namespace {

TEST(EndToEnd, RegisterCreateLogInAndSelectThroughTheApplication) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    testkit::TempDir user;
    RunningApp run;
    ASSERT_TRUE(run.start(server.url(), user.path()));

    // The update screen hands over to the login screen, which connects to the given server.
    ASSERT_TRUE(run.run_until([&] { return run.scene<MainMenu>() && run.form_ready(); }));
    EXPECT_EQ(run.scene<MainMenu>()->server_url(), server.url());

    // Register.
    run.click(run.named<engine::Button>("TabRegister"));
    run.type_into("UsernameEdit", "viajante");
    run.type_into("PasswordEdit", "senha segura");
    run.type_into("EmailEdit", "viajante@exemplo.com");
    run.click(run.named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(run.run_until([&] { return run.scene<ClassSelect>() != nullptr; }));
    run.app->frame(1.0 / 60.0);
    ASSERT_NE(run.find<engine::Label>(
                  [](engine::Label* l) { return l->text() == "Nenhum personagem criado ainda."; }),
              nullptr);

    // Create a character: the server answers with the world.
    run.click(run.button("＋  Novo Personagem"));
    run.type_into("NameEdit", "Andarilha");
    run.click(run.button(" Jogar como Arqueiro"));
    ASSERT_TRUE(run.run_until([&] { return run.scene<Game>() != nullptr; }));
    const Record created = run.tree().get_meta("net_world_enter");
    ASSERT_EQ(engine::rec::s(created, "type"), "world_enter");
    const int64_t id = engine::rec::i(created, "your_id", -1);
    EXPECT_GT(id, 0);

    // Back at the login screen on the open connection, log in and select the character.
    run.tree().change_scene(make_main_menu());
    ASSERT_TRUE(run.run_until([&] { return run.scene<MainMenu>() && run.form_ready(); }));
    run.type_into("UsernameEdit", "viajante");
    run.type_into("PasswordEdit", "senha segura");
    run.click(run.named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(run.run_until([&] { return run.scene<ClassSelect>() != nullptr; }));
    run.app->frame(1.0 / 60.0);
    ASSERT_NE(run.find<engine::Label>([](engine::Label* l) { return l->text() == "Andarilha"; }), nullptr);
    run.click(run.button(" Jogar"));
    ASSERT_TRUE(run.run_until([&] { return run.scene<Game>() != nullptr; }));
    EXPECT_EQ(engine::rec::i(run.tree().get_meta("net_world_enter"), "your_id", -1), id);
    EXPECT_EQ(engine::rec::as_i(run.tree().get_meta("net_selected_char_id")), id);
    EXPECT_EQ(engine::rec::as_s(run.tree().get_meta("net_username")), "viajante");
}

} // namespace

namespace {

// The real executable, headless with the command line of the other end-to-end runs, reaches
// the login screen and opens its connection to the server it was given.
TEST(EndToEnd, ExecutableConnectsToTheServerItWasGiven) {
    const std::string exe = std::string(VANDOR_BINARY_DIR) + "/client/vandor";
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    testkit::TempDir user;
    const std::string log = user.path() + "/out.txt";
    // Fixed steps run as fast as frames draw; 900 of them leave the loopback connection ample
    // wall time to open, and the run ends by itself.
    const std::string cmd = "timeout 120 '" + exe +
                            "' --headless --fixed-step --frames 900 --size 640x360 --server " + server.url() +
                            " --user-dir '" + user.path() + "/user' > '" + log + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream out;
    out << in.rdbuf();
    ASSERT_EQ(rc, 0) << out.str();
    EXPECT_NE(out.str().find("NetworkManager: conectado a " + server.url()), std::string::npos) << out.str();
    // The address came from the command line: nothing was written to the user folder for it.
    EXPECT_FALSE(std::filesystem::exists(user.path() + "/user/network_config.cfg"));
}

} // namespace
