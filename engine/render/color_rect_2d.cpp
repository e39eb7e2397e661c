/*
 * Fills from the local origin the same rectangle that local_bounds() reports for culling.
 */
#include "engine/render/color_rect_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void ColorRect2D::draw(Canvas& canvas) { canvas.draw_rect({ {}, _size }, _color); }

} // namespace engine
