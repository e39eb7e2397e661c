/*
 * Builds the whole overlay when it enters the scene tree, from the character list stored there at
 * that moment, and does not redraw it afterwards. ready lays out a veil, a centred panel, the
 * scrolling list and the footer, and calls add_card for each usable entry. The buttons share one
 * path: close queues the overlay for deletion, and then, except for "Cancelar", a signal on the
 * shared Events object hands the choice on. The overlay itself neither switches characters nor
 * logs out.
 */
#include "client/scenes/ui/windows/char_select_overlay.hpp"

#include "client/scenes/kit/screen_kit.hpp"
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
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace kit = screen_kit;
namespace rec = engine::rec;
using engine::Record;

namespace {

using engine::Color;

// The size and colour are set as overrides on this one label, so the shared theme is left alone.
engine::Label* text_label(engine::Node& parent, const std::string& text, int size, Color c) {
    auto* l = parent.add<engine::Label>(text);
    l->add_theme_font_size_override("font_size", size);
    l->add_theme_color_override("font_color", c);
    return l;
}

engine::MarginContainer* margins(engine::Node& parent, int l, int t, int r, int b) {
    auto* m = parent.add<engine::MarginContainer>();
    m->set_margins(l, t, r, b);
    return m;
}

engine::Control* divider_line(engine::Node& parent) {
    auto* line = parent.add<engine::ColorRect>(Color { 0.6f, 0.45f, 0.1f, 0.35f });
    line->set_custom_minimum_size({ 0, 1 });
    line->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    // Centring vertically keeps the line one unit thick beside the taller caption; filling the
    // row's height would turn it into a block.
    line->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    return line;
}

} // namespace

CharSelectOverlay::CharSelectOverlay()
    : Control(NODE_NAME) {
    set_full_rect();
}

void CharSelectOverlay::ready() {
    // Takes the clicks meant for the game below.
    auto* veil = add<engine::ColorRect>(Color { 0.04f, 0.04f, 0.08f, 0.92f });
    veil->set_full_rect();
    auto* panel = add<engine::PanelContainer>("CharSelectPanel");
    // The anchors are shares of the overlay's size: 44% of its width and 88% of its height, about
    // 845 by 950 on a 1920 by 1080 area.
    panel->set_anchor(engine::Side::Left, 0.28f);
    panel->set_anchor(engine::Side::Right, 0.72f);
    panel->set_anchor(engine::Side::Top, 0.06f);
    panel->set_anchor(engine::Side::Bottom, 0.94f);
    panel->add_theme_stylebox_override("panel", engine::make_flat_style({ 0.05f, 0.05f, 0.09f, 0.95f }, 12, 1,
                                                                        { 0.6f, 0.45f, 0.1f, 0.5f }, 0));
    auto* box = panel->add<engine::VBoxContainer>();
    box->set_separation(0);

    auto* title = text_label(*margins(*box, 24, 20, 24, 16), "Trocar Personagem", 28, { 1.0f, 0.88f, 0.4f });
    title->set_horizontal_alignment(engine::HAlign::Center);
    title->add_theme_font_override("font", engine::FontStyle::Bold);

    auto* divider = margins(*box, 24, 0, 24, 4)->add<engine::HBoxContainer>();
    divider->set_separation(10);
    divider_line(*divider);
    text_label(*divider, "PERSONAGENS", 10, { 0.5f, 0.45f, 0.25f });
    divider_line(*divider);

    auto* list_area = margins(*box, 20, 8, 20, 8);
    // The list area takes the height that the title and footer leave, which keeps the footer at
    // the bottom however few cards there are.
    list_area->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* scroll = list_area->add<engine::ScrollContainer>();
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    auto* list = scroll->add<engine::VBoxContainer>();
    list->set_name("CharEntries");
    list->set_separation(12);
    list->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    // The list is reached through tree(), so this work belongs in ready rather than in the
    // constructor, where the node is not yet in a tree.
    const Record& chars = NamedValues(*tree()).get(named::net_char_list);
    size_t shown = 0;
    for (const Record& c : chars) {
        if (shown >= MAX_ENTRIES) break;
        // An entry that is not an object is skipped without counting towards MAX_ENTRIES, so a
        // list of just such entries still ends in the notice below.
        if (!c.is_object()) continue;
        ++shown;
        add_card(*list, c);
    }
    if (shown == 0) {
        // The notice is placed in the same area as the scroll container, so the empty list is
        // hidden to leave it the room.
        scroll->hide();
        auto* none = list_area->add<engine::Label>("Nenhum personagem na conta.");
        none->set_name("NoCharacters");
        none->set_horizontal_alignment(engine::HAlign::Center);
        none->set_vertical_alignment(engine::VAlign::Center);
        none->add_theme_color_override("font_color", Color { 0.4f, 0.4f, 0.55f });
    }

    auto* footer = margins(*box, 20, 8, 20, 16)->add<engine::HBoxContainer>();
    footer->set_separation(12);
    auto* cancel = kit::add_button(*footer, "Cancelar", "", 38);
    cancel->set_name("CancelButton");
    cancel->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    cancel->add_theme_font_size_override("font_size", 13);
    cancel->pressed.connect(*this, [this] { close(); });
    auto* logout = kit::add_button(*footer, "Deslogar", "", 48);
    logout->set_name("LogoutButton");
    logout->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    logout->add_theme_color_override("font_color", Color { 0.9f, 0.3f, 0.3f });
    logout->pressed.connect(*this, [this] {
        // close just queues the deletion, so the overlay is already marked as going when the
        // handlers of the signal run.
        close();
        events().logout_requested.emit();
    });
}

