#pragma once
// Compares a rendered frame with a reference picture kept under tests/fixtures/screens/.
//
// Two pictures match when every pixel is within a rounding step of the reference, except a few
// on edges (where the reference itself changes sharply within a pixel's reach): those are the
// anti-aliasing of edges drawn in another order or split in other pieces. A shape moved by a
// pixel, a missing or extra glyph or a colour change fails. On a mismatch the frame and a map of
// the differing pixels are written to build/artifacts/ for a person to look at.
//
// VANDOR_RECORD_SCREENS=1 writes the frames as the new references instead (then look at them).

#include "engine/render/texture.hpp"

#include <string>

namespace testkit {

struct ScreenDiff {
    bool matches { false };
    std::string report; // what differs, for the failure message
    int off_edge { 0 }; // pixels beyond rounding where the reference is flat
    int on_edge { 0 };  // pixels beyond rounding on an edge
};

// `name` is the fixture's file name, e.g. "world_nameplates.png".
ScreenDiff compare_to_reference(const engine::Image& frame, const std::string& name);

} // namespace testkit
