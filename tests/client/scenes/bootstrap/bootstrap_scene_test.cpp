// The update screen as a player sees it: what it shows for each outcome of the update check and
// where it goes next. The check's own network behaviour is covered by the pack-cycle tests.
#include "client/scenes/bootstrap/bootstrap_scene.hpp"
#include "client/scenes/bootstrap/update_checker.hpp"
#include "client/services/bootstrap.hpp"
#include "client/services/screens.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/progress_bar.hpp"
#include "support/net_http_server.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace vandor;

namespace {

struct Login : engine::Node {
    Login()
        : Node("MainMenu") {}
};

struct UpdateScreen : ::testing::Test {
    // An update service that never answers in time: each test raises the outcome itself.
    testkit::HttpTestServer service;
    engine::SceneTree tree;
    Bootstrap* boot = nullptr;
    std::string opened;
    // The process id keeps runs that happen at the same time out of each other's folder.
    const std::filesystem::path user_dir =
        std::filesystem::temp_directory_path() / ("vandor_bs_" + std::to_string(::getpid()));

    void SetUp() override {
        engine::reset_viewport();
        engine::files::init({ VANDOR_SOURCE_DIR, user_dir.string() });
        // The answer is held back for 60 seconds, so it cannot compete with the signals the tests
        // raise.
        service.route("/android/version.json", { .body = "{}", .delay_s = 60 });
        Bootstrap::set_cdn_base(service.url("/android"));
        vandor::set_screen_factory(vandor::Screen::Login, [] { return std::make_unique<Login>(); });
        // Records the address instead of opening a browser. The lambda holds this fixture's
        // pointer, which is why TearDown must clear the hook.
        engine::os::set_shell_open_hook([this](const std::string& url) {
            opened = url;
            return true;
        });
    }
    void TearDown() override {
        engine::os::set_os_name_override(std::nullopt);
        engine::os::set_shell_open_hook(nullptr);
        engine::os::clear_quit_request();
        vandor::set_screen_factory(vandor::Screen::Login, nullptr);
        std::error_code ec;
        // The error_code form does not throw on a file system error, so a failed cleanup does not
        // fail the test.
        std::filesystem::remove_all(user_dir, ec);
    }

    // Opens the screen as the application does: Bootstrap under the root, then the screen.
    BootstrapScene* open(const char* os) {
        // The name has to be set before Bootstrap is added, because it decides whether there is a
        // checker: "Android" gives one, "Linux" gives null.
        engine::os::set_os_name_override(std::string(os));
        boot = tree.root().add<Bootstrap>();
        tree.set_current_scene(std::make_unique<BootstrapScene>());
        return dynamic_cast<BootstrapScene*>(tree.current_scene());
    }
    UpdateChecker* checker() { return boot->get_checker(); }
    void run(double seconds) {
        // The small tolerance absorbs rounding in the running sum. For 0.3 seconds the loop takes
        // six steps of 0.05, where a sum just below 0.3 could otherwise add a seventh.
        for (double t = 0; t < seconds - 1e-9; t += 0.05)
            tree.step(0.05);
    }
    std::string scene() { return tree.current_scene() ? tree.current_scene()->name() : ""; }
    // Sends a press and a release through the tree's input instead of calling the button's
    // handler, so the control needs its final position first. The tests therefore step the tree
    // between showing a button and clicking it.
    void click(engine::Control* c) {
        engine::Vec2 at = c->global_rect().center();
        auto down = engine::InputEvent::mouse_button(at, engine::MouseButton::Left, true);
        auto up = engine::InputEvent::mouse_button(at, engine::MouseButton::Left, false);
        tree.push_input(down);
        tree.push_input(up);
    }
};

} // namespace

TEST_F(UpdateScreen, DesktopGoesStraightToLogin) {
    open("Linux");
    EXPECT_EQ(checker(), nullptr);
    tree.step(0.016);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(UpdateScreen, OfflineAndFailedDownloadLeaveAfterAPause) {
    struct Case {
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*raise)(UpdateChecker&);
        const char* text;
        double pause;
    } cases[] = {
        { [](UpdateChecker& c) { c.offline.emit(); }, "Sem conexão de atualização. Iniciando...", 0.4 },
        { [](UpdateChecker& c) { c.download_failed.emit(); }, "Falha ao atualizar. Iniciando mesmo assim...",
          0.6 },
    };
    for (auto& c : cases) {
        auto* screen = open("Android");
        ASSERT_NE(checker(), nullptr);
        EXPECT_EQ(screen->status_text(), "Verificando atualizações...");
        c.raise(*checker());
        // The text changes during the emit itself; no frame is needed in between.
        EXPECT_EQ(screen->status_text(), c.text);
        // Stops 0.1 seconds short of the pause, and the next run goes 0.05 past it. For offline
        // that means still here at 0.3 and gone at 0.45.
        run(c.pause - 0.1);
        EXPECT_EQ(scene(), "BootstrapScene");
        run(0.15);
        EXPECT_EQ(scene(), "MainMenu");
        // Destroys this round's Bootstrap, so the next open starts with a new one and a new
        // checker.
        tree.root().remove_child(boot).reset();
    }
}

