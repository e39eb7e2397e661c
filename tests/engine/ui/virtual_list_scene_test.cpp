// VirtualList: of a thousand rows only those in the scroll view (and the overscan) exist, in index
// order and where the whole column would put them; the list keeps the column's full height; the
// rows follow the wheel, a jump to a row, a resized view and a shorter count.
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/virtual_list.hpp"
#include "ui_test_kit.hpp"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float ROW = 24, GAP = 4, STRIDE = ROW + GAP, HEADER = 50;
constexpr int OVERSCAN = 2;

struct VirtualListScene : ui_test::UiFixture {
    ScrollContainer* scroll { nullptr };
    VirtualList* list { nullptr };
    std::vector<int> made = std::vector<int>(1000, 0); // how often each row was made

    VirtualListScene() {
        scroll = add<ScrollContainer>();
        scroll->set_rect({ 20, 20, 400, 300 });
        scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
        // The list sits below a header inside the scrolled content, as a window's list would.
        auto* box = scroll->add<VBoxContainer>();
        box->set_separation(0);
        box->add<Label>("Cabeçalho")->set_custom_minimum_size({ 0, HEADER });
        list = box->add<VirtualList>();
        list->set_row_height(ROW);
        list->set_separation(GAP);
        list->set_overscan(OVERSCAN);
        list->set_row_maker([this](int i) -> std::unique_ptr<Control> {
            ++made[size_t(i)];
            return std::make_unique<Label>(std::to_string(i));
        });
        list->set_count(1000);
        frame();
    }

    static int index_of(const Node* n) { return std::stoi(static_cast<const Label*>(n)->text()); }

    // Every row that the view shows, even in part, exists where the whole column would put it,
    // the built rows are children in index order, and there are only a few more than fit.
    void expect_view_covered() {
        const float view_h = scroll->size().y;
        const float top = scroll->scroll_vertical() - HEADER; // the view in the list's coordinates
        const int first = std::max(0, int(std::floor(top / STRIDE)));
        const int last = std::min(list->count() - 1, int(std::floor((top + view_h) / STRIDE)));
        ASSERT_LE(list->first_built(), first);
        ASSERT_GE(list->end_built(), last + 1);
        EXPECT_LE(list->end_built() - list->first_built(), int(view_h / STRIDE) + 2 + 2 * OVERSCAN);
        ASSERT_EQ(int(list->child_count()), list->end_built() - list->first_built());
        for (int i = list->first_built(); i < list->end_built(); ++i) {
            const Control* r = list->row(i);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(index_of(list->child(size_t(i - list->first_built()))), i);
            const Vec2 at = r->screen_transform().xform(Vec2 {});
            EXPECT_FLOAT_EQ(at.y, 20 + HEADER + float(i) * STRIDE - scroll->scroll_vertical()) << "row " << i;
            EXPECT_FLOAT_EQ(r->size().y, ROW);
            EXPECT_FLOAT_EQ(r->size().x, list->size().x);
        }
    }
};

TEST_F(VirtualListScene, OnlyTheRowsInViewExistAndTheListKeepsTheFullHeight) {
    const float column = 1000 * ROW + 999 * GAP;
    EXPECT_FLOAT_EQ(list->combined_minimum_size().y, column);
    EXPECT_FLOAT_EQ(scroll->max_scroll().y, HEADER + column - 300) << "the scroll bar measures every row";
    EXPECT_EQ(list->first_built(), 0);
    expect_view_covered();
    for (int i = 0; i < 1000; ++i)
        EXPECT_LE(made[size_t(i)], 1) << "row " << i << " was made more than once without leaving the view";
    EXPECT_EQ(list->row(500), nullptr);
}

TEST_F(VirtualListScene, RowsFollowTheWheelAndAJumpToARow) {
    std::vector<Control*> before;
    for (int i = list->first_built(); i < list->end_built(); ++i)
        before.push_back(list->row(i));
    push(InputEvent::mouse_wheel(centre(scroll), { 0, -1 })); // one notch down
    ASSERT_GT(scroll->scroll_vertical(), 0);
    expect_view_covered();
    ASSERT_LT(list->first_built(), int(before.size()));
    for (int i = list->first_built(); i < int(before.size()); ++i)
        EXPECT_EQ(list->row(i), before[size_t(i)]) << "row " << i << " stayed in view and is kept";

    list->scroll_to_row(999);
    frame();
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), scroll->max_scroll().y);
    expect_view_covered();
    const Control* last = list->row(999);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->screen_transform().xform(last->size()).y, 20 + 300)
        << "the last row ends at the view's bottom";
    EXPECT_EQ(list->row(5), nullptr) << "rows far above the view are freed";
    EXPECT_LE(int(list->child_count()), int(300 / STRIDE) + 2 + 2 * OVERSCAN);

    list->scroll_to_row(0);
    frame();
    expect_view_covered();
    EXPECT_FLOAT_EQ(list->row(0)->screen_transform().xform(Vec2 {}).y, 20)
        << "the first row at the view's top";
}

TEST_F(VirtualListScene, AResizedViewAndAShorterCountKeepTheViewFilled) {
    scroll->set_size({ 400, 560 }); // a taller view over the same scroll position
    frame();
    expect_view_covered();

    list->scroll_to_row(999);
    frame();
    list->set_count(100); // the content shrinks under a view scrolled far beyond its end
    frame();
    EXPECT_FLOAT_EQ(scroll->scroll_vertical(), HEADER + 100 * ROW + 99 * GAP - 560);
    expect_view_covered();
    EXPECT_NE(list->row(99), nullptr);

    list->set_count(0);
    frame();
    EXPECT_EQ(list->child_count(), 0u);
    EXPECT_FLOAT_EQ(list->combined_minimum_size().y, 0);

    // Outside a scroll container nothing limits the view: every row is built.
    auto* plain = add<VirtualList>();
    plain->set_row_maker(
        [](int i) -> std::unique_ptr<Control> { return std::make_unique<Label>(std::to_string(i)); });
    plain->set_count(5);
    frame();
    EXPECT_EQ(plain->child_count(), 5u);
}

} // namespace
