// The table from message type to handler: one handler per type, owner-bound, unknown types
// ignored, safe to change from inside a handler.
#include "client/net/message_table.hpp"
#include "engine/core/log.hpp"
#include "engine/core/signal.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Record;
using vandor::MessageTable;

// Drives MessageTable with small records and watches three things: which handlers ran, what
// dispatch returned and what was logged. Handlers are registered under a type, mostly with an
// owner derived from engine::Lifetime, and destroying that owner withdraws them. Log captures are
// opened just before the step they judge, so that earlier output does not count. The last test
// feeds the table from a signal instead of calling dispatch directly.
Record message(const std::string& type, int n = 0) { return Record { { "type", type }, { "n", n } }; }

// Deriving from engine::Lifetime is what lets a Screen own handlers and connections.
struct Screen : engine::Lifetime {
    std::vector<std::string> heard;
    // Adds the number to the name, so the test sees that the record itself arrived: n = 7 is heard
    // as "a7".
    void on_a(const Record& m) { heard.push_back("a" + std::to_string(m.value("n", 0))); }
};

TEST(MessageTable, EachTypeReachesItsOwnHandlerAndNothingElseIsCalled) {
    engine::log::Capture log;
    MessageTable table;
    Screen s;
    // A handler can be a member function of the owner or any callable; both go through the same
    // table.
    table.on("a", s, &Screen::on_a);
    table.on("b", s, [&](const Record&) { s.heard.push_back("b"); });

    EXPECT_TRUE(table.dispatch(message("a", 7)));
    EXPECT_TRUE(table.dispatch(message("b")));
    // Unknown types, a missing or non-text type and a non-object are ignored without a trace.
    for (const Record& m : { message("c"), Record { { "n", 1 } }, Record { { "type", 5 } },
                             Record { { "type", nullptr } }, Record::array(), Record("a") })
        EXPECT_FALSE(table.dispatch(m)) << m.dump();
    EXPECT_EQ(s.heard, (std::vector<std::string> { "a7", "b" }));
    EXPECT_TRUE(log.lines().empty());
}

TEST(MessageTable, ItsIndexListsTheLiveTypes) {
    MessageTable table;
    Screen screen;
    auto window = std::make_unique<Screen>();
    table.on("zone_enter", screen, [](const Record&) {});
    table.on("chunk_load", *window, [](const Record&) {});
    table.on("pong", [](const Record&) {}); // unowned: lives with the table
    // The list comes back sorted by name, not in order of registration: zone_enter was added first
    // and is listed last.
    EXPECT_EQ(table.types(), (std::vector<std::string> { "chunk_load", "pong", "zone_enter" }));
    EXPECT_TRUE(table.handles("chunk_load"));

    // Destroying the owner is enough to drop its entry; no remove call is needed.
    window.reset();
    EXPECT_FALSE(table.handles("chunk_load"));
    EXPECT_EQ(table.types(), (std::vector<std::string> { "pong", "zone_enter" }));

    table.remove("pong");
    // Removing by owner takes out what that owner registered. The unowned pong had to be removed
    // by name.
    table.remove(screen);
    EXPECT_TRUE(table.types().empty());
}

