// Canvas geometry and batching, read back from the draw list.

#include "engine/render/canvas.hpp"
#include "engine/render/font.hpp"

#include <cmath>
#include <cstring>
#include <functional>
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

namespace {

// The list as it was, with no batch knowing where its far part lies: fit_to_target then looks at
// every triangle, as it does for a list no canvas noted.
void copy_unnoted(const DrawList& from, DrawList& to) {
    to.clear();
    if (!from.vertices.empty())
        std::memcpy(to.vertices.grow(from.vertices.size()), from.vertices.data(),
                    from.vertices.size() * sizeof(DrawVertex));
    if (!from.indices.empty())
        std::memcpy(to.indices.grow(from.indices.size()), from.indices.data(),
                    from.indices.size() * sizeof(int));
    to.batches = from.batches;
    for (DrawBatch& b : to.batches) {
        b.far_first = 0;
        b.far_end = UINT32_MAX;
    }
    to.far_screen = from.far_screen;
    to.far_noted = from.far_noted;
}

} // namespace

// The canvas notes which of a batch's triangles reach far past the screen, and fit_to_target cuts
// only those: the list comes out the same as when it looks at every triangle.
TEST_F(CanvasGeometry, TheCutOfWhatReachesFarPastTheScreenLooksOnlyWhereTheCanvasNotedIt) {
    const auto near_tiles = [&](Canvas& c, int n, float y) {
        for (int i = 0; i < n; ++i)
            c.draw_texture_region(a, { { float(i * 8), y }, { 8, 8 } }, { { 0, 0 }, { 4, 4 } });
    };
    const auto polygon_at = [&](Canvas& c, float x, float y) { // on the tiles' texture
        const Vec2 pts[] = { { x, y }, { x + 10, y }, { x + 10, y + 10 }, { x, y + 10 } };
        const Vec2 uvs[] = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } };
        c.draw_textured_polygon(a, pts, uvs);
    };
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        size_t noted; // batches with a far part noted
    };
    const Case cases[] = {
        { "all near the screen", [&](Canvas& c) { near_tiles(c, 20, 0); }, 0 },
        { "a wide rectangle before near tiles",
          [&](Canvas& c) {
              c.draw_texture_region(a, { { -9000, -9000 }, { 20000, 20000 } }, { { 0, 0 }, { 4, 4 } });
              near_tiles(c, 20, 0);
          },
          1 },
        { "a wide rectangle between near tiles",
          [&](Canvas& c) {
              near_tiles(c, 10, 0);
              c.draw_texture_region(a, { { -3000, 10 }, { 8000, 8 } }, { { 0, 0 }, { 4, 4 } });
              near_tiles(c, 10, 20);
          },
          1 },
        { "a far polygon left out between near tiles",
          [&](Canvas& c) {
              near_tiles(c, 5, 0);
              polygon_at(c, 6000, 6000);
              near_tiles(c, 5, 20);
              polygon_at(c, 20, 20);
              near_tiles(c, 5, 40);
          },
          1 },
        { "a polygon with a point the transform takes past the largest number",
          [&](Canvas& c) {
              near_tiles(c, 5, 0);
              c.push_transform(Transform2D::make({ 0, 0 }, 0, { 10, 10 }));
              const Vec2 pts[] = { { 0, 0 }, { 3e38f, 0 }, { 1, 1 } };
              c.draw_colored_polygon(pts, Color(1, 0, 0));
              c.pop_transform();
              const Vec2 after[] = { { 0, 0 }, { 10, 0 }, { 10, 10 } };
              c.draw_colored_polygon(after, Color(0, 1, 0));
              near_tiles(c, 5, 20);
          },
          1 },
        { "a disc reaching far, then a near one",
          [&](Canvas& c) {
              c.draw_circle({ 50, 50 }, 5000, Color(0, 1, 0));
              c.draw_circle({ 50, 50 }, 10, Color(0, 0, 1));
              near_tiles(c, 3, 0);
          },
          1 },
        { "far rectangles in two batches, a near one between",
          [&](Canvas& c) {
              c.draw_rect({ -4000, 0, 9000, 10 }, Color(1, 1, 0));
              c.draw_texture_region(b, { { 0, 0 }, { 8, 8 } }, { { 0, 0 }, { 4, 4 } });
              c.draw_texture_region(a, { { 0, -5000 }, { 8, 12000 } }, { { 0, 0 }, { 4, 4 } });
          },
          2 },
        { "a clipped batch reaching past its clip",
          [&](Canvas& c) {
              c.push_clip_rect({ 10, 10, 20, 20 });
              c.draw_texture_region(a, { { -3000, 0 }, { 8000, 8 } }, { { 0, 0 }, { 4, 4 } });
              near_tiles(c, 4, 12);
              c.pop_clip_rect();
          },
          1 },
        { "the many-regions path",
          [&](Canvas& c) {
              const std::pair<Rect2, Rect2> regions[] = {
                  { { 0, 0, 8, 8 }, { 0, 0, 4, 4 } },
                  { { -7000, 0, 9000, 8 }, { 0, 0, 4, 4 } },
                  { { 8, 0, 8, 8 }, { 0, 0, 4, 4 } },
              };
              c.draw_texture_regions(a.get(), regions);
          },
          1 },
        { "quads written straight, near and then far",
          [&](Canvas& c) {
              for (float x0 : { 0.0f, -6000.0f }) {
                  DrawVertex* v = c.begin_quads(2);
                  const float x1 = x0 < 0 ? 7000.0f : 8.0f;
                  DrawVertex colour {};
                  Canvas::vertex_colour(Color::white(), colour);
                  for (int i = 0; i < 4; ++i)
                      v[i] = colour;
                  v[0].x = x0, v[0].y = 0, v[1].x = x1, v[1].y = 0;
                  v[2].x = x1, v[2].y = 8, v[3].x = x0, v[3].y = 8;
                  c.end_quads(a.get(), 1, x0, 0, x1, 8);
              }
          },
          1 },
    };
    for (const Case& k : cases) {
        DrawList noted;
        Canvas c(noted);
        c.set_screen_rect({ 0, 0, 100, 60 });
        k.draw(c);
        ASSERT_TRUE(noted.far_noted) << k.name;
        size_t with_far = 0;
        for (const DrawBatch& bt : noted.batches) {
            EXPECT_TRUE(bt.far_known()) << k.name;
            with_far += bt.far_first <= bt.far_end;
        }
        EXPECT_EQ(with_far, k.noted) << k.name;
        DrawList whole;
        copy_unnoted(noted, whole);
        fit_to_target(noted, { 0, 0, 100, 60 });
        fit_to_target(whole, { 0, 0, 100, 60 });
        ASSERT_EQ(noted.batches.size(), whole.batches.size()) << k.name;
        for (size_t i = 0; i < noted.batches.size(); ++i) {
            const DrawBatch &p = noted.batches[i], &q = whole.batches[i];
            ASSERT_EQ(p.first_vertex, q.first_vertex) << k.name << " batch " << i;
            ASSERT_EQ(p.vertex_count, q.vertex_count) << k.name << " batch " << i;
            ASSERT_EQ(p.first_index, q.first_index) << k.name << " batch " << i;
            ASSERT_EQ(p.index_count, q.index_count) << k.name << " batch " << i;
            for (uint32_t j = 0; j < p.index_count; ++j)
                ASSERT_EQ(noted.indices[p.first_index + j], whole.indices[q.first_index + j])
                    << k.name << " batch " << i << " index " << j;
        }
        ASSERT_EQ(noted.vertices.size(), whole.vertices.size()) << k.name;
        EXPECT_EQ(std::memcmp(noted.vertices.data(), whole.vertices.data(),
                              noted.vertices.size() * sizeof(DrawVertex)),
                  0)
            << k.name;
    }
}

