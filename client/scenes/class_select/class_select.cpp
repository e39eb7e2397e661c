#include "client/scenes/class_select/class_select.hpp"

#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/scenes/main_menu/screen_kit.hpp"
#include "client/services/game_data.hpp"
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
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

using namespace engine;
namespace kit = screen_kit;

namespace {

const char* const UNAVAILABLE_TEXT = "O servidor está indisponível no momento.\nDeseja tentar novamente?";
const char* const DEV_SERVER_URL = "ws://localhost:8080/ws";
constexpr const char* ICON_BACK = "res://assets/UI/icons/icon_arrow_left.png";
constexpr const char* ICON_PLAY = "res://assets/UI/icons/icon_play.png";

constexpr Color HP_RED { 0.92f, 0.32f, 0.32f, 1 };
constexpr Color MANA_BLUE { 0.38f, 0.58f, 1.0f, 1 };
constexpr Color DAMAGE_GOLD { 0.96f, 0.78f, 0.30f, 1 };
constexpr Color CARD_BG { 0.07f, 0.08f, 0.11f, 0.94f };
constexpr float CARD_HEIGHT = 64;
constexpr float CARD_GAP = 8;

ClassSelect::Clock& clock_hook() {
    static ClassSelect::Clock c;
    return c;
}

int64_t now_ms() { return clock_hook() ? int64_t(clock_hook()()) : int64_t(os::ticks_msec()); }

// A class colour: three numbers 0..1; anything else gives the fallback.
Color class_color(const Record& cfg, Color fallback) {
    const Record& c = rec::list(cfg, "color");
    if (!c.is_array() || c.size() < 3) return fallback;
    float v[3];
    for (int i = 0; i < 3; ++i) {
        if (!c[i].is_number()) return fallback;
        double d = c[i].get<double>();
        if (!std::isfinite(d)) return fallback;
        v[i] = float(std::clamp(d, 0.0, 1.0));
    }
    return { v[0], v[1], v[2], 1 };
}

Color darker(Color c, float by) { return { c.r * (1 - by), c.g * (1 - by), c.b * (1 - by), c.a }; }

int whole(const Record& r, std::string_view key, int def) {
    return rec::clamp_int(rec::i(r, key, def), INT_MIN, INT_MAX);
}

std::string display_name(const std::string& key, const Record& cfg) {
    std::string n = rec::s(cfg, "name");
    return n.empty() ? key : n;
}

} // namespace

void ClassSelect::set_clock(Clock clock) { clock_hook() = std::move(clock); }

ClassSelect::ClassSelect()
    : Control("ClassSelect") {}

ClassSelect::~ClassSelect() = default;

std::unique_ptr<Node> make_class_select() { return std::make_unique<ClassSelect>(); }

bool ClassSelect::list_view_visible() const { return _list_view && _list_view->visible(); }

// --- start and end ---

void ClassSelect::ready() {
    const Record& stored = tree()->get_meta("net_char_list");
    if (stored.is_array()) {
        for (const Record& c : stored) {
            if (_chars.size() >= MAX_CARDS) break;
            _chars.push_back(c.is_object() ? c : Record::object());
        }
    }

    set_full_rect();
    kit::add_backdrop(*this);
    _build_list_view();
    _build_create_view();
    _show_list_view();

    net().message_received.connect(*this, [this](const Record& msg) { _on_message(msg); });
    net().disconnected.connect(*this, [this] { _on_disconnected(); });

    if (rec::as_b(tree()->get_meta("disconnected_from_game"))) {
        tree()->remove_meta("disconnected_from_game");
        std::string kick = rec::as_s(tree()->get_meta("kick_message"));
        if (!kick.empty()) {
            tree()->remove_meta("kick_message");
            _show_list_error(kick);
        } else {
            _show_list_error("Conexão perdida. Clique em Jogar para reconectar.");
        }
    }
}

void ClassSelect::exit_tree() {
    net().message_received.disconnect(*this);
    net().disconnected.disconnect(*this);
    if (_relogin_handler) net().connected.disconnect(_relogin_handler);
    _relogin_handler = 0;
    Control::exit_tree();
}

