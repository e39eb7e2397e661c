/*
 * Draws the texture for the button's current state, fitted by the stretch mode, with the focus
 * texture over the whole control on top.
 */
#include "engine/ui/texture_button.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

const TextureRef& TextureButton::current_texture() const {
    // Returns a reference to a member, not a copy, so the result is tied to this button's
    // lifetime.
    auto pick = [&](const TextureRef& t) -> const TextureRef& { return t ? t : texture_normal; };
    switch (draw_mode()) {
    case DrawMode::Disabled:
        return pick(texture_disabled);
    case DrawMode::Pressed:
    case DrawMode::HoverPressed:
        return pick(texture_pressed);
    case DrawMode::Hover:
        return pick(texture_hover);
    case DrawMode::Normal:
        break;
    }
    return texture_normal;
}

Vec2 TextureButton::get_minimum_size() const {
    // Only the normal texture counts, so a change of state does not resize the button.
    if (_ignore_size || !texture_normal) return {};
    return texture_normal->size();
}

void TextureButton::draw_control(Canvas& canvas) {
    const TextureRef& tex = current_texture();
    if (tex) {
        Vec2 s = size(), ts = tex->size();
        Rect2 dest { {}, s };
        if (_stretch == StretchMode::KeepAspectCentered && ts.x > 0 && ts.y > 0) {
            // The smaller ratio fits both sides: a 20x20 texture in a 100x50 button is scaled by
            // 2.5 to 50x50 and placed at x 25.
            float k = std::min(s.x / ts.x, s.y / ts.y);
            dest = { (s - ts * k) * 0.5f, ts * k };
        } else if (_stretch == StretchMode::KeepCentered) {
            dest = { (s - ts) * 0.5f, ts };
        }
        // A disabled button without its own texture is drawn dimmed.
        Color mod = (disabled() && !texture_disabled) ? Color { 0.5f, 0.5f, 0.5f, 0.7f } : Color::white();
        canvas.draw_texture_rect(tex, dest, _stretch == StretchMode::Tile, mod);
    }
    if (has_focus() && texture_focused) canvas.draw_texture_rect(texture_focused, { {}, size() });
}

} // namespace engine
