/*
 * Opening moves the popup into the overlay layer, sizes it to its minimum, clamps it to the
 * viewport and registers it with the GUI root. Hiding undoes this: it unregisters, returns to the
 * old parent, gives focus back and emits popup_hide. _away and _home track the borrowed position
 * in between.
 */
#include "engine/ui/popup.hpp"

#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/gui_root.hpp"

namespace engine {

Popup::Popup() {
    set_top_level(true);
    set_z_as_relative(false);
    set_z_index(1000);
    CanvasItem::set_visible(false);
}

void Popup::popup(Vec2 at) {
    // Emitted before measuring, so changes made by handlers count in the size set below.
    about_to_popup.emit();
    GuiRoot* g = gui();
    if (g) {
        // Skipped when already open, which keeps the focus owner from before the first opening.
        if (!visible()) _focus_before = g->focus_owner();
        // From the opener's canvas to the overlay's, through window pixels.
        Vec2 window = (parent_item() ? parent_item()->canvas_transform() : canvas_transform()).xform(at);
        CanvasLayer& layer = g->overlay();
        if (parent() != &layer) {
            _home = parent();
            _away = true;
            reparent(&layer);
        }
        at = layer.transform().affine_inverse().xform(window);
    }
    show();
    set_size(combined_minimum_size());
    Vec2 vs = viewport().size(), s = size();
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires; a popup
    // wider than the viewport starts at 0.
    at.x = std::clamp(at.x, 0.0f, std::max(0.0f, vs.x - s.x));
    at.y = std::clamp(at.y, 0.0f, std::max(0.0f, vs.y - s.y));
    set_global_position(at);
    if (g) g->add_popup(this);
    if (focus_mode() != FocusMode::None) grab_focus();
}

void Popup::process(double) {
    // The old parent was freed while the popup was in the overlay, so nothing is left to return
    // to.
    if (_away && !_home) queue_free();
}

void Popup::popup_below(Rect2 a) {
    Vec2 mn = combined_minimum_size();
    set_custom_minimum_size({ std::max(custom_minimum_size().x, a.size.x), custom_minimum_size().y });
    Vec2 vs = viewport().size();
    Vec2 at { a.position.x, a.end().y + 2 };
    // In a viewport 600 high, an anchor at y 560, 30 high, puts a 100-high popup at 592; that
    // overflows, so it goes to 458.
    if (at.y + mn.y > vs.y && a.position.y - mn.y - 2 >= 0) at.y = a.position.y - mn.y - 2;
    popup(at);
}

void Popup::visibility_changed_in_tree() {
    if (visible()) return;
    if (auto* g = gui()) g->remove_popup(this);
    if (_away) {
        if (Node* home = _home.get()) {
            _away = false;
            reparent(home);
        }
    }
    // Focus goes back only if the popup holds it or nobody does, so a control focused meanwhile
    // keeps it.
    if (Control* f = _focus_before.get();
        f && f->is_visible_in_tree() && (has_focus() || !gui() || !gui()->focus_owner()))
        f->grab_focus();
    _focus_before.reset();
    popup_hide.emit();
}

void Popup::exit_tree() {
    if (auto* g = gui()) g->remove_popup(this);
    Container::exit_tree();
}

} // namespace engine
