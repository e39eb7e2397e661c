/*
 * Runs the login and sign-up screen, from connecting to the server up to the change to character
 * selection. Once connected it shows its own form, or the web page's form on mobile browsers, and
 * both send the same login or register messages. An error reply reopens the form, while auth_ok is
 * followed by a character list, which is stored among the named values before the screen changes.
 * The network panel switches servers by a deliberate disconnect, a pause and a new connection,
 * during which the retry dialog is held back.
 */
#include "client/scenes/main_menu/main_menu.hpp"

#include "client/net/account_messages.hpp"
#include "client/scenes/kit/screen_kit.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/screens.hpp"
#include "client/services/services.hpp"
#include "client/services/sound_manager.hpp"
#include "client/services/web_input_bridge.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/config_file.hpp"
#include "engine/platform/os.hpp"
#include "engine/platform/web_bridge.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/accept_dialog.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/button_group.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/texture_rect.hpp"

#include <fmt/printf.h>

namespace vandor {

using namespace engine;
namespace kit = screen_kit;

namespace {

constexpr const char* SIGNUP_ORIGIN_ITEM = "vandor_signup_origin";
// The page writes the sign-up origin; a runaway item is not worth parsing.
constexpr size_t MAX_SIGNUP_ORIGIN_BYTES = 16 * 1024;
// Counts accepted keys; the ones that are turned down do not use up the limit.
constexpr size_t MAX_SIGNUP_ORIGIN_KEYS = 32;

// rfind with position 0 tests for a prefix: "utm_source" passes, "my_utm_source" does not.
bool accepted_origin_key(const std::string& key) {
    return key.rfind("utm_", 0) == 0 || key == "ref" || key == "src";
}

// A string is taken as it is, without quotes; other values become their JSON text, so 5 gives "5".
// The replace handler keeps broken UTF-8 inside them from throwing.
std::string text_form(const Record& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump(-1, ' ', false, Record::error_handler_t::replace);
}

} // namespace

const char* MainMenu::mode_name(FormMode mode) { return mode == FormMode::Register ? "register" : "login"; }

MainMenu::MainMenu()
    : Control("MainMenu") {}

MainMenu::~MainMenu() = default;

std::unique_ptr<Node> make_main_menu() { return std::make_unique<MainMenu>(); }

// --- opening and leaving ---

void MainMenu::ready() {
    NamedValues values(*tree());
    _server_url = _load_server_url();
    // An address already handed over in this run (the command line's --server) wins over the file.
    if (auto handed = values.find(named::net_server_url)) _server_url = *handed;
    _use_web_overlay = web_input_bridge().is_web_mobile();
    // Needs _server_url for the label in the top bar and _use_web_overlay for _set_error, which is
    // called while the form is set up.
    _build_ui();

    _messages.on("auth_ok", *this, &MainMenu::_on_auth_ok);
    _messages.on("auth_error", *this, &MainMenu::_on_auth_error);
    _messages.on("error", *this, &MainMenu::_on_auth_error);
    _messages.on("char_list", *this, &MainMenu::_on_char_list);

    NetworkManager& n = net();
    _messages.listen(n.message_received, *this);
    // Connected before connect_to_server is called below, so that the outcome of the attempt
    // cannot be missed.
    n.connected.connect(*this, [this] { _on_connected(); });
    n.disconnected.connect(*this, [this] { _on_disconnected(); });
    if (_use_web_overlay) {
        WebInputBridge& page = web_input_bridge();
        page.login_submitted.connect(
            *this, [this](const std::string& u, const std::string& p) { _on_web_login_submitted(u, p); });
        page.register_submitted.connect(
            *this, [this](const std::string& u, const std::string& p, const std::string& e) {
                _on_web_register_submitted(u, p, e);
            });
    }

    sound().play_music(MENU_MUSIC, 2.0);
    values.set(named::net_server_url, _server_url);

    // A message left by an earlier kick is removed as it is read, so it is shown once and not at
    // each return to the menu. The error label must exist by now.
    if (auto kick = values.find(named::kick_message)) {
        values.remove(named::kick_message);
        _set_error(*kick);
    }

    // With the connection already up, no connected signal is going to come, so its handler is
    // called directly to show the form.
    if (n.is_connected_to_server()) {
        _on_connected();
    } else {
        _set_status("Conectando ao servidor...", STATUS_YELLOW);
        n.connect_to_server(_server_url);
    }
}

// The network manager and the web bridge are not owned by this menu, so its handlers are taken off
// them when it leaves the tree. The page's form is hidden as well, since it is not one of the
// menu's children.
void MainMenu::exit_tree() {
    NetworkManager& n = net();
    n.message_received.disconnect(*this);
    n.connected.disconnect(*this);
    n.disconnected.disconnect(*this);
    if (_use_web_overlay) {
        WebInputBridge& page = web_input_bridge();
        page.hide_auth_form();
        page.login_submitted.disconnect(*this);
        page.register_submitted.disconnect(*this);
    }
    Control::exit_tree();
}

// --- the controls ---

void MainMenu::_build_ui() {
    set_full_rect();
    kit::add_backdrop(*this);
    _build_center_panel();
    _build_top_bar();
    // Sets the tabs, the e-mail field, the button text and the error line, so the centre panel
    // must be built first; the mute button likewise needs the top bar.
    _switch_mode(_mode);
    _refresh_mute_btn();
}

void MainMenu::_build_top_bar() {
    auto* bar = add<HBoxContainer>();
    bar->set_name("TopBar");
    bar->set_alignment(BoxAlignment::End);
    bar->set_separation(8);
    bar->set_anchor(Side::Left, 0);
    bar->set_anchor(Side::Right, 1);
    bar->set_offset(Side::Left, 12);
    bar->set_offset(Side::Right, -12);
    bar->set_offset(Side::Top, 10);
    bar->set_offset(Side::Bottom, 46);

    _server_label = kit::add_label(*bar, _server_url, 12, kit::TEXT_DIM);
    _server_label->set_name("ServerLabel");
    _server_label->set_vertical_alignment(VAlign::Center);

    _mute_btn = kit::add_button(*bar, "Som ON");
    _mute_btn->set_name("MuteButton");
    _mute_btn->set_custom_minimum_size({ 88, 34 });
    _mute_btn->pressed.connect(*this, [this] { _toggle_mute(); });

    auto* net_btn = kit::add_button(*bar, "Rede");
    net_btn->set_name("NetButton");
    net_btn->set_custom_minimum_size({ 70, 34 });
    net_btn->set_tooltip_text("Configurações de Rede");
    net_btn->pressed.connect(*this, [this] { _show_net_config(); });

    auto* gear = kit::add_button(*bar, "", "res://assets/UI/icons/icon_settings_gear.png");
    gear->set_name("SettingsButton");
    // Without its picture the button would be blank, so a gear character takes its place.
    if (!gear->icon()) gear->set_text("⚙");
    gear->set_custom_minimum_size({ 34, 34 });
    gear->set_tooltip_text("Configurações");
    gear->pressed.connect(*this, [this] { _open_settings(); });
}

void MainMenu::_build_center_panel() {
    auto* center = kit::add_centred_holder(*this, "Center");

    auto* panel = center->add<PanelContainer>("CenterPanel");
    panel->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.05f, 0.06f, 0.09f, 0.88f }, kit::GOLD.with_alpha(0.45f), 12, 1, 28));
    panel->set_custom_minimum_size({ 400, 0 });

    auto* box = panel->add<VBoxContainer>();
    box->set_separation(10);

    auto* logo = box->add<TextureRect>(load_texture("res://assets/UI/logo.png"));
    logo->set_name("Logo");
    logo->set_expand(true);
    logo->set_stretch_mode(StretchMode::KeepAspectCentered);
    // Without the logo picture the row asks for no height and leaves no gap.
    logo->set_custom_minimum_size({ 310, logo->texture() ? 110.0f : 0.0f });

    _status_label = kit::add_label(*box, "", 15, STATUS_YELLOW, true);
    _status_label->set_name("StatusLabel");

    box->add<HSeparator>();

    _form = box->add<VBoxContainer>();
    _form->set_name("Form");
    _form->set_separation(6);
    // _form must be assigned before this call, because the field, caption and tab helpers add to
    // _form and not to the box passed here. It stays hidden until _on_connected shows it.
    _build_form(_form);
    _form->hide();

    auto* footer = kit::add_label(*box, "v0.1 — Vandor RPG Online", 11, kit::TEXT_DIM, true);
    footer->set_name("Footer");
}