void ClassSelect::process(double) {
    if (_retry_in_progress && _retry_deadline_ms != 0 && now_ms() >= _retry_deadline_ms) {
        _end_retry();
        _show_retry_dialog(UNAVAILABLE_TEXT);
    }
}

void ClassSelect::_leave_to(std::unique_ptr<Node> scene) {
    if (_leaving) return;
    _leaving = true;
    tree()->change_scene(std::move(scene));
}

// --- the list view ---

void ClassSelect::_build_list_view() {
    auto* center = add<CenterContainer>();
    center->set_name("ListCenter");
    center->set_full_rect();
    _list_view = center->add<PanelContainer>("ListView");
    _list_view->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.05f, 0.06f, 0.09f, 0.88f }, kit::GOLD.with_alpha(0.45f), 12, 1, 26));
    _list_view->set_custom_minimum_size({ 520, 0 });

    auto* box = _list_view->add<VBoxContainer>();
    box->set_separation(10);
    auto* logo = box->add<TextureRect>(load_texture("res://assets/UI/logo.png"));
    logo->set_expand(true);
    logo->set_stretch_mode(StretchMode::KeepAspectCentered);
    logo->set_custom_minimum_size({ 310, logo->texture() ? 96.0f : 0.0f });

    auto* heading = kit::add_label(*box, "PERSONAGENS", 18, kit::GOLD, true);
    heading->add_theme_font_override("font", FontStyle::Bold);

    // Four cards in view; more scroll.
    auto* scroll = box->add<ScrollContainer>();
    scroll->set_name("CharScroll");
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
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

    _list_message = kit::add_label(*box, "", 13, kit::ERROR_RED, true);
    _list_message->set_name("ListMessage");
    _list_message->set_autowrap(true);
    _list_message->set_custom_minimum_size({ 460, 0 });

    auto* footer = box->add<HBoxContainer>();
    footer->set_separation(8);
    auto* quit = kit::add_button(*footer, " Sair", ICON_BACK);
    quit->set_name("QuitButton");
    quit->pressed.connect(*this, [this] {
        net().disconnect_from_server();
        _leave_to(make_main_menu());
    });
    auto* gap = footer->add<Control>();
    gap->set_h_size_flags(SizeFlags::EXPAND_FILL);
    gap->set_mouse_filter(MouseFilter::Ignore);
    auto* create = kit::add_button(*footer, "＋  Novo Personagem");
    create->set_name("NewCharacterButton");
    create->add_theme_color_override("font_color", kit::GOLD);
    create->pressed.connect(*this, [this] { _show_create_view(); });
}

std::unique_ptr<Control> ClassSelect::_make_char_card(const Record& c) {
    const int id = whole(c, "id", 0);
    const std::string cls = rec::s(c, "class");
    const Record& cfg = game_data().class_record(cls);
    const bool known = cfg.is_object() && !cfg.empty();
    const Color colour = known ? class_color(cfg, { 0.5f, 0.5f, 0.5f, 1 }) : Color { 0.5f, 0.5f, 0.5f, 1 };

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
    name->set_text_overrun(TextOverrun::Ellipsis);
    auto* line = text->add<HBoxContainer>();
    line->set_separation(6);
    kit::add_label(*line, known ? display_name(cls, cfg) : cls, 13, colour);
    kit::add_label(*line, "·", 13, kit::TEXT_DIM);
    kit::add_label(*line, fmt::sprintf("Nível %d", whole(c, "level", 1)), 13, kit::TEXT_DIM);

    auto* play = kit::add_button(*row, " Jogar", ICON_PLAY, 36);
    play->set_name("PlayButton");
    play->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    play->set_custom_minimum_size({ 104, 36 });
    play->pressed.connect(*this, [this, id] { _select_char(id); });
    return card;
}

// --- the create view ---

void ClassSelect::_build_create_view() {
    auto* center = add<CenterContainer>();
    center->set_name("CreateCenter");
    center->set_full_rect();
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
    const Record& classes = game_data().classes;
    size_t n = 0;
    for (auto it = classes.begin(); it != classes.end() && n < MAX_CARDS; ++it, ++n)
        cards->add_child(_make_class_card(it.key(), it->is_object() ? *it : Record::object()));

    _create_message = kit::add_label(*box, "", 13, kit::ERROR_RED, true);
    _create_message->set_name("CreateMessage");
    _create_message->set_autowrap(true);
    _create_message->set_custom_minimum_size({ 460, 0 });

    auto* footer = box->add<HBoxContainer>();
    auto* back = kit::add_button(*footer, " Voltar", ICON_BACK);
    back->set_name("BackButton");
    back->pressed.connect(*this, [this] { _show_list_view(); });
}

