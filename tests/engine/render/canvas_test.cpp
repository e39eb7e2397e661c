// Canvas geometry and batching, read back from the draw list.

#include "engine/render/canvas.hpp"
#include "engine/render/font.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;

namespace {

struct CanvasGeometry : ::testing::Test {
    DrawList list;
    Canvas canvas { list };
    TextureRef a = texture_from_image(Image(4, 4, Color::white()));
    TextureRef b = texture_from_image(Image(4, 4, Color::white()));

    // Total area covered by the list's triangles (all of them, counter or clockwise).
    float area() const {
        float sum = 0;
        for (const auto& bt : list.batches)
            for (uint32_t i = 0; i < bt.index_count; i += 3) {
                auto v = [&](uint32_t k) {
                    const DrawVertex& d =
                        list.vertices[bt.first_vertex + uint32_t(list.indices[bt.first_index + k])];
                    return Vec2 { d.x, d.y };
                };
                sum += std::abs((v(i + 1) - v(i)).cross(v(i + 2) - v(i))) * 0.5f;
            }
        return sum;
    }
};

} // namespace

TEST_F(CanvasGeometry, ConsecutiveDrawsShareABatchUntilTextureOrClipChanges) {
    canvas.draw_texture(a, { 0, 0 });
    canvas.draw_texture(a, { 10, 0 });
    EXPECT_EQ(list.batches.size(), 1u);
    canvas.draw_texture(b, { 20, 0 });
    EXPECT_EQ(list.batches.size(), 2u);
    canvas.draw_rect({ 0, 0, 5, 5 }, Color::white());
    canvas.draw_circle({ 3, 3 }, 2, Color::white());
    EXPECT_EQ(list.batches.size(), 3u); // untextured shapes batch together
    canvas.push_clip_rect({ 0, 0, 10, 10 });
    canvas.draw_rect({ 0, 0, 5, 5 }, Color::white());
    EXPECT_EQ(list.batches.size(), 4u);
    EXPECT_TRUE(list.batches.back().clipped);
    EXPECT_EQ(list.batches.back().clip, (ClipRect { 0, 0, 10, 10 }));
    canvas.pop_clip_rect();
    canvas.draw_rect({ 0, 0, 5, 5 }, Color::white());
    EXPECT_FALSE(list.batches.back().clipped);
    // Every index stays inside its batch's vertices.
    for (const auto& bt : list.batches)
        for (uint32_t i = 0; i < bt.index_count; ++i)
            EXPECT_LT(uint32_t(list.indices[bt.first_index + i]), bt.vertex_count);
}

TEST_F(CanvasGeometry, NestedClipsIntersectThroughTheTransform) {
    canvas.set_transform(Transform2D::make({ 100, 50 }, 0, { 2, 2 }));
    canvas.push_clip_rect({ 0, 0, 20, 20 });   // screen 100,50 .. 140,90
    canvas.push_clip_rect({ 10, 10, 30, 30 }); // screen 120,70 .. 180,130
    canvas.draw_rect({ 0, 0, 1, 1 }, Color::white());
    EXPECT_EQ(list.batches.back().clip, (ClipRect { 120, 70, 20, 20 }));
    EXPECT_EQ(canvas.visible_rect(), Rect2(10, 10, 10, 10));
}

struct PolygonCase {
    const char* name;
    std::vector<Vec2> points;
    float area;
};

