// Experience as the server reports it: one xp_gained far beyond anything reachable raises the
// character by many levels in one bounded step, with at most ten announcements (each a save).
#include "dispatch_fixture.hpp"
#include "support/player_probe.hpp"

using namespace dispatch_test;

namespace {
class GameExperience : public DispatchFixture {};
} // namespace

TEST_F(GameExperience, AHugeReportIsTakenInOneBoundedStep) {
    std::vector<int> levels;
    events().player_level_up.connect(*sink, [&](int l) { levels.push_back(l); });
    const int start = player()->player_level;
    send("xp_gained", { { "amount", INT64_MAX }, { "gold", 0 } });
    ASSERT_FALSE(levels.empty());
    EXPECT_LE(levels.size(), size_t(vandor::PlayerProbe::ANNOUNCED_LEVELS_PER_GAIN));
    EXPECT_GT(player()->player_level, start);
    // The report is cut to a billion, still far past the top level (about 250 million).
    EXPECT_EQ(player()->player_level, vandor::PlayerProbe::MAX_LEVEL);
    EXPECT_EQ(levels.back(), player()->player_level);
    const auto ups = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Subiu de nível!") != std::string::npos;
    });
    EXPECT_EQ(size_t(ups), levels.size());
}