std::unique_ptr<Control> ClassSelect::_make_class_card(const std::string& key, const Record& cfg) {
    const Color colour = class_color(cfg, Color::white());
    const std::string shown = display_name(key, cfg);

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
    const std::string sprite = rec::s(cfg, "sprite");
    if (TextureRef sheet = sprite.empty() ? nullptr : load_texture(sprite)) {
        const int hframes = rec::clamp_int(rec::i(cfg, "hframes", 5), 1, 256);
        const int vframes = rec::clamp_int(rec::i(cfg, "vframes", 4), 1, 256);
        const int row = rec::clamp_int(rec::i(rec::obj(cfg, "dir_rows"), "down", 2), 0, vframes - 1);
        const float fw = float(sheet->width()) / float(hframes);
        const float fh = float(sheet->height()) / float(vframes);
        auto* pic_bg = box->add<PanelContainer>("Picture");
        pic_bg->add_theme_stylebox_override(
            "panel", make_flat_style(colour.with_alpha(0.10f), 6, 0, Color::transparent(), 4));
        auto* pic = pic_bg->add<TextureRect>(sheet);
        pic->set_name("Sprite");
        pic->set_region({ { float(hframes / 2) * fw, float(row) * fh }, { fw, fh } });
        pic->set_expand(true);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        pic->set_custom_minimum_size({ 0, 84 });
    }

    auto* desc_bg = box->add<PanelContainer>("Description");
    desc_bg->add_theme_stylebox_override(
        "panel", make_flat_style(colour.with_alpha(0.07f), 6, 0, Color::transparent(), 8));
    desc_bg->set_v_size_flags(SizeFlags::EXPAND_FILL);
    auto* desc = kit::add_label(*desc_bg, rec::s(cfg, "description"), 12, kit::TEXT);
    desc->set_autowrap(true);
    desc->set_custom_minimum_size({ 216, 0 });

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
        l->set_h_size_flags(SizeFlags::EXPAND_FILL);
        kit::add_label(*r, value, 13, value_colour)->add_theme_font_override("font", FontStyle::Bold);
    };
    auto stats = [&](const char* hp, const char* mana, const char* dmg, const char* format) {
        stat_row("res://assets/UI/icons/icon_hp_heart.png", "HP", fmt::sprintf(format, whole(cfg, hp, 0)),
                 HP_RED);
        stat_row("res://assets/UI/icons/icon_mana_star.png", "Mana",
                 fmt::sprintf(format, whole(cfg, mana, 0)), MANA_BLUE);
        stat_row("res://assets/UI/icons/icon_damage_sword.png", "Dano",
                 fmt::sprintf(format, whole(cfg, dmg, 0)), DAMAGE_GOLD);
    };
    stat_heading("Atributos Base");
    stats("base_health", "base_mana", "base_damage", "%d");
    auto* rule = box->add<ColorRect>(colour.with_alpha(0.45f));
    rule->set_custom_minimum_size({ 0, 1 });
    rule->set_mouse_filter(MouseFilter::Ignore);
    stat_heading("Por Nível");
    stats("hp_per_level", "mana_per_level", "damage_per_level", "+%d");

    auto* create = kit::add_button(*box, fmt::sprintf(" Jogar como %s", shown), ICON_PLAY, 38);
    create->set_name("CreateButton");
    create->add_theme_color_override("font_color", colour);
    create->add_theme_color_override("font_hover_color", colour);
    create->pressed.connect(*this, [this, key] { _create_char(key); });
    return card;
}

// --- actions ---

void ClassSelect::_create_char(const std::string& class_key) {
    const std::string name = kit::trim_blanks(_name_edit->text());
    if (name.empty()) {
        _show_create_error("Digite o nome do personagem.");
        return;
    }
    Record msg = Record::object();
    msg["type"] = "char_create";
    msg["name"] = name;
    msg["class"] = class_key;
    net().send(msg);
}

