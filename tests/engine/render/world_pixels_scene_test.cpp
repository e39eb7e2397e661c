// A crowded corner of the world rendered headless and compared with the picture it made before
// drawing was batched: tiles, sprites from the game's sheets, nameplates with outlined names and
// bars, particles, spell lines and polygons, floating text with a shadow, and a magnified view.

#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/animated_sprite_2d.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/polygon_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"
#include "support/screen_compare.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds one fixed, crowded scene, renders it headless at 480 x 270 and compares the pixels with
// stored reference pictures. The fixture's SetUp prepares files, viewport, renderer and an empty
// scene; each test then calls build once with a zoom, and draws and compares. Everything placed is
// computed from loop indices, a fixed particle seed and a fixed number of time steps, so that runs
// can be compared. Changing a number, a text or a colour in build changes the picture and calls
// for new references. The last test checks the comparison itself, by making small changes that it
// has to notice.
constexpr int W = 480, H = 270;

struct WorldPixels : ::testing::Test {
    // Declared before the renderer, so it is destroyed after it.
    SceneTree tree;
    std::unique_ptr<Renderer> renderer;
    // Not owned: the tree holds the scene, and this pointer is set in SetUp once the tree has
    // taken it.
    Node* scene { nullptr };

    void SetUp() override {
        files::init(
            { VANDOR_SOURCE_DIR, (std::filesystem::temp_directory_path() / "vandor_world_pixels").string() });
        reset_viewport();
        // Set to the renderer's own output size, after the reset, which would otherwise undo it.
        viewport().set_pixel_size({ float(W), float(H) });
        renderer = Renderer::create_headless(W, H);
        ASSERT_NE(renderer, nullptr);
        renderer->set_clear_color(Color(0.05f, 0.05f, 0.08f));
        tree.set_current_scene(std::make_unique<Node>("World"));
        scene = tree.current_scene();
    }

    // Fills the scene and runs it for half a second. Call it once per test: it adds nodes to the
    // scene and clears nothing first. The zoom reaches only the camera, so the world is the same
    // at every zoom.
    void build(float zoom) {
        auto ts = std::make_shared<TileSet>();
        ts->texture = load_texture("res://assets/Tiles/tileset.png");
        ASSERT_NE(ts->texture, nullptr);
        auto* ground = scene->add<TileMapLayer>("Ground");
        ground->set_tile_set(ts);
        auto* deco = scene->add<TileMapLayer>("Deco");
        deco->set_tile_set(ts);
        deco->set_z_index(1);
        // Starts at -2, so the tiles begin outside the picture's top left corner.
        for (int y = -2; y < 24; ++y)
            for (int x = -2; x < 36; ++x) {
                ground->set_cell({ x, y }, 0, { (x * 7 + y * 3) % 12, 0 });
                // Scatters decorations over about one cell in nine. Cell (1, 2) gives 5 + 22 = 27,
                // a multiple of 9, so it gets column 40 + 3 = 43; cell (1, 1) gives 16 and stays
                // bare.
                if ((x * 5 + y * 11) % 9 == 0) deco->set_cell({ x, y }, 0, { 40 + (x + y) % 20, 0 });
            }
        auto* cam = scene->add<Camera2D>("Camera");
        cam->set_zoom({ zoom, zoom });
        // The middle of the 480 x 270 picture, so both zooms look at the same spot.
        cam->set_position({ 240, 135 });

        const char* sheets[] = { "res://assets/classes/knight.png", "res://assets/monsters/goblin.png",
                                 "res://assets/monsters/skeleton.png", "res://assets/monsters/wolf.png",
                                 "res://assets/classes/sorcerer.png" };
        auto* entities = scene->add<Node2D>("Entities");
        // Three rows of eight, each row shifted 9 to the right and the heights staggered by 0, 6
        // or 12. C9, for example, stands at x = 40 + 52 + 9 = 101, y = 50 + 70 + 0 = 120.
        for (int i = 0; i < 24; ++i) {
            auto* ch = entities->add<Node2D>("C" + std::to_string(i));
            ch->set_z_index(2);
            // Close enough that nameplates overlap sprites and each other.
            ch->set_position(
                { float(40 + (i % 8) * 52 + (i / 8) * 9), float(50 + (i / 8) * 70 + (i % 3) * 6) });
            const TextureRef sheet = load_texture(sheets[i % 5]);
            ASSERT_NE(sheet, nullptr);
            // Every fourth character is animated and the rest are plain sprites, so both ways of
            // drawing from the same sheets are in the picture.
            if (i % 4 == 0) {
                auto frames = std::make_shared<SpriteFrames>();
                frames->add_sheet_frames("walk", sheet, 9, 4, { 18, 19, 20, 21 });
                auto* spr = ch->add<AnimatedSprite2D>("Sprite");
                spr->set_sprite_frames(frames);
                spr->set_animation("walk");
                spr->set_frame(i % 4);
            } else {
                auto* spr = ch->add<Sprite2D>("Sprite");
                spr->set_texture(sheet);
                spr->set_hframes(9);
                spr->set_vframes(4);
                // A sheet has 9 x 4 = 36 frames, so the remainder keeps the index in range if more
                // characters are added.
                spr->set_frame(i % 36);
                spr->set_flip_h(i % 2 == 1);
            }
            auto* plate = ch->add<Node2D>("Nameplate");
            // Text and bars are laid out large and scaled down: the 44 size name ends up near 10
            // pixels high at zoom 1, and the 140 wide bar about 31 across. The plate's own
            // position is in the character's units and isn't scaled.
            plate->set_scale({ 1 / 4.5f, 1 / 4.5f });
            plate->set_position({ 0, -22 });
            plate->set_z_index(5);
            auto* name = plate->add<Label2D>("Name");
            // The accented letters here and in the damage text bring characters beyond ASCII into
            // the comparison.
            name->set_text(i % 3 == 0   ? "Aria Valente"
                           : i % 3 == 1 ? "Goblin Ágil"
                                        : "Lobo " + std::to_string(i));
            name->set_font_size(44);
            name->set_outline_size(6);
            name->set_color(i % 2 ? Color(1, 0.3f, 0.3f) : Color(0.3f, 1, 0.4f));
            auto* hp = plate->add<ColorRect2D>("HpBg");
            hp->set_position({ -70, 24 });
            hp->set_size({ 140, 12 });
            hp->set_color(Color(0.15f, 0, 0, 0.85f));
            auto* fill = hp->add<ColorRect2D>("Fill");
            // From 14 to 140 wide, a tenth to the whole of the bar behind it; C9 has a full one.
            fill->set_size({ 14.0f * float(1 + i % 10), 12 });
            fill->set_color(Color(0.1f, 0.8f, 0.1f));
            auto* mp = plate->add<ColorRect2D>("MpBg");
            mp->set_position({ -70, 38 });
            mp->set_size({ 140, 10 });
            mp->set_color(Color(0.1f, 0.2f, 0.9f, 0.7f));
        }
        auto* fx = entities->add<Particles2D>("Fx");
        // Without a fixed seed the particles could fly differently on each run and never match a
        // stored picture.
        fx->set_seed(7);
        fx->set_position({ 250, 140 });
        fx->set_z_index(10);
        fx->set_amount(300);
        fx->set_spread(180);
        fx->set_initial_velocity(20, 70);
        fx->set_scale_amount(1, 3);
        fx->set_color_ramp({ { 0, Color(1, 0.8f, 0.2f, 1) }, { 1, Color(1, 0.2f, 0, 0) } });
        fx->set_emission_shape(EmissionShape::Circle);
        fx->set_emission_radius(10);

        auto* bolt = entities->add<Line2D>("Bolt");
        bolt->set_points({ { 60, 200 }, { 140, 150 }, { 200, 210 }, { 300, 120 } });
        bolt->set_width(6);
        bolt->set_default_color(Color(0.5f, 0.8f, 1, 0.7f));
        bolt->set_z_index(8);
        auto* zone = entities->add<Polygon2D>("Zone");
        zone->set_polygon({ { 330, 170 }, { 420, 150 }, { 450, 230 }, { 380, 250 }, { 340, 220 } });
        zone->set_color(Color(0.8f, 0.2f, 0.9f, 0.35f));
        zone->set_z_index(3);
        auto* dmg = entities->add<Label2D>("Damage");
        dmg->set_text("-128 Crítico!");
        dmg->set_font_size(14);
        dmg->set_color(Color(1, 0.9f, 0.2f));
        dmg->set_shadow(Color(0, 0, 0, 0.8f), { 1, 1 });
        dmg->set_position({ 250, 110 });
        dmg->set_z_index(20);
        for (int i = 0; i < 30; ++i) // particles into flight, animations along
            tree.step(1.0 / 60.0);
    }

