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
    _gui_handler = nullptr;
    _gui_root.reset(); // the controls told it they left while the root went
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

void SceneTree::collect(Node* n, std::vector<Step>& out, bool for_input) const {
    if (n->_paused) return;
    if (for_input ? n->_input_enabled : n->_process_enabled) out.push_back({ n, n->_serial });
    for (auto& c : n->_children)
        collect(c.get(), out, for_input);
}

const std::vector<SceneTree::Step>& SceneTree::walk(bool for_input) {
    Walk& w = for_input ? _input_walk : _process_walk;
    if (w.shape != _shape) {
        w.nodes.clear();
        collect(_root.get(), w.nodes, for_input);
        w.shape = _shape;
    }
    return w.nodes;
}

void SceneTree::node_joining(const Node* n) {
    ++_shape;
    if (_walking > 0 && !_departed.empty()) std::erase(_departed, n);
}

template <class F> void SceneTree::with_walk(bool for_input, F&& body) {
    Walk& w = for_input ? _input_walk : _process_walk;
    if (w.in_use) { // a handler driving frames or input of its own: a walk of its own
        std::vector<Step> own;
        collect(_root.get(), own, for_input);
        body(own);
        return;
    }
    walk(for_input);
    w.in_use = true;
    struct Release {
        Walk& w;
        ~Release() { w.in_use = false; }
    } release { w };
    body(w.nodes);
}

template <class F> void SceneTree::run_walk(const std::vector<Step>& list, bool backwards, F&& call) {
    // Nodes are called in the walk's order; one that left the tree meanwhile (freed, moved away)
    // is skipped, one that joined waits for the next walk.
    ++_walking;
    struct Done {
        SceneTree& t;
        ~Done() {
            if (--t._walking == 0) t._departed.clear();
        }
    } done { *this };
    const size_t n = list.size();
    for (size_t k = 0; k < n; ++k) {
        const Step& st = list[backwards ? n - 1 - k : k];
        if (!_departed.empty() && std::find(_departed.begin(), _departed.end(), st.node) != _departed.end())
            continue;
        // Past that, the address holds a live node: the one walked, or a newer one (skipped).
        if (st.node->_serial == st.serial && st.node->_tree == this && !call(st.node)) break;
    }
}

void SceneTree::step(double delta) {
    // A NaN would stick in the clocks and make every timed wait due at once, for good.
    if (!(delta >= 0)) delta = 0;
    ++_frame;
    _last_real_delta = delta;
    _last_delta = delta * _time_scale;
    _real_time += delta;
    _game_time += _last_delta;

    // Process, in tree order.
    with_walk(false, [&](const std::vector<Step>& list) {
        run_walk(list, false, [&](Node* n) {
            n->process(_last_delta);
            return true;
        });
    });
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
    // Last child first, input() then the interface then unhandled_input(), over one walk, so
    // that a node that leaves during input() is not called again.
    with_walk(true, [&](const std::vector<Step>& list) {
        ++_walking;
        struct Done {
            SceneTree& t;
            ~Done() {
                if (--t._walking == 0) t._departed.clear();
            }
        } done { *this };
        run_walk(list, true, [&](Node* n) {
            n->input(event);
            return !event.handled;
        });
        if (!event.handled && _gui_handler && _gui_handler(event)) event.handled = true;
        if (event.handled) return;
        run_walk(list, true, [&](Node* n) {
            n->unhandled_input(event);
            return !event.handled;
        });
    });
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