TEST(MessageTable, AHandlerWhoseOwnerDiedIsNeverCalled) {
    MessageTable table;
    int calls = 0;
    {
        Screen gone;
        table.on("monster_move", gone, [&](const Record&) { ++calls; });
    }
    EXPECT_FALSE(table.dispatch(message("monster_move")));
    EXPECT_EQ(calls, 0);
    // A new owner may take the type over without a complaint.
    engine::log::Capture log;
    Screen next;
    table.on("monster_move", next, [&](const Record&) { ++calls; });
    EXPECT_TRUE(table.dispatch(message("monster_move")));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST(MessageTable, ASecondLiveClaimOnATypeReplacesTheFirstAndIsLogged) {
    MessageTable table;
    Screen first, second;
    std::string who;
    table.on("auth_ok", first, [&](const Record&) { who = "first"; });
    {
        engine::log::Capture log;
        // Replacing a handler is silent while the owner stays the same. The inner scope ends this
        // capture before the next one starts.
        table.on("auth_ok", first, [&](const Record&) { who = "first again"; });
        EXPECT_TRUE(log.lines().empty()) << "the same owner may register again";
    }
    engine::log::Capture log;
    // A different owner claiming a type while the first is still alive wins, but the log names the
    // type.
    table.on("auth_ok", second, [&](const Record&) { who = "second"; });
    EXPECT_TRUE(log.contains("auth_ok"));
    table.dispatch(message("auth_ok"));
    EXPECT_EQ(who, "second");

    // An empty type is not registered, so the list still holds auth_ok alone.
    table.on("", second, [&](const Record&) { who = "empty"; });
    EXPECT_TRUE(table.types() == std::vector<std::string> { "auth_ok" });
}

TEST(MessageTable, AHandlerThatThrowsCostsOnlyItsMessage) {
    MessageTable table;
    Screen screen;
    int later = 0;
    table.on("stats", screen, [&](const Record& m) {
        // The log must still name "stats" afterwards, so the type's name has to outlive the entry
        // removed here.
        table.remove("stats"); // the entry it ran from is gone before the throw
        (void)m.at("missing").get<int>();
    });
    // An int is not a std::exception, so catching that class alone would let this one escape from
    // dispatch.
    table.on("hp", screen, [&](const Record&) { throw 42; });
    table.on("chat", screen, [&](const Record&) { ++later; });

    engine::log::Capture log;
    // A handler that throws still counts as having handled its message, hence true.
    EXPECT_TRUE(table.dispatch(message("stats")));
    EXPECT_TRUE(table.dispatch(message("hp")));
    EXPECT_TRUE(log.contains("stats"));
    EXPECT_TRUE(log.contains("hp"));
    EXPECT_TRUE(table.dispatch(message("chat")));
    EXPECT_EQ(later, 1);
}

TEST(MessageTable, HandlersMayChangeTheTableWhileTheyRun) {
    MessageTable table;
    Screen s;
    std::vector<std::string> calls;
    table.on("once", s, [&](const Record&) {
        table.remove("once"); // the running handler removes itself and still finishes
        calls.push_back("once");
    });
    table.on("swap", s, [&](const Record&) {
        // Replaces the entry whose handler is running. The old callable must stay alive until it
        // returns, since it still uses its captures below.
        table.on("swap", s, [&](const Record&) { calls.push_back("swapped"); });
        table.on("late", s, [&](const Record&) { calls.push_back("late"); });
        calls.push_back("swap");
    });
    table.dispatch(message("once"));
    table.dispatch(message("once"));
    table.dispatch(message("swap"));
    table.dispatch(message("swap"));
    table.dispatch(message("late"));
    // The second "once" finds no handler and adds nothing. The first "swap" runs the old handler
    // and the second runs its replacement, which gives four entries from five messages.
    EXPECT_EQ(calls, (std::vector<std::string> { "once", "swap", "swapped", "late" }));
}

TEST(MessageTable, ListensToASourceForItsOwnersLife) {
    engine::Signal<const Record&> source;
    int calls = 0;
    {
        auto screen = std::make_unique<Screen>();
        MessageTable table;
        table.on("char_list", *screen, [&](const Record&) { ++calls; });
        // Passes what the source emits on to the table for as long as the screen lives.
        table.listen(source, *screen);
        source.emit(message("char_list"));
        // Reaches the table too, but no handler is registered for it, so the count stays at 1.
        source.emit(message("other"));
        EXPECT_EQ(calls, 1);
        source.disconnect(*screen);
        source.emit(message("char_list"));
        EXPECT_EQ(calls, 1);
        table.listen(source, *screen);
        // The connection must end with its owner, even though the table is still alive at this
        // point.
        screen.reset(); // the owner goes first, then the table
    }
    source.emit(message("char_list"));
    EXPECT_EQ(calls, 1);
    // Zero connections proves that the link was really removed and not just skipped during emit.
    EXPECT_EQ(source.connection_count(), 0u);
}

} // namespace
