/*
 * Turns a list of notes into one seamless stereo loop. Each note is sampled on its own by a
 * function of time since its start, then panned and added to a dry buffer covering two passes of
 * the loop. Echo and reverb run over both passes in a single sweep, so their delay lines are
 * already full when the second pass begins. Only that second pass is kept, and it is levelled
 * last. The note and noise functions hold no state between samples; only the delay lines do.
 */
#include "tools/musicgen/synth.hpp"

#include <algorithm>
#include <cmath>

namespace musicgen {

namespace {
constexpr double TAU = 6.283185307179586;

// Equal temperament around 69 = 440 Hz: twelve steps up, 81, gives 880 Hz.
double freq(int pitch) { return 440.0 * std::pow(2.0, (pitch - 69) / 12.0); }

// Noise from a counter, so percussion repeats exactly.
float noise(uint64_t n) {
    n += 0x9E3779B97F4A7C15ull;
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
    n ^= n >> 31;
    // The top 53 bits fill a double's precision as a fraction from 0 to 1, which is then stretched
    // to -1 .. 1.
    return float(double(n >> 11) / double(1ull << 53) * 2.0 - 1.0);
}

// How long each instrument keeps sounding after its note ends.
double release_of(Instrument i) {
    // For instruments with a release fade, these times must match the fade lengths in voice():
    // render_loop stops a note at length plus this value, so a shorter time here would cut the
    // fade off with a click.
    switch (i) {
    case Instrument::HARP:
        return 2.5;
    case Instrument::PAD:
        return 1.8;
    case Instrument::STRINGS:
        return 1.2;
    case Instrument::FLUTE:
        return 0.25;
    case Instrument::BASS:
        return 0.3;
    case Instrument::BELL:
        return 4.0;
    case Instrument::DRONE:
        return 2.0;
    case Instrument::SHAKER:
        return 0.1;
    case Instrument::THUMP:
        return 0.5;
    case Instrument::DRIP:
        return 0.6;
    }
    return 0.5;
}

// One sample of an instrument at time t after the note's start.
float voice(const Note& n, double f, double t) {
    double len = n.length;
    // Attack, decay, sustain level and release, with times in seconds. Release multiplies whatever
    // the envelope has reached, so a note ending during its attack fades without a jump. A flute
    // note of 0.5 s at t = 0.625 is at 0.8 * (1 - 0.125 / 0.25) = 0.4.
    auto adsr = [&](double a, double d, double s, double r) {
        double env;
        if (t < a)
            env = t / a;
        else if (t < a + d)
            env = 1.0 - (1.0 - s) * (t - a) / d;
        else
            env = s;
        if (t > len) env *= std::max(0.0, 1.0 - (t - len) / r);
        return env;
    };
    switch (n.instrument) {
    case Instrument::HARP: {
        // The 4 ms ramp avoids a click at the start, where the decay alone would begin at full
        // level.
        double env = std::exp(-t * 2.2) * std::min(1.0, t / 0.004);
        if (t > len) env *= std::max(0.0, 1.0 - (t - len) / 2.5);
        double ph = TAU * f * t;
        return float(env * (std::sin(ph) + 0.35 * std::sin(2 * ph) * std::exp(-t * 4) +
                            0.12 * std::sin(3 * ph) * std::exp(-t * 7)));
    }
    case Instrument::PAD:
    case Instrument::STRINGS: {
        bool strings = n.instrument == Instrument::STRINGS;
        double env = strings ? adsr(0.35, 0.5, 0.8, 1.2) : adsr(0.9, 1.0, 0.75, 1.8);
        double s = 0;
        // Three copies detuned by 0.35 % beat slowly against each other; at 440 Hz they run at
        // about 438.5, 440 and 441.5. The phase offset k keeps them from starting aligned.
        for (int k = -1; k <= 1; ++k) {
            double ff = f * (1.0 + k * 0.0035);
            double ph = TAU * ff * t + k;
            // Soft saw: a few harmonics with falling weight.
            s += std::sin(ph) + 0.4 * std::sin(2 * ph) + 0.18 * std::sin(3 * ph) +
                 (strings ? 0.1 * std::sin(4 * ph) : 0.0);
        }
        return float(env * s / 4.0);
    }
    case Instrument::FLUTE: {
        double env = adsr(0.06, 0.15, 0.8, 0.25);
        double vib = 1.0 + 0.004 * std::sin(TAU * 5.0 * t) * std::min(1.0, t / 0.4);
        double ph = TAU * f * vib * t;
        // Indexed by sample and shifted by pitch, so the breath is repeatable but differs between
        // notes of different pitch.
        double breath = noise(uint64_t(t * RATE) + uint64_t(n.pitch) * 977) * 0.04;
        return float(env * (std::sin(ph) + 0.22 * std::sin(2 * ph) + 0.05 * std::sin(3 * ph) + breath));
    }
    case Instrument::BASS: {
        double env = adsr(0.01, 0.4, 0.55, 0.3);
        double ph = TAU * f * t;
        return float(env * (std::sin(ph) + 0.25 * std::sin(2 * ph)));
    }
    case Instrument::BELL: {
        // Two-operator FM with a non-integer ratio gives the metallic ring.
        double env = std::exp(-t * 0.9) * std::min(1.0, t / 0.003);
        if (t > len) env *= std::max(0.0, 1.0 - (t - len) / 4.0);
        // The modulation depth dies away faster than the note itself, so the strike is bright and
        // the tail nears a plain sine.
        double mod = std::sin(TAU * f * 3.5 * t) * 2.2 * std::exp(-t * 1.5);
        return float(env * std::sin(TAU * f * t + mod) * 0.8);
    }
    case Instrument::DRONE: {
        double env = adsr(2.0, 1.0, 0.9, 2.0);
        double trem = 0.85 + 0.15 * std::sin(TAU * 0.2 * t);
        double ph = TAU * f * t;
        return float(env * trem *
                     (std::sin(ph) + 0.5 * std::sin(ph * 1.5 + 0.3) * 0.4 + 0.3 * std::sin(2 * ph)));
    }
    case Instrument::SHAKER: {
        double env = std::exp(-t * 60) * std::min(1.0, t / 0.002);
        uint64_t i = uint64_t(t * RATE);
        // Adding the note's start to the counter gives hits at different times different noise.
        float a = noise(i + uint64_t(n.start * RATE)), b = noise(i + 1 + uint64_t(n.start * RATE));
        return float(env * (a - b) * 0.5); // crude high-pass
    }
    case Instrument::THUMP: {
        double env = std::exp(-t * 9);
        // The pitch starts at 2.5 times f and settles to f within a fraction of a second, which
        // makes the thud.
        double f0 = f * (1.0 + 1.5 * std::exp(-t * 30));
        return float(env * std::sin(TAU * f0 * t));
    }
    case Instrument::DRIP: {
        double env = std::exp(-t * 14) * std::min(1.0, t / 0.002);
        double f0 = f * (1.0 + 0.9 * std::exp(-t * 25));
        return float(env * std::sin(TAU * f0 * t));
    }
    }
    return 0.0f;
}

// A feedback delay: the output is the input from buf.size() samples ago, and a smoothed copy is
// fed back, so high frequencies die sooner than low ones. buf must not be empty, and fb must stay
// below 1 or the tail would never decay.
struct Comb {
    std::vector<float> buf;
    size_t i { 0 };
    float fb, damp, last { 0 };
    float run(float x) {
        float y = buf[i];
        last = y * (1 - damp) + last * damp;
        buf[i] = x + last * fb;
        i = (i + 1) % buf.size();
        return y;
    }
};
// Smears each input into a series of echoes. With 225 samples, an impulse of 1 comes out as -1 at
// once, 1 after 225 samples, 0.5 after 450, and so on by halves. buf must not be empty.
struct Allpass {
    std::vector<float> buf;
    size_t i { 0 };
    float run(float x) {
        float b = buf[i];
        float y = -x + b;
        buf[i] = x + b * 0.5f;
        i = (i + 1) % buf.size();
        return y;
    }
};
} // namespace

std::vector<float> render_loop(const std::vector<Note>& notes, double seconds, const Mix& mix) {
    const size_t loop = size_t(seconds * RATE);
    // Render two passes of the loop and keep the second: its start holds the tails of the first.
    const size_t total = loop * 2;
    std::vector<float> dry(total * 2, 0.0f);
    for (int pass = 0; pass < 2; ++pass)
        for (const Note& n : notes) {
            double start = n.start + pass * seconds;
            size_t s0 = size_t(std::max(0.0, start) * RATE);
            // Tails past the end of the second pass are dropped, because the first pass has
            // already laid the same tail at the start of the kept half. In a 10 s loop, a bell at
            // 9 s lasting 1 s rings until 14 s, which is 4 s into that half.
            size_t s1 = std::min(total, size_t((start + n.length + release_of(n.instrument)) * RATE));
            // Constant-power panning: the squares of l and r add up to velocity squared. Pan 0
            // gives about 0.71 each side, pan 0.5 gives 0.5 and 0.87. Pan outside -1 .. 1 would
            // take the root of a negative number.
            const double f = freq(n.pitch);
            float l = n.velocity * std::sqrt(0.5f * (1.0f - n.pan)),
                  r = n.velocity * std::sqrt(0.5f * (1.0f + n.pan));
            for (size_t i = s0; i < s1; ++i) {
                float v = voice(n, f, double(i) / RATE - start);
                dry[i * 2] += v * l;
                dry[i * 2 + 1] += v * r;
            }
        }
    // Echo and reverb over the two passes.
    std::vector<float> wet(total * 2, 0.0f);
    // Must come to at least one frame, since the echo index wraps modulo this length.
    size_t echo = size_t(mix.echo_seconds * RATE);
    std::vector<float> eb_l(echo, 0.0f), eb_r(echo, 0.0f);
    const int comb_len[4] = { 1557, 1617, 1491, 1422 };
    const int ap_len[2] = { 225, 556 };
    Comb combs[2][4];
    Allpass aps[2][2];
    for (int ch = 0; ch < 2; ++ch) {
        // Unequal lengths keep the combs' repeats from coinciding, and the right channel's
        // slightly longer lines make its reverb differ from the left. reverb_size scales only the
        // combs: at 1.4, 1557 becomes 2179.
        for (int k = 0; k < 4; ++k)
            combs[ch][k] = Comb { std::vector<float>(size_t((comb_len[k] + ch * 23) * mix.reverb_size), 0.0f),
                                  0, 0.84f, 0.2f };
        for (int k = 0; k < 2; ++k)
            aps[ch][k] = Allpass { std::vector<float>(size_t(ap_len[k] + ch * 11), 0.0f) };
    }
    size_t ei = 0;
    for (size_t i = 0; i < total; ++i) {
        float in[2] = { dry[i * 2], dry[i * 2 + 1] };
        // Read before the slot is overwritten below: it holds what was stored one echo length ago.
        float e[2] = { eb_l[ei], eb_r[ei] };
        // Ping-pong: each side feeds the other.
        eb_l[ei] = in[0] * 0.7f + e[1] * mix.echo_feedback;
        eb_r[ei] = in[1] * 0.7f + e[0] * mix.echo_feedback;
        ei = (ei + 1) % echo;
        for (int ch = 0; ch < 2; ++ch) {
            // Both channels feed the reverb the same mono mix, scaled down because four combs are
            // summed. Combs run in parallel, then the allpasses in series.
            float x = (in[0] + in[1]) * 0.5f * 0.12f;
            float rv = 0;
            for (auto& c : combs[ch])
                rv += c.run(x);
            for (auto& a : aps[ch])
                rv = a.run(rv);
            wet[i * 2 + ch] = in[ch] + e[ch] * mix.echo_level + rv * mix.reverb_level;
        }
    }
    std::vector<float> out(wet.begin() + std::ptrdiff_t(loop * 2), wet.end());
    // Normalise to a calm peak and soften any stray overs.
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    // A silent loop has peak 0 and keeps a gain of 1 instead of dividing by zero.
    float g = peak > 0 ? 0.7f / peak : 1.0f;
    // The loudest sample arrives at 0.7 and leaves at tanh(0.77) / tanh(1.1) * 0.95, about 0.77;
    // quieter ones are bent less.
    for (float& v : out)
        v = std::tanh(v * g * 1.1f) / std::tanh(1.1f) * 0.95f;
    return out;
}

} // namespace musicgen
