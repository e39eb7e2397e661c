// The queue of one connection: what a slow connection sends of what waits for it (state, not
// history, never out of order), when it wakes its writer, and when it calls a client one that
// does not read.
#include "server/send_queue.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using server::Aspect;
using server::Entity;
using server::Frame;
using server::SendQueue;

// A frame from a label: "P1:a" where player 1 stands, "T1:a" how it faces, "H1:a" its health
// bar, "M5:a" where monster 5 stands; "E1:x" an event about player 1 (a spawn, a death),
// "D5:x" one about monster 5; "A:x" an event that may depend on any state, "N:x" one that
// depends on none. The frame's text is its label.
Frame frame(const std::string& label) {
    auto text = server::shared_text(label);
    const char kind = label[0];
    const int64_t id =
        label.size() > 2 && label[1] != ':' ? std::stoll(label.substr(1, label.find(':') - 1)) : 0;
    const uint64_t player = server::entity_key(Entity::Player, id);
    const uint64_t monster = server::entity_key(Entity::Monster, id);
    switch (kind) {
    case 'P':
        return Frame::state_of(server::state_key(Aspect::Position, player), text);
    case 'T':
        return Frame::state_of(server::state_key(Aspect::Facing, player), text);
    case 'H':
        return Frame::state_of(server::state_key(Aspect::Health, player), text);
    case 'M':
        return Frame::state_of(server::state_key(Aspect::Position, monster), text);
    case 'E':
        return Frame::event_about(player, text);
    case 'D':
        return Frame::event_about(monster, text);
    case 'N':
        return Frame::independent(text);
    default:
        return Frame(text);
    }
}

std::vector<std::string> taken(SendQueue& q) {
    std::vector<SendQueue::Entry> batch;
    std::vector<std::string> out;
    if (q.take(batch))
        for (const auto& e : batch)
            out.push_back(*e.frame);
    return out;
}

struct Case {
    const char* what;
    std::vector<std::string> pushed;   // in this order, while the writer is busy
    std::vector<std::string> expected; // what the next write carries
};

TEST(SendQueue, WhatWaitsGoesAsStateNotHistoryAndNeverOutOfOrder) {
    const std::vector<Case> cases = {
        { "a newer position supersedes the older", { "P1:a", "P1:b", "P1:c" }, { "P1:c" } },
        { "the newest goes in its own place, never before what came before it",
          { "P1:a", "P2:a", "P1:b" },
          { "P2:a", "P1:b" } },
        { "each entity keeps its own newest",
          { "P1:a", "P2:a", "P2:b", "P1:b", "M1:a", "M1:b" },
          { "P2:b", "P1:b", "M1:b" } },
        { "a death or a teleport keeps the position before it: it is shown where the entity stood",
          { "P1:a", "E1:dies", "P1:b" },
          { "P1:a", "E1:dies", "P1:b" } },
        { "a monster's death likewise, and its respawn's moves come after",
          { "M7:a", "M7:b", "D7:dies", "D7:respawns", "M7:c", "M7:d" },
          { "M7:b", "D7:dies", "D7:respawns", "M7:d" } },
        { "an event about another entity holds nothing back",
          { "P1:a", "E2:spawns", "P1:b" },
          { "E2:spawns", "P1:b" } },
        { "a player's event does not hold a monster of the same number",
          { "M1:a", "E1:x", "M1:b" },
          { "E1:x", "M1:b" } },
        { "an event that may depend on anything holds everything before it",
          { "P1:a", "M3:a", "A:zone_enter", "P1:b", "M3:b" },
          { "P1:a", "M3:a", "A:zone_enter", "P1:b", "M3:b" } },
        { "a chat line or an acknowledgement holds nothing",
          { "P1:a", "N:chat", "N:ack", "P1:b" },
          { "N:chat", "N:ack", "P1:b" } },
        { "facing and position are states of their own, the newest of each in order",
          { "P1:a", "T1:north", "P1:b", "T1:south" },
          { "P1:b", "T1:south" } },
        { "a position after a turn stays after it",
          { "T1:north", "P1:a", "T1:east", "P1:b" },
          { "T1:east", "P1:b" } },
        { "a health bar too, held by a hit on the same entity",
          { "H1:90", "E1:hit", "H1:80", "H1:85" },
          { "H1:90", "E1:hit", "H1:85" } },
        { "events are never dropped and keep their order",
          { "N:1", "E1:2", "A:3", "D4:4", "N:5", "E1:6" },
          { "N:1", "E1:2", "A:3", "D4:4", "N:5", "E1:6" } },
    };
    for (const Case& c : cases) {
        SendQueue q(1 << 20, 10s);
        for (const auto& label : c.pushed)
            q.push(frame(label));
        EXPECT_EQ(taken(q), c.expected) << c.what;
    }
}

TEST(SendQueue, WhatIsBeingWrittenIsNotSupersededAndTheNextWriteCarriesTheNewer) {
    SendQueue q(1 << 20, 10s);
    q.push(frame("P1:a"));
    EXPECT_EQ(taken(q), std::vector<std::string> { "P1:a" });
    q.push(frame("P1:b"));
    q.push(frame("P1:c"));
    q.written();
    EXPECT_EQ(taken(q), std::vector<std::string> { "P1:c" });
}

