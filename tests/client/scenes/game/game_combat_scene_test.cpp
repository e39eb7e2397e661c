// Hits, deaths and buffs as the controller applies them: the shield and mana parts of a hit on
// the local character, hits on other players, damage over time, and the two death reports.
#include "client/scenes/world/entities/dead_body.hpp"
#include "dispatch_fixture.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/player_probe.hpp"

using vandor::PlayerProbe;

using namespace dispatch_test;

namespace {

// Sends the controller server messages about hits, buffs, deaths and progress and compares what
// each leaves behind: written lines, floating numbers, player state and raised signals. A test
// pushes a message with send(); the fixture gathers lines and floats, while the connections made
// here add shield, mana and death-screen reports. These records grow as a test runs, so a test
// clears them or reads the last entry where earlier messages would blur the result. Order matters
// where one message builds on another, as with a shield that is first granted and then worn down
// by hits.
class GameCombat : public DispatchFixture {
protected:
    void SetUp() override {
        DispatchFixture::SetUp();
        events().shield_value_changed.connect(*sink,
                                              [this](double a, double b) { shields.emplace_back(a, b); });
        events().player_mana_changed.connect(*sink, [this](int mp, int) { mana = mp; });
        events().death_screen_show.connect(*sink, [this] { ++death_screens; });
    }
    std::vector<std::pair<double, double>> shields;
    // Starts at -1, so a reported mana of 0 could be told from no report at all.
    int mana { -1 };
    int death_screens { 0 };
};

TEST_F(GameCombat, MonsterHitLinesByWhatTookTheDamage) {
    spawn_monster(31);
    const std::string name = monster(31)->enemy_name;
    struct Case {
        int damage, shield_dmg, mana_dmg;
        std::string line;
    };
    // Health damage decides first: 5 damage with 8 absorbed gives the red line and leaves the
    // shield out. With no health damage the shield's share is named, and with neither the mana
    // line is the last resort, even for 0 absorbed.
    const Case cases[] = {
        { 0, 8, 0, "[color=#4499ff]" + name + " te atacou — Escudo absorveu [b]8[/b] de dano![/color]" },
        { 5, 8, 0, "[color=#ff4444]" + name + " te atacou causando [b]5[/b] de dano![/color]" },
        { 0, 0, 6, "[color=#5588ff]" + name + " te atacou — Mana Shield absorveu [b]6[/b] de dano![/color]" },
        { 0, 0, 0, "[color=#5588ff]" + name + " te atacou — Mana Shield absorveu [b]0[/b] de dano![/color]" },
    };
    for (const Case& k : cases) {
        send("monster_attack", { { "monster_id", 31 },
                                 { "target_id", OWN_ID },
                                 { "damage", k.damage },
                                 { "hp", 190 },
                                 { "shield_dmg", k.shield_dmg },
                                 { "mana_dmg", k.mana_dmg } });
        EXPECT_EQ(last_line(), k.line);
    }
    // An unregistered monster is "Monstro" and draws no attack effect.
    send("monster_attack", { { "monster_id", 99 }, { "target_id", OWN_ID }, { "damage", 2 }, { "hp", 188 } });
    EXPECT_EQ(last_line(), "[color=#ff4444]Monstro te atacou causando [b]2[/b] de dano![/color]");
}

TEST_F(GameCombat, ShieldRemainAndManaShieldFollowTheHit) {
    send("buff_applied",
         { { "target_id", OWN_ID }, { "buff_type", "shield" }, { "value", 50 }, { "duration", 10 } });
    // The signal carries the remaining shield and then its maximum; a fresh buff of 50 gives both
    // the same value.
    ASSERT_EQ(shields.back(), (std::pair<double, double> { 50, 50 }));
    // Cleared so that the count of two below belongs to the next hit alone.
    floats.clear();
    send("monster_attack", { { "target_id", OWN_ID },
                             { "damage", 0 },
                             { "hp", 200 },
                             { "shield_dmg", 30 },
                             { "shield_remain", 20 },
                             { "mana_dmg", 7 },
                             { "mp", 73 } });
    EXPECT_EQ(shields.back(), (std::pair<double, double> { 20, 50 }));
    // The buff's own record must follow the hit too: its value falls from 50 to the reported 20,
    // not just the number sent to the display.
    EXPECT_DOUBLE_EQ(engine::rec::f(PlayerProbe::active_buffs(*player())["shield"], "value"), 20.0);
    EXPECT_EQ(player()->player_mp, 73);
    EXPECT_EQ(mana, 73);
    // The shield's number above the player, the mana's to its right.
    const engine::Vec2 at = player()->global_position();
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_EQ(floats[0].text, "30");
    EXPECT_EQ(floats[0].at, at + engine::Vec2(0, -6));
    EXPECT_EQ(floats[1].text, "7");
    EXPECT_EQ(floats[1].at, at + engine::Vec2(8, -4));
    // A shield worn down to nothing is gone; its maximum without the buff is what remains.
    send("pvp_hit", { { "victim_id", OWN_ID }, { "hp", 200 }, { "shield_dmg", 20 }, { "shield_remain", 0 } });
    EXPECT_FALSE(PlayerProbe::active_buffs(*player()).contains("shield"));
    EXPECT_EQ(shields.back(), (std::pair<double, double> { 0, 50 }));
    // With the buff gone there is no old maximum to keep, so a reported remainder of 12 becomes
    // its own maximum and the pair is 12 and 12, not 12 and 50.
    send("pvp_hit", { { "victim_id", OWN_ID }, { "hp", 200 }, { "shield_remain", 12 } });
    EXPECT_EQ(shields.back(), (std::pair<double, double> { 12, 12 }));
    // This hit names neither damage nor an absorbed amount nor who struck, so it falls through to
    // the mana line with 0 and the generic name.
    EXPECT_EQ(last_line(), "[color=#5588ff]outro jogador atacou — Mana Shield absorveu 0![/color]");
}

TEST_F(GameCombat, HitsOnOtherPlayers) {
    spawn_remote(21, "Ana");
    spawn_monster(31);
    floats.clear();
    send("monster_attack",
         { { "monster_id", 31 }, { "target_id", 21 }, { "damage", 6 }, { "hp", 84 }, { "max_hp", 100 } });
    EXPECT_EQ(remote(21)->current_hp, 84);
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0].color, (engine::Color { 1.0f, 0.35f, 0.35f }));
    // A monster's hit on someone else shows a number over them but is not written to the local
    // player's log.
    EXPECT_TRUE(lines.empty());

    // The local player is the one striking here, which is what earns a line; the next hit, from
    // 22, changes health without one.
    send("pvp_hit", { { "attacker_id", OWN_ID }, { "victim_id", 21 }, { "damage", 9 }, { "hp", 75 } });
    EXPECT_EQ(last_line(), "Você atacou [b]Ana[/b] com 9 de dano!");
    send("pvp_hit", { { "attacker_id", 22 }, { "victim_id", 21 }, { "damage", 9 }, { "hp", 66 } });
    EXPECT_EQ(lines.size(), 1u) << "another's hit on another writes nothing";

    // Damage over time on another player: one number in the element's colour, no line.
    floats.clear();
    send("dot_tick", { { "target_id", 21 }, { "damage", 3 }, { "hp", 63 }, { "element", "energy" } });
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0].color, (engine::Color { 0.22f, 0.88f, 1.0f }));
    EXPECT_EQ(lines.size(), 1u);

    // A lethal hit leaves a body and the node; the registry keeps its entry.
    send("player_hp_changed", { { "id", 21 }, { "hp", 0 } });
    // The node is looked up after a frame has run, so its removal need not be complete when the
    // message returns.
    frame();
    EXPECT_EQ(remote(21), nullptr);
}