void ClassSelect::_select_char(int char_id) {
    if (_retry_in_progress) return;
    tree()->set_meta("net_selected_char_id", char_id);
    if (net().is_connected_to_server()) {
        Record msg = Record::object();
        msg["type"] = "char_select";
        msg["character_id"] = char_id;
        net().send(msg);
        return;
    }
    const std::string username = rec::as_s(tree()->get_meta("net_username"));
    const std::string password = rec::as_s(tree()->get_meta("net_password"));
    if (username.empty() || password.empty()) {
        _show_retry_dialog("Sessão expirada. Volte ao menu de login.");
        return;
    }
    _retry_in_progress = true;
    _pending_char_id = char_id;
    _retry_deadline_ms = now_ms() + RETRY_TIMEOUT_MS;
    _show_list_error("Reconectando...");
    if (_relogin_handler) net().connected.disconnect(_relogin_handler);
    _relogin_handler = net().connected.connect_once(*this, [this, username, password] {
        _relogin_handler = 0;
        Record msg = Record::object();
        msg["type"] = "auth_login";
        msg["username"] = username;
        msg["password"] = password;
        net().send(msg);
    });
    std::string url = rec::as_s(tree()->get_meta("net_server_url"));
    net().connect_to_server(url.empty() ? DEV_SERVER_URL : url);
}

void ClassSelect::_end_retry() {
    _retry_in_progress = false;
    _retry_deadline_ms = 0;
    _pending_char_id = -1;
    // A later connection must not send this attempt's login.
    if (_relogin_handler) net().connected.disconnect(_relogin_handler);
    _relogin_handler = 0;
}

void ClassSelect::_on_message(const Record& msg) {
    const std::string type = rec::s(msg, "type");
    if (type == "auth_ok") {
        if (_retry_in_progress && _pending_char_id != -1) {
            Record sel = Record::object();
            sel["type"] = "char_select";
            sel["character_id"] = _pending_char_id;
            net().send(sel);
        }
    } else if (type == "auth_error") {
        if (_retry_in_progress) {
            _end_retry();
            _show_retry_dialog(UNAVAILABLE_TEXT);
        }
    } else if (type == "char_list") {
        const Record& chars = rec::list(msg, "characters");
        tree()->set_meta("net_char_list", chars.is_array() ? chars : Record::array());
    } else if (type == "world_enter") {
        const int64_t your_id = rec::i(msg, "your_id", -1);
        if (your_id != -1) tree()->set_meta("net_selected_char_id", your_id);
        tree()->set_meta("net_world_enter", msg);
        if (_retry_in_progress) _end_retry();
        _leave_to(make_game_scene());
    } else if (type == "error") {
        std::string text = rec::s(msg, "message");
        if (text.empty()) text = "Erro";
        if (list_view_visible())
            _show_list_error(text);
        else
            _show_create_error(text);
    }
}

void ClassSelect::_on_disconnected() {
    if (!_retry_in_progress) return;
    _end_retry();
    _show_retry_dialog(UNAVAILABLE_TEXT);
}

void ClassSelect::_show_retry_dialog(const std::string& message) {
    kit::show_retry_dialog(*this, _retry_dialog, message, [this] { _on_retry_confirmed(); });
}

void ClassSelect::_on_retry_confirmed() {
    const Record& stored = tree()->get_meta("net_selected_char_id");
    int id = stored.is_number() ? rec::clamp_int(rec::as_i(stored, -1), INT_MIN, INT_MAX) : -1;
    if (id == -1 && !_chars.empty()) id = whole(_chars[0], "id", -1);
    if (id == -1) return;
    _select_char(id);
}

// --- views and message lines ---

void ClassSelect::_show_list_view() {
    _create_view->hide();
    _list_view->show();
    _show_list_error("");
}

void ClassSelect::_show_create_view() {
    _list_view->hide();
    _create_view->show();
    _show_create_error("");
    _name_edit->grab_focus();
}

void ClassSelect::_show_list_error(const std::string& text) {
    _list_message->set_text(text);
    _list_message->set_visible(!text.empty());
}

void ClassSelect::_show_create_error(const std::string& text) {
    _create_message->set_text(text);
    _create_message->set_visible(!text.empty());
}

} // namespace vandor
