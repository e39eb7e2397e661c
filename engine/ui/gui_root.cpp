/*
 * Routes pointer and keyboard events to the controls of one scene tree and keeps the state that
 * outlives a single event: captures, focus, hover, modals, popups, tooltip and drag.
 * handle_input() settles the layout first, because hit testing needs current positions, then
 * dispatches by event kind and refreshes the cursor. Pointer events go to the capturing control if
 * there is one, otherwise along the front-to-back list from hits_at(). Handlers may free controls
 * or send events of their own, so stored controls are held as NodeRef and checked again after
 * callbacks.
 */
#include "engine/ui/gui_root.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/cursor.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_keycode.h>
#include <algorithm>

namespace engine {

namespace {

// Distance from the press point at which a held pointer may start a drag; shorter movement is
// treated as ordinary motion.
constexpr float DRAG_THRESHOLD = 6.0f;
// One bit of _buttons_down shared by all fingers. Mouse buttons fill the mask from bit 0 up, so
// the top bit stays clear of them.
constexpr uint32_t TOUCH_BIT = 1u << 31;

bool is_press(const InputEvent& e) {
    return (e.type == InputEvent::Type::MouseButton || e.type == InputEvent::Type::Touch) && e.pressed;
}
bool is_release(const InputEvent& e) {
    return (e.type == InputEvent::Type::MouseButton || e.type == InputEvent::Type::Touch) && !e.pressed;
}
bool is_motion(const InputEvent& e) {
    return e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag;
}
uint32_t button_bit(const InputEvent& e) {
    if (e.type == InputEvent::Type::Touch) return TOUCH_BIT;
    // Button value n takes bit n - 1, so value 1 gives mask 1 and value 3 gives mask 4. None must
    // be handled apart, as its shift would be meaningless.
    return e.button == MouseButton::None ? 0 : 1u << (uint32_t(e.button) - 1);
}
Control* as_control(Node* n) {
    return n->node_kind() == NodeKind::Control ? static_cast<Control*>(n) : nullptr;
}
const Control* as_control(const Node* n) { return as_control(const_cast<Node*>(n)); }

// A node that a walk of what is shown enters: hidden canvas items and layers hide their subtree.
bool shown(const Node* n) {
    if (n->node_kind() == NodeKind::CanvasLayer) return static_cast<const CanvasLayer*>(n)->visible();
    if (const CanvasItem* ci = as_canvas_item(n)) return ci->visible();
    return true;
}

bool is_primary(const InputEvent& e) {
    return e.type == InputEvent::Type::Touch ||
           (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left);
}

} // namespace

GuiRoot* gui_of(const Node* n) { return n && n->tree() ? GuiRoot::find(n->tree()) : nullptr; }

GuiRoot* GuiRoot::find(const SceneTree* tree) {
    return tree ? static_cast<GuiRoot*>(tree->gui_root()) : nullptr;
}

// Creates the root on first request and hands its ownership to the tree. The raw pointer is taken
// before the move empties the shared one.
GuiRoot& GuiRoot::of(SceneTree& tree) {
    if (auto* g = find(&tree)) return *g;
    auto gui = std::make_shared<GuiRoot>(tree);
    GuiRoot* raw = gui.get();
    tree.set_gui_root(std::move(gui));
    return *raw;
}

// Layout runs on both frame signals as well as before each input event, so code that queues a
// control need not flush the queue itself.
GuiRoot::GuiRoot(SceneTree& tree)
    : _tree(&tree) {
    tree.set_gui_handler([this](InputEvent& e) { return handle_input(e); });
    tree.process_frame.connect(*this, [this] { on_frame(); });
    tree.frame_ended.connect(*this, [this] { update_layout(); });
}

GuiRoot::~GuiRoot() = default;

// --- layout ---

void GuiRoot::queue_layout(Control* c) { _pending_layout.emplace_back(c); }

void GuiRoot::queue_layout_subtree(Control* c) { _pending_subtrees.emplace_back(c); }

// Goes top down, so a child is laid out after its parent. Only visible Control children are
// followed; the descent ends at a plain node or a hidden control.
void GuiRoot::settle(Control* c) {
    c->layout_now();
    for (auto& ch : c->children())
        if (Control* child = as_control(ch.get()); child && child->visible()) settle(child);
}

void GuiRoot::relayout_all(Node* n) {
    // Hidden controls are laid out when they are shown; subtrees without controls hold nothing.
    for (auto& ch : n->children()) {
        Node* child = ch.get();
        if (child->control_count() == 0 || !shown(child)) continue;
        if (auto* c = as_control(child)) {
            // Only controls without a parent control, or set apart by top_level, are laid out
            // directly here. Nested ones are merely walked through to reach further such controls
            // below.
            if (c->top_level() || !c->parent_control()) c->layout_now();
        }
        relayout_all(child);
    }
}

void GuiRoot::update_layout() {
    Vec2 vs = viewport().size();
    // A viewport resize is noticed by comparing with the size of the last pass, and it turns into
    // a full relayout.
    if (vs != _layout_viewport) {
        _layout_viewport = vs;
        _layout_all = true;
    }
    if (_layout_all) {
        _layout_all = false;
        relayout_all(&_tree->root());
    }
    if (!_pending_subtrees.empty()) {
        std::vector<NodeRef<Control>> shown_again;
        // Swapping the list out lets layout code queue more subtrees without disturbing this loop;
        // those wait for the next update.
        shown_again.swap(_pending_subtrees);
        for (auto& ref : shown_again)
            if (Control* c = ref.get(); c && c->tree() == _tree && c->is_visible_in_tree()) settle(c);
    }
    // Laying out may change minimum sizes (wrapped text) and queue more; a few rounds settle it.
    for (int round = 0; round < 8 && !_pending_layout.empty(); ++round) {
        std::vector<NodeRef<Control>> batch;
        batch.swap(_pending_layout);
        for (auto& ref : batch) {
            Control* c = ref.get();
            // An entry is stale when its control was freed, moved to another tree or had its
            // queued flag cleared since.
            if (!c || c->tree() != _tree || !c->_layout_queued) continue;
            // A hidden one waits: showing it queues it again.
            if (!c->is_visible_in_tree()) {
                c->_layout_queued = false;
                continue;
            }
            c->layout_now();
        }
    }
    // Whatever is left after eight rounds is dropped, so controls that keep queueing each other
    // cannot hang the frame. The flags are cleared with the list to keep the two in agreement.
    for (auto& ref : _pending_layout)
        if (auto* c = ref.get()) c->_layout_queued = false;
    _pending_layout.clear();
}

// --- hit testing ---

struct GuiRoot::Hit {
    Control* control;
    int layer;
    int is_layer;
    // Number of the canvas layer in the order the walk entered it. It settles ties between layers
    // with the same layer number: the one entered later is in front.
    size_t layer_seq;
    int z;
    size_t order;
};

bool GuiRoot::in_popup(Control* c) const {
    for (auto& p : _popups)
        if (Control* pc = p.get(); pc && (pc == c || pc->is_ancestor_of(c))) return true;
    return false;
}

// A popup stays reachable over a modal even when it sits elsewhere in the tree, hence the second
// test.
bool GuiRoot::blocked_by_modal(Control* c) const {
    Control* top = top_modal();
    if (!top) return false;
    return !(top == c || top->is_ancestor_of(c)) && !in_popup(c);
}

// Fills out with the controls under the point, frontmost first. Hits are sorted back to front and
// then read in reverse. The list holds raw pointers, so it is only good until a handler changes
// the tree.
void GuiRoot::hits_at(Vec2 window_pos, std::vector<Control*>& out) const {
    // One walk in draw order with the transforms composed on the way down; a clipping control
    // that the point misses hides its whole subtree (nothing of it is drawn there).
    out.clear();
    std::vector<Hit> hits;
    size_t order = 0, layer_seq = 0;
    struct Ctx {
        Transform2D xf;
        int z;
        int layer;
        int is_layer;
        size_t seq;
    };
    auto walk = [&](auto&& self, const Node* n, const Ctx& ctx) -> void {
        for (auto& ch : n->children()) {
            const Node* child = ch.get();
            // Only what is shown and holds controls: hidden windows and the world's entities
            // are not entered.
            if (child->control_count() == 0 || !shown(child)) continue;
            if (child->node_kind() == NodeKind::CanvasLayer) {
                auto* cl = static_cast<const CanvasLayer*>(child);
                // A layer starts afresh: its own transform replaces the accumulated one and z
                // restarts at 0, so z indexes compare only within a layer.
                self(self, child, Ctx { cl->transform(), 0, cl->layer(), 1, ++layer_seq });
                continue;
            }
            const CanvasItem* ci = as_canvas_item(child);
            if (!ci) {
                self(self, child, ctx);
                continue;
            }
            Ctx next = ctx;
            next.xf = ctx.xf * ci->transform();
            // Under a parent at z 5, a child with z index 2 ends at 7 when relative and at 2 when
            // not.
            next.z = ci->z_as_relative() ? ctx.z + ci->z_index() : ci->z_index();
            if (const Control* c = as_control(ci)) {
                // Inverting the whole composed transform brings the point into the control's own
                // space, so scaled or rotated controls are tested against their local shape.
                Vec2 local = next.xf.affine_inverse().xform(window_pos);
                const bool inside = c->has_point(local);
                if (inside && c->mouse_filter() != MouseFilter::Ignore)
                    hits.push_back(
                        { const_cast<Control*>(c), ctx.layer, ctx.is_layer, ctx.seq, next.z, order++ });
                // Clipping tests the plain rectangle rather than has_point(). Without clipping the
                // children are still visited when the point misses this control, as they may stick
                // out of it.
                if (c->clip_contents() && !Rect2 { {}, c->size() }.has_point(local)) continue;
            }
            self(self, child, next);
        }
    };
    // World items go through the camera (or the content scale without one); the interface lives
    // in canvas layers.
    const Transform2D world = CanvasItem::base_canvas_transform(_tree);
    walk(walk, &_tree->root(), Ctx { world, 0, 0, 0, 0 });
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        // At equal layer numbers a canvas layer (1) lies in front of world items (0).
        if (a.is_layer != b.is_layer) return a.is_layer < b.is_layer;
        if (a.layer_seq != b.layer_seq) return a.layer_seq < b.layer_seq;
        if (a.z != b.z) return a.z < b.z;
        return a.order < b.order;
    });
    const bool popups = has_popup();
    for (size_t i = hits.size(); i-- > 0;) {
        Control* c = hits[i].control;
        // An open popup shuts out everything outside the popups, the modal included. The modal
        // rule applies only when no popup is open.
        if (popups ? !in_popup(c) : blocked_by_modal(c)) continue;
        out.push_back(c);
    }
}

