#pragma once
// AcceptDialog: a modal window with a text and an OK button. ConfirmationDialog adds a cancel
// button. Enter confirms, Escape and the close button cancel; both hide the dialog.

#include "engine/ui/window.hpp"

namespace engine {

class Button;
class Label;
class VBoxContainer;
class HBoxContainer;

class AcceptDialog : public Window {
public:
    AcceptDialog();
    ~AcceptDialog() override;

    const std::string& text() const;
    void set_text(std::string t);
    void set_ok_button_text(std::string t);
    Button* ok_button() const { return _ok; }
    Label* label() const { return _label; }
    // Extra controls go here, between the text and the buttons.
    VBoxContainer* content() const { return _content; }
    Button* add_button(std::string text, bool right = false);
    bool hide_on_ok() const { return _hide_on_ok; }
    void set_hide_on_ok(bool on) { _hide_on_ok = on; }

    Signal<> confirmed;
    Signal<> canceled;

protected:
    void gui_input(InputEvent& event) override;
    // Enter and Space press the OK button from the start.
    void popped_up() override;
    void on_ok();
    void on_cancel();
    HBoxContainer* button_row() const { return _buttons; }

private:
    Label* _label { nullptr };
    VBoxContainer* _content { nullptr };
    HBoxContainer* _buttons { nullptr };
    Button* _ok { nullptr };
    bool _hide_on_ok { true };
    bool _closing { false };
};

class ConfirmationDialog : public AcceptDialog {
public:
    ConfirmationDialog();

    Button* cancel_button() const { return _cancel; }
    void set_cancel_button_text(std::string t);

private:
    Button* _cancel { nullptr };
};

} // namespace engine