TEST(SendQueue, ALongWaitIsThinnedAsItGrows) {
    std::atomic<int64_t> total { 0 };
    SendQueue q(1 << 20, 1h, &total);
    q.push(frame("N:first"));
    ASSERT_EQ(taken(q).size(), 1u); // the write under way never ends
    for (int i = 0; i < 100000; ++i) {
        q.push(frame("P" + std::to_string(i % 50) + ":" + std::to_string(i / 50)));
        if (i % 1000 == 0) q.push(frame("N:" + std::to_string(i)));
    }
    // Fifty players' newest positions and the hundred lines, give or take what came since the
    // last thinning.
    EXPECT_LT(q.waiting(), 2u * (50 + 100) + 256);
    q.written();
    const auto last = taken(q);
    ASSERT_EQ(last.size(), 150u);
    EXPECT_EQ(last.front(), "N:0");
    EXPECT_EQ(last.back(), "P49:1999");
    EXPECT_EQ(std::count_if(last.begin(), last.end(), [](const std::string& l) { return l[0] == 'N'; }), 100);
}

TEST(SendQueue, TheWriterIsWokenOnceAndSleepsWhenNothingWaits) {
    SendQueue q(1 << 20, 10s);
    EXPECT_EQ(q.push(frame("N:1")), SendQueue::Pushed::Wake);
    EXPECT_EQ(q.push(frame("N:2")), SendQueue::Pushed::Queued);
    EXPECT_EQ(taken(q).size(), 2u);
    EXPECT_EQ(q.push(frame("N:3")), SendQueue::Pushed::Queued); // the writer is busy writing
    q.written();
    EXPECT_EQ(taken(q), std::vector<std::string> { "N:3" });
    q.written();
    EXPECT_FALSE(q.idle());
    EXPECT_TRUE(taken(q).empty());
    EXPECT_TRUE(q.idle());
    std::vector<Frame> turn { frame("N:4"), frame("N:5") };
    EXPECT_EQ(q.push_moving(turn), SendQueue::Pushed::Wake);
    EXPECT_FALSE(turn[0]); // moved in
    EXPECT_EQ(taken(q), (std::vector<std::string> { "N:4", "N:5" }));
}

TEST(SendQueue, AClientIsNotReadingWhenTheOldestFrameWaitsTooLongOrTooMuchWaits) {
    const auto t0 = SendQueue::Clock::time_point(1h);
    std::atomic<int64_t> total { 0 };
    {
        SendQueue q(100, 5s, &total);
        EXPECT_EQ(q.push(frame("N:" + std::string(40, 'x')), t0), SendQueue::Pushed::Wake);
        EXPECT_EQ(total, 42);
        EXPECT_EQ(taken(q).size(), 1u);
        // The write does not finish; what comes meanwhile waits, and so does the frame under way.
        EXPECT_EQ(q.push(frame("P1:a"), t0 + 4s), SendQueue::Pushed::Queued);
        EXPECT_EQ(q.push(frame("P1:b"), t0 + 5s), SendQueue::Pushed::Queued);
        EXPECT_EQ(q.push(frame("P1:c"), t0 + 5s + 1ms), SendQueue::Pushed::Full);
        EXPECT_EQ(total, 42 + 3 * 4);
        q.written();
        EXPECT_EQ(total, 3 * 4);
        // The next write takes the newest only; the superseded ones count no more.
        EXPECT_EQ(q.push(frame("N:1"), t0 + 6s), SendQueue::Pushed::Queued);
        EXPECT_EQ(taken(q), (std::vector<std::string> { "P1:c", "N:1" }));
        EXPECT_EQ(total, 4 + 3);
        q.written();
        // A steady reader: each write done in time, however long the connection lasts.
        for (int i = 2; i < 20; ++i) {
            EXPECT_EQ(q.push(frame("N:" + std::to_string(i)), t0 + 5s + i * 1s), SendQueue::Pushed::Queued)
                << i;
            ASSERT_FALSE(taken(q).empty());
            q.written();
        }
        EXPECT_TRUE(taken(q).empty());
        // Bytes: a burst larger than the bound.
        EXPECT_EQ(q.push(frame("N:" + std::string(60, 'y')), t0 + 30s), SendQueue::Pushed::Wake);
        EXPECT_EQ(q.push(frame("N:" + std::string(60, 'z')), t0 + 30s), SendQueue::Pushed::Full);
    }
    EXPECT_EQ(total, 0);
}

TEST(SendQueue, OnceClosedOnlyTheWebSocketLayersFramesGoAndADropLeavesNothing) {
    std::atomic<int64_t> total { 0 };
    SendQueue q(1 << 20, 10s, &total);
    q.push(frame("N:kicked"));
    q.close_data();
    EXPECT_EQ(q.push(frame("N:late")), SendQueue::Pushed::Closed);
    EXPECT_EQ(q.push_raw("close"), SendQueue::Pushed::Queued);
    std::vector<SendQueue::Entry> batch;
    ASSERT_TRUE(q.take(batch));
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(*batch[0].frame, "N:kicked");
    EXPECT_FALSE(batch[0].raw);
    EXPECT_TRUE(batch[1].raw);
    q.drop();
    EXPECT_EQ(total, 0);
    EXPECT_EQ(q.push_raw("pong"), SendQueue::Pushed::Closed);
    q.written(); // the write under way ends after the drop
    EXPECT_EQ(total, 0);
}

} // namespace
