#pragma once
// Button: a BaseButton with text and an optional icon, in the normal, hover, pressed, disabled and
// focus styles of the theme. A flat button draws no background until hovered or pressed.

#include "engine/render/texture.hpp"
#include "engine/ui/base_button.hpp"

#include <string>

namespace engine {

class Button : public BaseButton {
public:
    Button() = default;
    explicit Button(std::string text)
        : _text(std::move(text)) {}

    const std::string& text() const { return _text; }
    void set_text(std::string t);
    const TextureRef& icon() const { return _icon; }
    void set_icon(TextureRef icon);
    bool flat() const { return _flat; }
    void set_flat(bool on) { _flat = on; }
    HAlign alignment() const { return _align; }
    void set_alignment(HAlign a) { _align = a; }
    // The icon sits left of the text (or right when false).
    bool icon_first() const { return _icon_first; }
    void set_icon_first(bool on) { _icon_first = on; }
    // A tint of the icon in every state (white: as drawn).
    Color icon_modulate() const { return _icon_modulate; }
    void set_icon_modulate(Color c) { _icon_modulate = c; }
    // The icon scales to the button's height (less the style margins) instead of its own size.
    bool expand_icon() const { return _expand_icon; }
    void set_expand_icon(bool on) {
        _expand_icon = on;
        update_minimum_size();
    }
    bool clip_text() const { return _clip_text; }
    void set_clip_text(bool on) {
        _clip_text = on;
        update_minimum_size();
    }

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "Button"; }
    void draw_control(Canvas& canvas) override;
    // The style box for the current state (nullptr: none).
    const StyleBox* state_style() const;
    Color state_font_color() const;
    Vec2 icon_draw_size(float content_height) const;
    // Draws icon and text into a content rectangle.
    void draw_content(Canvas& canvas, Rect2 area);

private:
    std::string _text;
    TextureRef _icon;
    bool _flat { false };
    HAlign _align { HAlign::Center };
    bool _icon_first { true };
    bool _expand_icon { false };
    Color _icon_modulate { Color::white() };
    bool _clip_text { false };
};

} // namespace engine
