// Timers, tweens and coroutine tasks: everything that runs on the tree's clocks.
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Every test gets its own fresh tree, and time moves only when the test steps it. Waits are
// therefore counted in exact steps and never depend on how fast the machine is.
struct TimeTest : ::testing::Test {
    // Advances the tree by frames * dt seconds in equal steps. With the default of 0.1, run(10) is
    // one second. A test passes its own dt when it needs one big jump.
    void run(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i)
            tree.step(dt);
    }
    SceneTree tree;
};

} // namespace

TEST_F(TimeTest, GameTimersStopAtTimeScaleZeroWhileRealTimersGoOn) {
    auto* game = tree.root().add<Timer>(0.5, /*one_shot=*/false, /*autostart=*/true);
    auto* real = tree.root().add<Timer>(0.5, false, true);
    real->set_real_time(true);
    int game_fired = 0, real_fired = 0;
    game->timeout.connect(*game, [&] { ++game_fired; });
    real->timeout.connect(*real, [&] { ++real_fired; });

    run(10); // 1.0 s
    EXPECT_EQ(game_fired, 2);
    EXPECT_EQ(real_fired, 2);

    // At scale 0 a step adds nothing to game time but still adds 0.1 s to real time. Ten more
    // steps therefore bring the real timer two more timeouts and the game timer none.
    tree.set_time_scale(0);
    run(10);
    EXPECT_EQ(game_fired, 2);
    EXPECT_EQ(real_fired, 4);
    // The game timer last fired at 1.0 s and was wound back to its full 0.5 s, where it stays
    // while the scale is 0. The tolerance covers the rounding of summed 0.1 steps.
    EXPECT_NEAR(game->time_left(), 0.5, 1e-6);
}

TEST_F(TimeTest, OneShotTimerFiresOnceAndStops) {
    auto* t = tree.root().add<Timer>(0.25, true, false);
    int fired = 0;
    t->timeout.connect(*t, [&] { ++fired; });
    run(5);
    EXPECT_EQ(fired, 0); // never started
    t->start();
    // Five steps make 0.5 s, twice the wait of 0.25 s, so a timer that repeated would have had
    // time to fire again.
    run(5);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(t->is_stopped());
}

TEST(Easing, EndpointsAndShapes) {
    for (Trans tr : { Trans::Linear, Trans::Quad, Trans::Cubic, Trans::Sine, Trans::Expo, Trans::Back })
        for (Ease e : { Ease::In, Ease::Out, Ease::InOut }) {
            // The start may be off by 1e-3, but the end has to be 1 to float precision, because a
            // finished tween must land on its target value.
            EXPECT_NEAR(ease(0, tr, e), 0.0f, 1e-3) << int(tr) << "/" << int(e);
            EXPECT_FLOAT_EQ(ease(1, tr, e), 1.0f);
        }
    EXPECT_FLOAT_EQ(ease(0.5f, Trans::Linear, Ease::In), 0.5f);
    // Quad squares the progress: In gives 0.5 * 0.5 = 0.25, and Out is its mirror, 1 - 0.25 =
    // 0.75.
    EXPECT_FLOAT_EQ(ease(0.5f, Trans::Quad, Ease::In), 0.25f);
    EXPECT_FLOAT_EQ(ease(0.5f, Trans::Quad, Ease::Out), 0.75f);
    EXPECT_NEAR(ease(0.5f, Trans::Cubic, Ease::InOut), 0.5f, 1e-6);
    EXPECT_LT(ease(0.2f, Trans::Back, Ease::In), 0.0f); // back overshoots below the start
    EXPECT_GT(ease(0.8f, Trans::Back, Ease::Out), 1.0f);
}