TEST_F(CanvasGeometry, AnotherScreenGivenWhileTheListHasBatchesStopsTheNoting) {
    canvas.set_screen_rect({ 0, 0, 100, 60 });
    EXPECT_TRUE(list.far_noted);
    canvas.set_screen_rect({ 0, 0, 100, 60 }); // the same one: still noted
    canvas.draw_rect({ 0, 0, 10, 10 }, Color::white());
    canvas.set_screen_rect({ 0, 0, 100, 60 });
    EXPECT_TRUE(list.far_noted);
    canvas.set_screen_rect({ 0, 0, 50, 60 });
    EXPECT_FALSE(list.far_noted);
    canvas.draw_texture_region(a, { { 0, 0 }, { 8, 8 } }, { { 0, 0 }, { 4, 4 } });
    EXPECT_FALSE(list.batches.back().far_known()); // a batch made since is not noted either
    list.clear();
    EXPECT_FALSE(list.far_noted);
    DrawList unseen; // a canvas never given a screen notes nothing
    Canvas none(unseen);
    none.draw_rect({ 0, 0, 10, 10 }, Color::white());
    EXPECT_FALSE(unseen.far_noted);
    EXPECT_FALSE(unseen.batches.back().far_known());
}

// Batches move back onto an earlier one of their texture where nothing drawn in between overlaps
// them; each merged batch then draws its parts' triangles in the order they were drawn, whether
// its indices stay where they were (the leading ones) or are laid out again.
TEST_F(CanvasGeometry, MergedBatchesDrawTheirPartsTrianglesInOrder) {
    TextureRef c = texture_from_image(Image(4, 4, Color::white()));
    TextureRef d = texture_from_image(Image(4, 4, Color::white()));
    struct Draw {
        int tex; // a, b, c, d
        Vec2 at;
        int count; // quads side by side, 8 pixels apart
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;                // each its own batch
        std::vector<std::vector<size_t>> parts; // the merged batches: which batches each holds
    };
    const Case cases[] = {
        { "one texture apart from another, twice",
          { { 0, { 0, 0 }, 3 }, { 1, { 100, 100 }, 2 }, { 0, { 0, 20 }, 4 } },
          { { 0, 2 }, { 1 } } },
        { "the first stays, a later one joins the second",
          { { 0, { 0, 0 }, 50 }, { 1, { 0, 100 }, 2 }, { 2, { 0, 150 }, 1 }, { 1, { 100, 120 }, 3 } },
          { { 0 }, { 1, 3 }, { 2 } } },
        { "two join, with one in between that stays",
          { { 0, { 0, 0 }, 2 },
            { 1, { 0, 100 }, 2 },
            { 0, { 0, 20 }, 2 },
            { 2, { 100, 0 }, 1 },
            { 1, { 0, 120 }, 5 } },
          { { 0, 2 }, { 1, 4 }, { 3 } } },
        { "two stay in place before a join",
          { { 0, { 0, 0 }, 40 },
            { 1, { 0, 50 }, 30 },
            { 2, { 0, 100 }, 2 },
            { 3, { 100, 150 }, 2 },
            { 2, { 50, 100 }, 1 } },
          { { 0 }, { 1 }, { 2, 4 }, { 3 } } },
        { "an overlap in between keeps them apart",
          { { 0, { 0, 0 }, 2 }, { 1, { 4, 0 }, 2 }, { 0, { 0, 4 }, 2 } },
          { { 0 }, { 1 }, { 2 } } },
    };
    const TextureRef* texs[] = { &a, &b, &c, &d };
    for (const Case& k : cases) {
        DrawList l;
        Canvas cv(l);
        for (const Draw& dr : k.draws)
            for (int q = 0; q < dr.count; ++q)
                cv.draw_texture_region(*texs[dr.tex], { dr.at + Vec2 { float(q * 8), 0 }, { 6, 6 } },
                                       { { 0, 0 }, { 4, 4 } });
        ASSERT_EQ(l.batches.size(), k.draws.size()) << k.name;
        // Each batch's triangles as the vertices they draw.
        std::vector<std::vector<DrawVertex>> drawn;
        std::vector<const Texture*> textures;
        for (const DrawBatch& bt : l.batches) {
            drawn.emplace_back();
            for (uint32_t i = 0; i < bt.index_count; ++i)
                drawn.back().push_back(l.vertices[bt.first_vertex + uint32_t(l.indices[bt.first_index + i])]);
            textures.push_back(bt.texture);
        }
        DrawBuffer<int> scratch_indices;
        std::vector<DrawBatch> scratch_batches;
        merge_batches(l, scratch_indices, scratch_batches);
        ASSERT_EQ(l.batches.size(), k.parts.size()) << k.name;
        size_t total = 0;
        for (size_t m = 0; m < k.parts.size(); ++m) {
            const DrawBatch& bt = l.batches[m];
            std::vector<DrawVertex> want;
            for (size_t p : k.parts[m]) {
                want.insert(want.end(), drawn[p].begin(), drawn[p].end());
                EXPECT_EQ(bt.texture, textures[p]) << k.name << " batch " << m;
            }
            ASSERT_EQ(bt.index_count, want.size()) << k.name << " batch " << m;
            ASSERT_LE(size_t(bt.first_index) + bt.index_count, l.indices.size()) << k.name;
            for (uint32_t i = 0; i < bt.index_count; ++i) {
                const int at = l.indices[bt.first_index + i];
                ASSERT_TRUE(at >= 0 && uint32_t(at) < bt.vertex_count) << k.name << " batch " << m;
                EXPECT_EQ(
                    std::memcmp(&l.vertices[bt.first_vertex + uint32_t(at)], &want[i], sizeof(DrawVertex)), 0)
                    << k.name << " batch " << m << " index " << i;
            }
            total += bt.index_count;
        }
        EXPECT_EQ(l.indices.size(), total) << k.name; // laid out without gaps
    }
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
