/*
 * Drives real widgets through the whole input path and checks the signals and state that result. A
 * test adds widgets to the fixture's canvas layer, steps a frame so that layout is settled, and
 * only then turns widget rects into window pixels for its clicks and drags; points taken before
 * that frame could miss. Each input helper steps a frame of its own, so its effects can be checked
 * on the next line. Signal handlers write into locals of the test body, which the expectations
 * then read. The viewport is global and some tests rescale it; the fixture's constructor resets it
 * before the next test.
 */
#include "engine/ui/check_box.hpp"
#include "engine/ui/color_picker.hpp"
#include "engine/ui/color_picker_button.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/spin_box.hpp"
#include "engine/ui/tab_bar.hpp"
#include "engine/ui/tab_container.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/window.hpp"
#include "ui_test_kit.hpp"

#include <algorithm>
#include <cmath>

using namespace engine;
using ui_test::UiFixture;
using ui_test::WorldProbe;

namespace {

using WidgetsTest = UiFixture;

// Item indices count the separator: 0 is "Usar" (id 10), 1 the separator, 2 "Largar" (id 20), 3
// "Vender" (id 30, disabled). The tests address rows by these indices while id_pressed carries the
// ids, so a row added in the middle shifts the numbers they use.
PopupMenu* make_menu(WidgetsTest& t) {
    auto* m = t.add<PopupMenu>();
    m->add_item("Usar", 10);
    m->add_separator();
    m->add_item("Largar", 20);
    m->add_item("Vender", 30);
    // Takes the index 3, not the id 30.
    m->set_item_disabled(3, true);
    return m;
}

TEST_F(WidgetsTest, PopupMenuPicksAnItemAndCloses) {
    auto* m = make_menu(*this);
    std::vector<int> ids;
    m->id_pressed.connect([&](int id) { ids.push_back(id); });
    m->popup({ 100, 100 });
    frame();
    EXPECT_TRUE(m->is_open());
    EXPECT_TRUE(gui().has_popup());
    // The two clicks that must do nothing come first, because a successful pick closes the menu
    // and would leave them no row to hit.
    click(at(m, m->item_rect(3).center()));
    EXPECT_TRUE(m->is_open()) << "a disabled item does nothing";
    click(at(m, m->item_rect(1).center()));
    EXPECT_TRUE(m->is_open()) << "a separator does nothing";
    click(at(m, m->item_rect(2).center()));
    // One entry proves two things: the signal carries the id of row 2, and the earlier clicks on
    // rows 3 and 1 emitted nothing.
    EXPECT_EQ(ids, std::vector<int> { 20 });
    EXPECT_FALSE(m->is_open());
}

TEST_F(WidgetsTest, PopupClosesOnOutsideClickAndEscapeWithoutLeaking) {
    // The probe hangs from the root, not from the interface layer, and counts only presses that
    // arrive as unhandled input. A count of zero therefore means that the interface consumed the
    // event.
    auto* world = tree.root().add<WorldProbe>("World");
    auto* m = make_menu(*this);
    int hidden = 0;
    m->popup_hide.connect([&] { ++hidden; });
    m->popup({ 100, 100 });
    frame();
    click({ 600, 500 });
    EXPECT_FALSE(m->is_open());
    // click() sends a press and a release; a count of exactly 1 shows that the pair hides the menu
    // once.
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(world->presses, 0) << "the closing click goes nowhere else";
    // The same menu opens again, so closing must hide it and not destroy it.
    m->popup({ 100, 100 });
    frame();
    key(SDLK_ESCAPE);
    EXPECT_FALSE(m->is_open());
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(world->keys, 0);
}

TEST_F(WidgetsTest, PopupStaysOnScreen) {
    auto* m = make_menu(*this);
    // Only 10 pixels are left to the right and below this point, so the menu has to shift left and
    // up to fit in 800 x 600.
    m->popup({ 790, 590 });
    frame();
    Rect2 r = m->global_rect();
    EXPECT_LE(r.end().x, 800);
    EXPECT_LE(r.end().y, 600);
    EXPECT_GE(r.position.x, 0);
}

TEST_F(WidgetsTest, PopupMenuKeyboard) {
    auto* m = make_menu(*this);
    int id = -1;
    m->id_pressed.connect([&](int v) { id = v; });
    m->popup({ 100, 100 });
    frame();
    // Nothing is hovered at first: one Down lands on row 0, the next passes over row 1 and lands
    // on row 2.
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    EXPECT_EQ(m->hovered_item(), 2) << "the separator is skipped";
    key(SDLK_DOWN);
    EXPECT_EQ(m->hovered_item(), 0) << "the disabled item is skipped and the list wraps";
    // Return picks the hovered row 0, hence id 10 below.
    key(SDLK_RETURN);
    EXPECT_EQ(id, 10);
}

TEST_F(WidgetsTest, OptionButtonChoosesThroughItsMenu) {
    auto* o = add<OptionButton>();
    o->set_position({ 50, 50 });
    o->add_item("Gladiador", 1);
    o->add_item("Arqueiro", 2);
    o->add_item("Mago", 3);
    frame();
    // No call selected anything: the first item added becomes the selection by itself.
    EXPECT_EQ(o->selected(), 0);
    EXPECT_EQ(o->text(), "Gladiador");
    std::vector<int> chosen;
    o->item_selected.connect([&](int i) { chosen.push_back(i); });
    click(centre(o));
    ASSERT_TRUE(o->popup()->is_open());
    EXPECT_GE(o->popup()->global_rect().position.y, o->global_rect().end().y);
    EXPECT_GE(o->popup()->size().x, o->size().x);
    click(at(o->popup(), o->popup()->item_rect(2).center()));
    // The signal reports the index 2, whereas selected_id() gives the id 3 that was passed to
    // add_item.
    EXPECT_EQ(chosen, std::vector<int> { 2 });
    EXPECT_EQ(o->selected_id(), 3);
    EXPECT_EQ(o->text(), "Mago");
}

TEST_F(WidgetsTest, SpinBoxStepsAndReadsTypedText) {
    auto* s = add<SpinBox>();
    s->set_position({ 20, 20 });
    s->set_size({ 160, 30 });
    s->set_min(0);
    s->set_max(10);
    s->set_suffix("s");
    s->set_value(5);
    frame();
    EXPECT_EQ(s->line_edit()->text(), "5 s");
    // The step buttons are at the right edge: 8 in from it, y = 6 hits the upper one and y = 30 -
    // 6 = 24 the lower one. The value runs 5, 6, then 5 and 4 after two clicks below, and the
    // wheel brings it back to 5.
    click(at(s, { s->size().x - 8, 6 }));
    EXPECT_EQ(s->value(), 6);
    click(at(s, { s->size().x - 8, s->size().y - 6 }));
    click(at(s, { s->size().x - 8, s->size().y - 6 }));
    EXPECT_EQ(s->value(), 4);
    push(InputEvent::mouse_wheel(centre(s), { 0, 1 }));
    EXPECT_EQ(s->value(), 5);
    // A click on the text part gives it the keyboard. Ctrl+A then selects what is there, so the
    // typed text replaces "5 s" instead of being added to it.
    click(at(s, { 10, 15 }));
    key(SDLK_a, Mod::CTRL);
    type("42");
    key(SDLK_RETURN);
    EXPECT_EQ(s->value(), 10) << "clamped to the range";
    EXPECT_EQ(s->line_edit()->text(), "10 s");
    // No new click is needed: the field still takes keys after Return, and the Down key further on
    // relies on this too.
    key(SDLK_a, Mod::CTRL);
    type("abc");
    key(SDLK_RETURN);
    EXPECT_EQ(s->value(), 10) << "unreadable text puts the value back";
    EXPECT_EQ(s->line_edit()->text(), "10 s");
    key(SDLK_DOWN);
    EXPECT_EQ(s->value(), 9);
}

TEST_F(WidgetsTest, RangeIgnoresBadNumbers) {
    auto* p = add<ProgressBar>();
    p->set_max(200);
    p->set_value(50);
    // NaN compares false with every bound, so a plain clamp would let it through; it has to be
    // refused before clamping, and the old 50 stays.
    p->set_value(std::nan(""));
    EXPECT_EQ(p->value(), 50);
    p->set_value(1e300);
    // Finite values out of range are clamped, not refused: 1e300 becomes the maximum 200, which
    // shows as 100%, and -5 shows as 0%.
    EXPECT_EQ(p->value(), 200);
    EXPECT_EQ(p->shown_text(), "100%");
    p->set_value(-5);
    EXPECT_EQ(p->shown_text(), "0%");
    p->set_show_percentage(false);
    EXPECT_EQ(p->shown_text(), "");
}

TEST_F(WidgetsTest, SliderFollowsTheDrag) {
    auto* s = add<HSlider>();
    s->set_position({ 100, 100 });
    s->set_size({ 214, 20 });
    frame();
    std::vector<double> values;
    s->value_changed.connect([&](double v) { values.push_back(v); });
    bool ended = false;
    // Stores the signal's argument, so a true value says both that the drag ended and that it
    // changed the value.
    s->drag_ended.connect([&](bool changed) { ended = changed; });
    const float g = float(s->theme_constant("grabber_size"));
    // The grabber's centre travels from g / 2 to width - g / 2, so these two points are the ends
    // of the range. The drag moves in four steps, which gives the live values counted below.
    drag(at(s, { g / 2, 10 }), at(s, { s->size().x - g / 2, 10 }));
    EXPECT_EQ(s->value(), 100);
    EXPECT_GT(values.size(), 2u) << "values come live during the drag";
    EXPECT_TRUE(ended);
    s->grab_focus();
    key(SDLK_LEFT);
    EXPECT_EQ(s->value(), 99);
}

// The interface scale slider rescales the very interface it lies in at each step: measured
// against where it now lies, the pointer would pull the value back to where it was.
TEST_F(WidgetsTest, SliderThatRescalesItsOwnInterfaceFollowsTheDrag) {
    auto* s = add<HSlider>();
    s->set_position({ 100, 100 });
    s->set_size({ 214, 20 });
    s->set_min(0.8);
    s->set_max(1.5);
    s->set_step(0.05);
    s->set_value_no_signal(1.0);
    // Each new value changes how many window pixels one unit of the slider covers, in the middle
    // of the drag.
    s->value_changed.connect([](double v) { viewport().set_content_scale(float(v)); });
    frame();
    const float g = float(s->theme_constant("grabber_size"));
    const float track = s->size().x - g;
    // The grabber's centre at value 1.0: 0.2 / 0.7, about 0.286 of the track, past the first half
    // grabber. It is kept in window pixels, taken before any rescaling, so the pointer's path
    // stays fixed while the slider moves beneath it.
    const Vec2 knob = at(s, { g / 2 + track * float((1.0 - 0.8) / 0.7), 10 });
    std::vector<double> values;
    s->value_changed.connect([&](double v) { values.push_back(v); });
    press(knob);
    // The mask 1 marks the left button as held. For a grabber 14 wide the track is 200, and 120
    // pixels add 0.42, which rounds to 8 steps of 0.05: the value ends at 1.4, inside the range.
    for (int px = 10; px <= 120; px += 10)
        move(knob + Vec2 { float(px), 0 }, 1);
    release(knob + Vec2 { 120, 0 });
    // 120 px of the 1-scale track it was pressed on: 1.0 + 120 / track × 0.7.
    EXPECT_NEAR(s->value(), 1.0 + std::round(120 / track * 0.7 / 0.05) * 0.05, 1e-9);
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()))
        << "the value never falls back while the pointer goes on";
    EXPECT_FLOAT_EQ(viewport().content_scale(), float(s->value()));
}

