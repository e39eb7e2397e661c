// Canvas nodes: sheet frames, inherited modulate and visibility, draw order, camera, tiles,
// particles. Drawn through the null backend, which records what would be drawn.

#include "engine/core/scene_tree.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/animated_sprite_2d.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The pixels are plain white because these tests look at vertex positions, texture coordinates and
// tints; only the size of the sheet matters to them.
TextureRef sheet(int w, int h) { return texture_from_image(Image(w, h, Color::white())); }

// Tests build a scene, let build_frame() turn it into a DrawList, and then read its vertices and
// batches, the renderer's counters, or the names that drawing callbacks added to order. That list
// is not cleared between frames, so a test building several frames sees their names one after
// another.
class RenderNodes : public ::testing::Test {
protected:
    void SetUp() override {
        reset_viewport();
        // The viewport gets the same 320 x 240 size as the null renderer, so camera and layout
        // results can be checked even before a frame is built.
        viewport().set_pixel_size({ 320, 240 });
        tree.set_current_scene(std::make_unique<Node>("Scene"));
        renderer = Renderer::create_null(320, 240);
    }
    Node& scene() { return *tree.current_scene(); }

    // Records the order in which items are drawn.
    template <class T = Node2D> T* recorded(Node& parent, const std::string& name, int z = 0) {
        auto* n = parent.add<T>(name);
        n->set_z_index(z);
        // The name is captured by value: the callback runs later, during build_frame(), when the
        // string passed to this function may already be gone.
        n->on_draw = [this, name](Canvas&) { order.push_back(name); };
        return n;
    }

    SceneTree tree;
    std::unique_ptr<Renderer> renderer;
    std::vector<std::string> order;
};

} // namespace

// One sprite sheet division, the frame asked for, and the texture region in pixels it should give.
struct FrameCase {
    int hframes, vframes, frame;
    Rect2 region;
};

TEST_F(RenderNodes, SheetFrameRegionsFollowColumnsThenRows) {
    auto tex = sheet(96, 64); // 3 x 2 frames of 32 x 32
    // Frames count along a row before moving down. In a 3 x 2 grid, frame 3 is column 3 % 3 = 0,
    // row 3 / 3 = 1, so its region starts at (0,32). In a 6 x 1 grid each frame is 96 / 6 = 16
    // wide, so frame 4 starts at x 64.
    const FrameCase cases[] = {
        { 3, 2, 0, { 0, 0, 32, 32 } },   { 3, 2, 2, { 64, 0, 32, 32 } },   { 3, 2, 3, { 0, 32, 32, 32 } },
        { 3, 2, 5, { 64, 32, 32, 32 } }, { 3, 2, 99, { 64, 32, 32, 32 } }, // clamped to the last frame
        { 3, 2, -4, { 0, 0, 32, 32 } },  { 1, 1, 0, { 0, 0, 96, 64 } },    { 6, 1, 4, { 64, 0, 16, 64 } },
    };
    for (const auto& c : cases) {
        Sprite2D s;
        s.set_texture(tex);
        // The grid is set before the frame number, so that the clamping of values such as 99 or -4
        // works with the final frame count.
        s.set_hframes(c.hframes);
        s.set_vframes(c.vframes);
        s.set_frame(c.frame);
        EXPECT_EQ(s.frame_region(), c.region) << c.hframes << "x" << c.vframes << " frame " << c.frame;
        // Centred: the drawn rectangle is the frame's size around the origin.
        EXPECT_EQ(s.get_rect(), Rect2(-c.region.size * 0.5f, c.region.size));
    }
}

TEST_F(RenderNodes, SpriteDrawsItsFrameFlippedAndAtExactSize) {
    auto tex = sheet(64, 32);
    auto* s = scene().add<Sprite2D>("S");
    s->set_texture(tex);
    s->set_hframes(2);
    s->set_frame(1);
    s->set_centered(false);
    s->set_position({ 10, 20 });
    s->set_flip_h(true);
    // The draw size replaces the frame's own 32 x 32 size, so the quad runs from (10,20) to
    // (18,24).
    s->set_draw_size({ 8, 4 });
    const DrawList& l = renderer->build_frame(tree);
    ASSERT_EQ(l.batches.size(), 1u);
    ASSERT_EQ(l.vertices.size(), 4u);
    // Vertex 0 is the quad's top-left corner and vertex 2 the opposite one. The vertex count is
    // asserted first so that these reads stay within the list.
    const DrawVertex& tl = l.vertices[0];
    const DrawVertex& br = l.vertices[2];
    EXPECT_FLOAT_EQ(tl.x, 10);
    EXPECT_FLOAT_EQ(tl.y, 20);
    EXPECT_FLOAT_EQ(br.x, 18);
    EXPECT_FLOAT_EQ(br.y, 24);
    // Frame 1 is the right half; flipped, the left edge samples its right side.
    EXPECT_FLOAT_EQ(tl.u, 1.0f);
    EXPECT_FLOAT_EQ(br.u, 0.5f);
}

