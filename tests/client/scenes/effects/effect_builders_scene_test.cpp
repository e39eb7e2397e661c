// Every builder of both families as one table: its nodes appear at their draw levels, something
// of it moves, fades or turns by mid-life, the last of each named piece leaves at its time and not
// before, and once everything has run out Entities holds what it held before.
#include "effects_fixture.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

#include <map>

using vandor::PlayerProbe;

using namespace effects_test;
using vandor::WorldProbe;

namespace {

// One named piece of an effect. Several nodes may share the name; the times, in seconds after the
// cast, are for the moment when none is left. The two limits are equal where that moment is fixed.
struct Watch {
    std::string name;
    int z;
    double leaves_lo, leaves_hi; // when the last node of that name is gone
};

// One effect of the table. The cast gets true for the local player's builder and false for the
// world's replay, and both are held to the same watches.
struct Row {
    std::string what;
    std::function<void(bool local)> cast;
    // False for an effect that one family lacks; play() is then not called for that family.
    bool has_local { true };
    bool has_replay { true };
    std::vector<Watch> watches;
    std::string animated; // a node that is seen changing between its first frame and mid-life
    // Must fall while the animated node is alive and after it has changed. Rows that leave it out
    // use 0.1 s.
    double mid { 0.1 };
};

// What scan() gathers about one watched name. A first of -1 means that no such node was seen.
struct Seen {
    double first { -1 };
    double last { -1 };
    int z { 0 };
};

// What can show that a node is animated. Two looks are compared exactly, since the smallest change
// is enough to count as motion.
struct Look {
    Vec2 pos, scale;
    float rotation { 0 }, alpha { 1 };
    size_t points { 0 }; // a line that grows
    bool operator==(const Look&) const = default;
};

// A fade may run on the node's modulate or on the colour of the polygon or line itself, so the
// alphas are multiplied: 0.5 and 0.5 give 0.25, and a change in either one shows.
Look look(const CanvasItem* c) {
    Look l { c->position(), c->scale(), c->rotation(), c->modulate().a };
    if (auto* p = dynamic_cast<const engine::Polygon2D*>(c)) l.alpha *= p->color().a;
    if (auto* ln = dynamic_cast<const engine::Line2D*>(c)) {
        l.alpha *= ln->default_color().a;
        l.points = ln->point_count();
    }
    return l;
}

class Builders : public EffectsFixture {
protected:
    // The base fixture sets up first because the two others are added to its world.
    void SetUp() override {
        EffectsFixture::SetUp();
        ally = add_remote(21, { 41, 40 });
        monster = add_monster(31, { 42, 40 });
        ASSERT_NE(ally, nullptr);
        ASSERT_NE(monster, nullptr);
    }

    // Casts one effect, looks at the tree before the first frame and after each one until 0.2 s
    // past the latest expected end, then judges what was gathered. The margin lets a piece that
    // stays too long be noticed.
    void play(const Row& row, bool local) {
        SCOPED_TRACE(row.what + (local ? " (local)" : " (replay)"));
        // Taken before the cast, so whatever the fixture already keeps in Entities does not count
        // against the effect.
        const size_t before = held();
        row.cast(local);
        double end = 0;
        for (const Watch& w : row.watches)
            end = std::max(end, w.leaves_hi);
        std::map<std::string, Seen> seen;
        std::optional<Look> at_first, at_mid;
        double t = 0;
        auto scan = [&] {
            for (const Watch& w : row.watches) {
                const auto nodes = named(w.name);
                if (nodes.empty()) continue;
                Seen& s = seen[w.name];
                // The draw level is read at the first sighting, from the first node of that name.
                if (s.first < 0) {
                    s.first = t;
                    s.z = nodes.front()->z_index();
                }
                // Moves on as long as any node of that name is there, so in the end it holds the
                // time the last one was seen.
                s.last = t;
            }
            if (CanvasItem* a = first(row.animated)) {
                if (!at_first) at_first = look(a);
                // Overwritten until mid-life, so the last look not after row.mid is kept. The half
                // frame absorbs rounding, as t is a sum of many DT steps.
                if (t <= row.mid + DT / 2) at_mid = look(a);
            }
        };
        // Nodes added directly by the cast are seen at time 0, before a frame has moved them.
        scan();
        while (t < end + 0.2) {
            frame(DT);
            t += DT;
            scan();
        }
        for (const Watch& w : row.watches) {
            SCOPED_TRACE(w.name);
            // A name that was never seen gets a fresh entry here with first at -1, which the next
            // check reports. That ASSERT leaves play() alone; the table goes on with its next
            // cast.
            const Seen& s = seen[w.name];
            ASSERT_GE(s.first, 0) << "never drawn";
            EXPECT_EQ(s.z, w.z) << "draw level";
            // A node last seen at s.last was gone one frame later, so that is taken as its end.
            // The 1.5 frames allowed on both sides cover the frame grid and rounding.
            const double left = s.last + DT;
            EXPECT_GE(left, w.leaves_lo - 1.5 * DT) << "left too early";
            EXPECT_LE(left, w.leaves_hi + 1.5 * DT) << "left too late";
        }
        ASSERT_TRUE(at_first.has_value()) << row.animated << " never drawn";
        ASSERT_TRUE(at_mid.has_value());
        EXPECT_FALSE(*at_first == *at_mid) << row.animated << " stands still until " << row.mid;
        EXPECT_TRUE(finite_subtree(entities()));
        // Gives pieces that are not watched time to end as well. It also clears the way for the
        // next cast: names such as "Projectile" and "RadiusRing" are shared between rows, and a
        // leftover would be taken for the next effect's.
        run(3.0);
        EXPECT_EQ(held(), before) << "Entities holds more than before";
    }

