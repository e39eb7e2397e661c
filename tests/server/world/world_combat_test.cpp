#include "world_test_kit.hpp"

namespace {

using namespace worldkit;
namespace rec = engine::rec;

Record hit_player(const Client& c, int64_t damage, const char* source = "melee") {
    return Record {
        { "type", "pvp_attack" }, { "target_id", c.id }, { "damage", damage }, { "source", source }
    };
}

TEST_F(WorldTest, AKillGivesExperienceGoldLootAndTraining) {
    Monster& m = spawn("rato", 100, 40);
    auto ana = hero("Ana", 100, 41);
    auto bia = hero("Bia", 104, 41); // sees it all
    for (int i = 0; i < 4; ++i) {
        send(ana, hit_monster(m, 1000)); // a level 1 knight without a weapon deals 8
        run(1.0);
    }
    const auto hps = bia->of("monster_hp");
    ASSERT_EQ(hps.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hps[i]["dmg"], 8);
        EXPECT_EQ(hps[i]["attacker"], ana.id);
        EXPECT_EQ(hps[i]["hp"], std::max<int64_t>(0, 30 - 8 * int64_t(i + 1)));
    }
    EXPECT_TRUE(bia->last("monster_die"));
    EXPECT_EQ(ana->last("xp_gained").value(),
              (Record { { "type", "xp_gained" }, { "amount", 20 }, { "gold", 5 } }));
    EXPECT_FALSE(bia->last("xp_gained")); // to the killer only
    auto loot = bia->last("ground_item_spawn");
    ASSERT_TRUE(loot);
    EXPECT_EQ((*loot)["x"], 100);
    EXPECT_EQ((*loot)["y"], 40);
    EXPECT_EQ((*loot)["item"]["name"], "Poção");
    EXPECT_EQ(player(ana).record.xp, 20);
    auto skills = ana->last("skill_update");
    ASSERT_TRUE(skills);
    EXPECT_EQ((*skills)["weapon_skill"], 4);
    EXPECT_EQ(player(ana).record.weapon_skill, 4);
    // Experience counts levels as the client does.
    world->combat().gain_xp(player(ana), 480 + 1000);
    EXPECT_EQ(player(ana).record.level, 3);
    EXPECT_EQ(player(ana).record.xp, 0);
    EXPECT_EQ(player(ana).max_hp, 150 + 2 * 18);
}

TEST_F(WorldTest, AttacksOutOfReachTooFastFromAZoneOrOfTheWrongKindAreRefused) {
    Monster& m = spawn("besta", 100, 40);
    Monster& by_pz = spawn("besta", 31, 10);
    Monster& below = spawn("besta", 100, 41, 30, "world_floor-1");
    auto ana = hero("Ana", 100, 44);
    auto bia = hero("Bia", 29, 10);
    auto dealt = [&](const Client& c) { return c->of("monster_hp").size(); };
    send(ana, hit_monster(m, 8)); // 4 tiles: beyond a knight's 1.5 (and the slack)
    EXPECT_EQ(dealt(ana), 0u);
    send(bia, hit_monster(by_pz, 8)); // from inside the protection zone
    EXPECT_EQ(dealt(bia), 0u);
    auto cy = hero("Cy", 100, 40 + 1 - 1 + 2); // (100, 42): two tiles, within the slack
    send(cy, hit_monster(below, 8));           // a monster of the floor below
    send(cy, hit_monster(m, 8, "ranged"));     // a knight does not shoot
    send(cy, hit_monster(m, -5));
    EXPECT_EQ(dealt(cy), 0u);
    send(cy, hit_monster(m, 8));
    send(cy, hit_monster(m, 8)); // within the cooldown
    ASSERT_EQ(dealt(cy), 1u);
    EXPECT_EQ(cy->last("monster_hp").value()["dmg"], 16); // physical twice over: the monster's own resistance
    run(1.0);
    send(cy, hit_monster(m, 8));
    EXPECT_EQ(dealt(cy), 2u);
}

