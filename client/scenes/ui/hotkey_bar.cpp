/*
 * Builds a column of slot panels, each with a dark veil and a text label as its children, and
 * keeps the two in step with a timer per slot. restore_cooldowns loads the timers and process
 * counts them down; both pass the slots they touch to show_cooldown, which alone decides what is
 * visible. One index addresses the same slot in _cd_timers, _overlays and _labels.
 */
#include "client/scenes/ui/hotkey_bar.hpp"

#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/style_box.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace {

constexpr engine::Color SLOT_BG { 0.06f, 0.07f, 0.10f, 0.82f };
constexpr engine::Color SLOT_BORDER { 0.55f, 0.48f, 0.30f, 0.9f };
constexpr engine::Color COOLDOWN_VEIL { 0.0f, 0.0f, 0.0f, 0.62f };

} // namespace

// A NaN or infinite scale counts as 1. At 1.25 the result is 70 + 8 = 78.
int HotkeyBar::panel_width_for_scale(double scale) {
    return int(std::lround(56.0 * (std::isfinite(scale) ? scale : 1.0))) + 8;
}

HotkeyBar::HotkeyBar() {
    set_name("LeftHotkeyBar");
    set_separation(3);
    set_anchors_and_offsets_preset(engine::LayoutPreset::CenterLeft, 6);
    set_mouse_filter(engine::MouseFilter::Ignore);
    for (int i = 0; i < SLOTS; ++i) {
        auto* slot = add<engine::Panel>();
        slot->set_name("Slot" + std::to_string(i + 1));
        slot->set_custom_minimum_size({ SLOT_SIZE, SLOT_SIZE });
        slot->add_theme_stylebox_override("panel", engine::make_flat_style(SLOT_BG, 4, 1, SLOT_BORDER, 0));
        auto* veil = slot->add<engine::ColorRect>(COOLDOWN_VEIL);
        veil->set_name("CooldownOverlay");
        veil->set_full_rect();
        veil->set_mouse_filter(engine::MouseFilter::Ignore);
        veil->hide();
        auto* label = slot->add<engine::Label>();
        label->set_name("CooldownLabel");
        label->set_full_rect();
        label->set_horizontal_alignment(engine::HAlign::Center);
        label->set_vertical_alignment(engine::VAlign::Center);
        label->add_theme_font_size_override("font_size", 12);
        label->hide();
        // Pushed in slot order, so index 0 belongs to the node named "Slot1".
        _overlays.push_back(veil);
        _labels.push_back(label);
    }
}

void HotkeyBar::restore_cooldowns(const std::vector<double>& seconds_left) {
    // A shorter list leaves the timers of the remaining slots as they were.
    const size_t n = std::min(seconds_left.size(), size_t(SLOTS));
    for (size_t i = 0; i < n; ++i) {
        const double s = seconds_left[i];
        // NaN, infinite and negative values become 0, which shows the slot as ready.
        _cd_timers[i] = std::isfinite(s) && s > 0 ? s : 0.0;
        show_cooldown(int(i));
    }
}

void HotkeyBar::process(double delta) {
    // Written as a negation so that a NaN delta is turned away too.
    if (!(delta > 0)) return;
    for (int i = 0; i < SLOTS; ++i) {
        if (_cd_timers[size_t(i)] <= 0) continue;
        _cd_timers[size_t(i)] = std::max(0.0, _cd_timers[size_t(i)] - delta);
        // Also called in the step that reaches 0, which is what hides the veil and label.
        show_cooldown(i);
    }
}

void HotkeyBar::show_cooldown(int slot) {
    const double left = _cd_timers[size_t(slot)];
    const bool on = left > 0;
    _overlays[size_t(slot)]->set_visible(on);
    _labels[size_t(slot)]->set_visible(on);
    // A hidden label keeps its last text, so cooldown_text checks visibility before reading it.
    if (on) _labels[size_t(slot)]->set_text(fmt::sprintf("%.1f", left));
}

bool HotkeyBar::overlay_shown(int slot) const {
    return slot >= 0 && slot < SLOTS && _overlays[size_t(slot)]->visible();
}

std::string HotkeyBar::cooldown_text(int slot) const {
    return slot >= 0 && slot < SLOTS && _labels[size_t(slot)]->visible() ? _labels[size_t(slot)]->text() : "";
}

} // namespace vandor
