// A floor change inside the world: effect nodes already standing are hidden at once and still
// free themselves; stages that take the session check and fall due afterwards draw nothing; the
// local fire bolt's and volley's bursts are drawn all the same; markers stay on their hosts,
// shown, and go with them; effects started afterwards are drawn as usual.
#include "effects_fixture.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

using vandor::PlayerProbe;

using namespace effects_test;
using vandor::WorldProbe;

namespace {

// Tests here start effects by two routes that must keep apart: PlayerProbe stands for the local
// player's own cast, WorldProbe for the replay of somebody else's. Both leave nodes of the same
// names under Entities, so a count covers the two together.
class FloorChange : public EffectsFixture {
protected:
    // Runs both halves of a floor change, the world's and then the local player's reset. The tests
    // call it between frames, so what they look at straight afterwards has had no step on the new
    // floor.
    void change_floor() {
        world->transition_floor(-1);
        me()->reset_for_floor_transition();
    }
    // A null node counts as not shown. EXPECT_TRUE(shown(...)) therefore proves existence too,
    // while EXPECT_FALSE needs a separate null check where the node must still be there.
    static bool shown(const CanvasItem* c) { return c && c->is_visible_in_tree(); }
};

} // namespace

TEST_F(FloorChange, AProjectileInFlightIsHiddenAndItsCheckedImpactNeverComes) {
    const Vec2 to = home() + Vec2 { 128, 0 };
    WorldProbe(world)._fx_proj_ice_bolt(home(), to);
    // Six frames: long enough for the bolt to be under way, short enough that its 128 px (eight
    // tiles) are not yet covered. The change has to fall between launch and arrival.
    run(0.1);
    change_floor();
    CanvasItem* bolt = first("Projectile");
    ASSERT_NE(bolt, nullptr);
    EXPECT_FALSE(shown(bolt)) << "hidden at once";
    run(0.3);
    // Arrival still has to run for a hidden bolt, since that is what frees it. Just the drawing of
    // the impact, the frost patch and the burst, is held back.
    EXPECT_EQ(count("Projectile"), 0u) << "freed on arrival";
    EXPECT_EQ(count("FrostPatch"), 0u);
    EXPECT_EQ(count("SpellEffect"), 0u);
}

TEST_F(FloorChange, TheCastersOwnFireBoltAndVolleyStillBurstOnTheNewFloor) {
    const Vec2 to = home() + Vec2 { 128, 0 };
    // Each effect is started twice with the same target and sizes, once as the local cast and once
    // as a replay, so the route is the one thing that can make their bursts differ.
    PlayerProbe::spawn_fire_bolt(*me(), to);
    PlayerProbe::spawn_arrow_volley(*me(), home(), 48, 4);
    WorldProbe(world)._fx_arrow_volley(home(), 48, 4);
    WorldProbe(world)._fx_proj_fire_bolt(home(), to);
    run(0.05);
    change_floor();
    // A burst lives 2.5 s, so those drawn early in this stretch are still standing when they are
    // counted. The sum is 1 + 4 = 5, and a single burst from a replay would push it higher.
    run(0.4);
    // The local bolt's one burst and the local volley's four; the replays' none.
    ASSERT_EQ(count("SpellEffect"), 5u);
    for (CanvasItem* b : named("SpellEffect"))
        EXPECT_TRUE(shown(b)) << "drawn on the new floor";
}

TEST_F(FloorChange, LightRainStopsItsBeamsAndItsHiddenPiecesStillEnd) {
    WorldProbe(world)._fx_light_rain(home(), 80, 9);
    // Unlike the fire bolt and the volley, the caster's own light rain also stops at the change,
    // so both copies are expected to behave alike.
    PlayerProbe::spawn_light_rain(*me(), home(), 80, 9);
    run(0.1);
    change_floor();
    const auto runes = snapshot("TelegraphRune");
    EXPECT_GE(runes.size(), 2u) << "the first runes of both copies are up";
    for (CanvasItem* r : named("TelegraphRune"))
        EXPECT_FALSE(shown(r));
    EXPECT_FALSE(shown(first("RadiusRing")));
    size_t beams = 0, new_runes = 0;
    // Two seconds, looked at after each frame. The sums add up live nodes, so a beam that stood
    // for a single frame would still make the total non-zero.
    for (int i = 0; i < 120; ++i) {
        frame(DT);
        beams += count("LightBeam");
        new_runes += count_new("TelegraphRune", runes);
    }
    EXPECT_EQ(beams, 0u) << "no beam on either floor";
    EXPECT_EQ(new_runes, 0u) << "the later beams are never started";
    EXPECT_EQ(count("TelegraphRune"), 0u) << "the hidden runes freed at their time";
    EXPECT_EQ(count("RadiusRing"), 0u);
}

