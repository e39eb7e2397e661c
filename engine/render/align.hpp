#pragma once
// Text and content alignment, for world text (Label2D) and the interface's controls alike.
// Fill stretches where a control can (a box's children, justified lines); text that cannot
// fill sits as Left (or Top) does.

#include <cstdint>

namespace engine {

enum class HAlign : uint8_t { Left, Center, Right, Fill };
enum class VAlign : uint8_t { Top, Center, Bottom, Fill };

} // namespace engine
