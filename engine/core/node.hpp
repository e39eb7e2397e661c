#pragma once
// Node: the unit of the scene tree. A node owns its children; freeing a node frees its subtree.
//
// Callbacks, as the tree calls them:
//   enter_tree()          parent first, each time the node joins a tree
//   ready()               children first, once, the first time the node joins a tree
//   process(delta)        every frame, parent first, with the time-scaled delta
//   input(event)          every event, last child first, until one marks it handled
//   unhandled_input(e)    events that neither input() nor the interface took
//   exit_tree()           children first, when leaving the tree

#include "engine/core/lifetime.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneTree;
struct InputEvent;
class Tween;

// What a node is, for the walks that visit many nodes every frame (drawing, hit-testing) and
// would otherwise cast each one; the classes named set it in their constructors.
enum class NodeKind : uint8_t { Plain, CanvasItem, CanvasLayer, Control };

class Node : public Lifetime {
public:
    Node() = default;
    explicit Node(std::string name)
        : _name(std::move(name)) {}
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }
    NodeKind node_kind() const { return _kind; }
    // Controls in this subtree, this node included, while it is in a tree: the interface's
    // walks (hit-testing, layout, focus order) skip the subtrees that hold none.
    uint32_t control_count() const { return _controls; }

    // --- tree structure ---
    Node* parent() const { return _parent; }
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }

    // Takes ownership; a child without a name gets its type-free default "Node<n>".
    Node* add_child(std::unique_ptr<Node> child);
    template <class T, class... A> T* add(A&&... args) {
        return static_cast<T*>(add_child(std::make_unique<T>(std::forward<A>(args)...)));
    }
    // Detaches a child (it leaves the tree) and hands it back to the caller.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, size_t index);
    // Detaches and re-adds under another parent, keeping the node alive.
    void reparent(Node* new_parent);

    size_t child_count() const { return _children.size(); }
    Node* child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    size_t index_in_parent() const;

    Node* find_child(std::string_view name, bool recursive = false) const;
    template <class T> T* find_child_as(std::string_view name, bool recursive = false) const {
        return dynamic_cast<T*>(find_child(name, recursive));
    }
    // "A/B" below this node, ".." for the parent, a leading "/" from the tree's root.
    Node* get_node(std::string_view path) const;
    template <class T> T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node(path));
    }
    bool is_ancestor_of(const Node* other) const;
    std::string path() const; // "/root/Game/World"

    // --- groups ---
    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string>& groups() const { return _groups; }

    // --- life ---
    // Frees the node (and its subtree) at the end of the frame; safe from its own handlers.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }

    // --- processing ---
    void set_process(bool on);
    bool is_processing() const { return _process_enabled; }
    void set_process_input(bool on);
    bool is_processing_input() const { return _input_enabled; }
    // A paused node (and its subtree) gets no process() or input while paused.
    void set_paused(bool paused);
    bool is_paused() const;

    // --- waits and animation bound to this node's life ---
    // Runs a coroutine task owned by this node; it is cancelled when the node is freed.
    void start_task(Task task);
    size_t task_count() const;
    // A tween bound to this node (it dies with the node). Needs the node in a tree.
    Tween& create_tween();

    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> ready_signal;

protected:
    void set_node_kind(NodeKind k) { _kind = k; }

    virtual void enter_tree() {}
    virtual void exit_tree() {}
    virtual void ready() {}
    virtual void process(double /*delta*/) {}
    virtual void input(InputEvent& /*event*/) {}
    virtual void unhandled_input(InputEvent& /*event*/) {}
    // A child was added or removed (after the change).
    virtual void children_changed() {}

private:
    friend class SceneTree;

    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();
    void prune_tasks();

    std::string _name;
    std::vector<std::string> _groups;
    std::vector<Task> _tasks;
    size_t _prune_at { 8 }; // the list's length at which finished tasks are next dropped
    // What every frame's walks read, last: next to the fields of the class built on it.
    Node* _parent { nullptr };
    SceneTree* _tree { nullptr };
    std::vector<std::unique_ptr<Node>> _children;
    bool _ready_done { false };
    bool _queued_free { false };
    bool _process_enabled { true };
    bool _input_enabled { true };
    bool _paused { false };
    NodeKind _kind { NodeKind::Plain };
    uint32_t _controls { 0 };
    uint64_t _serial { ++_made }; // tells a node from a later one made at the same address
    static inline uint64_t _made { 0 };
};

// A weak handle: remembers a node across frames and answers whether it still lives.
template <class T = Node> class NodeRef {
public:
    NodeRef() = default;
    NodeRef(T* node) { reset(node); }
    template <class U> NodeRef(const NodeRef<U>& other) { reset(other.get()); }

    void reset(T* node = nullptr) {
        _node = node;
        _token = node ? static_cast<const Lifetime*>(node)->life_token() : std::weak_ptr<void> {};
    }
    T* get() const { return _token.expired() ? nullptr : _node; }
    bool valid() const { return !_token.expired() && _node; }
    // It held a node that has been freed since.
    bool expired() const { return _node && _token.expired(); }
    explicit operator bool() const { return valid(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* _node { nullptr };
    std::weak_ptr<void> _token;
};

} // namespace engine