TEST_F(GameCombat, OwnDamageOverTimeShowsTwoNumbers) {
    floats.clear();
    send("dot_tick", { { "target_id", OWN_ID }, { "damage", 5 }, { "hp", 195 }, { "element", "fire" } });
    ASSERT_EQ(floats.size(), 2u);
    // Two numbers appear for the local player where another player gets one; the second of them
    // carries the element's colour, orange for fire.
    EXPECT_EQ(floats[1].color, (engine::Color { 1.0f, 0.4f, 0.0f }));
}

TEST_F(GameCombat, DeathByAnotherPlayerStartsTheDeathFlowAndDropsAsToldOnly) {
    struct Case {
        bool items_dropped, full_drop;
        bool backpack_left, equipment_left;
        std::string suffix;
    };
    // items_dropped opens the way and full_drop widens it. With both set the backpack and the
    // equipment go; with items_dropped alone the equipment stays; without it nothing is lost and
    // no suffix is written.
    const Case cases[] = {
        { false, false, true, true, "" },
        { false, true, true, true, "" }, // a full drop without items_dropped clears nothing
        { true, false, false, true, " Sua mochila foi dropada." },
        { true, true, false, false, " Todos os seus itens foram dropados (skull)." },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.suffix);
        // A death changes the player, so each row starts over with a fresh controller before its
        // own items are handed out.
        restart();
        int screens = 0;
        const engine::Lifetime counting; // this case's counter, gone before `screens` is
        events().death_screen_show.connect(counting, [&] { ++screens; });
        player()->backpack.push_back(Record { { "name", "Poção de Vida" }, { "quantity", 1 } });
        player()->equipment["weapon"] = Record { { "name", "Espada Curta" }, { "type", "weapon" } };
        send("pvp_killed",
             { { "attacker", "Vilão" }, { "items_dropped", k.items_dropped }, { "full_drop", k.full_drop } });
        EXPECT_EQ(!player()->backpack.empty(), k.backpack_left);
        // A cleared slot no longer holds an object, so is_object() tells a worn weapon from an
        // emptied slot.
        EXPECT_EQ(player()->equipment["weapon"].is_object(), k.equipment_left);
        EXPECT_EQ(last_line(), "Você foi morto por Vilão!" + k.suffix);
        EXPECT_EQ(screens, 1);
    }
    // Without a tile the body lies where the player stands.
    const engine::Vec2 at = player()->global_position();
    send("pvp_killed", {});
    // Bodies from earlier deaths may lie among the children, so one match at the player's position
    // is enough.
    bool found = false;
    for (const auto& c : w()->entities()->children())
        if (auto* body = dynamic_cast<engine::Sprite2D*>(c.get());
            body && c->name() == vandor::DEAD_BODY_NODE)
            found = found || body->position() == at;
    EXPECT_TRUE(found);
}

