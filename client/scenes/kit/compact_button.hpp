#pragma once
// Small buttons (a party header's "_", the world map's 24 px icons): the theme's look with
// narrower content margins, so that a short text or an icon fits the button's own size instead
// of being cut to "…" or widening the button.

namespace engine {
class Button;
}

namespace vandor {

void tighten_button(engine::Button& button, float h_margin = 2, float v_margin = 1);

} // namespace vandor
