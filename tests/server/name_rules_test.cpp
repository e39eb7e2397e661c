/*
 * Runs tables of sample texts through the name, password and email rules, where an empty error
 * text means the value is accepted. Many samples sit just on either side of a limit, so a failing
 * row shows which rule moved.
 */
#include "server/name_rules.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace server::names;

TEST(NameRules, TrimRemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(trim_blanks("  \t Ana Maria \r\n"), "Ana Maria");
    EXPECT_EQ(trim_blanks("\x01\x1f x \x7f"), "x \x7f"); // only code points up to 32 go
    EXPECT_EQ(trim_blanks("   "), "");
    EXPECT_EQ(trim_blanks(""), "");
}

struct Case {
    std::string value;
    bool ok;
};

TEST(NameRules, Usernames) {
    // Lengths 3 to 20 pass. Letters, digits, underscore, dot and hyphen are accepted, but an
    // underscore may not come first, and accented letters are refused.
    const Case cases[] = {
        { "abc", true },
        { "Player_01", true },
        { "a.b-c", true },
        { "ab", false },
        { std::string(20, 'x'), true },
        { std::string(21, 'x'), false },
        { "_abc", false },
        { "with space", false },
        { "ação", false },
        { "semi;colon", false },
        { "quote'", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(username_error(c.value).empty(), c.ok) << c.value;
}

TEST(NameRules, Passwords) {
    // The last sample needs its explicit length of 8: without it the text would end at the zero
    // byte and fail for being short. Blanks at both ends are allowed.
    const Case cases[] = {
        { "12345", false },
        { "123456", true },
        { " spaced out ", true },
        { std::string(128, 'p'), true },
        { std::string(129, 'p'), false },
        { std::string("abc\0defg", 8), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(password_error(c.value).empty(), c.ok) << c.value.size();
}

TEST(NameRules, Emails) {
    // An email may be left out, so empty passes. The last sample has 250 + 5 = 255 characters and
    // is too long.
    const Case cases[] = {
        { "", true },
        { "a@b.co", true },
        { "nome.sobrenome@mail.com.br", true },
        { "no-at.com", false },
        { "@b.co", false },
        { "a@b", false },
        { "a@@b.co", false },
        { "a b@c.co", false },
        { "a@b.co.", false },
        { "<a@b.co>", false },
        { std::string(250, 'a') + "@b.co", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(email_error(c.value).empty(), c.ok) << c.value;
}

TEST(NameRules, CharacterNames) {
    // Accented letters are fine here, unlike in usernames, while markup signs, double blanks,
    // emoji and invisible characters are refused.
    const Case cases[] = {
        { "Ana", true },
        { "João da Silva", true },
        { "O'Neil-2", true },
        { std::string(32, 'a'), true },
        { std::string(33, 'a'), false },
        { "Ç" + std::string(31, 'a'), true }, // 32 characters, 33 bytes
        { "", false },
        { "two  spaces", false },
        { "tab\tname", false },
        { "[color=red]x[/color]", false },
        { "<b>", false },
        { "emoji \xF0\x9F\x98\x80", false },
        { "zero\xE2\x80\x8Bwidth", false },
        { "bad \xC3", false },         // cut UTF-8
        { "over\xC0\xAFlong", false }, // overlong slash
        { "---", false },              // no letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(char_name_error(c.value).empty(), c.ok) << c.value;
}

TEST(NameRules, Utf8Length) {
    EXPECT_EQ(utf8_length("abc"), 3);
    EXPECT_EQ(utf8_length("ção"), 3);
    // ED A0 80 would give U+D800 and F4 90 80 80 would give U+110000. Neither is a valid
    // character, so the result is -1 instead of a count.
    EXPECT_EQ(utf8_length("\xED\xA0\x80"), -1);     // surrogate
    EXPECT_EQ(utf8_length("\xF4\x90\x80\x80"), -1); // past U+10FFFF
}

} // namespace
