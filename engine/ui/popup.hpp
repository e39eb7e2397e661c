#pragma once
// Popup: a panel shown above everything at a point, kept on screen, that closes on a press
// outside it or on Escape. Its children fill the panel's content rectangle. Hidden until popup().
// While open it lives in the interface's overlay layer (so no scrolling panel clips it) and goes
// back under its parent when it closes; if that parent is freed meanwhile, the popup goes too.

#include "engine/core/signal.hpp"
#include "engine/ui/panel_container.hpp"

namespace engine {

class Popup : public PanelContainer {
public:
    Popup();

    // At a canvas point (its top-left), moved as needed to stay inside the viewport.
    void popup(Vec2 at);
    // Below (or, without room, above) a rectangle in canvas coordinates, at least as wide.
    void popup_below(Rect2 anchor);
    bool is_open() const { return visible() && is_inside_tree(); }

    Signal<> about_to_popup;
    Signal<> popup_hide;

protected:
    std::string_view theme_type() const override { return "PopupPanel"; }
    void visibility_changed_in_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    NodeRef<Control> _focus_before;
    NodeRef<Node> _home;
    bool _away { false };
};

} // namespace engine
