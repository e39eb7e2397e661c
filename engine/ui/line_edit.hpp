#pragma once
// LineEdit: one line of editable text. Typing arrives as text events (already composed, so
// "ç", "ã" and "é" come whole); keys move the caret, select, delete, copy and paste. A character
// filter rejects what it does not accept without moving the caret; secret mode draws bullets.

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

#include <functional>
#include <string>

namespace engine {

class LineEdit : public Control {
public:
    LineEdit();
    explicit LineEdit(std::string placeholder);

    const std::string& text() const { return _text; }
    // Replaces the text (filtered and cut to the maximum length); emits nothing.
    void set_text(std::string_view t);
    void clear() { set_text(""); }
    const std::string& placeholder() const { return _placeholder; }
    void set_placeholder(std::string p) { _placeholder = std::move(p); }
    bool secret() const { return _secret; }
    void set_secret(bool on) { _secret = on; }
    const std::string& secret_character() const { return _secret_char; }
    void set_secret_character(std::string c) { _secret_char = c.empty() ? "•" : std::move(c); }
    // In characters; 0: no limit.
    int max_length() const { return _max_length; }
    void set_max_length(int n);
    bool editable() const { return _editable; }
    void set_editable(bool on) { _editable = on; }
    HAlign alignment() const { return _align; }
    void set_alignment(HAlign a) { _align = a; }
    bool select_all_on_focus() const { return _select_on_focus; }
    void set_select_all_on_focus(bool on) { _select_on_focus = on; }
    // Characters the filter refuses are dropped from typing, pastes and set_text.
    std::function<bool(char32_t)> char_filter;

    // In characters.
    int caret_column() const;
    void set_caret_column(int column);
    void select_all();
    void deselect() { _anchor = NO_SELECTION; }
    bool has_selection() const { return _anchor != NO_SELECTION && _anchor != _caret; }
    std::string selected_text() const;
    // Inserts at the caret (replacing the selection) as typing would, and emits text_changed.
    void insert_text_at_caret(std::string_view t);
    // What is drawn: the text, or bullets in secret mode.
    std::string display_text() const;

    Signal<std::string> text_changed;
    Signal<std::string> text_submitted;
    // Typing or a paste lost characters to the filter or the length limit.
    Signal<std::string> text_change_rejected;

    Vec2 get_minimum_size() const override;
    bool wants_text_input() const override { return _editable; }

    bool keeps_pointer_drag() const override { return true; }

protected:
    std::string_view theme_type() const override { return "LineEdit"; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void focus_changed(bool focused) override;

private:
    static constexpr size_t NO_SELECTION = size_t(-1);
    std::string filtered(std::string_view t, size_t room, bool& rejected) const;
    void erase_selection();
    void move_caret(size_t to, bool extend);
    size_t column_at(float x) const;
    float caret_x(size_t byte) const;
    void changed();
    void touch_blink();
    size_t word_left(size_t from) const;
    size_t word_right(size_t from) const;

    std::string _text;
    std::string _placeholder;
    std::string _secret_char { "•" };
    bool _secret { false };
    int _max_length { 0 };
    bool _editable { true };
    HAlign _align { HAlign::Left };
    bool _select_on_focus { false };
    size_t _caret { 0 };
    size_t _anchor { NO_SELECTION };
    bool _selecting { false };
    float _scroll { 0 };
    double _blink_start { 0 };
};

} // namespace engine
