#pragma once
// Label: text in one style, aligned in its rectangle, optionally wrapped at words, clipped, or
// cut with an ellipsis; with outline and shadow from the theme.

#include "engine/ui/control.hpp"

#include <string>
#include <vector>

namespace engine {

enum class TextOverrun : uint8_t { None, Clip, Ellipsis };

class Label : public Control {
public:
    Label();
    explicit Label(std::string text);

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    HAlign horizontal_alignment() const { return _h_align; }
    void set_horizontal_alignment(HAlign a) { _h_align = a; }
    VAlign vertical_alignment() const { return _v_align; }
    void set_vertical_alignment(VAlign a) { _v_align = a; }
    bool autowrap() const { return _autowrap; }
    void set_autowrap(bool on);
    TextOverrun text_overrun() const { return _overrun; }
    void set_text_overrun(TextOverrun o);
    bool clip_text() const { return _overrun != TextOverrun::None; }
    void set_clip_text(bool on) { set_text_overrun(on ? TextOverrun::Clip : TextOverrun::None); }
    bool uppercase() const { return _uppercase; }
    void set_uppercase(bool on);
    // 0: no limit.
    int max_lines_visible() const { return _max_lines; }
    void set_max_lines_visible(int n);

    // The lines as drawn at the current width (wrapped or not).
    const std::vector<std::string>& lines() const;
    int line_count() const { return int(lines().size()); }

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "Label"; }
    void draw_control(Canvas& canvas) override;
    void size_changed() override;
    void theme_changed() override { _lines_valid = false; }

private:
    void invalidate();
    std::string shown_text() const;

    std::string _text;
    HAlign _h_align { HAlign::Left };
    VAlign _v_align { VAlign::Top };
    bool _autowrap { false };
    TextOverrun _overrun { TextOverrun::None };
    bool _uppercase { false };
    int _max_lines { 0 };
    mutable std::vector<std::string> _lines;
    mutable bool _lines_valid { false };
    mutable float _lines_width { -1 };
    mutable const Font* _lines_font { nullptr };
};

} // namespace engine
