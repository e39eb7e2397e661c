#pragma once
// Where user:// lives and how its changes are kept. On the desktop it is a folder of the user's
// data directory, and a write is on disk when it returns. In the web build it is the page's
// browser storage (IndexedDB), mounted and read in before main() starts (user_storage_web.js)
// and brought up to date shortly after every change; files.cpp reports each change here.

#include <string>

namespace engine::user_storage {

// The folder user:// uses when none is given.
std::string default_dir();

// Something under user:// was written, renamed or removed.
void changed();

} // namespace engine::user_storage
