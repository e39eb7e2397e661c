/*
 * Takes the desktop folder from the environment, and leaves the change notice empty because
 * nothing waits to be flushed.
 */
#include "engine/platform/user_storage.hpp"

#include <cstdlib>
#include <filesystem>

namespace engine::user_storage {

std::string default_dir() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // An empty or relative value falls through to HOME, then to /tmp.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
    }
    return (base / "vandor").string();
}

// Writes go straight to disk (files.cpp syncs each one).
void changed() {}

} // namespace engine::user_storage
