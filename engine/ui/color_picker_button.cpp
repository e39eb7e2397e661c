/*
 * Shows a colour and opens a popup picker to edit it. The constructor nests popup, margin and
 * picker under the button; picker changes are copied to _color and emitted again, while set_color
 * emits nothing.
 */
#include "engine/ui/color_picker_button.hpp"

#include "engine/render/canvas.hpp"
#include "engine/ui/color_picker.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/popup.hpp"

namespace engine {

ColorPickerButton::ColorPickerButton() {
    _popup = add<Popup>();
    auto* m = _popup->add<MarginContainer>();
    m->set_margin_all(6);
    _picker = m->add<ColorPicker>();
    _picker->color_changed.connect(*this, [this](Color c) {
        _color = c;
        color_changed.emit(c);
    });
    _popup->popup_hide.connect(*this, [this] { popup_closed.emit(); });
    set_custom_minimum_size({ 40, 0 });
}

ColorPickerButton::ColorPickerButton(Color c)
    : ColorPickerButton() {
    set_color(c);
}

void ColorPickerButton::set_color(Color c) {
    _picker->set_color(c);
    // Read back from the picker to store the clamped colour, with alpha 1.
    _color = _picker->color();
}

void ColorPickerButton::pressed_action() {
    _picker->set_color(_color);
    _popup->popup_below(global_rect());
}

Vec2 ColorPickerButton::get_minimum_size() const {
    Vec2 m = Button::get_minimum_size();
    m.y = std::max(m.y, 24.0f);
    return m;
}

void ColorPickerButton::draw_control(Canvas& canvas) {
    Button::draw_control(canvas);
    Rect2 r { {}, size() };
    const StyleBox* sb = theme_stylebox("normal");
    Rect2 c = sb ? sb->content_rect(r) : r;
    // Beside a text the swatch takes the right end, 1.6 times as wide as high: a height of 20
    // gives a width of 32.
    if (!text().empty()) c = { c.end().x - c.size.y * 1.6f, c.position.y, c.size.y * 1.6f, c.size.y };
    canvas.draw_rect(c, _color);
    canvas.draw_rect(c, { 0, 0, 0, 0.6f }, false, 1);
}

} // namespace engine