TEST_F(CanvasGeometry, PolygonsAreTriangulatedWithoutFillingTheirNotches) {
    const PolygonCase cases[] = {
        { "triangle", { { 0, 0 }, { 10, 0 }, { 0, 10 } }, 50 },
        { "square clockwise", { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } }, 100 },
        { "L", { { 0, 0 }, { 10, 0 }, { 10, 20 }, { 30, 20 }, { 30, 30 }, { 0, 30 } }, 500 },
        { "arrow", { { 0, 0 }, { 20, 10 }, { 0, 20 }, { 5, 10 } }, 150 },
    };
    for (const auto& c : cases) {
        list.clear();
        canvas.draw_colored_polygon(c.points, Color::white());
        EXPECT_NEAR(area(), c.area, 1e-3) << c.name;
        EXPECT_EQ(list.indices.size(), (c.points.size() - 2) * 3) << c.name;
    }
    list.clear();
    canvas.draw_colored_polygon(std::vector<Vec2> { { 0, 0 }, { 1, 1 } }, Color::white());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    canvas.draw_colored_polygon(std::vector<Vec2> { { 0, 0 }, { nan, 1 }, { 1, 0 } }, Color::white());
    canvas.draw_line({ 0, 0 }, { nan, 0 }, Color::white());
    EXPECT_TRUE(list.vertices.empty());
}

TEST_F(CanvasGeometry, PerVertexColoursReachTheVertices) {
    const Vec2 pts[] = { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    const Color cols[] = { Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1) };
    canvas.set_modulate(Color(1, 1, 1, 0.5f));
    canvas.draw_polygon(pts, cols);
    ASSERT_EQ(list.vertices.size(), 3u);
    EXPECT_EQ(list.vertices[1].g, 255);
    EXPECT_EQ(list.vertices[1].r, 0);
    EXPECT_EQ(list.vertices[2].b, 255);
    EXPECT_EQ(list.vertices[2].a, 128);
}

TEST_F(CanvasGeometry, StrokesCoverTheirWidthWithRoundCapsAndJoints) {
    // A straight line of length 100 and width 10 with round caps: the band plus a disc of radius 5.
    const Vec2 straight[] = { { 0, 0 }, { 100, 0 } };
    canvas.draw_polyline(straight, Color::white(), 10);
    EXPECT_NEAR(area(), 100 * 10 + PI * 25, 3.0);
    // A right angle: two bands that meet without overlapping inside the bend (the 5 x 5 square
    // there counted once), the caps and a quarter disc on the outside of the bend.
    list.clear();
    const Vec2 bend[] = { { 0, 0 }, { 50, 0 }, { 50, 50 } };
    canvas.draw_polyline(bend, Color::white(), 10);
    EXPECT_NEAR(area(), 2 * 500 - 25 + PI * 25 + PI * 25 / 4, 3.0);
    // A hairpin too sharp to meet inside: the bands overlap rather than cross.
    list.clear();
    const Vec2 hairpin[] = { { 0, 0 }, { 50, 0 }, { 0, 2 } };
    canvas.draw_polyline(hairpin, Color::white(), 10);
    EXPECT_GT(area(), 2 * 480.0f);
    // A line without caps is the band alone.
    list.clear();
    canvas.draw_line({ 0, 0 }, { 0, 40 }, Color::white(), 4);
    EXPECT_NEAR(area(), 160, 1e-3);
}

TEST_F(CanvasGeometry, FlatStrokesEndAtTheirPointsAndMitreTheirBends) {
    const Vec2 straight[] = { { 0, 0 }, { 100, 0 } };
    canvas.draw_polyline(straight, Color::white(), 10, false, LineStyle::Flat);
    EXPECT_NEAR(area(), 100 * 10, 1e-2);
    // A right angle: the outer corner filled out to the mitre point, a square of 5 x 5.
    list.clear();
    const Vec2 bend[] = { { 0, 0 }, { 50, 0 }, { 50, 50 } };
    canvas.draw_polyline(bend, Color::white(), 10, false, LineStyle::Flat);
    EXPECT_NEAR(area(), 2 * 500 - 25 + 25, 1e-2);
    // Too sharp for a mitre (it would reach past twice the half width): cut straight across.
    list.clear();
    const Vec2 sharp[] = { { 0, 0 }, { 50, 0 }, { 0, 20 } };
    canvas.draw_polyline(sharp, Color::white(), 10, false, LineStyle::Flat);
    // The two bands overlap inside the bend; outside it the bevel adds a sliver of about 5 px²
    // where a mitre would add some 130.
    const double bands = 500 + 10 * Vec2(50, 20).length();
    EXPECT_GT(area(), bands);
    EXPECT_LT(area(), bands + 20);
    // A ring drawn as a polyline that ends on its first point closes without a notch: the area
    // of the annulus between radius 18 and 22 (a 64-gon's, a hair less than the circle's).
    list.clear();
    std::vector<Vec2> ring;
    for (int k = 0; k <= 64; ++k)
        ring.push_back(Vec2::from_angle(TAU * float(k) / 64.0f) * 20.0f);
    canvas.draw_polyline(ring, Color::white(), 4, false, LineStyle::Flat);
    EXPECT_NEAR(area(), PI * (22 * 22 - 18 * 18), PI * (22 * 22 - 18 * 18) * 0.01);
    // Nothing outside the points: every vertex of the straight band lies on x in [0, 100].
    list.clear();
    canvas.draw_polyline(straight, Color::white(), 10, false, LineStyle::Flat);
    for (const DrawVertex& v : list.vertices) {
        EXPECT_GE(v.x, -1e-3f);
        EXPECT_LE(v.x, 100 + 1e-3f);
    }
}

