#include "world_test_kit.hpp"

#include <cmath>

namespace {

using namespace worldkit;
namespace rec = engine::rec;

Record buff(const char* spell, const char* type, double value, double duration, double radius = 0.0) {
    return Record { { "type", "cast_buff" }, { "spell_key", spell },   { "buff_type", type },
                    { "value", value },      { "duration", duration }, { "radius", radius } };
}

TEST_F(WorldTest, EachBuffIsShownBoundedAndEndsInItsTime) {
    struct Case {
        const char* cls;
        int64_t level;
        const char* spell;
        const char* type;
        double most;     // what the spell gives this caster at most
        double duration; // its own duration
    };
    // Level 35 knight: shield 35 * 8 (+ untrained shielding); berserker 0.25 + 0.02 * weapon 10;
    // armour 0.2. Level 14 sorcerer: mana shield 0.4 + 0.01 * magic 0, at most 0.6.
    const Case cases[] = {
        { "knight", 35, "escudo_de_ferro", "shield", 35 * 8 + 10 * 12, 10.0 },
        { "knight", 35, "furia_guerreira", "damage_boost", 0.25 + 0.02 * 10, 8.0 },
        { "knight", 35, "pele_de_aco", "armor_boost", 0.2, 6.0 },
        { "sorcerer", 14, "escudo_de_mana", "mana_shield", 0.4, 10.0 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        const int x = 100 + 10 * n++;
        auto caster = hero(std::string("C") + c.spell, x, 40, c.cls, c.level);
        auto near = hero(std::string("N") + c.spell, x + 2, 40);
        send(caster, buff(c.spell, c.type, 1e9, 1e9)); // no cast yet
        EXPECT_TRUE(near->of("buff_applied").empty());
        cast(caster, c.spell);
        send(caster, buff(c.spell, c.type, 1e9, 1e9));
        auto shown = near->last("buff_applied");
        ASSERT_TRUE(shown);
        EXPECT_EQ((*shown)["target_id"], caster.id);
        EXPECT_EQ((*shown)["buff_type"], c.type);
        EXPECT_LE(rec::f(*shown, "value"), c.most + 1e-9);
        EXPECT_GT(rec::f(*shown, "value"), 0.0);
        EXPECT_DOUBLE_EQ(rec::f(*shown, "duration"), c.duration);
        EXPECT_TRUE(player(caster).buff(c.type, now));
        send(caster, buff(c.spell, c.type, 1.0, 1.0)); // one buff for one cast
        EXPECT_EQ(near->of("buff_applied").size(), 1u);
        run(c.duration - 0.5);
        EXPECT_TRUE(near->of("buff_expired").empty());
        run(1.0);
        auto ended = near->last("buff_expired");
        ASSERT_TRUE(ended);
        EXPECT_EQ((*ended)["target_id"], caster.id);
        EXPECT_EQ((*ended)["buff_type"], c.type);
        EXPECT_FALSE(player(caster).buff(c.type, now));
        world->leave(caster.ticket, now);
        world->leave(near.ticket, now);
    }
}

TEST_F(WorldTest, GroupBuffsAndHealsReachTheAlliesNearOnly) {
    // Haste comes with its cast; the aegis shields those within its radius of the caster.
    auto ana = hero("Ana", 100, 40, "knight", 35);
    auto bia = hero("Bia", 103, 40);
    auto cy = hero("Cy", 110, 40);
    cast(ana, "impeto_veloz");
    EXPECT_EQ(bia->last("buff_applied").value()["buff_type"], "haste");
    run(1.0);
    cast(ana, "egide_protetora");
    send(ana, buff("egide_protetora", "shield", 1e9, 8.0, 50.0));
    std::vector<int64_t> shielded;
    for (const Record& b : bia->of("buff_applied"))
        if (b["buff_type"] == "shield") shielded.push_back(rec::i(b, "target_id"));
    EXPECT_EQ(shielded, (std::vector<int64_t> { ana.id, bia.id }));
    EXPECT_FALSE(player(cy).buff("shield", now));
    // At most the aegis's share of the caster's points.
    EXPECT_LE(player(bia).buff("shield", now)->value, double(player(ana).max_hp) * (0.08 + 0.03 * 10) + 1e-9);

    // A purging arrow takes one buff off its victim.
    auto dan = hero("Dan", 106, 40, "paladin", 1);
    cast(dan, "flecha_sagrada");
    send(dan, Record { { "type", "pvp_purge" },
                       { "spell_key", "flecha_sagrada" },
                       { "target_id", bia.id },
                       { "damage", 5 },
                       { "source", "spell" } });
    EXPECT_FALSE(player(bia).buff("shield", now));
    EXPECT_EQ(bia->last("buff_expired").value()["buff_type"], "shield");
    EXPECT_EQ(player(bia).hp, player(bia).max_hp); // the shield took the arrow first

    // A paladin's heal of an ally: bounded by the spell, only within its range.
    auto pala = hero("Pala", 105, 40, "paladin", 20);
    player(bia).hp = 10;
    cast(pala, "cura_aliada");
    send(pala, Record { { "type", "player_heal_ally" },
                        { "spell_key", "cura_aliada" },
                        { "target_id", bia.id },
                        { "amount", 1e9 } });
    const int64_t most = int64_t(std::floor(double(player(bia).max_hp) * (0.25 + 0.005 * 10)));
    EXPECT_GT(player(bia).hp, 10);
    EXPECT_LE(player(bia).hp, 10 + most);
    run(5.0);
    player(cy).hp = 10;
    cast(pala, "cura_aliada");
    send(pala, Record { { "type", "player_heal_ally" },
                        { "spell_key", "cura_aliada" },
                        { "target_id", cy.id },
                        { "amount", 20 } });
    EXPECT_EQ(player(cy).hp, 30); // five tiles: within 7
    run(5.0);
    move(cy, "east", 1);
    run(0.3);
    move(cy, "east", 2);
    run(0.3);
    move(cy, "east", 3);
    run(0.3);
    move(cy, "east", 4);
    run(0.3);
    move(cy, "east", 5);
    run(5.0);
    ASSERT_EQ(player(cy).x, 115);
    player(cy).hp = 10;
    cast(pala, "cura_aliada");
    send(pala, Record { { "type", "player_heal_ally" },
                        { "spell_key", "cura_aliada" },
                        { "target_id", cy.id },
                        { "amount", 50 } });
    EXPECT_EQ(player(cy).hp, 10); // ten tiles: out of range
}

TEST_F(WorldTest, AGroundFireTicksOnWhatStandsInItsRadiusThenGoes) {
    Monster& in = spawn("besta", 102, 40);
    Monster& out = spawn("besta", 106, 40);
    in.stunned_until = out.stunned_until = now + 3600s;
    auto mago = hero("Mago", 100, 40, "sorcerer", 18);
    auto far = hero("Far", 100, 46); // sees the fire, beyond its radius
    cast(mago, "inferno_ardente");
    send(mago, Record { { "type", "ground_dot" },
                        { "spell_key", "inferno_ardente" },
                        { "x", 100 },
                        { "y", 40 },
                        { "radius", 99 },
                        { "tick_dmg", 1e6 },
                        { "duration", 1e6 },
                        { "tick_interval", 0.0 } });
    auto placed = far->last("ground_dot_placed");
    ASSERT_TRUE(placed);
    EXPECT_EQ((*placed)["x"], 100);
    EXPECT_EQ((*placed)["y"], 40);
    EXPECT_EQ((*placed)["radius"], 3);
    EXPECT_EQ((*placed)["floor"], 0);
    run(5.5);
    const auto hits = far->of("monster_hp");
    ASSERT_EQ(hits.size(), 5u); // one a second for its five seconds
    for (const Record& h : hits) {
        EXPECT_EQ(h["id"], in.id);
        EXPECT_EQ(h["dmg"], 10); // 20 a tick, halved by the beast's fire resistance
    }
    EXPECT_EQ(out.hp, out.max_hp);
    EXPECT_TRUE(zone("world_floor0").dots.empty());
    run(3.0);
    EXPECT_EQ(far->of("monster_hp").size(), 5u);
    EXPECT_TRUE(far->of("dot_tick").empty()); // the watcher stood outside

    // A fire burns players too, outside protection zones: dot_tick to the victim.
    auto bia = hero("Bia", 101, 40);
    run(1.0);
    cast(mago, "inferno_ardente");
    EXPECT_TRUE(mago->last("mp_correction")); // within the spell's cooldown
    run(12.0);
    cast(mago, "inferno_ardente");
    send(mago, Record { { "type", "ground_dot" },
                        { "spell_key", "inferno_ardente" },
                        { "x", 100 },
                        { "y", 40 },
                        { "radius", 3 },
                        { "tick_dmg", 20 },
                        { "duration", 2.0 } });
    run(2.5);
    const auto ticks = bia->of("dot_tick");
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0]["target_id"], bia.id);
    EXPECT_EQ(ticks[0]["element"], "fire");
    EXPECT_EQ(ticks.back()["hp"], player(bia).hp);
    EXPECT_EQ(player(bia).hp, player(bia).max_hp - 40);
    // A fire is laid at its caster's feet, not across the map.
    run(12.0);
    cast(mago, "inferno_ardente");
    send(mago, Record { { "type", "ground_dot" },
                        { "spell_key", "inferno_ardente" },
                        { "x", 140 },
                        { "y", 40 },
                        { "radius", 3 },
                        { "tick_dmg", 20 },
                        { "duration", 2.0 } });
    EXPECT_TRUE(zone("world_floor0").dots.empty());
}

