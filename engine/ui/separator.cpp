/*
 * Draws a line of the theme's colour and thickness, at least 1 thick, through the middle of the
 * box at a whole-number offset.
 */
#include "engine/ui/separator.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Separator::draw_control(Canvas& canvas) {
    const Color c = theme_color("color");
    const float t = std::max(1.0f, float(theme_constant("thickness")));
    if (_vertical)
        canvas.draw_rect({ std::floor((size().x - t) * 0.5f), 0, t, size().y }, c);
    else
        canvas.draw_rect({ 0, std::floor((size().y - t) * 0.5f), size().x, t }, c);
}

} // namespace engine
