#pragma once
// The server logs from several threads; these serialise the lines so that a sink
// (a test's log capture, for one) never sees two at once.

#include <string_view>

namespace server::slog {

void print(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);
void debug(std::string_view line);

} // namespace server::slog