// Finds the row by its name, so _build_form has to name it "Tabs" before making a button.
Button* MainMenu::_make_tab_button(const std::string& text) {
    auto* b = kit::add_button(*_form->get_node_as<HBoxContainer>("Tabs"), text);
    b->set_toggle_mode(true);
    b->set_h_size_flags(SizeFlags::EXPAND_FILL);
    return b;
}

LineEdit* MainMenu::_make_field(const std::string& placeholder, bool secret) {
    auto* e = _form->add<LineEdit>(placeholder);
    e->set_secret(secret);
    e->set_focus_mode(FocusMode::All);
    e->set_custom_minimum_size({ 0, 34 });
    return e;
}

Label* MainMenu::_make_caption(const std::string& text) {
    return kit::add_label(*_form, text, 13, kit::TEXT_DIM);
}

void MainMenu::_build_form(VBoxContainer* box) {
    auto* tabs = box->add<HBoxContainer>();
    tabs->set_name("Tabs");
    tabs->set_separation(6);
    auto group = std::make_shared<ButtonGroup>();
    _tab_login = _make_tab_button("Entrar");
    _tab_login->set_name("TabLogin");
    _tab_login->set_button_group(group);
    _tab_login->pressed.connect(*this, [this] { _switch_mode(FormMode::Login); });
    _tab_register = _make_tab_button("Criar Conta");
    _tab_register->set_name("TabRegister");
    _tab_register->set_button_group(group);
    _tab_register->pressed.connect(*this, [this] { _switch_mode(FormMode::Register); });

    _make_caption("Usuário")->set_name("UsernameCaption");
    _username_edit = _make_field("Usuário", false);
    _username_edit->set_name("UsernameEdit");
    // Enter in the user name moves on to the password; in the password or the e-mail it submits
    // the form.
    _username_edit->text_submitted.connect(*this,
                                           [this](const std::string&) { _password_edit->grab_focus(); });

    _make_caption("Senha")->set_name("PasswordCaption");
    _password_edit = _make_field("Senha", true);
    _password_edit->set_name("PasswordEdit");
    _password_edit->text_submitted.connect(*this, [this](const std::string&) { _submit(); });

    _email_caption = _make_caption("E-mail");
    _email_caption->set_name("EmailCaption");
    _email_edit = _make_field("E-mail (opcional)", false);
    _email_edit->set_name("EmailEdit");
    _email_edit->text_submitted.connect(*this, [this](const std::string&) { _submit(); });

    _error_label = kit::add_message_line(*box, "ErrorLabel", 340);

    _submit_btn = kit::add_button(*box, "Entrar", "", 40);
    _submit_btn->set_name("SubmitButton");
    _submit_btn->add_theme_color_override("font_color", kit::GOLD);
    _submit_btn->pressed.connect(*this, [this] { _submit(); });
}

