// What floats over the local player: the nameplate built over two frames at the camera's zoom,
// the bars and the name in the health colour, the skull icon (shown late when set early, none for
// an id outside the sheet), the chat bubble with its cut, wrap, place and fade; and a picture of
// the player on the surface by the temple with all of it.
#include "client/scenes/world/entities/chat_bubble.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "common/chunk_codec.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

#include <set>

using namespace vandor;
using namespace player_test;

namespace {

// Helpers for finding the player's children by node path; nothing here builds a nameplate, the
// frames run by each test do that.
class PlayerOverhead : public PlayerFixture {
protected:
    // The nameplate takes its sizes from the zoom that is current when it is built, so call this
    // before the frames that build it. The camera is a child of the player and moves with it.
    engine::Camera2D* camera(float zoom) {
        auto* cam = player->add<engine::Camera2D>("Camera");
        cam->set_zoom({ zoom, zoom });
        cam->make_current();
        return cam;
    }
    engine::Color name_colour() const {
        return player->get_node_as<engine::Label2D>("Nameplate/NameLabel")->color();
    }
    // Callers use the result without a check, so run the frames that build the nameplate first.
    engine::ColorRect2D* rect(const char* path) const {
        return player->get_node_as<engine::ColorRect2D>(path);
    }
};

// The colour goes by share of health: above one half green, above one quarter amber, otherwise
// red. Both limits belong to the lower colour, so 50 of 100 is amber and 25 of 100 is red.
constexpr engine::Color GREEN { 0.0f, 0.75f, 0.0f };
constexpr engine::Color AMBER { 0.75f, 0.55f, 0.0f };
constexpr engine::Color RED { 0.75f, 0.0f, 0.0f };

} // namespace

TEST_F(PlayerOverhead, TheNameplateIsBuiltOverTwoFramesAtTheCameraZoom) {
    // Set before map(), because the player reads this record while it is being loaded.
    tree->set_meta("net_world_enter", Record { { "name", "" }, { "skull", 3 } });
    map(open_rows(8, 8), { 3, 3 });
    EXPECT_EQ(player->player_name, "") << "an empty name stays empty";
    camera(3.0f);
    // No frame has run since the load, so there is no nameplate yet and the skull number can only
    // wait in skull_type.
    EXPECT_EQ(player->nameplate(), nullptr);
    EXPECT_EQ(player->skull_type, 3) << "stored before anything shows it";
    frame();
    Nameplate* box = player->nameplate();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->modulate().a, 0.0f) << "transparent until the next frame";
    EXPECT_EQ(PlayerProbe::skull_sprite(*player), nullptr);
    auto* name = player->get_node_as<engine::Label2D>("Nameplate/NameLabel");
    ASSERT_NE(name, nullptr);
    // The label shows dots for an empty name, while player_name itself stays empty.
    EXPECT_EQ(name->text(), "...");
    EXPECT_EQ(name->font_size(), 12);
    EXPECT_EQ(name->outline_size(), 4);
    // Sizes inside the box are in screen pixels: 20 x 3 wide and 1.5 x 3 high. The box's scale of
    // 1/3 brings them back to 20 by 1.5 in the world, so the text is laid out at its final size on
    // the screen.
    EXPECT_EQ(rect("Nameplate/HpBarBg")->size(), (engine::Vec2 { 60.0f, 4.5f }));
    EXPECT_EQ(rect("Nameplate/MpBarBg")->size(), (engine::Vec2 { 60.0f, 4.5f }));
    EXPECT_EQ(box->scale(), (engine::Vec2 { 1 / 3.0f, 1 / 3.0f }));
    frame();
    EXPECT_FLOAT_EQ(box->modulate().a, 1.0f);
    // Centred over the player, the mana bar's lower edge 10 px above its centre.
    const engine::ColorRect2D* mana = rect("Nameplate/MpBarBg");
    // The box's position is in world units but the bar's is in its own scaled space, so only the
    // bar's part is divided by the zoom.
    EXPECT_NEAR(box->position().y + (mana->position().y + mana->size().y) / 3.0f, -10.0f, 1e-4);
    EXPECT_NEAR(box->position().x + (mana->position().x + mana->size().x * 0.5f) / 3.0f, 0.0f, 1e-4);
    engine::Sprite2D* skull = PlayerProbe::skull_sprite(*player);
    ASSERT_NE(skull, nullptr);
    EXPECT_TRUE(skull->visible()) << "the early skull shows once built";
    EXPECT_EQ(skull->region_rect(), (engine::Rect2 { { 1031, 340 }, { 400, 393 } }));
    // The skull is scaled to a height of 5.4 from its 393 px region. Its x is half the scaled
    // width plus 4, about 2.75 + 4 = 6.75.
    EXPECT_NEAR(skull->scale().x, 5.4f / 393.0f, 1e-6);
    EXPECT_NEAR(skull->position().x, 400 * 5.4f / 393 * 0.5f + 4, 1e-4);

    player->update_skull(0);
    EXPECT_FALSE(skull->visible());
    player->update_skull(1);
    EXPECT_EQ(skull->region_rect().position, (engine::Vec2 { 95, 340 }));
    // The number is stored even when there is no picture for it; only the sprite is hidden.
    player->update_skull(7);
    EXPECT_FALSE(skull->visible()) << "no skull outside the sheet's four";
    EXPECT_EQ(player->skull_type, 7);
}