TEST_F(WorldTest, AWallBlocksAMonstersPathUntilItEnds) {
    // A long fence down x = 120 with one gap at (120, 40), too long to walk around within a
    // path search; the spell wall shuts the gap.
    Zone& z = zone("world_floor0");
    for (int y = 5; y <= 80; ++y)
        if (y != 40) z.add_wall({ 120, y, now + 3600s });
    Monster& m = spawn("rato", 124, 40);
    auto mago = hero("Mago", 118, 40, "sorcerer", 26);
    auto seen = hero("Olho", 122, 44);
    cast(mago, "parede_eletrica");
    send(mago, Record { { "type", "place_wall" },
                        { "spell_key", "parede_eletrica" },
                        { "duration", 99.0 },
                        { "tiles", Record::array({ Record::array({ 120, 40 }), Record::array({ 120, 41 }),
                                                   Record::array({ 119, 40 }), Record::array({ 118, 40 }),
                                                   Record::array({ 140, 40 }) }) } });
    auto placed = seen->last("wall_placed");
    ASSERT_TRUE(placed);
    // Not on the fence, not on the caster, nothing far off.
    EXPECT_EQ((*placed)["tiles"], Record::array({ Record::array({ 120, 40 }), Record::array({ 119, 40 }) }));
    EXPECT_DOUBLE_EQ(rec::f(*placed, "duration"), 6.0);
    EXPECT_EQ((*placed)["floor"], 0);
    EXPECT_FALSE(z.passable(120, 40));
    m.mode = MonsterMode::Chase; // it goes for the sorcerer, as a hit would send it
    m.target = mago.id;
    run(5.5);
    EXPECT_GT(m.x, 120);
    EXPECT_TRUE(mago->of("monster_attack").empty());
    run(1.0);
    const auto gone = seen->of("wall_removed");
    ASSERT_EQ(gone.size(), 2u);
    const Record first { { "type", "wall_removed" }, { "x", 120 }, { "y", 40 }, { "floor", 0 } };
    EXPECT_TRUE(gone[0] == first || gone[1] == first);
    EXPECT_EQ(rec::i(gone[0], "x") + rec::i(gone[1], "x"), 120 + 119);
    EXPECT_TRUE(z.passable(120, 40));
    run(5.0);
    EXPECT_LT(m.x, 120);
    EXPECT_FALSE(mago->of("monster_attack").empty());
}

