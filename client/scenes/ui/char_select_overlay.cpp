/*
 * Builds a panel listing the account's characters and turns a press into a request on the event
 * hub. The list is read once, in ready(), from the named value net_char_list, so later changes to
 * it do not show in an open overlay. Playing and logging out both close the overlay before
 * emitting their event; cancelling only closes it.
 */
#include "client/scenes/ui/char_select_overlay.hpp"

#include "client/scenes/main_menu/screen_kit.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace kit = screen_kit;
namespace rec = engine::rec;
using engine::Record;

CharSelectOverlay::CharSelectOverlay()
    : Control(NODE_NAME) {
    set_full_rect();
}

// The widgets are built here and not in the constructor because the character list is reached
// through tree(), which needs the node to be in the scene.
void CharSelectOverlay::ready() {
    auto* veil = add<engine::ColorRect>(kit::VEIL);
    veil->set_full_rect();
    auto* center = add<engine::CenterContainer>();
    center->set_full_rect();
    // Lets the mouse pass through the full-screen container to the veil behind it.
    center->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* panel = center->add<engine::PanelContainer>("CharSelectPanel");
    panel->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.05f, 0.06f, 0.09f, 0.94f }, kit::GOLD.with_alpha(0.45f), 12, 1, 20));
    panel->set_custom_minimum_size({ 380, 0 });
    auto* box = panel->add<engine::VBoxContainer>();
    box->set_separation(10);
    auto* title = kit::add_label(*box, "Trocar Personagem", 20, kit::GOLD, true);
    title->add_theme_font_override("font", engine::FontStyle::Bold);

    auto* list = box->add<engine::VBoxContainer>();
    list->set_name("CharEntries");
    list->set_separation(6);
    const Record& chars = NamedValues(*tree()).get(named::net_char_list);
    size_t shown = 0;
    for (const Record& c : chars) {
        if (shown >= MAX_ENTRIES) break;
        // Skipped before counting, so malformed entries do not use up MAX_ENTRIES: an object, a
        // number and another object give two rows.
        if (!c.is_object()) continue;
        ++shown;
        const int id = read_int(c, "id", 0);
        auto* row = list->add<engine::HBoxContainer>();
        row->set_name("CharEntry");
        row->set_separation(10);
        auto* text = row->add<engine::VBoxContainer>();
        text->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        text->set_separation(0);
        auto* name = kit::add_label(*text, rec::s(c, "name", "?"), 15, kit::TEXT);
        name->set_name("CharName");
        const ClassConfig& cls = game_data().class_config(rec::s(c, "class"));
        kit::add_label(*text, fmt::sprintf("%s · Nível %d", cls.display_name(), read_int(c, "level", 1)), 12,
                       kit::TEXT_DIM);
        auto* play = kit::add_button(*row, " Jogar", "res://assets/UI/icons/icon_play.png", 32);
        play->set_name("PlayButton");
        play->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
        // The id is captured by value, since c is only the loop's reference into the list.
        play->pressed.connect(*this, [this, id] {
            close();
            events().char_switch_requested.emit(id);
        });
    }
    // Covers both an empty list and one whose entries were all skipped.
    if (shown == 0)
        kit::add_label(*list, "Nenhum personagem na conta.", 14, kit::TEXT_DIM, true)
            ->set_name("NoCharacters");

    auto* footer = box->add<engine::HBoxContainer>();
    footer->set_separation(8);
    auto* cancel = kit::add_button(*footer, "Cancelar");
    cancel->set_name("CancelButton");
    cancel->pressed.connect(*this, [this] { close(); });
    // The expanding gap pushes the logout button to the right edge, away from Cancel.
    auto* gap = footer->add<engine::Control>();
    gap->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    gap->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* logout = kit::add_button(*footer, "Deslogar");
    logout->set_name("LogoutButton");
    logout->add_theme_color_override("font_color", kit::ERROR_RED);
    logout->pressed.connect(*this, [this] {
        close();
        events().logout_requested.emit();
    });
}

// Deletion is queued, not immediate, so a button handler can go on to emit its event after calling
// this. The check makes a second press before the deletion harmless.
void CharSelectOverlay::close() {
    if (!is_queued_for_deletion()) queue_free();
}

} // namespace vandor
