// The local character's buffs: the countdown that stands still while the chat input is open, the
// ends of haste and of the other buffs with their lines, the three auras coming and going with the
// table, and a picture of the character by the temple with its auras and the spawn bubble.
#include "client/scenes/world/entities/aura_node.hpp"
#include "client/scenes/world/entities/spawn_shield.hpp"
#include "client/services/events.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "player_fixture.hpp"

using namespace vandor;
using namespace player_test;

namespace {

class PlayerBuffs : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        if (real_content) return;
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
    std::pair<double, double> shield { -1, -1 };
};

} // namespace

TEST_F(PlayerBuffs, TheCountdownStandsStillWhileTheChatIsOpenAndEachEndHasItsLine) {
    player->_write_own_buff("shield", 40.0, 10.0, 40.0);
    player->_write_own_buff("damage_boost", 0.25, 1.0);
    player->_haste_timer = 1.5;
    player->_write_own_buff("haste", 0.0, 1.5);
    run_seconds(2.0);
    EXPECT_EQ(count("Buff damage_boost expirou."), 1) << "the key unchanged";
    EXPECT_EQ(count("Haste terminou."), 1);
    EXPECT_EQ(count("Buff haste expirou."), 0);
    EXPECT_EQ(expired, (std::vector<std::string> { "0:damage_boost", "0:haste" }));
    EXPECT_FALSE(player->_active_buffs.contains("haste"));

    player->_chat_open = true; // from t = 2 s to t = 5 s nothing elapses
    run_seconds(3.0);
    player->_chat_open = false;
    run_seconds(7.9); // t = 12.9 s
    ASSERT_TRUE(player->_active_buffs.contains("shield"));
    EXPECT_EQ(shield, (std::pair<double, double> { -1, -1 }));
    run_seconds(0.2);
    EXPECT_FALSE(player->_active_buffs.contains("shield"));
    EXPECT_EQ(count("Buff shield expirou."), 1);
    EXPECT_EQ(shield, (std::pair<double, double> { 0.0, 0.0 }));

    // A type the server named with markup is shown as text.
    player->_active_buffs["[color=red]x"] =
        Record { { "value", 1.0 }, { "duration", 0.1 }, { "remain", 0.1 } };
    run_seconds(0.2);
    EXPECT_EQ(count("Buff [lb]color=red[rb]x expirou."), 1);
}

TEST_F(PlayerBuffs, TheAurasFollowTheTableAndDeathTakesThemAll) {
    player->_write_own_buff("mana_shield", 0.5, 20.0);
    frame();
    AuraNode* shield_aura = player->_shield_aura.get();
    ASSERT_NE(shield_aura, nullptr);
    EXPECT_EQ(player->_berserker_aura.get(), nullptr);
    player->_write_own_buff("damage_boost", 0.25, 20.0);
    player->_haste_timer = 20.0;
    frame();
    EXPECT_EQ(player->_shield_aura.get(), shield_aura) << "made once";
    ASSERT_NE(player->_berserker_aura.get(), nullptr);
    ASSERT_NE(player->_haste_aura.get(), nullptr);
    const float a = player->_berserker_aura->modulate().a;
    run_seconds(0.2);
    EXPECT_NE(player->_berserker_aura->modulate().a, a) << "it pulses";
    player->_active_buffs.erase("mana_shield");
    frame();
    EXPECT_EQ(player->_shield_aura.get(), nullptr);
    player->apply_pvp_hit(0);
    EXPECT_EQ(player->_berserker_aura.get(), nullptr);
    EXPECT_EQ(player->_haste_aura.get(), nullptr);
    EXPECT_TRUE(player->_active_buffs.empty());
    EXPECT_DOUBLE_EQ(player->_haste_timer, 0.0);
}

namespace {
class PlayerBuffsPicture : public PlayerBuffs {
protected:
    PlayerBuffsPicture() { real_content = true; }
};
} // namespace

TEST_F(PlayerBuffsPicture, AurasAndTheSpawnBubbleByTheTemple) {
    constexpr Vec2i TEMPLE { 280, 251 };
    tree->set_meta("net_world_enter", Record { { "name", "Aldric" }, { "class", "knight" }, { "level", 9 } });
    auto renderer = engine::Renderer::create_headless(1280, 720);
    ASSERT_NE(renderer, nullptr);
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
    const engine::Image bare = renderer->read_pixels();
    player->_write_own_buff("shield", 40.0, 30.0, 40.0);
    player->_write_own_buff("damage_boost", 0.25, 30.0);
    player->_haste_timer = 30.0;
    run_seconds(0.3);
    EXPECT_GT(shoot("player_auras.png"), 40u);
    // Around the character, beside its sprite and within the auras' 12 px (60 on screen): the
    // ground is tinted; farther out it is as before.
    const engine::Image lit = renderer->read_pixels();
    const engine::Vec2 centre = player->canvas_transform().xform(player->global_position());
    auto changed = [&](float r0, float r1) {
        int n = 0;
        for (int y = int(centre.y - r1); y <= int(centre.y + r1); ++y)
            for (int x = int(centre.x - r1); x <= int(centre.x + r1); ++x) {
                const float d = engine::Vec2 { float(x), float(y) }.distance_to(centre);
                if (d < r0 || d > r1 || std::abs(float(x) - centre.x) < 30) continue;
                n += bare.get_pixel_rgba8(x, y) != lit.get_pixel_rgba8(x, y);
            }
        return n;
    };
    EXPECT_GT(changed(32, 55), 200);
    EXPECT_EQ(changed(65, 90), 0);
    player->_active_buffs = Record::object();
    player->_haste_timer = 0;
    player->enable_spawn_protection(5.0);
    run_seconds(0.4);
    EXPECT_GT(shoot("player_spawn_bubble.png"), 40u);
    const engine::Color ring = renderer->read_pixels().get_pixel(640, 360 - 69);
    EXPECT_GT(ring.b, ring.r) << "the bubble's pale blue ring above the head";
}
