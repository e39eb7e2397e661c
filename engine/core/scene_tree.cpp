#include "engine/core/scene_tree.hpp"

#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/input/input_event.hpp"

#include <algorithm>

namespace engine {

SceneTree::SceneTree()
    : _root(std::make_unique<Node>("root")) {
    _root->propagate_enter(this);
    _root->propagate_ready();
}

SceneTree::~SceneTree() {
    _tweens.clear();
    _scheduler.clear();
    _root->propagate_exit();
    _root.reset();
}

const Record& SceneTree::get_meta(const std::string& name) const {
    static const Record null_record;
    auto it = _meta.find(name);
    return it == _meta.end() ? null_record : it->second;
}

void SceneTree::change_scene(std::unique_ptr<Node> scene) {
    _next_scene = std::move(scene);
    _scene_change_pending = true;
}

void SceneTree::set_current_scene(std::unique_ptr<Node> scene) {
    if (Node* old = _current.get()) {
        std::unique_ptr<Node> dropped = _root->remove_child(old);
        dropped.reset();
    }
    _current.reset();
    if (scene) _current.reset(_root->add_child(std::move(scene)));
    scene_changed.emit();
}

void SceneTree::collect(Node* n, std::vector<Node*>& out, bool for_input) const {
    if (n->_paused) return;
    if (for_input ? n->_input_enabled : n->_process_enabled) out.push_back(n);
    for (auto& c : n->_children) collect(c.get(), out, for_input);
}

void SceneTree::step(double delta) {
    // A NaN would stick in the clocks and make every timed wait due at once, for good.
    if (!(delta >= 0)) delta = 0;
    ++_frame;
    _last_real_delta = delta;
    _last_delta = delta * _time_scale;
    _real_time += delta;
    _game_time += _last_delta;

    // Process: a snapshot in tree order; nodes freed or removed meanwhile are skipped.
    _walk.clear();
    collect(_root.get(), _walk, false);
    _walk_tokens.clear();
    _walk_tokens.reserve(_walk.size());
    for (Node* n : _walk) _walk_tokens.push_back(n->life_token());
    for (size_t i = 0; i < _walk.size(); ++i) {
        if (_walk_tokens[i].expired()) continue;
        Node* n = _walk[i];
        if (n->_tree == this) n->process(_last_delta);
    }
    process_frame.emit();

    // Tweens (by index: a tween's callback may create tweens).
    for (size_t i = 0; i < _tweens.size(); ++i) {
        Tween* t = _tweens[i].get();
        if (!t->step(_last_delta, _last_real_delta)) t->kill();
    }
    std::erase_if(_tweens, [](const std::unique_ptr<Tween>& t) { return !t->is_valid(); });

    _scheduler.run(_frame, _game_time, _real_time);
    run_deferred();
    run_frees();

    if (_scene_change_pending) {
        _scene_change_pending = false;
        set_current_scene(std::move(_next_scene));
        run_deferred();
    }
    frame_ended.emit();
}

void SceneTree::push_input(InputEvent& event) {
    std::vector<Node*> order;
    collect(_root.get(), order, true);
    std::vector<std::weak_ptr<void>> tokens;
    tokens.reserve(order.size());
    for (Node* n : order) tokens.push_back(n->life_token());

    for (size_t i = order.size(); i-- > 0 && !event.handled;)
        if (!tokens[i].expired() && order[i]->_tree == this) order[i]->input(event);
    if (!event.handled && _gui_handler && _gui_handler(event)) event.handled = true;
    for (size_t i = order.size(); i-- > 0 && !event.handled;)
        if (!tokens[i].expired() && order[i]->_tree == this) order[i]->unhandled_input(event);
}

void SceneTree::call_deferred(std::function<void()> fn) { _deferred.push_back({ {}, false, std::move(fn) }); }

void SceneTree::call_deferred(const Lifetime& owner, std::function<void()> fn) {
    _deferred.push_back({ owner.life_token(), true, std::move(fn) });
}

void SceneTree::run_deferred() {
    // Calls deferred by deferred calls still run this frame; the bound stops a call that
    // keeps deferring itself from hanging the frame.
    for (int round = 0; round < 64 && !_deferred.empty(); ++round) {
        std::vector<Deferred> batch;
        batch.swap(_deferred);
        for (auto& d : batch) {
            if (d.owned && d.owner.expired()) continue;
            d.fn();
        }
    }
}

void SceneTree::queue_free(Node* node) { _free_queue.emplace_back(node); }

void SceneTree::run_frees() {
    for (int round = 0; round < 16 && !_free_queue.empty(); ++round) {
        std::vector<NodeRef<Node>> batch;
        batch.swap(_free_queue);
        for (auto& ref : batch) {
            Node* n = ref.get();
            if (!n || n == _root.get()) continue;
            if (n == _current.get()) {
                set_current_scene(nullptr);
                continue;
            }
            if (Node* p = n->parent()) {
                std::unique_ptr<Node> dropped = p->remove_child(n);
                dropped.reset();
            }
        }
    }
}

namespace {

// Depth-first in tree order; stops once `limit` nodes are found (0: no limit).
void find_in_group(const Node* n, std::string_view group, size_t limit, std::vector<Node*>& out) {
    if (n->is_in_group(group)) out.push_back(const_cast<Node*>(n));
    for (auto& c : n->children()) {
        if (limit && out.size() >= limit) return;
        find_in_group(c.get(), group, limit, out);
    }
}

} // namespace

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
    std::vector<Node*> out;
    find_in_group(_root.get(), group, 0, out);
    return out;
}

Node* SceneTree::first_node_in_group(std::string_view group) const {
    std::vector<Node*> out;
    find_in_group(_root.get(), group, 1, out);
    return out.empty() ? nullptr : out.front();
}

size_t SceneTree::tween_count() const {
    return size_t(std::count_if(_tweens.begin(), _tweens.end(), [](auto& t) { return t->is_valid(); }));
}

Tween& SceneTree::create_tween(Node* bound) {
    _tweens.push_back(std::make_unique<Tween>());
    Tween& t = *_tweens.back();
    if (bound) t.bind(*bound);
    return t;
}

} // namespace engine
