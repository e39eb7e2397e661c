/*
 * Checks a rendered frame against a stored reference picture, or stores the frame as the new
 * reference when the environment asks for it. Each pixel beyond the rounding tolerance is sorted
 * by the reference pixels around it into a difference on an edge or off one. A single difference
 * off an edge fails the comparison, while a few on edges are allowed. A failed comparison leaves
 * the frame and a map of the differences in the artifacts folder.
 */
#include "support/screen_compare.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testkit {

namespace {

// Inclusive: a difference of 3 passes and 4 is examined. It also widens the reference's local
// range on both sides.
constexpr int ROUNDING = 3;   // per channel: blending rounded another way
constexpr int EDGE_SPAN = 48; // a channel spanning this much within 3 x 3 pixels is an edge

std::string fixture_path(const std::string& name) {
    return std::string(VANDOR_SOURCE_DIR) + "/tests/fixtures/screens/" + name;
}

// Creates the folder as a side effect, so a picture can be saved to the returned path at once.
std::string artifact_path(const std::string& name) {
    std::filesystem::create_directories(VANDOR_ARTIFACTS_DIR);
    return std::string(VANDOR_ARTIFACTS_DIR) + "/" + name;
}

// Signed ints let callers subtract channels without wrapping. 0x11223344 gives 17, 34, 51, 68.
std::array<int, 4> channels(const engine::Image& img, int x, int y) {
    const uint32_t p = img.get_pixel_rgba8(x, y);
    return { int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF) };
}

} // namespace

ScreenDiff compare_to_reference(const engine::Image& frame, const std::string& name) {
    ScreenDiff out;
    const char* record = std::getenv("VANDOR_RECORD_SCREENS");
    // Only the exact value "1" records. Nothing is compared then, and matches just tells whether
    // the picture was saved.
    if (record && std::string(record) == "1") {
        std::filesystem::create_directories(std::filesystem::path(fixture_path(name)).parent_path());
        out.matches = frame.save_png(fixture_path(name));
        out.report = "recorded " + fixture_path(name);
        return out;
    }
    // A file that cannot be opened yields no bytes. The extra parentheses below keep the line from
    // declaring a function.
    std::ifstream in(fixture_path(name), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const engine::Image ref = engine::Image::decode(bytes);
    if (ref.empty()) {
        out.report = "no reference picture " + fixture_path(name);
        return out;
    }
    // The loops read both pictures at the same x and y, so the sizes must agree first.
    if (ref.width() != frame.width() || ref.height() != frame.height()) {
        out.report = "size " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                     ", the reference is " + std::to_string(ref.width()) + "x" + std::to_string(ref.height());
        return out;
    }
    engine::Image diff(ref.width(), ref.height(), engine::Color(0, 0, 0, 1));
    int worst = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const auto a = channels(frame, x, y), b = channels(ref, x, y);
            // The largest channel difference, not the sum: differences of 2, 5, 0 and 0 give 5.
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(a[c] - b[c]));
            if (d <= ROUNDING) continue;
            worst = std::max(worst, d);
            // The reference's range around the pixel: an edge spans a wide range, and an
            // anti-aliased pixel drawn another way still falls inside it.
            std::array<int, 4> lo { 255, 255, 255, 255 }, hi { 0, 0, 0, 0 };
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Clamping repeats border pixels, so a corner sees only four different ones.
                    const int nx = std::clamp(x + dx, 0, ref.width() - 1),
                              ny = std::clamp(y + dy, 0, ref.height() - 1);
                    const auto n = channels(ref, nx, ny);
                    for (int c = 0; c < 4; ++c) {
                        lo[c] = std::min(lo[c], n[c]);
                        hi[c] = std::max(hi[c], n[c]);
                    }
                }
            bool edge = false, inside = true;
            // One wide channel makes an edge, but all four must lie in range. With a reference
            // range of 20 to 200, a value of 120 is inside and 230 is not.
            for (int c = 0; c < 4; ++c) {
                edge = edge || hi[c] - lo[c] >= EDGE_SPAN;
                inside = inside && a[c] >= lo[c] - ROUNDING && a[c] <= hi[c] + ROUNDING;
            }
            if (edge && inside) {
                ++out.on_edge;
                diff.set_pixel(x, y, engine::Color(1, 1, 0, 1));
            } else {
                ++out.off_edge;
                diff.set_pixel(x, y, engine::Color(1, 0, 0, 1));
            }
        }
    // Anti-aliasing touches a small share of a picture's pixels; a moved or missing shape more.
    const int allowed_on_edge = std::max(8, ref.width() * ref.height() / 10000);
    // The allowance grows with the area: 640 x 360 allows 23 edge pixels, while 200 x 100 would
    // give 2 and is raised to 8.
    out.matches = out.off_edge == 0 && out.on_edge <= allowed_on_edge;
    out.report = name + ": " + std::to_string(out.off_edge) + " pixels differ off edges, " +
                 std::to_string(out.on_edge) + " on edges (at most " + std::to_string(allowed_on_edge) +
                 "), largest channel difference " + std::to_string(worst);
    if (!out.matches) {
        const std::string stem = std::filesystem::path(name).stem().string();
        frame.save_png(artifact_path(stem + "_actual.png"));
        diff.save_png(artifact_path(stem + "_diff.png"));
        out.report += "; see " + artifact_path(stem + "_actual.png") + " and " + stem + "_diff.png";
    }
    return out;
}

} // namespace testkit
