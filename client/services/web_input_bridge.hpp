#pragma once
// WebInputBridge: the hosting web page's own sign-in form (mobile browsers), as the login screen
// sees it. Outside a web build, or when the page does not ask for its form, every operation does
// nothing and the signals never fire.

#include "engine/core/lifetime.hpp"
#include "engine/core/signal.hpp"
#include "engine/platform/web_bridge.hpp"

#include <string>
#include <string_view>

namespace vandor {

class WebInputBridge : public engine::Lifetime {
public:
    bool is_web_mobile();
    void show_auth_form(std::string_view mode = "login");
    void hide_auth_form();
    void set_error(std::string_view msg);
    void set_submit_disabled(bool disabled);

    // A text as a script string literal: quotes, backslashes, control characters and the
    // line and paragraph separators escaped, so no text can end the literal early.
    static std::string js_string_literal(std::string_view text);

    engine::Signal<std::string, std::string> login_submitted;
    engine::Signal<std::string, std::string, std::string> register_submitted;

private:
    int _is_web_mobile_cache { -1 };
    engine::WebCallbackRef _login_cb;
    engine::WebCallbackRef _register_cb;
};

// The one bridge of the run (tests may reset it).
WebInputBridge& web_input_bridge();
void reset_web_input_bridge();

} // namespace vandor
