#pragma once
// Writes a plain (stored, uncompressed) zip archive, enough to make content packs in tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testzip {

using Entries = std::vector<std::pair<std::string, std::string>>; // archive path, contents

// True when the archive was written to os_path.
bool write_zip(const std::string& os_path, const Entries& entries);

} // namespace testzip
