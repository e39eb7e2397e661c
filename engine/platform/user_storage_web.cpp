#include "engine/platform/user_storage.hpp"

#include <emscripten/emscripten.h>

namespace engine::user_storage {
namespace {

// The JavaScript in these blocks is not C++: clang-format leaves it as written.
// clang-format off
EM_JS(void, page_user_storage_changed, (), {
    if (Module["vandorUserStorage"]) Module["vandorUserStorage"].changed();
});
// clang-format on

} // namespace

// The mount point of user_storage_web.js.
std::string default_dir() { return "/user"; }

void changed() { page_user_storage_changed(); }

} // namespace engine::user_storage
