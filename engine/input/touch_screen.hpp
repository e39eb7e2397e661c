#pragma once
// Whether the device has a touch screen: the platform's answer (SDL knows a touch device; with
// SDL's mouse-to-touch hint the mouse counts as one), unless something has said otherwise. The
// development switch that forces the touch controls on, and tests that play a phone, set the
// answer; clearing it gives the platform's answer back.

#include <optional>

namespace engine::touch_screen {

bool available();
void set_override(std::optional<bool> has_touch_screen);
std::optional<bool> override_value();

} // namespace engine::touch_screen
