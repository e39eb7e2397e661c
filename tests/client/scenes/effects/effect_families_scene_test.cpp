// Where the local player's copy of an effect and the world's replay differ: who gets domes,
// shields, stun marks and arcs, who asks for the bursts, which shots carry trails; and the edges
// of the shapes themselves (zero-length directions, colour sets, the divine tiers).
#include "client/scenes/effects/effect_builders.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "effects_fixture.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

#include <set>

using vandor::PlayerProbe;

using namespace effects_test;
using vandor::WorldProbe;

namespace {

class Families : public EffectsFixture {
protected:
    static bool has(Node* host, const char* marker) { return host->find_child(marker) != nullptr; }
    static std::vector<int> emitter_amounts(CanvasItem* n) {
        std::vector<int> out;
        for (auto* p : testkit::children<engine::Particles2D>(n))
            out.push_back(p->amount());
        return out;
    }
};

} // namespace

TEST_F(Families, DomesAndShieldsGoToThePlayersInsideTheRadiusAndTheLocalCaster) {
    const float r = 48;
    vandor::RemotePlayer* near = add_remote(21, { 43, 40 }); // exactly 48 px: inside
    vandor::RemotePlayer* far = add_remote(22, { 43, 41 });
    PlayerProbe::spawn_cathedral_of_light(*me(), home(), r);
    EXPECT_TRUE(has(me(), "AllyDome")) << "the caster always";
    EXPECT_TRUE(has(near, "AllyDome"));
    EXPECT_FALSE(has(far, "AllyDome"));
    run(1.5);
    // A replay cast from the remote player's tile: it and the local player within the radius.
    WorldProbe(world)._fx_aegis_burst(centre({ 43, 40 }), r);
    EXPECT_TRUE(has(near, "HexShield"));
    EXPECT_TRUE(has(me(), "HexShield")) << "exactly on the edge";
    EXPECT_TRUE(has(far, "HexShield"));
    run(1.5);
    WorldProbe(world)._fx_aegis_burst(centre({ 43, 40 }) + Vec2 { 1, 0 }, r);
    EXPECT_FALSE(has(me(), "HexShield")) << "one pixel beyond";
    run(1.5);
    // Radius 0: the caster's own shield; another player only on the caster's very point.
    PlayerProbe::spawn_aegis_burst(*me(), home(), 0);
    EXPECT_TRUE(has(me(), "HexShield"));
    EXPECT_FALSE(has(near, "HexShield"));
}

TEST_F(Families, TheQuakeMarksWhomItsCopySays) {
    vandor::RemotePlayer* caster = add_remote(21, { 42, 40 });
    vandor::Enemy* rat = add_monster(31, { 41, 41 });
    PlayerProbe::spawn_earthquake(*me(), home(), 48, 1.0);
    EXPECT_TRUE(has(rat, "StunMarker"));
    EXPECT_TRUE(has(caster, "StunMarker"));
    EXPECT_FALSE(has(me(), "StunMarker")) << "the caster of its own quake";
    run(1.7);
    WorldProbe(world)._fx_earthquake(centre({ 42, 40 }), 32, 1.0);
    EXPECT_TRUE(has(caster, "StunMarker")) << "a replay marks its caster, on the centre";
    EXPECT_TRUE(has(me(), "StunMarker"));
    EXPECT_TRUE(has(rat, "StunMarker"));
    // The marker's bolt pulses int(1 / 0.4) + 1 times and its ring turns for the whole second.
    run(1.05);
    EXPECT_FALSE(has(me(), "StunMarker"));
}

TEST_F(Families, ChainLightningArcsToItsTargetsButNotToTheCasterStandingOnItsCentre) {
    add_remote(21, { 42, 40 });
    add_monster(31, { 40, 40 }); // on the caster's tile: a target, its arc of no length
    add_monster(32, { 41, 41 });
    add_monster(33, { 50, 50 });
    // Replayed from the local player's tile: the two monsters and the other player.
    WorldProbe(world)._fx_chain_lightning(home(), 48);
    EXPECT_EQ(count("LightningArc"), 3u);
    EXPECT_EQ(count("ElectricBurst"), 3u);
    EXPECT_TRUE(finite_subtree(entities()));
    run(0.5);
    // The local copy draws exactly the points it is given.
    PlayerProbe::spawn_chain_lightning(*me(), home(), 48, { home() + Vec2 { 200, 0 } });
    EXPECT_EQ(count("LightningArc"), 1u);
    PlayerProbe::spawn_chain_lightning(*me(), home(), 48, {});
    EXPECT_EQ(count("ChainFlash"), 2u) << "an empty list draws the ring and the flash";
}