// A larger interface scale shrinks the screen's logical size: an open window moves to stay whole.
TEST_F(WidgetsTest, WindowStaysOnScreenWhenTheInterfaceScaleGrows) {
    auto* w = add<Window>("Janela");
    w->set_min_size({ 300, 260 });
    w->popup_centered({ 300, 260 });
    frame();
    // (800 - 300) / 2 = 250 and (600 - 260) / 2 = 170.
    ASSERT_EQ(w->global_rect().position, Vec2(250, 170));
    // At 2.0 the screen is 400 x 300 units, still enough for 300 x 260, so moving the window
    // suffices at all three scales.
    for (float scale : { 1.3f, 1.5f, 2.0f }) {
        viewport().set_content_scale(scale);
        frame();
        const Rect2 r = w->global_rect();
        const Vec2 screen = viewport().size();
        EXPECT_GE(r.position.x, 0) << scale;
        EXPECT_GE(r.position.y, 0) << scale;
        EXPECT_LE(r.end().x, screen.x) << scale;
        EXPECT_LE(r.end().y, screen.y) << scale;
    }
    // Larger than the screen: drawn smaller, and still whole.
    viewport().set_content_scale(4);
    frame();
    // At scale 4 the screen is 200 x 150 units, smaller than the window's minimum size, so no
    // position can keep it whole and it must be scaled down. The 0.01 below absorbs float rounding
    // of that scale.
    const Rect2 r = w->global_rect();
    EXPECT_LT(w->scale().x, 1);
    EXPECT_GE(r.position.x, 0);
    EXPECT_GE(r.position.y, 0);
    EXPECT_LE(r.end().x, viewport().size().x + 0.01f);
    EXPECT_LE(r.end().y, viewport().size().y + 0.01f);
}

