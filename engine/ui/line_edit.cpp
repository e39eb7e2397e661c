/*
 * Edits one line of UTF-8 text with a caret, a selection, a length limit and an optional masked
 * display. The caret and the anchor are byte offsets into the real text and must sit on character
 * boundaries; the selection is the span between them. Typed and pasted text goes through
 * insert_text_at_caret(), and user edits end in changed(), which emits text_changed, while
 * set_text() emits nothing. Drawing adjusts the scroll offset to keep the caret in view, and
 * pointer input uses that offset to find the character under a point.
 */
#include "engine/ui/line_edit.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/utf8.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/clipboard.hpp"

#include <SDL2/SDL_keycode.h>
#include <cmath>

namespace engine {

LineEdit::LineEdit() {
    set_focus_mode(FocusMode::All);
    set_default_cursor_shape(CursorShape::IBeam);
}

LineEdit::LineEdit(std::string placeholder)
    : LineEdit() {
    _placeholder = std::move(placeholder);
}

// Keeps at most `room` characters, counted as code points and not bytes. With room for 3, "a",
// tab, "b", "c" gives "a b": the tab becomes a space, and the "c" sets rejected.
std::string LineEdit::filtered(std::string_view t, size_t room, bool& rejected) const {
    std::string out;
    size_t count = 0;
    for (size_t p = 0; p < t.size();) {
        // decode() moves p past the character, so the loop header has no step and `continue` still
        // advances.
        char32_t c = utf8::decode(t, p);
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        // Comes after tabs and line breaks became spaces, so char_filter is asked about a space
        // and never sees a control character.
        if (c < 0x20 || c == 0x7F || (char_filter && !char_filter(c))) {
            rejected = true;
            continue;
        }
        if (count >= room) {
            rejected = true;
            continue;
        }
        utf8::append(out, c);
        ++count;
    }
    return out;
}

void LineEdit::set_text(std::string_view t) {
    bool rejected = false;
    _text = filtered(t, _max_length > 0 ? size_t(_max_length) : size_t(-1), rejected);
    _caret = std::min(_caret, _text.size());
    // The old offset may fall inside a multi-byte character of the new text; turning it into a
    // character count and back puts it on a boundary.
    if (_caret < _text.size())
        _caret = utf8::offset_of(_text, utf8::length(std::string_view(_text).substr(0, _caret)));
    _anchor = NO_SELECTION;
    update_minimum_size();
}

void LineEdit::set_max_length(int n) {
    _max_length = std::max(0, n);
    // The copy keeps the view passed to set_text() from pointing into the string being replaced.
    if (_max_length > 0 && utf8::length(_text) > size_t(_max_length)) set_text(std::string(_text));
}

// Columns count characters while _caret counts bytes: after "né" the caret is at byte 3 and the
// column is 2.
int LineEdit::caret_column() const { return int(utf8::length(std::string_view(_text).substr(0, _caret))); }

void LineEdit::set_caret_column(int column) {
    _caret = utf8::offset_of(_text, size_t(std::max(0, column)));
    touch_blink();
}

void LineEdit::select_all() {
    if (_text.empty()) return;
    _anchor = 0;
    // The caret goes to the end, so Shift+Left then shortens the selection from the right.
    _caret = _text.size();
}

std::string LineEdit::selected_text() const {
    if (!has_selection()) return {};
    // The anchor may lie on either side of the caret, depending on the direction of the selection.
    size_t a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    return _text.substr(a, b - a);
}

// The mask has one _secret_char for each character, so columns match the real text even where byte
// offsets differ.
std::string LineEdit::display_text() const {
    if (!_secret) return _text;
    std::string s;
    size_t n = utf8::length(_text);
    for (size_t i = 0; i < n; ++i)
        s += _secret_char;
    return s;
}

void LineEdit::erase_selection() {
    if (!has_selection()) {
        // A leftover anchor would turn the next change of the caret into a selection.
        _anchor = NO_SELECTION;
        return;
    }
    size_t a = std::min(_anchor, _caret), b = std::max(_anchor, _caret);
    _text.erase(a, b - a);
    _caret = a;
    _anchor = NO_SELECTION;
}

void LineEdit::insert_text_at_caret(std::string_view t) {
    if (!_editable) return;
    const bool had_selection = has_selection();
    std::string before = _text;
    size_t caret_before = _caret;
    // Erased before the room is counted, so replaced text frees its space: with a limit of 5 and
    // "ell" selected in "hello", 2 characters remain and 3 may be inserted.
    erase_selection();
    size_t room = size_t(-1);
    if (_max_length > 0) {
        size_t len = utf8::length(_text);
        room = len >= size_t(_max_length) ? 0 : size_t(_max_length) - len;
    }
    bool rejected = false;
    std::string add = filtered(t, room, rejected);
    // With a selection the erased part is already a change, so the code goes on to changed() even
    // when nothing was accepted.
    if (add.empty() && !had_selection) {
        // Nothing accepted: text and caret stay as they were.
        _text = std::move(before);
        _caret = caret_before;
        if (rejected) text_change_rejected.emit(std::string(t));
        return;
    }
    _text.insert(_caret, add);
    _caret += add.size();
    if (rejected) text_change_rejected.emit(std::string(t));
    changed();
}

void LineEdit::changed() {
    touch_blink();
    update_minimum_size();
    // Emitted last, so handlers see the final text and caret.
    text_changed.emit(_text);
}

// Restarts the blink cycle so that the caret shows right after an edit or a move. Outside a tree
// there is no clock to read.
void LineEdit::touch_blink() {
    if (tree()) _blink_start = tree()->real_time();
}

void LineEdit::move_caret(size_t to, bool extend) {
    if (extend) {
        // Only the first extending move sets the anchor: from caret 2 in plain ASCII, two
        // Shift+Right steps leave the anchor at 2 and the caret at 4.
        if (_anchor == NO_SELECTION) _anchor = _caret;
    } else {
        _anchor = NO_SELECTION;
    }
    _caret = std::min(to, _text.size());
    touch_blink();
}

// Skips spaces, then the word before them: from the end of "foo bar " (8) it goes to 4. Only a
// space parts words, so punctuation belongs to them.
size_t LineEdit::word_left(size_t from) const {
    size_t p = from;
    while (p > 0 && _text[utf8::prev(_text, p)] == ' ')
        p = utf8::prev(_text, p);
    while (p > 0 && _text[utf8::prev(_text, p)] != ' ')
        p = utf8::prev(_text, p);
    return p;
}

// Stops at the end of a word and not at the start of the next: in "foo bar" it goes from 0 to 3,
// then to 7.
size_t LineEdit::word_right(size_t from) const {
    size_t p = from;
    while (p < _text.size() && _text[p] == ' ')
        p = utf8::next(_text, p);
    while (p < _text.size() && _text[p] != ' ')
        p = utf8::next(_text, p);
    return p;
}

float LineEdit::caret_x(size_t byte) const {
    const Font& font = theme_font();
    // Goes through the character count because a masked text has other byte offsets than the real
    // one. The result is measured from the start of the text, before scrolling.
    size_t cps = utf8::length(std::string_view(_text).substr(0, std::min(byte, _text.size())));
    std::string shown = display_text();
    return font.measure(std::string_view(shown).substr(0, utf8::offset_of(shown, cps))).x;
}

size_t LineEdit::column_at(float x) const {
    // x is in text coordinates (after scroll); the nearest boundary between characters wins.
    size_t best = 0;
    float best_d = std::abs(x);
    for (size_t p = 0; p < _text.size();) {
        p = utf8::next(_text, p);
        float d = std::abs(caret_x(p) - x);
        // With boundaries at 0, 10 and 20, an x of 14 picks the one at 10; on a tie the left one
        // stays.
        if (d < best_d) {
            best_d = d;
            best = p;
        }
    }
    return best;
}

void LineEdit::focus_changed(bool focused) {
    if (focused) {
        touch_blink();
        if (_select_on_focus) select_all();
    } else {
        // Ends a drag selection too, so later motion cannot select in a field without focus.
        _selecting = false;
        deselect();
    }
}

void LineEdit::gui_input(InputEvent& e) {
    const StyleBox* sb = theme_stylebox("normal");
    const float left = sb ? sb->content_margin(Side::Left) : 0;

    if (e.type == InputEvent::Type::MouseButton || e.type == InputEvent::Type::Touch) {
        if (e.type == InputEvent::Type::MouseButton && e.button != MouseButton::Left) return;
        e.handled = true;
        if (e.pressed) {
            if (e.double_click) {
                select_all();
                // Returns before _selecting is set, so a small move during the double click does
                // not shrink the selection.
                return;
            }
            size_t at = column_at(e.position.x - left + _scroll);
            const bool extend = e.shift();
            move_caret(at, extend);
            _selecting = true;
        } else {
            _selecting = false;
        }
        return;
    }
    if (e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag) {
        // Mouse motion also needs the button bit, so moving with no button held selects nothing
        // even if the release never came here.
        if (_selecting && (e.button_mask & 1 || e.type == InputEvent::Type::TouchDrag)) {
            size_t at = column_at(e.position.x - left + _scroll);
            // The press cleared the anchor, so the first motion sets it where the press put the
            // caret.
            if (_anchor == NO_SELECTION) _anchor = _caret;
            _caret = at;
            e.handled = true;
        }
        return;
    }
    if (e.type == InputEvent::Type::Text) {
        e.handled = true;
        insert_text_at_caret(e.text);
        return;
    }
    if (e.type != InputEvent::Type::Key) return;

    const int32_t k = e.keycode;
    if (k == SDLK_TAB) return; // focus moves on
    if (!e.pressed) {
        // Releases of keys that typed stay here too, so the world never sees half a key.
        if (k < 0x80 || k == SDLK_BACKSPACE || k == SDLK_DELETE || k == SDLK_LEFT || k == SDLK_RIGHT)
            e.handled = true;
        return;
    }
    // The GUI modifier counts as Ctrl, which makes the Command key work for shortcuts on macOS.
    const bool shift = e.shift(), ctrl = e.ctrl() || (e.mods & Mod::GUI);
    // Assumes the key is used; the last line of this method gives back those that are not.
    e.handled = true;
    // Ctrl with Alt is left out because some keyboard layouts report AltGr that way to type
    // characters.
    if (ctrl && !e.alt()) {
        switch (k) {
        case SDLK_a:
            select_all();
            return;
        case SDLK_c:
            // A masked text is never copied or cut to the clipboard.
            if (has_selection() && !_secret) clipboard::set_text(selected_text());
            return;
        case SDLK_x:
            if (has_selection() && !_secret && _editable) {
                clipboard::set_text(selected_text());
                erase_selection();
                changed();
            }
            return;
        case SDLK_v:
            if (_editable) insert_text_at_caret(clipboard::text());
            return;
        default:
            break;
        }
    }
    switch (k) {
    case SDLK_LEFT:
        // Without Shift an arrow collapses the selection to its edge and does not step further:
        // for 2 to 5, Left gives 2 and Right gives 5.
        if (has_selection() && !shift)
            move_caret(std::min(_anchor, _caret), false);
        else
            move_caret(ctrl ? word_left(_caret) : utf8::prev(_text, _caret), shift);
        return;
    case SDLK_RIGHT:
        if (has_selection() && !shift)
            move_caret(std::max(_anchor, _caret), false);
        else
            move_caret(ctrl ? word_right(_caret) : utf8::next(_text, _caret), shift);
        return;
    case SDLK_HOME:
        move_caret(0, shift);
        return;
    case SDLK_END:
        move_caret(_text.size(), shift);
        return;
    case SDLK_BACKSPACE:
        // A read-only field still keeps the key to itself.
        if (!_editable) return;
        if (has_selection())
            erase_selection();
        else if (_caret > 0) {
            size_t from = ctrl ? word_left(_caret) : utf8::prev(_text, _caret);
            _text.erase(from, _caret - from);
            _caret = from;
            _anchor = NO_SELECTION;
        } else
            return;
        changed();
        return;
    case SDLK_DELETE:
        if (!_editable) return;
        if (has_selection())
            erase_selection();
        else if (_caret < _text.size()) {
            size_t to = ctrl ? word_right(_caret) : utf8::next(_text, _caret);
            _text.erase(_caret, to - _caret);
        } else
            return;
        changed();
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
        NodeRef<LineEdit> self(this);
        text_submitted.emit(_text);
        return;
    }
    case SDLK_ESCAPE:
        release_focus();
        return;
    default:
        break;
    }
    // Keys that type or edit stay here; the rest (function keys, Up/Down) go on to the world.
    if (k >= 0x80 || ctrl || e.alt()) e.handled = k == SDLK_KP_ENTER;
}

