// The real executable, started the way a player or a script starts it.
#include <SDL2/SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string client_exe() { return std::string(VANDOR_BINARY_DIR) + "/client/vandor"; }

int run(const std::string& args) {
    // The arguments go in unquoted so the shell splits them, which means callers must quote their
    // own paths. A client that hangs is ended after 60 seconds and reported as 124.
    std::string cmd = "SDL_AUDIODRIVER=dummy timeout 60 '" + client_exe() + "' " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // system() returns a wait status, so exit code 2 arrives as 512 and must be unpacked; -1
    // matches no expected code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

} // namespace

TEST(AppSmoke, HeadlessRunEndsAfterItsFramesAndWritesTheScreenshot) {
    fs::path dir = fs::temp_directory_path() / ("vandor_smoke_" + std::to_string(::getpid()));
    // Process ids get reused, so a leftover screenshot could otherwise satisfy the exists check.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path shot = dir / "frame.png";
    ASSERT_EQ(run("--headless --fixed-step --frames 10 --size 640x360 --user-dir '" +
                  (dir / "user").string() + "' --server ws://127.0.0.1:1/ws --screenshot '" + shot.string() +
                  "'"),
              0);
    ASSERT_TRUE(fs::exists(shot));
    SDL_Surface* img = IMG_Load(shot.string().c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 640);
    EXPECT_EQ(img->h, 360);
    SDL_FreeSurface(img);
    // Must precede the remove_all below, which deletes the original.
    fs::copy_file(shot, fs::path(VANDOR_ARTIFACTS_DIR) / "app_first_screen.png",
                  fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}

TEST(AppSmoke, BadCommandLineExitsWithUsageError) {
    // Exactly 2, since a missing executable also fails, with 127.
    EXPECT_EQ(run("--frames nope"), 2);
    EXPECT_EQ(run("--no-such-option"), 2);
}
