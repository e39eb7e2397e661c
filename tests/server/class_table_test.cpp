/*
 * Loads class tables from a fixture folder and from broken text, and checks that bad entries are
 * skipped or corrected and that a bad file gives an empty table.
 */
#include "engine/core/log.hpp"
#include "server/class_table.hpp"

#include <gtest/gtest.h>

namespace {

using server::ClassTable;

TEST(ClassTable, ReadsTheFixtureDefensively) {
    engine::log::Capture capture;
    ClassTable t = ClassTable::load(VANDOR_SOURCE_DIR "/tests/server/fixtures/content");
    ASSERT_NE(t.find("knight"), nullptr);
    EXPECT_EQ(t.find("knight")->base_health, 150);
    EXPECT_EQ(t.find("knight")->max_hp(3), 150 + 2 * 18);
    EXPECT_EQ(t.find("sorcerer")->max_capacity(1), 300);

    const auto* odd = t.find("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->base_health, 100); // a text gives the default
    EXPECT_EQ(odd->base_mana, 0);     // negatives are clamped
    EXPECT_LE(odd->hp_per_level, 1'000'000);

    EXPECT_EQ(t.find("Bad Key"), nullptr);
    EXPECT_EQ(t.find("number"), nullptr);
    EXPECT_EQ(t.find("_comment"), nullptr);
    // Only knight, sorcerer and odd remain; the three keys looked up just above are left out.
    EXPECT_EQ(t.size(), 3u);
}

TEST(ClassTable, BrokenOrMissingFilesGiveAnEmptyTable) {
    // The capture must exist before the loads, since the last check reads what they logged.
    engine::log::Capture capture;
    for (const char* text : { "", "[1,2]", "{broken", "null" })
        EXPECT_EQ(ClassTable::from_json_text(text).size(), 0u) << text;
    EXPECT_EQ(ClassTable::load("/nonexistent/dir").size(), 0u);
    EXPECT_TRUE(capture.contains("classes.json"));
}

} // namespace
