// World text and interface text take one alignment type: one file can hold both.

#include "engine/render/label_2d.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_types.hpp"

#include <gtest/gtest.h>

using namespace engine;

TEST(Alignment, WorldAndInterfaceTextShareItAndWorldTextFillsAsLeft) {
    Label2D world;
    world.set_text("Lobo");
    Label ui("Lobo");
    const HAlign a = HAlign::Right;
    world.set_h_align(a);
    ui.set_horizontal_alignment(a);
    EXPECT_EQ(world.h_align(), ui.horizontal_alignment());
    // Taken while Right is still set: the text then ends at the node's origin, so x is minus the
    // width, as the last check expects.
    const Rect2 right = world.get_rect();
    world.set_h_align(HAlign::Left);
    world.set_v_align(VAlign::Top);
    const Rect2 left = world.get_rect();
    // Fill on both axes must give the very rectangle that Left with Top gave.
    world.set_h_align(HAlign::Fill);
    world.set_v_align(VAlign::Fill);
    EXPECT_EQ(world.get_rect(), left);
    EXPECT_EQ(right.position.x, -right.size.x);
}
