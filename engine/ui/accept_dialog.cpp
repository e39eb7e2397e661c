/*
 * Builds the dialogs from nested containers and turns button presses, Enter and close requests
 * into the confirmed and canceled signals. on_ok and on_cancel hide the dialog themselves and
 * raise _closing meanwhile, which the close_requested handler reads to tell their hiding from a
 * close asked for elsewhere.
 */
#include "engine/ui/accept_dialog.hpp"

#include "engine/input/input_event.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"

#include <SDL2/SDL_keycode.h>

namespace engine {

AcceptDialog::AcceptDialog() {
    set_exclusive(true);
    auto* margin = add<MarginContainer>();
    margin->set_margins(12, 8, 12, 12);
    auto* box = margin->add<VBoxContainer>();
    box->set_separation(12);
    _content = box->add<VBoxContainer>();
    _content->set_v_size_flags(SizeFlags::EXPAND_FILL);
    _label = _content->add<Label>();
    _label->set_autowrap(true);
    _label->set_horizontal_alignment(HAlign::Center);
    _label->set_custom_minimum_size({ 260, 0 });
    _buttons = box->add<HBoxContainer>();
    _buttons->set_alignment(BoxAlignment::Center);
    _buttons->set_separation(12);
    _ok = _buttons->add<Button>("OK");
    _ok->set_custom_minimum_size({ 96, 0 });
    _ok->pressed.connect(*this, [this] { on_ok(); });
    close_requested.connect(*this, [this] {
        // Without this test, a close request raised while on_ok hides the dialog would report a
        // cancel as well as the confirmation.
        if (!_closing) canceled.emit();
    });
}

AcceptDialog::~AcceptDialog() = default;

const std::string& AcceptDialog::text() const { return _label->text(); }
void AcceptDialog::set_text(std::string t) { _label->set_text(std::move(t)); }
void AcceptDialog::set_ok_button_text(std::string t) { _ok->set_text(std::move(t)); }

Button* AcceptDialog::add_button(std::string text, bool right) {
    auto* b = _buttons->add<Button>(std::move(text));
    b->set_custom_minimum_size({ 96, 0 });
    // Index 0 is the far left, so of two buttons added this way the later one stands leftmost.
    if (!right) _buttons->move_child(b, 0);
    return b;
}

void AcceptDialog::popped_up() {
    if (_ok->is_visible_in_tree()) _ok->grab_focus();
}

void AcceptDialog::on_ok() {
    NodeRef<AcceptDialog> self(this);
    if (_hide_on_ok) {
        _closing = true;
        hide();
        _closing = false;
    }
    // Emitted after hiding, so handlers find the dialog already hidden unless _hide_on_ok is off.
    if (self) confirmed.emit();
}

void AcceptDialog::on_cancel() {
    NodeRef<AcceptDialog> self(this);
    _closing = true;
    hide();
    _closing = false;
    if (self) canceled.emit();
}

void AcceptDialog::gui_input(InputEvent& e) {
    // Repeats from a held key are left out, so holding Enter does not confirm again and again.
    if (e.type == InputEvent::Type::Key && e.pressed && !e.echo &&
        (e.keycode == SDLK_RETURN || e.keycode == SDLK_KP_ENTER)) {
        e.handled = true;
        on_ok();
        return;
    }
    Window::gui_input(e);
}

ConfirmationDialog::ConfirmationDialog() {
    // Passing true keeps the button to the right of OK.
    _cancel = add_button("Cancelar", true);
    _cancel->pressed.connect(*this, [this] { on_cancel(); });
    set_title("Confirmar");
}

void ConfirmationDialog::set_cancel_button_text(std::string t) { _cancel->set_text(std::move(t)); }

} // namespace engine
