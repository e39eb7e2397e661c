/*
 * Checks how the rec readers, the JSON helpers, colour parsing and the log capture treat values at
 * and past the edges of what they accept. Records come mostly from JSON text, and the readers get
 * a default that differs from the valid results, so a fallback can be told from a conversion. Bad
 * input is expected to give a default, a saturated number or an empty optional, not an exception.
 * The log tests hold a log::Capture and read back what was logged during its life.
 */
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/record.hpp"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>

using namespace engine;

TEST(Record, WholeNumbersTruncateSaturateAndRejectWrongTypes) {
    // Fractions are cut towards zero, so -3.9 gives -3 and not -4. The value of "h" is 2^64 - 1,
    // which is past the int64 range and saturates.
    Record r = Record::parse(R"({"a": 3.9, "b": -3.9, "c": 1e30, "d": -1e30, "e": "12", "f": true,
                                 "g": null, "h": 18446744073709551615, "i": 9007199254740993, "j": [1]})");
    // JSON has no literal for NaN, so it is set after parsing.
    r["nan"] = std::nan("");
    struct Case {
        const char* key;
        int64_t expected;
    } cases[] = {
        { "a", 3 },
        { "b", -3 },
        { "c", std::numeric_limits<int64_t>::max() },
        { "d", std::numeric_limits<int64_t>::min() },
        { "e", 7 },
        { "f", 7 },
        { "g", 7 },
        { "h", std::numeric_limits<int64_t>::max() },
        { "i", 9007199254740993LL }, // kept exact, not through a double
        { "j", 7 },
        { "nan", 7 },
        { "missing", 7 },
    };
    // 7 is the default, and no convertible value above gives 7, so a 7 means the reader refused
    // the value.
    for (auto& c : cases)
        EXPECT_EQ(rec::i(r, c.key, 7), c.expected) << c.key;
}

TEST(Record, OtherReadersTakeDefaultsOnWrongTypes) {
    Record r = Record::parse(R"({"n": 2, "s": "olá", "b": true, "l": [1, 2], "o": {"k": 1}})");
    r["nan"] = std::nan("");
    EXPECT_DOUBLE_EQ(rec::f(r, "n", 0.5), 2.0);
    EXPECT_DOUBLE_EQ(rec::f(r, "s", 0.5), 0.5);
    // NaN is stored as a number but still counts as unusable, so the default comes back.
    EXPECT_DOUBLE_EQ(rec::f(r, "nan", 0.5), 0.5);
    EXPECT_EQ(rec::s(r, "s"), "olá");
    EXPECT_EQ(rec::s(r, "n", "def"), "def");
    EXPECT_TRUE(rec::b(r, "b"));
    // Both defaults are tried because one alone could not tell a fallback from 2 being read as
    // true.
    EXPECT_TRUE(rec::b(r, "n", true) && !rec::b(r, "n", false)); // numbers are not bools
    EXPECT_EQ(rec::list(r, "l").size(), 2u);
    // An object is not passed off as a list: the caller gets an empty array it can still loop
    // over.
    EXPECT_TRUE(rec::list(r, "o").is_array() && rec::list(r, "o").empty());
    EXPECT_EQ(rec::obj(r, "o").size(), 1u);
    EXPECT_TRUE(rec::obj(r, "l").is_object() && rec::obj(r, "l").empty());

    // Reading keys of something that is not an object never throws.
    Record arr = Record::array({ 1, 2 });
    EXPECT_EQ(rec::i(arr, "x", 5), 5);
    EXPECT_EQ(rec::s(Record(), "x", "d"), "d");
}

TEST(Record, ParseNeverThrowsAndKeepsKeyOrder) {
    EXPECT_FALSE(parse_record("{broken").has_value());
    EXPECT_FALSE(parse_record("").has_value());
    auto r = parse_record(R"({"z": 1, "a": 2, "m": 3})");
    ASSERT_TRUE(r);
    std::string keys;
    for (auto& [k, v] : r->items())
        keys += k;
    // Sorted keys would give "amz"; the order of the text is kept.
    EXPECT_EQ(keys, "zam");
    EXPECT_EQ(to_json(*r), R"({"z":1,"a":2,"m":3})");
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so this string cannot be written out as
    // it is.
    Record bad = std::string("\xff\xfe");
    EXPECT_NO_THROW(to_json(bad));
}

