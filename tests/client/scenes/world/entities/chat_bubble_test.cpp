// The chat bubble's text: trimmed, cut past 200 characters, wrapped at 50 by the word rule; and
// the health colours of the bars.
#include "client/scenes/world/entities/chat_bubble.hpp"
#include "client/scenes/world/entities/nameplate.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace vandor;

namespace {

// A single newline at the very end adds no empty line and empty text gives no lines, so
// comparisons made through this helper cannot notice a trailing newline.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

} // namespace

TEST(ChatBubbleText, WrapsWordsIntoLinesOfAtMostTheWidth) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Fills a line exactly: " b" would make it 52, so the b moves down with no empty line between.
    // The 24 + 1 + 25 case reaches 50 with its space counted.
    const std::string a50(50, 'a');
    const Case cases[] = {
        { "curto  com   espaços", { "curto  com   espaços" } }, // fits: kept as it is
        { std::string(120, 'x'), { std::string(50, 'x'), std::string(50, 'x'), std::string(20, 'x') } },
        { "um  dois " + std::string(60, 'y') + " tres",
          { "um dois", std::string(50, 'y'), std::string(10, 'y') + " tres" } },
        { a50 + " b", { a50, "b" } },
        { std::string(24, 'c') + " " + std::string(25, 'd') + " e",
          { std::string(24, 'c') + " " + std::string(25, 'd'), "e" } },
        // Characters, not bytes: twelve words of 3 characters make 47, a thirteenth would make 51.
        { "ção ção ção ção ção ção ção ção ção ção ção ção ção ção",
          { "ção ção ção ção ção ção ção ção ção ção ção ção", "ção ção" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines_of(wrap_chat_text(c.text, 50)), c.lines) << c.text;
    // The tab counts as one character of the word, so "a\tb" is exactly 3 wide.
    EXPECT_EQ(wrap_chat_text("a\tb c", 3), "a\tb\nc") << "only spaces split";
}

TEST(ChatBubbleText, TrimsAndCutsBeforeWrapping) {
    EXPECT_EQ(chat_bubble_text(" \t\n "), "");
    EXPECT_EQ(chat_bubble_text("  olá  "), "olá");
    std::string long_text;
    // Trimming takes the last space and leaves 249, still over 200, so 197 characters and three
    // dots remain, exactly 200.
    for (int i = 0; i < 50; ++i)
        long_text += "abcd ";
    ASSERT_EQ(long_text.size(), 250u);
    const std::string shown = chat_bubble_text(long_text);
    // No word here is longer than a line, so each newline replaced one space and turning it back
    // restores the unwrapped text.
    std::string flat = shown;
    for (char& ch : flat)
        if (ch == '\n') ch = ' ';
    EXPECT_EQ(flat, long_text.substr(0, 197) + "...");
    // Bytes equal characters here because the text is plain ASCII.
    for (const std::string& l : lines_of(shown))
        EXPECT_LE(l.size(), 50u);
    // The limit is checked before wrapping, so the three added newlines do not count towards it.
    EXPECT_EQ(chat_bubble_text(std::string(200, 'z')), std::string(50, 'z') + "\n" + std::string(50, 'z') +
                                                           "\n" + std::string(50, 'z') + "\n" +
                                                           std::string(50, 'z'))
        << "200 is not cut";
}

TEST(OverheadBars, HealthColourThresholds) {
    // Both limits are exact in binary floating point, so 0.5 and 0.25 reliably fall into the lower
    // band.
    EXPECT_EQ(health_color(0.51f), (engine::Color { 0.0f, 0.75f, 0.0f }));
    EXPECT_EQ(health_color(0.5f), (engine::Color { 0.75f, 0.55f, 0.0f })) << "a half is not above a half";
    EXPECT_EQ(health_color(0.26f), (engine::Color { 0.75f, 0.55f, 0.0f }));
    EXPECT_EQ(health_color(0.25f), (engine::Color { 0.75f, 0.0f, 0.0f }));
}