// A window larger than the screen is drawn at the largest scale that fits, whole, and answers the
// pointer where it is drawn; once the screen is large enough again it is drawn at its own size.
TEST_F(WidgetsTest, WindowLargerThanTheScreenIsDrawnSmallerToFit) {
    auto* w = add<Window>("Mercado");
    w->set_min_size({ 700, 500 });
    w->popup_centered({ 700, 500 });
    frame();
    EXPECT_EQ(w->scale(), Vec2(1, 1));
    viewport().set_content_scale(1.5f); // 800 x 600 pixels are 533 x 400 units
    frame();
    const Vec2 screen = viewport().size();
    // 533.3 / 700 is about 0.762 and 400 / 500 is 0.8, so the width decides.
    const float k = std::min(screen.x / 700, screen.y / 500);
    EXPECT_FLOAT_EQ(w->scale().x, k);
    // global_rect() includes the window's scale, while size() stays at 700 x 500; the checks below
    // depend on this difference.
    Rect2 r = w->global_rect();
    EXPECT_GE(r.position.x, 0);
    EXPECT_GE(r.position.y, 0);
    EXPECT_LE(r.end().x, screen.x + 0.01f);
    EXPECT_LE(r.end().y, screen.y + 0.01f);
    EXPECT_NEAR(w->size().x, 700, 0.01f) << "laid out at its own size";
    EXPECT_NEAR(w->size().y, 500, 0.01f);
    // The title follows the pointer one for one: 30 window pixels are 20 units.
    const Vec2 grab = at(w, { 100, 10 });
    drag(grab, grab + Vec2 { 30, 15 });
    EXPECT_NEAR(w->global_rect().position.x, r.position.x + 20, 0.01f);
    int closes = 0;
    w->close_requested.connect([&] { ++closes; });
    // The button's rect is in the window's own unscaled coordinates and at() maps it to where it
    // is drawn, so the click lands only if hit testing applies the same scale.
    click(at(w, w->close_button_rect().center()));
    EXPECT_EQ(closes, 1);
    // The close click hid the window, so it is shown again before its scale is checked.
    w->show();
    viewport().set_content_scale(1);
    frame();
    EXPECT_EQ(w->scale(), Vec2(1, 1));
}

