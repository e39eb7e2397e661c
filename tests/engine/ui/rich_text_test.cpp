/*
 * Checks how a rich text label turns bracketed markup into shown text, links and wrapped lines,
 * and how it scrolls. Tests set markup or append lines, then read the parsed text, or run a frame
 * and ask for link rectangles, heights and scroll state. Text from outside passes through escape
 * before it is joined with markup. Tags that cannot be understood stay visible as typed.
 */
#include "engine/ui/rich_text_label.hpp"
#include "ui_test_kit.hpp"

using namespace engine;
using ui_test::UiFixture;

namespace {

// The label sits away from the origin, so a mix-up of local and global coordinates would make the
// clicks miss; at() turns a local point into one for the mouse.
struct RichTextTest : UiFixture {
    RichTextTest() {
        rt = add<RichTextLabel>();
        rt->set_position({ 10, 10 });
        rt->set_size({ 400, 200 });
        frame();
    }
    RichTextLabel* rt;
};

TEST_F(RichTextTest, LinkClickReportsItsValue) {
    rt->set_text("[color=#ff0000]a[/color][url=Bob]Bob[/url]");
    frame();
    EXPECT_EQ(rt->get_parsed_text(), "aBob");
    std::vector<std::string> clicked;
    rt->meta_clicked.connect([&](std::string v) { clicked.push_back(v); });
    Rect2 link = rt->meta_rect("Bob");
    // An empty rectangle means the link was not found, and clicking its centre would then prove
    // nothing, so the test stops here.
    ASSERT_GT(link.size.x, 0);
    click(at(rt, link.center()));
    EXPECT_EQ(clicked, std::vector<std::string> { "Bob" });
    click(at(rt, { 2, link.center().y }));
    EXPECT_EQ(clicked.size(), 1u) << "the red 'a' is no link";
    move(at(rt, link.center()));
    EXPECT_EQ(gui().cursor_shape(), CursorShape::PointingHand);
}

TEST_F(RichTextTest, UrlWithoutValueUsesItsText) {
    rt->set_text("see [url]https://example.invalid[/url] now");
    frame();
    EXPECT_GT(rt->meta_rect("https://example.invalid").size.x, 0);
}

TEST_F(RichTextTest, EscapedTextShowsTagsLiterally) {
    // The stray [/color] at the end matters: left unescaped, it would close the yellow around it
    // early.
    const std::string outside = "[b]not bold[/b] [url=x]y[/url] [/color]";
    rt->set_text("[color=yellow]" + RichTextLabel::escape(outside) + "[/color] after");
    frame();
    EXPECT_EQ(rt->get_parsed_text(), outside + " after");
    EXPECT_EQ(rt->meta_rect("x").size.x, 0) << "no link came out of the outside text";
}

TEST_F(RichTextTest, EscapedNameIsBothLinkTextAndTarget) {
    // A name from outside as a link: escaped in the value too, it neither ends the tag early
    // nor opens one, and a click reports the name as it came.
    for (const std::string name : { "a]b", "[color=#ff0000]x", "x][url=evil]", "[lb]" }) {
        const std::string e = RichTextLabel::escape(name);
        rt->set_text("[url=" + e + "][b]" + e + "[/b][/url]: hi");
        frame();
        EXPECT_EQ(rt->get_parsed_text(), name + ": hi") << name;
        // The link is looked up by the original name, so this also shows that the value was
        // unescaped again.
        EXPECT_GT(rt->meta_rect(name).size.x, 0) << name;
        EXPECT_EQ(rt->meta_rect("evil").size.x, 0) << name;
    }
}

TEST_F(RichTextTest, MalformedMarkupStaysText) {
    struct Case {
        const char* in;
        const char* shown;
    };
    // An opening tag left unclosed still counts as markup and disappears, while a closing tag with
    // no partner, a bad value or an unknown name stays as text.
    const Case cases[] = {
        { "[b]open", "open" },
        { "x[/b]y", "x[/b]y" },
        { "[color=notacolor]z[/color]", "[color=notacolor]z[/color]" },
        { "[font_size=abc]q", "[font_size=abc]q" },
        { "[unknown]t[/unknown]", "[unknown]t[/unknown]" },
        { "[lb]b[rb]", "[b]" },
        { "a[b", "a[b" },
    };
    for (auto& c : cases) {
        rt->set_text(c.in);
        EXPECT_EQ(rt->get_parsed_text(), c.shown) << c.in;
    }
}

TEST_F(RichTextTest, LinesAreLimitedAndFollowTheEnd) {
    // With twenty lines added and five kept, the oldest go first: 15 to 19 remain.
    rt->set_max_lines(5);
    rt->set_scroll_following(true);
    for (int i = 0; i < 20; ++i)
        rt->add_line("line " + std::to_string(i));
    frame();
    EXPECT_EQ(rt->line_count(), 5);
    EXPECT_EQ(rt->get_parsed_text(), "line 15\nline 16\nline 17\nline 18\nline 19");
    // The view shrinks to 40 px so that the lines no longer fit and there is something to scroll.
    rt->set_size({ 400, 40 });
    rt->set_max_lines(0);
    for (int i = 0; i < 20; ++i)
        rt->add_line("more " + std::to_string(i));
    frame();
    EXPECT_GT(rt->max_scroll(), 0);
    EXPECT_TRUE(rt->is_at_end());
    // Once the reader has scrolled back, following the end must pause, or the line added next
    // would pull the view down again.
    push(InputEvent::mouse_wheel(centre(rt), { 0, 1 }));
    EXPECT_FALSE(rt->is_at_end()) << "the wheel scrolls back";
    rt->add_line("new");
    frame();
    EXPECT_FALSE(rt->is_at_end()) << "reading back is not interrupted";
}

TEST_F(RichTextTest, OneLinesTagsDoNotLeakIntoTheNext) {
    // The url is left open on purpose. Each added line is its own markup, so the open tag ends
    // with this line.
    rt->add_line("[url=a]open link");
    rt->add_line("plain");
    frame();
    Rect2 a = rt->meta_rect("a");
    EXPECT_GT(a.size.x, 0);
    EXPECT_LT(a.end().y, 30) << "only the first line is a link";
}

TEST_F(RichTextTest, WrapsAtWordsToTheWidth) {
    rt->set_size({ 120, 200 });
    rt->set_text("palavra palavra palavra palavra palavra palavra");
    frame();
    EXPECT_GT(rt->visual_line_count(), 2);
    // With fit_content the label asks for at least its content's height, so a container can give
    // it room for all the wrapped lines.
    rt->set_fit_content(true);
    frame();
    EXPECT_GE(rt->combined_minimum_size().y, rt->content_height());
}

TEST_F(RichTextTest, SizesAreClamped) {
    // Taken literally, this size would make a single line far taller than the 200 px checked here.
    rt->set_text("[font_size=100000]big[/font_size]");
    frame();
    EXPECT_LT(rt->content_height(), 200);
}

} // namespace
