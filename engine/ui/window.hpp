#pragma once
// Window: a movable panel with a title bar and a close button, drawn above its siblings. Its
// children fill the area below the title. Resizable windows are dragged at their edges down to
// min_size; exclusive windows are modal while shown (the rest of the interface and the world get
// no input). A window stays whole on the screen: when the screen's logical size changes (a resize,
// the interface scale) it moves back onto it, and one larger than the screen is drawn at the
// largest scale that fits (its scale, about its top-left corner) rather than cut.

#include "engine/core/signal.hpp"
#include "engine/ui/container.hpp"

#include <string>

namespace engine {

class Window : public Container {
public:
    Window();
    explicit Window(std::string title);
    ~Window() override;

    const std::string& title() const { return _title; }
    void set_title(std::string t) {
        _title = std::move(t);
        update_minimum_size();
    }
    bool resizable() const { return _resizable; }
    void set_resizable(bool on) { _resizable = on; }
    Vec2 min_size() const { return _min_size; }
    void set_min_size(Vec2 s) {
        _min_size = s;
        update_minimum_size();
    }
    bool exclusive() const { return _exclusive; }
    void set_exclusive(bool on);
    bool close_button_visible() const { return _close_visible; }
    void set_close_button_visible(bool on) { _close_visible = on; }
    // The close button and Escape hide the window after close_requested (turn off to decide yourself).
    bool hide_on_close() const { return _hide_on_close; }
    void set_hide_on_close(bool on) { _hide_on_close = on; }

    // Shows the window at `size` (its minimum when zero) in the middle of the viewport.
    void popup_centered(Vec2 size = {});
    void popup(Rect2 rect);
    void move_to_center();
    // Scales the window down to fit the screen (back to 1 when it fits) and moves it onto it.
    void fit_to_screen();
    // Draws above its siblings from now on.
    void raise();
    // As the close button does.
    void request_close();

    Rect2 title_rect() const;
    Rect2 close_button_rect() const;
    Rect2 content_rect() const;

    Signal<> close_requested;
    Signal<> about_to_popup;

    Vec2 get_minimum_size() const override;
    CursorShape cursor_shape_at(Vec2 local) const override;

    bool keeps_pointer_drag() const override { return true; }

protected:
    std::string_view theme_type() const override { return "Window"; }
    void arrange() override;
    void draw_control(Canvas& canvas) override;
    void gui_input(InputEvent& event) override;
    void visibility_changed_in_tree() override;
    void enter_tree() override;
    void exit_tree() override;
    void capture_lost() override { _mode = Mode::None; }
    void size_changed() override { fit_to_screen(); }
    // After popup() and popup_centered() have shown and placed the window.
    virtual void popped_up() {}

private:
    enum class Mode : uint8_t { None, Move, Resize, Close };
    int resize_edges(Vec2 local) const; // bits: 1 left, 2 top, 4 right, 8 bottom
    void update_modal();

    std::string _title;
    bool _resizable { false };
    Vec2 _min_size;
    bool _exclusive { false };
    bool _close_visible { true };
    bool _hide_on_close { true };
    Mode _mode { Mode::None };
    int _edges { 0 };
    Vec2 _grab;
    Rect2 _grab_rect;
    bool _close_hover { false };
};

} // namespace engine
