// The web build's WebBridge: the hosting page's `window`. Values cross as JSON text; a callback
// crosses as a small page function that calls back in by number (page_bridge_web.js). The page
// holds only that number: once the client drops its last reference to the callback, a call from
// the page finds nothing and does nothing.

#include "engine/core/log.hpp"
#include "engine/platform/web_bridge.hpp"

#include <cstdlib>
#include <emscripten/emscripten.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// Arguments and results from the page are the page's data; a runaway nesting is not parsed.
constexpr int MAX_DEPTH = 32;

// JSON text that page_bridge_web.js wrote into the heap; the caller frees it.
struct PageText {
    explicit PageText(char* p)
        : ptr(p) {}
    ~PageText() { std::free(ptr); }
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;
    char* ptr;
};

// The JavaScript in these blocks is not C++: clang-format leaves it as written.
// clang-format off
EM_JS(int, page_has_window, (), { return typeof window === "object" && window !== null ? 1 : 0; });
EM_JS(char*, page_eval, (const char* statement), {
    return Module["vandorPage"].evaluate(UTF8ToString(statement));
});
EM_JS(char*, page_get, (const char* name), { return Module["vandorPage"].get(UTF8ToString(name)); });
EM_JS(int, page_set, (const char* name, const char* value), {
    return Module["vandorPage"].set(UTF8ToString(name), UTF8ToString(value));
});
EM_JS(void, page_delete, (const char* name), { Module["vandorPage"].remove(UTF8ToString(name)); });
EM_JS(int, page_has_function, (const char* name), {
    return Module["vandorPage"].hasFunction(UTF8ToString(name));
});
EM_JS(char*, page_call, (const char* name, const char* args), {
    return Module["vandorPage"].call(UTF8ToString(name), UTF8ToString(args));
});
EM_JS(void, page_listen, (const char* event, int id), {
    Module["vandorPage"].listen(UTF8ToString(event), id);
});
EM_JS(char*, page_storage_item, (const char* key), {
    return Module["vandorPage"].storageItem(UTF8ToString(key));
});
EM_JS(void, page_forget, (int id), { Module["vandorPage"].forget(id); });
// clang-format on

// Callbacks handed to the page, by number. Weak: the client owns them.
struct Registered {
    int id;
    std::weak_ptr<WebCallback> callback;
};

std::vector<Registered>& registry() {
    static std::vector<Registered> all;
    return all;
}

int register_callback(const WebCallbackRef& cb) {
    auto& all = registry();
    static int next_id = 0;
    int found = 0;
    for (auto it = all.begin(); it != all.end();) {
        auto live = it->callback.lock();
        if (!live) {
            page_forget(it->id);
            it = all.erase(it);
            continue;
        }
        if (live == cb) found = it->id;
        ++it;
    }
    if (found) return found;
    all.push_back({ ++next_id, cb });
    return next_id;
}

WebCallbackRef find_callback(int id) {
    for (const auto& r : registry())
        if (r.id == id) return r.callback.lock();
    return nullptr;
}

// {"v": data} or {"cb": number}, as page_bridge_web.js reads values.
Record wire_value(const WebValue& value) {
    Record out = Record::object();
    if (const auto* cb = std::get_if<WebCallbackRef>(&value)) {
        if (*cb)
            out["cb"] = register_callback(*cb);
        else
            out["v"] = nullptr;
    } else {
        out["v"] = std::get<Record>(value);
    }
    return out;
}

std::string dump(const Record& r) { return r.dump(-1, ' ', false, Record::error_handler_t::replace); }

std::optional<Record> parse(const PageText& text) {
    if (!text.ptr) return std::nullopt;
    return parse_record_bounded(text.ptr, MAX_DEPTH);
}

// {"r": result} or {"e": message}.
std::optional<Record> outcome(const PageText& text, std::string_view what) {
    std::optional<Record> env = parse(text);
    if (!env || !env->is_object()) return std::nullopt;
    if (auto e = env->find("e"); e != env->end()) {
        log::warn("page: " + std::string(what) +
                  " failed: " + (e->is_string() ? e->get<std::string>() : dump(*e)));
        return std::nullopt;
    }
    auto r = env->find("r");
    return r == env->end() ? Record(nullptr) : *r;
}

class PageWebBridge final : public WebBridge {
public:
    bool available() const override { return page_has_window() != 0; }

    std::optional<Record> eval(std::string_view statement) override {
        if (!available()) return std::nullopt;
        const std::string s(statement);
        PageText text(page_eval(s.c_str()));
        return outcome(text, "a statement");
    }

    bool has_window() const override { return available(); }

    std::optional<Record> get_property(std::string_view name) const override {
        if (!has_window()) return std::nullopt;
        const std::string n(name);
        PageText text(page_get(n.c_str()));
        return parse(text);
    }

    bool set_property(std::string_view name, const WebValue& value) override {
        if (!has_window()) return false;
        const std::string n(name);
        return page_set(n.c_str(), dump(wire_value(value)).c_str()) != 0;
    }

    void delete_property(std::string_view name) override {
        if (!has_window()) return;
        const std::string n(name);
        page_delete(n.c_str());
    }

    bool has_function(std::string_view name) const override {
        if (!has_window()) return false;
        const std::string n(name);
        return page_has_function(n.c_str()) != 0;
    }

    std::optional<Record> call(std::string_view name, const std::vector<WebValue>& args) override {
        if (!has_window()) return std::nullopt;
        Record wire = Record::array();
        for (const auto& a : args)
            wire.push_back(wire_value(a));
        const std::string n(name);
        PageText text(page_call(n.c_str(), dump(wire).c_str()));
        return outcome(text, "window." + n);
    }

    void add_event_listener(std::string_view event, const WebCallbackRef& callback) override {
        if (!has_window() || !callback) return;
        const std::string e(event);
        page_listen(e.c_str(), register_callback(callback));
    }

    std::optional<std::string> local_storage_item(std::string_view key) const override {
        if (!available()) return std::nullopt;
        const std::string k(key);
        PageText text(page_storage_item(k.c_str()));
        if (!text.ptr) return std::nullopt;
        return std::string(text.ptr);
    }
};

} // namespace

std::shared_ptr<WebBridge> make_platform_web_bridge() { return std::make_shared<PageWebBridge>(); }

} // namespace engine

// The page calls a callback: its number and its arguments as a JSON list.
extern "C" EMSCRIPTEN_KEEPALIVE void vandor_page_callback(int id, const char* args_json) {
    engine::WebCallbackRef cb = engine::find_callback(id);
    if (!cb) return;
    std::vector<engine::Record> args;
    if (args_json) {
        if (auto parsed = engine::parse_record_bounded(args_json, engine::MAX_DEPTH);
            parsed && parsed->is_array())
            args.assign(parsed->begin(), parsed->end());
    }
    cb->invoke(args);
}
