#pragma once
#include <string>
#include <vector>

namespace musicgen {

// Encodes interleaved stereo samples (-1 .. 1) at RATE as Ogg Vorbis of about `kbps` (VBR quality).
bool write_ogg(const std::string& path, const std::vector<float>& stereo, float quality,
               const std::string& title);

} // namespace musicgen