TEST_F(RenderNodes, ModulateIsInheritedAndSelfModulateIsNot) {
    auto* parent = scene().add<Node2D>("P");
    parent->set_modulate({ 1, 0.5f, 1, 0.5f });
    // Black makes a leak obvious: if self-modulate reached the child, its red, green and blue
    // would all be 0.
    parent->set_self_modulate({ 0, 0, 0, 1 }); // only the parent's own drawing
    auto* plain = parent->add<Node>("Plain");  // plain nodes pass modulate through
    auto* child = plain->add<ColorRect2D>("C");
    child->set_color({ 1, 1, 1, 1 });
    child->set_modulate({ 0.5f, 1, 1, 1 });
    // The factors multiply per channel: red 1 * 0.5, green 0.5 * 1, blue 1 * 1, alpha 0.5 * 1. In
    // vertex bytes 0.5 becomes 255 * 0.5 = 127.5, rounded to 128.
    EXPECT_EQ(child->global_modulate(), Color(0.5f, 0.5f, 1, 0.5f));

    const DrawList& l = renderer->build_frame(tree);
    ASSERT_EQ(l.vertices.size(), 4u);
    EXPECT_EQ(l.vertices[0].r, 128);
    EXPECT_EQ(l.vertices[0].g, 128);
    EXPECT_EQ(l.vertices[0].b, 255);
    EXPECT_EQ(l.vertices[0].a, 128);
}

TEST_F(RenderNodes, HiddenParentHidesSubtreeAndSignals) {
    auto* parent = recorded(scene(), "P");
    recorded(*parent, "C");
    int changes = 0;
    parent->visibility_changed.connect([&] { ++changes; });
    parent->hide();
    // Hiding an already hidden node is no change, so the signal must stay at one call.
    parent->hide();
    EXPECT_EQ(changes, 1);
    // The child was not hidden itself; it reports false because an ancestor is hidden.
    EXPECT_FALSE(parent->find_child_as<CanvasItem>("C")->is_visible_in_tree());
    renderer->build_frame(tree);
    // The hidden frame must add nothing, which also means the comparison below sees only the names
    // from the second frame.
    EXPECT_TRUE(order.empty());
    parent->show();
    renderer->build_frame(tree);
    EXPECT_EQ(order, (std::vector<std::string> { "P", "C" }));
}

TEST_F(RenderNodes, DrawOrderIsZThenTreeOrder) {
    recorded(scene(), "a", 2);
    auto* b = recorded(scene(), "b", 0);
    recorded(*b, "b.child", 1); // relative: 0 + 1
    auto* abs = recorded(*b, "b.abs", -1);
    // Without this, b.abs would add its parent's 0 and get -1 all the same; what shows the
    // difference from a parent with another z is effective_z(), which here has to be exactly the
    // node's own value.
    abs->set_z_as_relative(false);
    recorded(scene(), "c", 0);
    auto* d = recorded(scene(), "d", 1);
    recorded(*d, "d.child", 0); // inherits 1
    renderer->build_frame(tree);
    // The effective values are b.abs -1, b and c 0, then b.child, d and d.child 1, and a 2. Equal
    // values keep tree order, so b.child comes before d although it sits one level deeper.
    EXPECT_EQ(order, (std::vector<std::string> { "b.abs", "b", "c", "b.child", "d", "d.child", "a" }));
    EXPECT_EQ(d->find_child_as<CanvasItem>("d.child")->effective_z(), 1);
    EXPECT_EQ(abs->effective_z(), -1);
}

TEST_F(RenderNodes, YSortDrawsChildrenByYAndJoinsSortingContainers) {
    auto* world = scene().add<Node2D>("world");
    world->set_y_sort_enabled(true);
    auto* tree_low = recorded(*world, "tree_y40");
    tree_low->set_position({ 0, 40 });
    auto* hero = recorded(*world, "hero_y20");
    hero->set_position({ 0, 20 });
    // The sword's own y is 0, yet it must not sort as a separate figure: hero is not a sorting
    // container, so its child is drawn straight after it.
    recorded(*hero, "hero.sword"); // goes with its figure, in tree order
    // A sorting container's figures sort with their parent's; its own offset counts.
    auto* group = world->add<Node2D>("group");
    group->set_y_sort_enabled(true);
    // The group's offset of 10 is added to its children's y: the rock sorts at 10 + 25 = 35,
    // between flat_y20 and tree_y40, and the bush at 10 + 0 = 10, ahead of the hero.
    group->set_position({ 0, 10 });
    recorded(*group, "rock_y35")->set_position({ 0, 25 });
    recorded(*group, "bush_y10")->set_position({ 0, 0 });
    recorded(*world, "flat_y20")->set_position({ 0, 20 }); // equal y: tree order
    // z still comes first.
    auto* high = recorded(*world, "cloud_z1_y0", 1);
    high->set_position({ 0, 0 });
    auto* plain = scene().add<Node2D>("plain"); // without y-sort, tree order as before
    recorded(*plain, "p_y50")->set_position({ 0, 50 });
    recorded(*plain, "p_y5")->set_position({ 0, 5 });
    renderer->build_frame(tree);
    EXPECT_EQ(order, (std::vector<std::string> { "bush_y10", "hero_y20", "hero.sword", "flat_y20", "rock_y35",
                                                 "tree_y40", "p_y50", "p_y5", "cloud_z1_y0" }));
}