TEST_F(WidgetsTest, TabsShowOnePageAtATime) {
    auto* tabs = add<TabContainer>();
    tabs->set_size({ 300, 200 });
    auto* a = tabs->add<Label>("A");
    // The tab's title is the page's node name, not the label's text, and it follows a name set
    // after the page was added.
    a->set_name("Primeira");
    auto* b = tabs->add<Label>("B");
    b->set_name("Segunda");
    frame();
    EXPECT_EQ(tabs->tab_count(), 2);
    EXPECT_EQ(tabs->tab_bar()->tab_title(1), "Segunda");
    EXPECT_TRUE(a->visible());
    EXPECT_FALSE(b->visible());
    int changed = -1;
    tabs->tab_changed.connect([&](int i) { changed = i; });
    click(at(tabs->tab_bar(), tabs->tab_bar()->tab_rect(1).center()));
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(a->visible());
    EXPECT_TRUE(b->visible());
    EXPECT_GT(b->rect().position.y, tabs->tab_bar()->size().y - 1) << "the page sits below the tabs";
}

TEST_F(WidgetsTest, ItemListSelectsAndActivates) {
    auto* l = add<ItemList>();
    l->set_size({ 200, 100 });
    for (auto* s : { "um", "dois", "três", "quatro", "cinco", "seis", "sete" })
        l->add_item(s);
    l->set_item_disabled(1, true);
    frame();
    int selected = -1, activated = -1;
    l->item_selected.connect([&](int i) { selected = i; });
    l->item_activated.connect([&](int i) { activated = i; });
    click(at(l, l->item_rect(2).center()));
    EXPECT_EQ(selected, 2);
    click(at(l, l->item_rect(1).center()));
    EXPECT_EQ(selected, 2) << "a disabled item is not selected";
    // click() never sets this last argument; it marks the press as a double click, which activates
    // the item.
    push(InputEvent::mouse_button(at(l, l->item_rect(0).center()), MouseButton::Left, true, true));
    release(at(l, l->item_rect(0).center()));
    EXPECT_EQ(activated, 0);
    // Row 0 is current after the double click. Whether or not Down stops on the disabled row 1,
    // six presses end on the last row, 6, provided that a press too many stays there and does not
    // wrap.
    for (int i = 0; i < 6; ++i)
        key(SDLK_DOWN);
    EXPECT_EQ(l->selected_items(), std::vector<int> { 6 });
    EXPECT_GT(l->scroll(), 0) << "the current item is kept in view";
}

