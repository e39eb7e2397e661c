/*
 * Shows the account's characters in one view and a creation form in another, and turns a choice
 * into entry to the game. ready() takes the characters from the named values, builds both views
 * and connects the network messages; button presses then send requests, and the answers arrive in
 * the handlers. Choosing a character without a connection starts a retry: connect, log in with the
 * stored credentials, select the character on auth_ok, and give up at a deadline watched by
 * process(). _select_char() sets the state of a retry and _end_retry() clears it. Entering the
 * game holds back network delivery until this screen leaves the tree.
 */
#include "client/scenes/class_select/class_select.hpp"

#include "client/net/account_messages.hpp"
#include "client/scenes/kit/screen_kit.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/accept_dialog.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <climits>
#include <fmt/printf.h>

namespace vandor {

using namespace engine;
namespace kit = screen_kit;

namespace {

constexpr const char* ICON_BACK = "res://assets/UI/icons/icon_arrow_left.png";
constexpr const char* ICON_PLAY = "res://assets/UI/icons/icon_play.png";

constexpr Color HP_RED { 0.92f, 0.32f, 0.32f, 1 };
constexpr Color MANA_BLUE { 0.38f, 0.58f, 1.0f, 1 };
constexpr Color DAMAGE_GOLD { 0.96f, 0.78f, 0.30f, 1 };
constexpr Color CARD_BG { 0.07f, 0.08f, 0.11f, 0.94f };
// The height and the gap also determine how tall the scroll area is, so the list shows whole cards
// only as long as both places use these constants.
constexpr float CARD_HEIGHT = 64;
constexpr float CARD_GAP = 8;
// The class colour where the table gives none: on the character cards, and on the creation cards.
constexpr Color CHAR_CARD_GREY { 0.5f, 0.5f, 0.5f, 1 };
constexpr Color CLASS_CARD_WHITE { 1, 1, 1, 1 };

// Takes away the given fraction of each colour channel and keeps alpha: a channel of 0.5 darkened
// by 0.3 becomes 0.35.
Color darker(Color c, float by) { return { c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a }; }

} // namespace

ClassSelect::ClassSelect()
    : Control("ClassSelect") {}

ClassSelect::~ClassSelect() = default;

std::unique_ptr<Node> make_class_select() { return std::make_unique<ClassSelect>(); }

// False as well before ready() has built the view. _on_error() uses it to pick the message line
// the player can see.
bool ClassSelect::list_view_visible() const { return _list_view && _list_view->visible(); }

// --- start and end ---

void ClassSelect::ready() {
    NamedValues values(*tree());
    for (const Record& c : values.get(named::net_char_list)) {
        if (_chars.size() >= MAX_CARDS) break;
        // An entry that is not an object becomes an empty one, so it still gets a card, with the
        // defaults for name and level.
        _chars.push_back(c.is_object() ? c : Record::object());
    }

    set_full_rect();
    kit::add_backdrop(*this);
    // Both views must exist before _show_list_view(), which touches the holders of both, and
    // before the handlers are connected, since these write to the message lines.
    _build_list_view();
    _build_create_view();
    _show_list_view();

    _messages.on("auth_ok", *this, &ClassSelect::_on_auth_ok);
    _messages.on("auth_error", *this, &ClassSelect::_on_auth_error);
    _messages.on("char_list", *this, &ClassSelect::_on_char_list);
    _messages.on("world_enter", *this, &ClassSelect::_on_world_enter);
    _messages.on("error", *this, &ClassSelect::_on_error);
    _messages.listen(net().message_received, *this);
    net().disconnected.connect(*this, [this] { _on_disconnected(); });

    // This comes after _show_list_view(), which blanks the message line. The values are removed as
    // they are read, so the notice doesn't return the next time this screen opens.
    if (values.get(named::disconnected_from_game)) {
        values.remove(named::disconnected_from_game);
        if (auto kick = values.find(named::kick_message)) {
            values.remove(named::kick_message);
            _show_list_error(*kick);
        } else {
            _show_list_error("Conexão perdida. Clique em Jogar para reconectar.");
        }
    }
}

void ClassSelect::exit_tree() {
    // The game screen listens by now: it gets what came after world_enter on the next update.
    if (_holding_delivery) net().release_delivery();
    _holding_delivery = false;
    // The network manager stays in use by the next screen, so this one takes its own handlers off
    // as it goes.
    net().message_received.disconnect(*this);
    net().disconnected.disconnect(*this);
    // A handler of 0 means that no login is waiting for a connection.
    if (_relogin_handler) net().connected.disconnect(_relogin_handler);
    _relogin_handler = 0;
    Control::exit_tree();
}

void ClassSelect::process(double) {
    // A deadline of 0 means none is set. The limit covers the whole attempt, from connecting to
    // world_enter, so a server that accepts the login but never answers the selection also ends
    // here.
    if (_retry_in_progress && _retry_deadline_ms != 0 && clock_ms(*this) >= _retry_deadline_ms) {
        // The retry must be over before the dialog shows: confirming the dialog calls
        // _select_char(), which does nothing while a retry is running.
        _end_retry();
        _show_retry_dialog(kit::UNAVAILABLE_TEXT);
    }
}

// Only the first request changes the screen; a second message or press during the change is
// ignored.
void ClassSelect::_leave_to(Screen next) {
    if (_leaving) return;
    _leaving = true;
    change_screen(*tree(), next);
}

// --- the list view ---

void ClassSelect::_build_list_view() {
    auto* center = kit::add_centred_holder(*this, "ListCenter");
    _list_holder = center->parent_control();
    _list_view = center->add<PanelContainer>("ListView");
    _list_view->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.05f, 0.06f, 0.09f, 0.88f }, kit::GOLD.with_alpha(0.45f), 12, 1, 26));
    _list_view->set_custom_minimum_size({ 520, 0 });

    auto* box = _list_view->add<VBoxContainer>();
    box->set_separation(10);
    auto* logo = box->add<TextureRect>(load_texture("res://assets/UI/logo.png"));
    logo->set_expand(true);
    logo->set_stretch_mode(StretchMode::KeepAspectCentered);
    // Without the logo texture the minimum height is 0, so no empty band is left above the
    // heading.
    logo->set_custom_minimum_size({ 310, logo->texture() ? 96.0f : 0.0f });

    auto* heading = kit::add_label(*box, "PERSONAGENS", 18, kit::GOLD, true);
    heading->add_theme_font_override("font", FontStyle::Bold);

    // Four cards in view; more scroll.
    auto* scroll = box->add<ScrollContainer>();
    scroll->set_name("CharScroll");
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    // Two cards give 2 * 64 + 1 * 8 = 136, and six are limited to four, 4 * 64 + 3 * 8 = 280. The
    // lower limit of 1 leaves room for the line shown when the list is empty, and keeps the
    // unsigned in_view - 1 from wrapping round.
    const size_t in_view = std::clamp<size_t>(_chars.size(), 1, 4);
    scroll->set_custom_minimum_size({ 468, float(in_view) * CARD_HEIGHT + float(in_view - 1) * CARD_GAP });
    // Room for the scroll bar beside the cards, when there is one.
    auto* inset = scroll->add<MarginContainer>();
    inset->set_h_size_flags(SizeFlags::EXPAND_FILL);
    inset->set_margins(0, 0, _chars.size() > 4 ? 14 : 0, 0);
    auto* column = inset->add<VBoxContainer>();
    column->set_name("CharList");
    column->set_separation(int(CARD_GAP));
    if (_chars.empty()) {
        auto* none = kit::add_label(*column, "Nenhum personagem criado ainda.", 14, kit::TEXT_DIM, true);
        none->set_name("NoCharacters");
    } else {
        for (const Record& c : _chars)
            column->add_child(_make_char_card(c));
    }

    _list_message = kit::add_message_line(*box, "ListMessage", 460);

    auto* footer = box->add<HBoxContainer>();
    footer->set_separation(8);
    auto* quit = kit::add_button(*footer, " Sair", ICON_BACK);
    quit->set_name("QuitButton");
    quit->pressed.connect(*this, [this] {
        net().disconnect_from_server();
        _leave_to(Screen::Login);
    });
    // An empty control that takes the spare width, which pushes the two buttons to opposite ends;
    // it ignores the mouse because it has nothing to click.
    auto* gap = footer->add<Control>();
    gap->set_h_size_flags(SizeFlags::EXPAND_FILL);
    gap->set_mouse_filter(MouseFilter::Ignore);
    auto* create = kit::add_button(*footer, "＋  Novo Personagem");
    create->set_name("NewCharacterButton");
    create->add_theme_color_override("font_color", kit::GOLD);
    create->pressed.connect(*this, [this] { _show_create_view(); });
}

