/*
 * Drives a login limiter with a hand-moved clock, so lockouts and windows pass without waiting.
 * Each test takes a limiter from the fixture, reports failures, successes or sign-ups, and then
 * checks whether the next attempt is let through. Failures count toward the address and the name
 * separately.
 */
#include "server/auth_limiter.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using server::AuthLimiter;
using server::AuthLimits;
using server::Clock;

struct Fixture {
    Clock::time_point now { Clock::time_point(1h) };
    int full { 0 };
    AuthLimiter make(AuthLimits limits = {}) {
        // Both callbacks keep a pointer to this fixture, so it must outlive the limiter and must
        // not be moved.
        return AuthLimiter(
            limits, [this] { return now; }, [this] { ++full; });
    }
};

TEST(AuthLimiter, FailuresInsideTheWindowLockTheAddressForTheLockout) {
    Fixture f;
    auto limiter = f.make();
    for (int i = 0; i < 4; ++i)
        limiter.failed("10.0.0.1", "user" + std::to_string(i));
    EXPECT_FALSE(limiter.locked("10.0.0.1", "other"));
    limiter.failed("10.0.0.1", "user9");
    EXPECT_TRUE(limiter.locked("10.0.0.1", "other"));
    EXPECT_FALSE(limiter.locked("10.0.0.2", "other"));
    // More failures while locked do not stretch the lockout.
    limiter.failed("10.0.0.1", "x");
    f.now += 61s;
    EXPECT_FALSE(limiter.locked("10.0.0.1", "other"));
}

TEST(AuthLimiter, FailuresSpreadPastTheWindowDoNotAddUp) {
    Fixture f;
    auto limiter = f.make();
    for (int i = 0; i < 20; ++i) {
        limiter.failed("10.0.0.1", "alice");
        // 301s / 4 is whole-second division, 75s, so a fifth failure comes 300s after the first.
        // Asking about bob below tests the address alone, since the failures name alice.
        f.now += 301s / 4; // four failures per window, never five
        if (i % 4 == 3) {
            EXPECT_FALSE(limiter.locked("10.0.0.1", "bob")) << i;
        }
    }
}

TEST(AuthLimiter, ANamesLockoutSparesTheAddressesItLoggedInFrom) {
    Fixture f;
    auto limiter = f.make();
    limiter.succeeded("10.0.0.1", "Alice");
    // Five addresses fail once each, so no address locks and only the name reaches five.
    for (int i = 0; i < 5; ++i)
        limiter.failed("10.0.1." + std::to_string(i), "ALICE"); // names are case-blind
    EXPECT_TRUE(limiter.locked("10.0.9.9", "alice"));
    EXPECT_FALSE(limiter.locked("10.0.0.1", "alice"));
    EXPECT_FALSE(limiter.locked("10.0.9.9", "bob"));
}

TEST(AuthLimiter, SignUpsAreCountedPerAddressAndWindow) {
    Fixture f;
    AuthLimits l;
    l.max_signups = 2;
    auto limiter = f.make(l);
    EXPECT_TRUE(limiter.take_signup("10.0.0.1"));
    EXPECT_TRUE(limiter.take_signup("10.0.0.1"));
    EXPECT_FALSE(limiter.take_signup("10.0.0.1"));
    EXPECT_TRUE(limiter.take_signup("10.0.0.2"));
    f.now += l.signup_window + 1s;
    EXPECT_TRUE(limiter.take_signup("10.0.0.1"));
}

TEST(AuthLimiter, AStormFromManyAddressesKeepsTheTableBounded) {
    Fixture f;
    AuthLimits l;
    l.entries = 1000;
    auto limiter = f.make(l);
    for (int i = 0; i < 100000; ++i)
        limiter.failed("10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                           std::to_string(i % 256),
                       "name" + std::to_string(i));
    EXPECT_LE(limiter.entries(), 1000u);
    EXPECT_GT(f.full, 0); // and says so
    // A name far longer than any account name is kept short as a key and still counted.
    const std::string huge(100000, 'z');
    // The address asked about below has no failures of its own, so only the count kept for the
    // name can lock it.
    for (int i = 0; i < 5; ++i)
        limiter.failed("10.9.9." + std::to_string(i), huge);
    EXPECT_TRUE(limiter.locked("10.9.9.200", huge));
}

} // namespace
