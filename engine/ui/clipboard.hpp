#pragma once
// The system clipboard through SDL; without a video subsystem (tests, headless) an internal one.

#include <string>
#include <string_view>

namespace engine::clipboard {

void set_text(std::string_view text);
std::string text();

} // namespace engine::clipboard
