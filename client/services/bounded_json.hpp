#pragma once
// Kept for the login screen's include while it moves to the engine's bounded parse.
#include "engine/core/record.hpp"

namespace vandor {
using engine::json_depth;
inline std::optional<engine::Record> parse_bounded(std::string_view text, int max_depth) {
    return engine::parse_record_bounded(text, max_depth);
}
} // namespace vandor