Control* GuiRoot::control_at(Vec2 window_pos) const {
    std::vector<Control*> hits;
    hits_at(window_pos, hits);
    return hits.empty() ? nullptr : hits.front();
}

// An open popup or modal claims the whole window. Otherwise it takes a Stop control somewhere
// under the point; controls that merely pass events on do not count.
bool GuiRoot::takes_pointer_at(Vec2 window_pos) const {
    if (has_popup() || top_modal()) return true;
    std::vector<Control*> hits;
    hits_at(window_pos, hits);
    for (Control* c : hits)
        if (c->mouse_filter() == MouseFilter::Stop) return true;
    return false;
}

// Works on a copy, so the receiver sees the position in its own coordinates while the caller's
// event keeps the window position; only the handled flag is carried back. The signal goes out
// first and may consume the event or free the control, hence the check before gui_input().
bool GuiRoot::deliver(Control* c, InputEvent& event, Vec2 window_pos) {
    InputEvent local = event;
    if (event.is_pointer()) local.position = c->screen_transform().affine_inverse().xform(window_pos);
    NodeRef<Control> ref(c);
    c->gui_input_event.emit(local);
    if (!local.handled && ref) c->gui_input(local);
    if (local.handled) event.handled = true;
    return local.handled;
}

// --- input ---