TEST_F(FloorChange, CheckedStagesOfEveryFamilyDrawNothingAfterwards) {
    vandor::Enemy* pet = add_monster(31, { 42, 40 });
    PlayerProbe::spawn_nature_companion_heal(*me(), home(), pet);
    WorldProbe(world)._fx_lightning_rain(home(), 112, 11, 2.0);
    WorldProbe(world)._fx_fire_vortex(home(), 80, 7);
    run(0.1);
    // Started 0.1 s after the others so that its sword is still falling when the floor changes;
    // the landing, with its cross and slash, then falls due on the new floor.
    WorldProbe(world)._fx_blessed_strike(home(), 32);
    run(0.1);
    EXPECT_EQ(count("Leaf"), 4u) << "leaves at 0, 0.06, 0.12, 0.18 s";
    change_floor();
    // Nodes already standing may live on hidden for a while, so a plain count could not tell them
    // from late arrivals. The snapshots let count_new() pick out what was started after the
    // change.
    const auto leaves = snapshot("Leaf"), flashes = snapshot("BoltFlash"), pillars = snapshot("FirePillar"),
               telegraphs = snapshot("StrikeTelegraph");
    size_t landing = 0, new_bolts = 0, new_pillars = 0, bursts = 0, new_leaves = 0, new_telegraphs = 0;
    // 1.5 s of frames. Names that must not appear at all are summed with count(); those that had
    // live nodes at the change go through count_new().
    for (int i = 0; i < 90; ++i) {
        frame(DT);
        landing += count("BlessedCross") + count("Slash");
        new_bolts += count_new("BoltFlash", flashes);
        new_pillars += count_new("FirePillar", pillars);
        bursts += count("NatureBurst");
        new_leaves += count_new("Leaf", leaves);
        new_telegraphs += count_new("StrikeTelegraph", telegraphs);
    }
    EXPECT_EQ(landing, 0u) << "the sword fell on no landing";
    EXPECT_EQ(new_bolts, 0u) << "a telegraph shown at the change is freed without its bolt";
    EXPECT_EQ(new_telegraphs, 0u);
    EXPECT_EQ(new_pillars, 0u);
    EXPECT_EQ(bursts, 0u);
    EXPECT_EQ(new_leaves, 0u);
    EXPECT_EQ(count("BlessedSword"), 0u) << "the hidden sword freed on arrival";
    // Started after the change: drawn as usual.
    WorldProbe(world)._fx_vital_heal(home());
    EXPECT_TRUE(shown(first("VitalHeal")));
}

TEST_F(FloorChange, MarkersStayShownOnTheirHostsAndGoWithThem) {
    // One tile, 16 px, from the local player and so well inside the quake's 96 px: the quake marks
    // both of them.
    vandor::RemotePlayer* bia = add_remote(21, { 41, 40 });
    WorldProbe(world)._fx_earthquake(home(), 96, 3.0);
    WorldProbe(world)._fx_armor_ring(bia, 3.0);
    PlayerProbe::spawn_armor_ring(*me(), me(), 3.0);
    // Checked before the change, so that a marker missing afterwards can be blamed on the change
    // and not on the quake.
    ASSERT_NE(bia->find_child("StunMarker"), nullptr);
    change_floor();
    EXPECT_TRUE(shown(dynamic_cast<CanvasItem*>(bia->find_child("StunMarker"))));
    EXPECT_TRUE(shown(dynamic_cast<CanvasItem*>(bia->find_child("ArmorRing"))));
    EXPECT_TRUE(shown(dynamic_cast<CanvasItem*>(me()->find_child("ArmorRing"))));
    EXPECT_TRUE(shown(dynamic_cast<CanvasItem*>(me()->find_child("StunMarker"))))
        << "the replay marks the local player";
    EXPECT_FALSE(shown(first("Earthquake")));
    // A marker rides along: it stands one tile above its host wherever the host goes.
    bia->set_position(bia->position() + Vec2 { 32, 0 });
    auto* marker = dynamic_cast<CanvasItem*>(bia->find_child("StunMarker"));
    EXPECT_EQ(marker->global_position(), (bia->global_position() + Vec2 { 0, -16 }));
    world->despawn_remote_player(21);
    run(0.1);
    EXPECT_EQ(count("StunMarker"), 1u) << "the host's marker went with it; the local player's stays";
}
