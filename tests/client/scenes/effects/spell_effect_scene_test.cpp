// The element burst: its three forms, their sizes and particle counts, the element colours, and
// its end 2.5 s after it starts.
#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/polygon_2d.hpp"
#include "support/tree_query.hpp"

using namespace vandor;
using namespace world_test;

namespace {

// Builds bursts straight in the current scene, without a world or a player, so that the scene's
// child count is the number of live bursts.
class SpellEffects : public WorldFixture {
protected:
    // The radius is in tiles for the area form. The burst draws its parts in setup(), so they can
    // be read straight after this returns, before any frame.
    SpellEffect* burst(const std::string& element, const std::string& type, double radius) {
        auto* fx = tree->current_scene()->add<SpellEffect>();
        fx->set_position({ 50, 50 });
        fx->setup(element, type, radius);
        return fx;
    }
    // Particle counts in child order. Comparing the whole list checks how many emitters there are
    // and their order along with the amounts.
    static std::vector<int> amounts(SpellEffect* fx) {
        std::vector<int> out;
        for (auto* p : testkit::children<engine::Particles2D>(fx))
            out.push_back(p->amount());
        return out;
    }
    // The distance of the polygon's first point from the burst's origin. -1 means there is no
    // flash, which differs from a flash of radius 0.
    static float flash_radius(SpellEffect* fx) {
        auto* f = fx->find_child_as<engine::Polygon2D>("Flash");
        return f ? f->polygon().front().length() : -1.0f;
    }
};

} // namespace

TEST_F(SpellEffects, TheAreaFormScalesWithItsRadiusWithinItsCaps) {
    struct Case {
        double radius;
        float flash, ring; // ring -1: none
        std::vector<int> amounts;
    };
    // The ring is the radius times 16 px: 1.8 gives 28.8 and 5 gives 80. The expected flash is
    // 0.45 of that, 12.96, up to a cap of 22 where 5 tiles would have given 36. With radius 0 the
    // ring is left out, but the emitters keep their minimum of 20 and 10.
    const std::vector<Case> cases = {
        { 1.8, 12.96f, 28.8f, { 25, 12 } },
        { 5.0, 22.0f, 80.0f, { 55, 28 } },
        { 0.0, 0.0f, -1.0f, { 20, 10 } },
    };
    for (const Case& c : cases) {
        SpellEffect* fx = burst("water", "aoe_damage", c.radius);
        EXPECT_NEAR(flash_radius(fx), c.flash, 1e-3f) << c.radius;
        auto* ring = fx->find_child_as<engine::Line2D>("Ring");
        if (c.ring < 0) {
            EXPECT_EQ(ring, nullptr) << c.radius;
        } else {
            ASSERT_NE(ring, nullptr) << c.radius;
            EXPECT_NEAR(ring->points().front().length(), c.ring, 1e-3f);
            EXPECT_EQ(ring->default_color().a, 0.9f);
        }
        EXPECT_EQ(amounts(fx), c.amounts) << c.radius;
        fx->queue_free();
        frame();
    }
    // Fire adds its embers; an element outside the table draws in its default colours.
    EXPECT_EQ(amounts(burst("fire", "aoe_damage", 1.8)), (std::vector<int> { 25, 12, 18 }));
    EXPECT_EQ(SpellEffect::element_colors("water").primary, (engine::Color { 0.7f, 0.7f, 1.0f }));
    EXPECT_EQ(SpellEffect::element_gravity("water"), 18.0f);
    // Y grows downwards, so a negative gravity makes holy particles rise while water's 18 pulls
    // them down.
    EXPECT_EQ(SpellEffect::element_gravity("holy"), -32.0f);
}

TEST_F(SpellEffects, EveryBurstEndsAfterTwoAndAHalfSecondsEvenOneThatDrawsNothing) {
    SpellEffect* heal = burst("holy", "heal", 0);
    EXPECT_EQ(amounts(heal), (std::vector<int> { 22 }));
    // Heal gets its 14 px flash although the radius passed in is 0; it does not shrink with the
    // radius as the area form does.
    EXPECT_NEAR(flash_radius(heal), 14.0f, 1e-4f);
    SpellEffect* impact = burst("physical", "attack_impact", 0);
    EXPECT_EQ(amounts(impact), (std::vector<int> { 12 }));
    EXPECT_EQ(impact->find_child("Ring"), nullptr);
    // A type that is none of the three forms adds no children, yet the burst itself must still
    // count down and free itself, or such messages would leave nodes behind.
    SpellEffect* none = burst("fire", "sparkle", 3);
    EXPECT_EQ(none->child_count(), 0u);
    // 2.4 s and then 2.6 s bracket the end at 2.5 s. The three bursts start together, so they must
    // also vanish together.
    run_seconds(2.4);
    EXPECT_EQ(tree->current_scene()->child_count(), 3u);
    run_seconds(0.2);
    EXPECT_EQ(tree->current_scene()->child_count(), 0u);
}

TEST_F(SpellEffects, BurstsShareTheirColourRampsAndHealParticlesOutliveTheBurst) {
    // Two bursts of one element: each emitter's ramp is the very object the other's is.
    SpellEffect* a = burst("fire", "aoe_damage", 1.8);
    SpellEffect* b = burst("fire", "aoe_damage", 3.0);
    // Collects raw addresses, so comparing the lists tests identity; two equal ramps built
    // separately would not match.
    auto ramps = [](SpellEffect* fx) {
        std::vector<const engine::ColorRamp*> out;
        for (auto* p : testkit::children<engine::Particles2D>(fx))
            out.push_back(p->color_ramp().get());
        return out;
    };
    ASSERT_EQ(ramps(a).size(), 3u);
    EXPECT_EQ(ramps(a), ramps(b));
    EXPECT_EQ(ramps(a)[0]->back().second, (engine::Color { 1.0f, 0.32f, 0.04f, 0.0f }))
        << "P to P with alpha 0";
    // A heal's particles are born over 1.76 s and live 2 s: some are still alive at 2.4 s.
    SpellEffect* heal = burst("holy", "heal", 0);
    auto* p = dynamic_cast<engine::Particles2D*>(heal->find_child("Particles"));
    // Stops short of 2.5 s because the burst frees its particle node then and p would dangle.
    // Particles born after 0.4 s are still alive here; the last, born at 1.76 s, would need until
    // 3.76 s.
    run_seconds(2.4);
    EXPECT_GT(p->active_count(), 0);
}
