/*
 * Holds the one bridge the program uses and plays a web page for tests. web_bridge() and
 * set_web_bridge() share a single slot that starts with the platform's own bridge. The fake first
 * checks whether its page or window can be reached, then answers from maps the test fills, and
 * logs statements and calls for the test to inspect. Callbacks travel the other way: the client
 * sets them as window properties or listeners, and the test fires them while the client still owns
 * them.
 */
#include "engine/platform/web_bridge.hpp"

namespace engine {
namespace {

FakeWebBridge::Call record_call(std::string_view name, const std::vector<WebValue>& args) {
    FakeWebBridge::Call c { std::string(name), {}, {} };
    for (const auto& a : args) {
        if (const auto* cb = std::get_if<WebCallbackRef>(&a)) {
            c.args.push_back("[callback]");
            c.callbacks.push_back(*cb);
        } else {
            c.args.push_back(std::get<Record>(a));
        }
    }
    return c;
}

std::shared_ptr<WebBridge>& current() {
    static std::shared_ptr<WebBridge> bridge = make_platform_web_bridge();
    return bridge;
}

} // namespace

WebBridge& web_bridge() { return *current(); }

// The old bridge is released here unless someone else owns it, so a reference from web_bridge()
// must not be kept across this call.
void set_web_bridge(std::shared_ptr<WebBridge> bridge) {
    current() = bridge ? std::move(bridge) : make_platform_web_bridge();
}

std::optional<Record> FakeWebBridge::eval(std::string_view statement) {
    if (!page_available) return std::nullopt;
    evaluated.emplace_back(statement);
    if (eval_handler) return eval_handler(statement);
    return Record(nullptr);
}

std::optional<Record> FakeWebBridge::get_property(std::string_view name) const {
    if (!has_window()) return std::nullopt;
    auto it = window_data.find(name);
    if (it == window_data.end()) return std::nullopt;
    return it->second;
}

bool FakeWebBridge::set_property(std::string_view name, const WebValue& value) {
    if (!has_window()) return false;
    const std::string key(name);
    // A name holds data or a callback, not both. Clearing the two maps first means that a callback
    // set over old data hides that data from get_property.
    window_data.erase(key);
    _window_callbacks.erase(key);
    if (const auto* cb = std::get_if<WebCallbackRef>(&value))
        _window_callbacks[key] = *cb;
    else
        window_data[key] = std::get<Record>(value);
    return true;
}

void FakeWebBridge::delete_property(std::string_view name) {
    if (!has_window()) return;
    const std::string key(name);
    window_data.erase(key);
    _window_callbacks.erase(key);
}

bool FakeWebBridge::has_function(std::string_view name) const {
    if (!has_window()) return false;
    return page_functions.contains(name) || window_callback(name) != nullptr;
}

std::optional<Record> FakeWebBridge::call(std::string_view name, const std::vector<WebValue>& args) {
    if (!has_window()) return std::nullopt;
    // A live client callback wins over a page function of the same name; an expired one falls
    // through to page_functions.
    if (auto cb = window_callback(name)) {
        calls.push_back(record_call(name, args));
        const std::vector<Record> plain = calls.back().args; // the callback may call again
        cb->invoke(plain);
        return Record(nullptr);
    }
    auto it = page_functions.find(name);
    // An unknown name leaves no entry in calls.
    if (it == page_functions.end()) return std::nullopt;
    calls.push_back(record_call(name, args));
    // Copy: the function may change the page's functions.
    PageFunction fn = it->second;
    return fn ? fn(args) : Record(nullptr);
}

void FakeWebBridge::add_event_listener(std::string_view event, const WebCallbackRef& callback) {
    if (!has_window() || !callback) return;
    _listeners.emplace(std::string(event), callback);
}

std::optional<std::string> FakeWebBridge::local_storage_item(std::string_view key) const {
    if (!page_available) return std::nullopt;
    auto it = local_storage.find(key);
    if (it == local_storage.end()) return std::nullopt;
    return it->second;
}

WebCallbackRef FakeWebBridge::window_callback(std::string_view name) const {
    auto it = _window_callbacks.find(name);
    return it == _window_callbacks.end() ? nullptr : it->second.lock();
}

bool FakeWebBridge::invoke_window_callback(std::string_view name, const std::vector<Record>& args) const {
    auto cb = window_callback(name);
    if (!cb) return false;
    cb->invoke(args);
    return true;
}

int FakeWebBridge::raise_event(std::string_view event, const std::vector<Record>& args) const {
    // Strong references are gathered before the first call, so a listener added during the event
    // waits for the next one, and one whose owner lets go midway still runs.
    std::vector<WebCallbackRef> live;
    auto [from, to] = _listeners.equal_range(event);
    for (auto it = from; it != to; ++it)
        if (auto cb = it->second.lock()) live.push_back(std::move(cb));
    for (const auto& cb : live)
        cb->invoke(args);
    return int(live.size());
}

int FakeWebBridge::calls_to(std::string_view name) const {
    int n = 0;
    for (const auto& c : calls)
        if (c.name == name) ++n;
    return n;
}

// Points into calls, so the next recorded call may invalidate it.
const FakeWebBridge::Call* FakeWebBridge::last_call(std::string_view name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

} // namespace engine
