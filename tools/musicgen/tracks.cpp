#include "tools/musicgen/tracks.hpp"

#include <array>
#include <cstdint>

namespace musicgen {

namespace {

using I = Instrument;

// Deterministic choices for small variations.
struct Dice {
    uint64_t s;
    int roll(int n) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % uint64_t(n));
    }
};

struct Chord {
    int root;                 // MIDI
    std::array<int, 3> tones; // semitones above the root
};

} // namespace

Track surface_track() {
    // D major, 84 beats a minute, 32 bars of 4: about 91 s.
    Track t;
    t.name = "Where_the_River_Bends";
    const double beat = 60.0 / 84.0, bar = beat * 4;
    const int bars = 32;
    t.seconds = bars * bar;
    t.mix = Mix { float(beat * 0.75), 0.35f, 0.22f, 0.28f, 1.0f };
    const Chord D { 50, { 0, 4, 7 } }, Bm { 47, { 0, 3, 7 } }, G { 43, { 0, 4, 7 } }, A { 45, { 0, 4, 7 } },
        Fsm { 42, { 0, 3, 7 } }, Em { 40, { 0, 3, 7 } };
    const Chord prog[32] = { D,  Bm, G, A, D,  Fsm, G,  A, D, Bm, G, A, D, Fsm, G, A,
                             Em, G,  D, A, Em, G,   Bm, A, D, Bm, G, A, G, A,   D, D };
    // Melody in scale steps of D major (0 = D5), one entry per half beat; 99 rests, 98 holds.
    const int R = 99, H = 98;
    const int theme_a[32] = { 4,  H, 2, 1, 2, H, H, R, 1, H, 0, -1, 0, H, H, R,
                              -2, H, 0, 1, 2, H, 4, H, 3, H, 2, H,  1, H, H, R };
    const int theme_b[32] = { 4, H, 5, 4, 2, H, 1, 2, 0, H, H, R, 1, 2, 4, H,
                              5, H, 4, 2, 1, H, 2, H, 0, H, H, H, H, H, R, R };
    const int bridge[32] = { 1, H, 2, H, 4, H, 2, 1, 0, H, H, R, -1, 0, 1, H,
                             1, H, 2, H, 4, H, 6, H, 5, H, 4, H, 2,  H, H, R };
    const int major[7] = { 0, 2, 4, 5, 7, 9, 11 };
    auto degree = [&](int d) {
        int o = d >= 0 ? d / 7 : -((-d + 6) / 7);
        return 74 + o * 12 + major[((d % 7) + 7) % 7];
    };
    Dice dice { 7 };
    for (int b = 0; b < bars; ++b) {
        const Chord& c = prog[b];
        double t0 = b * bar;
        // Pad chord through the bar.
        for (int k = 0; k < 3; ++k)
            t.notes.push_back(
                { t0, bar * 0.95, c.root + 12 + c.tones[size_t(k)], 0.10f, I::PAD, -0.3f + 0.3f * k });
        // Harp arpeggio in eighths, rising then falling.
        const int pattern[8] = { 0, 1, 2, 3, 2, 1, 2, 1 };
        for (int e = 0; e < 8; ++e) {
            int p = pattern[e];
            int pitch = p == 3 ? c.root + 24 : c.root + 12 + c.tones[size_t(p)];
            if (b >= 8 && e == 7 && dice.roll(3) == 0) pitch += 12;
            t.notes.push_back({ t0 + e * beat / 2, beat * 0.5, pitch, 0.16f, I::HARP, 0.35f });
        }
        // Bass throughout, softer in the opening section so the loop's return is not a drop.
        float bass = b < 8 ? 0.2f : 0.28f;
        t.notes.push_back({ t0, beat * 1.8, c.root - 12, bass, I::BASS, 0.0f });
        t.notes.push_back(
            { t0 + beat * 2, beat * 1.8, c.root - 12 + c.tones[2], bass * 0.8f, I::BASS, 0.0f });
        // Soft shaker in the middle sections.
        if (b >= 4 && b < 28)
            for (int e = 0; e < 8; ++e)
                t.notes.push_back({ t0 + e * beat / 2, 0.05, 90, e % 2 ? 0.05f : 0.09f, I::SHAKER, 0.2f });
        // Flute melody: sections B and D carry the theme, C the bridge; A is the harp alone.
        const int* line = nullptr;
        int sec = b / 8, half = (b % 8) / 4;
        if (sec == 1)
            line = half ? theme_b : theme_a;
        else if (sec == 2)
            line = bridge;
        else if (sec == 3)
            line = half ? theme_b : theme_a;
        if (line) {
            int base = ((b % 4) < 2 ? 0 : 16) + (b % 2) * 8;
            for (int s = 0; s < 8; ++s) {
                int v = line[base + s];
                if (v == R || v == H) continue;
                int hold = 1;
                while (base + s + hold < 32 && line[base + s + hold] == H && s + hold < 8 + 8)
                    ++hold;
                double len = hold * beat / 2 * 0.95;
                float vel = sec == 3 ? 0.24f : 0.2f;
                t.notes.push_back(
                    { t0 + s * beat / 2, len, degree(v) - (sec == 2 ? 12 : 0), vel, I::FLUTE, -0.15f });
            }
        }
    }
    return t;
}

