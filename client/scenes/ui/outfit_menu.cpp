/*
 * Shows one of three views of the local character, each built anew in a window that open_window
 * sets up. The examine view only reads; the skin view writes each picked colour straight to the
 * player; the rename view changes nothing until it is confirmed. Handlers fetch the player again
 * through _player and test it, since it may be gone while the window is open. close frees the
 * whole layer, so a menu serves until its first close.
 */
#include "client/scenes/ui/outfit_menu.hpp"

#include "client/scenes/entities/player.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_picker.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/utf8.hpp"
#include "engine/ui/window.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace {

// Strips spaces, tabs and line ends at both ends; inner ones stay. Text made of nothing else
// returns early, since b would be npos and no position to cut from.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

OutfitMenu::OutfitMenu() {
    set_name("OutfitMenu");
    set_layer(LAYER);
}

engine::Window* OutfitMenu::open_window(const std::string& title, Player* player) {
    _player.reset(player);
    // The old window is only queued to be freed, and the pointer is replaced at once so that
    // window() gives the new one.
    if (_window) _window->queue_free();
    _window = add<engine::Window>(title);
    // Hiding would leave an invisible menu in the tree; close frees it instead.
    _window->set_hide_on_close(false);
    _window->close_requested.connect(*this, [this] { close(); });
    _window->gui_input_event.connect(*this, [this](engine::InputEvent& e) {
        if (e.is_key_press(engine::keys::ESCAPE)) {
            e.handled = true;
            close();
        }
    });
    return _window;
}

void OutfitMenu::close() { queue_free(); }

void OutfitMenu::open_examine(Player* player) {
    if (!player) return close();
    engine::Window* w = open_window("Examinar", player);
    auto* col = w->add<engine::VBoxContainer>();
    const std::string cls = game_data().class_config(player->player_class).display_name();
    col->add<engine::Label>(player->player_name);
    col->add<engine::Label>(fmt::sprintf("%s, nível %d", cls, player->player_level));
    // These are raw counters; skill_level turns each into the level shown.
    const std::pair<const char*, int64_t> skills[] = { { "Espada", player->weapon_skill },
                                                       { "Escudo", player->shielding_skill },
                                                       { "Magia", player->magic_skill },
                                                       { "Distância", player->distance_skill } };
    for (const auto& [name, counter] : skills)
        col->add<engine::Label>(fmt::sprintf("%s: %d", name, Player::skill_level(counter)));
    w->popup_centered();
}

void OutfitMenu::open_skin(Player* player) {
    if (!player) return close();
    engine::Window* w = open_window("Cor de pele", player);
    auto* col = w->add<engine::VBoxContainer>();
    auto* picker = col->add<engine::ColorPicker>();
    picker->set_color(player->outfit_colors["skin"]);
    picker->color_changed.connect(*this, [this](engine::Color c) {
        if (Player* p = _player.get()) {
            p->outfit_colors["skin"] = c;
            p->_apply_outfit_shader();
        }
    });
    auto* reset = col->add<engine::Button>("Redefinir");
    // Writes white to the player itself, so the reset does not depend on set_color raising
    // color_changed.
    reset->pressed.connect(*this, [this, picker] {
        picker->set_color(engine::Color::white());
        if (Player* p = _player.get()) {
            p->outfit_colors["skin"] = engine::Color::white();
            p->_apply_outfit_shader();
        }
    });
    w->popup_centered();
}

void OutfitMenu::open_name(Player* player) {
    if (!player) return close();
    engine::Window* w = open_window("Alterar nome", player);
    auto* col = w->add<engine::VBoxContainer>();
    _name_field = col->add<engine::LineEdit>();
    _name_field->set_max_length(MAX_NAME_CHARS);
    _name_field->set_text(player->player_name);
    _name_field->text_submitted.connect(*this, [this](const std::string&) { _apply_name(); });
    auto* ok = col->add<engine::Button>("OK");
    ok->pressed.connect(*this, [this] { _apply_name(); });
    w->popup_centered({ 260, 0 });
    _name_field->grab_focus();
}

void OutfitMenu::_apply_name() {
    Player* p = _player.get();
    if (!p || !_name_field) return;
    std::string name = trimmed(_name_field->text());
    // Counts characters, not bytes: "ação" is 4 characters in 6 bytes, and a cut by bytes could
    // split one. The limit is applied here again, whatever the field let through.
    name = std::string(engine::utf8::first(name, MAX_NAME_CHARS));
    // A blank name is refused by leaving the window open and the old name in place.
    if (name.empty()) return;
    p->player_name = name;
    if (auto* label = p->get_node_as<engine::Label2D>("Nameplate/NameLabel")) label->set_text(name);
    close();
}

} // namespace vandor
