#pragma once
// Parsing of outside JSON (server frames, the settings file) with a bound on nesting: a record
// nested thousands deep parses fine, but copying, comparing or printing it recurses once per
// level and would run off the stack.

#include "engine/core/record.hpp"

#include <optional>
#include <string_view>

namespace vandor {

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not
// count). Stops counting, and answers max_depth + 1, as soon as the text passes max_depth.
int json_depth(std::string_view text, int max_depth);

// parse_record, refusing a text nested deeper than max_depth; never throws.
std::optional<engine::Record> parse_bounded(std::string_view text, int max_depth);

} // namespace vandor
