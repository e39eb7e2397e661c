/*
 * Measures how deeply a JSON text nests in one pass without recursion, so that text nested too
 * deeply is refused before the parser sees it. The scan only counts brackets; whether the JSON is
 * valid is left to the parser.
 */
#include "client/services/bounded_json.hpp"

namespace vandor {

int json_depth(std::string_view text, int max_depth) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // An escaped quote does not end the string, and brackets inside strings are not
            // counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                // Stops at the first bracket past the limit: "[[[1]]]" with a limit of 2 returns 3
                // at the third one.
                if (deepest > max_depth) return max_depth + 1;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<engine::Record> parse_bounded(std::string_view text, int max_depth) {
    if (json_depth(text, max_depth) > max_depth) return std::nullopt;
    return engine::parse_record(text);
}

} // namespace vandor
