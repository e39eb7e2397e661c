#pragma once
// MainMenu: the login screen. Opens the connection to the game server, logs in to an account or
// creates one (with its own form, or with the hosting page's form on a mobile browser), offers a
// choice of server, a mute button and the settings, and hands the account's character list on to
// character selection.

#include "client/net/message_table.hpp"
#include "client/net/server_address.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/control.hpp"

#include <memory>
#include <string>

namespace engine {
class Button;
class ConfirmationDialog;
class Label;
class LineEdit;
class Node;
class PanelContainer;
class VBoxContainer;
} // namespace engine

namespace vandor {

class MainMenu : public engine::Control {
public:
    static constexpr const char* NET_CONFIG_PATH = "user://network_config.cfg";
    static constexpr const char* NET_CONFIG_DEFAULT = server_address::PRODUCTION;
    static constexpr const char* NET_URL_LOCALHOST = server_address::LOCALHOST;
    static constexpr double SWITCH_PAUSE = 0.5; // between dropping the old server and calling the new
    static constexpr int DEFAULT_MASTER_VOLUME = 80;
    static constexpr const char* MENU_MUSIC = "Where_the_River_Bends";

    static constexpr engine::Color STATUS_YELLOW { 0.8f, 0.75f, 0.3f, 1 };
    static constexpr engine::Color STATUS_GREEN { 0.2f, 0.75f, 0.3f, 1 };
    static constexpr engine::Color STATUS_RED { 0.85f, 0.3f, 0.3f, 1 };

    // What the form does: log in to an account or create one.
    enum class FormMode { Login, Register };
    // The name the hosting page's form knows the mode by: "login" or "register".
    static const char* mode_name(FormMode mode);

    MainMenu();
    ~MainMenu() override;

    // What the screen is doing, for the tests and the screenshots.
    FormMode mode() const { return _mode; }
    const std::string& server_url() const { return _server_url; }
    bool uses_web_overlay() const { return _use_web_overlay; }
    bool suppressing_disconnect_modal() const { return _suppress_disconnect_modal; }
    // The server messages the screen handles.
    const MessageTable& messages() const { return _messages; }

    // The server address file: the production address when missing, unreadable or without the key.
    static std::string _load_server_url();
    static void _save_server_url(const std::string& url);
    // The registration message, with signup_origin only when the browser holds accepted keys.
    static engine::Record _build_register_msg(const std::string& username, const std::string& password,
                                              const std::string& email);
    static engine::Record _read_signup_origin_from_browser();

protected:
    void ready() override;
    void exit_tree() override;

private:
    void _build_ui();
    void _build_top_bar();
    void _build_center_panel();
    void _build_form(engine::VBoxContainer* box);
    engine::Button* _make_tab_button(const std::string& text);
    engine::LineEdit* _make_field(const std::string& placeholder, bool secret);
    engine::Label* _make_caption(const std::string& text);

    void _on_connected();
    void _on_disconnected();
    void _on_auth_ok(const engine::Record& msg);
    void _on_auth_error(const engine::Record& msg);
    void _on_char_list(const engine::Record& msg);
    void _on_web_login_submitted(const std::string& username, const std::string& password);
    void _on_web_register_submitted(const std::string& username, const std::string& password,
                                    const std::string& email);

    void _submit();
    void _switch_mode(FormMode mode);
    void _set_status(const std::string& text, engine::Color color);
    void _set_error(const std::string& text);
    void _enable_submit();
    void _show_retry_dialog(const std::string& text);
    // Shared start of both page-form submissions; false when there is no connection.
    bool _begin_web_submission(FormMode mode, const std::string& username, const std::string& password);
    void _on_retry_confirmed();

    void _show_net_config();
    void _build_net_panel();
    void _sync_net_radios();
    void _apply_net_config();
    engine::Task _reconnect_after_pause(int generation);

    void _toggle_mute();
    void _refresh_mute_btn();
    void _open_settings();

    std::string _server_url;
    FormMode _mode { FormMode::Login };
    bool _use_web_overlay { false };
    bool _suppress_disconnect_modal { false };
    int _switch_generation { 0 };
    bool _leaving { false };
    int _pre_mute_volume { DEFAULT_MASTER_VOLUME };
    // What the own form last sent: handed over on auth_ok, whatever the fields hold by then.
    bool _has_submission { false };
    std::string _submitted_username;
    std::string _submitted_password;

    MessageTable _messages;

    engine::Label* _server_label { nullptr };
    engine::Button* _mute_btn { nullptr };
    engine::Label* _status_label { nullptr };
    engine::VBoxContainer* _form { nullptr };
    engine::Button* _tab_login { nullptr };
    engine::Button* _tab_register { nullptr };
    engine::LineEdit* _username_edit { nullptr };
    engine::LineEdit* _password_edit { nullptr };
    engine::Label* _email_caption { nullptr };
    engine::LineEdit* _email_edit { nullptr };
    engine::Label* _error_label { nullptr };
    engine::Button* _submit_btn { nullptr };
    engine::ConfirmationDialog* _retry_dialog { nullptr };
    engine::PanelContainer* _net_panel { nullptr };
    engine::Button* _radio_prod { nullptr };
    engine::Button* _radio_local { nullptr };
};

std::unique_ptr<engine::Node> make_main_menu();

} // namespace vandor
