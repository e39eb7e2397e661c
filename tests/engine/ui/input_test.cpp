/*
 * Sends pointer and key events through the interface and checks which control takes them and what
 * is left for the world. A probe node outside the interface counts the presses and keys that reach
 * it, so a test can tell an event that was kept from one that passed through. Around that rule the
 * tests cover button states, focus and Tab order, modal dialogs, tooltips, layers, scaling, and
 * buttons that are freed by their own press. Controls need a frame after they are placed, before
 * the pointer is aimed at them.
 */
#include "engine/ui/accept_dialog.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/button_group.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/cursor.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel.hpp"
#include "ui_test_kit.hpp"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using ui_test::UiFixture;
using ui_test::WorldProbe;

namespace {

// A button that shows which style it would draw now.
struct StyleProbe : Button {
    using Button::Button;
    // Tests compare the returned pointers and not the contents, so a button back in an earlier
    // state must give the same object again.
    const StyleBox* style() const { return state_style(); }
};

// Puts the world probe beside the interface layer, so that it sees what the controls let through.
struct InputTest : UiFixture {
    InputTest() { world = tree.root().add<WorldProbe>("World"); }
    // What it makes is really a StyleProbe, which is what allows the static_cast in the style
    // test. The frame at the end leaves the button laid out and ready to be hit.
    Button* make_button(Rect2 r, const std::string& text = "OK") {
        auto* b = add<StyleProbe>(text);
        b->set_position(r.position);
        b->set_size(r.size);
        frame();
        return b;
    }
    WorldProbe* world;
};

TEST_F(InputTest, ClickEmitsPressedOnce) {
    auto* b = make_button({ 100, 100, 120, 40 });
    int n = 0;
    b->pressed.connect([&] { ++n; });
    EXPECT_TRUE(click(centre(b)));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(world->presses, 0) << "the button kept the press";
}

TEST_F(InputTest, ReleaseOutsideDoesNotPress) {
    auto* b = make_button({ 100, 100, 120, 40 });
    int n = 0;
    b->pressed.connect([&] { ++n; });
    // Press and release are sent apart so that the pointer can leave in between; the press alone
    // must not count.
    press(centre(b));
    move({ 400, 400 }, 1);
    release({ 400, 400 });
    EXPECT_EQ(n, 0);
}

TEST_F(InputTest, DisabledButtonEmitsNothing) {
    auto* b = make_button({ 100, 100, 120, 40 });
    b->set_disabled(true);
    int n = 0, downs = 0;
    b->pressed.connect([&] { ++n; });
    b->button_down.connect([&] { ++downs; });
    click(centre(b));
    // Enter is tried as well as the click, because a focused button can be activated without the
    // pointer.
    b->grab_focus();
    key(SDLK_RETURN);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(b->draw_mode(), BaseButton::DrawMode::Disabled);
}

TEST_F(InputTest, HoverAndPressedStylesChange) {
    auto* b = static_cast<StyleProbe*>(make_button({ 100, 100, 120, 40 }));
    const StyleBox* normal = b->style();
    ASSERT_NE(normal, nullptr);
    move(centre(b));
    EXPECT_EQ(b->draw_mode(), BaseButton::DrawMode::Hover);
    const StyleBox* hover = b->style();
    EXPECT_NE(hover, normal);
    // Pushed as a bare press, so the button is still held while its state and style are read.
    push(InputEvent::mouse_button(centre(b), MouseButton::Left, true));
    EXPECT_EQ(b->draw_mode(), BaseButton::DrawMode::Pressed);
    EXPECT_NE(b->style(), hover);
    EXPECT_NE(b->style(), normal);
    release(centre(b));
    // After the release the pointer still rests on the button, which would show as hover; it must
    // leave before the normal style returns.
    move({ 700, 500 });
    EXPECT_EQ(b->draw_mode(), BaseButton::DrawMode::Normal);
    EXPECT_EQ(b->style(), normal);
}

TEST_F(InputTest, ButtonAsksForPointingHand) {
    auto* b = make_button({ 100, 100, 120, 40 });
    move(centre(b));
    EXPECT_EQ(gui().cursor_shape(), CursorShape::PointingHand);
    EXPECT_EQ(cursor::shape(), CursorShape::PointingHand);
    move({ 700, 500 });
    EXPECT_EQ(cursor::shape(), CursorShape::Arrow);
}

// The cover spans 50..450 both ways and lies over the whole button, whose centre is (200, 150).
// The same click is repeated under each filter, and the counters run on through the test, so each
// expected value includes the earlier clicks.
TEST_F(InputTest, MouseFilterDecidesWhoGetsTheClick) {
    auto* below = make_button({ 100, 100, 200, 100 });
    int pressed = 0;
    below->pressed.connect([&] { ++pressed; });
    auto* cover = add<ColorRect>(Color { 0, 0, 0, 0.5f });
    cover->set_position({ 50, 50 });
    cover->set_size({ 400, 400 });
    int cover_events = 0;
    cover->gui_input_event.connect([&](InputEvent& e) {
        // Counts presses only; the release that ends each click would otherwise double the
        // numbers.
        if (e.type == InputEvent::Type::MouseButton && e.pressed) ++cover_events;
    });
    frame();

    cover->set_mouse_filter(MouseFilter::Stop);
    click(centre(below));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(cover_events, 1);

    cover->set_mouse_filter(MouseFilter::Pass);
    click(centre(below));
    EXPECT_EQ(pressed, 1) << "pass lets the control below have it";
    EXPECT_EQ(cover_events, 2) << "and the covering control saw it first";

    // Inside the cover but outside the button, so a passing cover is the one control there and the
    // press goes on to the world.
    click({ 420, 420 });
    EXPECT_EQ(cover_events, 3);
    EXPECT_EQ(world->presses, 1) << "nothing stopped it, so the world gets it";

    cover->set_mouse_filter(MouseFilter::Ignore);
    click(centre(below));
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(cover_events, 3);
}

TEST_F(InputTest, LaterDrawnControlWins) {
    auto* a = make_button({ 100, 100, 100, 100 }, "A");
    auto* b = make_button({ 150, 150, 100, 100 }, "B");
    int na = 0, nb = 0;
    a->pressed.connect([&] { ++na; });
    b->pressed.connect([&] { ++nb; });
    // The two overlap in 150..200 both ways. With equal z the one added later is on top.
    click({ 175, 175 });
    EXPECT_EQ(nb, 1);
    EXPECT_EQ(na, 0);
    a->set_z_index(5);
    click({ 175, 175 });
    EXPECT_EQ(na, 1) << "a higher z is drawn later";
}

TEST_F(InputTest, TabMovesFocusAndEnterActivates) {
    auto* a = make_button({ 10, 10, 80, 30 }, "A");
    auto* field = add<LineEdit>();
    field->set_position({ 10, 50 });
    field->set_size({ 200, 30 });
    auto* b = make_button({ 10, 90, 80, 30 }, "B");
    int nb = 0;
    b->pressed.connect([&] { ++nb; });
    // Focus follows the order in which the controls were added: A, the field, B. Shift+Tab goes
    // back from B to the field, and two more Tabs go through B and round to A.
    a->grab_focus();
    key(SDLK_TAB);
    EXPECT_TRUE(field->has_focus());
    key(SDLK_TAB);
    EXPECT_TRUE(b->has_focus());
    key(SDLK_RETURN);
    EXPECT_EQ(nb, 1);
    key(SDLK_TAB, Mod::SHIFT);
    EXPECT_TRUE(field->has_focus());
    key(SDLK_TAB);
    key(SDLK_TAB);
    EXPECT_TRUE(a->has_focus()) << "Tab wraps around";
}

TEST_F(InputTest, FocusedFieldKeepsKeysFromTheWorld) {
    auto* field = add<LineEdit>();
    field->set_size({ 200, 30 });
    frame();
    // Nothing has the focus yet, so the key goes to the world; this is the count the later checks
    // build on.
    key(SDLK_w);
    EXPECT_EQ(world->keys, 1);
    click(centre(field));
    EXPECT_TRUE(field->has_focus());
    key(SDLK_w);
    EXPECT_EQ(world->keys, 1);
    click({ 600, 500 });
    EXPECT_FALSE(field->has_focus()) << "a press on the world takes the keyboard back";
    key(SDLK_w);
    EXPECT_EQ(world->keys, 2);
}

TEST_F(InputTest, ToggleAndGroup) {
    auto group = std::make_shared<ButtonGroup>();
    std::vector<Button*> bs;
    for (int i = 0; i < 3; ++i) {
        auto* b = make_button({ 10.0f + 100.0f * float(i), 10, 90, 30 });
        b->set_button_group(group);
        bs.push_back(b);
    }
    std::vector<bool> toggles;
    bs[0]->toggled.connect([&](bool on) { toggles.push_back(on); });
    click(centre(bs[0]));
    EXPECT_TRUE(bs[0]->is_pressed());
    click(centre(bs[1]));
    EXPECT_FALSE(bs[0]->is_pressed());
    EXPECT_TRUE(bs[1]->is_pressed());
    EXPECT_EQ(group->pressed_button(), bs[1]);
    // Clicking the chosen button again must not switch it off, so the group keeps a choice once it
    // has one.
    click(centre(bs[1]));
    EXPECT_TRUE(bs[1]->is_pressed()) << "the chosen one stays chosen";
    // Only the first button is watched: on by its own click, off when the second is chosen, and
    // nothing from the third click.
    EXPECT_EQ(toggles, (std::vector<bool> { true, false }));
}

// A press handler may free its own button at once (not queue_free): by a click that presses on
// release, one that presses on the press, and Enter on the focused button.
TEST_F(InputTest, AButtonMayFreeItselfFromItsPress) {
    enum class How { ReleaseClick, PressClick, EnterKey };
    for (How how : { How::ReleaseClick, How::PressClick, How::EnterKey }) {
        SCOPED_TRACE(int(how));
        auto* b = make_button({ 100, 100, 120, 40 }, "Fechar");
        if (how == How::PressClick) b->set_action_mode(BaseButton::ActionMode::Press);
        // Read beforehand, because the pointer b dangles once the press has freed the button.
        const Vec2 where = centre(b);
        // Turns empty when the button dies, which the raw pointer could not show.
        NodeRef<Button> ref(b);
        int presses = 0;
        b->pressed.connect([&] {
            ++presses;
            // The call hands back ownership of the child; dropping the result destroys the button
            // on this line, while its signal is still being emitted.
            layer->remove_child(b); // the button dies here, inside its own signal
        });
        if (how == How::EnterKey) {
            b->grab_focus();
            key(SDLK_RETURN);
        } else {
            click(where);
        }
        EXPECT_EQ(presses, 1);
        EXPECT_FALSE(ref);
        // The world probe lives through all three rounds, so the click is measured against its
        // count so far.
        const int before = world->presses;
        click(where);
        EXPECT_EQ(world->presses, before + 1) << "the freed button no longer takes the pointer";
    }
}

// A list whose rows rebuild the whole list when pressed: every press frees the pressed row and
// its parent's other rows, and the new rows work.
TEST_F(InputTest, AListRebuiltByItsOwnRowPressKeepsWorking) {
    auto* list = add<VBoxContainer>();
    list->set_position({ 50, 50 });
    list->set_size({ 200, 200 });
    std::vector<std::string> chosen;
    int generation = 0;
    // A named std::function, so that the row handlers made inside it can call it again.
    std::function<void()> rebuild = [&] {
        while (list->child_count() > 0)
            list->remove_child(list->child(0));
        ++generation;
        for (int i = 0; i < 3; ++i) {
            const std::string text = std::to_string(generation) + "-" + std::to_string(i);
            auto* row = list->add<Button>(text);
            row->set_custom_minimum_size({ 0, 40 });
            // The text is copied because the loop's string is gone by the time a row is pressed.
            // The rest is taken by reference and lives until the test ends.
            row->pressed.connect([&, text] {
                rebuild();
                chosen.push_back(text); // the handler's captures outlive the rows it freed
            });
        }
    };
    rebuild();
    frame();
    // Looks the row up at each call, since the rows of the previous round no longer exist. The
    // frame before each click gives the new rows their places.
    auto row_centre = [&](int i) { return centre(static_cast<Control*>(list->child(size_t(i)))); };
    click(row_centre(1));
    frame();
    click(row_centre(2));
    frame();
    click(row_centre(0));
    EXPECT_EQ(chosen, (std::vector<std::string> { "1-1", "2-2", "3-0" }));
    // One direct call and three presses make four rebuilds, and the first number in each chosen
    // text is the rebuild its row came from.
    EXPECT_EQ(generation, 4);
    EXPECT_EQ(list->child_count(), 3u);
}

TEST_F(InputTest, ModalDialogTakesEverything) {
    auto* behind = make_button({ 10, 10, 100, 30 });
    int behind_n = 0;
    behind->pressed.connect([&] { ++behind_n; });
    auto* d = add<ConfirmationDialog>();
    d->set_title("Servidor indisponível");
    d->set_text("O servidor está indisponível no momento.\nDeseja tentar novamente?");
    d->set_ok_button_text("Tentar novamente");
    d->popup_centered();
    frame();
    int ok = 0, cancel = 0;
    d->confirmed.connect([&] { ++ok; });
    d->canceled.connect([&] { ++cancel; });

    click(centre(behind));
    EXPECT_EQ(behind_n, 0);
    // Far from the dialog and the button, where a press would reach the world if the dialog did
    // not hold it.
    click({ 790, 590 });
    EXPECT_EQ(world->presses, 0);
    key(SDLK_w);
    EXPECT_EQ(world->keys, 0);

    click(centre(d->cancel_button()));
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(d->visible());
    // Once the dialog is closed, the same click as before must get through to the button behind
    // it.
    click(centre(behind));
    EXPECT_EQ(behind_n, 1);

    d->popup_centered();
    frame();
    click(centre(d->ok_button()));
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(d->visible());

    d->popup_centered();
    frame();
    // Escape counts as cancelling, so the total goes to 2 while the confirmed count stays at 1.
    key(SDLK_ESCAPE);
    EXPECT_EQ(cancel, 2);
    EXPECT_FALSE(d->visible());
}

TEST_F(InputTest, TooltipShowsAfterHover) {
    auto* b = make_button({ 100, 100, 120, 40 });
    b->set_tooltip_text("Configurações\nde Rede");
    move(centre(b));
    // No tooltip may appear on the move itself; the pointer has to rest on the control first.
    EXPECT_EQ(gui().tooltip(), nullptr);
    frame(40);
    ASSERT_NE(gui().tooltip(), nullptr);
    EXPECT_TRUE(gui().tooltip()->is_visible_in_tree());
    EXPECT_GT(gui().tooltip()->size().y, 20) << "two lines";
    move({ 700, 500 });
    frame();
    EXPECT_EQ(gui().tooltip(), nullptr);
}

} // namespace

