#pragma once
// How deeply a JSON text nests arrays and objects, found without parsing. The server
// drops frames nested past a small depth before anything copies or prints them, since
// copying and printing records recurse once per level.

#include <string_view>

namespace server {

constexpr int MAX_JSON_DEPTH = 32;

// The deepest nesting of [ and { outside strings (0 for a scalar).
int json_nesting_depth(std::string_view text);

} // namespace server
