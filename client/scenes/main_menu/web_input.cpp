/*
 * Holds one WebInputBridge, built on first use; a reference from web_input() is valid only until
 * reset_web_input_for_tests() destroys that bridge.
 */
#include "client/scenes/main_menu/web_input.hpp"

#include "client/services/web_input_bridge.hpp"

#include <memory>

namespace vandor {
namespace {

std::unique_ptr<WebInputBridge>& instance() {
    static std::unique_ptr<WebInputBridge> bridge;
    return bridge;
}

} // namespace

WebInputBridge& web_input() {
    auto& b = instance();
    if (!b) b = std::make_unique<WebInputBridge>();
    return *b;
}

void reset_web_input_for_tests() { instance().reset(); }

} // namespace vandor
