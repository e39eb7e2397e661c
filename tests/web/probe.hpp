#pragma once
// The browser test's probes (programs of the web build that check one engine side against the
// real browser): each check is one console line, "probe: ok ..." or "probe: FAIL ...", and the
// probe ends with "probe: done N failed", which tests/web/web_test.mjs waits for.

#include "engine/core/log.hpp"

#include <fmt/format.h>
#include <string>

namespace probe {

inline int& failures() {
    static int n = 0;
    return n;
}

inline void check(bool ok, const std::string& what) {
    if (!ok) ++failures();
    engine::log::print(fmt::format("probe: {} {}", ok ? "ok" : "FAIL", what));
}

inline void done() { engine::log::print(fmt::format("probe: done {} failed", failures())); }

} // namespace probe