Vec2 LineEdit::get_minimum_size() const {
    const Font& font = theme_font();
    // The width comes from the theme's character count, at least one, and not from the text, which
    // scrolls when it is longer.
    const float chars = float(std::max(1, theme_constant("minimum_character_width")));
    Vec2 m { font.measure("M").x * chars, font.line_height() };
    if (const StyleBox* sb = theme_stylebox("normal")) m += sb->minimum_size();
    return { std::ceil(m.x), std::ceil(m.y) };
}

void LineEdit::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    const StyleBox* sb = theme_stylebox(_editable ? "normal" : "read_only");
    // A theme without a read_only box falls back to the normal one.
    if (!sb) sb = theme_stylebox("normal");
    if (sb) sb->draw(canvas, r);
    Rect2 area = sb ? sb->content_rect(r) : r;
    const Font& font = theme_font();
    const float ty = area.position.y + std::floor((area.size.y - font.line_height()) * 0.5f);
    const bool focused = has_focus();

    if (_text.empty()) {
        if (!_placeholder.empty()) {
            float w = font.measure(_placeholder).x;
            float x = area.position.x;
            if (_align == HAlign::Center)
                x += std::floor((area.size.x - w) * 0.5f);
            else if (_align == HAlign::Right)
                x += area.size.x - w;
            canvas.push_clip_rect(area);
            canvas.draw_string(font, { x, ty }, _placeholder, theme_color("font_placeholder_color"));
            canvas.pop_clip_rect();
        }
        // Drawing goes on after this, so an empty focused field still shows its caret over the
        // placeholder.
        _scroll = 0;
    }
    std::string shown = display_text();
    const float text_w = font.measure(shown).x;
    const float cx = caret_x(_caret);
    // Keep the caret in view when the text is wider than the field.
    if (text_w <= area.size.x)
        _scroll = 0;
    else {
        // In an area 100 wide a caret at 250 gives a scroll of 152, which places it at 98, 2
        // inside the right edge.
        if (cx - _scroll > area.size.x - 2) _scroll = cx - area.size.x + 2;
        if (cx - _scroll < 0) _scroll = cx;
        // After a deletion the old offset may be too large. A text 300 wide allows up to 202,
        // which leaves room for the caret after the last character.
        _scroll = std::clamp(_scroll, 0.0f, text_w - area.size.x + 2);
    }
    float x0 = area.position.x - _scroll;
    // Alignment applies only to a text that fits; a wider one is placed by the scroll offset
    // alone.
    if (text_w <= area.size.x) {
        if (_align == HAlign::Center)
            x0 += std::floor((area.size.x - text_w) * 0.5f);
        else if (_align == HAlign::Right)
            x0 += area.size.x - text_w;
    }
    canvas.push_clip_rect(area.grow(1));
    if (has_selection() && focused) {
        float a = caret_x(std::min(_anchor, _caret)), b = caret_x(std::max(_anchor, _caret));
        canvas.draw_rect({ x0 + a, ty, b - a, font.line_height() }, theme_color("selection_color"));
    }
    if (!shown.empty())
        canvas.draw_string(font, { x0, ty }, shown,
                           theme_color(_editable ? "font_color" : "font_uneditable_color"));
    if (focused && _editable) {
        const double now = tree() ? tree()->real_time() : 0;
        // The caret shows for the first 0.7 of each 1.2 seconds: 1.5 seconds after the last touch
        // the remainder is 0.3, so it is visible.
        if (std::fmod(now - _blink_start, 1.2) < 0.7)
            canvas.draw_rect({ x0 + cx, ty, 1.5f, font.line_height() }, theme_color("caret_color"));
    }
    canvas.pop_clip_rect();
    if (focused)
        if (const StyleBox* f = theme_stylebox("focus")) f->draw(canvas, r);
}

} // namespace engine