bool GuiRoot::handle_input(InputEvent& event) {
    update_layout();
    bool took = event.is_pointer() ? pointer_event(event) : key_event(event);
    update_cursor();
    return took;
}

bool GuiRoot::pointer_event(InputEvent& event) {
    const Vec2 pos = event.position;
    _mouse = pos;
    viewport().set_mouse_position(pos);
    if (is_press(event)) return pointer_press(event, pos);
    if (is_release(event)) return pointer_release(event, pos);
    if (is_motion(event)) return pointer_motion(event, pos);
    // Any pointer event that is neither press, release nor motion is treated as the wheel.
    return pointer_wheel(event, pos);
}

// Offers the event front to back until a control handles it. A Stop control ends the search even
// when it did not handle the event, unless past_stops is set; then only stopped is recorded and
// the search goes on. taker can be null although taken is true, when the handler freed its own
// control.
GuiRoot::Offer GuiRoot::offer(const std::vector<Control*>& hits, InputEvent& event, Vec2 pos,
                              bool past_stops) {
    Offer o;
    for (Control* c : hits) {
        const NodeRef<Control> alive(c);
        const bool stops = c->mouse_filter() == MouseFilter::Stop; // read before its handler runs
        if (deliver(c, event, pos)) {
            o.taken = o.stopped = true;
            o.taker = alive.get();
            return o;
        }
        if (stops) {
            o.stopped = true;
            if (!past_stops) {
                o.taken = true;
                o.taker = alive.get();
                return o;
            }
        }
        // Its handler freed it (or took it out of the tree): what lay below has moved on.
        if (!alive || !c->is_inside_tree()) break;
    }
    return o;
}

