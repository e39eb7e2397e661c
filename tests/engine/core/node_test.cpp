/*
 * Drives a SceneTree and its nodes from outside and checks the order of lifecycle calls, lookup,
 * input, and changes made to the tree from within its own callbacks. Probe nodes append their
 * callbacks to the shared g_log, so a test acts on the tree and then compares the log with the
 * expected sequence. Effects that wait for the end of a frame, such as queue_free, change_scene
 * and call_deferred, show up after tree.step, so those tests check the state on both sides of that
 * call. Raw pointers returned by add stay usable only as long as the tree, or a detached
 * unique_ptr, holds the node.
 */
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// A global, because probes also write to it from their destructors, which can run after the test
// body has ended.
std::vector<std::string> g_log;

// Frames are counted, not logged, so a test can step the tree without filling g_log with process
// lines.
struct Probe : Node {
    explicit Probe(std::string n)
        : Node(std::move(n)) {}
    // name() still works here because the Node base is destroyed after this body.
    ~Probe() override { g_log.push_back("free " + name()); }
    void enter_tree() override { g_log.push_back("enter " + name()); }
    void ready() override { g_log.push_back("ready " + name()); }
    void exit_tree() override { g_log.push_back("exit " + name()); }
    void process(double) override { ++processed; }
    void input(InputEvent& e) override {
        g_log.push_back("input " + name());
        if (eat_input) e.handled = true;
    }
    void unhandled_input(InputEvent&) override { g_log.push_back("unhandled " + name()); }
    int processed = 0;
    bool eat_input = false;
};

struct NodeTest : ::testing::Test {
    // Probes still in the tree when a test ends log "free" while its fixture is destroyed, so the
    // leftovers must go before the next test compares the log.
    void SetUp() override { g_log.clear(); }
    SceneTree tree;
};

} // namespace

TEST_F(NodeTest, EnterIsParentFirstAndReadyChildrenFirstOnce) {
    // The subtree is built while detached, so nothing is logged until the whole of it enters the
    // tree in one call.
    auto parent = std::make_unique<Probe>("P");
    parent->add<Probe>("C1");
    parent->add<Probe>("C2");
    tree.root().add_child(std::move(parent));
    // Ready waits until the whole subtree has entered: "ready C1" comes after "enter C2", and P is
    // ready last, when its children already are.
    EXPECT_EQ(g_log, (std::vector<std::string> { "enter P", "enter C1", "enter C2", "ready C1", "ready C2",
                                                 "ready P" }));

    g_log.clear();
    Node* p = tree.root().find_child("P");
    // remove_child hands ownership back. Holding the result keeps the nodes alive, so the log
    // shows exits but no "free" lines.
    auto detached = tree.root().remove_child(p);
    // Exit is the exact reverse of enter, so a child leaves while its parent is still in the tree.
    EXPECT_EQ(g_log, (std::vector<std::string> { "exit C2", "exit C1", "exit P" }));
    g_log.clear();
    tree.root().add_child(std::move(detached));
    // Re-entering calls enter again but never ready a second time.
    EXPECT_EQ(g_log, (std::vector<std::string> { "enter P", "enter C1", "enter C2" }));
}

TEST_F(NodeTest, AChildAddedInItsParentsEnterEntersOnce) {
    struct Builder : Probe {
        using Probe::Probe;
        void enter_tree() override {
            Probe::enter_tree();
            // The child is added while B is itself entering, so both add and B's own walk over its
            // children could enter it. The log must show one "enter Built".
            if (!built) add<Probe>("Built");
            built = true;
        }
        bool built = false;
    };
    tree.root().add<Builder>("B");
    EXPECT_EQ(g_log, (std::vector<std::string> { "enter B", "enter Built", "ready Built", "ready B" }));
}

