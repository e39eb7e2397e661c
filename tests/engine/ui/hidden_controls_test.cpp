// A large interface where most controls are hidden: what is hidden is neither laid out nor
// hit-tested, controls coming and going leave the other controls' theme look-ups alone, and
// the interface's state belongs to its tree.

#include "engine/render/node_2d.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/window.hpp"
#include "ui_test_kit.hpp"

using namespace engine;
using ui_test::UiFixture;

namespace {

// Counts the work the interface does on it.
struct Counted : Control {
    using Control::Control;
    mutable int hit_tests = 0;
    int layouts = 0;
    bool has_point(Vec2 local) const override {
        ++hit_tests;
        return Control::has_point(local);
    }

protected:
    void layout_children() override {
        ++layouts;
        Control::layout_children();
    }
};

using HiddenControls = UiFixture;

} // namespace

TEST_F(HiddenControls, HiddenSubtreesAreNeitherLaidOutNorHitTestedUntilShown) {
    auto* shown = add<Counted>("Shown");
    shown->set_full_rect();
    auto* window = add<Window>("Loja");
    window->popup({ { 100, 100 }, { 300, 200 } });
    auto* inside = window->add<Counted>("Inside");
    auto* deep = inside->add<Counted>("Deep");
    deep->set_full_rect();
    frame();
    window->hide();
    frame();
    const int shown_layouts = shown->layouts, inside_layouts = inside->layouts, deep_layouts = deep->layouts;

    // A resize lays out everything shown, and a change inside the hidden window waits.
    viewport().set_size({ 1024, 700 });
    deep->set_custom_minimum_size({ 40, 40 });
    frame();
    EXPECT_GT(shown->layouts, shown_layouts);
    EXPECT_EQ(inside->layouts, inside_layouts);
    EXPECT_EQ(deep->layouts, deep_layouts);

    // The pointer over the hidden window reaches what is below without testing its controls.
    inside->hit_tests = deep->hit_tests = 0;
    EXPECT_TRUE(click({ 200, 180 }));
    EXPECT_EQ(inside->hit_tests, 0);
    EXPECT_EQ(deep->hit_tests, 0);
    EXPECT_GT(shown->hit_tests, 0);

    // Shown again, it is laid out for the new size before it is drawn or hit.
    window->show();
    frame();
    EXPECT_GT(deep->layouts, deep_layouts);
    EXPECT_EQ(deep->size(), inside->size());
    EXPECT_EQ(gui().control_at({ 200, 180 }), deep);
}

TEST_F(HiddenControls, TheWorldIsNotSearchedForControls) {
    // A crowd of world nodes with no control among them, and one panel over them.
    auto* world = tree.root().add<Node2D>("World");
    for (int i = 0; i < 300; ++i)
        world->add<Node2D>("Monster" + std::to_string(i))->add<Node2D>("Nameplate");
    auto* panel = add<Counted>("Panel");
    panel->set_rect({ { 10, 10 }, { 50, 50 } });
    frame();
    EXPECT_EQ(world->control_count(), 0u);
    EXPECT_EQ(layer->control_count(), 1u);
    EXPECT_EQ(gui().control_at({ 20, 20 }), panel);
    EXPECT_EQ(gui().control_at({ 200, 200 }), nullptr);
    // Controls leaving and joining keep the counts.
    auto* holder = world->add<Node2D>("Holder");
    holder->add<Button>("Usar");
    holder->add<Label>("Texto");
    EXPECT_EQ(world->control_count(), 2u);
    world->remove_child(holder).reset();
    EXPECT_EQ(world->control_count(), 0u);
    EXPECT_EQ(tree.root().control_count(), 1u);
}

TEST_F(HiddenControls, ControlsComingAndGoingKeepTheThemeGenerationAndOverridesStayLocal) {
    auto* box = add<VBoxContainer>();
    auto* kept = box->add<Label>("Ouro: 12");
    frame();
    const uint64_t gen = Theme::generation();
    const Color plain = kept->theme_color("font_color");
    for (int i = 0; i < 50; ++i) {
        auto* l = box->add<Label>("-" + std::to_string(i));
        l->add_theme_color_override("font_color", Color(1, 0, 0));
        EXPECT_EQ(l->theme_color("font_color"), Color(1, 0, 0));
        l->queue_free();
    }
    frame();
    EXPECT_EQ(Theme::generation(), gen);
    EXPECT_EQ(kept->theme_color("font_color"), plain);

    // Moved under a panel with its own theme, a control takes that theme's look.
    auto themed = std::make_shared<Theme>();
    themed->set_color("Label", "font_color", Color(0, 1, 0));
    auto* panel = add<Panel>();
    panel->set_theme(themed);
    kept->reparent(panel);
    EXPECT_EQ(kept->theme_color("font_color"), Color(0, 1, 0));
    kept->reparent(box);
    EXPECT_EQ(kept->theme_color("font_color"), plain);
}

TEST(GuiRootOwnership, TheInterfaceStateGoesWithItsTree) {
    auto first = std::make_unique<SceneTree>();
    first->root().add<Button>("Ok");
    GuiRoot* gui = GuiRoot::find(first.get());
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(&GuiRoot::of(*first), gui);
    first.reset();
    // A new tree, wherever it is made, starts without one.
    auto second = std::make_unique<SceneTree>();
    EXPECT_EQ(GuiRoot::find(second.get()), nullptr);
    second->root().add<Label>("Olá");
    EXPECT_NE(GuiRoot::find(second.get()), nullptr);
}

TEST_F(HiddenControls, WhatChangedWhileHiddenIsInPlaceWhenShown) {
    auto* window = add<Window>("Status");
    window->popup({ { 50, 50 }, { 300, 300 } }); // larger than its content: its size holds
    auto* box = window->add<VBoxContainer>();
    auto* first = box->add<Label>("Uma linha");
    auto* second = box->add<Label>("Embaixo");
    frame();
    window->hide();
    frame();
    first->set_text("Uma linha\nduas\ntrês");
    frame();
    window->show();
    frame();
    EXPECT_GE(second->position().y, first->position().y + first->size().y);
    EXPECT_GE(first->size().y, first->combined_minimum_size().y);
}