// Returns the frontmost control that accepts the dragged data; a Stop control that refuses hides
// those beneath it. local_out receives the very point that can_drop_data() approved, and stays
// untouched when there is no target.
Control* GuiRoot::drop_target(const std::vector<Control*>& hits, Vec2 pos, Vec2* local_out) const {
    for (Control* c : hits) {
        const Vec2 local = c->screen_transform().affine_inverse().xform(pos);
        if (c->can_drop_data(local, _drag_data)) {
            if (local_out) *local_out = local;
            return c;
        }
        if (c->mouse_filter() == MouseFilter::Stop) break;
    }
    return nullptr;
}

bool GuiRoot::pointer_press(InputEvent& event, Vec2 pos) {
    std::vector<Control*> hits; // local: a handler may send events of its own
    const bool touch = event.type == InputEvent::Type::Touch;
    // The first pointer down (a button or a finger, nothing else held) may start a drag.
    const bool first_down = _buttons_down == 0;
    // Registered with an empty record before delivery, so a finger whose press no control takes
    // still counts as down until it lifts.
    if (touch) _fingers.insert_or_assign(event.finger, Finger {});
    _buttons_down |= button_bit(event);
    hide_tooltip();
    _hover_time = 0;
    hits_at(pos, hits);
    if (has_popup() && hits.empty()) {
        // A press outside the open popups closes them and goes nowhere else.
        close_popups();
        return true;
    }
    const Offer o = offer(hits, event, pos, false);
    Control* stopper = o.taker;
    if (o.taken && !(stopper && stopper->is_inside_tree())) return true; // it freed itself on the press
    if (stopper && stopper->is_inside_tree()) {
        // A mouse press sets the capture if there is none or no other mouse button is held. With
        // bit 0 held, a press on bit 1 leaves 1 after masking, so an existing capture stays;
        // fingers are masked out and do not affect this.
        if (touch) {
            // Each finger keeps the control it pressed: a second finger elsewhere does not take
            // over the first one's drags.
            _fingers[event.finger] = Finger { stopper, pos };
        } else if (!_capture || (_buttons_down & ~(button_bit(event) | TOUCH_BIT)) == 0) {
            // The first button down picks the control that gets the rest of the gesture.
            _capture = stopper;
        }
        if (stopper->focus_mode() != FocusMode::None) stopper->grab_focus();
        // This only arms a drag. pointer_motion() starts it once the same pointer has moved far
        // enough.
        if (is_primary(event) && first_down) {
            _drag_candidate = stopper;
            _drag_press_pos = pos;
            _drag_finger = touch ? event.finger : MOUSE_POINTER;
        }
        return true;
    }
    if (top_modal()) return true;
    // Focus is cleared only when nothing at all was hit; a press over a control that passes events
    // on leaves it alone.
    if (hits.empty()) set_focus(nullptr); // a press on the world takes the keyboard back
    return event.handled;
}

bool GuiRoot::pointer_release(InputEvent& event, Vec2 pos) {
    const bool touch = event.type == InputEvent::Type::Touch;
    const int pointer = touch ? event.finger : MOUSE_POINTER;
    // A finger releases the control recorded for that finger, not the one captured by the mouse.
    NodeRef<Control> cap = touch ? NodeRef<Control> {} : _capture;
    if (touch) {
        if (auto it = _fingers.find(event.finger); it != _fingers.end()) {
            cap = it->second.control;
            _fingers.erase(it);
        }
        // All fingers share the bit, so it may be cleared only when the last one has lifted.
        if (_fingers.empty()) _buttons_down &= ~TOUCH_BIT;
    } else {
        _buttons_down &= ~button_bit(event);
    }
    // The drag ends only with a primary release from the pointer in _drag_finger. Other releases
    // during a drag are swallowed below.
    const bool drag_pointer = is_primary(event) && pointer == _drag_finger;
    if (drag_pointer) _drag_candidate.reset();
    if (_dragging) {
        if (drag_pointer) finish_drag(pos);
        return true;
    }
    if (Control* c = cap.get()) {
        deliver(c, event, pos);
        // The mouse capture lasts until no mouse button is held, so a control pressed with two
        // buttons receives both releases.
        if (!touch && (_buttons_down & ~TOUCH_BIT) == 0) _capture.reset();
        return true;
    }
    if (!touch) _capture.reset();
    std::vector<Control*> hits;
    hits_at(pos, hits);
    if (offer(hits, event, pos, false).taken) return true;
    return top_modal() != nullptr || event.handled;
}

