/*
 * Keeps a number and the text of an inner field in step. Outward, a changed value is formatted by
 * value_text() and written to the field; inward, apply_text() strips prefix and suffix, parses the
 * rest and sets the value. Arrow presses and the Up and Down keys read the field first and then
 * add a step, so typing not yet entered is not lost.
 */
#include "engine/ui/spin_box.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"
#include "engine/ui/line_edit.hpp"

#include <SDL2/SDL_keycode.h>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
constexpr float ARROWS_W = 20;
}

SpinBox::SpinBox() {
    _field = add<LineEdit>();
    _field->set_full_rect();
    _field->set_offset(Side::Right, -ARROWS_W);
    _field->text_submitted.connect(*this, [this](const std::string&) { apply_text(); });
    _field->focus_exited.connect(*this, [this] { apply_text(); });
    refresh_text();
}

bool SpinBox::editable() const { return _field->editable(); }
void SpinBox::set_editable(bool on) { _field->set_editable(on); }

std::string SpinBox::value_text() const {
    double v = value();
    std::string num;
    // Whole steps show no decimals: 3 with a step of 1, but 2.50 with a step of 0.5. The bound
    // keeps the rounded value within int64_t.
    if (step() > 0 && std::floor(step()) == step() && std::abs(v) < 1e15)
        num = std::to_string(int64_t(std::llround(v)));
    else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        num = buf;
    }
    std::string out = _prefix.empty() ? num : _prefix + " " + num;
    if (!_suffix.empty()) out += " " + _suffix;
    return out;
}

void SpinBox::refresh_text() {
    if (_field) _field->set_text(value_text());
}

void SpinBox::apply_text() {
    std::string t = _field->text();
    // With prefix "$" and suffix "kg", "$ 1,5 kg" is reduced to " 1.5 "; strtod skips the leading
    // space and the loop below accepts the trailing one. "12x" is refused.
    if (!_prefix.empty() && t.starts_with(_prefix)) t.erase(0, _prefix.size());
    if (!_suffix.empty() && t.ends_with(_suffix)) t.erase(t.size() - _suffix.size());
    for (auto& c : t)
        if (c == ',') c = '.';
    const char* begin = t.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // strtod also reads "inf" and "nan", which must not become the value.
    bool ok = end != begin && std::isfinite(v);
    if (ok)
        for (const char* p = end; *p; ++p)
            if (*p != ' ') ok = false;
    if (ok) set_value(v);
    // Done in both cases: refused text gives way to the value, and accepted text takes the
    // standard form, so "2.5" becomes "2.50" with a step of 0.5.
    refresh_text();
}

// The same strip serves hit tests, hover and drawing; its upper half steps up.
Rect2 SpinBox::arrows_rect() const { return { size().x - ARROWS_W, 0, ARROWS_W, size().y }; }

Vec2 SpinBox::get_minimum_size() const {
    Vec2 m = _field->combined_minimum_size();
    return { m.x + ARROWS_W, m.y };
}

void SpinBox::gui_input(InputEvent& e) {
    // Without a step, one notch or press moves the value by 1.
    const double s = step() > 0 ? step() : 1;
    const bool primary = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                         e.type == InputEvent::Type::Touch;
    if (primary && e.pressed && arrows_rect().has_point(e.position)) {
        e.handled = true;
        if (!editable()) return;
        apply_text();
        set_value(value() + (e.position.y < size().y * 0.5f ? s : -s));
        return;
    }
    if (e.type == InputEvent::Type::MouseMotion) {
        _arrow_hot = arrows_rect().has_point(e.position) ? (e.position.y < size().y * 0.5f ? 1 : -1) : 0;
        return;
    }
    if (e.type == InputEvent::Type::MouseWheel && e.wheel.y != 0 && editable()) {
        e.handled = true;
        set_value(value() + (e.wheel.y > 0 ? s : -s));
        return;
    }
    if (e.type == InputEvent::Type::Key && e.pressed && editable() &&
        (e.keycode == SDLK_UP || e.keycode == SDLK_DOWN)) {
        e.handled = true;
        apply_text();
        set_value(value() + (e.keycode == SDLK_UP ? s : -s));
    }
}

void SpinBox::draw_control(Canvas& canvas) {
    Rect2 a = arrows_rect();
    if (auto* sb = theme_stylebox("normal")) sb->draw(canvas, a);
    const float cx = a.position.x + a.size.x * 0.5f, h = a.size.y;
    const Color up = theme_color(_arrow_hot == 1 && is_hovered() ? "arrow_hover_color" : "arrow_color");
    const Color dn = theme_color(_arrow_hot == -1 && is_hovered() ? "arrow_hover_color" : "arrow_color");
    Vec2 tri_up[3] = { { cx - 4, h * 0.42f }, { cx + 4, h * 0.42f }, { cx, h * 0.42f - 5 } };
    Vec2 tri_dn[3] = { { cx - 4, h * 0.58f }, { cx, h * 0.58f + 5 }, { cx + 4, h * 0.58f } };
    canvas.draw_colored_polygon(tri_up, up);
    canvas.draw_colored_polygon(tri_dn, dn);
}

} // namespace engine
