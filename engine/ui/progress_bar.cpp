/*
 * Draws a bar whose filled part follows the range's ratio along either axis, with optional centred
 * text over it. One function chooses that text for both the minimum height and the drawing, so the
 * two agree.
 */
#include "engine/ui/progress_bar.hpp"

#include "engine/render/canvas.hpp"

#include <cmath>

namespace engine {

std::string ProgressBar::shown_text() const {
    if (!_text.empty()) return _text;
    if (!_show_percentage) return {};
    // Rounds down, so 99.9 shows as 99%. The 1e-9 makes up for binary rounding: 0.29 * 100 gives
    // 28.999999999999996, which must still show as 29%.
    return std::to_string(int(std::floor(ratio() * 100 + 1e-9))) + "%";
}

Vec2 ProgressBar::get_minimum_size() const {
    Vec2 m;
    if (auto* bg = theme_stylebox("background")) m = bg->minimum_size();
    std::string t = shown_text();
    if (!t.empty() || _show_percentage) m.y = std::max(m.y, theme_font().line_height());
    return m;
}

void ProgressBar::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (auto* bg = theme_stylebox("background")) bg->draw(canvas, r);
    const float k = float(std::clamp(ratio(), 0.0, 1.0));
    if (k > 0) {
        Rect2 f = r;
        switch (_fill) {
        case FillMode::BeginToEnd:
            f.size.x = std::round(r.size.x * k);
            break;
        case FillMode::EndToBegin:
            f.size.x = std::round(r.size.x * k);
            // The fill grows from the far edge: 200 wide at a ratio of 0.25 gives a 50 wide fill
            // that starts at 150.
            f.position.x = r.size.x - f.size.x;
            break;
        case FillMode::TopToBottom:
            f.size.y = std::round(r.size.y * k);
            break;
        case FillMode::BottomToTop:
            f.size.y = std::round(r.size.y * k);
            f.position.y = r.size.y - f.size.y;
            break;
        }
        if (auto* fill = theme_stylebox("fill")) fill->draw(canvas, f);
    }
    std::string t = shown_text();
    if (t.empty()) return;
    const Font& font = theme_font();
    Vec2 ts = font.measure(t);
    TextStyle st;
    st.outline_size = theme_constant("outline_size");
    st.outline_color = theme_color("font_outline_color");
    canvas.draw_string(
        font, { std::floor((r.size.x - ts.x) * 0.5f), std::floor((r.size.y - font.line_height()) * 0.5f) }, t,
        theme_color("font_color"), st);
}

} // namespace engine
