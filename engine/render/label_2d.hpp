#pragma once
// Label2D: world-space text with outline and shadow (floating combat text, names over heads).
// The alignment says where the node's position sits on the text block: Left/Top puts the block's
// top-left corner there, Center/Center its middle (Fill sits as Left/Top).

#include "engine/render/align.hpp"
#include "engine/render/canvas_item.hpp"
#include "engine/render/font.hpp"

#include <string>
#include <vector>

namespace engine {

class Label2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    const std::string& text() const { return _text; }
    void set_text(std::string t);
    int font_size() const { return _font_size; }
    void set_font_size(int s);
    FontStyle font_style() const { return _font_style; }
    void set_font_style(FontStyle s);
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }
    int outline_size() const { return _style.outline_size; }
    void set_outline_size(int s) { _style.outline_size = std::clamp(s, 0, 32); }
    Color outline_color() const { return _style.outline_color; }
    void set_outline_color(Color c) { _style.outline_color = c; }
    void set_shadow(Color color, Vec2 offset = { 1, 1 }) {
        _style.shadow_color = color;
        _style.shadow_offset = offset;
    }
    const TextStyle& text_style() const { return _style; }

    HAlign h_align() const { return _h_align; }
    void set_h_align(HAlign a) { _h_align = a; }
    VAlign v_align() const { return _v_align; }
    void set_v_align(VAlign a) { _v_align = a; }
    // Wraps at this width (local pixels); 0 keeps the text's own lines.
    float wrap_width() const { return _wrap_width; }
    void set_wrap_width(float w);

    // The text block's size and rectangle in local coordinates.
    Vec2 text_size() const;
    Rect2 get_rect() const;
    // The lines as drawn (after wrapping).
    const std::vector<std::string>& lines() const;

    void draw(Canvas& canvas) override;
    std::optional<Rect2> local_bounds() const override {
        return get_rect().grow(float(_style.outline_size) + 2);
    }

private:
    void relayout() const;
    const Font& font() const { return Font::get(_font_size, _font_style); }

    std::string _text;
    int _font_size { 16 };
    FontStyle _font_style { FontStyle::Regular };
    Color _color { Color::white() };
    TextStyle _style;
    HAlign _h_align { HAlign::Center };
    VAlign _v_align { VAlign::Center };
    float _wrap_width { 0 };

    mutable bool _dirty { true };
    mutable std::vector<std::string> _lines;
    mutable std::vector<float> _widths;
    mutable Vec2 _size;
};

} // namespace engine