// --- connection ---

void MainMenu::_on_connected() {
    // Just one form is in use at a time: the page's form replaces the menu's own, and opens in the
    // mode last chosen.
    if (_use_web_overlay) {
        _form->hide();
        web_input_bridge().show_auth_form(mode_name(_mode));
    } else {
        _form->show();
        // After a reconnection the player may still have a field focused, and the cursor should
        // not jump away from it.
        if (!_username_edit->has_focus() && !_password_edit->has_focus() && !_email_edit->has_focus())
            _username_edit->grab_focus();
    }
    _set_status("Conectado", STATUS_GREEN);
}

void MainMenu::_on_disconnected() {
    _form->hide();
    if (_use_web_overlay) web_input_bridge().hide_auth_form();
    // The flag is set while _apply_net_config switches servers; that disconnect is intended, so no
    // dialog is shown.
    if (_suppress_disconnect_modal) {
        _set_status("Reconectando ao servidor...", STATUS_YELLOW);
        return;
    }
    _set_status("Servidor indisponível.", STATUS_RED);
    // A submission cut off by the lost connection gets no reply to enable the button again, so it
    // is done here.
    _enable_submit();
    _show_retry_dialog(kit::UNAVAILABLE_TEXT);
}

void MainMenu::_show_retry_dialog(const std::string& text) {
    kit::show_retry_dialog(*this, _retry_dialog, text, [this] { _on_retry_confirmed(); });
}

