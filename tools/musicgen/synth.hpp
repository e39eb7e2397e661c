#pragma once
// A small synthesiser: notes played by a few instruments into a stereo buffer, then an echo and a
// room reverb. Everything is computed from the notes alone, so the same score gives the same samples.
#include <cstdint>
#include <vector>

namespace musicgen {

constexpr int RATE = 44100;

enum class Instrument { HARP, PAD, FLUTE, BASS, BELL, DRONE, SHAKER, THUMP, DRIP, STRINGS };

struct Note {
    double start;   // seconds
    double length;  // seconds
    int pitch;      // MIDI note number
    float velocity; // 0 .. 1
    Instrument instrument;
    float pan { 0.0f }; // -1 left .. 1 right
};

struct Mix {
    float echo_seconds { 0.5f };
    float echo_feedback { 0.3f };
    float echo_level { 0.25f };
    float reverb_level { 0.3f };
    float reverb_size { 1.0f };
};

// Renders the notes as one loop of `seconds`: sound that rings past the end continues at the start,
// so the loop joins without a click or a gap.
std::vector<float> render_loop(const std::vector<Note>& notes, double seconds, const Mix& mix);

} // namespace musicgen
