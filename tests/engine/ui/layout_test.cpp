/*
 * Checks where controls end up after layout: anchors and presets, box, grid, margin, centre and
 * panel containers, windows, and button minimum sizes. The usual path is to build a small tree in
 * the fixture's 800 by 600 viewport, run a frame so that layout happens, then compare rectangles.
 * A change made after that needs another frame before the new rectangles can be read. Rectangles
 * from rect() are relative to the parent, while global_rect() is used where the place in the
 * viewport matters. Expected values are worked out from sizes, margins and gaps, or read from the
 * theme where they depend on it.
 */
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/window.hpp"
#include "ui_test_kit.hpp"

using namespace engine;
using ui_test::UiFixture;

namespace {

using LayoutTest = UiFixture;

struct PresetCase {
    LayoutPreset preset;
    Rect2 expected; // for a 100x50 control in 800x600 with margin 10
};

// The margin is taken from the edges a preset touches: TopRight gives x = 800 - 10 - 100 = 690,
// and FullRect gives a width of 800 - 2*10 = 780. A centred axis ignores it: Center gives x = (800
// - 100) / 2 = 350 and y = (600 - 50) / 2 = 275.
TEST_F(LayoutTest, PresetsPlaceTheRectangle) {
    const PresetCase cases[] = {
        { LayoutPreset::TopLeft, { 10, 10, 100, 50 } },
        { LayoutPreset::TopRight, { 690, 10, 100, 50 } },
        { LayoutPreset::BottomLeft, { 10, 540, 100, 50 } },
        { LayoutPreset::BottomRight, { 690, 540, 100, 50 } },
        { LayoutPreset::Center, { 350, 275, 100, 50 } },
        { LayoutPreset::CenterTop, { 350, 10, 100, 50 } },
        { LayoutPreset::FullRect, { 10, 10, 780, 580 } },
        { LayoutPreset::TopWide, { 10, 10, 780, 50 } },
        { LayoutPreset::LeftWide, { 10, 10, 100, 580 } },
    };
    for (const auto& c : cases) {
        // A new control for each case, so no anchors or offsets carry over from the preset before.
        auto* r = add<ColorRect>();
        r->set_size({ 100, 50 });
        r->set_anchors_and_offsets_preset(c.preset, 10);
        frame();
        EXPECT_EQ(r->rect(), c.expected) << "preset " << int(c.preset);
        // The extra frame after queue_free gives the removal a chance to happen before the next
        // case adds its control.
        r->queue_free();
        frame();
    }
}

TEST_F(LayoutTest, AnchorsFollowTheViewportResize) {
    auto* full = add<ColorRect>();
    full->set_full_rect();
    auto* corner = full->add<ColorRect>();
    corner->set_size({ 40, 20 });
    // Relative to the parent, which fills the viewport: x = 800 - 5 - 40 = 755 and y = 600 - 5 -
    // 20 = 575.
    corner->set_anchors_and_offsets_preset(LayoutPreset::BottomRight, 5);
    frame();
    EXPECT_EQ(corner->rect(), Rect2(755, 575, 40, 20));
    // Nothing is set on either control again; the new place must come from the anchors alone. The
    // parent grows first and the corner keeps its 5 px: 1024 - 45 = 979 and 768 - 25 = 743.
    viewport().set_size({ 1024, 768 });
    frame();
    EXPECT_EQ(full->size(), Vec2(1024, 768));
    EXPECT_EQ(corner->rect(), Rect2(979, 743, 40, 20));
}

TEST_F(LayoutTest, MinimumSizeGrowsByDirection) {
    auto* c = add<ColorRect>();
    // The order matters: the preset is applied before the control has its minimum size. The later
    // growth must spread evenly around the centre at 400, 300, giving 300, 250; growing only right
    // and down would leave the corner at 400, 300.
    c->set_anchors_and_offsets_preset(LayoutPreset::Center);
    c->set_custom_minimum_size({ 200, 100 });
    frame();
    EXPECT_EQ(c->rect(), Rect2(300, 250, 200, 100));
}

TEST_F(LayoutTest, BoxSharesRoomByExpandAndRatio) {
    auto* box = add<HBoxContainer>();
    box->set_separation(10);
    box->set_size({ 330, 40 });
    auto* fixed = box->add<ColorRect>();
    fixed->set_custom_minimum_size({ 50, 10 });
    auto* a = box->add<ColorRect>();
    a->set_h_size_flags(SizeFlags::EXPAND_FILL);
    auto* b = box->add<ColorRect>();
    b->set_h_size_flags(SizeFlags::EXPAND_FILL);
    b->set_stretch_ratio(3);
    frame();
    // 330 - 50 - 2*10 = 260 shared 1:3
    EXPECT_EQ(fixed->rect(), Rect2(0, 0, 50, 40));
    // After the fixed child and one gap, x = 50 + 10 = 60, and the width is 260 / 4 = 65. The next
    // child starts at 60 + 65 + 10 = 135 and gets the other 195. All three fill the box's height
    // of 40, although the fixed one asks for only 10.
    EXPECT_EQ(a->rect(), Rect2(60, 0, 65, 40));
    EXPECT_EQ(b->rect(), Rect2(135, 0, 195, 40));
    // Its gap goes with it: 330 - 50 - 10 = 270 is left for the one expanding child.
    b->hide();
    frame();
    EXPECT_EQ(a->rect(), Rect2(60, 0, 270, 40)) << "a hidden child takes no room";
}

TEST_F(LayoutTest, BoxAlignmentAndShrinkFlags) {
    auto* box = add<VBoxContainer>();
    box->set_size({ 100, 200 });
    box->set_alignment(BoxAlignment::Center);
    box->set_separation(0);
    auto* c = box->add<ColorRect>();
    c->set_custom_minimum_size({ 40, 20 });
    c->set_h_size_flags(SizeFlags::SHRINK_CENTER);
    auto* e = box->add<ColorRect>();
    e->set_custom_minimum_size({ 10, 20 });
    e->set_h_size_flags(SizeFlags::SHRINK_END);
    frame();
    // The two children take 40 of the 200 px height, so centring starts them at y = 80 and 100.
    // Across the box, SHRINK_CENTER gives (100 - 40) / 2 = 30 and SHRINK_END gives 100 - 10 = 90.
    EXPECT_EQ(c->rect(), Rect2(30, 80, 40, 20));
    EXPECT_EQ(e->rect(), Rect2(90, 100, 10, 20));
    // Along the box the heights add up, 20 + 20; across it the widest child counts, 40 and not 50.
    EXPECT_EQ(box->combined_minimum_size(), Vec2(40, 40));
}

TEST_F(LayoutTest, GridColumnsAndGaps) {
    auto* g = add<GridContainer>();
    g->set_columns(3);
    g->set_separation(2, 4);
    // Five cells in three columns leave the last row short. The widths are 10, 11, 12 and then 13,
    // 14, so the columns become 13, 14 and 12 wide.
    for (int i = 0; i < 5; ++i)
        g->add<ColorRect>()->set_custom_minimum_size({ 10.0f + float(i), 8 });
    frame();
    // Two column gaps of 2 make the last 4 of the width, and one row gap of 4 the last 4 of the
    // height.
    EXPECT_EQ(g->combined_minimum_size(), Vec2(13 + 14 + 12 + 4, 8 + 8 + 4));
    // Children count from zero, so this is the second cell of the second row: x = 13 + 2 and y = 8
    // + 4.
    auto* fifth = static_cast<Control*>(g->child(4));
    EXPECT_EQ(fifth->rect(), Rect2(13 + 2, 12, 14, 8));
}

TEST_F(LayoutTest, MarginCenterAndPanelNest) {
    auto* panel = add<PanelContainer>();
    panel->set_full_rect();
    auto* margin = panel->add<MarginContainer>();
    margin->set_margins(10, 20, 30, 40);
    auto* centre = margin->add<CenterContainer>();
    auto* leaf = centre->add<ColorRect>();
    leaf->set_custom_minimum_size({ 100, 60 });
    frame();
    // The panel's inner margins are read from the theme, so the test holds when the theme's
    // numbers change.
    const StyleBox* sb = panel->theme_stylebox("panel");
    ASSERT_NE(sb, nullptr);
    const float l = sb->content_margin(Side::Left), t = sb->content_margin(Side::Top);
    EXPECT_EQ(margin->rect().position, Vec2(l, t));
    EXPECT_EQ(centre->rect().position, Vec2(10, 20));
    Vec2 room = centre->size();
    // The centred position is rounded down to whole pixels: 101 px of room around a 100 px leaf
    // puts it at 0, not 0.5.
    EXPECT_EQ(leaf->rect(), Rect2(std::floor((room.x - 100) / 2), std::floor((room.y - 60) / 2), 100, 60));
}

TEST_F(LayoutTest, LabelTextChangeRelaysOutTheBox) {
    auto* box = add<HBoxContainer>();
    auto* label = box->add<Label>("a");
    auto* after = box->add<ColorRect>();
    after->set_custom_minimum_size({ 5, 5 });
    frame();
    float x0 = after->rect().position.x;
    label->set_text("a much longer text than before");
    frame();
    // Text width depends on the font, so the test asks only for a clear shift of more than 50 px,
    // not an exact place.
    EXPECT_GT(after->rect().position.x, x0 + 50);
}

TEST_F(LayoutTest, WindowContentSitsBelowTitleAndResizes) {
    auto* w = add<Window>("Janela");
    auto* box = w->add<VBoxContainer>();
    auto* body = box->add<ColorRect>();
    // The body takes the spare height, which is what pushes the button to the bottom edge.
    body->set_v_size_flags(SizeFlags::EXPAND_FILL);
    auto* bottom = box->add<Button>("OK");
    w->popup_centered({ 300, 200 });
    frame();
    EXPECT_EQ(w->size(), Vec2(300, 200));
    // Centred in the viewport: (800 - 300) / 2 = 250 and (600 - 200) / 2 = 200.
    EXPECT_EQ(w->global_rect().position, Vec2(250, 200));
    Rect2 content = w->content_rect();
    EXPECT_GE(content.position.y, float(w->theme_constant("title_height")));
    EXPECT_EQ(box->rect(), content);
    // The button's rectangle is relative to the box, which starts at the content's corner, so its
    // end is compared with the content's height and not with the content's end.
    EXPECT_FLOAT_EQ(bottom->rect().end().y, content.size.y);
    w->set_size({ 400, 300 });
    frame();
    EXPECT_EQ(box->size(), w->content_rect().size);
    EXPECT_FLOAT_EQ(bottom->rect().end().y, w->content_rect().size.y);
    EXPECT_GT(body->size().y, 150);
}

} // namespace

