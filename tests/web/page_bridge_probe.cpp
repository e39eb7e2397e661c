// The page bridge's browser side against a real page (page_bridge_probe.html): every operation
// of engine::WebBridge that the game relies on; done once the page's file storage has answered
// the sync asked through the bridge. Built only in the web build (see probe.hpp).
#include "engine/platform/web_bridge.hpp"
#include "tests/web/probe.hpp"

#include <memory>
#include <string>
#include <vector>

using engine::make_web_callback;
using engine::Record;
using engine::WebBridge;
using engine::WebCallbackRef;
using probe::check;

namespace {

std::string show(const std::optional<Record>& r) { return r ? r->dump() : "nothing"; }

struct Calls {
    std::vector<std::vector<Record>> seen;
    WebCallbackRef callback() {
        return make_web_callback([this](const std::vector<Record>& args) { seen.push_back(args); });
    }
};

Calls g_first, g_second, g_listener;
std::vector<WebCallbackRef> g_held; // what the page may still call
WebCallbackRef g_sync_done;         // held until the page answers

void probe_values(WebBridge& page) {
    check(page.available() && page.has_window(), "the page and its window are there");
    check(page.eval("1 + 2") == Record(3), "a statement's result: " + show(page.eval("1 + 2")));
    check(!page.eval("throw new Error('probe')"), "a statement that throws gives nothing");

    check(page.set_property("probeValue", Record { { "a", 1 }, { "b", "dois" } }), "set a value on window");
    check(page.eval("window.probeValue.b") == Record("dois"), "the page reads it");
    check(page.get_property("probeValue") == (Record { { "a", 1 }, { "b", "dois" } }),
          "and gives it back: " + show(page.get_property("probeValue")));
    check(!page.get_property("probeMissing"), "an undefined property is nothing");
    check(!page.get_property("probeEcho"), "a function is not data");
    page.delete_property("probeValue");
    check(!page.get_property("probeValue"), "a deleted property is gone");

    check(page.has_function("probeEcho"), "a page function");
    check(page.has_function("FS.syncfs"), "a function inside an object (FS.syncfs)");
    check(!page.has_function("probeMissing.deeper") && !page.has_function("probeEcho.nope"),
          "a missing or non-function path");
    const auto echoed = page.call("probeEcho", { Record("x"), Record(2), Record(nullptr) });
    check(echoed == (Record { "x", 2, nullptr }), "a call hands its arguments over: " + show(echoed));
    check(!page.call("probeMissing", {}), "a call of a missing function gives nothing");
    check(!page.call("probeThrows", {}), "a call of a function that throws gives nothing");

    page.eval("localStorage.setItem('probe_item', 'guardado')");
    check(page.local_storage_item("probe_item") == std::string("guardado"), "an item of local storage");
    check(!page.local_storage_item("probe_absent"), "a missing item is nothing");
}

void probe_callbacks(WebBridge& page) {
    WebCallbackRef first = g_first.callback();
    page.set_property("probeCb", first);
    page.eval("window.probeCb('a', 5, {k: true})");
    check(g_first.seen.size() == 1 &&
              g_first.seen[0] == std::vector<Record> { "a", 5, Record { { "k", true } } },
          "the page calls a callback with its arguments");
    WebCallbackRef second = g_second.callback();
    page.call("probeCallWith", { second, Record("z") });
    check(g_second.seen.size() == 1 && g_second.seen[0] == std::vector<Record> { "z" },
          "a callback passed as an argument");

    first.reset(); // the client lets go: the page can no longer reach it
    page.eval("window.probeCb('again')");
    check(g_first.seen.size() == 1, "a released callback does nothing");

    WebCallbackRef listener = g_listener.callback();
    page.add_event_listener("probe-event", listener);
    page.eval("window.dispatchEvent(new Event('probe-event'))");
    page.eval("window.dispatchEvent(new Event('probe-event'))");
    check(g_listener.seen.size() == 2, "a page event reaches its listener each time");
    g_held = { second, listener };
}

} // namespace

int main() {
    WebBridge& page = engine::web_bridge();
    probe_values(page);
    probe_callbacks(page);
    // As the game does when the page is left: write the file storage back, not waiting for it.
    g_sync_done = make_web_callback([](const std::vector<Record>& args) {
        check(args.size() == 1 && args[0].is_null(),
              "FS.syncfs through the bridge answered without an error");
        probe::done();
        g_sync_done.reset();
    });
    check(page.call("FS.syncfs", { Record(false), g_sync_done }).has_value(), "FS.syncfs through the bridge");
    return 0;
}
