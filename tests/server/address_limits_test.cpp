/*
 * Checks how addresses fold into limit groups, how slots are counted per group, and how a burst
 * refills at a steady rate.
 */
#include "server/address_limits.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using boost::asio::ip::make_address;
using server::address_group;
using server::AddressCounter;
using server::Clock;

TEST(AddressGroup, IPv4WholeIPv6ByItsSlash64) {
    EXPECT_EQ(address_group(make_address("127.0.0.2")), "127.0.0.2");
    // An IPv4 address mapped into IPv6 counts as plain IPv4, so both forms of one host share a
    // group.
    EXPECT_EQ(address_group(make_address("::ffff:10.1.2.3")), "10.1.2.3");
    const std::string a = address_group(make_address("2001:db8:1:2:aaaa::1"));
    EXPECT_EQ(a, "2001:0db8:0001:0002::/64");
    EXPECT_EQ(address_group(make_address("2001:db8:1:2:ffff:ffff:ffff:ffff")), a);
    EXPECT_NE(address_group(make_address("2001:db8:1:3::1")), a);
}

TEST(AddressCounter, SlotsCountPerGroupUntilTheyEnd) {
    AddressCounter counter;
    auto a = counter.try_acquire("g", 2);
    auto b = counter.try_acquire("g", 2);
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(counter.try_acquire("g", 2));
    EXPECT_TRUE(counter.try_acquire("h", 2));
    // The move hands the slot over without counting it twice, and the second release below does
    // nothing, so only b still counts.
    AddressCounter::Slot moved = std::move(a);
    EXPECT_EQ(counter.count("g"), 2);
    moved.release();
    moved.release();
    EXPECT_EQ(counter.count("g"), 1);
    { auto c = counter.try_acquire("g", 2); }
    EXPECT_EQ(counter.count("g"), 1);
}

TEST(MessageRate, ABurstThenTheRatePerGroup) {
    Clock::time_point now {};
    server::MessageRate rate(10, 20, 100, [&] { return now; });
    int taken = 0;
    while (rate.take("a") && taken < 100)
        ++taken;
    EXPECT_EQ(taken, 20);
    EXPECT_TRUE(rate.take("b"));
    // Half a second at 10 per second gives back 5 of the burst of 20.
    now += 500ms;
    taken = 0;
    while (rate.take("a") && taken < 100)
        ++taken;
    EXPECT_EQ(taken, 5);
}

} // namespace