TEST(Color, FromHtml) {
    EXPECT_EQ(Color::from_html("#ff0000"), Color(1, 0, 0, 1));
    // The leading # is optional, and the last two of eight digits are the alpha.
    EXPECT_EQ(Color::from_html("00ff0080").to_rgba8(), 0x00ff0080u);
    EXPECT_EQ(Color::from_html("#fff"), Color(1, 1, 1, 1));
    // Text that is not hexadecimal returns the second argument.
    EXPECT_EQ(Color::from_html("#zzzzzz", Color(0, 0, 0, 0)), Color(0, 0, 0, 0));
}

TEST(Log, CaptureSeesLevelsAndDebugSwitch) {
    log::Capture cap;
    log::print("plain");
    log::warn("NetworkManager: tentativa de envio com socket fechado");
    log::debug("hidden");
    log::set_debug(true);
    log::debug("shown");
    // The switch outlives the capture, so it is turned off again for the tests that follow.
    log::set_debug(false);
    // The three lines are "plain", the warning and "shown"; "hidden" was logged while debug was
    // off.
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_EQ(cap.lines()[1].level, log::Level::Warning);
    EXPECT_TRUE(cap.contains("socket fechado"));
    EXPECT_FALSE(cap.contains("hidden"));
    EXPECT_EQ(cap.count("shown"), 1);
}

TEST(Record, JsonDepthCountsNestingOutsideStringsAndBoundsParsing) {
    EXPECT_EQ(json_depth("42", 32), 0);
    // The deepest path opens an object, a list, an object and a list, which makes 4.
    EXPECT_EQ(json_depth("{\"a\":[1,{\"b\":[]}]}", 32), 4);
    EXPECT_EQ(json_depth("{\"a\":\"[[[[{{{{\"}", 32), 1);
    EXPECT_EQ(json_depth("{\"a\":\"\\\"[[[\"}", 32), 1); // an escaped quote stays in the string
    // Closers with no opener do not take the count below zero; otherwise the two openers at the
    // end would not reach 2.
    EXPECT_EQ(json_depth("]]]][[", 32), 2);
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Counting stops one past the limit, at 65 and not 100000, which is enough to show that the
    // text is too deep.
    EXPECT_EQ(json_depth(deep, 64), 65);
    EXPECT_FALSE(parse_record_bounded(deep, 64));
    EXPECT_TRUE(parse_record_bounded("[[[]]]", 3));
    // The limit is inclusive: a depth of 3 passes with 3 and fails with 2.
    EXPECT_FALSE(parse_record_bounded("[[[]]]", 2));
}

