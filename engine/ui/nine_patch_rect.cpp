/*
 * Hands the stored patch settings to draw_nine_patch, over the control's whole rectangle,
 * untinted.
 */
#include "engine/ui/nine_patch_rect.hpp"

#include "engine/ui/style_box.hpp"

namespace engine {

void NinePatchRect::draw_control(Canvas& canvas) {
    draw_nine_patch(canvas, _texture, { {}, size() }, _region, _margin, _tile_h, _tile_v, _draw_center,
                    Color::white());
}

} // namespace engine