TEST_F(RenderNodes, CanvasLayersDrawAfterTheWorldByLayerNumber) {
    auto* ui = scene().add<CanvasLayer>("UI");
    ui->set_layer(10);
    // The extreme z values work against the layer numbers: sorted by z alone, ui would come first
    // and back last. The expected order follows the layers, -1, then the world, then 10.
    recorded(*ui, "ui", -100); // z never crosses canvases
    auto* back = scene().add<CanvasLayer>("Back");
    back->set_layer(-1);
    recorded(*back, "back", 100);
    recorded(scene(), "world", 0);
    renderer->build_frame(tree);
    EXPECT_EQ(order, (std::vector<std::string> { "back", "world", "ui" }));
}

TEST_F(RenderNodes, LayersIgnoreTheCameraAndScaleByContentScale) {
    auto* cam = scene().add<Camera2D>("Cam");
    // A camera this far away would push the rectangle off the screen if the layer followed it.
    cam->set_position({ 1000, 1000 });
    cam->set_zoom({ 2, 2 });
    auto* ui = scene().add<CanvasLayer>("UI");
    auto* r = ui->add<ColorRect2D>("R");
    r->set_position({ 10, 10 });
    r->set_size({ 5, 5 });
    viewport().set_content_scale(2);
    const DrawList& l = renderer->build_frame(tree);
    ASSERT_EQ(l.vertices.size(), 4u);
    // Layer coordinates are multiplied by the content scale: the left edge is 10 * 2 = 20 and the
    // right edge (10 + 5) * 2 = 30.
    EXPECT_FLOAT_EQ(l.vertices[0].x, 20);
    EXPECT_FLOAT_EQ(l.vertices[2].x, 30);
    // The logical size shrinks with the scale.
    EXPECT_EQ(viewport().size(), Vec2(160, 120));
}

TEST_F(RenderNodes, OffScreenItemsAreCulled) {
    auto* on = scene().add<ColorRect2D>("On");
    on->set_position({ 10, 10 });
    auto* off = scene().add<ColorRect2D>("Off");
    // Both rectangles keep their default size; only the position, far beyond the 320 px width,
    // decides that this one is culled. It must be counted as culled and not as a drawn item.
    off->set_position({ 5000, 10 });
    renderer->build_frame(tree);
    EXPECT_EQ(renderer->stats().items, 1u);
    EXPECT_EQ(renderer->stats().culled, 1u);
}

// Camera settings together with the part of the world they should show on a 320 x 240 viewport.
struct CameraCase {
    Vec2 position, zoom, offset;
    Rect2 expected;
};

TEST_F(RenderNodes, CameraVisibleRectFollowsZoomOffsetAndLimits) {
    // The visible size is the viewport divided by the zoom, centred on position plus offset. In
    // the third case it is 320 / 4 = 80 by 240 / 2 = 120 around (110,50), so the corner is (110 -
    // 40, 50 - 60) = (70,-10).
    const CameraCase cases[] = {
        { { 0, 0 }, { 1, 1 }, {}, { -160, -120, 320, 240 } },
        { { 100, 50 }, { 2, 2 }, {}, { 20, -10, 160, 120 } },
        { { 100, 50 }, { 4, 2 }, { 10, 0 }, { 70, -10, 80, 120 } },
        { { 0, 0 }, { 0.5f, 0.5f }, {}, { -320, -240, 640, 480 } },
    };
    for (const auto& c : cases) {
        auto* cam = scene().add<Camera2D>("Cam");
        cam->set_position(c.position);
        cam->set_zoom(c.zoom);
        cam->set_offset(c.offset);
        // A camera added while the tree has no other becomes current by itself, which is why each
        // round removes its camera before the next is added.
        EXPECT_TRUE(cam->is_current());
        EXPECT_EQ(cam->visible_rect(), c.expected);
        // The view transform maps the visible rectangle onto the whole viewport.
        Transform2D v = cam->view_transform(viewport().pixel_size());
        EXPECT_NEAR(v.xform(c.expected.position).x, 0, 1e-3);
        EXPECT_NEAR(v.xform(c.expected.end()).y, 240, 1e-3);
        cam->queue_free();
        // queue_free() only marks the node; the step carries out the removal.
        tree.step(0.016);
    }
    // Limits keep the view inside the map: a camera at the corner shows the corner.
    auto* cam = scene().add<Camera2D>("Limited");
    cam->set_zoom({ 2, 2 });
    // The limits are left, top, right and bottom in world units. At zoom 2 the view is 160 x 120,
    // so a camera at (0,0) would start at (-80,-60) and is pushed back to (0,0). At the far corner
    // the view starts at 1000 - 160 = 840 and 800 - 120 = 680.
    cam->set_limits(0, 0, 1000, 800);
    cam->set_position({ 0, 0 });
    EXPECT_EQ(cam->visible_rect(), Rect2(0, 0, 160, 120));
    cam->set_position({ 2000, 2000 });
    EXPECT_EQ(cam->visible_rect(), Rect2(840, 680, 160, 120));
}