TEST(Record, NumbersAtTheEdgesOfTheirRanges) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    // "past" and "two63" are both 2^63, one more than int64 can hold, written as an integer and as
    // a real. The negative twin is exactly the minimum and fits.
    Record r = Record::parse(R"({"max": 9223372036854775807, "min": -9223372036854775808,
                                 "past": 9223372036854775808, "neg_zero": -0.0, "huge": 1e308,
                                 "tiny": -1e308, "two63": 9.223372036854775808e18,
                                 "minus_two63": -9.223372036854775808e18, "below": -0.999})");
    r["inf"] = std::numeric_limits<double>::infinity();
    r["minus_inf"] = -std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        int64_t whole;
        double real;
    } cases[] = {
        { "max", MAX, 9223372036854775807.0 },
        { "min", MIN, -9223372036854775808.0 },
        { "past", MAX, 9223372036854775808.0 },
        { "neg_zero", 0, -0.0 },
        { "huge", MAX, 1e308 },
        { "tiny", MIN, -1e308 },
        { "two63", MAX, 9.223372036854775808e18 },
        { "minus_two63", MIN, -9.223372036854775808e18 },
        { "below", 0, -0.999 },
        { "inf", MAX, std::numeric_limits<double>::infinity() },
        { "minus_inf", MIN, -std::numeric_limits<double>::infinity() },
    };
    for (auto& c : cases) {
        EXPECT_EQ(rec::i(r, c.key, 7), c.whole) << c.key;
        // Exact comparison works here because both sides round alike: 9223372036854775807 has no
        // exact double and becomes 2^63 in the record's value and in the table.
        EXPECT_EQ(rec::f(r, c.key, 7), c.real) << c.key;
    }
    EXPECT_EQ(rec::clamp_int(MAX, 0, 10), 10);
    EXPECT_EQ(rec::clamp_int(MIN, -5, 10), -5);
    // Whole numbers as ints saturate at the int range, both ways.
    constexpr int IMAX = std::numeric_limits<int>::max(), IMIN = std::numeric_limits<int>::min();
    // The additions are done in 64 bits, so IMAX + 1 does not overflow before whole() sees it. A
    // plain cast would typically wrap it to IMIN.
    for (auto [in, out] : { std::pair<int64_t, int> { MAX, IMAX },
                            { MIN, IMIN },
                            { int64_t(IMAX) + 1, IMAX },
                            { int64_t(IMIN) - 1, IMIN },
                            { -42, -42 },
                            { 0, 0 } })
        EXPECT_EQ(rec::whole(in), out) << in;
}

TEST(Color, FromHtmlRejectsEveryOtherShapeAndBytesClampNaN) {
    // A channel of 0.5 is no whole number of 255ths (it would be 127.5), so a parsed colour cannot
    // be mistaken for this fallback.
    const Color fb(0.5f, 0.5f, 0.5f, 0.5f);
    // The entries break the shape in different ways: wrong digit counts, a doubled #, a non-hex
    // letter, spaces at either end. "0x12ab" has the right length of six, but x is not a digit.
    for (const char* bad :
         { "", "#", "##fff", "#ffff", "#fffff", "#1234567", "#12345g", " #fff", "#fff ", "0x12ab" })
        EXPECT_EQ(Color::from_html(bad, fb), fb) << bad;
    EXPECT_EQ(Color::from_html(nullptr, fb), fb);
    EXPECT_EQ(Color::from_html("#A0b1C2").to_rgba8(), 0xA0B1C2FFu);
    // With no fallback given, the result is opaque white.
    EXPECT_EQ(Color::from_html("#0f08").to_rgba8(), 0xFFFFFFFFu); // four digits are not a colour
    // Channel by channel: NaN gives 00, 2.0 is cut to FF, -1.0 to 00 and infinity to FF.
    EXPECT_EQ(Color(std::nanf(""), 2.0f, -1.0f, std::numeric_limits<float>::infinity()).to_rgba8(),
              0x00FF00FFu);
}

TEST(Log, CaptureCanBeReadWhileAnotherThreadLogs) {
    log::Capture cap;
    constexpr int N = 2000;
    std::thread writer([] {
        for (int i = 0; i < N; ++i)
            log::print("line " + std::to_string(i));
    });
    size_t seen = 0;
    bool in_order = true;
    // The deadline keeps a lost line from hanging the test; the loop then ends and the count below
    // fails.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen < size_t(N) && std::chrono::steady_clock::now() < deadline) {
        // A copy of its own, so the checks below run on a fixed list while the writer goes on
        // adding lines.
        auto lines = cap.lines();
        // Each copy must be an unbroken start of the writer's sequence: line i holds the number i,
        // with no gaps or swaps.
        for (size_t i = 0; i < lines.size(); ++i)
            in_order = in_order && lines[i].text == "line " + std::to_string(i);
        seen = lines.size();
    }
    // Joining first means all N lines have been logged before the final count, even if the loop
    // stopped at the deadline.
    writer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(cap.count("line "), N);
    cap.clear();
    EXPECT_TRUE(cap.lines().empty());
}