    // Draws the scene as it stands and compares it with the reference of that name. The picture is
    // saved under the same name before the comparison, so a failed run leaves its image to look
    // at.
    void expect_same(const std::string& name) {
        renderer->draw_frame(tree);
        const Image img = renderer->read_pixels();
        renderer->save_png(std::string(VANDOR_ARTIFACTS_DIR) + "/" + name);
        const testkit::ScreenDiff d = testkit::compare_to_reference(img, name);
        EXPECT_TRUE(d.matches) << d.report;
    }
};

} // namespace

TEST_F(WorldPixels, CrowdedStreetLooksAsBefore) {
    build(1.0f);
    expect_same("world_crowd.png");
}

// The same world at a fractional scale, where edges fall between pixels, with a reference of its
// own.
TEST_F(WorldPixels, MagnifiedCrowdLooksAsBefore) {
    build(1.75f);
    expect_same("world_crowd_zoomed.png");
}

// Guards against a comparison so tolerant that it passes anything. It calls compare_to_reference
// directly because expect_same would demand a match, and it has to build at zoom 1 since it uses
// that picture's reference.
TEST_F(WorldPixels, ComparisonCatchesANameMovedByAPixelOrRecoloured) {
    build(1.0f);
    auto* plate = scene->get_node_as<Node2D>("Entities/C9/Nameplate");
    ASSERT_NE(plate, nullptr);
    // The plate's parent isn't scaled and the zoom is 1, so one unit here is one pixel on screen.
    plate->set_position(plate->position() + Vec2 { 1, 0 });
    renderer->draw_frame(tree);
    EXPECT_FALSE(testkit::compare_to_reference(renderer->read_pixels(), "world_crowd.png").matches);
    // Put back first, so the second mismatch can come only from the colour.
    plate->set_position(plate->position() - Vec2 { 1, 0 });
    // C9 is odd, so its name was (1, 0.3, 0.3): only green changes, by 0.02, about 5 steps of 255.
    plate->get_node_as<Label2D>("Name")->set_color(Color(1, 0.32f, 0.3f));
    renderer->draw_frame(tree);
    EXPECT_FALSE(testkit::compare_to_reference(renderer->read_pixels(), "world_crowd.png").matches);
}
