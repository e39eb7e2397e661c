#pragma once
// HotkeyBar: the bar of the twelve hotbar slots at the left edge of the screen (node name
// "LeftHotkeyBar"), each with the cooldown still to run shown over it. It counts the cooldowns
// down itself every frame of game time. This first form shows the slots and their cooldowns;
// the slots' icons, keys and use come with the interface's own work on this same class.

#include "engine/ui/box_container.hpp"

#include <vector>

namespace engine {
class ColorRect;
class Label;
} // namespace engine

namespace vandor {

class HotkeyBar : public engine::VBoxContainer {
public:
    static constexpr int SLOTS = 12;
    static constexpr float SLOT_SIZE = 36.0f;

    HotkeyBar();

    // The bar's width in px at a hotbar scale: 56 × scale, rounded, plus 8 (64 at scale 1); the
    // touch joystick keeps clear of it.
    static int panel_width_for_scale(double scale);

    // Seconds of cooldown left for each of the first min(size, 12) slots; a slot above 0 shows
    // its overlay and the seconds as "%.1f".
    void restore_cooldowns(const std::vector<double>& seconds_left);

    // Seconds of cooldown left per slot.
    std::vector<double> _cd_timers = std::vector<double>(SLOTS, 0.0);

    bool overlay_shown(int slot) const;
    std::string cooldown_text(int slot) const;

protected:
    void process(double delta) override;

private:
    void show_cooldown(int slot);

    std::vector<engine::ColorRect*> _overlays;
    std::vector<engine::Label*> _labels;
};

} // namespace vandor
