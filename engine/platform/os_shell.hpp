#pragma once
// The platform's side of os::shell_open: hands an address that passed the checks to the
// system's handler (the desktop's opener, or a new browser tab in the web build).

#include <string>

namespace engine::os::detail {

bool open_with_system(const std::string& url);

} // namespace engine::os::detail