TEST_F(TimeTest, TweenSequenceParallelDelayAndCompletion) {
    auto* n = tree.root().add<Node>("N");
    float a = 0, b = 0;
    std::vector<std::string> events;
    auto& tw = n->create_tween();
    tw.tween_property<float>([&] { return a; }, [&](float v) { a = v; }, 10.0f, 0.5);
    // parallel() puts this tweener into the same step as the one before. Its delay counts from the
    // start of that step, so b moves from 0.2 s to 0.7 s while a moves from 0 to 0.5 s.
    tw.parallel().tween_method<float>([&](float v) { b = v; }, 0.0f, 4.0f, 0.5).set_delay(0.2);
    // Without parallel() this opens a second step, which waits for the slowest tweener of the
    // first one, b at 0.7 s.
    tw.tween_callback([&] { events.push_back("done step"); });
    tw.finished.connect([&] { events.push_back("finished"); });

    run(3); // 0.3 s
    // Progress is linear by default: a is at 0.3 / 0.5 of 10, which is 6. After its delay b has
    // had only 0.1 s of its 0.5 s, which gives 0.8.
    EXPECT_NEAR(a, 6.0f, 1e-3);
    EXPECT_NEAR(b, 4.0f * 0.1f / 0.5f, 1e-3);
    EXPECT_TRUE(events.empty());
    run(5); // 0.8 s: both done, callback and finish in the same frame
    EXPECT_FLOAT_EQ(a, 10.0f);
    EXPECT_FLOAT_EQ(b, 4.0f);
    EXPECT_EQ(events, (std::vector<std::string> { "done step", "finished" }));
    EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TimeTest, TweenLoopsAndEndlessLoopDiesWithItsNode) {
    auto* n = tree.root().add<Node>("N");
    int laps = 0;
    auto& counted = n->create_tween();
    counted.set_loops(3);
    counted.tween_interval(0.2);
    counted.loop_finished.connect([&](int) { ++laps; });
    // Three laps of 0.2 s need 0.6 s. Running for 2.0 s leaves room for more, so a count of 3
    // shows that the limit holds.
    run(20);
    EXPECT_EQ(laps, 3);

    float v = 0;
    // Zero loops means repeat without end. After 2.0 s, more than six laps of 0.3 s, this tween is
    // still counted while the finished one has left the tree.
    auto& endless = n->create_tween().set_loops(0);
    endless.tween_method<float>([&](float x) { v = x; }, 0.0f, 1.0f, 0.3);
    run(20);
    EXPECT_EQ(tree.tween_count(), 1u);
    n->queue_free();
    run(1);
    EXPECT_EQ(tree.tween_count(), 0u);
    // The value is taken after the node has gone. Had the tween survived its node, the next three
    // steps would change v.
    float frozen = v;
    run(3);
    EXPECT_EQ(v, frozen);
}

TEST_F(TimeTest, TweenHonoursTimeScaleUnlessToldOtherwise) {
    auto* n = tree.root().add<Node>("N");
    float game = 0, real = 0;
    n->create_tween().tween_method<float>([&](float v) { game = v; }, 0.0f, 1.0f, 1.0);
    n->create_tween().set_ignore_time_scale().tween_method<float>([&](float v) { real = v; }, 0.0f, 1.0f,
                                                                  1.0);
    tree.set_time_scale(0);
    run(5);
    EXPECT_FLOAT_EQ(game, 0.0f);
    // Five steps of 0.1 s are half of the 1.0 s duration on the real clock, while the scaled tween
    // stays at its start value.
    EXPECT_NEAR(real, 0.5f, 1e-4);
}

namespace {

// Logs each point it reaches, so a test can tell where the task is suspended. The task keeps
// references, so the log must outlive it. The signal is not touched again once the first wait has
// begun.
Task wait_then(std::vector<std::string>& log, Signal<>& sig, double timeout) {
    log.push_back("start");
    // Whichever comes first ends the wait: the result is true for the signal and false for the
    // timeout.
    bool got = co_await first_of(sig, seconds(timeout));
    log.push_back(got ? "signal" : "timeout");
    co_await next_frame();
    log.push_back("next frame");
}

// Waits on frames, then game time, then real time. The count says how many of the three waits have
// ended.
Task count_frames(int& count) {
    co_await frames(3);
    ++count;
    co_await seconds(0.5);
    ++count;
    co_await real_seconds(0.5);
    ++count;
}

} // namespace

TEST_F(TimeTest, TaskFirstOfResumesOnSignal) {
    auto* n = tree.root().add<Node>("N");
    Signal<> ack;
    std::vector<std::string> log;
    n->start_task(wait_then(log, ack, 1.5));
    // start_task runs the body at once up to its first suspension, so "start" is logged before any
    // step.
    EXPECT_EQ(log, (std::vector<std::string> { "start" }));
    run(3);
    ack.emit();
    // The task resumes inside emit() itself, with no step in between.
    EXPECT_EQ(log, (std::vector<std::string> { "start", "signal" }));
    ack.emit(); // a second emit must not resume it again
    run(1);
    EXPECT_EQ(log, (std::vector<std::string> { "start", "signal", "next frame" }));
    run(20); // the timeout branch is gone too
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(n->task_count(), 0u);
}

