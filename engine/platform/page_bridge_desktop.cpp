/*
 * Gives each caller a new DesktopWebBridge as the platform's bridge.
 */
#include "engine/platform/web_bridge.hpp"

namespace engine {

std::shared_ptr<WebBridge> make_platform_web_bridge() { return std::make_shared<DesktopWebBridge>(); }

} // namespace engine
