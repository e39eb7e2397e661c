// The local character's buffs: the countdown that stands still while the chat input is open, the
// ends of haste and of the other buffs with their lines, the three auras coming and going with the
// table, and a picture of the character by the temple with its auras and the spawn bubble.
#include "client/scenes/world/entities/aura_node.hpp"
#include "client/scenes/world/entities/spawn_shield.hpp"
#include "client/services/events.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

// Puts a knight on an open map and records battle lines, expired buffs and shield values. The
// tests write buffs straight into the character through the probe, with no server message
// involved.
class PlayerBuffs : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // With the real content the test builds its own surroundings, so neither the small map nor
        // the listeners are set up, and the three records stay as they were.
        if (real_content) return;
        // Written before map(), which brings the character into being from it.
        tree->set_meta("net_world_enter", Record { { "your_id", 7 }, { "class", "knight" } });
        map(open_rows(10, 10), { 4, 4 });
        ASSERT_NE(player, nullptr);
        listen();
    }
    void listen() {
        events().battle_log_message.connect([this](const std::string& line) { log.push_back(line); });
        events().buff_expired_remote.connect(
            [this](int id, const std::string& t) { expired.push_back(std::to_string(id) + ":" + t); });
        events().shield_value_changed.connect([this](double v, double m) { shield = { v, m }; });
    }
    int count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
    std::vector<std::string> log;
    std::vector<std::string> expired;
    // Starts at -1, a value no test expects to be announced, so "nothing said yet" differs from an
    // announced 0.
    std::pair<double, double> shield { -1, -1 };
};

} // namespace

// Runs three buffs of different length against one clock: damage_boost for 1 s, haste for 1.5 s
// and shield for 10 s.
TEST_F(PlayerBuffs, TheCountdownStandsStillWhileTheChatIsOpenAndEachEndHasItsLine) {
    PlayerProbe::write_own_buff(*player, "shield", 40.0, 10.0, 40.0);
    PlayerProbe::write_own_buff(*player, "damage_boost", 0.25, 1.0);
    // Haste lives in two places, its own timer and the buff table, and both get the same 1.5 s
    // here.
    PlayerProbe::haste_timer(*player) = 1.5;
    PlayerProbe::write_own_buff(*player, "haste", 0.0, 1.5);
    run_seconds(2.0);
    EXPECT_EQ(count("Buff damage_boost expirou."), 1) << "the key unchanged";
    EXPECT_EQ(count("Haste terminou."), 1);
    // Haste ends with its own line, and the general one must not follow for the entry in the
    // table.
    EXPECT_EQ(count("Buff haste expirou."), 0);
    // Shortest first. The character's own buffs are announced with id 0, not with the 7 it entered
    // the world with.
    EXPECT_EQ(expired, (std::vector<std::string> { "0:damage_boost", "0:haste" }));
    EXPECT_FALSE(PlayerProbe::active_buffs(*player).contains("haste"));

    PlayerProbe::chat_open(*player) = true; // from t = 2 s to t = 5 s nothing elapses
    run_seconds(3.0);
    PlayerProbe::chat_open(*player) = false;
    // Counted time is 2.0 + 7.9 = 9.9 s of the shield's 10, although 12.9 s have passed. If the
    // open chat did not stop the countdown, the shield would have ended long ago.
    run_seconds(7.9); // t = 12.9 s
    ASSERT_TRUE(PlayerProbe::active_buffs(*player).contains("shield"));
    EXPECT_EQ(shield, (std::pair<double, double> { -1, -1 }));
    // 9.9 + 0.2 = 10.1 s, just past the end.
    run_seconds(0.2);
    EXPECT_FALSE(PlayerProbe::active_buffs(*player).contains("shield"));
    EXPECT_EQ(count("Buff shield expirou."), 1);
    EXPECT_EQ(shield, (std::pair<double, double> { 0.0, 0.0 }));

    // A type the server named with markup is shown as text.
    PlayerProbe::active_buffs(*player)["[color=red]x"] =
        Record { { "value", 1.0 }, { "duration", 0.1 }, { "remain", 0.1 } };
    run_seconds(0.2);
    // The brackets are replaced by [lb] and [rb], so the name cannot start a colour in the log
    // line.
    EXPECT_EQ(count("Buff [lb]color=red[rb]x expirou."), 1);
}