void MainMenu::_on_retry_confirmed() {
    _set_status("Conectando ao servidor...", STATUS_YELLOW);
    // The connection may have come up while the dialog was open; a second attempt is then not
    // made.
    if (!net().is_connected_to_server()) net().connect_to_server(_server_url);
}

// --- the form ---

void MainMenu::_switch_mode(FormMode mode) {
    _mode = mode;
    const bool reg = mode == FormMode::Register;
    _email_caption->set_visible(reg);
    _email_edit->set_visible(reg);
    _submit_btn->set_text(reg ? "Criar Conta" : "Entrar");
    // The no-signal setters update both tabs without running their pressed handlers, which would
    // call this method again.
    _tab_login->set_pressed_no_signal(!reg);
    _tab_register->set_pressed_no_signal(reg);
    _set_error("");
}

void MainMenu::_set_status(const std::string& text, Color color) {
    _status_label->set_text(text);
    _status_label->add_theme_color_override("font_color", color);
}

// An empty text hides the line, so clearing and setting an error go through the same call. The
// page's form, when used, gets the same text.
void MainMenu::_set_error(const std::string& text) {
    _error_label->set_text(text);
    _error_label->set_visible(!text.empty());
    if (_use_web_overlay) web_input_bridge().set_error(text);
}

void MainMenu::_enable_submit() {
    _submit_btn->set_disabled(false);
    if (_use_web_overlay) web_input_bridge().set_submit_disabled(false);
}

void MainMenu::_submit() {
    // Enter in a field also leads here, past the disabled button. Testing the button's state
    // therefore stops a second message while a reply is awaited.
    if (!_form->is_visible_in_tree() || _submit_btn->disabled()) return;
    const std::string username = kit::trim_blanks(_username_edit->text());
    // The password is taken exactly as typed, since blanks at its ends may belong to it; the user
    // name and the e-mail are trimmed.
    const std::string password = _password_edit->text();
    if (username.empty() || password.empty()) {
        _set_error("Preencha usuário e senha.");
        return;
    }
    if (!net().is_connected_to_server()) {
        _show_retry_dialog(kit::UNAVAILABLE_TEXT);
        return;
    }
    _set_error("");
    // Stays disabled until an error reply or a lost connection calls _enable_submit. The name and
    // password are held in members until _on_auth_ok, so a refused pair does not reach the named
    // values.
    _submit_btn->set_disabled(true);
    _has_submission = true;
    _submitted_username = username;
    _submitted_password = password;
    if (_mode == FormMode::Login) {
        net().send(msg::auth_login(username, password));
    } else {
        net().send(_build_register_msg(username, password, kit::trim_blanks(_email_edit->text())));
    }
}

bool MainMenu::_begin_web_submission(FormMode mode, const std::string& username,
                                     const std::string& password) {
    // Remembered so that _on_connected opens the page in the same mode after a reconnection.
    _mode = mode;
    WebInputBridge& page = web_input_bridge();
    if (!net().is_connected_to_server()) {
        page.set_error("Servidor indisponível. Tente novamente.");
        return false;
    }
    // Here the name and password are stored before the reply comes, because _on_auth_ok leaves
    // them alone when the web form is in use.
    NamedValues values(*tree());
    values.set(named::net_username, username);
    values.set(named::net_password, password);
    page.set_error("");
    page.set_submit_disabled(true);
    return true;
}

void MainMenu::_on_web_login_submitted(const std::string& username, const std::string& password) {
    if (!_begin_web_submission(FormMode::Login, username, password)) return;
    net().send(msg::auth_login(username, password));
}

void MainMenu::_on_web_register_submitted(const std::string& username, const std::string& password,
                                          const std::string& email) {
    if (!_begin_web_submission(FormMode::Register, username, password)) return;
    net().send(_build_register_msg(username, password, email));
}

Record MainMenu::_build_register_msg(const std::string& username, const std::string& password,
                                     const std::string& email) {
    return msg::auth_register(username, password, email, _read_signup_origin_from_browser());
}

