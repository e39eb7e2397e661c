#pragma once
// How a polyline's bends and ends are drawn. Round: a round joint at every bend and a round cap at
// both ends. Flat: mitred bends (bevelled where a bend is too sharp for the mitre) and ends cut
// square at the end points; a polyline whose last point is its first closes on itself.

#include <cstdint>

namespace engine {

enum class LineStyle : uint8_t { Round, Flat };

} // namespace engine