void CharSelectOverlay::add_card(engine::Node& list, const Record& c) {
    // A missing id is read as 0 and a missing level, further down, as 1, so an incomplete entry
    // still gets a card.
    const int id = read_int(c, "id", 0);
    const std::string cls_key = rec::s(c, "class");
    const bool known = game_data().class_configs().contains(cls_key);
    // The configuration is looked up before known is tested, but its name and colour are used just
    // when the class is in the table. Otherwise the raw key serves as the name and grey as the
    // colour.
    const ClassConfig& cls = game_data().class_config(cls_key);
    const std::string cls_name = known ? cls.display_name() : cls_key;
    const Color colour = known && cls.color ? *cls.color : Color { 0.5f, 0.5f, 0.5f };

    auto* card = list.add<engine::PanelContainer>("CharEntry");
    // The border is the class colour at 70%, so a channel of 0.8 becomes 0.56; this lets the
    // full-colour strip on the left stand out.
    auto style = engine::make_flat_style({ 0.09f, 0.09f, 0.13f }, 8, 1,
                                         { colour.r * 0.7f, colour.g * 0.7f, colour.b * 0.7f }, 0);
    style->set_content_margins(14, 10, 12, 10);
    card->add_theme_stylebox_override("panel", style);
    // The strip in the full class colour over the left border: a box of the card's own shape
    // with only that side drawn, so it follows the rounded corners.
    auto strip = engine::make_flat_style(Color::transparent(), 8, 0, colour, 0);
    strip->draw_center = false;
    strip->border_width = { 4, 0, 0, 0 };
    // The card holds this function, so the card pointer captured in it is not used after the card
    // is gone. The rectangle starts at the card's own origin and takes its size at each draw, so
    // the strip follows a resize.
    card->on_draw = [card, strip](engine::Canvas& canvas) { strip->draw(canvas, { {}, card->size() }); };
    auto* row = card->add<engine::HBoxContainer>();
    row->set_separation(10);
    auto* text = row->add<engine::VBoxContainer>();
    text->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    text->set_separation(4);
    // A long name or class is cut rather than widening the panel past its share of the screen.
    auto* name = text_label(*text, rec::s(c, "name", "?"), 16, { 0.92f, 0.88f, 0.78f });
    name->set_name("CharName");
    name->set_clip_text(true);
    auto* line = text->add<engine::HBoxContainer>();
    line->set_separation(8);
    auto* cls_label = text_label(*line, cls_name, 13, colour);
    cls_label->set_name("CharClass");
    cls_label->set_clip_text(true);
    // The class label takes the spare width, which pushes the dot and the level to the right;
    // clipping then shortens the class and not the level.
    cls_label->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    text_label(*line, "·", 13, { 0.35f, 0.35f, 0.5f });
    text_label(*line, fmt::sprintf("Nível %d", read_int(c, "level", 1)), 13, { 0.65f, 0.65f, 0.45f })
        ->set_name("CharLevel");
    auto* play = kit::add_button(*row, " Jogar", "res://assets/UI/icons/icon_play.png", 32);
    play->set_name("PlayButton");
    play->set_custom_minimum_size({ 120, 32 });
    play->add_theme_font_size_override("font_size", 13);
    play->add_theme_color_override("font_color", Color { 0.2f, 0.65f, 0.3f });
    play->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    // The id is captured by value, so the press does not depend on the list record, which may have
    // changed by then.
    play->pressed.connect(*this, [this, id] {
        close();
        events().char_switch_requested.emit(id);
    });
}

void CharSelectOverlay::close() {
    // The test makes repeated calls harmless: a second press before the deletion does not queue
    // the overlay again.
    if (!is_queued_for_deletion()) queue_free();
}

} // namespace vandor
