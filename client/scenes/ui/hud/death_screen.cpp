/*
 * Builds a full-screen red veil and a centred panel with a title and one button, all in the
 * constructor, and starts hidden. Pressing the button only emits respawn_requested; the screen
 * does not hide itself, so it stays up until its owner hides it.
 */
#include "client/scenes/ui/hud/death_screen.hpp"

#include "client/scenes/kit/screen_kit.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"

namespace vandor {

namespace kit = screen_kit;

namespace {

constexpr engine::Color DEATH_VEIL { 0.16f, 0.0f, 0.0f, 0.55f };
constexpr engine::Color DEATH_RED { 0.85f, 0.1f, 0.1f, 1.0f };

} // namespace

DeathScreen::DeathScreen()
    : Control("DeathScreen") {
    set_full_rect();
    hide();
    auto* veil = add<engine::ColorRect>(DEATH_VEIL);
    veil->set_full_rect();
    auto* center = add<engine::CenterContainer>();
    center->set_full_rect();
    // The container spans the whole screen but only positions the panel, so it must not take
    // clicks that fall outside the panel.
    center->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* panel = center->add<engine::PanelContainer>("DeathPanel");
    panel->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.06f, 0.03f, 0.03f, 0.92f }, DEATH_RED.with_alpha(0.6f), 12, 1, 28));
    auto* box = panel->add<engine::VBoxContainer>();
    box->set_separation(24);
    auto* title = kit::add_label(*box, "Fim de Jogo", 48, DEATH_RED, true);
    title->set_name("DeathTitle");
    title->add_theme_font_override("font", engine::FontStyle::Bold);
    auto* respawn = kit::add_button(*box, "Renascer no Templo", "", 50);
    respawn->set_name("RespawnButton");
    // The minimum width of 220 is set here; the height repeats the 50 given to add_button.
    respawn->set_custom_minimum_size({ 220, 50 });
    respawn->pressed.connect(*this, [] { events().respawn_requested.emit(); });
}

} // namespace vandor