bool GuiRoot::pointer_motion(InputEvent& event, Vec2 pos) {
    std::vector<Control*> hits; // local: a handler may send events of its own
    const bool touch = event.type == InputEvent::Type::TouchDrag;
    const int pointer = touch ? event.finger : MOUSE_POINTER;
    if (_dragging) {
        // While a drag runs, other pointers are ignored and their motion is consumed.
        if (pointer != _drag_finger) return true;
        move_preview(pos);
        hits_at(pos, hits);
        _drag_target = drop_target(hits, pos, nullptr);
        update_hover(hits, nullptr);
        return true;
    }
    // The mouse needs bit 0 still held, a touch needs its finger still registered.
    const bool drag_held = touch ? _fingers.contains(pointer) : (_buttons_down & 1) != 0;
    if (Control* cand = _drag_candidate.get();
        cand && pointer == _drag_finger && drag_held && pos.distance_to(_drag_press_pos) >= DRAG_THRESHOLD) {
        // The pressed control, or the nearest ancestor that has something to drag.
        for (Control* c = cand; c; c = c->parent_control()) {
            // Uses the press position, not the current one, so the data belongs to what was under
            // the pointer when the gesture began.
            Vec2 local = c->screen_transform().affine_inverse().xform(_drag_press_pos);
            std::any data = c->get_drag_data(local);
            if (data.has_value()) {
                // No preview is passed, and start_drag() then leaves _drag_preview alone, so one
                // set during get_drag_data() survives.
                start_drag(std::move(data), nullptr);
                move_preview(pos);
                return true;
            }
            if (c->top_level()) break;
        }
        // No control had anything to drag. Forgetting the candidate keeps later motion in this
        // gesture from asking again.
        _drag_candidate.reset();
    }
    hits_at(pos, hits);
    if (touch) {
        auto it = _fingers.find(pointer);
        Control* cap = it == _fingers.end() ? nullptr : it->second.control.get();
        update_hover(hits, cap);
        if (cap) {
            // Tried before delivery, so the motion that turns a press into a scroll goes to the
            // list and not to the pressed control.
            if (take_over_for_scroll(it->second, pointer, pos)) return true;
            deliver(cap, event, pos);
            return true;
        }
    } else {
        update_hover(hits, _capture.get());
        if (Control* cap = _capture.get()) {
            deliver(cap, event, pos);
            return true;
        }
    }
    if (offer(hits, event, pos, false).taken) return true;
    return top_modal() != nullptr || has_popup() || event.handled;
}

bool GuiRoot::pointer_wheel(InputEvent& event, Vec2 pos) {
    // The wheel goes on through controls that do not scroll (a button in a list) until one
    // does; the world only gets it when no stopping control was under the pointer.
    hide_tooltip();
    std::vector<Control*> hits;
    hits_at(pos, hits);
    const Offer o = offer(hits, event, pos, true);
    if (o.taken) return true;
    return o.stopped || top_modal() != nullptr || has_popup() || event.handled;
}

// Moves a finger from the pressed control to the nearest scroll container above it that can scroll
// in the main direction of travel. The container gets a made-up press at the original point and
// then the whole distance so far, as if it had been touched from the start. On false nothing has
// changed.
bool GuiRoot::take_over_for_scroll(Finger& f, int finger, Vec2 pos) {
    Control* cap = f.control.get();
    if (!cap || cap->keeps_pointer_drag()) return false;
    const Vec2 d = pos - f.press_pos;
    if (d.length() < TOUCH_SCROLL_SLOP) return false;
    for (Control* c = cap->parent_control(); c; c = c->parent_control()) {
        auto* sc = dynamic_cast<ScrollContainer*>(c);
        if (!sc) continue;
        const Vec2 ms = sc->max_scroll();
        // A movement of (3, -12) is mainly vertical, so only a container with max_scroll().y above
        // 0 qualifies; one that scrolls only sideways is passed over. Equal distances count as
        // vertical.
        const bool along = std::abs(d.y) >= std::abs(d.x) ? ms.y > 0 : ms.x > 0;
        if (!along) continue;
        // The finger is scrolling, not pressing: the control lets go and the list follows.
        cap->capture_lost();
        // From here on this finger's motion and release are delivered to the container.
        f.control = sc;
        if (finger == _drag_finger) _drag_candidate.reset();
        InputEvent start = InputEvent::touch(f.press_pos, finger, true);
        deliver(sc, start, f.press_pos);
        InputEvent move = InputEvent::touch_drag(pos, d, finger);
        deliver(sc, move, pos);
        return true;
    }
    return false;
}

