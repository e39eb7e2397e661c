#pragma once
// ScrollContainer: shows part of a larger child and scrolls it with the wheel (Shift: sideways),
// by dragging the content or the bars, and to a given child. The child is clipped to the view.

#include "engine/core/signal.hpp"
#include "engine/ui/container.hpp"

namespace engine {

enum class ScrollMode : uint8_t { Disabled, Auto, AlwaysShow, ShowNever };

class ScrollContainer : public Container {
public:
    ScrollContainer();

    ScrollMode horizontal_scroll_mode() const { return _h_mode; }
    void set_horizontal_scroll_mode(ScrollMode m) {
        _h_mode = m;
        update_minimum_size();
    }
    ScrollMode vertical_scroll_mode() const { return _v_mode; }
    void set_vertical_scroll_mode(ScrollMode m) {
        _v_mode = m;
        update_minimum_size();
    }

    Vec2 scroll() const { return _scroll; }
    float scroll_vertical() const { return _scroll.y; }
    float scroll_horizontal() const { return _scroll.x; }
    void set_scroll_vertical(float v);
    void set_scroll_horizontal(float v);
    Vec2 max_scroll() const;
    void scroll_to_end() { set_scroll_vertical(max_scroll().y); }
    // Scrolls the least so that a descendant is wholly in view.
    void ensure_control_visible(const Control* c);
    // Pixels per wheel notch.
    float wheel_step() const { return _wheel_step; }
    void set_wheel_step(float px) { _wheel_step = px; }

    bool v_bar_visible() const { return _v_bar; }
    bool h_bar_visible() const { return _h_bar; }

    Signal<> scroll_started;
    Signal<> scroll_ended;
    // Every change of the scroll position, also when content that shrank pulls it back.
    Signal<Vec2> scrolled;

    Vec2 get_minimum_size() const override;

    bool keeps_pointer_drag() const override { return true; }

protected:
    std::string_view theme_type() const override { return "ScrollContainer"; }
    void arrange() override;
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void capture_lost() override { _drag = Drag::None; }

private:
    enum class Drag : uint8_t { None, Content, VBar, HBar };
    Vec2 content_size() const;
    Vec2 view_size() const;
    Rect2 v_bar_rect() const;
    Rect2 h_bar_rect() const;
    Rect2 v_grabber_rect() const;
    Rect2 h_grabber_rect() const;
    void set_scroll(Vec2 s);

    ScrollMode _h_mode { ScrollMode::Auto };
    ScrollMode _v_mode { ScrollMode::Auto };
    Vec2 _scroll;
    Vec2 _content;
    bool _v_bar { false };
    bool _h_bar { false };
    float _wheel_step { 48 };
    Drag _drag { Drag::None };
    Vec2 _drag_from;
    Vec2 _drag_scroll;
    bool _drag_moved { false };
};

} // namespace engine