TEST_F(LayoutTest, AnExpandedIconBesideATextKeepsItsRoomAndAloneTakesNone) {
    const TextureRef icon = texture_from_image(Image(16, 16, Color(1, 1, 1)));
    // The same text without an icon, as the baseline: what the labelled button needs beyond this
    // is the icon's share.
    auto* plain = add<Button>("Escudos");
    auto* labelled = add<Button>("Escudos");
    labelled->set_icon(icon);
    labelled->set_expand_icon(true);
    labelled->set_custom_minimum_size({ 0, 30 });
    auto* bare = add<Button>();
    bare->set_icon(icon);
    bare->set_expand_icon(true);
    // The icon is drawn at the content's height (the 30 px less the style's margins), so the
    // minimum keeps that square and the separation beside the text.
    const StyleBox* sb = labelled->theme_stylebox("normal");
    const float content = 30.0f - (sb ? sb->minimum_size().y : 0.0f);
    EXPECT_GE(labelled->get_minimum_size().x, plain->get_minimum_size().x + content);
    // With neither text nor a custom minimum, an expanding icon asks for no room, so only the
    // style's own width is left, rounded up to a whole pixel.
    EXPECT_EQ(bare->get_minimum_size().x, sb ? std::ceil(sb->minimum_size().x) : 0.0f);
}
