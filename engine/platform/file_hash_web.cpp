#include "engine/platform/file_hash.hpp"

namespace engine {

// The browser build links no digest library; see the header.
std::string sha256_file(const std::string&, size_t) { return {}; }

} // namespace engine