// Builds one card from a character record. Missing fields fall back to "?" for the name and 1 for
// the level, so an incomplete record still gives a usable card.
std::unique_ptr<Control> ClassSelect::_make_char_card(const Record& c) {
    const int id = rec::whole(rec::i(c, "id", 0));
    // A class the table lacks is shown by its key, in grey.
    const ClassConfig& cfg = game_data().class_config(rec::s(c, "class"));
    const Color colour = cfg.color.value_or(CHAR_CARD_GREY);

    auto card = std::make_unique<PanelContainer>("CharCard");
    auto style = make_flat_style(CARD_BG, 6, 2, darker(colour, 0.3f), 0);
    style->set_content_margins(2, 2, 10, 2);
    card->add_theme_stylebox_override("panel", style);
    card->set_custom_minimum_size({ 0, CARD_HEIGHT });

    auto* row = card->add<HBoxContainer>();
    row->set_separation(12);
    auto* stripe = row->add<ColorRect>(colour);
    stripe->set_custom_minimum_size({ 6, 0 });
    stripe->set_mouse_filter(MouseFilter::Ignore);

    auto* text = row->add<VBoxContainer>();
    text->set_h_size_flags(SizeFlags::EXPAND_FILL);
    text->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    text->set_separation(2);
    auto* name = kit::add_label(*text, rec::s(c, "name", "?"), 17, kit::TEXT);
    name->set_name("CharName");
    name->add_theme_font_override("font", FontStyle::Bold);
    // A long name is cut with an ellipsis instead of pushing the play button out of the card.
    name->set_text_overrun(TextOverrun::Ellipsis);
    auto* line = text->add<HBoxContainer>();
    line->set_separation(6);
    kit::add_label(*line, cfg.display_name(), 13, colour);
    kit::add_label(*line, "·", 13, kit::TEXT_DIM);
    kit::add_label(*line, fmt::sprintf("Nível %d", rec::whole(rec::i(c, "level", 1))), 13, kit::TEXT_DIM);

    auto* play = kit::add_button(*row, " Jogar", ICON_PLAY, 36);
    play->set_name("PlayButton");
    play->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    play->set_custom_minimum_size({ 104, 36 });
    // The handler keeps a copy of the id and not the record, so it doesn't depend on the record's
    // lifetime.
    play->pressed.connect(*this, [this, id] { _select_char(id); });
    return card;
}

