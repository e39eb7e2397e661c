/*
 * Parsing is bounded before the root is checked, so ContentTable::read gets an object whose keys
 * it can walk.
 */
#include "common/content_table.hpp"

namespace vandor {

std::optional<engine::Record> parse_table_text(std::string_view text) {
    auto parsed = engine::parse_record_bounded(text, MAX_TABLE_DEPTH);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

} // namespace vandor
