/*
 * Drives drag and drop and the scroll container with simulated mouse, wheel, key and touch events,
 * then checks what the controls received. Drag data passes from the source's callback through the
 * target's accept check to its drop callback, and the interface root signals how the drag ended.
 * The scroll tests share a fixture of 20 rows of 30 in a view 100 high, so the content is 600 high
 * and scrolling stops at 500.
 */
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "ui_test_kit.hpp"

#include <string>

using namespace engine;
using ui_test::UiFixture;

namespace {

using DragDropTest = UiFixture;

TEST_F(DragDropTest, DragDeliversTheDataToATargetThatAccepts) {
    auto* slot_a = add<ColorRect>(Color { 0.3f, 0.3f, 0.3f, 1 });
    slot_a->set_rect({ 50, 50, 40, 40 });
    auto* slot_b = add<ColorRect>(Color { 0.3f, 0.3f, 0.3f, 1 });
    slot_b->set_rect({ 200, 50, 40, 40 });
    auto* refuse = add<ColorRect>(Color { 0.3f, 0.3f, 0.3f, 1 });
    refuse->set_rect({ 300, 50, 40, 40 });
    frame();

    bool in_progress_during = false;
    slot_a->on_get_drag_data = [&](Vec2) -> std::any {
        auto preview = std::make_unique<ColorRect>(Color { 1, 1, 0, 0.7f });
        preview->set_size({ 32, 32 });
        preview->set_position({ -16, -16 });
        slot_a->set_drag_preview(std::move(preview));
        return std::string("potion:3");
    };
    // Asked while the drag is still under way, which is why the flag is read here. The pointer
    // form of any_cast gives null for another type, so a mismatch refuses the drop; the by-value
    // cast in on_drop_data would throw instead.
    slot_b->on_can_drop_data = [&](Vec2, const std::any& d) {
        in_progress_during = slot_b->is_drag_in_progress();
        return std::any_cast<std::string>(&d) != nullptr;
    };
    std::string dropped;
    slot_b->on_drop_data = [&](Vec2, const std::any& d) { dropped = std::any_cast<std::string>(d); };
    refuse->on_can_drop_data = [](Vec2, const std::any&) { return false; };
    std::vector<bool> ends;
    gui().drag_ended.connect([&](bool ok) { ends.push_back(ok); });

    EXPECT_FALSE(gui().is_drag_in_progress());
    drag(centre(slot_a), centre(slot_b));
    EXPECT_EQ(dropped, "potion:3");
    EXPECT_TRUE(in_progress_during);
    EXPECT_FALSE(gui().is_drag_in_progress());

    // Cleared so that the first drop cannot pass for a second one; the refusal itself shows as the
    // false in ends.
    dropped.clear();
    drag(centre(slot_a), centre(refuse));
    EXPECT_EQ(dropped, "");
    EXPECT_EQ(ends, (std::vector<bool> { true, false }));
}

TEST_F(DragDropTest, SmallMovesStayClicksAndEscapeCancels) {
    auto* b = add<Button>("Slot");
    b->set_rect({ 50, 50, 60, 40 });
    int pressed = 0;
    b->pressed.connect([&] { ++pressed; });
    b->on_get_drag_data = [](Vec2) -> std::any { return 7; };
    auto* target = add<ColorRect>();
    target->set_rect({ 300, 50, 40, 40 });
    int drops = 0;
    target->on_can_drop_data = [](Vec2, const std::any&) { return true; };
    target->on_drop_data = [&](Vec2, const std::any&) { ++drops; };
    frame();
    drag(centre(b), centre(b) + Vec2 { 2, 1 });
    EXPECT_EQ(pressed, 1) << "a jitter is still a click";
    // The button stays held through the Escape, so the later move and release over a willing
    // target must neither drop nor press.
    press(centre(b));
    move(centre(b) + Vec2 { 40, 0 }, 1);
    EXPECT_TRUE(gui().is_drag_in_progress());
    key(SDLK_ESCAPE);
    EXPECT_FALSE(gui().is_drag_in_progress());
    move(centre(target), 1);
    release(centre(target));
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(pressed, 1) << "a drag is not a click";
}

struct ScrollTest : UiFixture {
    ScrollTest() {
        scroll = add<ScrollContainer>();
        scroll->set_rect({ 10, 10, 200, 100 });
        box = scroll->add<VBoxContainer>();
        box->set_h_size_flags(SizeFlags::EXPAND_FILL);
        // With no gaps, row i spans y 30 * i to 30 * i + 30 of the content, and the tests' numbers
        // rest on that.
        box->set_separation(0);
        for (int i = 0; i < 20; ++i) {
            auto* b = box->add<Button>("Item " + std::to_string(i));
            b->set_custom_minimum_size({ 0, 30 });
            items.push_back(b);
        }
        frame();
    }
    ScrollContainer* scroll;
    VBoxContainer* box;
    std::vector<Button*> items;
};

TEST_F(ScrollTest, WheelScrollsAndStopsAtTheEnds) {
    EXPECT_EQ(scroll->max_scroll().y, 600 - 100);
    EXPECT_TRUE(scroll->v_bar_visible());
    EXPECT_FALSE(scroll->h_bar_visible());
    push(InputEvent::mouse_wheel(centre(scroll), { 0, -1 }));
    EXPECT_EQ(scroll->scroll_vertical(), scroll->wheel_step());
    EXPECT_EQ(box->rect().position.y, -scroll->wheel_step());
    // With the first notch this makes 31, enough to pass 500 when the step is above 16.2. The
    // offset must stop there, and one notch back must leave the end at once.
    for (int i = 0; i < 30; ++i)
        push(InputEvent::mouse_wheel(centre(scroll), { 0, -1 }));
    EXPECT_EQ(scroll->scroll_vertical(), 500);
    push(InputEvent::mouse_wheel(centre(scroll), { 0, 1 }));
    EXPECT_EQ(scroll->scroll_vertical(), 500 - scroll->wheel_step());
}

TEST_F(ScrollTest, ContentOutsideTheViewCannotBeClicked) {
    int pressed = 0;
    items[6]->pressed.connect([&] { ++pressed; });
    // Item 6 lies at y 180..210 of the content, below the view (10..110 on screen).
    click(at(scroll, { 50, 180 + 15 }));
    EXPECT_EQ(pressed, 0);
    // Scrolls just far enough: the row's bottom at 210 meets the view's bottom at 100, which gives
    // 110 and leaves the row at 70..100 of the view.
    scroll->ensure_control_visible(items[6]);
    frame();
    EXPECT_EQ(scroll->scroll_vertical(), 210 - 100);
    click(centre(items[6]));
    EXPECT_EQ(pressed, 1);
}

TEST_F(ScrollTest, DraggingTheBarScrolls) {
    Vec2 bar = at(scroll, { scroll->size().x - 3, 5 });
    // The bar stands for 600 of content in a view of 100, so moving 40 along it must scroll by far
    // more than 40.
    drag(bar, bar + Vec2 { 0, 40 });
    EXPECT_GT(scroll->scroll_vertical(), 100);
}

TEST_F(ScrollTest, LayoutFollowsContentChanges) {
    for (int i = 0; i < 10; ++i)
        items[size_t(i)]->hide();
    frame();
    EXPECT_EQ(scroll->max_scroll().y, 200);
    for (int i = 10; i < 20; ++i)
        items[size_t(i)]->hide();
    frame();
    EXPECT_EQ(scroll->max_scroll().y, 0);
    EXPECT_FALSE(scroll->v_bar_visible());
}

} // namespace

namespace {

TEST_F(ScrollTest, TouchDragOnAButtonScrollsInsteadOfPressing) {
    int pressed = 0;
    items[1]->pressed.connect([&] { ++pressed; });
    Vec2 from = centre(items[1]);
    push(InputEvent::touch(from, 0, true));
    // Four steps of 15 make 60. The finger starts at y 55 on screen and ends at -5, above the
    // view, and the scroll must still follow it in full.
    for (int i = 1; i <= 4; ++i)
        push(InputEvent::touch_drag(from - Vec2 { 0, 15.0f * float(i) }, { 0, -15 }, 0));
    push(InputEvent::touch(from - Vec2 { 0, 60 }, 0, false));
    EXPECT_EQ(pressed, 0);
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), 60);
    // A plain tap still presses.
    Vec2 tap = centre(items[4]);
    // After scrolling by 60, row 4 lies at 60..90 of the view, so the tap can reach it.
    int tapped = 0;
    items[4]->pressed.connect([&] { ++tapped; });
    push(InputEvent::touch(tap, 0, true));
    push(InputEvent::touch(tap, 0, false));
    EXPECT_EQ(tapped, 1);
}

} // namespace
