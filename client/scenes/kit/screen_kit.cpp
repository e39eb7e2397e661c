/*
 * Builds the common pieces of the screens out of engine controls, and cleans or capitalises text
 * for them. The builders add their controls as children of the node they are given, which owns
 * them, and return plain pointers for further set-up. No state is kept here: the retry dialog's
 * pointer lives with the caller and is passed in by reference.
 */
#include "client/scenes/kit/screen_kit.hpp"

#include "engine/render/texture.hpp"
#include "engine/ui/accept_dialog.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>

namespace vandor::screen_kit {

// Bytes are compared as unsigned, since the bytes of an accented UTF-8 letter could be negative as
// plain char and would be cut off as blanks. For "  Ana\n", b stops at 2 and e at 5, which leaves
// "Ana".
std::string trim_blanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32)
        --e;
    return std::string(text.substr(b, e - b));
}

std::string upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out += char(c - 32);
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // U+00E0..U+00FE (à..þ, but not ÷) have their capitals 0x20 below.
            unsigned char d = static_cast<unsigned char>(text[++i]);
            // The second byte is consumed together with 0xC3, so the text keeps its byte length:
            // "ã" (C3 A3) becomes "Ã" (C3 83). "ÿ" (C3 BF) lies outside the range because its
            // capital is not in Latin-1.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
            out += char(c);
            out += char(d);
        } else {
            out += char(c);
        }
    }
    return out;
}

void add_backdrop(engine::Control& screen) {
    auto* bg = screen.add<engine::TextureRect>(engine::load_texture("res://assets/UI/main_menu_bg.png"));
    bg->set_name("Background");
    bg->set_expand(true);
    bg->set_stretch_mode(engine::StretchMode::KeepAspectCovered);
    bg->set_mouse_filter(engine::MouseFilter::Ignore);
    bg->set_full_rect();
    // Added after the picture so that it is drawn over it. Both ignore the mouse, so neither takes
    // clicks meant for the screen.
    auto* veil = screen.add<engine::ColorRect>(VEIL);
    veil->set_name("Veil");
    veil->set_mouse_filter(engine::MouseFilter::Ignore);
    veil->set_full_rect();
}

engine::CenterContainer* add_centred_holder(engine::Control& screen, const std::string& name) {
    auto* scroll = screen.add<engine::ScrollContainer>();
    scroll->set_name(name + "Scroll");
    scroll->set_full_rect();
    // Clicks beside the panel reach what lies below (the other view's holder, the screen).
    scroll->set_mouse_filter(engine::MouseFilter::Pass);
    // Filling the view while the panel fits, so that it is centred; as large as the panel when not.
    auto* center = scroll->add<engine::CenterContainer>();
    center->set_name(name);
    return center;
}

std::shared_ptr<engine::StyleBoxFlat> panel_style(engine::Color bg, engine::Color border, float radius,
                                                  float border_width, float margin) {
    auto s = engine::make_flat_style(bg, radius, border_width, border, margin);
    s->shadow_color = { 0, 0, 0, 0.45f };
    // A shadow wider than the corner radius draws wrongly; keep it within.
    s->shadow_size = std::min(radius, 10.0f);
    // The shadow falls 4 px downwards. Its size follows the radius up to 10: a radius of 8 gives
    // 8, a radius of 12 gives 10.
    s->shadow_offset = { 0, 4 };
    return s;
}

engine::Label* add_label(engine::Node& parent, const std::string& text, int size,
                         std::optional<engine::Color> color, bool centred) {
    auto* l = parent.add<engine::Label>(text);
    if (size > 0) l->add_theme_font_size_override("font_size", size);
    if (color) l->add_theme_color_override("font_color", *color);
    if (centred) l->set_horizontal_alignment(engine::HAlign::Center);
    return l;
}

engine::Button* add_button(engine::Node& parent, const std::string& text, const std::string& icon_path,
                           float min_height) {
    auto* b = parent.add<engine::Button>(text);
    if (!icon_path.empty()) {
        if (auto tex = engine::load_texture(icon_path)) {
            b->set_icon(tex);
            b->add_theme_constant_override("icon_max_width", ICON_SIZE);
        }
    }
    b->set_focus_mode(engine::FocusMode::All);
    b->set_custom_minimum_size({ 0, min_height });
    return b;
}

// The line starts empty and hidden; whoever sets its text must also show or hide it, as
// MainMenu::_set_error does. The fixed width gives the wrapping something to break at.
engine::Label* add_message_line(engine::Node& parent, const std::string& name, float width) {
    engine::Label* line = add_label(parent, "", 13, ERROR_RED, true);
    line->set_name(name);
    line->set_autowrap(true);
    line->set_custom_minimum_size({ width, 0 });
    line->hide();
    return line;
}

void show_retry_dialog(engine::Node& screen, engine::ConfirmationDialog*& dialog, const std::string& text,
                       std::function<void()> on_retry) {
    // The caller's pointer must be null before the first call and is filled in here. on_retry is
    // connected just that once: on later calls the text changes, but a different callback would be
    // ignored.
    if (!dialog) {
        dialog = screen.add<engine::ConfirmationDialog>();
        dialog->set_name("RetryDialog");
        dialog->set_title("Servidor indisponível");
        dialog->set_ok_button_text("Tentar novamente");
        dialog->set_cancel_button_text("Cancelar");
        dialog->confirmed.connect(screen, std::move(on_retry));
    }
    dialog->set_text(text);
    dialog->popup_centered({ 380, 0 });
}

} // namespace vandor::screen_kit
