// Monsters' attacks as the controller hands them over: by type first, then by element, the
// kraken's reach, the fireball's travel time, and the video setting that turns all of it off.
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "effects_fixture.hpp"

using namespace effects_test;

namespace {

// Each test hands the world an attack from the player's tile towards a point to its right, then
// reads the result from the names and colours of the nodes left under Entities.
class MonsterFx : public EffectsFixture {
protected:
    // The kind of shot an attack drew first, "" for none.
    std::string drawn() const {
        // Reports the first name in this list that has a live node, whatever was created first.
        // That is unambiguous as long as earlier shots are gone, which is why the tests clear
        // between cases.
        for (const char* n : { "GreyArrow", "StaffBolt", "Fireball", "Tentacle" })
            if (count(n) > 0) return n;
        return "";
    }
    // Lets effects run out instead of freeing them. Three seconds outlast a burst's 2.5 s, and the
    // extra frame lets nodes queued in the last step disappear.
    void clear() {
        run(3.0);
        frame(DT);
    }
    // Needs a live orb whose first child is the polygon of its outer layer; neither is checked
    // here, so callers pass a shot they have just spawned.
    static engine::Color orb_outer(CanvasItem* orb) {
        return dynamic_cast<engine::Polygon2D*>(orb->child(0))->color();
    }
};

} // namespace

TEST_F(MonsterFx, TheTypeDecidesFirstThenTheElement) {
    const Vec2 from = home();
    struct Case {
        const char* type;
        const char* element;
        float distance;
        std::string shot;
    };
    // The rows pair up to separate the two rules. Physical draws nothing for a rat but a staff
    // bolt for a skeleton, and ice still gives a dragon its fireball: the type wins. The kraken's
    // reach ends between 24 and 25 px, about 1.5 tiles; beyond it the water element decides.
    const Case cases[] = {
        { "harpia", "physical", 64, "GreyArrow" },   { "dragon", "ice", 64, "Fireball" },
        { "draconato", "physical", 64, "Fireball" }, { "skeleton", "physical", 64, "StaffBolt" },
        { "naga", "water", 64, "StaffBolt" },        { "kraken", "water", 24, "Tentacle" },
        { "kraken", "water", 25, "StaffBolt" },      { "rat", "physical", 64, "" },
        { "rat", "holy", 64, "StaffBolt" },          { "rat", "fire", 64, "Fireball" },
        { "rat", "nature", 64, "StaffBolt" },        { "wolf", "", 64, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.element + " " + std::to_string(c.distance));
        world->spawn_monster_attack_effect(from, from + Vec2 { c.distance, 0 }, c.type, c.element);
        EXPECT_EQ(drawn(), c.shot);
        clear();
    }
}

TEST_F(MonsterFx, StaffBoltsTakeTheirElementsColoursAndBurstInTheirElement) {
    const Vec2 from = home(), to = home() + Vec2 { 32, 0 };
    world->spawn_monster_attack_effect(from, to, "skeleton", "physical");
    EXPECT_EQ(orb_outer(first("StaffBolt")), (engine::Color { 0.62f, 0.22f, 0.98f, 0.4f }))
        << "the default purple";
    // Nine frames are enough for the bolt to cross 32 px, and the burst it leaves is still alive
    // to be inspected.
    run(0.15);
    auto* burst = dynamic_cast<vandor::SpellEffect*>(first("SpellEffect"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->position(), to);
    EXPECT_EQ(dynamic_cast<engine::Polygon2D*>(burst->find_child("Flash"))->color(),
              (engine::Color { 0.9f, 0.78f, 0.6f, 0.65f }))
        << "a physical impact";
    clear();
    world->spawn_monster_attack_effect(from, to, "naga", "water");
    EXPECT_EQ(orb_outer(first("StaffBolt")), (engine::Color { 0.2f, 0.55f, 1.0f, 0.4f }));
    // The trail's last point equals the target itself, so the points are world positions and not
    // offsets from the caster.
    EXPECT_EQ(dynamic_cast<engine::Line2D*>(first("StaffTrail"))->points().back(), to) << "world points";
}

TEST_F(MonsterFx, TheFireballTakesAtLeastAFifthOfASecondAndEndsInTheExplosion) {
    // The long shot gives the speed: 300 px in 1.0 s. At that speed 20 px would take 0.07 s, so
    // the short shot lands on the minimum of 0.18 s instead.
    for (auto [distance, travel] : { std::pair { 20.0f, 0.18 }, std::pair { 300.0f, 1.0 } }) {
        SCOPED_TRACE(distance);
        world->spawn_monster_attack_effect(home(), home() + Vec2 { distance, 0 }, "dragon", "fire");
        double t = 0;
        // Stepping until the ball is gone measures its life in whole frames. The limit of 2 s ends
        // the loop even if it never goes, and the 1.5 frames of tolerance below absorb the
        // rounding.
        while (count("Fireball") > 0 && t < 2) {
            frame(DT);
            t += DT;
        }
        EXPECT_NEAR(t, travel, 1.5 * DT);
        EXPECT_EQ(count("ExplosionFlash"), 1u);
        auto* burst = dynamic_cast<vandor::SpellEffect*>(first("SpellEffect"));
        ASSERT_NE(burst, nullptr);
        EXPECT_NE(burst->find_child("Ring"), nullptr) << "the fire aoe burst of 1.8 tiles";
        clear();
    }
}

TEST_F(MonsterFx, TheSettingTurnsOffAttacksAndWavesBurstsIncluded) {
    vandor::settings().set_disable_monster_fx(true);
    // Compares the size of the whole subtree, so a trail or a flash under any other name would be
    // noticed as well.
    const size_t before = held();
    // Fire at 20 px makes each of these draw something when the setting is off: even the rat has a
    // fireball for fire, and the kraken is within its reach.
    for (const char* type : { "harpia", "dragon", "skeleton", "kraken", "rat" })
        world->spawn_monster_attack_effect(home(), home() + Vec2 { 20, 0 }, type, "fire");
    world->spawn_zone_effect(
        Record { { "type", "zone_effect" }, { "kind", "fire_wave" }, { "from_x", 40 }, { "from_y", 40 } });
    run(1.0);
    EXPECT_EQ(held(), before);
    EXPECT_EQ(count("SpellEffect"), 0u);
    // The same wave is sent again with effects back on. Its three flames show that the earlier
    // silence came from the setting and not from a bad message.
    vandor::settings().set_disable_monster_fx(false);
    world->spawn_zone_effect(
        Record { { "type", "zone_effect" }, { "kind", "fire_wave" }, { "from_x", 40 }, { "from_y", 40 } });
    EXPECT_EQ(count("FlameBall"), 3u);
}
