#pragma once
// SpinBox: a number in a field with up and down arrows; the wheel and the Up/Down keys step it.
// Typed text is read when Enter is pressed or the field loses focus (an unreadable text puts the
// value back).

#include "engine/ui/range.hpp"

#include <string>

namespace engine {

class LineEdit;

class SpinBox : public Range {
public:
    SpinBox();

    const std::string& prefix() const { return _prefix; }
    void set_prefix(std::string p) {
        _prefix = std::move(p);
        refresh_text();
    }
    const std::string& suffix() const { return _suffix; }
    void set_suffix(std::string s) {
        _suffix = std::move(s);
        refresh_text();
    }
    bool editable() const;
    void set_editable(bool on);
    LineEdit* line_edit() const { return _field; }
    // The text as shown: prefix, value, suffix.
    std::string value_text() const;
    // Reads what was typed into the field.
    void apply_text();

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "SpinBox"; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void value_updated() override { refresh_text(); }
    void hover_changed(bool) override {}

private:
    void refresh_text();
    Rect2 arrows_rect() const;

    LineEdit* _field { nullptr };
    std::string _prefix;
    std::string _suffix;
    int _arrow_hot { 0 }; // 1 up, -1 down
};

} // namespace engine
