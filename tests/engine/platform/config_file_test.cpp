#include "engine/core/log.hpp"
#include "engine/platform/config_file.hpp"
#include "engine/platform/files.hpp"
#include "temp_roots.hpp"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using engine::ConfigFile;
using engine::Record;
namespace files = engine::files;

using ConfigFileTest = TempRootsTest;

TEST_F(ConfigFileTest, RoundTripChangesOneKeyAndKeepsUnknownKeys) {
    ASSERT_TRUE(files::write_text("user://update_state.cfg", "[pck]\n"
                                                             "active_version=\"1.0\"\n"
                                                             "pending_version=\"1.1\"\n"
                                                             "installer_note=\"keep me\"\n"
                                                             "\n"
                                                             "[other]\n"
                                                             "count=3\n"
                                                             "ratio=0.5\n"
                                                             "on=true\n"
                                                             "list=[1, \"a\"]\n"
                                                             "size=Vector2(3, 4)\n"));
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load("user://update_state.cfg"));
    // The pending version is copied first, because the next step empties it. An empty string is
    // still a value, so the key stays in the file, whereas null would erase it.
    cfg.set_value("pck", "active_version", cfg.get_value("pck", "pending_version"));
    cfg.set_value("pck", "pending_version", "");
    ASSERT_TRUE(cfg.save("user://update_state.cfg"));

    ConfigFile again;
    ASSERT_TRUE(again.load("user://update_state.cfg"));
    EXPECT_EQ(again.get_value("pck", "active_version"), "1.1");
    EXPECT_EQ(again.get_value("pck", "pending_version"), "");
    EXPECT_EQ(again.get_value("pck", "installer_note"), "keep me");
    EXPECT_EQ(again.get_value("other", "count"), 3);
    EXPECT_EQ(again.get_value("other", "ratio"), 0.5);
    EXPECT_EQ(again.get_value("other", "on"), true);
    EXPECT_EQ(again.get_value("other", "list"), Record::parse("[1, \"a\"]"));
    // A literal of a type this code does not know is written back exactly.
    EXPECT_NE(files::read_text("user://update_state.cfg")->find("size=Vector2(3, 4)\n"), std::string::npos);
    // Keys and sections keep the order of the original text, and overwriting a value does not move
    // its key.
    EXPECT_EQ(again.section_keys("pck"),
              (std::vector<std::string> { "active_version", "pending_version", "installer_note" }));
    EXPECT_EQ(again.sections(), (std::vector<std::string> { "pck", "other" }));
}

TEST_F(ConfigFileTest, WrittenFormIsSectionHeaderAndQuotedValues) {
    ConfigFile cfg;
    cfg.set_value("network", "server_url", "ws://localhost:8080/ws");
    ASSERT_TRUE(cfg.save("user://network_config.cfg"));
    // Compared byte for byte, blank lines included, so a change in the written layout shows up
    // here.
    EXPECT_EQ(files::read_text("user://network_config.cfg"),
              "[network]\n\nserver_url=\"ws://localhost:8080/ws\"\n\n");
    // Nothing else is left in the folder by the atomic write.
    EXPECT_EQ(files::list_dir("user://"), (std::vector<std::string> { "network_config.cfg" }));
}

TEST_F(ConfigFileTest, MissingOrBrokenFilesLoadEmpty) {
    ConfigFile cfg;
    // This value is set so that the failed load has something to clear: a missing file must leave
    // the object empty, not holding its earlier content.
    cfg.set_value("a", "b", 1);
    EXPECT_FALSE(cfg.load("user://missing.cfg"));
    EXPECT_FALSE(cfg.has_section("a"));
    EXPECT_EQ(cfg.get_value("network", "server_url", "fallback"), "fallback");

    // A header without its closing bracket, a line without "=", and an empty key. One bad line
    // discards everything: the "x=1" after the broken header is valid by itself but must not be
    // kept.
    const char* broken[] = { "[pck\nx=1\n", "just words\n", "=3\n" };
    engine::log::Capture cap;
    for (const char* text : broken) {
        ASSERT_TRUE(files::write_text("user://broken.cfg", text));
        ConfigFile b;
        EXPECT_FALSE(b.load("user://broken.cfg")) << text;
        EXPECT_TRUE(b.sections().empty()) << text;
    }
}

