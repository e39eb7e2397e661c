#pragma once
// The tests' way into the members of the interface's windows (the hotkey bar, the side panel, the
// party panel, the game interface) that their classes keep to themselves; each class names its
// probe a friend. Each accessor is named after the member it reaches, without the underscore.
//
//   HotkeyBarProbe::activate_slot(*bar, 3);

#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"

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

struct SidePanelProbe {
    // The vitals' labels and bars.
    template <class S> static auto& hp_label(S& s) { return s._hp_label; }
    template <class S> static auto& hp_bar(S& s) { return s._hp_bar; }
    template <class S> static auto& mp_label(S& s) { return s._mp_label; }
    template <class S> static auto& shield_label(S& s) { return s._shield_label; }
    template <class S> static auto& shield_bar(S& s) { return s._shield_bar; }
    // The equipment cells, the carried weight, the bag key, the buff chips and the open popups.
    template <class S> static auto& inv_equip_panels(S& s) { return s._inv_equip_panels; }
    template <class S> static auto& capacity_label(S& s) { return s._capacity_label; }
    template <class S> static auto& bag_key_label(S& s) { return s._bag_key_label; }
    template <class S> static auto& buff_order(S& s) { return s._buff_order; }
    template <class S> static auto& buff_entries(S& s) { return s._buff_entries; }
    template <class S> static auto& buff_row(S& s) { return s._buff_row; }
    template <class S> static auto& detail_popup(S& s) { return s._detail_popup; }
    template <class S> static auto& slot_menu(S& s) { return s._slot_menu; }
    static void show_item_details(SidePanel& s, const engine::Record& item, engine::Button* button) {
        s._show_item_details(item, button);
    }
    // The battle list's rows, its box, the chosen target and the attack mode buttons.
    template <class S> static auto& battle_items(S& s) { return s._battle_items; }
    template <class S> static auto& battle_player_items(S& s) { return s._battle_player_items; }
    template <class S> static auto& battle_box(S& s) { return s._battle_box; }
    template <class S> static auto& selected_enemy(S& s) { return s._selected_enemy; }
    template <class S> static auto& attack_mode_btns(S& s) { return s._attack_mode_btns; }
    static void refresh_battle_list(SidePanel& s) { s._refresh_battle_list(); }
    // How a buff's time left is written on its chip.
    static std::string format_buff_timer(const std::string& buff_type, double remaining) {
        return SidePanel::_format_buff_timer(buff_type, remaining);
    }
};

struct GameUIProbe {
    // The window openers the top bar and the keys call (each a toggle).
    static void open_attrs(GameUI& u) { u._open_attrs(); }
    static void open_spell_book(GameUI& u) { u._open_spell_book(); }
    static void open_settings(GameUI& u) { u._open_settings(); }
    static void open_char_select(GameUI& u) { u._open_char_select(); }
    static void toggle_world_map(GameUI& u) { u._toggle_world_map(); }
    static void apply_top_button_scale(GameUI& u, double scale) { u._apply_top_button_scale(scale); }
    // The chat input: open it, send a typed line, remember a whisper name.
    static void open_chat(GameUI& u) { u._open_chat(); }
    static void on_chat_submitted(GameUI& u, const std::string& text) { u._on_chat_submitted(text); }
    static void add_whisper_target(GameUI& u, const std::string& name) { u._add_whisper_target(name); }
};

} // namespace vandor