    // Others besides the local player, for effects that need them: the replayed armour ring goes
    // on the ally, the companion heal starts from the monster, and the local chain lightning is
    // given both positions.
    vandor::RemotePlayer* ally { nullptr };
    vandor::Enemy* monster { nullptr };
};

} // namespace

TEST_F(Builders, EveryEffectOfBothFamiliesDrawsAtItsLevelsMovesAndEndsOnTime) {
    const Vec2 c = home();
    const Vec2 t = c + Vec2 { 128, 0 }; // eight tiles east
    vandor::Player* p = me();
    World* w = world;
    // Added to the flight time where a projectile ends in a SpellEffect: the burst starts on
    // impact, so the fire bolt's is gone at 0.337 + BURST.
    const double BURST = vandor::SpellEffect::LIFETIME;
    // Values follow the order of Row: name, cast, the two family switches, watches, animated node
    // and mid. The casts capture the locals above by reference, which holds because the rows are
    // played before this function returns.
    const std::vector<Row> rows = {
        { "radius ring",
          [&](bool l) {
              l ? PlayerProbe::spawn_aoe_radius_ring(*p, entities(), c, 48, 0.5)
                : WorldProbe(w)._fx_aoe_radius_ring(c, 48, 0.5);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.5, 0.5 } },
          "RadiusRing",
          0.3 },
        { "arrow",
          [&](bool l) { l ? PlayerProbe::spawn_arrow(*p, t) : WorldProbe(w)._fx_proj_arrow(c, t); },
          true,
          true,
          { { "Projectile", 10, 0.32, 0.32 } },
          "Projectile",
          0.16 },
        { "magic bolt",
          [&](bool l) { l ? PlayerProbe::spawn_magic_bolt(*p, t) : WorldProbe(w)._fx_proj_magic_bolt(c, t); },
          true,
          true,
          { { "MagicBolt", 10, 0.22, 0.22 } },
          "MagicBolt",
          0.1 },
        { "fire bolt",
          [&](bool l) { l ? PlayerProbe::spawn_fire_bolt(*p, t) : WorldProbe(w)._fx_proj_fire_bolt(c, t); },
          true,
          true,
          { { "Projectile", 12, 0.337, 0.337 }, { "SpellEffect", 0, 0.337 + BURST, 0.337 + BURST } },
          "Projectile" },
        { "holy arrow",
          [&](bool l) { l ? PlayerProbe::spawn_holy_arrow(*p, t) : WorldProbe(w)._fx_proj_holy_arrow(c, t); },
          true,
          true,
          { { "Projectile", 12, 0.305, 0.305 }, { "SpellEffect", 0, 0.305 + BURST, 0.305 + BURST } },
          "Projectile" },
        { "purify ray",
          [&](bool l) { l ? PlayerProbe::spawn_purify_ray(*p, t) : WorldProbe(w)._fx_proj_purify_ray(c, t); },
          true,
          true,
          { { "Projectile", 12, 0.246, 0.246 }, { "PurifyBurst", 13, 0.696, 0.696 } },
          "Projectile" },
        { "ice bolt",
          [&](bool l) { l ? PlayerProbe::spawn_ice_bolt(*p, t) : WorldProbe(w)._fx_proj_ice_bolt(c, t); },
          true,
          true,
          { { "Projectile", 12, 0.337, 0.337 },
            { "FrostPatch", 9, 1.937, 1.937 },
            { "Crystal", 12, 0.737, 0.737 },
            { "SpellEffect", 0, 0.337 + BURST, 0.337 + BURST } },
          "Projectile" },
        { "death bolt",
          [&](bool l) { l ? PlayerProbe::spawn_death_bolt(*p, t) : WorldProbe(w)._fx_proj_death_bolt(c, t); },
          true,
          true,
          { { "Projectile", 12, 0.366, 0.366 }, { "DeathBurst", 13, 1.366, 1.366 } },
          "Projectile" },
        { "nature blast",
          [&](bool l) {
              // The two times of this row meet at 0.4: the projectile leaves and the burst begins
              // its own lifetime.
              l ? PlayerProbe::spawn_nature_blast(*p, t) : WorldProbe(w)._fx_proj_nature_blast(c, t);
          },
          true,
          true,
          { { "Projectile", 12, 0.4, 0.4 }, { "SpellEffect", 0, 0.4 + BURST, 0.4 + BURST } },
          "Projectile" },
        { "arcane missile",
          [&](bool l) {
              // The animated node here is the burst, which appears after the flight of 0.337 s.
              // Mid is therefore 0.45, about 0.11 s into the burst; the default of 0.1 would come
              // before it exists.
              l ? PlayerProbe::spawn_arcane_missile(*p, t, 112) : WorldProbe(w)._fx_arcane_missile(c, t, 112);
          },
          true,
          true,
          { { "Projectile", 12, 0.337, 0.337 }, { "ArcaneBurst", 13, 0.937, 0.937 } },
          "ArcaneBurst",
          0.45 },
        { "arrow volley",
          [&](bool l) {
              l ? PlayerProbe::spawn_arrow_volley(*p, c, 48, 8) : WorldProbe(w)._fx_arrow_volley(c, 48, 8);
          },
          true,
          true,
          { { "VolleyArrow", 12, 0.114, 0.114 }, { "SpellEffect", 0, 0.114 + BURST, 0.114 + BURST } },
          "VolleyArrow",
          0.05 },
        { "light rain",
          [&](bool l) {
              // The rune and beam times are ranges, as the last of them does not leave at one
              // fixed moment. The beams' range is the runes' shifted by 0.75 s: 0.56 to 1.31 and
              // 0.59 to 1.34.
              l ? PlayerProbe::spawn_light_rain(*p, c, 80, 9) : WorldProbe(w)._fx_light_rain(c, 80, 9);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.85, 0.85 },
            { "TelegraphRune", 11, 0.56, 0.59 },
            { "LightBeam", 13, 1.31, 1.34 } },
          "RadiusRing",
          0.7 },
        { "cathedral of light",
          [&](bool l) {
              // The pieces end at four different times, the ring last at 1.4, so each has its own
              // watch.
              l ? PlayerProbe::spawn_cathedral_of_light(*p, c, 96)
                : WorldProbe(w)._fx_cathedral_of_light(c, 96);
          },
          true,
          true,
          { { "RadiusRing", 10, 1.4, 1.4 },
            { "CathedralPillar", 14, 1.3, 1.3 },
            { "CathedralRays", 11, 1.25, 1.25 },
            { "AllyDome", 11, 1.05, 1.05 } },
          "CathedralRays",
          0.5 },
        { "aegis",
          [&](bool l) {
              l ? PlayerProbe::spawn_aegis_burst(*p, c, 80) : WorldProbe(w)._fx_aegis_burst(c, 80);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.9, 0.9 },
            { "AegisShockwave", 11, 0.42, 0.42 },
            { "HexShield", 12, 1.15, 1.15 } },
          "HexShield",
          0.5 },
        { "slash",
          [&](bool l) {
              l ? PlayerProbe::spawn_slash_aoe(*p, c, 48, "fire")
                : WorldProbe(w)._fx_slash_aoe(c, 48, "fire");
          },
          true,
          true,
          { { "RadiusRing", 10, 0.55, 0.55 }, { "Slash", 12, 0.52, 0.52 } },
          "Slash",
          0.15 },
        { "blessed strike",
          [&](bool l) {
              // The sword is the animated piece and is gone at 0.18, so it has to be compared at
              // 0.1, long before the ring ends.
              l ? PlayerProbe::spawn_blessed_strike(*p, c, 32) : WorldProbe(w)._fx_blessed_strike(c, 32);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.8, 0.8 },
            { "BlessedSword", 14, 0.18, 0.18 },
            { "BlessedCross", 13, 0.53, 0.53 },
            { "Slash", 12, 0.70, 0.70 } },
          "BlessedSword",
          0.1 },
        { "taunt",
          [&](bool l) {
              l ? PlayerProbe::spawn_taunt_burst(*p, c, 64, 1.0) : WorldProbe(w)._fx_taunt_burst(c, 64, 1.0);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.65, 0.65 }, { "Taunt", 12, 0.45, 0.45 }, { "TauntMarker", 14, 1.2, 1.2 } },
          "TauntMarker",
          0.2 },
        { "earthquake",
          [&](bool l) {
              // The stun marker lasts as long as the 2.0 s passed in and outlives the rest, so it
              // decides how long play() watches.
              l ? PlayerProbe::spawn_earthquake(*p, c, 96, 2.0) : WorldProbe(w)._fx_earthquake(c, 96, 2.0);
          },
          true,
          true,
          { { "RadiusRing", 10, 1.1, 1.1 },
            { "Earthquake", 9, 1.6, 1.6 },
            { "Crack", 0, 1.6, 1.6 },
            { "StunMarker", 14, 2.0, 2.0 } },
          "Crack",
          0.2 },
        { "vital heal",
          [&](bool l) { l ? PlayerProbe::spawn_vital_heal(*p, c) : WorldProbe(w)._fx_vital_heal(c); },
          true,
          true,
          { { "VitalHeal", 12, 1.4, 1.4 } },
          "Shape",
          0.15 },
        { "armour ring",
          [&](bool l) {
              // The local ring goes on the player and the replayed one on the ally. With a
              // duration of 5.0 the node is expected to be gone at 4.95.
              l ? PlayerProbe::spawn_armor_ring(*p, p, 5.0) : WorldProbe(w)._fx_armor_ring(ally, 5.0);
          },
          true,
          true,
          { { "ArmorRing", 11, 4.95, 4.95 } },
          "ArmorRing",
          2.0 },
        { "divine heal",
          [&](bool l) {
              l ? PlayerProbe::spawn_divine_heal(*p, c, "basic") : WorldProbe(w)._fx_divine_heal(c, "basic");
          },
          true,
          true,
          { { "DivineHeal", 12, 0.55, 0.55 } },
          "DivineHeal",
          0.1 },
        { "grand divine heal",
          [&](bool l) {
              // The same builder as the row above with another kind: "grand" adds the beam and the
              // feathers and lasts 0.75 instead of 0.55. The feathers are compared at 0.15, before
              // the earliest end at 0.28.
              l ? PlayerProbe::spawn_divine_heal(*p, c, "grand") : WorldProbe(w)._fx_divine_heal(c, "grand");
          },
          true,
          true,
          { { "DivineHeal", 12, 0.75, 0.75 },
            { "DivineBeam", 11, 0.55, 0.55 },
            { "Feather", 13, 0.28, 0.36 } },
          "Feather",
          0.15 },
        { "energy heal",
          [&](bool l) { l ? PlayerProbe::spawn_energy_heal(*p, c) : WorldProbe(w)._fx_energy_heal(c); },
          true,
          true,
          { { "EnergyHeal", 12, 1.3, 1.3 } },
          "Line",
          0.2 },
        { "conjure burst",
          [&](bool l) { l ? PlayerProbe::spawn_conjure_burst(*p, c) : WorldProbe(w)._fx_conjure_burst(c); },
          true,
          true,
          { { "ConjureBurst", 13, 0.85, 0.85 } },
          "Line",
          0.2 },
        { "nature companion heal",
          [&](bool) { PlayerProbe::spawn_nature_companion_heal(*p, c, monster); },
          true,
          false,
          { { "CompanionPulse", 12, 0.4, 0.4 },
            { "Leaf", 12, 0.85, 0.85 },
            { "NatureBurst", 13, 0.95, 0.95 } },
          "Leaf",
          0.2 },
        { "chain lightning",
          [&](bool l) {
              // The local builder is handed its targets, while the replay gets just the centre and
              // the radius; both must still draw the arcs and the bursts.
              l ? PlayerProbe::spawn_chain_lightning(*p, c, 48, { ally->position(), monster->position() })
                : WorldProbe(w)._fx_chain_lightning(c, 48);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.5, 0.5 },
            { "ChainFlash", 13, 0.2, 0.2 },
            { "LightningArc", 13, 0.23, 0.23 },
            { "ElectricBurst", 13, 0.35, 0.35 } },
          "LightningArc",
          0.15 },
        { "lightning rain",
          [&](bool l) {
              // The field stays for the 4.0 s passed in, long after the ring and the bolts have
              // gone.
              l ? PlayerProbe::spawn_lightning_rain(*p, c, 112, 11, 4.0)
                : WorldProbe(w)._fx_lightning_rain(c, 112, 11, 4.0);
          },
          true,
          true,
          { { "RadiusRing", 10, 1.4, 1.4 },
            { "ElectricField", 8, 4.0, 4.0 },
            { "StrikeTelegraph", 11, 0.80, 0.85 },
            { "BoltFlash", 14, 1.0, 1.05 } },
          "ElectricField",
          0.2 },
        { "fire vortex",
          [&](bool l) {
              l ? PlayerProbe::spawn_fire_vortex(*p, c, 80, 7) : WorldProbe(w)._fx_fire_vortex(c, 80, 7);
          },
          true,
          true,
          { { "RadiusRing", 10, 0.85, 0.85 },
            { "FireVortex", 12, 0.75, 0.75 },
            { "FirePillar", 12, 1.09, 1.14 },
            { "VortexEmbers", 13, 1.5, 1.5 } },
          "FireVortex",
          0.3 },
        { "electric wall",
          [&](bool l) {
              // Three tiles in a column, x = 44 and y from 39 to 41, in the [x, y] form in which
              // tile lists are passed to the builders.
              const Record tiles = Record::array(
                  { Record::array({ 44, 39 }), Record::array({ 44, 40 }), Record::array({ 44, 41 }) });
              // Wall and pillars are expected to go 0.2 s after the 6.0 s passed in, at 6.2.
              l ? PlayerProbe::spawn_electric_wall(*p, tiles, 6.0)
                : WorldProbe(w)._fx_electric_wall(tiles, 6.0);
          },
          true,
          true,
          { { "ElectricWall", 12, 6.2, 6.2 }, { "ElectricPillar", 12, 6.2, 6.2 } },
          "ElectricPillar",
          0.05 },
        { "grey arrow",
          [&](bool) { WorldProbe(w)._fx_grey_arrow(c, t); },
          false,
          true,
          { { "GreyArrow", 10, 0.337, 0.337 } },
          "GreyArrow" },
        { "staff bolt",
          [&](bool) { WorldProbe(w)._fx_staff_bolt(c, t, "ice"); },
          false,
          true,
          { { "StaffBolt", 11, 0.4, 0.4 }, { "StaffTrail", 9, 0.35, 0.35 } },
          "StaffBolt" },
        { "fireball",
          [&](bool) { WorldProbe(w)._fx_fireball(c, t); },
          false,
          true,
          { { "Fireball", 12, 128.0 / 300, 128.0 / 300 } },
          "Fireball" },
        { "tentacle slam",
          [&](bool) {
              // Aimed 20 pixels east of the start instead of at t. This effect exists as a replay
              // alone, so the row turns the local family off.
              WorldProbe(w)._fx_tentacle_slam(c, c + Vec2 { 20, 0 });
          },
          false,
          true,
          { { "Tentacle", 18, 0.5, 0.5 }, { "Splash", 0, 0.5, 0.5 } },
          "Tentacle",
          0.05 },
        { "fire wave",
          [&](bool) { WorldProbe(w)._fx_fire_wave(HOME.x, HOME.y, "right", 4, 3); },
          false,
          true,
          { { "FlameBall", 14, 0.48, 0.48 } },
          "FlameBall",
          0.1 },
    };
    // All casts share one world, the local one before its replay. That works because play() waits
    // for an effect to run out before it returns.
    for (const Row& row : rows) {
        if (row.has_local) play(row, true);
        if (row.has_replay) play(row, false);
    }
}
