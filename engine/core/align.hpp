#pragma once
// Horizontal and vertical alignment, shared by the interface's controls and the world's labels
// (which draw Fill as Left and Top).

#include <cstdint>

namespace engine {

enum class HAlign : uint8_t { Left, Center, Right, Fill };
enum class VAlign : uint8_t { Top, Center, Bottom, Fill };

} // namespace engine
