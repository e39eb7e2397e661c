/*
 * Narrows a button by overriding the flat style box of its five states with copies that have new
 * content margins, leaving the theme's own boxes untouched; states with other box kinds are
 * skipped.
 */
#include "client/scenes/kit/compact_button.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/style_box.hpp"

namespace vandor {

void tighten_button(engine::Button& button, float h_margin, float v_margin) {
    for (const char* state : { "normal", "hover", "pressed", "hover_pressed", "disabled" }) {
        const auto* flat = dynamic_cast<const engine::StyleBoxFlat*>(button.theme_stylebox(state));
        if (!flat) continue;
        auto copy = std::make_shared<engine::StyleBoxFlat>(*flat);
        copy->set_content_margins(h_margin, v_margin, h_margin, v_margin);
        button.add_theme_stylebox_override(state, copy);
    }
}

} // namespace vandor