TEST(ConfigFileParse, LiteralsCommentsAndMultiLineValues) {
    ConfigFile cfg;
    // Keys above the first header belong to the section named "". Both line endings occur, blanks
    // around keys and values are trimmed, and the object continues over several lines until its
    // brace closes.
    ASSERT_TRUE(cfg.parse("; comment\n"
                          "top=1\n"
                          "[s]\r\n"
                          "  spaced  =  \"a \\\"quoted\\\" = text\"  \r\n"
                          "# another comment\n"
                          "obj={\n"
                          "\"x\": 1,\n"
                          "\"y\": [2, 3]\n"
                          "}\n"
                          "big=1e400\n"
                          "nothing=\n"
                          "inf_value=inf\n"
                          "spaced=\"again\"\n"));
    EXPECT_EQ(cfg.get_value("", "top"), 1);
    EXPECT_EQ(cfg.get_value("s", "spaced"), "again"); // a repeated key takes the last value
    EXPECT_EQ(cfg.get_value("s", "obj"), Record::parse(R"({"x":1,"y":[2,3]})"));
    EXPECT_TRUE(std::isinf(engine::rec::as_f(cfg.get_value("s", "inf_value"))));
    // A key with nothing after "=" still exists, which sets it apart from one that was not
    // written.
    EXPECT_TRUE(cfg.has_section_key("s", "nothing"));
    EXPECT_FALSE(cfg.has_section_key("s", "absent"));

    // The written text reads back to the same values.
    ConfigFile again;
    ASSERT_TRUE(again.parse(cfg.to_text()));
    // 1e400 is beyond the largest double, about 1.8e308, so "big" tests that an overflowing number
    // gives the same dump after being written and read again.
    for (const char* key : { "obj", "big", "nothing", "inf_value", "spaced" })
        EXPECT_EQ(again.get_value("s", key).dump(), cfg.get_value("s", key).dump()) << key;
    EXPECT_EQ(again.get_value("", "top"), 1);
}

TEST(ConfigFileParse, EditingKeysAndSections) {
    ConfigFile cfg;
    EXPECT_TRUE(cfg.set_value("pck", "active_version", "2"));
    EXPECT_TRUE(cfg.set_value("pck", "pending_version", "3"));
    cfg.erase("pck", "pending_version");
    EXPECT_FALSE(cfg.has_section_key("pck", "pending_version"));
    EXPECT_TRUE(cfg.set_value("pck", "active_version", nullptr)); // null erases
    EXPECT_FALSE(cfg.has_section("pck"));                         // and an emptied section goes

    engine::log::Capture cap;
    // These names could not be read back as written: "]" would end the header early, "=" would
    // split the key, a line break would end the line, the leading blank would be trimmed and ";"
    // would start a comment.
    const std::pair<const char*, const char*> refused[] = {
        { "a]b", "k" }, { "s", "k=v" },     { "s", "line\nbreak" },
        { "s", "" },    { "s", " padded" }, { "s", ";c" },
    };
    for (const auto& [section, key] : refused)
        EXPECT_FALSE(cfg.set_value(section, key, 1)) << section << " " << key;
    // A refused call must not leave an empty section behind either.
    EXPECT_TRUE(cfg.sections().empty());

    // A string value with line breaks and quotes survives a write.
    cfg.set_value("s", "text", "line one\nline \"two\" [x] = y");
    ConfigFile again;
    ASSERT_TRUE(again.parse(cfg.to_text()));
    // Inside quotes, the brackets, the equals sign and the line break must be read as text and not
    // as a new header or key.
    EXPECT_EQ(again.get_value("s", "text"), "line one\nline \"two\" [x] = y");
}