bool GuiRoot::key_event(InputEvent& event) {
    const bool press = event.type == InputEvent::Type::Key && event.pressed;
    if (press) hide_tooltip();
    // One press of Escape undoes one thing: a running drag first, then a popup. Controls see the
    // key only when there is neither.
    if (press && event.keycode == SDLK_ESCAPE) {
        if (_dragging) {
            cancel_drag();
            return true;
        }
        if (has_popup()) {
            // Only the topmost popup closes.
            for (size_t i = _popups.size(); i-- > 0;)
                if (Control* p = _popups[i].get()) {
                    p->hide();
                    break;
                }
            return true;
        }
    }
    Control* target = _focus.get();
    // A focused control that is hidden or behind a modal keeps the focus but gets no keys. The
    // topmost modal, if there is one, receives them in its place.
    if (target && (!target->is_visible_in_tree() || blocked_by_modal(target))) target = nullptr;
    if (!target && top_modal()) target = top_modal();
    // Text reaches only a control that wants it. With a null target the loop below is skipped.
    if (target && event.type == InputEvent::Type::Text && !target->wants_text_input()) target = nullptr;

    // The focused control first, then its ancestors (a window catches Escape from its fields).
    NodeRef<Control> ref(target);
    for (Control* c = target; c && !event.handled; c = c->parent_control()) {
        if (deliver(c, event, _mouse)) break;
        if (!ref) break;
        // The climb ends at the modal, so the controls around it never see its keys.
        if (c == top_modal()) break;
    }
    if (event.handled) return true;

    // Reached only when no control handled the key, so a control can keep Tab for itself.
    if (press && event.keycode == SDLK_TAB && !event.ctrl() && !event.alt()) {
        if (Control* next = next_focus(_focus.get(), event.shift())) {
            next->grab_focus();
            return true;
        }
    }
    // A modal swallows keys that nothing used, which keeps them from the world.
    return top_modal() != nullptr;
}

// --- hover, tooltip, cursor ---

void GuiRoot::update_hover(const std::vector<Control*>& hits, Control* cap) {
    Control* now = hits.empty() ? nullptr : hits.front();
    // During a capture only the captured control can be hovered, and only while it is frontmost,
    // so other controls do not react as the pointer crosses them.
    if (cap) now = (now == cap) ? cap : nullptr;
    Control* old = _hover.get();
    if (now == old) return;
    // Stored before the callbacks, so a handler that asks or changes the hover works with the new
    // state.
    _hover = now;
    _hover_time = 0;
    hide_tooltip();
    if (old) {
        old->hover_changed(false);
        old->mouse_exited.emit();
    }
    // The exit handlers may have moved the hover on; entering is announced only if it still
    // stands.
    if (now && _hover.get() == now) {
        now->hover_changed(true);
        now->mouse_entered.emit();
    }
}

// A drag overrides the controls' own shapes. Otherwise the captured control decides, even when the
// pointer has left it, and the hovered one only without a capture.
void GuiRoot::update_cursor() {
    CursorShape s = CursorShape::Arrow;
    if (_dragging)
        s = _drag_target ? CursorShape::PointingHand : CursorShape::Forbidden;
    else if (Control* c = _capture ? _capture.get() : _hover.get())
        s = c->cursor_shape_at(c->screen_transform().affine_inverse().xform(_mouse));
    if (s != _cursor_shape) {
        _cursor_shape = s;
        cursor::set_shape(s);
    }
}

void GuiRoot::on_frame() {
    update_layout();
    if (_hover && !_tooltip && !_dragging && _buttons_down == 0) {
        _hover_time += _tree->last_real_delta();
        if (_hover_time >= _tooltip_delay) show_tooltip();
    }
    // The tip lives in the overlay and does not go away with the control it describes, so it has
    // to be removed here.
    if (_tooltip && !_tooltip_for) hide_tooltip();

    // A preview set without a drag having started has no finish_drag() or cancel_drag() to free
    // it.
    if (_drag_preview && !_dragging) _drag_preview->queue_free();
}

// Made on first use and made again if the layer has been freed. Tooltips and drag previews are
// parented here, so they draw above layers with lower numbers.
CanvasLayer& GuiRoot::overlay() {
    if (!_overlay) {
        auto* layer = _tree->root().add<CanvasLayer>("GuiOverlay");
        layer->set_layer(1000);
        _overlay = layer;
    }
    return *_overlay;
}

