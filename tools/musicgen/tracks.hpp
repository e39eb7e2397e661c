#pragma once
#include "tools/musicgen/synth.hpp"

#include <string>
#include <vector>

namespace musicgen {

struct Track {
    std::string name; // file name without extension
    std::vector<Note> notes;
    double seconds;
    Mix mix;
};

// The surface theme: a gentle pastoral loop.
Track surface_track();
// The underground theme: slow, dark and echoing.
Track underground_track();

} // namespace musicgen
