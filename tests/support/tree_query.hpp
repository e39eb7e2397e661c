#pragma once
// Finding nodes in a tree under test: free functions over a root node, templated on the node type
// (a node is of type T when it casts to T), each with a predicate form. The walks go depth first
// in child order, the root itself included, so the first match is the one a reader of the tree
// meets first. A null root holds nothing.

#include "engine/core/node.hpp"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testkit {

namespace detail {
template <class T, class F> void collect_below(const engine::Node* n, const F& want, std::vector<T*>& out) {
    if (!n) return;
    if (auto* t = dynamic_cast<T*>(const_cast<engine::Node*>(n)); t && want(t)) out.push_back(t);
    for (const auto& c : n->children())
        collect_below<T>(c.get(), want, out);
}
template <class T, class F> T* first_below(const engine::Node* n, const F& want) {
    if (!n) return nullptr;
    if (auto* t = dynamic_cast<T*>(const_cast<engine::Node*>(n)); t && want(t)) return t;
    for (const auto& c : n->children())
        if (T* t = first_below<T>(c.get(), want)) return t;
    return nullptr;
}
inline constexpr auto any = [](const auto*) { return true; };
} // namespace detail

// Every node of type T at or below `root` for which `want` holds.
template <class T, class F> std::vector<T*> all(const engine::Node* root, const F& want) {
    std::vector<T*> out;
    detail::collect_below<T>(root, want, out);
    return out;
}
template <class T> std::vector<T*> all(const engine::Node* root) { return all<T>(root, detail::any); }

// The first of them; null when there is none.
template <class T, class F> T* first(const engine::Node* root, const F& want) {
    return detail::first_below<T>(root, want);
}
template <class T> T* first(const engine::Node* root) { return first<T>(root, detail::any); }

// How many there are.
template <class T, class F> size_t count(const engine::Node* root, const F& want) {
    return all<T>(root, want).size();
}
template <class T> size_t count(const engine::Node* root) { return count<T>(root, detail::any); }

// The direct children of `parent` of type T for which `want` holds (the parent not included).
template <class T, class F> std::vector<T*> children(const engine::Node* parent, const F& want) {
    std::vector<T*> out;
    if (!parent) return out;
    for (const auto& c : parent->children())
        if (auto* t = dynamic_cast<T*>(c.get()); t && want(t)) out.push_back(t);
    return out;
}
template <class T> std::vector<T*> children(const engine::Node* parent) {
    return children<T>(parent, detail::any);
}

template <class T, class F> T* first_child(const engine::Node* parent, const F& want) {
    if (!parent) return nullptr;
    for (const auto& c : parent->children())
        if (auto* t = dynamic_cast<T*>(c.get()); t && want(t)) return t;
    return nullptr;
}

// Nodes of type T called `name` at or below `root`; the first of them.
template <class T> std::vector<T*> all_named(const engine::Node* root, const std::string& name) {
    return all<T>(root, [&](const T* t) { return t->name() == name; });
}
template <class T> T* first_named(const engine::Node* root, const std::string& name) {
    return first<T>(root, [&](const T* t) { return t->name() == name; });
}

// Controls of type T (buttons, labels: anything with a text()) that read exactly `text`.
template <class T> std::vector<T*> all_with_text(const engine::Node* root, const std::string& text) {
    return all<T>(root, [&](const T* t) { return t->text() == text; });
}

// The one node of type T at or below `root` for which `want` holds: a failure of the test, said
// with `what`, when there are more (the last is returned then); null when there is none.
template <class T, class F> T* the_one(const engine::Node* root, const F& want, const std::string& what) {
    auto found = all<T>(root, want);
    EXPECT_LE(found.size(), 1u) << what;
    return found.empty() ? nullptr : found.back();
}

// Whether a control of a tree is shown: it and all its ancestors visible.
template <class T> bool shown(const T* t) { return t && t->is_visible_in_tree(); }

} // namespace testkit
