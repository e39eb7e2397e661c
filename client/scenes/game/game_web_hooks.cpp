// The hooks into the hosting web page (game_web_hooks.hpp).
#include "client/scenes/game/game_web_hooks.hpp"

#include "client/scenes/game/game_saver.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/platform/os.hpp"

#include <optional>
#include <string>

namespace vandor {

using engine::Record;

void WebPageHooks::_setup_web_close_handler() {
    engine::WebBridge& page = engine::web_bridge();
    if (!page.available() || !page.has_window()) return;
    engine::NodeRef<engine::Node> host(&_host);
    // The page holds the callback weakly: it serves this controller only while it lives (and
    // with it these hooks).
    _web_close_cb = engine::make_web_callback([host, this](const std::vector<Record>& args) {
        if (engine::Node* h = host.get(); h && h->is_inside_tree()) _on_web_close(args);
    });
    page.add_event_listener("beforeunload", _web_close_cb);
}

void WebPageHooks::_on_web_close(const std::vector<Record>&) {
    if (!_host.is_inside_tree()) return;
    _saver._auto_save();
    // The page may unload right after this handler: the save must leave now, not next frame.
    net().flush();
    engine::WebBridge& page = engine::web_bridge();
    if (page.has_function("FS.syncfs"))
        page.call("FS.syncfs",
                  { Record(false), engine::make_web_callback([](const std::vector<Record>&) {}) });
}

engine::Task WebPageHooks::_delayed_recorder_init() {
    co_await engine::seconds(RECORDER_INIT_DELAY);
    engine::WebBridge& page = engine::web_bridge();
    if (!engine::os::is_web() || !page.available()) co_return;
    bool result = false;
    if (page.has_function("gdRecorderInit")) {
        std::optional<Record> r = page.call("gdRecorderInit", {});
        if (r) {
            if (r->is_boolean())
                result = r->get<bool>();
            else if (r->is_number())
                result = r->get<double>() != 0;
            else if (r->is_string())
                result = !r->get<std::string>().empty();
            else
                result = !r->is_null();
        }
    }
    engine::log::print(std::string("[recorder] delayed init result: ") + (result ? "true" : "false"));
}

} // namespace vandor
