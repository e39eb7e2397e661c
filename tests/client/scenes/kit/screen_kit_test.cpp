/*
 * Runs two screen kit text helpers over tables of input and expected text, printing the input that
 * fails.
 */
#include "client/scenes/kit/screen_kit.hpp"

#include <gtest/gtest.h>

using vandor::screen_kit::trim_blanks;
using vandor::screen_kit::upper;

TEST(ScreenKit, TrimRemovesBlanksAndControlCharactersAtBothEndsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Characters below the blank are cut at the ends, yet 0x7F stays.
    for (Case c :
         { Case { "  ana  ", "ana" }, Case { "\t\n ana\r\x01", "ana" }, Case { "a  b", "a  b" },
           Case { "   ", "" }, Case { "", "" }, Case { " Dália ", "Dália" }, Case { "\x7f", "\x7f" } })
        EXPECT_EQ(trim_blanks(c.in), c.out) << c.in;
}

TEST(ScreenKit, UpperKnowsPortugueseLetters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // ÷ (U+00F7) lies 0x20 above × (U+00D7), the distance from É to é, so plain shifting would
    // swap them.
    for (Case c : { Case { "Por Nível", "POR NÍVEL" }, Case { "ação çã õ é à ü", "AÇÃO ÇÃ Õ É À Ü" },
                    Case { "÷ 2×3", "÷ 2×3" }, Case { "HP", "HP" }, Case { "＋", "＋" } })
        EXPECT_EQ(upper(c.in), c.out) << c.in;
}