Track underground_track() {
    // A minor, 66 beats a minute, 24 bars of 4: about 87 s.
    Track t;
    t.name = "Echoes_of_the_Deep";
    const double beat = 60.0 / 66.0, bar = beat * 4;
    const int bars = 24;
    t.seconds = bars * bar;
    t.mix = Mix { float(beat * 1.5), 0.45f, 0.3f, 0.5f, 1.4f };
    const Chord Am { 45, { 0, 3, 7 } }, F { 41, { 0, 4, 7 } }, Dm { 38, { 0, 3, 7 } }, E { 40, { 0, 4, 7 } },
        C { 36, { 0, 4, 7 } }, G { 43, { 0, 4, 7 } };
    const Chord prog[24] = {
        Am, Am, F, F, Dm, Dm, E, E, Am, Am, F, F, Dm, Dm, E, E, F, G, Am, Am, Dm, F, E, E
    };
    (void)C;
    const int minor[7] = { 0, 2, 3, 5, 7, 8, 11 }; // harmonic minor for the E chord's lead tone
    Dice dice { 13 };
    // A drone on A under everything, restarted every 4 bars so it breathes.
    for (int b = 0; b < bars; b += 4) {
        t.notes.push_back({ b * bar, bar * 4 - 0.5, 33, 0.3f, I::DRONE, 0.0f });
        t.notes.push_back({ b * bar, bar * 4 - 0.5, 40, 0.12f, I::DRONE, 0.0f });
    }
    for (int b = 0; b < bars; ++b) {
        const Chord& c = prog[b];
        double t0 = b * bar;
        for (int k = 0; k < 3; ++k)
            t.notes.push_back(
                { t0, bar * 0.98, c.root + 12 + c.tones[size_t(k)], 0.09f, I::STRINGS, -0.4f + 0.4f * k });
        // Heartbeat pulse.
        t.notes.push_back({ t0, 0.3, 33, 0.35f, I::THUMP, 0.0f });
        t.notes.push_back({ t0 + beat * 0.6, 0.3, 33, 0.2f, I::THUMP, 0.0f });
        if (b % 2 == 1) t.notes.push_back({ t0 + beat * 2, 0.3, 33, 0.25f, I::THUMP, 0.0f });
        // Bass walks the root.
        t.notes.push_back({ t0, bar * 0.9, c.root - 12, 0.22f, I::BASS, 0.0f });
        // Sparse bells from the chord and the scale, answered by the echo.
        if (b >= 4) {
            int count = 2 + dice.roll(2);
            for (int k = 0; k < count; ++k) {
                int step = dice.roll(7);
                int pitch = 69 + minor[size_t(step)] + (dice.roll(4) == 0 ? 12 : 0);
                if (b % 8 >= 6 && step == 6) pitch = 68; // the leading tone over E
                double at = t0 + beat * (k * 1.5 + dice.roll(2) * 0.5);
                t.notes.push_back({ at, beat, pitch, 0.15f, I::BELL, dice.roll(2) ? 0.5f : -0.5f });
            }
        }
        // Water dripping somewhere in the dark.
        if (dice.roll(3) != 0) {
            double at = t0 + beat * (dice.roll(8) * 0.5);
            t.notes.push_back({ at, 0.1, 84 + dice.roll(8), 0.09f, I::DRIP, dice.roll(2) ? 0.7f : -0.7f });
        }
    }
    return t;
}

} // namespace musicgen
