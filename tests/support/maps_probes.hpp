#pragma once
// The tests' way into the members the maps and the touch joystick keep to themselves; each class
// names its probe a friend. Each accessor is named after the member it reaches, without the
// underscore.
//
//   EXPECT_EQ(MobileJoystickProbe::active_touch_idx(*stick), -1);

#include "client/scenes/ui/hud/mobile_joystick.hpp"

namespace vandor {

struct MobileJoystickProbe {
    // The index of the touch that holds the stick (-1: none) and the knob's resting place.
    template <class J> static auto& active_touch_idx(J& j) { return j._active_touch_idx; }
    template <class J> static auto& base_pos(J& j) { return j._base_pos; }
};

} // namespace vandor