void GuiRoot::show_tooltip() {
    Control* src = nullptr;
    // The nearest ancestor with a text supplies the tip for controls that have none.
    for (Control* c = _hover.get(); c; c = c->parent_control())
        if (!c->tooltip_text().empty()) {
            src = c;
            break;
        }
    if (!src) {
        // The large negative time keeps the delay out of reach until a hover change or a press
        // sets it back to 0.
        _hover_time = -1e9; // nothing to show until the pointer moves on
        return;
    }
    auto panel = std::make_unique<PanelContainer>("Tooltip");
    panel->set_theme_type_variation("TooltipPanel");
    panel->set_mouse_filter(MouseFilter::Ignore);
    auto* label = panel->add<Label>(src->tooltip_text());
    label->set_theme_type_variation("TooltipLabel");
    label->set_mouse_filter(MouseFilter::Ignore);
    auto* tip = static_cast<Control*>(overlay().add_child(std::move(panel)));
    tip->set_z_index(CanvasItem::Z_MAX);
    // The first pass runs before the tip is sized to its minimum; the one at the end arranges its
    // content in the final size.
    tip->layout_now();
    tip->set_size(tip->combined_minimum_size());
    Vec2 at = overlay().transform().affine_inverse().xform(_mouse) + Vec2 { 12, 18 };
    tip->set_position(at);
    Vec2 vs = viewport().size(), sz = tip->size();
    // A tip 100 wide at x 750 in a viewport 800 wide moves to 800 - 100 - 2 = 698. One wider than
    // the viewport starts at 0.
    if (at.x + sz.x > vs.x) at.x = std::max(0.0f, vs.x - sz.x - 2);
    // The tip began 18 below the pointer, so going up by its height plus 24 puts its lower edge 6
    // above the pointer, unless it is held at 0.
    if (at.y + sz.y > vs.y) at.y = std::max(0.0f, at.y - sz.y - 24);
    tip->set_position(at);
    tip->layout_now();
    _tooltip = tip;
    _tooltip_for = src;
}

void GuiRoot::hide_tooltip() {
    if (Control* t = _tooltip.get()) t->queue_free();
    _tooltip.reset();
    _tooltip_for.reset();
}

// --- focus ---