TEST_F(WorldTest, ATauntTurnsTheMonstersNearOnTheCaster) {
    Monster& near = spawn("rato", 100, 40);
    Monster& far = spawn("rato", 100, 50);
    auto bia = hero("Bia", 100, 42);
    auto ana = hero("Ana", 101, 43, "knight", 8);
    near.mode = far.mode = MonsterMode::Chase;
    near.target = far.target = bia.id;
    cast(ana, "grito_provocador");
    send(ana, Record { { "type", "player_taunt" },
                       { "spell_key", "grito_provocador" },
                       { "radius", 40 },
                       { "duration", 5.0 } });
    EXPECT_EQ(near.target, ana.id);
    EXPECT_EQ(far.target, bia.id); // beyond the taunt's four tiles
    run(3.0);
    EXPECT_EQ(near.target, ana.id);
    EXPECT_FALSE(ana->of("monster_attack").empty());
}

TEST_F(WorldTest, AZoneEffectGoesToTheOthersInViewBoundedAndNeverBack) {
    auto ana = hero("Ana", 100, 40);
    auto bia = hero("Bia", 104, 40);
    auto deep = hero("Deep", 100, 40, "knight", 1, "world_floor-1");
    send(ana, Record { { "type", "zone_effect" },
                       { "kind", "spell" },
                       { "element", "fire" },
                       { "fx", "aoe_damage" },
                       { "x", 1000000 },
                       { "y", 41 },
                       { "radius", 1e9 },
                       { "secret", "x" } });
    const Record relayed { { "type", "zone_effect" }, { "kind", "spell" }, { "element", "fire" },
                           { "fx", "aoe_damage" },    { "x", 148 },        { "y", 41 },
                           { "radius", 12.0 },        { "floor", 0 } };
    EXPECT_EQ(bia->last("zone_effect").value(), relayed);
    EXPECT_FALSE(ana->last("zone_effect"));
    EXPECT_FALSE(deep->last("zone_effect"));
    // The server's own fire wave and unknown kinds are not a client's to send.
    for (const char* kind : { "fire_wave", "nuke" })
        send(ana, Record { { "type", "zone_effect" }, { "kind", kind }, { "x", 100 }, { "y", 40 } });
    EXPECT_EQ(bia->of("zone_effect").size(), 1u);
}

