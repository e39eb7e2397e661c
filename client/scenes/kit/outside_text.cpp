#include "client/scenes/kit/outside_text.hpp"

#include "engine/core/utf8.hpp"

namespace vandor {

std::string shown_name(std::string_view raw, size_t max_chars) {
    // Cut first so a huge name costs nothing to clean; a cut half-sequence is cleaned as well.
    std::string clean = engine::utf8::sanitize(engine::utf8::first(raw, max_chars * 2), false);
    return std::string(engine::utf8::first(clean, max_chars));
}

} // namespace vandor