TEST_F(TimeTest, TaskFirstOfResumesOnTimeout) {
    auto* n = tree.root().add<Node>("N");
    Signal<> ack;
    std::vector<std::string> log;
    n->start_task(wait_then(log, ack, 1.5));
    // Fourteen steps are 1.4 s, just short of the 1.5 s timeout, and the fifteenth reaches it.
    run(14);
    EXPECT_EQ(log.size(), 1u);
    run(1);
    EXPECT_EQ(log, (std::vector<std::string> { "start", "timeout" }));
    ack.emit();
    run(2);
    EXPECT_EQ(log, (std::vector<std::string> { "start", "timeout", "next frame" }));
}

TEST_F(TimeTest, TaskIsCancelledWithItsNode) {
    auto* n = tree.root().add<Node>("N");
    Signal<> ack;
    std::vector<std::string> log;
    n->start_task(wait_then(log, ack, 1.5));
    n->queue_free();
    run(1);
    // Neither the signal nor 3.0 s of steps may resume a task whose node is gone, and the
    // scheduler must not keep its waits either.
    ack.emit();
    run(30);
    EXPECT_EQ(log, (std::vector<std::string> { "start" }));
    EXPECT_EQ(tree.scheduler().pending(), 0u);
}

TEST_F(TimeTest, TaskFrameAndTimeWaits) {
    auto* n = tree.root().add<Node>("N");
    int count = 0;
    n->start_task(count_frames(count));
    run(2);
    EXPECT_EQ(count, 0);
    run(1);
    EXPECT_EQ(count, 1);
    tree.set_time_scale(0); // game-time wait stalls
    run(10);
    EXPECT_EQ(count, 1);
    tree.set_time_scale(1);
    // The ten steps at scale 0 did not count, so the wait still needs its whole 0.5 s, which is
    // five steps.
    run(5);
    EXPECT_EQ(count, 2);
    tree.set_time_scale(0); // real-time wait goes on regardless
    run(5);
    EXPECT_EQ(count, 3);
}

namespace {

Task child_flow(std::vector<std::string>& log) {
    log.push_back("child");
    co_await seconds(0.2);
    log.push_back("child done");
}

// Awaiting a task runs it, and the parent continues once the child has ended.
Task parent_flow(std::vector<std::string>& log) {
    co_await child_flow(log);
    log.push_back("parent done");
}

} // namespace

TEST_F(TimeTest, TaskAwaitsAnotherTask) {
    auto* n = tree.root().add<Node>("N");
    std::vector<std::string> log;
    n->start_task(parent_flow(log));
    EXPECT_EQ(log, (std::vector<std::string> { "child" }));
    run(3);
    EXPECT_EQ(log, (std::vector<std::string> { "child", "child done", "parent done" }));
}

TEST_F(TimeTest, TweenCallbacksMayAddTweenersAndTweensAsTheyRun) {
    auto* n = tree.root().add<Node>("N");
    int late = 0;
    int spawned = 0;
    Tween& tw = n->create_tween();
    // The callback grows the very tween that runs it, well past its lists' first capacity.
    tw.tween_callback([&] {
        for (int i = 0; i < 20; ++i)
            tw.tween_callback([&] { ++late; });
        for (int i = 0; i < 10; ++i)
            n->create_tween().tween_callback([&] { ++spawned; });
    });
    // Joins the callback's step and keeps it open for 0.15 s, until the second frame. The twenty
    // callbacks added meanwhile are later steps without duration, so they all fit into the three
    // frames.
    tw.parallel().tween_interval(0.15);
    run(3);
    EXPECT_EQ(late, 20);
    EXPECT_EQ(spawned, 10);
    EXPECT_EQ(tree.tween_count(), 0u);
}

TEST_F(TimeTest, TweenerJoiningTheRunningStepDoesNotReplayItsFinishedSiblings) {
    auto* n = tree.root().add<Node>("N");
    int calls = 0;
    float value = 0;
    Tween& tw = n->create_tween();
    tw.tween_callback([&] { ++calls; });
    tw.parallel().tween_interval(1.0);
    run(1);
    EXPECT_EQ(calls, 1);
    // Joins a step that the interval still holds open. Its time counts from the moment it joins:
    // two frames give 0.2 / 0.5 = 0.4, whereas counting from the start of the step would give 0.6.
    tw.parallel().tween_method<float>([&](const float& v) { value = v; }, 0.0f, 1.0f, 0.5);
    run(2);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(value, 0.4f, 1e-4); // eased InOut at 0.4 of the way
}

TEST_F(TimeTest, NotANumberNeverReachesTheClocks) {
    int fired = 0;
    auto* t = tree.root().add<Timer>(1.0, true);
    t->timeout.connect(*t, [&] { ++fired; });
    t->start();
    // Adding NaN to a clock would make every later sum NaN too, so a single bad step could stop
    // all timers for good.
    tree.step(std::nan(""));
    tree.set_time_scale(std::nan(""));
    run(3);
    EXPECT_FALSE(std::isnan(tree.real_time()));
    EXPECT_FALSE(std::isnan(tree.game_time()));
    // A NaN scale reads back as 0, which means game time stands still.
    EXPECT_DOUBLE_EQ(tree.time_scale(), 0.0);
    EXPECT_EQ(fired, 0);
}

