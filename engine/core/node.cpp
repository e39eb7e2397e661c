#include "engine/core/node.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node_stamp.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {

std::atomic<uint64_t> g_structure { 1 };

void structure_changed() { g_structure.fetch_add(1, std::memory_order_relaxed); }

} // namespace

uint64_t node_structure_stamp() { return g_structure.load(std::memory_order_relaxed); }

Node::~Node() {
    structure_changed();
    // Nothing bound to this node may run from here on, not even while the subtree is torn down.
    end_life();
    _tasks.clear();
    // Children go last-first, mirroring construction order.
    while (!_children.empty())
        _children.pop_back();
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    if (child->_parent) {
        log::error("Node::add_child: '" + child->name() + "' already has a parent");
        return nullptr;
    }
    if (child->_name.empty()) child->_name = "Node" + std::to_string(_children.size());
    Node* raw = child.get();
    raw->_parent = this;
    _children.push_back(std::move(child));
    structure_changed();
    if (_tree) {
        raw->propagate_enter(_tree);
        raw->propagate_ready();
    }
    children_changed();
    return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto owns = [&](auto& c) { return c.get() == child; };
    if (std::find_if(_children.begin(), _children.end(), owns) == _children.end()) return nullptr;
    if (child->_tree) child->propagate_exit();
    // Exit handlers may add or remove children here, so the child is looked up again.
    auto it = std::find_if(_children.begin(), _children.end(), owns);
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    out->_parent = nullptr;
    structure_changed();
    children_changed();
    return out;
}

void Node::move_child(Node* child, size_t index) {
    auto it = std::find_if(_children.begin(), _children.end(), [&](auto& c) { return c.get() == child; });
    if (it == _children.end()) return;
    std::unique_ptr<Node> held = std::move(*it);
    _children.erase(it);
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + std::ptrdiff_t(index), std::move(held));
    structure_changed();
    if (_tree) _tree->shape_changed();
    children_changed();
}

void Node::reparent(Node* new_parent) {
    if (!new_parent || new_parent == _parent || is_ancestor_of(new_parent) || new_parent == this) return;
    if (!_parent) return;
    std::unique_ptr<Node> self = _parent->remove_child(this);
    new_parent->add_child(std::move(self));
}

size_t Node::index_in_parent() const {
    if (!_parent) return 0;
    for (size_t i = 0; i < _parent->_children.size(); ++i)
        if (_parent->_children[i].get() == this) return i;
    return 0;
}

Node* Node::find_child(std::string_view name, bool recursive) const {
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    if (recursive)
        for (auto& c : _children)
            if (Node* found = c->find_child(name, true)) return found;
    return nullptr;
}

Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path.front() == '/') {
        if (!_tree) return nullptr;
        at = &_tree->root();
        path.remove_prefix(1);
        // "/root/..." names the root itself.
        if (path.substr(0, at->_name.size()) == at->_name &&
            (path.size() == at->_name.size() || path[at->_name.size()] == '/'))
            path.remove_prefix(std::min(path.size(), at->_name.size() + 1));
    }
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view {} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..")
            at = at->_parent;
        else
            at = at->find_child(part);
    }
    return const_cast<Node*>(at);
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

std::string Node::path() const {
    std::string out;
    for (const Node* n = this; n; n = n->_parent)
        out = "/" + n->_name + out;
    return out;
}

void Node::add_to_group(const std::string& group) {
    if (is_in_group(group)) return;
    _groups.push_back(group);
    structure_changed();
}

void Node::remove_from_group(const std::string& group) {
    if (std::erase(_groups, group)) structure_changed();
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

void Node::queue_free() {
    if (_queued_free) return;
    _queued_free = true;
    if (_tree) _tree->queue_free(this);
}

void Node::set_process(bool on) {
    if (on == _process_enabled) return;
    _process_enabled = on;
    if (_tree) _tree->shape_changed();
}

void Node::set_process_input(bool on) {
    if (on == _input_enabled) return;
    _input_enabled = on;
    if (_tree) _tree->shape_changed();
}

void Node::set_paused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (_tree) _tree->shape_changed();
}

bool Node::is_paused() const {
    for (const Node* n = this; n; n = n->_parent)
        if (n->_paused) return true;
    return false;
}

void Node::start_task(Task task) {
    // Finished tasks are dropped whenever the list has doubled since the last sweep, so that a
    // node that keeps many waits (an effect container with hundreds of delayed stages) pays
    // once per doubling and not on every start.
    if (_tasks.size() >= _prune_at) {
        prune_tasks();
        _prune_at = std::max<size_t>(8, _tasks.size() * 2);
    }
    _tasks.push_back(std::move(task));
    // Run by index: the task's first steps may start other tasks and grow the list.
    size_t index = _tasks.size() - 1;
    _tasks[index].run(this);
}

size_t Node::task_count() const {
    return size_t(std::count_if(_tasks.begin(), _tasks.end(), [](const Task& t) { return !t.done(); }));
}

void Node::prune_tasks() {
    std::erase_if(_tasks, [](const Task& t) { return t.done(); });
}

Tween& Node::create_tween() {
    if (!_tree) {
        log::error("Node::create_tween: '" + _name + "' is not in the tree");
        // Callers chain onto the result; a shared dead tween takes the calls and is emptied
        // on each use, so what they add never runs and never piles up.
        static Tween dead;
        dead.discard();
        return dead;
    }
    return _tree->create_tween(this);
}

void Node::propagate_enter(SceneTree* tree) {
    _tree = tree;
    tree->node_joining(this);
    if (_kind == NodeKind::Control)
        for (Node* n = this; n; n = n->_parent)
            ++n->_controls;
    enter_tree();
    tree_entered.emit();
    // Index loop: enter_tree() may add children, which add_child has already entered.
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_tree != tree) _children[i]->propagate_enter(tree);
    // A node queued for freeing while outside the tree is freed once it enters one.
    if (_queued_free) tree->queue_free(this);
}

void Node::propagate_ready() {
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->propagate_ready();
    if (!_ready_done && _tree) {
        _ready_done = true;
        ready();
        ready_signal.emit();
    }
}

void Node::propagate_exit() {
    if (_tree) _tree->node_leaving(this);
    if (_kind == NodeKind::Control)
        for (Node* n = this; n; n = n->_parent)
            if (n->_controls > 0) --n->_controls;
    // An exit handler may remove siblings, so the index is checked on every turn.
    for (size_t i = _children.size(); i-- > 0;)
        if (i < _children.size()) _children[i]->propagate_exit();
    tree_exiting.emit();
    exit_tree();
    // A child added by those handlers joined the tree after its siblings left; it leaves too,
    // or it would keep pointing at a tree it is no longer in.
    for (size_t i = _children.size(); i-- > 0;)
        if (i < _children.size() && _children[i]->_tree) _children[i]->propagate_exit();
    _tree = nullptr;
}

} // namespace engine
