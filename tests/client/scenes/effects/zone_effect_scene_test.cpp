// The replay of other players' effects from zone_effect: every kind with its defaults (only
// "type" and "kind": tile (0, 0), drawn at (8, 8)) and with typical fields; what draws nothing;
// the armour ring's wearer within 12 px; the fire wave's rows; and hostile messages, which draw a
// bounded number of nodes that all free themselves, with no NaN anywhere.
#include "effects_fixture.hpp"
#include "support/world_probe.hpp"

#include <set>

using namespace effects_test;
using vandor::WorldProbe;

namespace {

// Feeds messages to the world as Records and checks what stands under Entities afterwards.
// Positions in a message are tiles and the drawn ones pixels: a tile t has its centre at 16 t + 8.
class ZoneEffects : public EffectsFixture {
protected:
    // Takes the message by value so it can stamp the type on its own copy, which lets the cases
    // list just the fields that matter.
    void replay(Record msg) {
        msg["type"] = "zone_effect";
        world->spawn_zone_effect(msg);
    }
    // The radius of the newest radius ring: its outer ring's first point.
    float ring_radius() const {
        // Gives -1 when there is no ring or it lacks its second child, a value no expected radius
        // comes near, so a missing ring fails the comparison instead of crashing the test.
        auto rings = named("RadiusRing");
        if (rings.empty() || rings.back()->child_count() < 2) return -1;
        auto* outer = dynamic_cast<engine::Line2D*>(rings.back()->child(1));
        return outer ? outer->points().front().length() : -1;
    }
    Vec2 at(const std::string& name) const {
        CanvasItem* n = first(name);
        // A missing node yields a point far from any tile used here, so the position check fails
        // without a null pointer being followed.
        return n ? n->position() : Vec2 { -1e9f, -1e9f };
    }
    // Frees every effect at once, for the next case.
    void clear() {
        std::vector<Node*> gone;
        // Looks at direct children alone and spares the characters and the world's own container
        // nodes. Markers hang on the characters, so they survive this and have to run out by
        // themselves.
        for (const auto& c : entities()->children())
            if (!c->is_in_group("player") && !c->is_in_group("remote_players") &&
                c.get() != vandor::WorldProbe(world).objects() &&
                c.get() != vandor::WorldProbe(world).enemies_node() &&
                c.get() != WorldProbe(world).ground_items_node())
                gone.push_back(c.get());
        for (Node* n : gone)
            n->queue_free();
        frame(DT);
    }
};

} // namespace