// --- the create view ---

void ClassSelect::_build_create_view() {
    auto* center = kit::add_centred_holder(*this, "CreateCenter");
    _create_holder = center->parent_control();
    _create_view = center->add<PanelContainer>("CreateView");
    _create_view->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.05f, 0.06f, 0.09f, 0.9f }, kit::GOLD.with_alpha(0.45f), 12, 1, 22));

    auto* box = _create_view->add<VBoxContainer>();
    box->set_separation(8);
    auto* title = kit::add_label(*box, "Criar Personagem", 22, kit::GOLD, true);
    title->add_theme_font_override("font", FontStyle::Bold);
    kit::add_label(*box, "Escolha sua classe e defina seu nome", 13, kit::TEXT_DIM, true);

    auto* name_row = box->add<HBoxContainer>();
    name_row->set_alignment(BoxAlignment::Center);
    name_row->set_separation(10);
    auto* caption = kit::add_label(*name_row, "Nome do Personagem", 14, kit::TEXT);
    caption->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    auto* bar = kit::add_label(*name_row, "|", 14, kit::TEXT_DIM);
    bar->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    _name_edit = name_row->add<LineEdit>("Digite seu nome...");
    _name_edit->set_name("NameEdit");
    _name_edit->set_max_length(32);
    _name_edit->set_focus_mode(FocusMode::All);
    _name_edit->set_custom_minimum_size({ 280, 34 });

    auto* heading = kit::add_label(*box, "CLASSES", 15, kit::GOLD, true);
    heading->add_theme_font_override("font", FontStyle::Bold);

    auto* cards = box->add<HBoxContainer>();
    cards->set_name("ClassCards");
    cards->set_alignment(BoxAlignment::Center);
    cards->set_separation(14);
    size_t n = 0;
    for (const ClassConfig& cfg : game_data().class_configs()) {
        // The old value of n is compared, so exactly MAX_CARDS cards are let through before the
        // loop stops.
        if (n++ >= MAX_CARDS) break;
        cards->add_child(_make_class_card(cfg));
    }

    _create_message = kit::add_message_line(*box, "CreateMessage", 460);

    auto* footer = box->add<HBoxContainer>();
    auto* back = kit::add_button(*footer, " Voltar", ICON_BACK);
    back->set_name("BackButton");
    back->pressed.connect(*this, [this] { _show_list_view(); });
}