TEST_F(PlayerOverhead, BarsAndNameTakeTheHealthColour) {
    map(open_rows(8, 8), { 3, 3 });
    // The first frame builds the nameplate and the second places and shows it.
    frames(2);
    const float full = rect("Nameplate/HpBarBg")->size().x;
    // 20 x 4.5, so a player without a camera is treated as if the zoom were 4.5.
    ASSERT_NEAR(full, 90.0f, 1e-4) << "20 x the zoom of no camera";
    EXPECT_EQ(player->get_node_as<engine::Label2D>("Nameplate/NameLabel")->font_size(), 18);
    struct Case {
        int hp, max;
        engine::Color colour;
        float share;
    };
    // Pairs on both sides of each colour limit, then the odd values: a maximum of 0 counts as full
    // health, and shares above 1 or below 0 are held to the ends of the bar.
    const Case cases[] = { { 51, 100, GREEN, 0.51f }, { 50, 100, AMBER, 0.5f }, { 26, 100, AMBER, 0.26f },
                           { 25, 100, RED, 0.25f },   { 0, 0, GREEN, 1.0f },    { 130, 100, GREEN, 1.0f },
                           { -5, 100, RED, 0.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << "/" << c.max);
        // The fields are set along with the signal, so the two agree whichever of them the
        // nameplate reads.
        player->player_hp = c.hp;
        player->player_max_hp = c.max;
        events().player_health_changed.emit(c.hp, c.max);
        EXPECT_EQ(rect("Nameplate/HpBarBg/HpBarFill")->color(), c.colour);
        EXPECT_EQ(name_colour(), c.colour);
        EXPECT_NEAR(rect("Nameplate/HpBarBg/HpBarFill")->size().x, full * c.share, 1e-3);
    }
    player->player_mp = 25;
    player->player_max_mp = 100;
    events().player_mana_changed.emit(25, 100);
    // 25 of 100 mana on a bar 90 wide gives a fill of 22.5.
    EXPECT_NEAR(rect("Nameplate/MpBarBg/MpBarFill")->size().x, full * 0.25f, 1e-3);
    EXPECT_EQ(rect("Nameplate/MpBarBg/MpBarFill")->color(), (engine::Color { 0.0f, 0.3f, 0.9f }));
}

