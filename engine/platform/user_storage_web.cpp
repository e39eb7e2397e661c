#include "engine/platform/user_storage.hpp"

#include <emscripten/emscripten.h>

namespace engine::user_storage {
namespace {

EM_JS(void, page_user_storage_changed, (), {
    if (Module["vandorUserStorage"]) Module["vandorUserStorage"].changed();
});

} // namespace

// The mount point of user_storage_web.js.
std::string default_dir() { return "/user"; }

void changed() { page_user_storage_changed(); }

} // namespace engine::user_storage
