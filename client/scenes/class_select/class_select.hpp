#pragma once
// ClassSelect: the account's characters and the creation of new ones, the last screen before
// the world. A play press without a connection logs in again silently with the account that the
// login screen left in memory, within RETRY_TIMEOUT_MS, and then selects the character.

#include "client/net/message_table.hpp"
#include "client/services/screens.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/control.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class ConfirmationDialog;
class Label;
class LineEdit;
class Node;
class PanelContainer;
} // namespace engine

namespace vandor {

struct ClassConfig;

class ClassSelect : public engine::Control {
public:
    static constexpr int RETRY_TIMEOUT_MS = 5000;
    // The cards shown at most; the server allows far fewer characters per account.
    static constexpr size_t MAX_CARDS = 64;

    ClassSelect();
    ~ClassSelect() override;

    bool retry_in_progress() const { return _retry_in_progress; }
    int pending_char_id() const { return _pending_char_id; }
    int64_t retry_deadline_ms() const { return _retry_deadline_ms; }
    bool list_view_visible() const;
    // The server messages the screen handles.
    const MessageTable& messages() const { return _messages; }

protected:
    void ready() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    void _build_list_view();
    void _build_create_view();
    std::unique_ptr<engine::Control> _make_char_card(const engine::Record& c);
    std::unique_ptr<engine::Control> _make_class_card(const ClassConfig& cfg);

    void _select_char(int char_id);
    void _create_char(const std::string& class_key);
    void _on_auth_ok(const engine::Record& msg);
    void _on_auth_error(const engine::Record& msg);
    void _on_char_list(const engine::Record& msg);
    void _on_world_enter(const engine::Record& msg);
    void _on_error(const engine::Record& msg);
    void _on_disconnected();
    void _end_retry();
    void _show_retry_dialog(const std::string& message);
    void _on_retry_confirmed();
    void _show_list_view();
    void _show_create_view();
    void _show_list_error(const std::string& text);
    void _show_create_error(const std::string& text);
    void _leave_to(Screen next);

    engine::Record _chars = engine::Record::array();
    int _pending_char_id { -1 };
    bool _retry_in_progress { false };
    int64_t _retry_deadline_ms { 0 };
    // The one-shot login handler of a running silent re-login, removed when the re-login ends.
    engine::ConnectionId _relogin_handler { 0 };
    bool _leaving { false };
    // The transport's delivery is held from world_enter until this screen has left the tree.
    bool _holding_delivery { false };
    MessageTable _messages;

    engine::PanelContainer* _list_view { nullptr };
    engine::PanelContainer* _create_view { nullptr };
    // The holders that centre each view, or scroll it where the screen is smaller than it.
    engine::Control* _list_holder { nullptr };
    engine::Control* _create_holder { nullptr };
    engine::Label* _list_message { nullptr };
    engine::Label* _create_message { nullptr };
    engine::LineEdit* _name_edit { nullptr };
    engine::ConfirmationDialog* _retry_dialog { nullptr };
};

std::unique_ptr<engine::Node> make_class_select();

} // namespace vandor
