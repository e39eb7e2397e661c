/*
 * Converts colours from HTML hex text and to packed 32-bit values.
 */
#include "engine/core/math.hpp"

#include <cstring>

namespace engine {
namespace {

// Returns -1 for anything but a hex digit, which makes from_html() fall back.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

Color Color::from_html(const char* text, Color fallback) {
    if (!text) return fallback;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 3 && n != 6 && n != 8) return fallback;
    int v[8] = {};
    for (size_t i = 0; i < n; ++i) {
        v[i] = hex_digit(text[i]);
        if (v[i] < 0) return fallback;
    }
    // Times 17 doubles a digit: 8 becomes 0x88, or 136, and f becomes 255.
    if (n == 3) return rgb8(uint8_t(v[0] * 17), uint8_t(v[1] * 17), uint8_t(v[2] * 17));
    auto byte = [&](int i) { return uint8_t(v[i] * 16 + v[i + 1]); };
    return rgb8(byte(0), byte(2), byte(4), n == 8 ? byte(6) : 255);
}

uint32_t Color::to_rgba8() const {
    // Written so that NaN gives 0: a NaN passes std::clamp, and its cast is undefined.
    auto c = [](float f) { return f > 0.0f ? uint32_t(std::min(f, 1.0f) * 255.0f + 0.5f) : 0u; };
    // Red lands in the top byte: (1, 0.5, 0, 1) packs to 0xFF8000FF, the half rounding up to 128.
    return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | c(a);
}

} // namespace engine
