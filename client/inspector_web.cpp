/*
 * Lets the page's JavaScript query the running interface. expose_to_page stores the tree and
 * installs two functions on window; these call the exported C functions, which walk the tree or
 * read its state and answer with JSON text. Strings cross between JavaScript and C++ as allocated
 * UTF-8 buffers, and the JavaScript side frees both the query and the answer.
 */
#include "client/inspector.hpp"
#include "client/services/named_values.hpp"
#include "engine/core/record.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"

#include <cstdlib>
#include <cstring>
#include <emscripten/emscripten.h>
#include <string>

namespace vandor {
namespace {

// Borrowed, not owned. It is null until expose_to_page runs, so both exported functions test it
// first.
engine::SceneTree* g_tree = nullptr;
constexpr size_t MAX_RESULTS = 200;

// The JavaScript in these blocks is not C++: clang-format leaves it as written.
// clang-format off
EM_JS(void, page_install_inspector, (), {
    window.vandorInspect = function (query) {
        var q = JSON.stringify(query || {});
        // lengthBytesUTF8 leaves out the terminating zero, so one byte is added for it: a query of
        // 2 bytes, {}, needs a buffer of 3.
        var size = lengthBytesUTF8(q) + 1;
        var arg = Module["_malloc"](size);
        stringToUTF8(q, arg, size);
        var out = Module["_vandor_inspect"](arg);
        Module["_free"](arg);
        var text = UTF8ToString(out);
        // The answer comes from to_heap and belongs to this side; it may be freed only once
        // UTF8ToString has copied the text out.
        Module["_free"](out);
        return JSON.parse(text);
    };
    window.vandorScene = function () {
        var out = Module["_vandor_scene"]();
        var text = UTF8ToString(out);
        Module["_free"](out);
        return JSON.parse(text);
    };
});
// clang-format on

const char* type_of(const engine::Control& c) {
    if (dynamic_cast<const engine::Button*>(&c)) return "Button";
    if (dynamic_cast<const engine::LineEdit*>(&c)) return "LineEdit";
    if (dynamic_cast<const engine::Label*>(&c)) return "Label";
    return "Control";
}

// A secret line edit yields an empty string, so what was typed there neither reaches the page nor
// can be found by a text query.
std::string text_of(const engine::Control& c) {
    if (const auto* b = dynamic_cast<const engine::Button*>(&c)) return b->text();
    if (const auto* l = dynamic_cast<const engine::Label*>(&c)) return l->text();
    if (const auto* e = dynamic_cast<const engine::LineEdit*>(&c))
        return e->secret() ? std::string() : e->text();
    return {};
}

// Walks depth first, a parent before its children. A hidden control is left out but its children
// are still visited. An empty filter matches everything; when both filters are given, both must
// match exactly. A call adds one entry at most and checks the limit on entry, so the list never
// grows past MAX_RESULTS.
void collect(engine::Node& node, const std::string& name, const std::string& text, engine::Record& out) {
    if (out.size() >= MAX_RESULTS) return;
    if (auto* c = dynamic_cast<engine::Control*>(&node); c && c->is_visible_in_tree()) {
        const std::string shown = text_of(*c);
        if ((name.empty() || c->name() == name) && (text.empty() || shown == text)) {
            // Window pixels to the canvas's CSS pixels (they differ on high-density screens).
            const engine::Vec2 px = engine::viewport().pixel_size();
            // With a window 1280 wide and 2560 pixels across, the factor is 0.5 and a control at
            // pixel 400 is reported at 200. A pixel width of zero falls back to 1 instead of
            // dividing by it.
            const float css = px.x > 0 ? float(engine::window::width()) / px.x : 1.0f;
            const engine::Vec2 a = c->screen_transform().xform({ 0, 0 });
            // The far corner goes through the same transform as the origin, so the width and
            // height below include any scaling of the control.
            const engine::Vec2 b = c->screen_transform().xform(c->size());
            out.push_back({ { "name", c->name() },
                            { "type", type_of(*c) },
                            { "text", shown },
                            { "x", a.x * css },
                            { "y", a.y * css },
                            { "w", (b.x - a.x) * css },
                            { "h", (b.y - a.y) * css } });
        }
    }
    for (auto& child : node.children())
        collect(*child, name, text, out);
}

// Copies the text with its terminating zero into malloc memory that the caller must free; null
// when the allocation fails.
char* to_heap(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

} // namespace

void expose_to_page(engine::SceneTree& tree) {
    g_tree = &tree;
    page_install_inspector();
}

} // namespace vandor

extern "C" EMSCRIPTEN_KEEPALIVE char* vandor_inspect(const char* query_json) {
    engine::Record found = engine::Record::array();
    if (vandor::g_tree) {
        // A null query, or one that does not parse, is treated as an empty object rather than as
        // an error.
        auto query = engine::parse_record_bounded(query_json ? query_json : "{}", 4)
                         .value_or(engine::Record::object());
        vandor::collect(vandor::g_tree->root(), engine::rec::s(query, "name"), engine::rec::s(query, "text"),
                        found);
    }
    // Invalid UTF-8 in a name or text is replaced instead of making dump throw. Without a tree the
    // answer is an empty array, still valid JSON for the page.
    return vandor::to_heap(found.dump(-1, ' ', false, engine::Record::error_handler_t::replace));
}

// The screen shown and the character the screens handed over: {"scene", "selected_char_id"}.
extern "C" EMSCRIPTEN_KEEPALIVE char* vandor_scene() {
    engine::Record out = engine::Record::object();
    if (engine::SceneTree* tree = vandor::g_tree) {
        engine::Node* scene = tree->current_scene();
        out["scene"] = scene ? scene->name() : std::string();
        out["selected_char_id"] = vandor::NamedValues(*tree).get(vandor::named::net_selected_char_id);
    }
    return vandor::to_heap(out.dump(-1, ' ', false, engine::Record::error_handler_t::replace));
}