TEST_F(ZoneEffects, EveryKindDrawsWithItsDefaultsAtTheCentreOfTileZero) {
    const Vec2 o { 8, 8 };
    struct Case {
        const char* kind;
        std::function<void()> check;
    };
    // Each check runs right after its message, before any frame, and steps time itself where the
    // effect needs it. An ASSERT that fails inside a lambda leaves just that lambda, so the loop
    // still clears up and goes on to the next kind.
    const std::vector<Case> cases = {
        { "spell",
          [&] {
              auto* fx = dynamic_cast<vandor::SpellEffect*>(first("SpellEffect"));
              ASSERT_NE(fx, nullptr);
              EXPECT_EQ(fx->position(), o);
              // A physical impact: the small flash, no ring, 12 particles.
              EXPECT_NEAR(dynamic_cast<engine::Polygon2D*>(fx->find_child("Flash"))->polygon()[0].length(), 7,
                          1e-4);
              EXPECT_EQ(fx->find_child("Ring"), nullptr);
              EXPECT_EQ(dynamic_cast<engine::Particles2D*>(fx->find_child("Particles"))->amount(), 12);
          } },
        { "volley",
          [&] {
              EXPECT_EQ(count("VolleyArrow"), 8u);
              EXPECT_EQ(at("VolleyArrow"), o);
              run(0.1); // 7 tiles at 420 px/s: 42 px out after 0.1 s
              EXPECT_NEAR(at("VolleyArrow").distance_to(o), 42, 3);
          } },
        { "lightrain",
          [&] {
              // Radii are given in tiles and drawn in pixels, so the default of 80 px is 5 tiles.
              // Likewise 48, 64, 96 and 112 px below stand for 3, 4, 6 and 7.
              EXPECT_NEAR(ring_radius(), 80, 1e-3);
              // The beams come one after another; by 0.6 s the default nine have all started and
              // the first is still standing.
              run(0.6);
              EXPECT_EQ(count("LightBeam"), 9u);
          } },
        { "cathedral",
          [&] {
              EXPECT_NEAR(ring_radius(), 96, 1e-3);
              EXPECT_EQ(at("CathedralPillar"), o);
          } },
        { "aegis",
          [&] {
              EXPECT_NEAR(ring_radius(), 80, 1e-3);
              EXPECT_EQ(at("AegisShockwave"), o);
          } },
        { "slash",
          [&] {
              EXPECT_NEAR(ring_radius(), 48, 1e-3);
              // Silver-white without an element.
              auto* arc = dynamic_cast<engine::Line2D*>(first("Slash")->child(0));
              EXPECT_EQ(arc->default_color(), (engine::Color { 0.95f, 0.96f, 1.0f, 0.95f }));
              EXPECT_NEAR(arc->points()[0].length(), 44, 1e-3);
          } },
        { "blessed_strike",
          [&] {
              EXPECT_NEAR(ring_radius(), 32, 1e-3);
              // The sword starts 90 px above the tile it is going to hit, so its position is
              // checked before any frame moves it.
              EXPECT_EQ(at("BlessedSword"), (o + Vec2 { 0, -90 }));
          } },
        { "taunt",
          [&] {
              EXPECT_NEAR(ring_radius(), 64, 1e-3);
              EXPECT_EQ(at("Taunt"), o);
          } },
        { "earthquake",
          [&] {
              EXPECT_NEAR(ring_radius(), 96, 1e-3);
              EXPECT_EQ(at("Earthquake"), o);
          } },
        { "vital_heal", [&] { EXPECT_EQ(at("VitalHeal"), o); } },
        { "vital_heal_armor",
          [&] {
              EXPECT_EQ(at("VitalHeal"), o);
              EXPECT_EQ(count("ArmorRing"), 0u) << "nobody stands near tile (0, 0)";
          } },
        { "divine_heal",
          [&] {
              EXPECT_EQ(at("DivineHeal"), o);
              EXPECT_EQ(count("DivineBeam"), 0u) << "the basic tier";
          } },
        { "energy_heal", [&] { EXPECT_EQ(at("EnergyHeal"), o); } },
        { "conjure_burst", [&] { EXPECT_EQ(at("ConjureBurst"), o); } },
        { "arcane_missile",
          [&] {
              // From tile (0, 0) to itself: it arrives at once and bursts there.
              run(DT * 2);
              EXPECT_EQ(at("ArcaneBurst"), o);
          } },
        { "chain_lightning",
          [&] {
              EXPECT_NEAR(ring_radius(), 48, 1e-3);
              EXPECT_EQ(at("ChainFlash"), o);
              EXPECT_EQ(count("LightningArc"), 0u) << "nobody within 3 tiles of (0, 0)";
          } },
        { "fire_vortex",
          [&] {
              EXPECT_NEAR(ring_radius(), 80, 1e-3);
              run(0.4);
              EXPECT_EQ(count("FirePillar"), 7u);
          } },
        { "lightning_rain",
          [&] {
              EXPECT_NEAR(ring_radius(), 112, 1e-3);
              EXPECT_EQ(at("ElectricField"), o);
              // The field must outlast this with its default duration; its end is tested with an
              // explicit one in the next test.
              run(0.9);
              EXPECT_EQ(count("ElectricField"), 1u);
          } },
        { "electric_wall", [&] { EXPECT_EQ(count("ElectricWall"), 0u) << "no tiles, nothing to draw"; } },
        { "fire_wave",
          [&] {
              // Down from (0, 0), three wide: the first row at once on tiles (-1..1, 1).
              EXPECT_EQ(count("FlameBall"), 3u);
              std::vector<Vec2> row;
              for (CanvasItem* b : named("FlameBall"))
                  row.push_back(b->position());
              // Checking the two outer tiles together with the count of three fixes the row
              // without relying on the order of the nodes.
              EXPECT_NE(std::find(row.begin(), row.end(), centre({ -1, 1 })), row.end());
              EXPECT_NE(std::find(row.begin(), row.end(), centre({ 1, 1 })), row.end());
          } },
    };
    // The trace names the kind, since a failure inside a lambda would otherwise not tell which
    // message caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        replay(Record { { "kind", c.kind } });
        c.check();
        clear();
    }
}

