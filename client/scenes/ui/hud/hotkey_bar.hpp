#pragma once
// HotkeyBar: the column of twelve shortcut slots at the left edge of the screen (node name
// "LeftHotkeyBar"). A slot holds nothing, a spell of the class or a usable backpack item; F1 to
// F12 or a click uses it, a right press opens its menu (assign a spell, add an item, clear), and
// slots are swapped or filled by drag and drop. The contents live in the local player's hotbar
// list; the bar keeps only its widgets and one cooldown timer per slot position (contents that
// move leave their timers where they were). Timers count down on game time.
//
// The slot menu and the two chooser windows are children of the bar; a chooser taller than the
// screen is cut to the screen and its list scrolls.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/panel_container.hpp"

#include <any>
#include <string>
#include <vector>

namespace engine {
class ColorRect;
class Label;
class Panel;
class PopupMenu;
class Window;
class VBoxContainer;
} // namespace engine

namespace vandor {

class Player;

class HotkeyBar : public engine::PanelContainer {
public:
    static constexpr int NUM_SLOTS = 12;
    static constexpr int SLOTS = NUM_SLOTS;
    static constexpr int SLOT_W_BASE = 56;
    static constexpr int SLOT_H_BASE = 52;
    static constexpr int PANEL_MARGIN = 4;
    static constexpr double ITEM_COOLDOWN = 1.0;

    HotkeyBar();

    // The bar's width in px at a hotbar scale: 56 × scale, rounded, plus 8 (64 at scale 1); the
    // touch joystick keeps clear of it.
    static int panel_width_for_scale(double scale);
    static int slot_width_for_scale(double scale);
    static int slot_height_for_scale(double scale);
    // The column's height in px at a scale: margins, header and twelve slots with their gaps.
    static int column_height_for_scale(double scale);
    // The scale the bar is shown at for a hotbar scale on a screen this many px high: the hotbar
    // scale, or less where the column would not fit (a large interface scale on a short window
    // leaves few px), so that F1 and F12 stay on the screen.
    static double fitted_scale(double scale, float screen_height);
    // The bar's width on the current screen for a hotbar scale: what the chat and the joystick
    // keep clear of.
    static int panel_width_on_screen(double scale);

    // Seconds of cooldown left for each of the first min(size, 12) slots; a slot above 0 shows
    // its overlay and the seconds as "%.1f".
    void restore_cooldowns(const std::vector<double>& seconds_left);

    // Seconds of cooldown left per slot.
    std::vector<double> _cd_timers = std::vector<double>(SLOTS, 0.0);

    // --- for the interface and its tests ---
    double scale() const { return _scale; }
    // The scale the slots are drawn at (see fitted_scale).
    double shown_scale() const { return _shown; }
    engine::Panel* slot_panel(int idx) const;
    bool overlay_shown(int slot) const;
    std::string cooldown_text(int slot) const;
    engine::Label* slot_label(int idx, const std::string& name) const;
    // The open slot menu (a popup drawn on the interface's overlay); null when none.
    engine::PopupMenu* slot_menu() const { return _menu.get(); }

protected:
    void enter_tree() override;
    void process(double delta) override;
    void unhandled_input(engine::InputEvent& event) override;

private:
    friend struct HotkeyBarProbe;

    // --- what the slots do ---
    void _activate_slot(int idx);
    void _set_slot(int idx, const engine::Record& slot);
    void _start_cooldown(int idx, const std::string& spell_key, double fixed_duration = 0);
    void _show_context_menu(int idx);
    void _prompt_assign_spell(int idx);
    void _prompt_assign_item(int idx);
    bool _can_drop_data_slot(int idx, const std::any& data) const;
    void _drop_data_slot(int idx, const std::any& data);
    std::any _get_drag_data_slot(int idx);
    void _on_scale_changed(double scale);

    static bool _is_usable(const engine::Record& item);
    static engine::Record _item_full_data(const engine::Record& item);

    Player* player();
    void build();
    void rebuild_if_refitted();
    void _refresh_slot(int idx);
    void _refresh_all();
    void _use_hotbar_item(int idx, Player& p, const engine::Record& slot);
    void show_cooldown(int slot);
    int font(int base) const;
    engine::Window* chooser(const std::string& title, float width, float row_height, size_t rows,
                            const std::string& heading, engine::VBoxContainer*& list);

    engine::NodeRef<Player> _player;
    engine::NodeRef<engine::PopupMenu> _menu;
    double _scale { 1.0 };
    double _shown { 1.0 };
    engine::VBoxContainer* _column { nullptr };
    std::vector<engine::Panel*> _slots;
    std::vector<engine::ColorRect*> _overlays;
    std::vector<engine::Label*> _labels;
    bool _built { false };
};

} // namespace vandor
