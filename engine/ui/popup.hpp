#pragma once
// Popup: a panel shown above everything at a point, kept on screen, that closes on a press
// outside it or on Escape. Its children fill the panel's content rectangle. Hidden until popup().

#include "engine/core/signal.hpp"
#include "engine/ui/container.hpp"

namespace engine {

class Popup : public Container {
public:
    Popup();

    // At a canvas point (its top-left), moved as needed to stay inside the viewport.
    void popup(Vec2 at);
    // Below (or, without room, above) a rectangle in canvas coordinates, at least as wide.
    void popup_below(Rect2 anchor);
    bool is_open() const { return visible() && is_inside_tree(); }

    Signal<> about_to_popup;
    Signal<> popup_hide;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "PopupPanel"; }
    void arrange() override;
    void draw_control(Canvas& canvas) override;
    void visibility_changed_in_tree() override;
    void exit_tree() override;

private:
    NodeRef<Control> _focus_before;
};

} // namespace engine