TEST_F(Families, TauntMarksTheMonstersInsideItsRadiusForItsDuration) {
    vandor::Enemy* edge = add_monster(31, { 44, 40 }); // 64 px
    vandor::Enemy* out = add_monster(32, { 45, 40 });
    WorldProbe(world)._fx_taunt_burst(home(), 64, 0.0);
    EXPECT_TRUE(has(edge, "TauntMarker"));
    EXPECT_FALSE(has(out, "TauntMarker"));
    run(0.25);
    EXPECT_FALSE(has(edge, "TauntMarker")) << "duration 0 fades out over 0.2 s at once";
    PlayerProbe::spawn_taunt_burst(*me(), home(), 64, 5.0);
    out->set_position(edge->position());
    run(5.1);
    EXPECT_TRUE(has(edge, "TauntMarker")) << "still fading";
    EXPECT_FALSE(has(out, "TauntMarker")) << "it walked in after the cast";
    run(0.15);
    EXPECT_FALSE(has(edge, "TauntMarker"));
}

TEST_F(Families, LocalImpactsAskThroughTheEventBusAndReplaysAskTheWorld) {
    int asked = 0;
    vandor::events().spell_effect_spawned.connect(
        *world, [&](Vec2, const std::string&, const std::string&, double) { ++asked; });
    const Vec2 to = home() + Vec2 { 16, 0 };
    WorldProbe(world)._fx_proj_holy_arrow(home(), to);
    run(0.1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(count("SpellEffect"), 1u);
    PlayerProbe::spawn_holy_arrow(*me(), to);
    run(0.1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count("SpellEffect"), 2u) << "the world draws what the bus asks for";
}

TEST_F(Families, TrailsAreTheCastersAndTheOrbitIsSmallerInTheReplay) {
    const Vec2 to = home() + Vec2 { 128, 0 };
    PlayerProbe::spawn_ice_bolt(*me(), to);
    EXPECT_EQ(emitter_amounts(first("Projectile")), (std::vector<int> { 8 }));
    run(0.5);
    WorldProbe(world)._fx_proj_ice_bolt(home(), to);
    EXPECT_TRUE(emitter_amounts(first("Projectile")).empty());
    run(0.5);
    PlayerProbe::spawn_nature_blast(*me(), to);
    EXPECT_EQ(emitter_amounts(first("Projectile")), (std::vector<int> { 12, 6 }));
    run(0.5);
    WorldProbe(world)._fx_proj_nature_blast(home(), to);
    EXPECT_EQ(emitter_amounts(first("Projectile")), (std::vector<int> { 10 }));
    run(0.5);
    WorldProbe(world)._fx_proj_purify_ray(home(), to);
    EXPECT_EQ(emitter_amounts(first("Projectile")), (std::vector<int> { 14 })) << "the same in both copies";
}

TEST_F(Families, ProjectileByTypeDrawsThePurifyRayOrTheHolyArrow) {
    const Vec2 to = home() + Vec2 { 16, 0 };
    PlayerProbe::spawn_projectile_by_type(*me(), "purify_ray", to);
    run(0.1);
    EXPECT_EQ(count("PurifyBurst"), 1u);
    run(3);
    for (const char* other : { "holy_arrow", "fire_bolt", "" }) {
        PlayerProbe::spawn_projectile_by_type(*me(), other, to);
        EXPECT_EQ(dynamic_cast<engine::Polygon2D*>(first("Projectile")->child(1))->color(),
                  (engine::Color { 0.2f, 1.0f, 0.48f }))
            << other;
        run(3);
    }
}

TEST_F(Families, AShotOnItsOwnStartArrivesAtOnceWithNoDirectionAndNoNaN) {
    for (auto kind : { vandor::fx::Projectile::Arrow, vandor::fx::Projectile::HolyArrow,
                       vandor::fx::Projectile::PurifyRay, vandor::fx::Projectile::DeathBolt }) {
        vandor::fx::projectile(WorldProbe(world)._replay_fx(), kind, home(), home());
        EXPECT_TRUE(finite_subtree(entities()));
    }
    WorldProbe(world)._fx_arcane_missile(home(), home(), 112);
    WorldProbe(world)._fx_lightning_arc(home(), home(), 2.4f, { 1, 1, 1 }, { 1, 1, 1 });
    WorldProbe(world)._fx_tentacle_slam(home(), home());
    WorldProbe(world)._fx_volley_arrow(home(), home(), {});
    PlayerProbe::spawn_floating_leaf(*me(), entities(), home(), me());
    EXPECT_TRUE(finite_subtree(entities()));
    frame(DT);
    frame(DT);
    EXPECT_EQ(count("Projectile"), 0u) << "every shot arrived at once";
    EXPECT_EQ(count("ArcaneBurst"), 1u);
    EXPECT_TRUE(finite_subtree(entities()));
    // The arcane burst is the same 11 px burst whatever the missile's radius.
    WorldProbe(world)._fx_arcane_missile(home(), home(), 32);
    frame(DT);
    for (CanvasItem* b : named("ArcaneBurst"))
        EXPECT_NEAR(dynamic_cast<engine::Line2D*>(b->child(0))->points()[0].length(), 11, 1e-4);
}

TEST_F(Families, ShapesFollowTheirNumbers) {
    // Slash: gold only for the exact "holy".
    for (auto [element, gold] :
         { std::pair { "holy", true }, std::pair { "Holy", false }, std::pair { "fire", false } }) {
        WorldProbe(world)._fx_slash_aoe(home(), 48, element);
        CanvasItem* slash = named("Slash").back();
        EXPECT_EQ(dynamic_cast<engine::Line2D*>(slash->child(0))->default_color().g, gold ? 0.95f : 0.96f)
            << element;
        // Arcs at R - 4, streaks from 0.45 R to 0.85 R, dust at R to 1.5 R px/s.
        EXPECT_NEAR(dynamic_cast<engine::Line2D*>(slash->child(0))->points()[0].length(), 44, 1e-3);
        auto* streak = dynamic_cast<engine::Line2D*>(slash->child(6));
        EXPECT_NEAR(streak->points()[0].length(), 21.6f, 1e-3);
        EXPECT_NEAR(streak->points()[1].length(), 40.8f, 1e-3);
        auto* dust = dynamic_cast<engine::Particles2D*>(slash->child(slash->child_count() - 1));
        EXPECT_EQ(dust->initial_velocity_min(), 48);
        EXPECT_EQ(dust->initial_velocity_max(), 72);
    }
    run(1);
    // Divine heal: any tier but "grand" is the basic one, without a beam or feathers.
    for (const char* tier : { "basic", "Grand", "" }) {
        WorldProbe(world)._fx_divine_heal(home(), tier);
        EXPECT_EQ(count("DivineBeam") + count("Feather"), 0u) << tier;
    }
    run(1);
    // The embers of a fire vortex follow its radius.
    WorldProbe(world)._fx_fire_vortex(home(), 48, 0);
    auto* embers = dynamic_cast<engine::Particles2D*>(first("VortexEmbers")->child(0));
    EXPECT_NEAR(embers->initial_velocity_min(), 24, 1e-4);
    EXPECT_NEAR(embers->initial_velocity_max(), 43.2f, 1e-4);
    run(0.5);
    EXPECT_EQ(count("FirePillar"), 0u) << "pillar_count 0: ring, vortex and embers only";
    // An aegis of 5 tiles: the shockwave grows from 8 to 80 px.
    WorldProbe(world)._fx_aegis_shockwave(home(), 80);
    run(0.4);
    EXPECT_NEAR(first("AegisShockwave")->scale().x, 10, 0.3);
}

TEST_F(Families, AWallArcsBetweenNeighboursEightPixelsAboveTheTiles) {
    const Record tiles = Record::array({ Record::array({ 44, 39 }), Record::array({ 44, 40 }),
                                         Record::array({ 44, 41 }), Record::array({ "x", 1 }) });
    PlayerProbe::spawn_electric_wall(*me(), tiles, 2.0);
    EXPECT_EQ(count("ElectricPillar"), 3u) << "the malformed entry is skipped";
    std::set<std::pair<float, float>> ends;
    size_t arcs = 0;
    for (int i = 0; i < 100; ++i) {
        frame(DT);
        for (CanvasItem* a : named("WallArc")) {
            auto* l = dynamic_cast<engine::Line2D*>(a);
            ASSERT_EQ(l->point_count(), 6u);
            ends.insert({ l->points().front().y, l->points().back().y });
            EXPECT_EQ(l->points().front().x, centre({ 44, 40 }).x);
            ++arcs;
        }
    }
    EXPECT_GT(arcs, 0u);
    // Only neighbours: (39 -> 40) and (40 -> 41), 8 px above their centres; never the two ends.
    for (auto [a, b] : ends) {
        EXPECT_EQ(b - a, 16.0f);
        EXPECT_TRUE(a == centre({ 44, 39 }).y - 8 || a == centre({ 44, 40 }).y - 8);
    }
}