TEST_F(WorldTest, DamageIsCappedByTheCharactersModel) {
    Monster& m = spawn("carrasco", 100, 40);
    m.stunned_until = now + 3600s; // holds still and hits nobody
    struct Case {
        const char* what;
        std::vector<server::InventoryRow> worn;
        int64_t level;
        int64_t claimed;
        int64_t dealt;
    };
    const std::vector<Case> cases = {
        { "bare hands", {}, 1, 1000, 8 },
        { "less than the cap", {}, 1, 5, 5 },
        { "a sword of 10", { row("weapon", 0, "Espada") }, 1, 1000, 18 },
        { "a critical ring doubles",
          { row("weapon", 0, "Espada"), row("ring", 0, "Anel Crítico") },
          1,
          1000,
          36 },
        { "level 11: 8 + 10 x 2", {}, 11, 1000, 28 },
    };
    int n = 0;
    for (const Case& c : cases) {
        auto ch = character("Lutador" + std::to_string(n++), "world_floor0", 100, 41);
        ch.level = c.level;
        ch.inventory = c.worn;
        auto cl = enter(ch);
        send(cl, hit_monster(m, c.claimed));
        auto hp = cl->last("monster_hp");
        ASSERT_TRUE(hp) << c.what;
        EXPECT_EQ((*hp)["dmg"], c.dealt) << c.what;
        world->leave(cl.ticket, now);
    }
    // The weapon skill raises it: 800 points are level 4, (8 + 4) x 1.04 = 12.
    auto ch = character("Treinado", "world_floor0", 100, 41);
    ch.weapon_skill = 800;
    auto cl = enter(ch);
    send(cl, hit_monster(m, 1000));
    EXPECT_EQ(cl->last("monster_hp").value()["dmg"], 12);
}

TEST_F(WorldTest, SpellAttacksFollowTheirCastAndReachEachTargetOnce) {
    Monster& a = spawn("besta", 100, 40);
    Monster& b = spawn("besta", 101, 44);
    a.stunned_until = b.stunned_until = now + 3600s;
    auto mago = hero("Mago", 100, 46, "sorcerer");
    const Record bolt { { "type", "monster_attack" }, { "source", "spell" }, { "spell_key", "bola_de_fogo" },
                        { "monster_id", a.id },       { "damage", 999 },     { "element", "fire" } };
    send(mago, bolt); // no cast yet
    EXPECT_TRUE(mago->of("monster_hp").empty());
    cast(mago, "bola_de_fogo");
    EXPECT_EQ(player(mago).mp, 120 - 12);
    send(mago, bolt);
    auto hp = mago->last("monster_hp");
    ASSERT_TRUE(hp);
    EXPECT_EQ((*hp)["dmg"], 20); // 40, halved by the beast's fire resistance
    Record second = bolt;
    second["monster_id"] = b.id;
    send(mago, second); // one bolt, one target
    send(mago, bolt);   // nor the same one twice
    EXPECT_EQ(mago->of("monster_hp").size(), 1u);

    // An area spell reaches each monster within its radius once.
    auto ana = hero("Ana", 100, 41);
    cast(ana, "golpe_giratorio");
    Record slash { { "type", "monster_attack" }, { "source", "spell" }, { "spell_key", "golpe_giratorio" },
                   { "monster_id", a.id },       { "damage", 30 },      { "element", "physical" } };
    send(ana, slash);
    send(ana, slash);
    slash["monster_id"] = b.id; // three tiles away, beyond 1.5 and the slack
    send(ana, slash);
    EXPECT_EQ(ana->of("monster_hp").size(), 1u);
    EXPECT_EQ(ana->last("monster_hp").value()["dmg"], 60);
    // Too late after the cast.
    run(2.5);
    slash["monster_id"] = a.id;
    send(ana, slash);
    EXPECT_EQ(ana->of("monster_hp").size(), 1u);
}