namespace {

TEST_F(InputTest, ContentScaleMapsWindowPixels) {
    viewport().set_content_scale(2);
    viewport().set_size({ 400, 300 });
    auto* b = make_button({ 100, 100, 50, 20 });
    frame();
    int n = 0;
    b->pressed.connect([&] { ++n; });
    click({ 250, 220 }); // (125, 110) in interface units
    EXPECT_EQ(n, 1);
    // In window pixels this is (62.5, 55) in interface units, outside the button's 100..150 by
    // 100..120, so the count stays.
    click({ 125, 110 });
    EXPECT_EQ(n, 1);
}

// A screen's controls outside every layer (a start screen): hit where they are drawn, at the scale.
TEST_F(InputTest, ContentScaleMapsWindowPixelsOutsideLayersToo) {
    viewport().set_content_scale(2);
    viewport().set_size({ 400, 300 });
    // Added straight to the tree's root, so no layer is there to apply the scale for it.
    auto* b = tree.root().add<Button>("OK");
    b->set_position({ 100, 100 });
    b->set_size({ 50, 20 });
    frame();
    int n = 0;
    b->pressed.connect([&] { ++n; });
    click({ 125, 110 }); // where it would lie unscaled
    EXPECT_EQ(n, 0);
    click({ 250, 220 });
    EXPECT_EQ(n, 1);
}

TEST_F(InputTest, HigherLayerWinsOverLaterTreeOrder) {
    auto* top_layer = tree.root().add<CanvasLayer>("Top");
    top_layer->set_layer(20);
    auto* on_top = top_layer->add<Button>("top");
    on_top->set_rect({ 100, 100, 100, 40 });
    tree.root().move_child(top_layer, 0); // first in the tree, but a higher layer
    // Covers exactly the same rectangle and comes later in the tree, so tree order alone would
    // give it the click.
    auto* below = make_button({ 100, 100, 100, 40 }, "below");
    int top_n = 0, below_n = 0;
    on_top->pressed.connect([&] { ++top_n; });
    below->pressed.connect([&] { ++below_n; });
    click({ 150, 120 });
    EXPECT_EQ(top_n, 1);
    EXPECT_EQ(below_n, 0);
}

TEST_F(InputTest, ScaledControlIsHitWhereItIsDrawn) {
    auto* b = make_button({ 100, 100, 100, 40 });
    b->set_pivot_offset({ 50, 20 });
    b->set_scale({ 2, 2 });
    frame();
    // The pivot stays at (150, 120) while the distances from it double: the corner moves to 150 -
    // 100 = 50 and 120 - 40 = 80, and the size becomes 200 by 80.
    EXPECT_EQ(b->global_rect(), Rect2(50, 80, 200, 80));
    int n = 0;
    b->pressed.connect([&] { ++n; });
    click({ 60, 90 }); // outside the unscaled rectangle, inside the drawn one
    EXPECT_EQ(n, 1);
}

TEST_F(InputTest, EnterAndExitSignals) {
    auto* b = make_button({ 100, 100, 100, 40 });
    std::vector<std::string> log;
    b->mouse_entered.connect([&] { log.push_back("enter"); });
    b->mouse_exited.connect([&] { log.push_back("exit"); });
    move({ 150, 120 });
    // A move within the same button must not signal a second entry.
    move({ 160, 120 });
    move({ 400, 400 });
    EXPECT_EQ(log, (std::vector<std::string> { "enter", "exit" }));
}

TEST_F(InputTest, HiddenControlLetsGoOfFocusAndPointer) {
    auto* field = add<LineEdit>();
    field->set_rect({ 10, 10, 200, 30 });
    frame();
    click(centre(field));
    ASSERT_TRUE(field->has_focus());
    field->hide();
    // Checked with no frame in between: hiding gives up the focus at once.
    EXPECT_FALSE(field->has_focus());
    click({ 100, 25 });
    EXPECT_EQ(world->presses, 1) << "a hidden control takes no clicks";
}

} // namespace