TEST_F(GameCombat, DeathByAMonsterWaitsForThePlayersOwnDeath) {
    player()->backpack.push_back(Record { { "name", "Poção de Vida" }, { "quantity", 1 } });
    send("player_killed_by_monster", { { "monster", "rat" }, { "items_dropped", true } });
    EXPECT_EQ(last_line(), "Você foi morto por um rat! Sua mochila foi dropada.");
    EXPECT_TRUE(player()->backpack.empty());
    // The report drops the items and writes the line at once, yet the player still counts as alive
    // until a hit brings health to 0.
    EXPECT_EQ(death_screens, 0);
    EXPECT_FALSE(player()->is_dead);
    // The reported lethal hit is what starts it.
    send("monster_attack", { { "target_id", OWN_ID }, { "damage", 200 }, { "hp", 0 } });
    EXPECT_TRUE(player()->is_dead);
    EXPECT_EQ(death_screens, 1);
    // The time scale is read after a second has been run, which leaves room for a stop that does
    // not fall in the same instant as the death.
    run_seconds(1.0);
    EXPECT_EQ(tree->time_scale(), 0.0) << "the world stands still behind the death screen";
}

TEST_F(GameCombat, BuffsOfOthersAreAnnouncedOnly) {
    std::vector<std::string> seen;
    events().buff_applied.connect(
        *sink, [&](int id, const std::string& t, double, double) { seen.push_back(std::to_string(id) + t); });
    events().buff_expired_remote.connect(
        *sink, [&](int id, const std::string& t) { seen.push_back("-" + std::to_string(id) + t); });
    send("buff_applied", { { "target_id", 21 }, { "buff_type", "shield" }, { "value", 40 } });
    send("buff_expired", { { "target_id", 21 }, { "buff_type", "shield" } });
    EXPECT_EQ(seen, (std::vector<std::string> { "21shield", "-21shield" }));
    // Player 21's shield must not leak into the local player: no entry in the local buffs and no
    // shield report, though both events are passed on with the id.
    EXPECT_TRUE(PlayerProbe::active_buffs(*player()).empty());
    EXPECT_TRUE(shields.empty());
}

TEST_F(GameCombat, SkillLinesInTheirOrderAndGoldFromKills) {
    // The message names magic first, but the combat line comes first, so the controller fixes the
    // order. By the expected lines, 200 weapon skill is level 2 and 5000 magic skill is level 10.
    send("skill_update", { { "magic_skill", 5000 }, { "weapon_skill", 200 } });
    EXPECT_EQ(lines, (std::vector<std::string> { "[color=gold]Seu combate subiu! Agora é nível 2.[/color]",
                                                 "[color=gold]Sua magia subiu! Agora é nível 10.[/color]" }));
    EXPECT_EQ(player()->weapon_skill, 200);
    send("skill_update", { { "magic_skill", 5001 } });
    EXPECT_EQ(lines.size(), 2u) << "no level rose";

    lines.clear();
    send("xp_gained", { { "amount", 0 }, { "gold", 5 } });
    EXPECT_EQ(lines, (std::vector<std::string> { "+0 XP  +5g" }));
    EXPECT_EQ(player()->player_gold, 105);
    send("xp_gained", { { "amount", 50 }, { "gold", 0 } });
    // Still one line after the second report: 50 experience without gold is added silently, while
    // 0 experience with 5 gold was written.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(player()->player_xp, 50);
    // Numbers past any real report neither overflow nor loop for long.
    send("xp_gained", { { "amount", 9.0e18 }, { "gold", 9.0e18 } });
    send("xp_gained", { { "gold", 9.0e18 } });
    EXPECT_EQ(player()->player_gold, INT64_MAX);
}

} // namespace