TEST_F(WorldTest, CastsAreCheckedForClassLevelCooldownAndMana) {
    auto ana = hero("Ana", 100, 40, "knight", 5);
    const int64_t mp = player(ana).mp;
    cast(ana, "bola_de_fogo");      // a sorcerer's
    cast(ana, "escudo_de_ferro");   // level 14
    cast(ana, "feitico_inventado"); // none
    EXPECT_EQ(player(ana).mp, mp);
    EXPECT_EQ(ana->of("mp_correction").size(), 2u);
    cast(ana, "furia_guerreira");
    EXPECT_EQ(player(ana).mp, mp - 15);
    run(1.0);
    cast(ana, "furia_guerreira"); // its 20 s cooldown
    EXPECT_EQ(player(ana).mp, mp - 15);
    cast(ana, "golpe_giratorio");
    EXPECT_EQ(player(ana).mp, mp - 25);
    // Not enough mana.
    run(4.0);
    player(ana).mp = 5;
    cast(ana, "golpe_giratorio");
    EXPECT_EQ(player(ana).mp, 5);
    EXPECT_EQ(ana->last("mp_correction").value()["mp"], 5);
    // In a protection zone only what does not attack.
    auto bia = hero("Bia", 20, 20, "knight", 10);
    cast(bia, "golpe_giratorio");
    EXPECT_EQ(player(bia).mp, player(bia).max_mp);
    cast(bia, "cura_vital");
    EXPECT_EQ(player(bia).mp, player(bia).max_mp - 20);
}

TEST_F(WorldTest, ConjuredFoodIsGrantedByAnAcceptedCastOnly) {
    auto pala = hero("Pala", 100, 40, "paladin", 30);
    auto food_units = [](const server::CharacterRecord& c) {
        int64_t n = 0;
        for (const server::InventoryRow& r : c.inventory)
            if (r.item_name == "Alimento Mágico") n += r.quantity;
        return n;
    };
    // A save that brings food without a cast keeps the server's rows.
    auto forged = player(pala).record;
    server::InventoryRow row;
    row.slot = "backpack";
    row.slot_index = 0;
    row.item_name = "Alimento Mágico";
    row.quantity = 1;
    forged.inventory.push_back(row);
    EXPECT_EQ(food_units(world->check_save(pala.ticket, forged, now).value()), 0);

    cast(pala, "alimento_magico");
    EXPECT_EQ(food_units(player(pala).record), 1);
    // The save that follows the cast carries it and is taken; one that claims more is not.
    auto saved = world->check_save(pala.ticket, forged, now);
    EXPECT_EQ(food_units(saved.value()), 1);
    forged.inventory.back().quantity = 5;
    EXPECT_EQ(food_units(world->check_save(pala.ticket, forged, now).value()), 1);
    // A cast refused (the spell's cooldown) conjures nothing.
    cast(pala, "alimento_magico");
    EXPECT_EQ(food_units(player(pala).record), 1);
    wait(11.0);
    player(pala).mp = player(pala).max_mp;
    cast(pala, "alimento_magico");
    EXPECT_EQ(food_units(player(pala).record), 2);
}

} // namespace