// Builds the card for one class: name, picture, description, base values, growth per level and the
// button that creates a character of that class. The picture is left out when the class names no
// sprite or its sheet gives no texture.
std::unique_ptr<Control> ClassSelect::_make_class_card(const ClassConfig& cfg) {
    const Color colour = cfg.color.value_or(CLASS_CARD_WHITE);
    const std::string shown = cfg.display_name();

    auto card = std::make_unique<PanelContainer>("ClassCard");
    auto style = make_flat_style(CARD_BG, 8, 1, colour.with_alpha(0.75f), 12);
    style->border_width = { 1, 4, 1, 1 };
    card->add_theme_stylebox_override("panel", style);
    card->set_custom_minimum_size({ 256, 0 });

    auto* box = card->add<VBoxContainer>();
    box->set_separation(6);
    auto* name = kit::add_label(*box, shown, 18, colour, true);
    name->set_name("ClassName");
    name->add_theme_font_override("font", FontStyle::Bold);

    // One frame of the sheet: the middle column of the row that faces down.
    if (TextureRef sheet = cfg.sprite.empty() ? nullptr : load_texture(cfg.sprite)) {
        // The sheet is taken as a grid of hframes by vframes equal cells. Both counts must be at
        // least 1, since they divide the sheet's size and vframes - 1 is the upper bound of the
        // clamp.
        const int hframes = cfg.hframes.value_or(5);
        const int vframes = cfg.vframes;
        // A row outside the sheet is moved to the nearest one: with vframes 4, a down row of 6
        // becomes 3.
        const int row = std::clamp(cfg.dir_rows.down, 0, vframes - 1);
        const float fw = float(sheet->width()) / float(hframes);
        const float fh = float(sheet->height()) / float(vframes);
        auto* pic_bg = box->add<PanelContainer>("Picture");
        pic_bg->add_theme_stylebox_override(
            "panel", make_flat_style(colour.with_alpha(0.10f), 6, 0, Color::transparent(), 4));
        auto* pic = pic_bg->add<TextureRect>(sheet);
        pic->set_name("Sprite");
        // The integer division picks the middle column: 5 / 2 is 2, the third of five. On a sheet
        // 320 pixels wide fw is 64, so the region starts at x = 128.
        pic->set_region({ { float(hframes / 2) * fw, float(row) * fh }, { fw, fh } });
        pic->set_expand(true);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        pic->set_custom_minimum_size({ 0, 84 });
    }

    auto* desc_bg = box->add<PanelContainer>("Description");
    desc_bg->add_theme_stylebox_override(
        "panel", make_flat_style(colour.with_alpha(0.07f), 6, 0, Color::transparent(), 8));
    desc_bg->set_v_size_flags(SizeFlags::EXPAND_FILL);
    auto* desc = kit::add_label(*desc_bg, cfg.description, 12, kit::TEXT);
    desc->set_autowrap(true);
    desc->set_custom_minimum_size({ 216, 0 });

    // These helpers append to the card's box, so the order of the calls below is the order on
    // screen.
    auto stat_heading = [&](const std::string& text) {
        auto* h = kit::add_label(*box, kit::upper(text), 12, colour);
        h->add_theme_font_override("font", FontStyle::Bold);
    };
    auto stat_row = [&](const char* icon, const std::string& label, const std::string& value,
                        Color value_colour) {
        auto* r = box->add<HBoxContainer>();
        r->set_separation(6);
        if (TextureRef tex = load_texture(icon)) {
            auto* i = r->add<TextureRect>(tex);
            i->set_expand(true);
            i->set_stretch_mode(StretchMode::KeepAspectCentered);
            i->set_custom_minimum_size({ 16, 16 });
        }
        auto* l = kit::add_label(*r, label, 13, kit::TEXT_DIM);
        // The label takes the spare width, which lines the values up at the right edge of the
        // card.
        l->set_h_size_flags(SizeFlags::EXPAND_FILL);
        kit::add_label(*r, value, 13, value_colour)->add_theme_font_override("font", FontStyle::Bold);
    };
    // The card shows 0 for a value the table leaves out.
    auto stats = [&](std::optional<int> hp, std::optional<int> mana, std::optional<int> dmg,
                     const char* format) {
        stat_row("res://assets/UI/icons/icon_hp_heart.png", "HP", fmt::sprintf(format, hp.value_or(0)),
                 HP_RED);
        stat_row("res://assets/UI/icons/icon_mana_star.png", "Mana", fmt::sprintf(format, mana.value_or(0)),
                 MANA_BLUE);
        stat_row("res://assets/UI/icons/icon_damage_sword.png", "Dano", fmt::sprintf(format, dmg.value_or(0)),
                 DAMAGE_GOLD);
    };
    stat_heading("Atributos Base");
    stats(cfg.base_health, cfg.base_mana, cfg.base_damage, "%d");
    auto* rule = box->add<ColorRect>(colour.with_alpha(0.45f));
    rule->set_custom_minimum_size({ 0, 1 });
    rule->set_mouse_filter(MouseFilter::Ignore);
    stat_heading("Por Nível");
    // The format's plus sign marks growth, so a value of 12 reads "+12" here and "12" in the base
    // block.
    stats(cfg.hp_per_level, cfg.mana_per_level, cfg.damage_per_level, "+%d");

    auto* create = kit::add_button(*box, fmt::sprintf(" Jogar como %s", shown), ICON_PLAY, 38);
    create->set_name("CreateButton");
    create->add_theme_color_override("font_color", colour);
    create->add_theme_color_override("font_hover_color", colour);
    // The handler captures the class key, not the shown name, because the key is what char_create
    // sends. It is copied, so the handler doesn't rely on cfg.
    create->pressed.connect(*this, [this, key = cfg.key] { _create_char(key); });
    return card;
}