TEST_F(WorldTest, DeathByAMonsterUntilTheRespawnAndWhatARedSkullLoses) {
    spawn("carrasco", 100, 40);
    auto ana = hero("Ana", 100, 42);
    player(ana).record.xp = 40;
    run(4);
    auto death = ana->last("player_killed_by_monster");
    ASSERT_TRUE(death);
    EXPECT_EQ((*death)["monster"], "Carrasco");
    EXPECT_EQ((*death)["items_dropped"], false);
    EXPECT_EQ((*death)["full_drop"], false);
    EXPECT_EQ(ana->last("monster_attack").value()["hp"], 0);
    EXPECT_TRUE(player(ana).dead);
    EXPECT_EQ(player(ana).record.xp, 0); // a tenth of a level's 500, never below 0
    const int dx = (*death)["x"], dy = (*death)["y"];
    // Dead: no steps, no attacks; those who come by see the body, not the player.
    move(ana, "east", 1);
    EXPECT_FALSE(ana->last("player_move_ack"));
    auto bia = hero("Bia", 105, 40);
    const auto we = bia->last("world_enter").value();
    EXPECT_TRUE(we["players"].empty());
    EXPECT_EQ(we["dead_bodies"], Record::array({ { { "class", "knight" }, { "x", dx }, { "y", dy } } }));
    world->leave(bia.ticket, now);
    // The respawn: at the temple with full points.
    send(ana, Record { { "type", "map_change" },
                       { "map_id", "world_floor0" },
                       { "x", 280 },
                       { "y", 251 },
                       { "is_respawn", true } });
    EXPECT_EQ(ana->last("zone_enter").value()["world_x"], 100);
    EXPECT_EQ(ana->last("zone_enter").value()["world_y"], 50);
    EXPECT_FALSE(player(ana).dead);
    EXPECT_EQ(player(ana).hp, player(ana).max_hp);

    // A red skull loses backpack and equipment where it falls; the hotbar stays.
    auto ch = character("Cy", "world_floor0", 100, 42);
    ch.inventory = { row("backpack", 0, "Poção", 3), row("weapon", 0, "Espada"), row("hotbar", 0, "Poção") };
    ch.pvp.red_skull_until = server::world::WorldState::unix_now() + 3600;
    auto cy = enter(ch);
    EXPECT_EQ(cy->last("world_enter").value()["skull"], 3);
    run(4);
    auto red = cy->last("player_killed_by_monster");
    ASSERT_TRUE(red);
    EXPECT_EQ((*red)["items_dropped"], true);
    EXPECT_EQ((*red)["full_drop"], true);
    ASSERT_EQ(player(cy).record.inventory.size(), 1u);
    EXPECT_EQ(player(cy).record.inventory[0].slot, "hotbar");
    const auto* pile = zone("world_floor0").pile_at((*red)["x"], (*red)["y"]);
    ASSERT_TRUE(pile);
    ASSERT_EQ(pile->size(), 2u);
    EXPECT_EQ(zone("world_floor0").item((*pile)[0])->item["quantity"], 3);
}

TEST_F(WorldTest, PlayerAgainstPlayerWithSkullsLocksAndKills) {
    auto ana = hero("Ana", 100, 60);
    auto bia = hero("Bia", 101, 60);
    auto cy = hero("Cy", 105, 60);
    send(ana, hit_player(bia, 1000));
    auto own = bia->last("pvp_hit");
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["attacker_id"], ana.id);
    EXPECT_EQ((*own)["victim_id"], bia.id);
    EXPECT_EQ((*own)["damage"], 8); // a knight's bare hands, no armour
    EXPECT_EQ((*own)["hp"], 142);
    EXPECT_EQ(ana->last("pvp_hit").value()["hp"], 142);
    EXPECT_FALSE(cy->last("pvp_hit").value().contains("mp")); // the victim's mana is its own
    const Record white { { "type", "skull_update" }, { "id", ana.id }, { "skull", 1 } };
    EXPECT_EQ(bia->last("skull_update").value(), white);
    EXPECT_EQ(cy->last("skull_update").value(), white);
    auto timers = ana->last("status_timers_update");
    ASSERT_TRUE(timers);
    EXPECT_GT((*timers)["white_skull_until"], 0);
    EXPECT_GT((*timers)["pz_lock_until"], 0);
    EXPECT_EQ((*timers)["red_skull_until"], 0);
    // Hitting back at a skulled aggressor is free; both are locked in the fight.
    run(1.0);
    send(bia, hit_player(ana, 8));
    EXPECT_EQ(player(bia).skull, SKULL_NONE);
    EXPECT_FALSE(world->may_leave(ana.ticket, now));
    world->flush();
    EXPECT_EQ(ana->last("skull_locked").value()["message"], "Não pode sair com skull ativa!");
    EXPECT_FALSE(world->may_leave(bia.ticket, now));
    EXPECT_TRUE(world->may_leave(cy.ticket, now));

    // The kill.
    player(bia).hp = 5;
    send(ana, hit_player(bia, 8));
    auto killed = bia->last("pvp_killed");
    ASSERT_TRUE(killed);
    EXPECT_EQ((*killed)["attacker"], "Ana");
    EXPECT_EQ((*killed)["items_dropped"], false);
    const Record feed { { "type", "pvp_kill_feed" }, { "killer", "Ana" }, { "victim", "Bia" } };
    EXPECT_EQ(cy->last("pvp_kill_feed").value(), feed);
    EXPECT_EQ(ana->last("pvp_kill_feed").value(), feed);
    EXPECT_TRUE(player(bia).dead);
    const size_t hits = bia->of("pvp_hit").size();
    send(ana, hit_player(bia, 8)); // nobody to hit
    EXPECT_EQ(bia->of("pvp_hit").size(), hits);

    // Three unjust kills make the skull red.
    for (const char* name : { "Dan", "Eva" }) {
        auto v = hero(name, 102, 60);
        player(v).hp = 1;
        run(1.0);
        send(ana, hit_player(v, 8));
        EXPECT_TRUE(player(v).dead) << name;
    }
    EXPECT_EQ(cy->last("skull_update").value()["skull"], 3);
    EXPECT_GT(ana->last("status_timers_update").value()["red_skull_until"], 0);

    // The skull and the lock outlast a session.
    world->leave(ana.ticket, now);
    ASSERT_FALSE(store.pvp_states.empty());
    const server::PvpState kept = store.pvp_states.back().second;
    EXPECT_EQ(kept.unjust_kills.size(), 3u);
    auto again = character("Ana", "world_floor0", 100, 60);
    again.id = ana.id;
    again.pvp = kept;
    auto back = enter(again);
    EXPECT_EQ(back->last("world_enter").value()["skull"], 3);
    EXPECT_GT(back->last("world_enter").value()["red_skull_until"], 0);
}