Record MainMenu::_read_signup_origin_from_browser() {
    Record out = Record::object();
    WebBridge& page = web_bridge();
    // Outside a browser, or when the item is missing, too long or not an object, the sign-up goes
    // on with an empty origin instead of failing.
    if (!os::is_web() || !page.available()) return out;
    std::string item = page.local_storage_item(SIGNUP_ORIGIN_ITEM).value_or("");
    if (item.empty() || item.size() > MAX_SIGNUP_ORIGIN_BYTES) return out;
    std::optional<Record> parsed = engine::parse_record_bounded(item, 8);
    if (!parsed || !parsed->is_object()) return out;
    // Keeps the accepted keys and turns their values into text: {"utm_source": "x", "foo": 1,
    // "ref": 5} gives {"utm_source": "x", "ref": "5"}.
    for (auto it = parsed->begin(); it != parsed->end() && out.size() < MAX_SIGNUP_ORIGIN_KEYS; ++it)
        if (accepted_origin_key(it.key())) out[it.key()] = text_form(it.value());
    return out;
}

// --- replies ---

void MainMenu::_on_auth_ok(const Record&) {
    _set_status("Autenticado. Carregando personagens...", STATUS_GREEN);
    // An auth_ok that no submission from this form led to leaves the stored name and password as
    // they were.
    if (!_use_web_overlay && _has_submission) {
        NamedValues values(*tree());
        values.set(named::net_username, _submitted_username);
        values.set(named::net_password, _submitted_password);
    }
}

// auth_error and error.
void MainMenu::_on_auth_error(const Record& msg) {
    std::string text = rec::s(msg, "message");
    // Both message types arrive here, and the type decides the wording when the server sent no
    // text.
    if (text.empty())
        text = rec::s(msg, "type") == "auth_error" ? "Erro de autenticação" : "Erro desconhecido";
    _set_error(text);
    _enable_submit();
}

void MainMenu::_on_char_list(const Record& msg) {
    if (_use_web_overlay) web_input_bridge().hide_auth_form();
    // Stored for each list that arrives, even a second one, and before the change of screen is
    // requested.
    NamedValues(*tree()).set(named::net_char_list, rec::list(msg, "characters"));
    // Two lists in one frame still make one change of screen.
    if (!_leaving) {
        _leaving = true;
        change_screen(*tree(), Screen::CharacterSelect);
    }
}

// --- the network panel ---

void MainMenu::_show_net_config() {
    // The panel is built at the first opening and toggled from then on. The radios are set again
    // whenever it opens, so a choice that was not applied is forgotten.
    if (_net_panel) {
        _net_panel->set_visible(!_net_panel->visible());
        if (_net_panel->visible()) _sync_net_radios();
        return;
    }
    _build_net_panel();
    _sync_net_radios();
}

void MainMenu::_build_net_panel() {
    _net_panel = add<PanelContainer>("NetPanel");
    _net_panel->add_theme_stylebox_override(
        "panel", kit::panel_style({ 0.06f, 0.07f, 0.10f, 0.97f }, kit::GOLD.with_alpha(0.5f), 8, 1, 16));
    auto* box = _net_panel->add<VBoxContainer>();
    box->set_separation(8);
    kit::add_label(*box, "Configuração de Rede", 16, kit::GOLD)
        ->add_theme_font_override("font", FontStyle::Bold);
    kit::add_label(*box, "Escolha o servidor", 13, kit::TEXT_DIM);

    auto group = std::make_shared<ButtonGroup>();
    auto radio = [&](const std::string& text) {
        auto* b = box->add<CheckBox>(text);
        b->set_button_group(group);
        b->set_focus_mode(FocusMode::All);
        return b;
    };
    _radio_prod = radio(fmt::sprintf("Produção  (%s)", NET_CONFIG_DEFAULT));
    _radio_prod->set_name("RadioProduction");
    _radio_local = radio(fmt::sprintf("Dev local  (%s)", NET_URL_LOCALHOST));
    _radio_local->set_name("RadioLocal");

    auto* row = box->add<HBoxContainer>();
    row->set_separation(8);
    row->set_alignment(BoxAlignment::End);
    auto* apply = kit::add_button(*row, "Salvar e Reconectar");
    apply->set_name("ApplyNetButton");
    apply->add_theme_color_override("font_color", kit::GOLD);
    apply->pressed.connect(*this, [this] { _apply_net_config(); });
    auto* close = kit::add_button(*row, "Fechar");
    close->set_name("CloseNetButton");
    close->pressed.connect(*this, [this] { _net_panel->hide(); });

    // Below the top bar, at the right.
    _net_panel->set_anchors_and_offsets_preset(LayoutPreset::TopRight, 12);
    // The top bar ends at 46, so the panel starts 8 px below it. The height is read after the
    // contents are added, as it depends on them: 200 px of contents put the bottom at 254.
    _net_panel->set_offset(Side::Top, 54);
    _net_panel->set_offset(Side::Bottom, 54 + _net_panel->combined_minimum_size().y);
}