TEST_F(RenderNodes, CameraSmoothingFollowsAndResets) {
    auto* cam = scene().add<Camera2D>("Cam");
    cam->set_position_smoothing_enabled(true);
    cam->set_position_smoothing_speed(5);
    // One step at the origin gives the smoothing a starting point, so the later move is followed
    // gradually.
    tree.step(0.016);
    cam->set_position({ 100, 0 });
    tree.step(0.1);
    float x = cam->screen_center().x;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 100);
    // These steps add up to 1.92 s, enough at speed 5 for the view to come within half a unit of
    // its target.
    for (int i = 0; i < 120; ++i)
        tree.step(0.016);
    EXPECT_NEAR(cam->screen_center().x, 100, 0.5);
    cam->set_position({ -300, 0 });
    // No step follows: the reset itself has to place the view on the new position at once.
    cam->reset_smoothing();
    EXPECT_FLOAT_EQ(cam->screen_center().x, -300);
}

TEST_F(RenderNodes, CameraShakeMovesTheViewAndFadesOut) {
    auto* cam = scene().add<Camera2D>("Cam");
    // The arguments act as the largest offset and the duration in seconds. The first ten steps
    // cover 0.16 s, inside the shake, and the next thirty bring the total to 0.64 s, well past its
    // end.
    cam->shake(6, 0.3);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        tree.step(0.016);
        Vec2 o = cam->shake_offset();
        EXPECT_LE(std::abs(o.x), 6.0f);
        // The result is gathered over all ten steps, so a single step whose offset happens to be
        // zero does not fail the test.
        moved = moved || o != Vec2 {};
    }
    EXPECT_TRUE(moved);
    for (int i = 0; i < 30; ++i)
        tree.step(0.016);
    EXPECT_FALSE(cam->is_shaking());
    // The comparison is exact: once the shake is over, no remainder of the offset may stay in the
    // view.
    EXPECT_EQ(cam->screen_center(), Vec2(0, 0));
}

TEST_F(RenderNodes, CurrentCameraIsPerTreeAndHandsOver) {
    auto* a = scene().add<Camera2D>("A");
    auto* b = scene().add<Camera2D>("B");
    EXPECT_TRUE(a->is_current());
    // Adding a second camera does not take the view away from the first; only make_current() does.
    EXPECT_FALSE(b->is_current());
    b->make_current();
    EXPECT_EQ(Camera2D::current(&tree), b);
    // A second tree shows that the current camera is kept per tree: c becomes current in its own
    // tree and b stays current in the first.
    SceneTree other;
    auto* c = other.root().add<Camera2D>("C");
    EXPECT_TRUE(c->is_current());
    EXPECT_EQ(Camera2D::current(&tree), b);
    b->queue_free();
    tree.step(0.016);
    // Camera a is still in the tree, but removing the current camera does not promote another one.
    // The result is null until a camera is made current.
    EXPECT_EQ(Camera2D::current(&tree), nullptr);
}

TEST_F(RenderNodes, ATileLayerCoveredByAnotherDrawsOnlyWhereTheOtherHasNoTile) {
    auto ts = std::make_shared<TileSet>();
    ts->texture = sheet(32, 16);
    auto* below = scene().add<TileMapLayer>("Below");
    auto* above = scene().add<TileMapLayer>("Above");
    for (auto* l : { below, above })
        l->set_tile_set(ts);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            below->set_cell({ x, y }, 0, { 1, 0 });
    above->set_cell({ 0, 0 });
    above->set_cell({ 3, 3 });
    // This cell lies at pixel (640,640), outside the 320 x 240 viewport, so it does not add to the
    // count of cells drawn by the upper layer.
    above->set_cell({ 40, 40 }); // another chunk, nothing beneath it
    below->set_covered_by(above);
    renderer->build_frame(tree);
    // The lower layer has 4 x 4 = 16 cells and the cover hides two of them, which leaves 14. Each
    // later change to the cover must show in this count in the next frame, so nothing remembered
    // about the cover may go stale.
    EXPECT_EQ(below->last_drawn_cells(), 14u);
    EXPECT_EQ(above->last_drawn_cells(), 2u);
    above->erase_cell({ 0, 0 });
    renderer->build_frame(tree);
    EXPECT_EQ(below->last_drawn_cells(), 15u);
    above->erase_cell({ 3, 3 }); // the covering chunk goes, and another is made in its place
    renderer->build_frame(tree);
    EXPECT_EQ(below->last_drawn_cells(), 16u);
    above->set_cell({ 1, 2 });
    renderer->build_frame(tree);
    EXPECT_EQ(below->last_drawn_cells(), 15u);
    above->set_cell({ 3, 3 });
    // The cover now holds (1,2) and (3,3), so the count would be 14 if it still applied. Getting
    // 16 shows that the lower layer no longer uses the freed node.
    above->queue_free(); // a cover that is gone covers nothing
    // A step of zero length is enough to carry out the removal without moving time forward.
    tree.step(0);
    renderer->build_frame(tree);
    EXPECT_EQ(below->last_drawn_cells(), 16u);
}

