#pragma once
// Names that come from the server (party members, inviters, game masters' players) as the
// interface shows them: plain text without control characters or broken UTF-8, cut to a bounded
// length so that a long name cannot stretch a card or a map.

#include <cstddef>
#include <string>
#include <string_view>

namespace vandor {

constexpr size_t MAX_SHOWN_NAME = 24; // code points

std::string shown_name(std::string_view raw, size_t max_chars = MAX_SHOWN_NAME);

} // namespace vandor