TEST_F(WidgetsTest, ColorPickerReportsLiveWithoutAlpha) {
    auto* b = add<ColorPickerButton>(Color { 1, 0, 0, 0.5f });
    b->set_position({ 20, 20 });
    frame();
    EXPECT_EQ(b->color().a, 1) << "no alpha";
    std::vector<Color> seen;
    b->color_changed.connect([&](Color c) { seen.push_back(c); });
    click(centre(b));
    ColorPicker* p = b->picker();
    ASSERT_TRUE(p->is_visible_in_tree());
    Rect2 sq = p->square_rect();
    press(at(p, { sq.size.x - 2, 2 }));
    // The middle of the square is half saturation and half brightness. With the red hue kept, red
    // is 0.5 and green is 0.5 x (1 - 0.5) = 0.25.
    move(at(p, { sq.size.x / 2, sq.size.y / 2 }), 1);
    release(at(p, { sq.size.x / 2, sq.size.y / 2 }));
    // The press and the move must each report a colour, without waiting for the release.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), b->color());
    EXPECT_NEAR(b->color().r, 0.5, 0.02);
    EXPECT_NEAR(b->color().g, 0.25, 0.02);
    for (auto& c : seen)
        EXPECT_EQ(c.a, 1);
}

TEST_F(WidgetsTest, CheckBoxToggles) {
    auto* c = add<CheckBox>("Mudo");
    frame();
    std::vector<bool> states;
    c->toggled.connect([&](bool on) { states.push_back(on); });
    click(centre(c));
    click(centre(c));
    EXPECT_EQ(states, (std::vector<bool> { true, false }));
}

TEST_F(WidgetsTest, WindowMovesByTitleAndResizesDownToItsMinimum) {
    auto* w = add<Window>("Janela");
    w->set_resizable(true);
    w->set_min_size({ 200, 150 });
    w->popup({ { 100, 100 }, { 300, 200 } });
    frame();
    // Both points are computed before the press, so the target does not move along with the
    // window. The title goes 50 right and 50 down, from (100, 100) to (150, 150).
    drag(at(w, { 60, 10 }), at(w, { 110, 60 }));
    EXPECT_EQ(w->global_rect().position, Vec2(150, 150));
    // The bottom right corner, grabbed 2 units inside, is pulled to (20, 20); that would leave
    // about 22 x 22, so the minimum size takes over.
    drag(at(w, w->size() - Vec2 { 2, 2 }), at(w, { 20, 20 }));
    EXPECT_EQ(w->size(), Vec2(200, 150));
    int closes = 0;
    w->close_requested.connect([&] { ++closes; });
    click(at(w, w->close_button_rect().center()));
    EXPECT_EQ(closes, 1);
    // The handler above only counts, so the window hides itself.
    EXPECT_FALSE(w->visible());
}