TEST_F(PlayerOverhead, AChatBubbleIsCutWrappedPlacedAndFadesAway) {
    map(open_rows(8, 8), { 3, 3 });
    camera(4.5f);
    frames(2);
    std::string text;
    // Each word adds 8 characters, so the loop stops at 256, well over the 200 that a bubble
    // shows.
    while (text.size() < 250)
        text += "palavra ";
    player->show_chat_bubble("   " + text + "  ", { 1.0f, 0.8f, 0.0f });
    auto* bubble = dynamic_cast<engine::Label2D*>(player->chat_bubble());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->name(), "ChatBubble");
    const std::string shown = bubble->text();
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    std::string flat = shown;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    // Spaces around the line are trimmed before the cut, so the count starts at the first word:
    // 197 characters and three dots make 200. The cut may fall inside a word, here after "palav".
    EXPECT_EQ(flat, text.substr(0, 197) + "...");
    size_t longest = 0, run = 0;
    // Counts the characters since the last line break and keeps the largest count. The text is
    // plain ASCII, so bytes and characters are the same.
    for (char ch : shown)
        longest = std::max(longest, run = ch == '\n' ? 0 : run + 1);
    EXPECT_LE(longest, 50u);
    EXPECT_EQ(bubble->font_size(), 22);
    EXPECT_EQ(bubble->outline_size(), 6);
    EXPECT_EQ(bubble->color(), (engine::Color { 1.0f, 0.8f, 0.0f }));
    // With bottom alignment a bubble of more lines grows upwards from this point, away from the
    // player.
    EXPECT_EQ(bubble->position(), (engine::Vec2 { 0.0f, -30.0f })) << "its bottom 30 px above the centre";
    EXPECT_EQ(bubble->v_align(), engine::VAlign::Bottom);
    EXPECT_EQ(bubble->z_index(), 100);
    EXPECT_NEAR(bubble->scale().x, 1 / 4.5f, 1e-6);

    // An empty line changes nothing; a new one replaces the bubble at once.
    player->show_chat_bubble("  \t ");
    EXPECT_EQ(player->chat_bubble(), bubble);
    // Lets the first bubble use up part of its time, so a second one that took over the old clock
    // would fade too early below.
    run_seconds(2.0);
    player->show_chat_bubble("oi");
    engine::Node* second = player->chat_bubble();
    ASSERT_NE(second, bubble);
    frame();
    int bubbles = 0;
    // Matches the start of the name only, so a bubble renamed beside its older sibling would be
    // counted as well.
    for (const auto& c : player->children())
        bubbles += c->name().rfind("ChatBubble", 0) == 0;
    EXPECT_EQ(bubbles, 1);
    // Counted from the second bubble: still opaque after about 4.4 s, below half at about 4.8 s
    // and gone by about 5.1 s.
    run_seconds(4.4);
    EXPECT_FLOAT_EQ(dynamic_cast<engine::Label2D*>(second)->modulate().a, 1.0f);
    run_seconds(0.35);
    ASSERT_NE(player->chat_bubble(), nullptr);
    EXPECT_LT(dynamic_cast<engine::Label2D*>(second)->modulate().a, 0.5f) << "fading";
    run_seconds(0.3);
    EXPECT_EQ(player->chat_bubble(), nullptr) << "gone after 5 s";
}

namespace {

// The player on the surface by the temple, drawn as a person sees it.
class PlayerPicture : public PlayerFixture {
protected:
    // Set in the constructor because GoogleTest runs SetUp after it, so the base class already
    // finds the flag there.
    PlayerPicture() { real_content = true; }
};

} // namespace

TEST_F(PlayerPicture, ThePlayerWithItsNameplateSkullAndBubble) {
    constexpr Vec2i TEMPLE { 280, 251 };
    tree->set_meta("net_world_enter", Record { { "name", "Aldric" },
                                               { "class", "knight" },
                                               { "level", 7 },
                                               { "hp", 60 },
                                               { "max_hp", 100 },
                                               { "skull", 1 } });
    auto renderer = engine::Renderer::create_headless(1280, 720);
    ASSERT_NE(renderer, nullptr);
    // Same size as the renderer's image, so the player under the camera falls at its centre, (640,
    // 360), which the pixel search below counts on.
    engine::viewport().set_pixel_size({ 1280, 720 });
    surface_around(TEMPLE);
    auto* cam = player->add<engine::Camera2D>("Camera");
    cam->set_zoom({ 4.5f, 4.5f });
    cam->make_current();
    // More than the two frames a nameplate needs before it is opaque.
    frames(3);
    player->show_chat_bubble("Alguém quer caçar lobos na floresta ao norte? Levo poções!",
                             { 1.0f, 0.8f, 0.0f });
    frame();
    renderer->draw_frame(*tree);
    std::filesystem::create_directories(VANDOR_ARTIFACTS_DIR);
    const std::string path = std::string(VANDOR_ARTIFACTS_DIR) + "/player_overhead.png";
    ASSERT_TRUE(renderer->save_png(path)) << path;
    const engine::Image img = renderer->read_pixels();
    std::set<uint32_t> colours;
    // Every fifth pixel each way is enough for a count of colours: 256 x 144 samples.
    for (int y = 0; y < img.height(); y += 5)
        for (int x = 0; x < img.width(); x += 5)
            colours.insert(img.get_pixel_rgba8(x, y));
    EXPECT_GT(colours.size(), 40u) << "looks blank";
    // Above the player in the middle of the screen: the health fill, green at 60 %.
    int green = 0;
    // A window 160 px wide around the centre column, ending at the player's centre row. The fill
    // is about 90 x 0.6 = 54 px wide and nearly 7 high, so 100 matching pixels leave a wide
    // margin.
    for (int y = 250; y < 360; ++y)
        for (int x = 560; x < 720; ++x) {
            const engine::Color c = img.get_pixel(x, y);
            green += c.r < 0.03f && std::abs(c.g - 0.75f) < 0.03f && c.b < 0.03f;
        }
    EXPECT_GT(green, 100);
    EXPECT_TRUE(PlayerProbe::skull_sprite(*player) && PlayerProbe::skull_sprite(*player)->visible());
}