TEST_F(RenderNodes, TileLayerSetEraseClearAndDrawsOnlyVisibleCells) {
    auto ts = std::make_shared<TileSet>();
    ts->texture = sheet(160, 16); // ten tiles of 16
    auto* layer = scene().add<TileMapLayer>("Ground");
    layer->set_tile_set(ts);
    for (int y = -5; y < 100; ++y)
        for (int x = -5; x < 100; ++x)
            layer->set_cell({ x, y }, 0, { (x + y) % 10 < 0 ? 0 : (x + y) % 10, 0 });
    EXPECT_EQ(layer->used_cell_count(), 105u * 105u);
    EXPECT_EQ(layer->get_cell_atlas_coords({ 3, 4 }), Vec2i(7, 0));
    EXPECT_EQ(layer->get_cell_source_id({ -5, -5 }), 0);
    layer->erase_cell({ 3, 4 });
    // Erasing an empty cell, or one in a place never filled, does nothing: the count falls by one
    // for the three calls together.
    layer->erase_cell({ 3, 4 });
    layer->erase_cell({ 500, 500 });
    EXPECT_EQ(layer->get_cell_source_id({ 3, 4 }), -1);
    EXPECT_EQ(layer->get_cell_atlas_coords({ 3, 4 }), Vec2i(-1, -1));
    EXPECT_EQ(layer->used_cell_count(), 105u * 105u - 1);
    layer->set_cell({ 2, 2 }, -1); // source -1 erases too
    EXPECT_FALSE(layer->has_cell({ 2, 2 }));
    // 1 << 22 is 4194304, beyond the range of coordinates the layer accepts. The count below is
    // 105 * 105 - 2, the two being cells (3,4) and (2,2).
    layer->set_cell({ 1 << 22, 0 }, 0, { 1, 0 }); // out of range: ignored
    EXPECT_EQ(layer->used_cell_count(), 105u * 105u - 2);
    // The atlas is 160 px wide, so its columns are 0 to 9. The cell already existed, so the count
    // of used cells does not change either.
    layer->set_cell({ 5, 5 }, 0, { 10, 0 }); // no such tile in the atlas: kept, drawn as nothing
    EXPECT_EQ(layer->get_cell_atlas_coords({ 5, 5 }), Vec2i(10, 0));

    // The viewport (320 x 240 at zoom 1, camera at 160,120) shows cells 0..20 x 0..15.
    auto* cam = scene().add<Camera2D>("Cam");
    cam->set_position({ 160, 120 });
    const DrawList& l = renderer->build_frame(tree);
    // The 20 x 15 cells wholly in view, less the two erased ones and the one without a tile, give
    // the lower bound. The upper bound, 21 x 16, allows for cells that only touch the view's far
    // edges.
    EXPECT_GE(layer->last_drawn_cells(), 20u * 15u - 3);
    // A tile drawn from column 10 would end at u = 176 / 160 = 1.1, so this loop would catch it.
    for (const auto& v : l.vertices)
        EXPECT_LE(v.u, 1.0f);
    EXPECT_LE(layer->last_drawn_cells(), 21u * 16u);
    EXPECT_EQ(l.batches.size(), 1u); // one atlas, one batch

    // The result is the cell's centre: 2 * 16 + 8 = 40 and 3 * 16 + 8 = 56.
    EXPECT_EQ(layer->map_to_local({ 2, 3 }), Vec2(40, 56));
    // Division rounds down and not towards zero: x -1 belongs to cell -1, and y 17 to cell 1.
    EXPECT_EQ(layer->local_to_map({ -1, 17 }), Vec2i(-1, 1));
    layer->clear();
    EXPECT_EQ(layer->used_cell_count(), 0u);
    renderer->build_frame(tree);
    EXPECT_EQ(layer->last_drawn_cells(), 0u);
}