void MainMenu::_sync_net_radios() {
    // An address other than the local one, such as one from the command line, is shown as
    // production.
    const bool local = _server_url == NET_URL_LOCALHOST;
    _radio_local->set_pressed(local);
    _radio_prod->set_pressed(!local);
}

void MainMenu::_apply_net_config() {
    const std::string url = _radio_local->is_pressed() ? NET_URL_LOCALHOST : NET_CONFIG_DEFAULT;
    // Choosing the server already in use just closes the panel and keeps the connection.
    if (url == _server_url) {
        _net_panel->hide();
        return;
    }
    _server_url = url;
    _save_server_url(url);
    NamedValues(*tree()).set(named::net_server_url, url);
    _server_label->set_text(url);

    _net_panel->hide();
    _form->hide();
    _set_status("Reconectando ao servidor...", STATUS_YELLOW);
    // Set before the disconnect, because _on_disconnected reads it to tell a switch from a lost
    // connection.
    _suppress_disconnect_modal = true;
    net().disconnect_from_server();
    start_task(_reconnect_after_pause(++_switch_generation));
}

// Each switch raises the generation and hands it to its own task. If a second switch comes during
// the pause, the first task wakes with 1 while the member holds 2 and ends; the second one
// connects.
Task MainMenu::_reconnect_after_pause(int generation) {
    co_await seconds(SWITCH_PAUSE);
    // A later switch made during this pause has a pause of its own and connects when it ends.
    if (generation != _switch_generation) co_return;
    // Cleared before connecting, so that a failure to reach the new server brings up the retry
    // dialog again.
    _suppress_disconnect_modal = false;
    if (is_inside_tree()) net().connect_to_server(_server_url);
}

// A file that cannot be loaded, or a value that is not a string, gives the default address.
std::string MainMenu::_load_server_url() {
    ConfigFile cfg;
    if (!cfg.load(NET_CONFIG_PATH)) return NET_CONFIG_DEFAULT;
    Record v = cfg.get_value("network", "server_url");
    if (!v.is_string()) return NET_CONFIG_DEFAULT;
    return v.get<std::string>();
}

void MainMenu::_save_server_url(const std::string& url) {
    // Starts from an empty configuration, so the written file holds this one entry and nothing
    // else.
    ConfigFile cfg;
    cfg.set_value("network", "server_url", url);
    // The switch holds for this run only: the next start would go back to the old server.
    if (!cfg.save(NET_CONFIG_PATH)) log::warn("MainMenu: network_config.cfg não gravado");
}

// --- sound and settings ---

void MainMenu::_refresh_mute_btn() {
    // A missing setting counts as the default volume; 0 or less counts as muted.
    const int64_t volume = rec::i(settings().audio, "master_volume", DEFAULT_MASTER_VOLUME);
    const bool off = volume <= 0;
    _mute_btn->set_text(off ? "Som OFF" : "Som ON");
    _mute_btn->set_tooltip_text(off ? "Ativar áudio" : "Silenciar áudio");
}

void MainMenu::_toggle_mute() {
    const int64_t volume = rec::i(settings().audio, "master_volume", DEFAULT_MASTER_VOLUME);
    if (volume > 0) {
        // The minimum is taken in 64 bits before the cast, so a huge stored value cannot overflow
        // the int. Muting at 80 remembers 80 and sets 0; the next press restores 80, or the
        // default if no positive volume was remembered.
        _pre_mute_volume = int(std::min<int64_t>(volume, 1000));
        settings().set_volume("master_volume", 0);
    } else {
        settings().set_volume("master_volume",
                              _pre_mute_volume > 0 ? _pre_mute_volume : DEFAULT_MASTER_VOLUME);
    }
    _refresh_mute_btn();
}

void MainMenu::_open_settings() { add<SettingsWindow>()->popup_centered(); }

} // namespace vandor
