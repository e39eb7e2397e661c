#pragma once
// The bridge to the script of a hosting web page (the web build: page_bridge_web.cpp). The
// desktop build has none: its bridge answers available() false and does nothing. Tests install
// a FakeWebBridge and play the page's part.
//
// Callbacks handed to the page are shared objects: the page holds them only weakly, so once the
// client drops its last reference the page can no longer call them.

#include "engine/core/record.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class WebCallback {
public:
    using Fn = std::function<void(const std::vector<Record>& args)>;
    explicit WebCallback(Fn fn)
        : _fn(std::move(fn)) {}
    void invoke(const std::vector<Record>& args) const {
        if (_fn) _fn(args);
    }

private:
    Fn _fn;
};
using WebCallbackRef = std::shared_ptr<WebCallback>;

inline WebCallbackRef make_web_callback(WebCallback::Fn fn) {
    return std::make_shared<WebCallback>(std::move(fn));
}

// A value passed to the page: plain data or a callback.
using WebValue = std::variant<Record, WebCallbackRef>;

class WebBridge {
public:
    virtual ~WebBridge() = default;

    // Whether a page's script can be reached at all.
    virtual bool available() const = 0;
    // Runs a statement in the page; its result, or nullopt when it could not run.
    virtual std::optional<Record> eval(std::string_view statement) = 0;

    // The page's `window` object.
    virtual bool has_window() const = 0;
    // window[name] as data; nullopt when undefined (or a function, or unreachable).
    virtual std::optional<Record> get_property(std::string_view name) const = 0;
    virtual bool set_property(std::string_view name, const WebValue& value) = 0;
    virtual void delete_property(std::string_view name) = 0;
    // Whether window[name] is a function; a dotted name ("FS.syncfs") reaches into objects.
    virtual bool has_function(std::string_view name) const = 0;
    // Calls window[name](args...); the result, or nullopt when there is no such function.
    virtual std::optional<Record> call(std::string_view name, const std::vector<WebValue>& args) = 0;

    // Calls the callback whenever the page raises the event (for example "beforeunload").
    virtual void add_event_listener(std::string_view event, const WebCallbackRef& callback) = 0;

    // An item of the page's local storage; nullopt when missing.
    virtual std::optional<std::string> local_storage_item(std::string_view key) const = 0;
};

// The desktop's: no page.
class DesktopWebBridge final : public WebBridge {
public:
    bool available() const override { return false; }
    std::optional<Record> eval(std::string_view) override { return std::nullopt; }
    bool has_window() const override { return false; }
    std::optional<Record> get_property(std::string_view) const override { return std::nullopt; }
    bool set_property(std::string_view, const WebValue&) override { return false; }
    void delete_property(std::string_view) override {}
    bool has_function(std::string_view) const override { return false; }
    std::optional<Record> call(std::string_view, const std::vector<WebValue>&) override {
        return std::nullopt;
    }
    void add_event_listener(std::string_view, const WebCallbackRef&) override {}
    std::optional<std::string> local_storage_item(std::string_view) const override { return std::nullopt; }
};

// A scripted page for tests: page functions are C++ lambdas, every statement and call is recorded,
// and the test calls back into the client through the callbacks it set on `window`.
class FakeWebBridge final : public WebBridge {
public:
    using PageFunction = std::function<Record(const std::vector<WebValue>& args)>;
    // A recorded call. Callback arguments show as "[callback]" in args and are kept weakly, so
    // the record does not keep them alive.
    struct Call {
        std::string name;
        std::vector<Record> args;
        std::vector<std::weak_ptr<WebCallback>> callbacks;
    };

    bool available() const override { return page_available; }
    std::optional<Record> eval(std::string_view statement) override;
    bool has_window() const override { return page_available && window_reachable; }
    std::optional<Record> get_property(std::string_view name) const override;
    bool set_property(std::string_view name, const WebValue& value) override;
    void delete_property(std::string_view name) override;
    bool has_function(std::string_view name) const override;
    std::optional<Record> call(std::string_view name, const std::vector<WebValue>& args) override;
    void add_event_listener(std::string_view event, const WebCallbackRef& callback) override;
    std::optional<std::string> local_storage_item(std::string_view key) const override;

    // --- the test's side ---
    bool page_available { true };
    bool window_reachable { true };
    std::map<std::string, Record, std::less<>> window_data;
    std::map<std::string, PageFunction, std::less<>> page_functions; // keys may be dotted
    std::map<std::string, std::string, std::less<>> local_storage;
    // What eval answers for a statement (null when not listed).
    std::function<std::optional<Record>(std::string_view)> eval_handler;

    std::vector<std::string> evaluated;
    std::vector<Call> calls;

    // The callback the client set on window[name], while the client still holds it.
    WebCallbackRef window_callback(std::string_view name) const;
    // Calls window[name] as the page would; false when no live callback is there.
    bool invoke_window_callback(std::string_view name, const std::vector<Record>& args) const;
    // Raises a page event; the number of live listeners called.
    int raise_event(std::string_view event, const std::vector<Record>& args = {}) const;
    int calls_to(std::string_view name) const;
    const Call* last_call(std::string_view name) const;

private:
    std::map<std::string, std::weak_ptr<WebCallback>, std::less<>> _window_callbacks;
    std::multimap<std::string, std::weak_ptr<WebCallback>, std::less<>> _listeners;
};

// The bridge in use: the platform's own unless a test installed another. Passing nullptr
// restores the platform's.
WebBridge& web_bridge();
void set_web_bridge(std::shared_ptr<WebBridge> bridge);
// The platform's own bridge: the page's in the web build, the desktop's elsewhere.
std::shared_ptr<WebBridge> make_platform_web_bridge();

} // namespace engine