// --- actions ---

void ClassSelect::_create_char(const std::string& class_key) {
    // Trimming comes before the test, so the name that is checked is exactly the one that is sent.
    const std::string name = kit::trim_blanks(_name_edit->text());
    if (name.empty()) {
        _show_create_error("Digite o nome do personagem.");
        return;
    }
    net().send(msg::char_create(name, class_key));
}

// With a connection this only sends the selection, and _on_world_enter() does the rest. Without
// one it starts a retry whose later steps run in the handlers: connected sends the login, auth_ok
// sends the selection, and world_enter ends the retry.
void ClassSelect::_select_char(int char_id) {
    // Further presses are ignored while a retry runs, so the pending character and the deadline
    // can't change halfway.
    if (_retry_in_progress) return;
    NamedValues values(*tree());
    // Stored before the connection is tested, because _on_retry_confirmed() reads it to repeat the
    // same choice after a failure.
    values.set(named::net_selected_char_id, char_id);
    if (net().is_connected_to_server()) {
        net().send(msg::char_select(char_id));
        return;
    }
    const std::string username = values.get(named::net_username);
    const std::string password = values.get(named::net_password);
    // Logging in again needs both credentials; without them no connection is attempted and no
    // retry state is set.
    if (username.empty() || password.empty()) {
        _show_retry_dialog("Sessão expirada. Volte ao menu de login.");
        return;
    }
    // The state is set before connect_to_server() is called, because the handlers for auth_ok,
    // auth_error and disconnected ignore what arrives while no retry is marked.
    _retry_in_progress = true;
    _pending_char_id = char_id;
    _retry_deadline_ms = clock_ms(*this) + RETRY_TIMEOUT_MS;
    // The error line doubles as a progress line here; the list view is the one on screen when a
    // card is pressed.
    _show_list_error("Reconectando...");
    // A handler left from an earlier attempt is removed first, so that one connection sends one
    // login.
    if (_relogin_handler) net().connected.disconnect(_relogin_handler);
    // The credentials are captured by value because the connection opens after this method has
    // returned.
    _relogin_handler = net().connected.connect_once(*this, [this, username, password] {
        // The handler runs once and is then gone, so its id is reset and no later code tries to
        // disconnect it.
        _relogin_handler = 0;
        net().send(msg::auth_login(username, password));
    });
    net().connect_to_server(values.get(named::net_server_url));
}

