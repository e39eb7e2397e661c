#pragma once
// The tests' way into the members of the interface's windows (the hotkey bar, the side panel, the
// party panel, the game interface) that their classes keep to themselves; each class names its
// probe a friend. Each accessor is named after the member it reaches, without the underscore.
//
//   HotkeyBarProbe::activate_slot(*bar, 3);

#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"

#include <any>
#include <string>

namespace vandor {

struct HotkeyBarProbe {
    // What the slots do: use, fill, menus and choosers, drag and drop, the scale.
    static void activate_slot(HotkeyBar& b, int idx) { b._activate_slot(idx); }
    static void set_slot(HotkeyBar& b, int idx, const engine::Record& slot) { b._set_slot(idx, slot); }
    static void show_context_menu(HotkeyBar& b, int idx) { b._show_context_menu(idx); }
    static void prompt_assign_spell(HotkeyBar& b, int idx) { b._prompt_assign_spell(idx); }
    static void prompt_assign_item(HotkeyBar& b, int idx) { b._prompt_assign_item(idx); }
    static bool can_drop_data_slot(const HotkeyBar& b, int idx, const std::any& data) {
        return b._can_drop_data_slot(idx, data);
    }
    static void drop_data_slot(HotkeyBar& b, int idx, const std::any& data) { b._drop_data_slot(idx, data); }
    static std::any get_drag_data_slot(HotkeyBar& b, int idx) { return b._get_drag_data_slot(idx); }
    static void on_scale_changed(HotkeyBar& b, double scale) { b._on_scale_changed(scale); }
};

struct PartyPanelProbe {
    // What the minimise button does.
    static void toggle_minimized(PartyPanel& p) { p._toggle_minimized(); }
};

} // namespace vandor
