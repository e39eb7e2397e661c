#pragma once
// GuiRoot: the interface's side of one SceneTree. It installs itself as the tree's GUI input pass
// and does what no single control can: hit-testing (the control drawn last wins), pointer capture,
// hover, focus and Tab order, modal windows, popups, tooltips and drag and drop. It also lays out
// the controls whose layout changed, before each event and each frame's end.
//
// One per tree, made when the first control enters it: GuiRoot::of(tree). The tree owns it, so
// a control finds it at once through its tree.

#include "engine/core/lifetime.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/ui/ui_types.hpp"

#include <any>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class SceneTree;
class Control;
class CanvasLayer;
struct InputEvent;

class GuiRoot : public Lifetime {
public:
    static GuiRoot& of(SceneTree& tree);
    static GuiRoot* find(const SceneTree* tree);

    explicit GuiRoot(SceneTree& tree);
    ~GuiRoot();

    SceneTree& tree() const { return *_tree; }

    // The interface's input pass; true when the interface took the event.
    bool handle_input(InputEvent& event);
    // Lays out every control whose layout changed (and all of them after a viewport resize).
    void update_layout();
    void queue_layout(Control* c);
    // Lays out the control and everything shown under it (a control shown again: what changed
    // under it while it was hidden waited).
    void queue_layout_subtree(Control* c);

    // The topmost control under a window point that the pointer can reach (filter not Ignore).
    Control* control_at(Vec2 window_pos) const;
    // Whether a press at a window point would stay with the interface: a control that stops the
    // pointer lies under it, an open popup or a modal window takes it. Things drawn in the world
    // that test presses themselves ask this first, so a control above them keeps its click.
    bool takes_pointer_at(Vec2 window_pos) const;

    // The control that takes a finger's drags and its lift (none when no control took its press).
    Control* finger_capture(int finger) const;

    Control* focus_owner() const { return _focus.get(); }
    void set_focus(Control* c);
    Control* hovered() const { return _hover.get(); }
    // Next and previous focusable control in tree order (Tab and Shift+Tab).
    Control* next_focus(Control* from, bool backwards) const;

    // Modal controls take every event while visible; the last one added is on top.
    void push_modal(Control* c);
    void remove_modal(Control* c);
    Control* top_modal() const;
    // Popups close on a press outside them and on Escape; they take the pointer while open.
    void add_popup(Control* c);
    void remove_popup(Control* c);
    bool has_popup() const;
    void close_popups();

    // --- drag and drop ---
    bool is_drag_in_progress() const { return _dragging; }
    const std::any& drag_data() const { return _drag_data; }
    void start_drag(std::any data, std::unique_ptr<Control> preview);
    void set_drag_preview(std::unique_ptr<Control> preview);
    void cancel_drag();
    Signal<bool> drag_ended; // true when a target took the data

    // --- tooltips ---
    double tooltip_delay() const { return _tooltip_delay; }
    void set_tooltip_delay(double s) { _tooltip_delay = s; }
    Control* tooltip() const { return _tooltip.get(); }

    CursorShape cursor_shape() const { return _cursor_shape; }
    // The layer above everything that holds tooltips and drag previews (made on first need).
    CanvasLayer& overlay();

    // A control leaves the tree: forget it everywhere.
    void control_exited(Control* c);
    void control_hidden(Control* c);

    // Window pixels to a control's canvas coordinates and back are the control's own business;
    // this gives the pointer's last window position.
    Vec2 mouse_position() const { return _mouse; }

    // How far a finger moves before it is scrolling rather than pressing: past it a scroll
    // container takes the finger over, and a control that acts on a tap lets it go.
    static constexpr float TOUCH_SCROLL_SLOP = 12.0f;

private:
    // A finger down and the control that took its press (none when the world got it).
    struct Finger {
        NodeRef<Control> control;
        Vec2 press_pos;
    };
    // The drag-and-drop pointer when the mouse started it.
    static constexpr int MOUSE_POINTER = -1;

    struct Hit;
    // Who took an event offered to the controls under the pointer.
    struct Offer {
        bool taken { false };       // a control handled it, or stopped it (mouse filter Stop)
        Control* taker { nullptr }; // that control, while it lives (its own handler may free it)
        bool stopped { false };     // a Stop control was among them
    };
    void hits_at(Vec2 window_pos, std::vector<Control*>& out) const;
    bool deliver(Control* c, InputEvent& event, Vec2 window_pos);
    // Offers the event to the hits, topmost first, until one handles it or a Stop control ends
    // it; `past_stops` lets it go on past Stop controls that do not handle it (the wheel).
    Offer offer(const std::vector<Control*>& hits, InputEvent& event, Vec2 pos, bool past_stops);
    // The topmost hit that takes the dragged data, stopping at a Stop control.
    Control* drop_target(const std::vector<Control*>& hits, Vec2 pos, Vec2* local_out) const;
    bool pointer_event(InputEvent& event);
    bool pointer_press(InputEvent& event, Vec2 pos);
    bool pointer_release(InputEvent& event, Vec2 pos);
    bool pointer_motion(InputEvent& event, Vec2 pos);
    bool pointer_wheel(InputEvent& event, Vec2 pos);
    bool key_event(InputEvent& event);
    bool take_over_for_scroll(Finger& f, int finger, Vec2 window_pos);
    void update_hover(const std::vector<Control*>& hits, Control* capture);
    // Ends every pointer capture that is not `keep` or inside it (none: every one).
    void drop_captures_outside(Control* keep);
    void on_frame();
    void show_tooltip();
    void hide_tooltip();
    void update_cursor();
    bool blocked_by_modal(Control* c) const;
    bool in_popup(Control* c) const;
    void finish_drag(Vec2 window_pos);
    void move_preview(Vec2 window_pos);
    void relayout_all(Node* n);
    void settle(Control* c);

    SceneTree* _tree;
    NodeRef<Control> _focus;
    NodeRef<Control> _hover;
    NodeRef<Control> _capture;      // the control that took the mouse press, gets motion and release
    std::map<int, Finger> _fingers; // each finger down gets its own motion and lift
    std::vector<NodeRef<Control>> _pending_layout;
    std::vector<NodeRef<Control>> _pending_subtrees;
    std::vector<NodeRef<Control>> _modals;
    std::vector<NodeRef<Control>> _popups;
    Vec2 _layout_viewport;
    bool _layout_all { true };
    Vec2 _mouse;
    uint32_t _buttons_down { 0 };

    // drag and drop
    NodeRef<Control> _drag_candidate;
    Vec2 _drag_press_pos;
    int _drag_finger { MOUSE_POINTER };
    bool _dragging { false };
    std::any _drag_data;
    NodeRef<Control> _drag_preview;
    NodeRef<Control> _drag_target;
    Vec2 _preview_offset;

    // tooltips
    NodeRef<CanvasLayer> _overlay;
    NodeRef<Control> _tooltip;
    NodeRef<Control> _tooltip_for;
    double _hover_time { 0 };
    double _tooltip_delay { 0.5 };

    CursorShape _cursor_shape { CursorShape::Arrow };
    bool _text_input_on { false };
};

GuiRoot* gui_of(const Node* n);

} // namespace engine