TEST_F(CanvasGeometry, ArcsAndDiscsHaveTheirArea) {
    canvas.draw_circle({ 0, 0 }, 20, Color::white());
    EXPECT_NEAR(area(), PI * 400, PI * 400 * 0.02);
    list.clear();
    canvas.draw_arc({ 0, 0 }, 20, 0, PI, 64, Color::white(), 4); // half a ring from r 18 to 22
    EXPECT_NEAR(area(), PI * (22 * 22 - 18 * 18) / 2, 2.0);
    list.clear();
    canvas.draw_rect({ 0, 0, 10, 10 }, Color::white(), false, 2); // an outline 2 wide, centred on the edges
    EXPECT_NEAR(area(), 12 * 12 - 8 * 8, 1e-3);
}

TEST_F(CanvasGeometry, TiledTextureRectRepeatsWholeTilesAndCutsTheLast) {
    canvas.draw_texture_rect(a, { 0, 0, 10, 4 }, true); // 4-pixel tiles: 4 + 4 + 2
    ASSERT_EQ(list.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(list.vertices[10].x, 10);
    EXPECT_FLOAT_EQ(list.vertices[9].u, 0.5f); // the cut tile samples half the texture
}

TEST_F(CanvasGeometry, OffScreenQuadsAreSkipped) {
    canvas.set_screen_rect({ 0, 0, 100, 100 });
    canvas.draw_rect({ 200, 200, 10, 10 }, Color::white());
    EXPECT_TRUE(list.vertices.empty());
    canvas.draw_rect({ 95, 95, 10, 10 }, Color::white());
    EXPECT_EQ(list.vertices.size(), 4u);
}

TEST_F(CanvasGeometry, MagnifiedTextIsRasterisedAtItsShownSize) {
    const Font& f = Font::get(12);
    canvas.draw_string(f, { 0, 0 }, "Olá");
    ASSERT_EQ(list.batches.size(), 1u);
    const Texture* plain = list.batches[0].texture;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->height(), int(f.line_height()));
    const float plain_w = list.vertices[2].x - list.vertices[0].x;

    list.clear();
    canvas.set_transform(Transform2D::make({ 10.3f, 5.6f }, 0, { 2, 2 }));
    canvas.draw_string(f, { 0, 0 }, "Olá");
    ASSERT_EQ(list.batches.size(), 1u);
    const Texture* big = list.batches[0].texture;
    EXPECT_EQ(big->height(), int(Font::get(24).line_height()));
    // One texel per screen pixel, on whole pixels.
    EXPECT_FLOAT_EQ(list.vertices[2].x - list.vertices[0].x, float(big->width()));
    EXPECT_FLOAT_EQ(list.vertices[0].x, 10);
    EXPECT_FLOAT_EQ(list.vertices[0].y, 6);
    EXPECT_NEAR(list.vertices[2].x - list.vertices[0].x, plain_w * 2, 4);
}