// Auras are brought in line with the buffs once a frame, so each change is followed by frame()
// before it is checked. Death is the exception and clears them at once.
TEST_F(PlayerBuffs, TheAurasFollowTheTableAndDeathTakesThemAll) {
    PlayerProbe::write_own_buff(*player, "mana_shield", 0.5, 20.0);
    frame();
    AuraNode* shield_aura = PlayerProbe::shield_aura(*player).get();
    ASSERT_NE(shield_aura, nullptr);
    EXPECT_EQ(PlayerProbe::berserker_aura(*player).get(), nullptr);
    PlayerProbe::write_own_buff(*player, "damage_boost", 0.25, 20.0);
    // Only the timer is set, with no entry in the table: the haste aura depends on the timer
    // alone.
    PlayerProbe::haste_timer(*player) = 20.0;
    frame();
    EXPECT_EQ(PlayerProbe::shield_aura(*player).get(), shield_aura) << "made once";
    ASSERT_NE(PlayerProbe::berserker_aura(*player).get(), nullptr);
    ASSERT_NE(PlayerProbe::haste_aura(*player).get(), nullptr);
    const float a = PlayerProbe::berserker_aura(*player)->modulate().a;
    run_seconds(0.2);
    EXPECT_NE(PlayerProbe::berserker_aura(*player)->modulate().a, a) << "it pulses";
    // Taken out of the table without expiring; the missing entry is enough to remove the aura on
    // the next frame.
    PlayerProbe::active_buffs(*player).erase("mana_shield");
    frame();
    EXPECT_EQ(PlayerProbe::shield_aura(*player).get(), nullptr);
    // 0 is the health left, so this kills the character. The checks follow with no frame between:
    // auras, table and haste timer are all cleared within the call.
    player->apply_pvp_hit(0);
    EXPECT_EQ(PlayerProbe::berserker_aura(*player).get(), nullptr);
    EXPECT_EQ(PlayerProbe::haste_aura(*player).get(), nullptr);
    EXPECT_TRUE(PlayerProbe::active_buffs(*player).empty());
    EXPECT_DOUBLE_EQ(PlayerProbe::haste_timer(*player), 0.0);
}

namespace {
class PlayerBuffsPicture : public PlayerBuffs {
protected:
    // Set in the constructor because SetUp() already reads it.
    PlayerBuffsPicture() { real_content = true; }
};
} // namespace

TEST_F(PlayerBuffsPicture, AurasAndTheSpawnBubbleByTheTemple) {
    constexpr Vec2i TEMPLE { 280, 251 };
    tree->set_meta("net_world_enter", Record { { "name", "Aldric" }, { "class", "knight" }, { "level", 9 } });
    auto renderer = engine::Renderer::create_headless(1280, 720);
    ASSERT_NE(renderer, nullptr);
    // The same size as the renderer's picture, which puts the character the camera follows at its
    // middle, (640, 360).
    engine::viewport().set_pixel_size({ 1280, 720 });
    surface_around(TEMPLE);
    auto* cam = player->add<engine::Camera2D>("Camera");
    cam->set_zoom({ 5.0f, 5.0f });
    cam->make_current();
    frames(3);
    auto shoot = [&](const std::string& name) {
        renderer->draw_frame(*tree);
        return save_screenshot(*renderer, name, 5);
    };
    renderer->draw_frame(*tree);
    // The reference without auras, read after a draw because read_pixels() returns what was last
    // drawn.
    const engine::Image bare = renderer->read_pixels();
    PlayerProbe::write_own_buff(*player, "shield", 40.0, 30.0, 40.0);
    PlayerProbe::write_own_buff(*player, "damage_boost", 0.25, 30.0);
    PlayerProbe::haste_timer(*player) = 30.0;
    run_seconds(0.3);
    EXPECT_GT(shoot("player_auras.png"), 40u);
    // Around the character, beside its sprite and within the auras' 12 px (60 on screen): the
    // ground is tinted; farther out it is as before.
    const engine::Image lit = renderer->read_pixels();
    const engine::Vec2 centre = player->canvas_transform().xform(player->global_position());
    // Counts the pixels that differ between the two pictures in a ring around the character, from
    // r0 to r1 screen pixels.
    auto changed = [&](float r0, float r1) {
        int n = 0;
        for (int y = int(centre.y - r1); y <= int(centre.y + r1); ++y)
            for (int x = int(centre.x - r1); x <= int(centre.x + r1); ++x) {
                const float d = engine::Vec2 { float(x), float(y) }.distance_to(centre);
                // Besides the ring's limits, a strip 30 pixels to either side of the centre is
                // left out, so the sprite's own changes do not count as tinted ground.
                if (d < r0 || d > r1 || std::abs(float(x) - centre.x) < 30) continue;
                n += bare.get_pixel_rgba8(x, y) != lit.get_pixel_rgba8(x, y);
            }
        return n;
    };
    // The auras end 60 pixels out. The rings 32 to 55 and 65 to 90 stay clear of that edge on both
    // sides, so its soft pixels decide neither check.
    EXPECT_GT(changed(32, 55), 200);
    EXPECT_EQ(changed(65, 90), 0);
    // Both have to be cleared: an empty table alone would leave the haste aura, which its timer
    // keeps alive.
    PlayerProbe::active_buffs(*player) = Record::object();
    PlayerProbe::haste_timer(*player) = 0;
    player->enable_spawn_protection(5.0);
    run_seconds(0.4);
    EXPECT_GT(shoot("player_spawn_bubble.png"), 40u);
    // 69 pixels above the middle is 69 / 5 = 13.8 world pixels at this zoom.
    const engine::Color ring = renderer->read_pixels().get_pixel(640, 360 - 69);
    EXPECT_GT(ring.b, ring.r) << "the bubble's pale blue ring above the head";
}
