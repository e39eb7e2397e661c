#pragma once
// SceneTree: owns the root node and runs one frame at a time.
//
// One step(delta), in order:
//   process (time-scaled delta, tree order), tweens, task waits, deferred calls,
//   queued frees, scene change. Input is pushed between frames with push_input().
// The delta comes from outside (the application's clock, or a fixed step in tests), so a
// test runs frames with fixed time and no window.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Tween;
struct InputEvent;

class SceneTree {
public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node& root() { return *_root; }
    Node* current_scene() const { return _current.get(); }

    // Swaps the current scene at the end of this frame (the old one is freed then).
    void change_scene(std::unique_ptr<Node> scene);
    // Swaps at once; for start-up and tests outside a frame.
    void set_current_scene(std::unique_ptr<Node> scene);

    void step(double delta);
    void push_input(InputEvent& event);

    // The interface's input pass, run between input() and unhandled_input().
    // Returns true when the interface took the event.
    using GuiHandler = std::function<bool(InputEvent&)>;
    void set_gui_handler(GuiHandler handler) { _gui_handler = std::move(handler); }
    // The interface's side of this tree (engine/ui's GuiRoot), made by the interface on first
    // need; the tree owns it and drops it after its nodes.
    void* gui_root() const { return _gui_root.get(); }
    void set_gui_root(std::shared_ptr<void> root) { _gui_root = std::move(root); }

    double time_scale() const { return _time_scale; }
    void set_time_scale(double scale) { _time_scale = scale >= 0 ? scale : 0; } // negative or NaN stops time
    double game_time() const { return _game_time; }
    double real_time() const { return _real_time; }
    double last_delta() const { return _last_delta; }           // scaled
    double last_real_delta() const { return _last_real_delta; } // unscaled
    uint64_t frame() const { return _frame; }

    // Named values that survive scene changes ("net_world_enter", "kick_message"...).
    Record& meta(const std::string& name) { return _meta[name]; }
    const Record& get_meta(const std::string& name) const;
    bool has_meta(const std::string& name) const { return _meta.contains(name); }
    void remove_meta(const std::string& name) { _meta.erase(name); }
    void set_meta(const std::string& name, Record value) { _meta[name] = std::move(value); }

    // Runs once this frame's work is done (after process, tweens and tasks).
    void call_deferred(std::function<void()> fn);
    // The same, skipped when the owner has died meanwhile.
    void call_deferred(const Lifetime& owner, std::function<void()> fn);

    // Nodes of a group, in tree order.
    std::vector<Node*> nodes_in_group(std::string_view group) const;
    Node* first_node_in_group(std::string_view group) const;

    Tween& create_tween(Node* bound);
    size_t tween_count() const; // live tweens only
    TaskScheduler& scheduler() { return _scheduler; }

    void quit() { _quit = true; }
    bool quit_requested() const { return _quit; }

    Signal<> process_frame; // after process, before tweens
    Signal<> frame_ended;   // after frees and the scene change
    Signal<> scene_changed;

private:
    friend class Node;
    void queue_free(Node* node);
    void run_deferred();
    void run_frees();
    // The walks of process() and of input(): kept while the tree keeps its shape (which nodes,
    // in what order, which process and pause flags), so that an unchanged tree is not searched
    // again each frame and each event.
    struct Step {
        Node* node;
        uint64_t serial;
    };
    void collect(Node* n, std::vector<Step>& out, bool for_input) const;
    const std::vector<Step>& walk(bool for_input);
    void shape_changed() { ++_shape; }
    // A node that left during a walk is skipped by it (it may be freed before its turn); one
    // that came back (moved to another parent) is not, when it is the same node.
    void node_leaving(const Node* n) {
        ++_shape;
        if (_walking > 0) _departed.push_back(n);
    }
    void node_joining(const Node* n);
    // Runs `body` over the kept walk, or over a walk of its own when the kept one is in use.
    template <class F> void with_walk(bool for_input, F&& body);
    template <class F> void run_walk(const std::vector<Step>& list, bool backwards, F&& call);

    std::unique_ptr<Node> _root;
    NodeRef<Node> _current;
    std::unique_ptr<Node> _next_scene;
    bool _scene_change_pending { false };

    std::map<std::string, Record, std::less<>> _meta;
    struct Deferred {
        std::weak_ptr<void> owner;
        bool owned;
        std::function<void()> fn;
    };
    std::vector<Deferred> _deferred;
    std::vector<NodeRef<Node>> _free_queue;
    std::vector<std::unique_ptr<Tween>> _tweens;
    TaskScheduler _scheduler;
    GuiHandler _gui_handler;
    std::shared_ptr<void> _gui_root;

    struct Walk {
        std::vector<Step> nodes;
        uint64_t shape { 0 };
        bool in_use { false };
    };
    Walk _process_walk;
    Walk _input_walk;
    uint64_t _shape { 1 };
    int _walking { 0 };
    std::vector<const Node*> _departed;

    double _time_scale { 1.0 };
    double _game_time { 0 };
    double _real_time { 0 };
    double _last_delta { 0 };
    double _last_real_delta { 0 };
    uint64_t _frame { 0 };
    bool _quit { false };
};

} // namespace engine