TEST_F(NodeTest, FindByNamePathAndRecursively) {
    auto* game = tree.root().add<Node>("Game");
    auto* world = game->add<Node>("World");
    auto* objects = world->add<Node>("Objects");
    world->add<Node>("Entities")->add<Node>("Player");

    EXPECT_EQ(game->get_node("World/Objects"), objects);
    // From Objects the path goes up to World, then down through Entities to Player.
    EXPECT_EQ(objects->get_node("../Entities/Player"), world->find_child("Player", true));
    // A leading slash starts at the top of the tree, and the root's own name is the first segment.
    EXPECT_EQ(objects->get_node("/root/Game/World"), world);
    // Without the second argument only direct children are searched, and Player sits three levels
    // below Game.
    EXPECT_EQ(game->find_child("Player"), nullptr);
    EXPECT_NE(game->find_child("Player", true), nullptr);
    // A missing segment ends the lookup with null, even though Objects does exist under World.
    EXPECT_EQ(game->get_node("World/Missing/Objects"), nullptr);
    EXPECT_EQ(objects->path(), "/root/Game/World/Objects");
}

TEST_F(NodeTest, QueueFreeFromOwnHandlerFreesAtEndOfFrameAndRefsExpire) {
    auto* n = tree.root().add<Probe>("Win");
    NodeRef<Probe> ref(n);
    Signal<> clicked;
    // The node owns the connection whose handler queues it for deletion. The queueing only marks
    // it, so the handler is not running on a destroyed node.
    clicked.connect(*n, [n] { n->queue_free(); });
    clicked.emit();
    EXPECT_TRUE(ref.valid()); // still alive until the frame ends
    EXPECT_TRUE(ref->is_queued_for_deletion());
    tree.step(0.016);
    EXPECT_FALSE(ref.valid());
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(tree.root().find_child("Win"), nullptr);
    EXPECT_EQ(g_log.back(), "free Win");
}

TEST_F(NodeTest, NodeRemovedDuringProcessIsSkipped) {
    struct Remover : Node {
        Node* target = nullptr;
        void process(double) override {
            // reset() destroys the node in the middle of the frame, without waiting for its end.
            // Remover was added before Victim, so Victim's turn in this step is still to come.
            if (target) target->parent()->remove_child(target).reset();
            // The pointer dangles after the removal, so it is cleared before a later frame could
            // use it.
            target = nullptr;
        }
    };
    auto* r = tree.root().add<Remover>();
    auto* victim = tree.root().add<Probe>("Victim");
    r->target = victim;
    tree.step(0.016); // must not touch the freed victim
    EXPECT_EQ(tree.root().find_child("Victim"), nullptr);
}

TEST_F(NodeTest, GroupsInTreeOrder) {
    auto* a = tree.root().add<Node>("A");
    auto* b = a->add<Node>("B");
    auto* c = tree.root().add<Node>("C");
    c->add_to_group("shop_ui");
    b->add_to_group("shop_ui");
    a->add_to_group("other");
    // C joined the group before B, yet B comes first: the result follows the tree (A, B, C), not
    // the order of joining.
    EXPECT_EQ(tree.nodes_in_group("shop_ui"), (std::vector<Node*> { b, c }));
    b->remove_from_group("shop_ui");
    EXPECT_EQ(tree.first_node_in_group("shop_ui"), c);
}

TEST_F(NodeTest, InputGoesLastChildFirstThenUnhandled) {
    auto* a = tree.root().add<Probe>("A");
    auto* b = tree.root().add<Probe>("B");
    (void)a;
    g_log.clear();
    bool gui_saw = false;
    tree.set_gui_handler([&](InputEvent&) {
        gui_saw = true;
        // Returning false leaves the event unhandled, so the unhandled pass still takes place.
        return false;
    });
    auto e = InputEvent::key(13, true);
    tree.push_input(e);
    EXPECT_TRUE(gui_saw);
    // Both passes visit the later sibling first.
    EXPECT_EQ(g_log, (std::vector<std::string> { "input B", "input A", "unhandled B", "unhandled A" }));

    g_log.clear();
    gui_saw = false;
    b->eat_input = true;
    auto e2 = InputEvent::key(13, true);
    tree.push_input(e2);
    // Once B marks the event handled, A, the GUI handler and the unhandled pass are all skipped.
    EXPECT_FALSE(gui_saw);
    EXPECT_EQ(g_log, (std::vector<std::string> { "input B" }));
}

