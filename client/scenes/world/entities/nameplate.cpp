#include "client/scenes/world/entities/nameplate.hpp"

#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"

#include <algorithm>

namespace vandor {

float label_zoom(const engine::Node& node) {
    const engine::Camera2D* cam = node.tree() ? engine::Camera2D::current(node.tree()) : nullptr;
    return cam ? cam->zoom().x : 4.5f;
}

engine::Color health_color(float fraction) {
    if (fraction > 0.5f) return { 0.0f, 0.75f, 0.0f };
    if (fraction > 0.25f) return { 0.75f, 0.55f, 0.0f };
    return { 0.75f, 0.0f, 0.0f };
}

Nameplate::Nameplate(const std::string& name, float zoom, int outline, bool with_mana)
    : Node2D("Nameplate") {
    const float s = 1.0f / zoom;
    set_scale({ s, s });
    set_z_index(5);
    // A box one line high above the bar, one pixel apart, laid out in screen pixels.
    _name = add<engine::Label2D>("NameLabel");
    _name->set_text(name);
    _name->set_font_size(int(4.0f * zoom));
    _name->set_color(GREEN);
    _name->set_outline_size(outline);
    _name->set_outline_color({ 0, 0, 0, 1 });
    _name->set_h_align(engine::HAlign::Center);
    _name->set_v_align(engine::VAlign::Top);
    const engine::Vec2 text = _name->text_size();
    const engine::Vec2 bar { 20.0f * zoom, 1.5f * zoom };
    const float width = std::max(text.x, bar.x);
    const float height = text.y + 1.0f + bar.y + (with_mana ? 1.0f + bar.y : 0.0f);
    _name->set_position({ width * 0.5f, 0.0f });
    _bar = add<engine::ColorRect2D>("HpBarBg");
    _bar->set_size(bar);
    _bar->set_position({ (width - bar.x) * 0.5f, text.y + 1.0f });
    _bar->set_color(BAR_BACK);
    _fill = _bar->add<engine::ColorRect2D>("HpBarFill");
    _fill->set_size(bar);
    _fill->set_color(GREEN);
    if (with_mana) {
        _mana_bar = add<engine::ColorRect2D>("MpBarBg");
        _mana_bar->set_size(bar);
        _mana_bar->set_position({ (width - bar.x) * 0.5f, text.y + 2.0f + bar.y });
        _mana_bar->set_color(MANA_BACK);
        _mana_fill = _mana_bar->add<engine::ColorRect2D>("MpBarFill");
        _mana_fill->set_size(bar);
        _mana_fill->set_color(MANA);
    }
    // Centred on the figure, its lower edge 10 px above the figure's centre.
    set_position({ -width * s * 0.5f, -10.0f - height * s });
}

void Nameplate::set_fill(float fraction, engine::Color color) {
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    _fill->set_size({ _bar->size().x * f, _bar->size().y });
    _fill->set_color(color);
}

void Nameplate::set_mana_fill(float fraction) {
    if (!_mana_bar) return;
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    _mana_fill->set_size({ _mana_bar->size().x * f, _mana_bar->size().y });
}

void Nameplate::set_fill_color(engine::Color color) { _fill->set_color(color); }

void Nameplate::set_name_color(engine::Color color) { _name->set_color(color); }

float Nameplate::fill_fraction() const {
    return _bar->size().x > 0 ? _fill->size().x / _bar->size().x : 0.0f;
}

} // namespace vandor
