/*
 * Passes effect records through clamp_effect_fields and compares the result: sizes, counts and
 * durations are held between zero and a limit, tile lists are cut, and other fields or values of
 * another type come back unchanged.
 */
#include "client/scenes/effects/effect_bounds.hpp"

#include <gtest/gtest.h>

using engine::Record;
using vandor::clamp_effect_fields;

TEST(EffectBounds, FieldsThatDecideHowMuchIsDrawnAreHeldToTheirBounds) {
    struct Case {
        const char* field;
        Record sent;
        Record kept;
    };
    // The two huge pillar counts do not fit the usual integer types: 18e18 is beyond a signed
    // 64-bit number. Both must end at the upper limit, 24, and not wrap round to a negative count
    // and 0.
    const Case cases[] = {
        { "count", 1'000'000'000, 32 },
        { "count", 11, 11 },
        { "count", -4, 0 },
        { "pillar_count", 9.0e18, 24 },
        { "pillar_count", uint64_t(18'000'000'000'000'000'000u), 24 },
        { "radius", 1.0e300, vandor::MAX_EFFECT_RADIUS_TILES },
        { "radius", 3.5, 3.5 },
        { "radius", -2.0, 0.0 },
        { "depth", 1000, 16 },
        { "width", 100, 9 },
        { "duration", 1.0e9, vandor::MAX_EFFECT_SECONDS },
        { "duration", 4.0, 4.0 },
        { "stun_duration", 1.0e9, 60.0 },
        { "radius", "big", "big" }, // not a number: left for the reader's default
        { "duration", Record::array(), Record::array() },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.field) + " " + k.sent.dump());
        const Record out =
            clamp_effect_fields(Record { { "kind", "volley" }, { k.field, k.sent }, { "x", 5 } });
        EXPECT_EQ(out[k.field], k.kept);
        EXPECT_EQ(out["x"], 5) << "positions are not effect sizes";
        EXPECT_EQ(out["kind"], "volley");
        if (k.sent.is_number_integer()) {
            EXPECT_TRUE(out[k.field].is_number_integer()) << "a whole number stays whole";
        }
    }
}

TEST(EffectBounds, WallTilesAreCut) {
    Record tiles = Record::array();
    for (int i = 0; i < 1000; ++i)
        tiles.push_back(Record::array({ i, 0 }));
    const Record out = clamp_effect_fields(Record { { "tiles", tiles } });
    // The cut takes tiles from the end, so the first one is still { 0, 0 }.
    ASSERT_EQ(out["tiles"].size(), vandor::MAX_EFFECT_TILES);
    EXPECT_EQ(out["tiles"][0], Record::array({ 0, 0 }));
    // Tiles that are not an array, and a record that is not an object, pass through untouched.
    EXPECT_EQ(clamp_effect_fields(Record { { "tiles", "x" } })["tiles"], "x");
    EXPECT_EQ(clamp_effect_fields(Record::array({ 1 })), Record::array({ 1 }));
}
