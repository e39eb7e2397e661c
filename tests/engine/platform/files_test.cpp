#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "temp_roots.hpp"
#include "zip_writer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace files = engine::files;
namespace fs = std::filesystem;

TEST(FilesNormalize, TableOfPaths) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        { "res://a/./b/../c.png", "res://a/c.png" },
        { "res://data//items.json", "res://data/items.json" },
        { "res://data/", "res://data" },
        { "res://", "res://" },
        { "user://saves/../settings.cfg", "user://settings.cfg" },
        { "res://a\\b\\c.txt", "res://a/b/c.txt" },
        { "res://../secret", std::nullopt },
        { "res://a/../../secret", std::nullopt },
        { "user://..", std::nullopt },
        { "res://a\\..\\..\\etc\\passwd", std::nullopt },
        { "res:///etc/passwd", std::nullopt },
        { "user://\\etc\\passwd", std::nullopt },
        { "res://C:/windows", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "data/items.json", std::nullopt },
        { "http://x/y", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(files::normalize(c.in), c.out) << c.in;
    // The length is given by hand because a plain literal would end at the zero byte: six
    // characters of scheme, then "a", the zero and "b" make 9.
    EXPECT_EQ(files::normalize(std::string_view("res://a\0b", 9)), std::nullopt);
}

using FilesTest = TempRootsTest;

TEST_F(FilesTest, ReadsBuiltInContent) {
    put_content("data/items.json", "{\"a\":1}");
    put_content("data/sub/x.txt", "x");
    EXPECT_EQ(files::read_text("res://data/items.json"), "{\"a\":1}");
    EXPECT_EQ(files::read_text("res://data/sub/../items.json"), "{\"a\":1}");
    EXPECT_TRUE(files::exists("res://data/items.json"));
    EXPECT_FALSE(files::exists("res://data/missing.json"));
    EXPECT_EQ(files::read_bytes("res://data/missing.json"), std::nullopt);
    // The folder also holds "sub", so this pins down that a listing names files and leaves out
    // folders.
    EXPECT_EQ(files::list_dir("res://data"), (std::vector<std::string> { "items.json" }));
    EXPECT_EQ(files::os_path("res://data/items.json"), (content() / "data/items.json").string());
}

TEST_F(FilesTest, RefusesPathsLeavingTheirRoot) {
    // A file beside the content folder that a climbing path would reach.
    std::ofstream(base() / "outside.txt") << "secret";
    // Must be alive before the refused calls, since the last check searches the messages logged
    // while it exists.
    engine::log::Capture cap;
    EXPECT_EQ(files::read_text("res://../outside.txt"), std::nullopt);
    EXPECT_EQ(files::read_text("user://../outside.txt"), std::nullopt);
    EXPECT_EQ(files::read_text("res://..\\outside.txt"), std::nullopt);
    EXPECT_FALSE(files::exists("res://../outside.txt"));
    EXPECT_FALSE(files::write_text("user://../escaped.txt", "x"));
    // Looks at the disk directly, because a false result alone would not show that nothing was
    // written.
    EXPECT_FALSE(fs::exists(base() / "escaped.txt"));
    EXPECT_EQ(files::os_path("user://../outside.txt"), std::nullopt);
    EXPECT_TRUE(cap.contains("Refused"));
}

TEST_F(FilesTest, MountedPackOverridesBuiltInFileUntilUnmounted) {
    put_content("data/items.json", "built-in");
    put_content("data/only_builtin.txt", "kept");
    const std::string pack = (base() / "content_v2.pck").string();
    ASSERT_TRUE(testzip::write_zip(pack, { { "data/items.json", "from pack" }, { "data/new.txt", "new" } }));

    ASSERT_TRUE(files::mount_pack(pack));
    EXPECT_EQ(files::read_text("res://data/items.json"), "from pack");
    EXPECT_EQ(files::read_text("res://data/new.txt"), "new");
    EXPECT_EQ(files::read_text("res://data/only_builtin.txt"), "kept");
    // The listing joins the pack and the folder: items.json exists in both but appears once, and
    // the names are expected in alphabetical order.
    EXPECT_EQ(files::list_dir("res://data"),
              (std::vector<std::string> { "items.json", "new.txt", "only_builtin.txt" }));

    ASSERT_TRUE(files::unmount_pack(pack));
    // Mounting only hid the built-in file, so it shows again once the pack is gone.
    EXPECT_EQ(files::read_text("res://data/items.json"), "built-in");
    EXPECT_FALSE(files::exists("res://data/new.txt"));
    EXPECT_FALSE(files::unmount_pack(pack)); // no longer mounted
}

