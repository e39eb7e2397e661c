#pragma once
// WebPageHooks: the game screen's hooks into the web page that hosts the web build: a save when
// the page is about to unload, and the highlight recorder a creator's character starts a little
// after entry. Outside a web page neither does anything.

#include "engine/core/record.hpp"
#include "engine/core/task.hpp"
#include "engine/platform/web_bridge.hpp"

#include <vector>

namespace engine {
class Node;
} // namespace engine

namespace vandor {

class GameSaver;

class WebPageHooks {
    friend struct GameProbe;

public:
    static constexpr double RECORDER_INIT_DELAY = 5.0;

    // `host`: the controller's node, which must be in the tree for a hook to act.
    WebPageHooks(engine::Node& host, GameSaver& saver)
        : _host(host)
        , _saver(saver) {}
    WebPageHooks(const WebPageHooks&) = delete;
    WebPageHooks& operator=(const WebPageHooks&) = delete;

    void _setup_web_close_handler();
    engine::Task _delayed_recorder_init();
    // The page lets go of the close handler.
    void release() { _web_close_cb.reset(); }

private:
    void _on_web_close(const std::vector<engine::Record>& args);

    engine::Node& _host;
    GameSaver& _saver;
    engine::WebCallbackRef _web_close_cb;
};

} // namespace vandor
