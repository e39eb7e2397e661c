#include "engine/platform/os_shell.hpp"

#include <emscripten/emscripten.h>

namespace engine::os::detail {
namespace {

// A new tab that cannot reach back into the game's page.
// The JavaScript in these blocks is not C++: clang-format leaves it as written.
// clang-format off
EM_JS(void, page_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// clang-format on

} // namespace

bool open_with_system(const std::string& url) {
    page_open_tab(url.c_str());
    return true;
}

} // namespace engine::os::detail