TEST_F(FilesTest, MountReportsFailure) {
    engine::log::Capture cap;
    EXPECT_FALSE(files::mount_pack((base() / "missing.pck").string()));
    const auto broken = base() / "broken.pck";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // mount tries to read it.
    std::ofstream(broken) << "this is not an archive";
    EXPECT_FALSE(files::mount_pack(broken.string()));
    EXPECT_TRUE(cap.contains("Cannot mount pack"));
}

TEST_F(FilesTest, UserFilesWriteAtomicallyAndReadBack) {
    // The saves folder does not exist yet; writing a file creates the folders it needs.
    EXPECT_TRUE(files::write_text("user://saves/slot1.json", "one"));
    EXPECT_EQ(files::read_text("user://saves/slot1.json"), "one");
    EXPECT_TRUE(files::write_text("user://saves/slot1.json", "two"));
    EXPECT_EQ(files::read_text("user://saves/slot1.json"), "two");
    // Nothing of the temporary file is left behind.
    EXPECT_EQ(files::list_dir("user://saves"), (std::vector<std::string> { "slot1.json" }));

    // The bytes 0 and 255 would show up any handling of the data as text, such as stopping at a
    // zero.
    const std::vector<uint8_t> bytes { 0, 1, 2, 255 };
    EXPECT_TRUE(files::write_bytes("user://blob.bin", bytes));
    EXPECT_EQ(files::read_bytes("user://blob.bin"), bytes);
    EXPECT_TRUE(files::exists("user://blob.bin"));
    EXPECT_TRUE(files::remove("user://blob.bin"));
    EXPECT_FALSE(files::exists("user://blob.bin"));

    // Neither "packs" nor "old" exists yet, so the whole chain has to be created.
    EXPECT_TRUE(files::make_dir("user://packs/old"));
    EXPECT_TRUE(fs::is_directory(user() / "packs/old"));
    EXPECT_EQ(files::os_path("user://packs"), (user() / "packs").string());
}

TEST_F(FilesTest, ContentIsReadOnly) {
    put_content("data/items.json", "built-in");
    engine::log::Capture cap;
    EXPECT_FALSE(files::write_text("res://data/items.json", "changed"));
    EXPECT_FALSE(files::remove("res://data/items.json"));
    EXPECT_FALSE(files::make_dir("res://data/new"));
    EXPECT_EQ(files::read_text("res://data/items.json"), "built-in");
}

TEST_F(FilesTest, ReinitialisesWithOtherRoots) {
    put_content("a.txt", "first");
    const auto other = base() / "other";
    fs::create_directories(other);
    std::ofstream(other / "a.txt") << "second";
    // Called while the fixture's roots are still in use: a second init replaces them with no
    // shutdown in between. The other folder lies under base(), so the teardown removes it as well.
    ASSERT_TRUE(files::init({ other.string(), user().string() }));
    EXPECT_EQ(files::read_text("res://a.txt"), "second");
    EXPECT_EQ(files::content_dir(), other.string());
    EXPECT_TRUE(files::initialized());
}

TEST_F(FilesTest, FailedInitDoesNotFallBackToOtherRoots) {
    engine::log::Capture cap;
    // The fixture had already started the layer, so this also shows that a failed init drops the
    // earlier roots and does not keep them.
    EXPECT_FALSE(files::init({ (base() / "no_such_folder").string(), user().string() }));
    EXPECT_FALSE(files::initialized());
    // The working folder (the source tree under ctest) has content; it must not be read instead.
    EXPECT_EQ(files::read_text("res://CMakeLists.txt"), std::nullopt);
    // Asking about a path must not start the layer on default folders here, although the first use
    // after a shutdown does so, as FilesLazyInit shows.
    EXPECT_FALSE(files::exists("res://"));
    EXPECT_TRUE(cap.contains("Cannot mount the content folder"));
}

TEST(FilesLazyInit, FirstUseStartsWithTheWorkingFolderAndXdgUserFolder) {
    const auto xdg = fs::temp_directory_path() / ("vandor_xdg_" + std::to_string(::getpid()));
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied now, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    // The variable is set before the layer is stopped and used again, because the user folder is
    // worked out from it at the next start.
    files::shutdown();
    EXPECT_FALSE(files::initialized());
    // This call is the first use, and it alone starts the layer: initialized() is false just
    // before it and true just after.
    EXPECT_EQ(files::content_dir(), fs::current_path().lexically_normal().string());
    EXPECT_TRUE(files::initialized());
    EXPECT_EQ(files::user_dir(), (xdg / "vandor").string());
    EXPECT_TRUE(fs::is_directory(xdg / "vandor"));
    files::shutdown();
    // The old pointer is only tested for null here. It tells a variable that was not set, and must
    // be removed again, from one whose copy is put back.
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    fs::remove_all(xdg);
}