TEST_F(ZoneEffects, TypicalFieldsPlaceAndSizeTheEffectOnItsTiles) {
    // Tile (10, 5) is the point (168, 88). It differs in x and y, so swapped coordinates would
    // show.
    const Vec2 c = centre({ 10, 5 });
    replay(Record { { "kind", "volley" }, { "x", 10 }, { "y", 5 }, { "radius", 2.0 }, { "count", 4 } });
    EXPECT_EQ(count("VolleyArrow"), 4u);
    EXPECT_EQ(at("VolleyArrow"), c);
    clear();
    replay(
        Record { { "kind", "lightrain" }, { "x", 10.9 }, { "y", 5.2 }, { "radius", 1.5 }, { "count", 3 } });
    // 1.5 tiles times 16 px. The fractional radius is kept, whereas 10.9 and 5.2 are cut to tile
    // (10, 5).
    EXPECT_NEAR(ring_radius(), 24, 1e-3);
    EXPECT_EQ(at("RadiusRing"), c) << "tile fields are cut toward zero";
    run(0.4);
    ASSERT_EQ(count("LightBeam"), 3u);
    // Beams land at varying places, so the test bounds their distance from the centre; the extra
    // 0.001 allows for float rounding.
    for (CanvasItem* beam : named("LightBeam"))
        EXPECT_LE(beam->position().distance_to(c), 24.001f);
    clear();
    replay(Record { { "kind", "slash" }, { "x", 10 }, { "y", 5 }, { "radius", 3 }, { "element", "holy" } });
    auto* arc = dynamic_cast<engine::Line2D*>(first("Slash")->child(0));
    EXPECT_EQ(arc->default_color(), (engine::Color { 1.0f, 0.95f, 0.55f, 0.95f })) << "gold for holy";
    clear();
    // The tier is what brings the beam and the feathers; without it the default case above expects
    // no beam.
    replay(Record { { "kind", "divine_heal" }, { "x", 10 }, { "y", 5 }, { "tier", "grand" } });
    EXPECT_EQ(at("DivineBeam"), c);
    EXPECT_EQ(count("Feather"), 6u);
    clear();
    replay(Record { { "kind", "proj" },
                    { "proj", "ice_bolt" },
                    { "from_x", 10 },
                    { "from_y", 5 },
                    { "to_x", 18 },
                    { "to_y", 5 } });
    EXPECT_EQ(at("Projectile"), c);
    // Eight tiles are 128 px, which the bolt has covered by 0.35 s, and the patch it leaves must
    // stand on the target tile.
    run(0.35);
    EXPECT_EQ(at("FrostPatch"), centre({ 18, 5 }));
    clear();
    replay(Record { { "kind", "spell" },
                    { "x", 10 },
                    { "y", 5 },
                    { "element", "fire" },
                    { "fx", "aoe_damage" },
                    { "radius", 1.8 } });
    auto* fx = dynamic_cast<vandor::SpellEffect*>(first("SpellEffect"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->position(), c);
    EXPECT_NEAR(dynamic_cast<engine::Line2D*>(fx->find_child("Ring"))->points()[0].length(), 28.8f, 1e-3);
    clear();
    replay(Record { { "kind", "electric_wall" },
                    { "tiles", Record::array({ Record::array({ 10, 5 }), Record::array({ 11, 5 }) }) },
                    { "duration", 1.0 } });
    EXPECT_EQ(count("ElectricPillar"), 2u);
    EXPECT_EQ(at("ElectricPillar"), c);
    // 75 frames pass the end at 1.0 + 0.2 = 1.2 s by 0.05 s.
    run(1.25);
    EXPECT_EQ(count("ElectricWall"), 0u) << "gone at duration + 0.2";
    clear();
    replay(Record { { "kind", "lightning_rain" },
                    { "x", 10 },
                    { "y", 5 },
                    { "radius", 2 },
                    { "count", 0 },
                    { "duration", 1.0 } });
    EXPECT_EQ(at("ElectricField"), c);
    run(1.0 + 2 * DT);
    EXPECT_EQ(count("ElectricField"), 0u);
    EXPECT_EQ(count("LightningArc"), 0u) << "no bolts with count 0";
}

TEST_F(ZoneEffects, UnknownKindsAndProjectilesDrawNothing) {
    // held() steps a frame and counts everything under Entities, so the test need not guess what
    // name a wrongly drawn node would have.
    const size_t before = held();
    // In order: a kind nobody knows, a projectile name that is not replayed, a projectile without
    // a name, no kind at all, and a kind that is a number where text is expected.
    for (Record msg :
         { Record { { "kind", "meteor" } }, Record { { "kind", "proj" }, { "proj", "grey_arrow" } },
           Record { { "kind", "proj" } }, Record { { "x", 3 } }, Record { { "kind", 7 } } }) {
        replay(msg);
        EXPECT_EQ(held(), before) << msg.dump();
    }
    // An array and a bare string have no keys, so replay() could not stamp a type on them; they go
    // to the world directly.
    world->spawn_zone_effect(Record::array({ 1, 2 }));
    world->spawn_zone_effect(Record("zone_effect"));
    EXPECT_EQ(held(), before);
}

TEST_F(ZoneEffects, TheArmourRingGoesToAPlayerStrictlyWithinTwelvePixelsOfTheTileCentre) {
    // The local player stands on (40, 40); the caster's tile is (30, 30), where another player
    // stands a little off its centre.
    vandor::RemotePlayer* bia = add_remote(21, { 30, 30 });
    ASSERT_NE(bia, nullptr);
    // The two offsets straddle the limit: 11.9 px is inside and exactly 12 px is already outside.
    // The player stays on the same line in both, so distance is the one thing that changes.
    for (auto [offset, ringed] : { std::pair { 11.9f, true }, std::pair { 12.0f, false } }) {
        SCOPED_TRACE(offset);
        bia->set_position(centre({ 30, 30 }) + Vec2 { offset, 0 });
        replay(Record { { "kind", "vital_heal_armor" }, { "x", 30 }, { "y", 30 }, { "duration", 2.0 } });
        EXPECT_EQ(count("VitalHeal"), 1u) << "the glow is drawn either way";
        EXPECT_EQ(bia->find_child("ArmorRing") != nullptr, ringed);
        // The ring lasts 2.0 s and hangs on the other player, where clear() does not reach it. It
        // must end by itself before the next offset, or that case would find the old ring.
        run(2.1);
        EXPECT_EQ(count("ArmorRing"), 0u);
        clear();
    }
    // The local player when it is the one nearest.
    replay(Record { { "kind", "vital_heal_armor" }, { "x", 40 }, { "y", 40 } });
    // No duration is sent here, so the default must be long enough for a ring to appear at all.
    EXPECT_NE(me()->find_child("ArmorRing"), nullptr);
}

TEST_F(ZoneEffects, FindPlayerAtTakesTheNearestStrictlyWithinTheTolerance) {
    vandor::RemotePlayer* bia = add_remote(21, { 41, 40 });
    const Vec2 p = home();
    // Moves the other player to less than a tile from the local one, so that both can be within 12
    // px of the same point.
    bia->set_position(p + Vec2 { 11.9f, 0 });
    EXPECT_EQ(WorldProbe(world)._find_player_at(p + Vec2 { 0, 0 }), me()) << "the local player at 0 px";
    EXPECT_EQ(WorldProbe(world)._find_player_at(p + Vec2 { 5, 0 }), me()) << "5 px against 6.9 px";
    bia->set_position(p + Vec2 { 12, 0 });
    // From 6 px along the line between them, each is 6 px away.
    EXPECT_EQ(WorldProbe(world)._find_player_at(p + Vec2 { 6, 0 }), bia) << "a tie goes to the other player";
    // The local player is exactly 12 px away and the other one about 17 px, so neither is strictly
    // within.
    EXPECT_EQ(WorldProbe(world)._find_player_at(p + Vec2 { 0, 12 }), nullptr)
        << "exactly 12 px is not within";
    EXPECT_EQ(WorldProbe(world)._find_player_at(p + Vec2 { 100, 100 }), nullptr);
}

TEST_F(ZoneEffects, TheFireWaveSpreadsRowByRowInItsBand) {
    struct Case {
        const char* dir;
        int width, depth;
        size_t first_row, total;
        Vec2i a_tile; // a tile of the first row
    };
    // A row reaches half the width, rounded down, to each side of the middle tile: 3 gives 3
    // tiles, 4 gives 2 + 1 + 2 = 5, and 0 still gives the middle one. The total is that row times
    // the depth, so depth 0 draws nothing and its tile is not looked at.
    const Case cases[] = {
        { "right", 3, 4, 3, 12, { 11, 9 } },
        { "north", 1, 2, 1, 2, { 10, 11 } }, // an unknown direction runs down
        { "up", 4, 1, 5, 5, { 12, 9 } },
        { "left", 0, 3, 1, 3, { 9, 10 } },
        { "down", 3, 0, 0, 0, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        replay(Record { { "kind", "fire_wave" },
                        { "from_x", 10 },
                        { "from_y", 10 },
                        { "dir", c.dir },
                        { "width", c.width },
                        { "depth", c.depth } });
        EXPECT_EQ(count("FlameBall"), c.first_row);
        if (c.first_row > 0) {
            bool found = false;
            for (CanvasItem* b : named("FlameBall"))
                found = found || b->position() == centre(c.a_tile);
            EXPECT_TRUE(found);
        }
        // Counts flames as they appear by adding the growth of the live count from frame to frame.
        // This works as long as no flame ends in the very frame in which a later row starts. Forty
        // frames, 0.67 s, cover the deepest wave here, whose fourth row starts at 0.3 s.
        size_t seen = count("FlameBall");
        for (int i = 0; i < 40; ++i) {
            const size_t before = count("FlameBall");
            frame(DT);
            seen += count("FlameBall") > before ? count("FlameBall") - before : 0;
        }
        EXPECT_EQ(seen, c.total);
        clear();
    }
    // The right-facing wave of depth 4 covers x 11..14, y 9..11, a column every 0.1 s.
    replay(Record { { "kind", "fire_wave" }, { "from_x", 10 }, { "from_y", 10 }, { "dir", "right" } });
    run(0.1);
    // A set folds the three flames of a column into one entry. After 0.1 s the second column has
    // just started and the third has not.
    std::set<int> columns;
    for (CanvasItem* b : named("FlameBall"))
        columns.insert(vandor::pixel_to_cell(b->position()).x);
    EXPECT_EQ(columns, (std::set<int> { 11, 12 }));
}

TEST_F(ZoneEffects, HostileMessagesDrawABoundedNumberOfNodesThatAllGo) {
    Record tiles = Record::array();
    // A hundred thousand entries name just five different tiles, x 40 to 44, and two entries are
    // malformed: a string and an array with one number. The wall has to cope with the length, the
    // repeats and the bad entries at once.
    for (int i = 0; i < 100000; ++i)
        tiles.push_back(Record::array({ 40 + i % 5, 40 }));
    tiles[3] = "x";
    tiles[5] = Record::array({ 1 });
    // The values attack in different ways: counts in the billions, negative sizes and durations,
    // text where a number belongs, and 1e300, which is a finite double but too large for a float
    // and would turn into an infinity once stored in a position.
    const Record hostile[] = {
        { { "kind", "volley" }, { "x", 40 }, { "y", 40 }, { "count", 1e9 }, { "radius", 1e300 } },
        { { "kind", "lightrain" }, { "x", 40 }, { "y", 40 }, { "count", 1000000000 }, { "radius", -5 } },
        { { "kind", "fire_vortex" },
          { "x", 40 },
          { "y", 40 },
          { "pillar_count", 9e18 },
          { "radius", 1e300 } },
        { { "kind", "lightning_rain" }, { "x", 40 }, { "y", 40 }, { "count", 1e9 }, { "duration", -60 } },
        { { "kind", "lightning_rain" },
          { "x", 40 },
          { "y", 40 },
          { "duration", 1e300 },
          { "radius", "wide" } },
        { { "kind", "taunt" }, { "x", 40 }, { "y", 40 }, { "duration", -1.0 }, { "radius", 1e300 } },
        { { "kind", "earthquake" }, { "x", 40 }, { "y", 40 }, { "stun_duration", 1e300 }, { "radius", "x" } },
        { { "kind", "vital_heal_armor" }, { "x", 40 }, { "y", 40 }, { "duration", 1e300 } },
        { { "kind", "fire_wave" }, { "from_x", 40 }, { "from_y", 40 }, { "depth", 1e9 }, { "width", 1e9 } },
        { { "kind", "electric_wall" }, { "tiles", tiles }, { "duration", 1e300 } },
        { { "kind", "arcane_missile" },
          { "from_x", 40 },
          { "from_y", 40 },
          { "to_x", "far" },
          { "radius", 1e300 } },
        { { "kind", "spell" }, { "x", 40 }, { "y", 40 }, { "fx", "aoe_damage" }, { "radius", 1e300 } },
        { { "kind", "chain_lightning" }, { "x", 40 }, { "y", 40 }, { "radius", 1e300 } },
    };
    const size_t before = held();
    size_t most = 0;
    // Nothing is cleared between messages on purpose: the effects pile up, and the peak covers
    // them together.
    for (const Record& m : hostile) {
        SCOPED_TRACE(m.dump().substr(0, 120));
        world->spawn_zone_effect(m);
        frame(DT);
        most = std::max(most, subtree_size(entities()));
        // One frame has passed, so values computed in an effect's first step are looked at along
        // with those set when it was built.
        EXPECT_TRUE(finite_subtree(entities()));
    }
    // Everything the table allows at once stays in the thousands, not the billions.
    EXPECT_LT(most, before + 20000);
    // The longest allowed (a field or a wall of the bound's length) ends, and so does the rest.
    for (int i = 0; i < 30 && held() != before; ++i) {
        run(25);
        EXPECT_TRUE(finite_subtree(entities()));
    }
    EXPECT_EQ(held(), before);
}

TEST_F(ZoneEffects, ATileBeyondTheWorldDropsTheMessage) {
    const size_t before = held();
    // One coordinate out of range is enough, in x or y and with either sign. For the projectile it
    // is the target and for the wall an entry of its tile list, so the check must cover more than
    // the start tile. -2147483648 is the smallest 32-bit integer, whose absolute value does not
    // fit that type.
    for (Record m : { Record { { "kind", "volley" }, { "x", 3126 }, { "y", 0 } },
                      Record { { "kind", "vital_heal" }, { "x", 0 }, { "y", -4000 } },
                      Record { { "kind", "proj" }, { "proj", "arrow" }, { "to_x", 1e12 } },
                      Record { { "kind", "fire_wave" }, { "from_x", -2147483648LL } },
                      Record { { "kind", "electric_wall" },
                               { "tiles", Record::array({ Record::array({ 1, 99999 }) }) } } }) {
        replay(m);
        EXPECT_EQ(held(), before) << m.dump();
    }
    // The limit is inclusive on both axes: 3125 tiles of 16 px are 50,000 px, while 3126 above was
    // dropped.
    replay(Record { { "kind", "vital_heal" }, { "x", 3125 }, { "y", -3125 } });
    EXPECT_EQ(at("VitalHeal"), centre({ 3125, -3125 })) << "the edge itself is in the world";
}