TEST_F(NodeTest, ChangeSceneHappensAtEndOfFrameAndMetaSurvives) {
    tree.set_current_scene(std::make_unique<Probe>("Menu"));
    tree.set_meta("net_username", "ana");
    g_log.clear();
    tree.change_scene(std::make_unique<Probe>("Game"));
    // change_scene only stores the request; Menu stays current until the step ends.
    EXPECT_EQ(tree.current_scene()->name(), "Menu");
    tree.step(0.016);
    EXPECT_EQ(tree.current_scene()->name(), "Game");
    EXPECT_EQ(rec::as_s(tree.get_meta("net_username")), "ana");
    // The old scene has left and been freed before the new one enters, so the two are never in the
    // tree together.
    EXPECT_EQ(g_log, (std::vector<std::string> { "exit Menu", "free Menu", "enter Game", "ready Game" }));
}

TEST_F(NodeTest, DeferredCallsRunAfterProcessAndSkipDeadOwners) {
    std::vector<std::string> order;
    struct P : Node {
        std::vector<std::string>* order;
        void process(double) override { order->push_back("process"); }
    };
    auto* p = tree.root().add<P>();
    p->order = &order;
    auto* doomed = tree.root().add<Node>("Doomed");
    tree.call_deferred([&] {
        order.push_back("deferred");
        // Queued while the deferred calls are being run, this one still runs in the same step.
        tree.call_deferred([&] { order.push_back("deferred again"); });
    });
    // Doomed is the owner of this call. It is freed before the step, so the call is dropped.
    tree.call_deferred(*doomed, [&] { order.push_back("never"); });
    tree.root().remove_child(doomed).reset();
    tree.step(0.016);
    EXPECT_EQ(order, (std::vector<std::string> { "process", "deferred", "deferred again" }));
}

TEST_F(NodeTest, PausedSubtreeIsNotProcessed) {
    auto* a = tree.root().add<Probe>("A");
    auto* b = a->add<Probe>("B");
    tree.step(0.1);
    a->set_paused(true);
    tree.step(0.1);
    // Both counts come from the first step. B was never paused itself; it stops because its parent
    // is.
    EXPECT_EQ(a->processed, 1);
    EXPECT_EQ(b->processed, 1);
    EXPECT_TRUE(b->is_paused());
}

namespace {

// Exit handlers that change the parent's child list while a removal is under way.
struct ExitChanger : Node {
    enum class Does { AddSibling, RemoveSiblings, AddChild } does;
    explicit ExitChanger(Does d)
        : Node("Changer")
        , does(d) {}
    // The parent link must still be set while this runs, since two of the cases reach the child
    // list through it.
    void exit_tree() override {
        Node* p = parent();
        switch (does) {
        case Does::AddSibling:
            // Eight additions, so a position in the child list taken before this handler ran may
            // no longer be right.
            for (int i = 0; i < 8; ++i)
                p->add<Node>("Late" + std::to_string(i));
            break;
        case Does::RemoveSiblings:
            // Taking child 0 until one is left works only if the changer is the last child;
            // otherwise it would remove and free itself.
            while (p->child_count() > 1)
                p->remove_child(p->child(0)).reset();
            break;
        case Does::AddChild:
            // This node still counts as inside the tree here, so the new child enters and becomes
            // ready at once and must then be taken out again.
            added = add<Probe>("Added");
            break;
        }
    }
    Node* added = nullptr;
};

} // namespace

