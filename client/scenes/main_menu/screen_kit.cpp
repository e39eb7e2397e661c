/*
 * Supplies the shared pieces of the menu screens: a backdrop, panel styling, labels and buttons,
 * plus text trimming. The add_ functions create widgets under the parent they are given and return
 * plain pointers for further setup; the parent keeps ownership.
 */
#include "client/scenes/main_menu/screen_kit.hpp"

#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/texture_rect.hpp"

namespace vandor::screen_kit {

// Cuts every byte up to 32 from both ends, so control characters go as well as spaces. For " ab "
// b stops at 1 and e at 3, giving "ab"; blank input gives an empty string. The unsigned cast keeps
// UTF-8 bytes above 127 from counting as negative and being trimmed.
std::string trim_blanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return std::string(text.substr(b, e - b));
}

void add_backdrop(engine::Control& screen) {
    auto* bg = screen.add<engine::TextureRect>(engine::load_texture("res://assets/UI/main_menu_bg.png"));
    bg->set_name("Background");
    bg->set_expand(true);
    bg->set_stretch_mode(engine::StretchMode::KeepAspectCovered);
    bg->set_mouse_filter(engine::MouseFilter::Ignore);
    bg->set_full_rect();
    // Added after the picture so that it lies over it; call this before adding the screen's own
    // controls.
    auto* veil = screen.add<engine::ColorRect>(VEIL);
    veil->set_name("Veil");
    veil->set_mouse_filter(engine::MouseFilter::Ignore);
    veil->set_full_rect();
}

std::shared_ptr<engine::StyleBoxFlat> panel_style(engine::Color bg, engine::Color border, float radius,
                                                  float border_width, float margin) {
    auto s = engine::make_flat_style(bg, radius, border_width, border, margin);
    s->shadow_color = { 0, 0, 0, 0.45f };
    s->shadow_size = 10;
    s->shadow_offset = { 0, 4 };
    return s;
}

engine::Label* add_label(engine::Node& parent, const std::string& text, int size, engine::Color color,
                         bool centred) {
    auto* l = parent.add<engine::Label>(text);
    l->add_theme_font_size_override("font_size", size);
    l->add_theme_color_override("font_color", color);
    l->set_mouse_filter(engine::MouseFilter::Ignore);
    if (centred) l->set_horizontal_alignment(engine::HAlign::Center);
    return l;
}

engine::Button* add_button(engine::Node& parent, const std::string& text, const std::string& icon_path,
                           float min_height) {
    auto* b = parent.add<engine::Button>(text);
    if (!icon_path.empty()) {
        // A texture that fails to load leaves a button with text only.
        if (auto tex = engine::load_texture(icon_path)) {
            b->set_icon(tex);
            b->set_expand_icon(true);
        }
    }
    b->set_focus_mode(engine::FocusMode::All);
    b->set_custom_minimum_size({ 0, min_height });
    return b;
}

} // namespace vandor::screen_kit