void GuiRoot::set_focus(Control* c) {
    Control* old = _focus.get();
    if (c == old) return;
    // Stored before the loss is announced, so handlers see the new focus. If one of them moves it
    // again, the check below skips the gain for a control that no longer has it.
    _focus = c;
    if (old) {
        old->focus_changed(false);
        old->focus_exited.emit();
    }
    if (c && _focus.get() == c) {
        c->focus_changed(true);
        c->focus_entered.emit();
    }
    // Read from _focus rather than c, because the handlers may have changed it. SDL is told only
    // on a change and only with video running.
    const bool want_text = _focus && _focus->wants_text_input();
    if (want_text != _text_input_on && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (want_text)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    _text_input_on = want_text;
}

// Walks the shown controls in tree order, limited to the topmost modal and its descendants, and
// wraps at both ends. A starting control that is not in the list, or null, leads to the first
// entry, or to the last when going backwards.
Control* GuiRoot::next_focus(Control* from, bool backwards) const {
    std::vector<Control*> list;
    Control* scope = top_modal();
    auto walk = [&](auto&& self, Node* n) -> void {
        for (auto& ch : n->children()) {
            Node* child = ch.get();
            if (child->control_count() == 0 || !shown(child)) continue;
            if (auto* c = as_control(child); c && c->focus_mode() == FocusMode::All)
                if (!scope || scope == c || scope->is_ancestor_of(c)) list.push_back(c);
            self(self, child);
        }
    };
    walk(walk, &_tree->root());
    if (list.empty()) return nullptr;
    auto it = std::find(list.begin(), list.end(), from);
    if (it == list.end()) return backwards ? list.back() : list.front();
    size_t i = size_t(it - list.begin());
    // The size is added before subtracting because the index is unsigned: going back from 0 in a
    // list of 4 gives (0 + 3) % 4 = 3.
    i = backwards ? (i + list.size() - 1) % list.size() : (i + 1) % list.size();
    return list[i];
}

// --- modal and popups ---

void GuiRoot::push_modal(Control* c) {
    // Removing first brings a modal that is already listed to the top instead of entering it
    // twice, and clears out freed entries.
    remove_modal(c);
    _modals.emplace_back(c);
    // Gestures and focus outside the new modal are ended, since they would otherwise go on beneath
    // it.
    drop_captures_outside(c);
    if (Control* f = _focus.get(); f && !(c == f || c->is_ancestor_of(f))) set_focus(nullptr);
    hide_tooltip();
}

void GuiRoot::remove_modal(Control* c) {
    std::erase_if(_modals, [&](const NodeRef<Control>& r) { return !r || r.get() == c; });
}

// Hidden modals and those outside this tree may stay listed but are passed over, so an older
// visible one takes effect again.
Control* GuiRoot::top_modal() const {
    for (size_t i = _modals.size(); i-- > 0;)
        if (Control* c = _modals[i].get(); c && c->tree() == _tree && c->is_visible_in_tree()) return c;
    return nullptr;
}

void GuiRoot::add_popup(Control* c) {
    remove_popup(c);
    _popups.emplace_back(c);
    hide_tooltip();
}

void GuiRoot::remove_popup(Control* c) {
    std::erase_if(_popups, [&](const NodeRef<Control>& r) { return !r || r.get() == c; });
}

bool GuiRoot::has_popup() const {
    for (auto& p : _popups)
        if (Control* c = p.get(); c && c->tree() == _tree && c->is_visible_in_tree()) return true;
    return false;
}

void GuiRoot::close_popups() {
    // Loops over a copy, as hiding a control may lead back to control_hidden(), which edits
    // _popups. The latest popup is hidden first.
    auto list = _popups;
    for (size_t i = list.size(); i-- > 0;)
        if (Control* c = list[i].get()) c->hide();
    _popups.clear();
}

// --- drag and drop ---

void GuiRoot::start_drag(std::any data, std::unique_ptr<Control> preview) {
    // A running drag is cancelled first, so its listeners get drag_ended(false) before the new one
    // begins.
    if (_dragging) cancel_drag();
    _dragging = true;
    _drag_data = std::move(data);
    _drag_candidate.reset();
    hide_tooltip();
    // With nothing to keep, the mouse capture and the finger captures are all told they are lost;
    // the pointer now belongs to the drag.
    drop_captures_outside(nullptr);
    if (preview) set_drag_preview(std::move(preview));
}

void GuiRoot::set_drag_preview(std::unique_ptr<Control> preview) {
    if (Control* old = _drag_preview.get()) old->queue_free();
    _drag_preview.reset();
    if (!preview) return;
    preview->set_mouse_filter(MouseFilter::Ignore);
    auto* p = static_cast<Control*>(overlay().add_child(std::move(preview)));
    p->set_z_index(CanvasItem::Z_MAX - 1);
    // The position the preview came with becomes its offset from the pointer: one placed at (-8,
    // -8) stays up and to the left of it.
    _preview_offset = p->position();
    _drag_preview = p;
    move_preview(_mouse);
}

void GuiRoot::move_preview(Vec2 window_pos) {
    Control* p = _drag_preview.get();
    if (!p) return;
    Vec2 at = overlay().transform().affine_inverse().xform(window_pos);
    p->set_position(at + _preview_offset);
}

void GuiRoot::finish_drag(Vec2 window_pos) {
    std::vector<Control*> hits;
    hits_at(window_pos, hits);
    Vec2 local;
    // The target must be found before the data is moved out, because can_drop_data() is asked with
    // _drag_data.
    Control* target = drop_target(hits, window_pos, &local);
    std::any data = std::move(_drag_data);
    _drag_data.reset();
    // The drag state is cleared before drop_data() and the signal, so a drag started by a handler
    // is not wiped out by this cleanup.
    _dragging = false;
    _drag_target.reset();
    if (Control* p = _drag_preview.get()) p->queue_free();
    _drag_preview.reset();
    if (target) target->drop_data(local, data);
    drag_ended.emit(target != nullptr);
}

void GuiRoot::cancel_drag() {
    // Without a running drag no signal is sent, so calling this twice reports one end only.
    if (!_dragging) return;
    _dragging = false;
    _drag_data.reset();
    _drag_target.reset();
    if (Control* p = _drag_preview.get()) p->queue_free();
    _drag_preview.reset();
    drag_ended.emit(false);
}

// --- bookkeeping ---

void GuiRoot::drop_captures_outside(Control* keep) {
    // keep and its descendants are spared; a null keep makes each capture count as outside.
    auto outside = [&](Control* cap) { return cap && !(keep && (keep == cap || keep->is_ancestor_of(cap))); };
    if (Control* cap = _capture.get(); outside(cap)) {
        cap->capture_lost();
        _capture.reset();
    }
    for (auto& [finger, f] : _fingers)
        if (Control* cap = f.control.get(); outside(cap)) {
            cap->capture_lost();
            f.control.reset();
        }
}

// Null both for an unknown finger and for one whose press no control took.
Control* GuiRoot::finger_capture(int finger) const {
    auto it = _fingers.find(finger);
    return it == _fingers.end() ? nullptr : it->second.control.get();
}

// Drops what refers to the control or its descendants, so no later event reaches something hidden.
// Focus goes through set_focus(), which sends the signals and updates SDL text input. Popup and
// modal entries are removed for the control itself, not for its descendants.
void GuiRoot::control_hidden(Control* c) {
    auto inside = [&](const NodeRef<Control>& r) {
        return r && (r.get() == c || c->is_ancestor_of(r.get()));
    };
    if (inside(_focus)) set_focus(nullptr);
    if (inside(_hover)) _hover.reset();
    if (inside(_capture)) _capture.reset();
    std::erase_if(_fingers, [&](const auto& f) { return inside(f.second.control); });
    if (inside(_drag_candidate)) _drag_candidate.reset();
    if (inside(_tooltip_for)) hide_tooltip();
    remove_popup(c);
    remove_modal(c);
}

// Leaving the tree ends the same references as hiding does.
void GuiRoot::control_exited(Control* c) { control_hidden(c); }

} // namespace engine