TEST_F(NodeTest, ExitHandlersMayChangeTheChildListDuringARemoval) {
    // Removing the changer itself: its exit handler grows the parent's list under the removal.
    auto* p = tree.root().add<Node>("P");
    p->add<Node>("A");
    auto* changer = p->add<ExitChanger>(ExitChanger::Does::AddSibling);
    auto out = p->remove_child(changer);
    EXPECT_EQ(out.get(), changer);
    EXPECT_EQ(changer->parent(), nullptr);
    // A and Late0 to Late7 make nine; the changer itself is gone.
    EXPECT_EQ(p->child_count(), 9u);
    EXPECT_EQ(p->find_child("Changer"), nullptr);

    // Removing the grandparent: the changer, last to leave, removes the siblings not yet visited.
    auto* g = tree.root().add<Node>("G");
    auto* q = g->add<Node>("Q");
    q->add<Probe>("S1");
    q->add<Probe>("S2");
    // Exits run from the last child back, so the changer goes first, while S1 and S2 are still
    // waiting for their turn.
    q->add<ExitChanger>(ExitChanger::Does::RemoveSiblings);
    auto detached = tree.root().remove_child(g);
    ASSERT_TRUE(detached);
    EXPECT_FALSE(q->is_inside_tree());
    EXPECT_EQ(q->child_count(), 1u);

    // A child added by an exit handler leaves the tree with its parent.
    auto* adder = tree.root().add<ExitChanger>(ExitChanger::Does::AddChild);
    g_log.clear();
    auto gone = tree.root().remove_child(adder);
    ASSERT_NE(adder->added, nullptr);
    EXPECT_FALSE(adder->added->is_inside_tree());
    EXPECT_EQ(adder->added->tree(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string> { "enter Added", "ready Added", "exit Added" }));
}

TEST_F(NodeTest, ChangeSceneTwiceInOneFrameKeepsTheLastAndFreesTheRest) {
    struct Switcher : Probe {
        using Probe::Probe;
        void process(double) override {
            if (name() != "Old") return;
            tree()->change_scene(std::make_unique<Probe>("First"));
            // The second request replaces the first, which is freed on the spot without ever
            // entering the tree.
            tree()->change_scene(std::make_unique<Probe>("Second"));
        }
    };
    tree.set_current_scene(std::make_unique<Switcher>("Old"));
    g_log.clear();
    tree.step(0.016);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "Second");
    EXPECT_EQ(tree.root().child_count(), 1u);
    // "free First" comes before "exit Old" because First is dropped during process, while Old
    // leaves at the end of the frame.
    EXPECT_EQ(g_log, (std::vector<std::string> { "free First", "exit Old", "free Old", "enter Second",
                                                 "ready Second" }));

    // Freeing the current scene leaves the tree without one.
    tree.current_scene()->queue_free();
    // The current scene must read as null afterwards, not point at the freed node.
    tree.step(0.016);
    EXPECT_EQ(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.root().child_count(), 0u);
}

TEST_F(NodeTest, QueueFreeOutsideTheTreeWaitsForTheTreeAndReparentInProcessKeepsTheNode) {
    auto outside = std::make_unique<Probe>("Outside");
    outside->queue_free();
    tree.step(0.016); // not in a tree: nothing frees it
    EXPECT_TRUE(outside->is_queued_for_deletion());
    NodeRef<Probe> ref(outside.get());
    // The deletion mark set while detached comes along into the tree and takes effect at the end
    // of the next step.
    tree.root().add_child(std::move(outside));
    EXPECT_TRUE(ref.valid());
    tree.step(0.016);
    EXPECT_FALSE(ref.valid());

    struct Mover : Probe {
        using Probe::Probe;
        Node* to = nullptr;
        void process(double d) override {
            Probe::process(d);
            // The exchange clears the target before the move, so the node moves once and not in
            // every frame.
            if (Node* target = std::exchange(to, nullptr)) reparent(target);
        }
    };
    auto* a = tree.root().add<Node>("A");
    auto* b = tree.root().add<Node>("B");
    auto* m = a->add<Mover>("M");
    auto* kid = m->add<Probe>("Kid");
    // B comes after A, so the move puts M and Kid in a part of the tree that the walk has yet to
    // reach.
    m->to = b;
    tree.step(0.016);
    EXPECT_EQ(m->parent(), b);
    EXPECT_EQ(m->processed, 1);
    EXPECT_EQ(kid->processed, 1); // once, although it moved during the walk
    EXPECT_TRUE(kid->is_inside_tree());
}