TEST_F(WorldTest, ProtectedOrZonedPlayersCannotBeHurtAndASkulledVictimDrops) {
    auto ana = hero("Ana", 29, 10); // inside the protection zone
    auto bia = hero("Bia", 31, 10);
    auto cy = hero("Cy", 32, 10);
    send(cy, Record { { "type", "client_ready" } }); // five seconds of protection
    send(bia, hit_player(ana, 8));
    run(1.0);
    send(bia, hit_player(cy, 8));
    EXPECT_TRUE(ana->of("pvp_hit").empty());
    EXPECT_TRUE(cy->of("pvp_hit").empty());
    // A white skull killed by a player loses its backpack.
    auto ch = character("Dan", "world_floor0", 32, 11);
    ch.inventory = { row("backpack", 0, "Poção", 2), row("weapon", 0, "Espada") };
    auto dan = enter(ch);
    run(1.0);
    send(dan, hit_player(bia, 8)); // Dan takes a white skull
    EXPECT_EQ(player(dan).skull, SKULL_WHITE);
    player(dan).hp = 1;
    run(1.0);
    send(bia, hit_player(dan, 8));
    auto killed = dan->last("pvp_killed");
    ASSERT_TRUE(killed);
    EXPECT_EQ((*killed)["items_dropped"], true);
    EXPECT_EQ((*killed)["full_drop"], false);
    ASSERT_EQ(player(dan).record.inventory.size(), 1u);
    EXPECT_EQ(player(dan).record.inventory[0].slot, "weapon");
    EXPECT_EQ(player(bia).skull, SKULL_NONE); // a skulled player's death is no crime
}

TEST_F(WorldTest, PointsAreTheServersRegeneratedAndReportsAreChecked) {
    auto ana = hero("Ana", 100, 60);
    auto bia = hero("Bia", 102, 60);
    const Record report {
        { "type", "player_hp_update" }, { "hp", 150 }, { "max_hp", 150 }, { "mp", 30 }, { "max_mp", 30 }
    };
    send(ana, report);
    EXPECT_FALSE(ana->last("hp_correction")); // it agrees
    player(ana).hp = 100;
    send(ana, report); // claims more than it has
    auto fix = ana->last("hp_correction");
    ASSERT_TRUE(fix);
    EXPECT_EQ((*fix)["hp"], 100);
    EXPECT_EQ((*fix)["max_hp"], 150);
    EXPECT_EQ(player(ana).hp, 100);
    run(2.1);
    EXPECT_EQ(player(ana).hp, 101);
    EXPECT_EQ(ana->last("hp_correction").value()["hp"], 101);
    EXPECT_EQ(
        bia->last("player_hp_changed").value(),
        (Record { { "type", "player_hp_changed" }, { "id", ana.id }, { "hp", 101 }, { "max_hp", 150 } }));

    // A save takes neither points, skills nor experience from the client.
    auto proposed = player(ana).record;
    proposed.hp = 150;
    proposed.weapon_skill = 99999;
    proposed.level = 1;
    proposed.xp = 0;
    player(ana).record.xp = 300;
    auto checked = world->check_save(ana.ticket, proposed, now);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->hp, 101);
    EXPECT_EQ(checked->weapon_skill, 0);
    EXPECT_EQ(checked->xp, 300);
    proposed.level = 2; // a level-up the world did not grant
    proposed.xp = 10;
    checked = world->check_save(ana.ticket, proposed, now);
    EXPECT_EQ(checked->level, 1);
    EXPECT_EQ(checked->xp, 300);
}

} // namespace