// The tile layer writes its quads itself; they must be those of drawing each cell it shows as
// one region, in the same order (chunks row by row, cells row by row within each).
TEST_F(RenderNodes, TileLayerQuadsAreThoseOfItsCellsDrawnOneRegionAtATime) {
    // One way of placing the layer on the screen, with the spacing of tiles in the atlas and
    // whether a second layer covers the first.
    struct Case {
        const char* name;
        Transform2D xform;
        Vec2i margin, separation;
        bool covered;
    };
    const Case cases[] = {
        { "plain", Transform2D {}, {}, {}, false },
        { "zoomed out, moved", Transform2D::make({ -13.5f, 7.25f }, 0, { 0.28f, 0.28f }), {}, {}, false },
        { "zoomed in, mostly off screen", Transform2D::make({ -200, -90 }, 0, { 3, 3 }), {}, {}, false },
        { "mirrored", Transform2D::make({ 300, 0 }, 0, { -1.5f, 1 }), {}, {}, false },
        { "margin and separation", Transform2D::make({}, 0, { 0.5f, 0.5f }), { 1, 2 }, { 2, 1 }, false },
        { "covered", Transform2D::make({}, 0, { 0.5f, 0.5f }), {}, {}, true },
        { "turned", Transform2D::make({ 50, 0 }, 0.3f, { 1, 1 }), {}, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ts = std::make_shared<TileSet>();
        // With 16 px tiles and no margin, 100 x 40 holds 6 columns and 2 rows. The cells set below
        // ask for columns up to 6 and rows up to 2, so some of them name tiles that do not exist
        // and must be skipped.
        ts->texture = sheet(100, 40);
        ts->margin = c.margin;
        ts->separation = c.separation;
        // The layers stand alone, outside any scene, and only the first is drawn; the cover is
        // merely asked which cells it has. A chunk is 32 cells wide, so columns 0 to 49 fill one
        // chunk and part of the next.
        TileMapLayer layer("Ground"), cover("Cover");
        layer.set_tile_set(ts);
        cover.set_tile_set(ts);
        // Two chunks side by side; some cells empty, some naming tiles beyond the atlas.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 50; ++x)
                if ((x * 7 + y * 3) % 11 != 0) layer.set_cell({ x, y }, 0, { (x + y) % 7, (x * y) % 3 });
        for (int x = 0; x < 50; x += 3)
            cover.set_cell({ x, x % 20 });
        if (c.covered) layer.set_covered_by(&cover);
        const Rect2 screen(0, 0, 320, 240);
        const Color tint { 0.42f, 0.42f, 0.5f, 1 };
        // Both lists start from the same canvas state, so any difference comes from how the tiles
        // were written. The canvas writes into the list passed in, so that list must outlive it.
        const auto canvas_for = [&](DrawList& list) {
            Canvas k(list);
            k.set_screen_rect(screen);
            k.set_transform(c.xform);
            k.set_modulate(tint);
            // The layer's vertices and indices therefore do not start at 0, which exposes offsets
            // that leave out what is already in the list.
            k.draw_rect({ 0, 0, 4, 4 }, Color::white()); // something drawn before, in another batch
            return k;
        };
        // Drawn afresh, again unchanged, after cells of both layers changed and after the atlas
        // did (what the layer keeps of a chunk between frames must follow them).
        for (const char* when : { "first", "again", "after changes", "after the atlas changed" }) {
            SCOPED_TRACE(when);
            // The string_view makes this a comparison of text; comparing the two const char*
            // values directly would compare addresses.
            if (std::string_view(when) == "after changes") {
                layer.set_cell({ 4, 2 }, 0, { 6, 2 });
                layer.erase_cell({ 5, 2 });
                layer.set_cell({ 33, 3 }, 0, { 1, 1 });
                layer.set_cell({ 0, 0 }, 0, { 2, 0 }); // the cover hides it
                cover.set_cell({ 1, 2 });
                // Column 33 had a cover cell at row 33 % 20 = 13, so this uncovers a place in the
                // second chunk, while the line before covers a new one in the first.
                cover.erase_cell({ 33, 13 });
            }
            if (std::string_view(when) == "after the atlas changed")
                ts->texture = sheet(68, 40); // a narrower atlas, its cells unchanged: fewer columns
            DrawList got;
            Canvas a = canvas_for(got);
            layer.draw(a);
            // The cells the layer looks at (those its view's rectangle touches), region by region,
            // its two chunks taken in either order (a layer zoomed far out walks its chunks as it
            // holds them).
            const Rect2 view = a.visible_rect();
            const Vec2i c0 = layer.local_to_map(view.position), c1 = layer.local_to_map(view.end());
            const int cols = ts->columns(), rows = ts->rows();
            size_t listed = 0;
            // Builds the expected list with one draw call per cell, visiting the chunks in the
            // given order. Within a chunk the cells are limited to the chunk's 32 columns, the
            // filled area and the view. It also resets and refills listed, whose final value is
            // the same for either order.
            const auto reference = [&](std::array<int, 2> chunks) {
                DrawList list;
                Canvas k = canvas_for(list);
                listed = 0;
                for (int cx : chunks)
                    for (int y = std::max(c0.y, 0); y <= std::min(c1.y, 19); ++y)
                        for (int x = std::max(cx * 32, c0.x); x <= std::min({ cx * 32 + 31, 49, c1.x });
                             ++x) {
                            const Vec2i at = layer.get_cell_atlas_coords({ x, y });
                            // An empty cell reports (-1,-1), so the first test skips it; the other
                            // two skip tiles beyond the atlas.
                            if (at.x < 0 || at.x >= cols || at.y >= rows) continue;
                            if (c.covered && cover.has_cell({ x, y })) continue;
                            ++listed;
                            const Rect2 dest(float(x) * 16, float(y) * 16, 16, 16);
                            // Tiles start after the margin and repeat every 16 px plus the
                            // separation. With margin 1 and separation 2, column 2 starts at 1 + 2
                            // * 18 = 37.
                            const Rect2 src(float(c.margin.x + at.x * (16 + c.separation.x)),
                                            float(c.margin.y + at.y * (16 + c.separation.y)), 16, 16);
                            k.draw_texture_region(ts->texture.get(), dest, src);
                        }
                return list;
            };
            // What differs between two lists ("" for nothing).
            const auto differ = [](const DrawList& g, const DrawList& w) -> std::string {
                if (g.commands != w.commands) return "commands";
                if (g.vertices.size() != w.vertices.size()) return "vertex count";
                for (size_t i = 0; i < g.vertices.size(); ++i) {
                    const DrawVertex &p = g.vertices[i], &q = w.vertices[i];
                    if (!(p.x == q.x && p.y == q.y && p.u == q.u && p.v == q.v && p.r == q.r && p.g == q.g &&
                          p.b == q.b && p.a == q.a))
                        return "vertex " + std::to_string(i);
                }
                // The form of std::equal with both end iterators also returns false when the
                // lengths differ, so no separate size check is needed.
                if (!std::equal(g.indices.begin(), g.indices.end(), w.indices.begin(), w.indices.end()))
                    return "indices";
                if (g.batches.size() != w.batches.size()) return "batch count";
                for (size_t i = 0; i < g.batches.size(); ++i) {
                    const DrawBatch &p = g.batches[i], &q = w.batches[i];
                    if (p.texture != q.texture || p.filter != q.filter || p.first_vertex != q.first_vertex ||
                        p.vertex_count != q.vertex_count || p.first_index != q.first_index ||
                        p.index_count != q.index_count || p.x0 != q.x0 || p.y0 != q.y0 || p.x1 != q.x1 ||
                        p.y1 != q.y1)
                        return "batch " + std::to_string(i);
                }
                return "";
            };
            const std::string in_order = differ(got, reference({ 0, 1 }));
            const std::string other_way = differ(got, reference({ 1, 0 }));
            // Matching one of the two chunk orders is enough. On failure the message shows what
            // differed for each.
            EXPECT_TRUE(in_order.empty() || other_way.empty()) << in_order << " / " << other_way;
            EXPECT_EQ(layer.last_drawn_cells(), listed);
            // The leading rectangle accounts for 4 vertices, so this makes sure the layer drew
            // something and two empty results cannot pass as equal.
            EXPECT_GT(got.vertices.size(), 4u);
        }
    }
}

TEST_F(RenderNodes, TileLayerModulateTintsItsTiles) {
    auto ts = std::make_shared<TileSet>();
    ts->texture = sheet(16, 16);
    auto* layer = scene().add<TileMapLayer>("Below");
    layer->set_tile_set(ts);
    // Source and atlas coordinates are left at their defaults, which here select a tile that is
    // drawn.
    layer->set_cell({ 0, 0 });
    layer->set_modulate({ 0.5f, 0.5f, 0.5f, 1 });
    const DrawList& l = renderer->build_frame(tree);
    ASSERT_EQ(l.vertices.size(), 4u);
    EXPECT_EQ(l.vertices[0].r, 128);
    EXPECT_EQ(l.vertices[0].a, 255);
}

TEST_F(RenderNodes, OneShotParticlesEmitAmountThenDieAfterLifetime) {
    auto* p = scene().add<Particles2D>("P");
    p->set_amount(50);
    p->set_lifetime(0.5);
    p->set_one_shot(true);
    // Explosiveness 1 releases the whole amount at once, so all 50 particles exist after the first
    // short step.
    p->set_explosiveness(1);
    p->set_initial_velocity(10, 20);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    tree.step(0.01);
    EXPECT_EQ(p->active_count(), 50);
    for (int i = 0; i < 40; ++i) // 0.4 s: still alive
        tree.step(0.01);
    EXPECT_EQ(p->active_count(), 50);
    EXPECT_EQ(finished, 0);
    const DrawList& l = renderer->build_frame(tree);
    EXPECT_EQ(l.batches.size(), 1u); // one batch for the system
    // Each particle is one quad of four vertices.
    EXPECT_EQ(l.vertices.size(), 50u * 4);
    for (int i = 0; i < 20; ++i)
        tree.step(0.01);
    // By now 0.61 s have passed, beyond the lifetime of 0.5 s, so all the particles are gone, the
    // signal has fired and emission has stopped by itself.
    EXPECT_EQ(p->active_count(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->emitting());
    for (int i = 0; i < 20; ++i)
        tree.step(0.01);
    // A further 0.2 s must not raise the signal again.
    EXPECT_EQ(finished, 1);
}

TEST_F(RenderNodes, ContinuousParticlesKeepAboutAmountAlive) {
    auto* p = scene().add<Particles2D>("P");
    p->set_amount(100);
    p->set_lifetime(1);
    p->set_explosiveness(0);
    tree.step(0.5);
    EXPECT_NEAR(p->active_count(), 50, 2); // a steady stream: half the cycle, half the amount
    // Two more seconds are two full lifetimes, so particles born early have died and births
    // balance deaths at about the set amount.
    for (int i = 0; i < 100; ++i)
        tree.step(0.02);
    EXPECT_NEAR(p->active_count(), 100, 2);
    p->set_emitting(false);
    // Living particles are left to run out after emission stops; 60 * 0.02 = 1.2 s is longer than
    // the lifetime of 1 s.
    for (int i = 0; i < 60; ++i)
        tree.step(0.02);
    EXPECT_EQ(p->active_count(), 0);
}

TEST_F(RenderNodes, WorldSpaceParticlesStayBehindAMovingEmitter) {
    auto* holder = scene().add<Node2D>("H");
    auto* p = holder->add<Particles2D>("P");
    p->set_amount(1);
    p->set_lifetime(10);
    p->set_one_shot(true);
    p->set_explosiveness(1);
    // Gravity is removed so that the single particle stays where it was born and its position can
    // be compared exactly.
    p->set_gravity({});
    p->set_scale_amount(2, 2);
    tree.step(0.01);
    // The emitter moves only after the particle was born, so its position now tells the two
    // coordinate modes apart. The quad is 2 units wide, so its left edge is 0 - 1 = -1 in world
    // space and 100 - 1 = 99 in local space.
    holder->set_position({ 100, 0 });
    const DrawList& l = renderer->build_frame(tree);
    ASSERT_EQ(l.vertices.size(), 4u);
    EXPECT_NEAR(l.vertices[0].x, -1, 1e-3); // born at the origin, still there
    p->set_local_coords(true);
    // The restart replaces the old particle with one born under the new setting.
    p->restart();
    tree.step(0.01);
    const DrawList& l2 = renderer->build_frame(tree);
    ASSERT_EQ(l2.vertices.size(), 4u);
    EXPECT_NEAR(l2.vertices[0].x, 99, 1e-3); // local: moves with the emitter
}

TEST_F(RenderNodes, ParticleColourRampBlendsOverLife) {
    Particles2D p;
    // The stops are given in reverse order on purpose: ramp_at(0) must still return the red one,
    // so the ramp has to order them by position. Halfway, each channel including alpha is the mean
    // of the two, and a position of 2 is held at the last stop.
    p.set_color_ramp({ { 1, Color(0, 0, 1, 0) }, { 0, Color(1, 0, 0, 1) } });
    EXPECT_EQ(p.ramp_at(0), Color(1, 0, 0, 1));
    EXPECT_EQ(p.ramp_at(0.5f), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(p.ramp_at(2), Color(0, 0, 1, 0));
}

TEST_F(RenderNodes, AnimatedSpritePlaysLoopsAndFinishes) {
    auto frames = std::make_shared<SpriteFrames>();
    auto tex = sheet(64, 16);
    frames->add_sheet_frames("walk", tex, 4, 1, { 0, 1, 2, 3 });
    frames->set_animation_speed("walk", 10);
    frames->add_sheet_frames("die", tex, 4, 1, { 3, 2 });
    frames->set_animation_speed("die", 10);
    frames->set_animation_loop("die", false);
    auto* s = scene().add<AnimatedSprite2D>("A");
    s->set_sprite_frames(frames);
    int finished = 0, looped = 0;
    s->animation_finished.connect([&] { ++finished; });
    s->animation_looped.connect([&] { ++looped; });
    s->play("walk");
    tree.step(0.25); // 2.5 frames at 10 fps
    // 2.5 frames have elapsed, so the third frame, index 2, is showing.
    EXPECT_EQ(s->frame(), 2);
    tree.step(0.2);
    // In total 0.45 s is 4.5 frames; after four the animation wraps to index 0 and reports one
    // loop.
    EXPECT_EQ(s->frame(), 0);
    EXPECT_EQ(looped, 1);
    s->play("die");
    // Starting another animation goes back to its first frame and does not carry over the time
    // left from the previous one.
    EXPECT_EQ(s->frame(), 0);
    tree.step(0.15);
    EXPECT_EQ(s->frame(), 1);
    tree.step(0.1);
    // After 0.25 s the two frames, 0.2 s at 10 fps, are used up. This animation does not loop, so
    // it finishes instead of wrapping.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(s->frame(), 1); // stays on its last frame
    const DrawList& l = renderer->build_frame(tree);
    ASSERT_EQ(l.vertices.size(), 4u);
    // The last entry of "die" is sheet frame 2, which starts at 32 of 64 px, hence u = 0.5.
    EXPECT_FLOAT_EQ(l.vertices[0].u, 0.5f); // frame index 2 of the sheet
    s->play("nonexistent");
    // Asking for an unknown animation leaves the current one in place.
    EXPECT_EQ(s->animation(), "die");
}

// A screen built outside every layer and without a camera (a start screen) lays out against the
// logical size, so it is drawn at the content scale too; a camera's world is not.
TEST_F(RenderNodes, WorldCanvasWithoutACameraScalesByContentScale) {
    auto* r = scene().add<ColorRect2D>("R");
    r->set_position({ 10, 10 });
    r->set_size({ 5, 5 });
    viewport().set_content_scale(2);
    const DrawList& scaled = renderer->build_frame(tree);
    ASSERT_EQ(scaled.vertices.size(), 4u);
    // The corners at 10 and 15 are doubled to 20 and 30, just as on a canvas layer.
    EXPECT_FLOAT_EQ(scaled.vertices[0].x, 20);
    EXPECT_FLOAT_EQ(scaled.vertices[2].x, 30);
    EXPECT_EQ(r->canvas_transform().xform({ 10, 10 }), Vec2(20, 20)) << "hit-testing agrees with the drawing";

    auto* cam = scene().add<Camera2D>("Cam");
    // The content scale is still 2 here. The camera at zoom 1 shows world x 0 to 320, so the
    // corner at 10 stays at 10 on screen.
    cam->set_position({ 160, 120 }); // centred: the view matches the canvas at zoom 1
    const DrawList& world = renderer->build_frame(tree);
    ASSERT_EQ(world.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(world.vertices[0].x, 10) << "a camera's world keeps its own zoom";
}

TEST_F(RenderNodes, InterfaceScaleSettingReachesTheViewport) {
    window::set_content_scale(1.5f);
    EXPECT_FLOAT_EQ(viewport().content_scale(), 1.5f);
    EXPECT_EQ(viewport().size(), Vec2(320 / 1.5f, 240 / 1.5f));
    // Destroying the renderer must also end its link to the window setting; the viewport then
    // keeps 1.5 when the setting changes to 2.
    renderer.reset();
    window::set_content_scale(2); // no renderer: no longer connected
    EXPECT_FLOAT_EQ(viewport().content_scale(), 1.5f);
    // The window's setting is not part of the fixture, so it is put back here for the tests that
    // follow. The checks above are EXPECT and not ASSERT, so this line runs even when one of them
    // fails.
    window::reset();
}