namespace {

Task long_child(int& stage) {
    stage = 1;
    co_await seconds(10);
    stage = 2;
}

Task waiting_parent(int& stage) {
    co_await long_child(stage);
    stage = 3;
}

} // namespace

TEST_F(TimeTest, FreeingTheOwnerCancelsATaskAndTheTaskItAwaits) {
    auto* n = tree.root().add<Node>("N");
    int stage = 0;
    n->start_task(waiting_parent(stage));
    run(1);
    EXPECT_EQ(stage, 1);
    n->queue_free();
    run(1);
    // A single step of 20 s goes past the child's 10 s wait. A child that was still alive would
    // set stage to 2, and its parent would then set it to 3.
    run(1, 20.0);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(tree.scheduler().pending(), 0u);
}

TEST_F(TimeTest, FirstOfOutlivesItsSignalAndMissesAnEmitBeforeTheWait) {
    // The signal dies while the task waits: the timeout still ends the wait.
    auto* n = tree.root().add<Node>("N");
    auto sig = std::make_unique<Signal<>>();
    std::vector<std::string> log;
    n->start_task(wait_then(log, *sig, 0.25));
    sig.reset();
    run(4);
    EXPECT_EQ(log, (std::vector<std::string> { "start", "timeout", "next frame" }));

    // An endless wait on a signal that died is dropped with its owner.
    auto* m = tree.root().add<Node>("M");
    auto gone = std::make_unique<Signal<>>();
    bool resumed = false;
    // The lambda captures nothing and takes its data as parameters. The lambda object dies at the
    // end of this statement, and captures would die with it, while parameters live in the
    // coroutine's own frame.
    m->start_task([](Signal<>& s, bool& flag) -> Task {
        co_await wait_for(s);
        flag = true;
    }(*gone, resumed));
    gone.reset();
    m->queue_free();
    run(2);
    EXPECT_FALSE(resumed);

    // A wait starts when it is awaited: an emit just before it is not seen.
    auto* k = tree.root().add<Node>("K");
    Signal<> early;
    std::vector<std::string> log2;
    early.connect([] {});
    k->start_task([](Signal<>& s, std::vector<std::string>& out) -> Task {
        s.emit();
        bool got = co_await first_of(s, seconds(0.2));
        out.push_back(got ? "signal" : "timeout");
    }(early, log2));
    run(3);
    EXPECT_EQ(log2, (std::vector<std::string> { "timeout" }));
}

TEST_F(TimeTest, SetParallelJoinsEveryTweenerUntilChainStartsTheNextStep) {
    auto* n = tree.root().add<Node>("N");
    std::vector<std::string> log;
    Tween& tw = n->create_tween();
    tw.set_parallel();
    tw.tween_interval(0.2);
    tw.tween_callback([&] { log.push_back("a@" + std::to_string(tree.frame())); });
    tw.tween_interval(0.4);
    // chain() opens a new step although parallel mode is still on, so the next tweener, d, joins
    // c. After set_parallel(false) the interval and e each get a step of their own.
    tw.chain().tween_callback([&] { log.push_back("c@" + std::to_string(tree.frame())); });
    tw.tween_callback([&] { log.push_back("d@" + std::to_string(tree.frame())); });
    tw.set_parallel(false);
    tw.tween_interval(0.1);
    tw.tween_callback([&] { log.push_back("e@" + std::to_string(tree.frame())); });
    run(8);
    // a runs with the first step; c and d together once its longest tweener (0.4 s) ends; e after 0.1 s more.
    EXPECT_EQ(log, (std::vector<std::string> { "a@1", "c@4", "d@4", "e@5" }));
}

TEST_F(TimeTest, TweenOfANodeOutsideTheTreeNeverRunsAndHoldsNothing) {
    Node loose("Loose");
    auto held = std::make_shared<int>(0);
    int calls = 0;
    // The callback holds a copy of the pointer, so the use count shows whether the callback still
    // exists: one for the test and one for the callback.
    loose.create_tween().tween_callback([held, &calls] { ++calls; });
    EXPECT_EQ(held.use_count(), 2);
    loose.create_tween(); // the next use empties the dead tween
    EXPECT_EQ(held.use_count(), 1);
    run(5);
    EXPECT_EQ(calls, 0);
}