TEST_F(UpdateScreen, ForcedDownloadShowsProgressThenTheRestartPrompt) {
    auto* screen = open("Android");
    tree.step(0.016);
    checker()->must_update.emit();
    EXPECT_EQ(screen->status_text(), "Baixando atualização obrigatória...");
    EXPECT_TRUE(screen->progress_bar()->visible());
    EXPECT_EQ(screen->progress_bar()->value(), 0.0);
    // Progress is given in percent and reaches the bar unchanged.
    checker()->download_progress.emit(42.5);
    EXPECT_DOUBLE_EQ(screen->progress_bar()->value(), 42.5);
    // True means that a restart is needed to use the download, so the bar gives way to the button.
    checker()->download_done.emit(true);
    EXPECT_EQ(screen->status_text(), "Atualização pronta!\nToque para reiniciar o app.");
    EXPECT_FALSE(screen->progress_bar()->visible());
    ASSERT_TRUE(screen->action_button()->visible());
    EXPECT_EQ(screen->action_button()->text(), "Reiniciar");
    // One second is longer than either automatic pause above, so a screen that left by itself
    // would be caught.
    run(1.0);
    EXPECT_EQ(scene(), "BootstrapScene"); // waits for the player
    click(screen->action_button());
    EXPECT_TRUE(engine::os::quit_requested());
}

TEST_F(UpdateScreen, OutdatedAppBlocksAndOpensOnlySecureAddresses) {
    auto* screen = open("Android");
    tree.step(0.016);
    // A plain http address still blocks the app and shows the button, but pressing it must open
    // nothing.
    checker()->shell_outdated.emit(std::string("http://insecure.example/app"));
    tree.step(0.016);
    EXPECT_EQ(screen->status_text(), "Atualização obrigatória.\nBaixe a nova versão do app para continuar.");
    EXPECT_EQ(screen->action_button()->text(), "Atualizar");
    click(screen->action_button());
    EXPECT_EQ(opened, "");
    // Raising the signal again replaces the address behind the button.
    checker()->shell_outdated.emit(std::string("https://store.example/vandor"));
    tree.step(0.016);
    click(screen->action_button());
    click(screen->action_button());
    EXPECT_EQ(opened, "https://store.example/vandor");
    run(2.0);
    EXPECT_EQ(scene(), "BootstrapScene");
}

TEST_F(UpdateScreen, OptionalUpdateAndUpToDateGoOnAtOnce) {
    // The first round raises optional_update, the second up_to_date; an optional update does not
    // hold the player back either.
    for (int i = 0; i < 2; ++i) {
        open("Android");
        if (i == 0)
            checker()->optional_update.emit();
        else
            checker()->up_to_date.emit();
        tree.step(0.016);
        EXPECT_EQ(scene(), "MainMenu");
        tree.root().remove_child(boot).reset();
    }
}

TEST_F(UpdateScreen, Screenshot) {
    // Renders without a window, so the test can run where there is no display.
    auto renderer = engine::Renderer::create_headless(1280, 720);
    auto* screen = open("Android");
    tree.step(0.016);
    checker()->must_update.emit();
    checker()->download_progress.emit(64.0);
    tree.step(0.016);
    renderer->draw_frame(tree);
    std::string path = std::string(VANDOR_ARTIFACTS_DIR) + "/screen_update.png";
    ASSERT_TRUE(renderer->save_png(path));
    // The frame is not blank: the status text and the bar put light pixels on the dark screen.
    engine::Image img = renderer->read_pixels();
    // Every second pixel in both directions is sampled, 230,400 of them for a 1280 by 720 image,
    // and more than 50 must have red above one half.
    int bright = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.get_pixel(x, y).r > 0.5f) ++bright;
    EXPECT_GT(bright, 50);
    (void)screen;
}