// Clears the whole state of a retry, after success and failure alike. The chosen id stays in the
// named values, so the player can try the same character again.
void ClassSelect::_end_retry() {
    _retry_in_progress = false;
    _retry_deadline_ms = 0;
    _pending_char_id = -1;
    // A later connection must not send this attempt's login.
    if (_relogin_handler) net().connected.disconnect(_relogin_handler);
    _relogin_handler = 0;
}

void ClassSelect::_on_auth_ok(const Record&) {
    // The selection is sent only as a step of a retry. The retry stays open here, and its deadline
    // keeps running until world_enter arrives.
    if (_retry_in_progress && _pending_char_id != -1) net().send(msg::char_select(_pending_char_id));
}

void ClassSelect::_on_auth_error(const Record&) {
    if (!_retry_in_progress) return;
    _end_retry();
    _show_retry_dialog(kit::UNAVAILABLE_TEXT);
}

void ClassSelect::_on_char_list(const Record& msg) {
    // Replaces the stored list, which ready() reads when this screen is built again.
    NamedValues(*tree()).set(named::net_char_list, rec::list(msg, "characters"));
}

// Stores what the game screen will need and leaves. The whole message is kept in the named values,
// because this screen is gone by the time the game reads it.
void ClassSelect::_on_world_enter(const Record& msg) {
    NamedValues values(*tree());
    const int64_t your_id = rec::i(msg, "your_id", -1);
    // The server's id replaces the one chosen here; -1 stands for a message without an id, and
    // then the chosen one stays.
    if (your_id != -1) values.set(named::net_selected_char_id, your_id);
    values.set(named::net_world_enter, msg);
    // Ending the retry stops the deadline, so process() can't open the dialog over a successful
    // entry.
    if (_retry_in_progress) _end_retry();
    // What the server sends right behind world_enter (often in the same poll) is the game's:
    // it waits until the game screen listens instead of reaching this one and being lost.
    if (!_leaving) {
        // The hold must come before _leave_to(), which sets _leaving. The test on that flag also
        // means that a repeated world_enter doesn't hold a second time, which matches the single
        // release in exit_tree().
        net().hold_delivery();
        _holding_delivery = true;
    }
    _leave_to(Screen::Game);
}

// Shows the server's text in whichever view is open, with a general word when it is empty. It
// doesn't end a retry; that is left to the other handlers and the deadline.
void ClassSelect::_on_error(const Record& msg) {
    std::string text = rec::s(msg, "message");
    if (text.empty()) text = "Erro";
    if (list_view_visible())
        _show_list_error(text);
    else
        _show_create_error(text);
}

void ClassSelect::_on_disconnected() {
    // A connection lost outside a retry shows nothing at this point: the next press on a card
    // finds it missing and reconnects.
    if (!_retry_in_progress) return;
    _end_retry();
    _show_retry_dialog(kit::UNAVAILABLE_TEXT);
}

void ClassSelect::_show_retry_dialog(const std::string& message) {
    kit::show_retry_dialog(*this, _retry_dialog, message, [this] { _on_retry_confirmed(); });
}

// Repeats the last choice from the beginning, through _select_char(). If no id is stored, the
// first character is taken, and if that gives none either, nothing happens.
void ClassSelect::_on_retry_confirmed() {
    int id = NamedValues(*tree()).get(named::net_selected_char_id);
    if (id == -1 && !_chars.empty()) id = rec::whole(rec::i(_chars[0], "id", -1));
    if (id == -1) return;
    _select_char(id);
}

// --- views and message lines ---

// A view shows and hides with its holder: an empty holder over the other view would take its clicks.
void ClassSelect::_show_list_view() {
    _create_holder->hide();
    _create_view->hide();
    _list_holder->show();
    _list_view->show();
    // An empty text hides the line, so a message from an earlier visit to this view doesn't show
    // again.
    _show_list_error("");
}

void ClassSelect::_show_create_view() {
    _list_holder->hide();
    _list_view->hide();
    _create_holder->show();
    _create_view->show();
    _show_create_error("");
    // Focus is given last, once the view that holds the field is shown, so the player can type at
    // once.
    _name_edit->grab_focus();
}

void ClassSelect::_show_list_error(const std::string& text) {
    _list_message->set_text(text);
    // The line is visible only while it has text, so callers clear it by passing an empty string.
    _list_message->set_visible(!text.empty());
}

void ClassSelect::_show_create_error(const std::string& text) {
    _create_message->set_text(text);
    _create_message->set_visible(!text.empty());
}

} // namespace vandor
