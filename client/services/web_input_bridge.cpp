/*
 * Carries sign-in data between the game and script functions on the hosting page. The form
 * operations first ask is_web_mobile(), whose answer is worked out once and kept, then check that
 * the page has the function they need. show_auth_form() gives the page two callbacks that turn
 * submissions into signals, and hide_auth_form() takes them back. Error text travels inside
 * evaluated script, so it is escaped into a literal first; other values go as call arguments.
 */
#include "client/services/web_input_bridge.hpp"

#include "engine/platform/os.hpp"

#include <fmt/format.h>
#include <memory>

namespace vandor {
namespace {

// Strings come back without quotes, other values as their JSON text: the number 123 gives "123".
// The replace handler swaps invalid UTF-8 for a replacement character where the default one would
// throw.
std::string arg_text(const engine::Record& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "null";
    return v.dump(-1, ' ', false, engine::Record::error_handler_t::replace);
}

// An array or object counts as true even when empty, as it does in script.
bool truthy(const engine::Record& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return !v.is_null() && !v.is_discarded();
}

} // namespace

namespace {
std::unique_ptr<WebInputBridge> g_bridge;
}

WebInputBridge& web_input_bridge() {
    if (!g_bridge) g_bridge = std::make_unique<WebInputBridge>();
    return *g_bridge;
}

// Ends the bridge's life token, so callbacks the page still holds do nothing when called.
// References from web_input_bridge() dangle afterwards; the next call makes a bridge that asks the
// page anew.
void reset_web_input_bridge() { g_bridge.reset(); }

bool WebInputBridge::is_web_mobile() {
    // -1 means not asked yet, 0 no, 1 yes. A no is kept as well, so a page function that appears
    // later goes unnoticed by this bridge.
    if (_is_web_mobile_cache != -1) return _is_web_mobile_cache == 1;
    auto& page = engine::web_bridge();
    if (!engine::os::is_web() || !page.available()) {
        _is_web_mobile_cache = 0;
        return false;
    }
    bool yes = false;
    if (page.has_function("gdIsMobileWebForAuth")) {
        auto r = page.call("gdIsMobileWebForAuth", {});
        // A call that gives no result counts as no.
        yes = r && truthy(*r);
    }
    _is_web_mobile_cache = yes ? 1 : 0;
    return yes;
}

void WebInputBridge::show_auth_form(std::string_view mode) {
    if (!is_web_mobile()) return;
    // The page may keep the callbacks longer than this bridge lives, so they test the token before
    // they touch `this`.
    std::weak_ptr<void> alive = life_token();
    _login_cb = engine::make_web_callback([this, alive](const std::vector<engine::Record>& args) {
        // A call with too few arguments is dropped; extra ones are ignored.
        if (alive.expired() || args.size() < 2) return;
        login_submitted.emit(arg_text(args[0]), arg_text(args[1]));
    });
    _register_cb = engine::make_web_callback([this, alive](const std::vector<engine::Record>& args) {
        if (alive.expired() || args.size() < 3) return;
        register_submitted.emit(arg_text(args[0]), arg_text(args[1]), arg_text(args[2]));
    });
    auto& page = engine::web_bridge();
    if (!page.has_window()) return;
    // Set before the form is shown, so the page can find the callbacks by name as well as by
    // argument.
    page.set_property("gdLoginCb", _login_cb);
    page.set_property("gdRegisterCb", _register_cb);
    if (page.has_function("gdShowAuthForm"))
        page.call("gdShowAuthForm", { engine::Record(std::string(mode)), _login_cb, _register_cb });
}

void WebInputBridge::hide_auth_form() {
    if (!is_web_mobile()) return;
    auto& page = engine::web_bridge();
    // The form is closed first, while its callbacks still exist; then both the references here and
    // the page's properties go.
    if (page.has_function("gdHideAuthForm")) page.call("gdHideAuthForm", {});
    _login_cb.reset();
    _register_cb.reset();
    if (page.has_window()) {
        page.delete_property("gdLoginCb");
        page.delete_property("gdRegisterCb");
    }
}

void WebInputBridge::set_error(std::string_view msg) {
    if (!is_web_mobile()) return;
    auto& page = engine::web_bridge();
    if (!page.has_function("gdSetAuthError")) return;
    // The message becomes part of script source, so it must be a complete literal: a"b is sent as
    // "a\"b".
    page.eval("window.gdSetAuthError(" + js_string_literal(msg) + ");");
}

void WebInputBridge::set_submit_disabled(bool disabled) {
    if (!is_web_mobile()) return;
    auto& page = engine::web_bridge();
    if (page.has_function("gdSetAuthSubmitDisabled"))
        page.call("gdSetAuthSubmitDisabled", { engine::Record(disabled) });
}

// Works byte by byte. UTF-8 bytes from 0x80 up pass through unchanged, except the two three-byte
// separators handled below.
std::string WebInputBridge::js_string_literal(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\'':
            out += "\\'";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '<':
            out += "\\u003c";
            break; // never "</script>" in a page
        default:
            if (c < 0x20 || c == 0x7f) {
                out += fmt::format("\\u{:04x}", c);
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a line inside older script string literals.
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the separator's other two bytes; the loop's own step passes the first.
                i += 2;
            } else {
                out += char(c);
            }
        }
    }
    out += "\"";
    return out;
}

} // namespace vandor
