#include "server/fragment_guard.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using server::FragmentCounter;

// One masked client frame as it travels.
std::string frame(unsigned opcode, bool fin, size_t payload) {
    std::string f;
    f.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
    if (payload < 126) {
        f.push_back(static_cast<char>(0x80 | payload));
    } else if (payload <= 0xffff) {
        f.push_back(static_cast<char>(0x80 | 126));
        f.push_back(static_cast<char>(payload >> 8));
        f.push_back(static_cast<char>(payload & 0xff));
    } else {
        f.push_back(static_cast<char>(0x80 | 127));
        for (int i = 7; i >= 0; --i)
            f.push_back(static_cast<char>((uint64_t { payload } >> (8 * i)) & 0xff));
    }
    f.append(4, '\x5a'); // mask
    f.append(payload, 'p');
    return f;
}

bool feed(FragmentCounter& c, const std::string& bytes, bool one_at_a_time) {
    if (!one_at_a_time) return c.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (char ch : bytes)
        if (!c.feed(reinterpret_cast<const unsigned char*>(&ch), 1)) return false;
    return true;
}

TEST(FragmentCounter, CountsTheDataFramesOfEachMessage) {
    // A message of three fragments, sizes of every length form, pings in between; then the
    // limit of three again for the next message, and one more fragment is too many.
    const std::string allowed = frame(1, false, 200) + frame(9, true, 4) + frame(0, false, 70000) +
                                frame(0, true, 0) + frame(1, true, 10) + frame(2, false, 0) +
                                frame(0, false, 0) + frame(10, true, 0) + frame(0, true, 5);
    const std::string too_many =
        frame(1, false, 1) + frame(0, false, 0) + frame(0, false, 0) + frame(0, true, 0);
    for (bool bytewise : { false, true }) {
        FragmentCounter c;
        c.set_limit(3);
        EXPECT_TRUE(feed(c, allowed, bytewise)) << bytewise;
        EXPECT_FALSE(c.exceeded());
        EXPECT_FALSE(feed(c, too_many, bytewise)) << bytewise;
        EXPECT_TRUE(c.exceeded());
    }
}

} // namespace
