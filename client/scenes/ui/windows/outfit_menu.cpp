/*
 * Builds three small dialogs about one character and writes the choices made in two of them
 * straight onto that character. Each open_ method takes the player, has open_window make the frame
 * and an empty column, lets a _build_ method fill the column, then centres the window. The
 * builders and handlers reach the character through _player, so open_window must run before them.
 * The skin dialog changes the character at each colour report, while the name dialog changes it
 * once, in _apply_name. The ways out meet in close().
 */
#include "client/scenes/ui/windows/outfit_menu.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/utf8.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_picker_button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/window.hpp"

#include <fmt/printf.h>

namespace vandor {

using engine::Color;

namespace {

// Cuts blanks from both ends and keeps those inside. For "  Ana " b is 2 and e is 4, so substr(2,
// 3) gives "Ana"; a text of blanks alone gives the empty string, which _apply_name takes as no
// change.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The class's display name: its record's name, else its key, else "Sem classe".
std::string class_name(const std::string& key) {
    if (key.empty()) return "Sem classe";
    const ClassConfig* c = game_data().class_configs().find(key);
    // The record, its name and the name's text are tested in that order, so a class without a
    // record or with a blank name shows its raw key.
    return c && c->name && !c->name->empty() ? *c->name : key;
}

// A size of 0 leaves the font size to the theme.
engine::Label* label(engine::Node& parent, const std::string& text, Color color, int size = 0) {
    auto* l = parent.add<engine::Label>(text);
    l->add_theme_color_override("font_color", color);
    if (size > 0) l->add_theme_font_size_override("font_size", size);
    return l;
}

} // namespace

OutfitMenu::OutfitMenu() {
    set_name("OutfitMenu");
    set_layer(LAYER);
}

// Shared frame of the three forms. It returns the column to fill and leaves the window for the
// caller to pop up once the content is in.
engine::VBoxContainer* OutfitMenu::open_window(const std::string& title, engine::Vec2 size, Player* player) {
    // Set before anything is built: the _build_ methods use _player without a null test and rely
    // on the open_ methods having turned null away.
    _player.reset(player);
    _opened = true;
    // A second open on the same menu replaces the first window, so _window points at the newest
    // one.
    if (_window) _window->queue_free();
    _window = add<engine::Window>(title);
    _window->set_resizable(false);
    // The close button's request goes to close(), which frees the whole menu and not just the
    // frame.
    _window->set_hide_on_close(false);
    _window->set_min_size(size);
    _window->close_requested.connect(*this, [this] { close(); });
    auto* margins = _window->add<engine::MarginContainer>();
    margins->set_margin_all(12);
    auto* box = margins->add<engine::VBoxContainer>();
    box->set_separation(8);
    return box;
}

void OutfitMenu::close() { queue_free(); }

void OutfitMenu::input(engine::InputEvent& e) {
    // Any Escape frees it (every open one: the press is not kept).
    if (e.is_key_press(engine::keys::ESCAPE)) close();
}

// _opened tells a menu not opened yet, whose _player is still empty, from one whose character has
// gone; without it the menu would close before its first open.
void OutfitMenu::process(double) {
    if (_opened && !_player) close();
}

void OutfitMenu::open_examine(Player* player) {
    // Without a character there is nothing to show, so the menu frees itself instead of staying in
    // the tree without a window.
    if (!player) return close();
    _build_examine_ui(*open_window("Examinar", { 280, 200 }, player));
    _window->popup_centered({ 280, 200 });
}

// Values are read once here, so an open card keeps showing the numbers it was built with.
void OutfitMenu::_build_examine_ui(engine::VBoxContainer& box) {
    Player* p = _player.get();
    auto* name =
        label(box, p->player_name.empty() ? "Desconhecido" : p->player_name, { 1.0f, 0.85f, 0.3f }, 16);
    name->set_horizontal_alignment(engine::HAlign::Center);
    auto* level = label(box, fmt::sprintf("Nível %d  ·  %s", p->player_level, class_name(p->player_class)),
                        { 0.75f, 0.75f, 0.75f });
    level->set_horizontal_alignment(engine::HAlign::Center);
    box.add<engine::HSeparator>();
    auto* skills = box.add<engine::VBoxContainer>();
    skills->set_separation(4);
    struct Skill {
        const char* label;
        int64_t counter;
        const char* icon;
    };
    // The array order is the order on screen, and the counters are copied into it.
    const Skill rows[] = { { "Combate", p->weapon_skill, "icon_skill_combat.png" },
                           { "Escudo", p->shielding_skill, "icon_skill_shield.png" },
                           { "Magia", p->magic_skill, "icon_skill_magic.png" },
                           { "Distância", p->distance_skill, "icon_skill_distance.png" } };
    for (const Skill& s : rows) {
        auto* row = skills->add<engine::HBoxContainer>();
        auto* icon = row->add<engine::TextureRect>();
        icon->set_texture(engine::load_texture(std::string("res://assets/UI/icons/") + s.icon));
        icon->set_expand(true);
        icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        icon->set_custom_minimum_size({ 16, 16 });
        icon->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
        auto* name_label = row->add<engine::Label>(s.label);
        // The name takes the spare width, which pushes the counter to the right edge of the row.
        name_label->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        label(*row, fmt::sprintf("%d", s.counter), { 0.6f, 1.0f, 0.6f });
    }
    box.add<engine::HSeparator>();
    auto* close_btn = box.add<engine::Button>("Fechar");
    close_btn->pressed.connect(*this, [this] { close(); });
}

void OutfitMenu::open_skin(Player* player) {
    if (!player) return close();
    _build_skin_ui(*open_window("Cor de Pele", { 280, 160 }, player));
    _window->popup_centered({ 280, 160 });
}

void OutfitMenu::_build_skin_ui(engine::VBoxContainer& box) {
    Player* p = _player.get();
    label(box, "Cor de pele", { 0.8f, 0.8f, 0.8f });
    auto* row = box.add<engine::HBoxContainer>();
    row->set_separation(8);
    // find() rather than [] so that merely opening the chooser adds no "skin" entry; a character
    // without one starts from white, the same colour the reset gives.
    auto it = p->outfit_colors.find("skin");
    _skin_picker =
        row->add<engine::ColorPickerButton>(it == p->outfit_colors.end() ? Color::white() : it->second);
    _skin_picker->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _skin_picker->set_custom_minimum_size({ 0, 32 });
    // Every colour the picker reports is on the character at once.
    _skin_picker->color_changed.connect(*this, [this](Color c) { set_skin(c); });
    auto* reset = row->add<engine::Button>("↩");
    reset->set_custom_minimum_size({ 36, 32 });
    reset->set_tooltip_text("Resetar cor");
    reset->pressed.connect(*this, [this] { _reset_skin(); });
    box.add<engine::HSeparator>();
    auto* save = box.add<engine::Button>("Salvar");
    save->set_custom_minimum_size({ 0, 32 });
    // The colour is already on; closing keeps it whichever way.
    save->pressed.connect(*this, [this] { close(); });
}

// Both the picker and the reset come through here. A character that has gone makes it a no-op
// until process() closes the menu.
void OutfitMenu::set_skin(Color c) {
    Player* p = _player.get();
    if (!p) return;
    // Skin is kept opaque: a picked alpha of 0.4 is stored as 1.
    c.a = 1.0f;
    p->outfit_colors["skin"] = c;
    // Changing the map alone does not redraw the character; the shader has to be given the new
    // colours.
    p->_apply_outfit_shader();
}

void OutfitMenu::_reset_skin() {
    if (_skin_picker) _skin_picker->set_color(Color::white());
    // Called directly so that the character turns white whether or not set_color makes the picker
    // report a change.
    set_skin(Color::white());
}

void OutfitMenu::open_name(Player* player) {
    if (!player) return close();
    _build_name_ui(*open_window("Alterar Nome", { 260, 110 }, player));
    _window->popup_centered({ 260, 110 });
    // Focus comes after the popup, so the player can type at once.
    _name_field->grab_focus();
}

void OutfitMenu::_build_name_ui(engine::VBoxContainer& box) {
    _name_field = box.add<engine::LineEdit>("Novo nome...");
    _name_field->set_max_length(MAX_NAME_CHARS);
    _name_field->set_text(_player->player_name);
    _name_field->text_submitted.connect(*this, [this](const std::string&) { _apply_name(); });
    box.add<engine::HSeparator>();
    auto* save = box.add<engine::Button>("Salvar");
    save->pressed.connect(*this, [this] { _apply_name(); });
}

void OutfitMenu::_apply_name() {
    Player* p = _player.get();
    if (p && _name_field) {
        // Trimmed before it is cut, so blanks in front do not use up any of the MAX_NAME_CHARS.
        const std::string name(engine::utf8::first(trimmed(_name_field->text()), MAX_NAME_CHARS));
        if (!name.empty()) {
            p->player_name = name;
            // The nameplate holds its own copy of the text and must be set along with player_name;
            // a character without that label just skips this.
            if (auto* l = p->get_node_as<engine::Label2D>("Nameplate/NameLabel")) l->set_text(name);
        }
    }
    // Closes in each case, also when the name was blank or the character has gone.
    close();
}

} // namespace vandor
