// Case folding for name filters: Portuguese accented capitals, decomposed accents, letters that
// fold to more than one, and bytes that are not UTF-8.
#include "engine/core/utf8.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

struct FoldCase {
    std::string in;
    std::string out;
};

TEST(Utf8, FoldCaseFoldsEveryLetterAndMakesMatchingWholeOnAccents) {
    const FoldCase cases[] = {
        { "Água", "água" },
        { "POÇÃO DE VIDA", "poção de vida" },
        { "ÉGIDE ímpeto", "égide ímpeto" },
        { "A\xCC\x81gua", "água" }, // A + combining acute: the same name as "Água"
        { "Straße", "strasse" },    // folds to two letters, as "STRASSE" does
        { "ΣΟΦΊΑ", "σοφία" },
        { "plain ascii 123", "plain ascii 123" },
        { "", "" },
        { "a\xFF"
          "b",
          "a\xEF\xBF\xBD"
          "b" }, // an invalid byte folds as U+FFFD
        { std::string("a\0b", 3), std::string("a\0b", 3) },
    };
    for (const FoldCase& c : cases)
        EXPECT_EQ(engine::utf8::fold_case(c.in), c.out) << c.in;
    EXPECT_NE(engine::utf8::fold_case("Água").find(engine::utf8::fold_case("ÁG")), std::string::npos);
    EXPECT_EQ(engine::utf8::fold_case("STRASSE"), engine::utf8::fold_case("straße"));
}

} // namespace