// dest is in the control's coordinates, src in the texture's pixels.
struct StretchCase {
    StretchMode mode;
    Rect2 dest;
    Rect2 src;
};

TEST_F(WidgetsTest, TextureRectStretchModes) {
    auto tex = texture_from_image(Image(40, 20, Color::white()));
    auto* t = add<TextureRect>(tex);
    // Lets the control take a size that is not the texture's; with it off, the minimum size
    // follows the picture, as the end of the test checks.
    t->set_expand(true);
    t->set_size({ 100, 100 });
    frame();
    // A 40 x 20 texture in a 100 x 100 control. Centred: (100 - 40) / 2 = 30 and (100 - 20) / 2 =
    // 40. Keeping the aspect uses the smaller ratio, 100 / 40 = 2.5, giving 100 x 50, centred at y
    // = 25. Covering uses the larger, 100 / 20 = 5, so only 100 / 5 = 20 source pixels fit across,
    // starting at (40 - 20) / 2 = 10.
    const StretchCase cases[] = {
        { StretchMode::Scale, { 0, 0, 100, 100 }, { 0, 0, 40, 20 } },
        { StretchMode::Keep, { 0, 0, 40, 20 }, { 0, 0, 40, 20 } },
        { StretchMode::KeepCentered, { 30, 40, 40, 20 }, { 0, 0, 40, 20 } },
        { StretchMode::KeepAspect, { 0, 0, 100, 50 }, { 0, 0, 40, 20 } },
        { StretchMode::KeepAspectCentered, { 0, 25, 100, 50 }, { 0, 0, 40, 20 } },
        { StretchMode::KeepAspectCovered, { 0, 0, 100, 100 }, { 10, 0, 20, 20 } },
    };
    for (auto& c : cases) {
        t->set_stretch_mode(c.mode);
        Rect2 d, s;
        t->draw_rects(d, s);
        EXPECT_EQ(d, c.dest) << int(c.mode);
        EXPECT_EQ(s, c.src) << int(c.mode);
    }
    // With a region set, the minimum size is the region's 20 x 10, not the whole texture's.
    t->set_region({ 0, 0, 20, 10 });
    t->set_expand(false);
    frame();
    EXPECT_EQ(t->combined_minimum_size(), Vec2(20, 10));
}

} // namespace

namespace {

TEST_F(WidgetsTest, PopupLeavesClippingPanelsWhileOpenAndComesBack) {
    auto* clip = add<Control>();
    // The panel ends at y = 50, so a menu opened below the button would be cut off if it stayed
    // inside.
    clip->set_rect({ 10, 10, 200, 40 });
    clip->set_clip_contents(true);
    auto* o = clip->add<OptionButton>();
    o->add_item("Um");
    o->add_item("Dois");
    o->add_item("Três");
    frame();
    click(centre(o));
    PopupMenu* m = o->popup();
    ASSERT_TRUE(m->is_open());
    EXPECT_EQ(m->parent(), &gui().overlay()) << "no clipping ancestor while open";
    EXPECT_FALSE(m->inherited_clip().has_value());
    int chosen = -1;
    o->item_selected.connect([&](int i) { chosen = i; });
    click(at(m, m->item_rect(2).center())); // below the clipping panel
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(m->parent(), o) << "back home once closed";
}

TEST_F(WidgetsTest, OpenPopupGoesWithItsOpener) {
    auto* o = add<OptionButton>();
    o->add_item("Um");
    frame();
    click(centre(o));
    // A NodeRef can be asked whether its node still exists; a plain pointer would dangle after the
    // frames below.
    NodeRef<PopupMenu> m(o->popup());
    ASSERT_TRUE(m->is_open());
    // The open menu is under the overlay, not under the button, so freeing the button does not
    // take it along as a child; it has to be released explicitly.
    o->queue_free();
    // queue_free() defers the deletion, so frames must pass before the checks.
    frame(2);
    EXPECT_FALSE(m.valid());
    EXPECT_FALSE(gui().has_popup());
}

} // namespace