namespace {

TEST_F(InputTest, DialogStartsWithTheConfirmButtonFocusedAndTabStaysInside) {
    // A focusable control outside the dialog, which Tab would reach if it were not kept inside.
    auto* outside = make_button({ 10, 10, 100, 30 }, "fora");
    auto* d = add<ConfirmationDialog>();
    d->set_text("Sair?");
    d->popup_centered();
    frame();
    EXPECT_TRUE(d->ok_button()->has_focus());
    key(SDLK_TAB);
    EXPECT_TRUE(d->cancel_button()->has_focus());
    key(SDLK_TAB);
    EXPECT_TRUE(d->ok_button()->has_focus()) << "Tab cycles inside the modal dialog";
    EXPECT_FALSE(outside->has_focus());
    int ok = 0;
    d->confirmed.connect([&] { ++ok; });
    key(SDLK_RETURN);
    EXPECT_EQ(ok, 1);
}

} // namespace

TEST_F(InputTest, TakesPointerAtTellsWhereAPressWouldStayWithTheInterface) {
    auto* b = make_button({ 100, 100, 120, 40 });
    auto* cover = add<Panel>("Cover");
    cover->set_position({ 300, 300 });
    cover->set_size({ 100, 100 });
    frame();
    struct Case {
        // Set on the cover alone; the button keeps its own filter, so the first case does not
        // depend on this value.
        MouseFilter filter;
        Vec2 at;
        bool taken;
    } cases[] = {
        { MouseFilter::Stop, centre(b), true }, // the button stops it
        { MouseFilter::Stop, { 350, 350 }, true },
        { MouseFilter::Pass, { 350, 350 }, false }, // a passing panel lets the world have it
        { MouseFilter::Ignore, { 350, 350 }, false },
        { MouseFilter::Stop, { 600, 50 }, false }, // nothing there
    };
    for (const Case& c : cases) {
        cover->set_mouse_filter(c.filter);
        EXPECT_EQ(gui().takes_pointer_at(c.at), c.taken) << c.at.x << "," << c.at.y;
    }
    // A hidden control is not there.
    b->set_visible(false);
    // The same point as in the first case, which was taken while the button was visible.
    EXPECT_FALSE(gui().takes_pointer_at(centre(b)));
}
