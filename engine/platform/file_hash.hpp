#pragma once
// Digests of files, for verifying what was downloaded.

#include <cstddef>
#include <string>

namespace engine {

// Lower-case hexadecimal SHA-256 of the file at an OS path, read `chunk` bytes at a time; empty
// when it cannot be read. The web build has no digest and always answers empty, so nothing is
// ever accepted there on the strength of a digest (content packs download only on Android).
std::string sha256_file(const std::string& os_path, size_t chunk = size_t(1) << 20);

} // namespace engine
