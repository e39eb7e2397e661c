// The game's clock: the tree's real time in milliseconds and microseconds, and the wall clock
// that is the system's until the tree is given one, which then moves with the frames.
#include "client/services/game_clock.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/os.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vandor {
namespace {

TEST(GameClock, RealTimeIsTheTreesAndANodeOutsideOneReadsZero) {
    engine::Node loose("Loose");
    EXPECT_EQ(clock_ms(loose), 0);
    EXPECT_EQ(clock_us(loose), 0u);
    EXPECT_NEAR(wall_clock(loose), engine::os::unix_time_precise(), 2.0);

    engine::SceneTree tree;
    // Sixty frames of 1/60 s make a whole second, not a millisecond short of it.
    for (int i = 0; i < 60; ++i)
        tree.step(1.0 / 60.0);
    EXPECT_EQ(clock_ms(tree.root()), 1000);
    EXPECT_EQ(clock_us(tree.root()), 1'000'000u);
    // A paused game keeps the real time running.
    tree.set_time_scale(0);
    tree.step(0.25);
    EXPECT_EQ(clock_ms(tree.root()), 1250);
}

TEST(GameClock, AWallClockSetOnTheTreeMovesWithItsFramesUntilItIsGivenBack) {
    engine::SceneTree tree;
    tree.step(3.0);
    EXPECT_NEAR(wall_clock(tree.root()), engine::os::unix_time_precise(), 2.0) << "the system's by default";
    set_wall_clock(tree, 1'000'000.0);
    EXPECT_EQ(wall_clock(tree.root()), 1'000'000.0) << "exactly the value set";
    tree.step(0.5);
    tree.set_time_scale(0);
    tree.step(2.0);
    EXPECT_DOUBLE_EQ(wall_clock(tree.root()), 1'000'002.5);
    for (double bad : { std::nan(""), std::numeric_limits<double>::infinity() }) {
        set_wall_clock(tree, 1'000'000.0);
        set_wall_clock(tree, bad);
        EXPECT_NEAR(wall_clock(tree.root()), engine::os::unix_time_precise(), 2.0) << bad;
    }
}

} // namespace
} // namespace vandor
