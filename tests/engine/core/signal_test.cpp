#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {
struct Owner : Lifetime {};
} // namespace

TEST(Signal, HandlersRunInConnectionOrderWithArguments) {
    Signal<int, std::string> sig;
    Owner a, b;
    std::vector<std::string> calls;
    sig.connect(a, [&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    sig.connect(b, [&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    sig.emit(1, std::string("x"));
    sig.emit(2, std::string("y"));
    EXPECT_EQ(calls, (std::vector<std::string> { "a1x", "b1x", "a2y", "b2y" }));
}

TEST(Signal, ConnectOnceDeliversExactlyOnceEvenWhenReEmittedFromItsHandler) {
    Signal<> sig;
    Owner o;
    int once = 0, always = 0;
    sig.connect_once(o, [&] {
        ++once;
        sig.emit(); // nested emit must not deliver the one-shot again
    });
    sig.connect(o, [&] { ++always; });
    sig.emit();
    sig.emit();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 3); // outer, nested, second emit
    EXPECT_TRUE(sig.is_connected(o));
}

TEST(Signal, NestedEmitCompletesBeforeOuterContinues) {
    Signal<int> sig;
    Owner o;
    std::vector<int> order;
    sig.connect(o, [&](int depth) {
        order.push_back(depth * 10 + 1);
        if (depth == 0) sig.emit(1);
    });
    sig.connect(o, [&](int depth) { order.push_back(depth * 10 + 2); });
    sig.emit(0);
    EXPECT_EQ(order, (std::vector<int> { 1, 11, 12, 2 }));
}

TEST(Signal, OwnerFreedDuringEmitIsNeverCalled) {
    Signal<> sig;
    auto victim = std::make_unique<Owner>();
    Owner killer;
    int victim_calls = 0;
    sig.connect(killer, [&] { victim.reset(); });
    sig.connect(*victim, [&] { ++victim_calls; });
    sig.emit();
    sig.emit();
    EXPECT_EQ(victim_calls, 0);
    EXPECT_EQ(sig.connection_count(), 1u);
}

TEST(Signal, ConnectingDuringEmitWaitsForNextEmit) {
    Signal<> sig;
    Owner o;
    int late = 0;
    sig.connect_once(o, [&] { sig.connect(o, [&] { ++late; }); });
    sig.emit();
    EXPECT_EQ(late, 0);
    sig.emit();
    EXPECT_EQ(late, 1);
}

TEST(Signal, DisconnectDuringEmitStopsLaterHandlers) {
    Signal<> sig;
    Owner a, b;
    int b_calls = 0;
    sig.connect(a, [&] { sig.disconnect(b); });
    sig.connect(b, [&] { ++b_calls; });
    sig.emit();
    EXPECT_EQ(b_calls, 0);
    EXPECT_FALSE(sig.is_connected(b));
    EXPECT_TRUE(sig.is_connected(a));
}

TEST(Signal, DisconnectByIdAndNodeOwners) {
    Signal<int> sig;
    auto node = std::make_unique<Node>("n");
    int total = 0;
    auto id = sig.connect([&](int v) { total += v; });
    sig.connect(*node, [&](int v) { total += 100 * v; });
    sig.emit(1);
    EXPECT_EQ(total, 101);
    sig.disconnect(id);
    node.reset();
    sig.emit(1);
    EXPECT_EQ(total, 101);
    EXPECT_EQ(sig.connection_count(), 0u);
}

TEST(Signal, DeadOwnersDoNotPileUpOnAQuietSignal) {
    Signal<> sig;
    Owner keeper;
    sig.connect(keeper, [] {});
    for (int i = 0; i < 1000; ++i) {
        Owner temp;
        sig.connect(temp, [] {});
    }
    EXPECT_EQ(sig.connection_count(), 1u);
}

TEST(Signal, AHandlerThatThrowsDoesNotStopTheSignalDroppingHandlers) {
    Signal<> sig;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    ConnectionId id = sig.connect([held] {});
    held.reset();
    sig.connect([] { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(sig.emit(), std::runtime_error);
    // Once the emit is over, a disconnected handler (and what it holds) goes at once.
    sig.disconnect(id);
    EXPECT_TRUE(watch.expired());
}

// A handler may free the signal it runs from, directly or through the node that holds it, at any
// depth of nested emits: the emit ends there, without calling the handlers after it and without
// touching the freed signal, and the handler's own captures live until it returns.
TEST(Signal, AHandlerMayFreeItsOwnSignal) {
    struct Case {
        const char* what;
        int nest; // emits of the same signal around the one whose handler frees it
    };
    for (const Case c : { Case { "from the emit itself", 0 }, Case { "from a nested emit", 1 },
                          Case { "two emits deep", 2 } }) {
        SCOPED_TRACE(c.what);
        auto sig = std::make_unique<Signal<int>>();
        std::vector<int> order;
        auto held = std::make_shared<std::string>("captured");
        std::string seen_after;
        sig->connect([&](int depth) {
            order.push_back(depth * 10 + 1);
            if (depth < c.nest) sig->emit(depth + 1);
        });
        sig->connect([&, held](int depth) {
            order.push_back(depth * 10 + 2);
            if (depth == c.nest) {
                sig.reset();
                seen_after = *held; // the running handler's captures are still there
            }
        });
        sig->connect([&](int depth) { order.push_back(depth * 10 + 3); });
        std::weak_ptr<std::string> watch = held;
        held.reset();
        Signal<int>* raw = sig.get();
        raw->emit(0);
        EXPECT_FALSE(sig);
        EXPECT_EQ(seen_after, "captured");
        EXPECT_TRUE(watch.expired()) << "the freed signal's handlers go when its last emit ends";
        std::vector<int> want;
        for (int d = 0; d <= c.nest; ++d)
            want.push_back(d * 10 + 1);
        want.push_back(c.nest * 10 + 2); // and nothing after it, at any depth
        EXPECT_EQ(order, want);
    }
}

TEST(Signal, AnOwnerNodeFreedByItsOwnSignalTakesTheSignalWithIt) {
    struct Holder : Node {
        Signal<const std::string&> said;
        std::string text { "hello" };
    };
    auto parent = std::make_unique<Node>();
    auto* h = parent->add<Holder>();
    std::string got;
    int later = 0;
    h->said.connect([&](const std::string& s) {
        got = s;
        parent.reset(); // the holder's parent, and so the holder, its signal and `s`
    });
    h->said.connect([&](const std::string&) { ++later; });
    h->said.emit(h->text);
    EXPECT_EQ(got, "hello");
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(parent);
}
