// The local character's damage, levels, death, the rule that a dead or stunned character does
// nothing, quests with their progress across loads, the backpack rule, opened chests and the
// spawn-protection bubble.
#include "client/scenes/world/entities/spawn_shield.hpp"
#include "client/services/events.hpp"
#include "engine/core/tween.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

// Puts a level-1 knight at (6, 6) of an open 14 x 14 map and collects the battle log for each
// test. It does not connect to a server, so a test that looks at sent messages calls connect()
// itself. PlayerProbe gives the tests the character's inner state, which lets them set up a case
// directly and then drive it through hits, events and keys.
class PlayerLife : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The record is in place before map() runs, because the character that map() brings into
        // being starts from it. Set afterwards, it would come too late for the class and the level
        // the tests count from.
        tree->set_meta("net_world_enter", Record { { "your_id", 7 }, { "class", "knight" }, { "level", 1 } });
        map(open_rows(14, 14), { 6, 6 });
        ASSERT_NE(player, nullptr);
        // Connected once the player exists, so lines logged while the scene was being built are
        // not collected.
        events().battle_log_message.connect([this](const std::string& line) { log.push_back(line); });
    }
    // Matches a part of a line, so a fragment is found inside colour tags too. It searches
    // everything logged since the start of the test or the last log.clear(), which means a line
    // from an earlier step can still satisfy a later check.
    bool logged(const std::string& fragment) const {
        for (const std::string& l : log)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> log;
};

// With the default qty the record has no "quantity" key at all, which is how a single item looks.
// The backpack counts such an entry as one: a plain "Pena" joined by four more reads 5. A qty of 0
// is different, since it is written down as 0.
Record item(const std::string& name, const std::string& type, int64_t qty = -1) {
    Record r { { "name", name }, { "type", type } };
    if (qty >= 0) r["quantity"] = qty;
    return r;
}

} // namespace

// ---------------------------------------------------------------- damage

TEST_F(PlayerLife, TheAttackDamageFormulasWithTheirTruncationsAndCriticalHits) {
    // The skills are raw counters, not levels. In these cases the counter is 50 times the square
    // of the level: 800 is level 4, 450 is level 3, 8450 is level 13. The last three fields are
    // the damage expected after all cuts to whole numbers.
    struct Case {
        int base;
        int64_t weapon, bonus, weapon_skill, distance_skill;
        double boost;
        int64_t crit;
        int melee, ranged, magic;
    };
    // The first row adds 10 + 5 + 3 = 18, and melee becomes (18 + 4) x 1.04. Magic keeps the plain
    // 18. The order of the cuts matters: the boost works on the 22 already cut, since 22.88 x 1.25
    // would give 28, and the critical hit doubles the 27 already cut, since 27.5 x 2 would give 55
    // and not 54.
    const Case cases[] = {
        // level 4 melee: 22 x 1.04 = 22.88 -> 22; ranged level 3: 21 x 1.03 -> 21; magic 18
        { 10, 5, 3, 800, 450, 0.0, 0, 22, 21, 18 },
        // the damage boost raises melee only: 22 x 1.25 = 27.5 -> 27
        { 10, 5, 3, 800, 450, 0.25, 0, 27, 21, 18 },
        // a certain critical hit doubles every kind
        { 10, 5, 3, 800, 450, 0.25, 100, 54, 42, 36 },
        // no skill: the raw damage; a level-1 character
        { 10, 0, 0, 0, 0, 0.0, 0, 10, 10, 10 },
        // raw 100 at skill level 13 (counter 8450): 100 x 1.13 is just below 113 and cut to 112
        { 87, 0, 0, 8450, 8450, 0.0, 0, 112, 112, 87 },
        // level 60 of skill (counter 180000): (10 + 60) x 1.6 = 112
        { 10, 0, 0, 180000, 180000, 0.0, 0, 112, 112, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.melee);
        player->player_damage = c.base;
        player->weapon_skill = c.weapon_skill;
        player->distance_skill = c.distance_skill;
        // Both slots are replaced in each round, so no damage or critical chance from the row
        // before is left in the sum. The ring carries the flat bonus and the critical chance, the
        // weapon only its own damage.
        player->equipment["weapon"] = Record { { "name", "Arma de teste" }, { "damage", c.weapon } };
        player->equipment["ring"] =
            Record { { "name", "Anel de teste" }, { "damage_bonus", c.bonus }, { "crit_bonus", c.crit } };
        // Emptied before the boost is considered, because a row without one adds nothing: the 0.25
        // of the third row would otherwise still raise the melee damage of the fourth.
        PlayerProbe::active_buffs(*player) = Record::object();
        if (c.boost > 0)
            PlayerProbe::active_buffs(*player)["damage_boost"] =
                Record { { "value", c.boost }, { "duration", 5.0 } };
        EXPECT_EQ(PlayerProbe::calc_melee_damage(*player), c.melee);
        EXPECT_EQ(PlayerProbe::calc_ranged_damage(*player), c.ranged);
        EXPECT_EQ(PlayerProbe::calc_magic_damage(*player), c.magic);
        // The rows use a critical chance of 0 or 100 and nothing between, which keeps the result
        // free of luck. The log is cleared afterwards so that the critical row cannot answer for
        // the next one.
        EXPECT_EQ(logged("CRÍTICO!"), c.crit >= 100);
        log.clear();
    }
}

// The first argument of apply_pvp_hit is the health left after the hit, not an amount to subtract;
// the second is the number that floats up. The test goes from a hit that changes nothing, through
// two stuns, to a lethal hit and one more on the dead character.
TEST_F(PlayerLife, AHitBelowZeroKillsOnceAndAStunReplacesTheOneInProgress) {
    std::vector<std::string> floats;
    int died = 0;
    events().damage_float_spawned.connect(
        [&](engine::Vec2, const std::string& t, engine::Color) { floats.push_back(t); });
    events().player_died.connect([&] { ++died; });
    player->apply_pvp_hit(player->player_hp, 0); // a hit a shield took whole: no number, health announced
    EXPECT_TRUE(floats.empty());
    player->apply_pvp_stun(5.0);
    player->apply_pvp_stun(2.0);
    // The later stun wins even though it is shorter: 5 followed by 2 leaves 2, neither the longer
    // of the two nor their sum of 7.
    EXPECT_DOUBLE_EQ(PlayerProbe::stun_timer(*player), 2.0);
    // A little longer than the stun. The timer must then read exactly 0 and not the -0.1 that
    // plain subtraction would leave.
    run_seconds(2.1);
    EXPECT_DOUBLE_EQ(PlayerProbe::stun_timer(*player), 0.0);
    EXPECT_TRUE(logged("Voce nao esta mais atordoado."));
    // The health left is below zero and is stored as 0, while the floating number still shows the
    // full 7.
    player->apply_pvp_hit(-3, 7);
    EXPECT_EQ(player->player_hp, 0);
    EXPECT_EQ(floats, (std::vector<std::string> { "7" }));
    // The character is already dead, so this second lethal hit must not announce the death again;
    // died stays at 1.
    player->apply_pvp_hit(0, 4);
    EXPECT_EQ(died, 1);
}

// ---------------------------------------------------------------- experience, levels, death

TEST_F(PlayerLife, SeveralLevelsAtOnceEachWithItsGainsAndAnnouncements) {
    // Collects the announced levels in order, which shows that each level crossed is announced by
    // itself and not just the final one.
    std::vector<int> levels;
    events().player_level_up.connect([&](int l) { levels.push_back(l); });
    const int hp = player->player_max_hp, mp = player->player_max_mp, dmg = player->player_damage;
    // Nearly dead on purpose: the check further down that health equals the new maximum can then
    // hold only if levelling up refills it.
    player->player_hp = 1;
    // The next level costs 500 times the current one, so the three steps take 500, 1000 and 1500,
    // and the remaining 7 count towards level 5. Each level gives this class 18 health, 4 mana and
    // 2 damage, checked below as three times each gain.
    player->gain_xp(500 + 1000 + 1500 + 7); // levels 2, 3 and 4, 7 left over
    EXPECT_EQ(levels, (std::vector<int> { 2, 3, 4 }));
    EXPECT_EQ(player->player_level, 4);
    EXPECT_EQ(player->player_xp, 7);
    EXPECT_EQ(player->player_max_hp, hp + 3 * 18);
    EXPECT_EQ(player->player_max_mp, mp + 3 * 4);
    EXPECT_EQ(player->player_damage, dmg + 3 * 2);
    EXPECT_EQ(player->player_hp, player->player_max_hp);
    EXPECT_TRUE(logged("[color=gold]Subiu de nível! Agora é nível 4.[/color]"));
    player->gain_xp(1992); // 1999 of 2000: one short of level 5
    EXPECT_EQ(player->player_level, 4);
}

// The largest possible gain must neither wrap around nor flood the listeners. The gains of all
// levels still apply in full; only the number of announcements is capped.
TEST_F(PlayerLife, AHugeExperienceFromTheServerEndsAtTheTopLevelWithFewAnnouncements) {
    std::vector<int> levels;
    events().player_level_up.connect([&](int l) { levels.push_back(l); });
    const int hp = player->player_max_hp;
    player->gain_xp(INT64_MAX);
    EXPECT_EQ(player->player_level, PlayerProbe::MAX_LEVEL);
    EXPECT_EQ(player->player_max_hp, hp + (PlayerProbe::MAX_LEVEL - 1) * 18)
        << "every level's gain, in one step";
    // An ASSERT, because front() and back() below need a list with entries. The capped
    // announcements still begin with level 2 and end with the top level, so a listener that keeps
    // the last value ends up with the right one.
    ASSERT_EQ(levels.size(), size_t(PlayerProbe::ANNOUNCED_LEVELS_PER_GAIN));
    EXPECT_EQ(levels.front(), 2);
    EXPECT_EQ(levels.back(), PlayerProbe::MAX_LEVEL);
    // Experience beyond the top level is kept, not thrown away. This also matters for the next
    // gain: with something already stored, adding INT64_MAX again would overflow unless the sum is
    // held at the limit.
    EXPECT_GT(player->player_xp, 0);
    player->gain_xp(INT64_MAX); // the sum stays at the top instead of wrapping
    EXPECT_EQ(player->player_xp, INT64_MAX);
    // At the top level there is nothing left to reach, so the second gain announces nothing and
    // the count stays as it was.
    EXPECT_EQ(levels.size(), size_t(PlayerProbe::ANNOUNCED_LEVELS_PER_GAIN));
}

// The loss depends on the cost of the next level, not on the experience held. At level 5 that cost
// is 5 x 500 = 2500, so 1000 drops to 750, while 10 would fall to -240 and stops at 0.
TEST_F(PlayerLife, DeathTakesATenthOfTheNextLevelNeverBelowZero) {
    player->player_level = 5; // 2500 to the next level: a loss of 250
    player->player_xp = 1000;
    player->apply_pvp_hit(0);
    EXPECT_EQ(player->player_xp, 750);
    // The character must be alive again before the second hit, since a hit on a dead one does not
    // count as another death and would take no experience.
    events().respawn_requested.emit();
    player->player_xp = 10;
    player->apply_pvp_hit(0);
    EXPECT_EQ(player->player_xp, 0);
}

// ---------------------------------------------------------------- dead or stunned does nothing

TEST_F(PlayerLife, ADeadOrStunnedCharacterNeitherAttacksNorCastsNorUsesItemsByAnyPath) {
    // Connected so that whatever an action sends can be seen; the checks below rest on messages
    // that must not appear.
    connect();
    // On the tile next to the player, so an attack that does not happen is refused because of the
    // stun or the death and not for lack of reach.
    Enemy* rat = add_monster({ 7, 6 });
    frame();
    player->backpack = Record::array(
        { Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "heal", 30 }, { "quantity", 2 } } });
    // Slot 1 belongs to key 2, and the slot holds only the item's name: the potion itself is
    // looked up in the backpack. Slot 0 keeps the spell the knight starts with, and the ASSERT
    // below makes sure that key 1 really tries a spell.
    player->hotbar[1] = Record { { "type", "item" }, { "item", Record { { "name", "Poção de Vida" } } } };
    ASSERT_EQ(rec::s(player->hotbar[0], "spell_key"), "golpe_giratorio");

    // Goes through each way into an attack, a spell or an item, because a check in one of them
    // would not cover the others. Health is set to 10 first, so a potion would have something to
    // heal. In the dead round this also leaves a dead character with health above zero, so the
    // refusal has to come from is_dead.
    auto try_everything = [&] {
        player->player_hp = 10;
        PlayerProbe::try_attack(*player);
        events().mobile_attack_pressed.emit();               // the touch attack button
        press_key(SDLK_1);                                   // the spell slot
        press_key(SDLK_2);                                   // the potion
        PlayerProbe::use_hotbar(*player, 1);                 // a hotbar click
        events().spell_cast_by_name.emit("golpe_giratorio"); // a typed spell key, the hotkey bar
        PlayerProbe::cast_spell(*player, "golpe_giratorio");
        PlayerProbe::do_attack_enemy(*player, rat);
    };
    // The stunned round comes first because the dead round ends with a character that needs a
    // respawn. Mana is noted anew in each round, so a spell paid for but not sent would show as
    // well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "stunned" : "dead");
        const int mp = player->player_mp;
        if (round == 0)
            player->apply_pvp_stun(3.0);
        else {
            player->apply_pvp_hit(0);
            ASSERT_TRUE(player->is_dead);
        }
        try_everything();
        // Waits for what was sent to arrive before the lists are read. Without it an empty list
        // could simply mean that a message is still on its way.
        flush_sent();
        EXPECT_TRUE(sent("spell_cast").empty());
        EXPECT_TRUE(sent("monster_attack").empty());
        EXPECT_TRUE(sent("player_hp_update").empty());
        EXPECT_EQ(player->player_mp, mp);
        EXPECT_EQ(rec::i(player->backpack[0], "quantity"), 2);
        EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), nullptr);
    }
    // Alive again, the same hands act: the potion is drunk.
    events().respawn_requested.emit();
    // Set again because the respawn decides the health by itself; from a known 10 the potion's
    // effect can be seen. The one potion left proves that none was used up in the two rounds
    // before.
    player->player_hp = 10;
    press_key(SDLK_2);
    EXPECT_GT(player->player_hp, 10);
    EXPECT_EQ(rec::i(player->backpack[0], "quantity"), 1);
}

// ---------------------------------------------------------------- quests

namespace {

// The "target_type" is what a kill is compared with, while "target_name" appears only in the text
// shown. The title carries markup on purpose, so a test can tell whether it reaches the log as
// text or as formatting.
Record kill_quest(const std::string& id, int needed) {
    return Record { { "id", id },
                    { "title", "Ratos [b]x[/b]" },
                    { "quest_type", "kill" },
                    { "target_type", "rat" },
                    { "target_name", "Rato" },
                    { "kills_needed", needed },
                    { "reward_gold", 10 },
                    { "reward_xp", 20 } };
}
// The "target_item" is the name looked for in the backpack. The gold is a parameter so that two
// quests for the same item can be told apart by what they pay.
Record gather_quest(const std::string& id, int needed, int64_t gold) {
    return Record { { "id", id },
                    { "title", id },
                    { "quest_type", "gather" },
                    { "target_item", "Pena" },
                    { "target_name", "Penas" },
                    { "gather_needed", needed },
                    { "reward_gold", gold },
                    { "reward_xp", 0 } };
}

} // namespace

// An offered quest is active at once and starts at 0. The wolf does not count, the first rat
// brings it to 1, and the second completes it, which removes the quest and pays in the same call.
// A third rat then finds no quest and changes nothing.
TEST_F(PlayerLife, AKillQuestCountsItsMonsterAndPaysOnceAndTitlesAreEscaped) {
    PlayerProbe::on_quest_offered(*player, kill_quest("q1", 2));
    EXPECT_TRUE(logged("[color=cyan]Mate 2 Rato(s). (0/2)[/color]"));
    EXPECT_FALSE(logged("[b]x[/b]")) << "the title's markup is shown as text";
    PlayerProbe::on_quest_kill(*player, "wolf");
    PlayerProbe::on_quest_kill(*player, "rat");
    EXPECT_EQ(rec::i(rec::obj(PlayerProbe::active_quests(*player), "q1"), "progress"), 1);
    const int64_t gold = player->player_gold;
    PlayerProbe::on_quest_kill(*player, "rat");
    EXPECT_FALSE(PlayerProbe::active_quests(*player).contains("q1"));
    EXPECT_EQ(player->player_gold, gold + 10);
    EXPECT_EQ(player->player_xp, 20);
    PlayerProbe::on_quest_kill(*player, "rat");
    EXPECT_EQ(player->player_gold, gold + 10);
}

// Both quests want 3 of the same item and the backpack holds 4. The first takes its 3 and leaves
// 1, so the second has to be measured against what is left. Counting once for both would find 4
// each time and pay 150 for items that cover only one quest.
TEST_F(PlayerLife, TwoGatherQuestsForTheSameItemPayOnlyWhatTheItemsAllow) {
    PlayerProbe::on_quest_offered(*player, gather_quest("g1", 3, 100));
    PlayerProbe::on_quest_offered(*player, gather_quest("g2", 3, 50));
    const int64_t gold = player->player_gold;
    PlayerProbe::add_to_backpack(*player, item("Pena", "misc", 4)); // enough for one of them
    PlayerProbe::check_gather_progress(*player);
    EXPECT_EQ(player->player_gold, gold + 100) << "only the first is paid";
    EXPECT_FALSE(PlayerProbe::active_quests(*player).contains("g1"));
    EXPECT_TRUE(PlayerProbe::active_quests(*player).contains("g2"));
    ASSERT_EQ(player->backpack.size(), 1u);
    EXPECT_EQ(rec::i(player->backpack[0], "quantity"), 1);
    // The one left over and these two make exactly 3. The second quest takes them all, and a stack
    // that reaches zero leaves the backpack instead of staying as an entry of 0.
    PlayerProbe::add_to_backpack(*player, item("Pena", "misc", 2));
    PlayerProbe::check_gather_progress(*player);
    EXPECT_EQ(player->player_gold, gold + 150);
    EXPECT_TRUE(player->backpack.empty());
}

TEST_F(PlayerLife, AnExploreQuestCompletesNearItsPlace) {
    // The player stands at (6, 6), four tiles from the target. The record has no "reward_xp", and
    // the quest must complete without it.
    Record q { { "id", "e1" },     { "title", "Longe" },   { "quest_type", "explore" }, { "target_wx", 10 },
               { "target_wy", 6 }, { "target_radius", 2 }, { "reward_gold", 5 } };
    PlayerProbe::on_quest_offered(*player, q);
    EXPECT_TRUE(PlayerProbe::active_quests(*player).contains("e1")) << "4 tiles away";
    // From (8, 6) the target is exactly 2 tiles away, equal to the radius, so the edge of the
    // circle counts as arrived.
    player->set_grid_pos({ 8, 6 }, true);
    PlayerProbe::check_explore_progress(*player);
    EXPECT_FALSE(PlayerProbe::active_quests(*player).contains("e1"));
    EXPECT_TRUE(logged("Quest completa: Longe!"));
}

// The snapshot keeps the quests under their ids together with their progress, and loading it must
// continue the count instead of starting over: two kills before the load and one after it make 3.
TEST_F(PlayerLife, QuestProgressCrossesTheReloadAndTheSavedRecord) {
    PlayerProbe::on_quest_offered(*player, kill_quest("q1", 5));
    PlayerProbe::on_quest_kill(*player, "rat");
    PlayerProbe::on_quest_kill(*player, "rat");
    const Record snap = player->get_net_snapshot();
    EXPECT_EQ(rec::i(rec::obj(rec::obj(snap, "quests"), "q1"), "progress"), 2);

    // The next map (or the next session, from world_enter's quests) loads what was kept.
    Record record = snap;
    // An entry of the wrong kind must be dropped by itself without losing the good quest beside
    // it. The shared list in events() is checked too, since it has to agree with the player's own.
    record["quests"]["bad"] = "not a quest";
    player->load_from_net(record);
    ASSERT_TRUE(PlayerProbe::active_quests(*player).contains("q1"));
    EXPECT_FALSE(PlayerProbe::active_quests(*player).contains("bad"));
    EXPECT_EQ(events().active_quests.size(), 1u);
    PlayerProbe::on_quest_kill(*player, "rat");
    EXPECT_EQ(rec::i(rec::obj(PlayerProbe::active_quests(*player), "q1"), "progress"), 3);
}

// ---------------------------------------------------------------- backpack, chests, bubble

TEST_F(PlayerLife, TheBackpackStacksByNameExceptEquipment) {
    // Emptied first, because the checks go by position: "Pena" at 0 and the two swords at 1 and 2.
    player->backpack = Record::array();
    PlayerProbe::add_to_backpack(*player, item("Pena", "misc"));
    PlayerProbe::add_to_backpack(*player, item("Pena", "misc", 4));
    PlayerProbe::add_to_backpack(*player, item("Espada", "weapon"));
    PlayerProbe::add_to_backpack(*player, item("Espada", "weapon"));
    // What decides is the type of the item being added, not of the one stored. The second sword is
    // a weapon and gets its own entry, while this one is "misc" and joins the first sword, giving
    // 1 + 2 = 3. The second sword stays without a quantity.
    PlayerProbe::add_to_backpack(*player, item("Espada", "misc", 2)); // joins the first entry of the name
    // An empty record has no name to stack by and is ignored; otherwise there would be a fourth
    // entry.
    PlayerProbe::add_to_backpack(*player, Record::object());
    ASSERT_EQ(player->backpack.size(), 3u);
    EXPECT_EQ(rec::i(player->backpack[0], "quantity"), 5);
    EXPECT_FALSE(rec::has(player->backpack[2], "quantity"));
    EXPECT_EQ(rec::i(player->backpack[1], "quantity"), 3);
    // Added to the 5 already there, this would overflow, so the quantity stops at the largest
    // value.
    PlayerProbe::add_to_backpack(*player, item("Pena", "misc", INT64_MAX));
    EXPECT_EQ(rec::i(player->backpack[0], "quantity"), INT64_MAX);
}

// The return value tells whether the chest is new. Chests are listed per map and by both
// coordinates in order, so (3, 4) and (4, 3) are two chests, and the same place on map "n" is
// unknown until it is noted there.
TEST_F(PlayerLife, AnOpenedChestIsRecordedOnce) {
    Events& ev = events();
    ev.opened_chests = Record::object();
    EXPECT_TRUE(ev.note_opened_chest("m", 3, 4));
    EXPECT_FALSE(ev.note_opened_chest("m", 3, 4));
    EXPECT_TRUE(ev.note_opened_chest("m", 4, 3));
    EXPECT_TRUE(ev.note_opened_chest("n", 3, 4));
    EXPECT_EQ(rec::list(ev.opened_chests, "m").size(), 2u);
    EXPECT_EQ(rec::list(ev.opened_chests, "n").size(), 1u);
}

// The bubble can end by running out or by the player's death, and both ways must stop its turning
// first. A tween left running would go on turning a node that is about to be freed.
TEST_F(PlayerLife, TheSpawnBubbleStopsTurningBeforeItIsFreed) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "expiry" : "death");
        player->enable_spawn_protection(2.0);
        // A plain pointer, good only until the bubble is freed. The checks through bubble and turn
        // therefore come before the next frame(), and after it only the player's own handle is
        // read, which must have become null.
        SpawnShield* bubble = PlayerProbe::spawn_shield(*player).get();
        ASSERT_NE(bubble, nullptr);
        engine::Tween* turn = bubble->rot_tween;
        ASSERT_NE(turn, nullptr);
        run_seconds(0.5);
        ASSERT_TRUE(turn->is_running());
        if (way == 0)
            PlayerProbe::tick_spawn_shield(*player, 2.0);
        else
            player->apply_pvp_hit(0);
        EXPECT_FALSE(turn->is_running()) << "stopped while the bubble still exists";
        EXPECT_TRUE(bubble->is_queued_for_deletion());
        frame();
        EXPECT_EQ(PlayerProbe::spawn_shield(*player).get(), nullptr);
        if (way == 1) events().respawn_requested.emit();
    }
}

// ---------------------------------------------------------------- pickup, interaction, digit keys

namespace {
// Puts the player at (2, 2) of a small map with a door at (6, 2) and connects, because these tests
// judge an action by the message it sends. The battle log is kept as well, for the actions that
// are refused with a line of text.
class PlayerHands : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        tree->set_meta("net_world_enter", Record { { "your_id", 7 }, { "class", "knight" } });
        map({ "..........", "..........", "......D...", "..........", "..........", ".........." }, { 2, 2 });
        ASSERT_NE(player, nullptr);
        events().battle_log_message.connect([this](const std::string& line) { log.push_back(line); });
        connect();
    }
    // An empty log gives an empty string, so a comparison fails plainly instead of calling back()
    // on an empty vector.
    std::string last() const { return log.empty() ? std::string() : log.back(); }
    std::vector<std::string> log;
};
} // namespace

TEST_F(PlayerHands, PickupWithinOneTileInteractWithinReachAndTheDigitKeys) {
    // Pickup: nothing two tiles away; of two piles beside, the nearer is asked for.
    world->spawn_server_ground_item(4, 2, Record { { "name", "Pena" }, { "type", "misc" } });
    frame();
    player->try_pickup();
    EXPECT_EQ(last(), "Nada para pegar aqui.");
    // Both new piles are within one tile, this one diagonally and the next one straight beside the
    // player. The straight one is nearer and must be chosen although it was placed later.
    world->spawn_server_ground_item(3, 3, Record { { "name", "Osso" }, { "type", "misc" } });
    world->spawn_server_ground_item(3, 2, Record { { "name", "Pedra" }, { "type", "misc" } });
    frame();
    player->try_pickup();
    ASSERT_TRUE(wait_sent("pickup_item", 1));
    EXPECT_EQ(rec::s(sent("pickup_item")[0], "item_name"), "Pedra");

    // Interaction: the door four tiles off is out of reach, a pile beside is picked up instead.
    PlayerProbe::try_interact(*player);
    // The number waited for is the total since the start, so 2 means that one more request went
    // out after the "Pedra".
    ASSERT_TRUE(wait_sent("pickup_item", 2));
    // Now the door is one tile away, but so is the pile at (4, 2). The door is what the
    // interaction reaches for.
    player->set_grid_pos({ 5, 2 }, true);
    frame();
    PlayerProbe::try_interact(*player);
    ASSERT_TRUE(wait_sent("door_toggle", 1));
    EXPECT_EQ(rec::i(sent("door_toggle")[0], "x"), 6);
    // Two columns and three rows from the door and farther still from the piles, so nothing is
    // left within reach.
    player->set_grid_pos({ 8, 5 }, true);
    frame();
    PlayerProbe::try_interact(*player);
    EXPECT_EQ(last(), "Nada para interagir aqui.");

    // Digit keys: 1 to 9 are slots 0 to 8, 0 is slot 9; an item slot uses the backpack's first of
    // the name (the catalogue knows none of this one), a missing one says so.
    player->hotbar[9] = Record { { "type", "item" }, { "item", Record { { "name", "Tônico de teste" } } } };
    player->hotbar[2] = Record { { "type", "item" }, { "item", Record { { "name", "Poção de Mana" } } } };
    player->backpack = Record::array({ Record {
        { "name", "Tônico de teste" }, { "type", "potion" }, { "heal", 25 }, { "quantity", 1 } } });
    // Low enough for the potion's full 25 to fit, which makes the exact 35 in the health, the log
    // line and the message checkable.
    player->player_hp = 10;
    press_key(SDLK_3);
    EXPECT_EQ(last(), "Sem Poção de Mana na mochila.");
    press_key(SDLK_0);
    EXPECT_EQ(player->player_hp, 35);
    EXPECT_EQ(last(), "Usou Tônico de teste. +25 HP");
    EXPECT_TRUE(player->backpack.empty()) << "the last one is gone";
    ASSERT_TRUE(wait_sent("player_hp_update", 1));
    EXPECT_EQ(rec::i(sent("player_hp_update")[0], "hp"), 35);
}

// ---------------------------------------------------------------- attacks

TEST_F(PlayerHands, TheAttackActionTargetsTheNearestChasesItAndStrikesOnceASecond) {
    // The player stands at (2, 2), so this one is four tiles away and the other seven. The server
    // ids differ because the messages name a monster by that id.
    Enemy* near_rat = add_monster({ 6, 4 });
    near_rat->server_id = 41;
    Enemy* far_rat = add_monster({ 9, 0 });
    far_rat->server_id = 42;
    frame();
    // With no skill and no bonus the blow is the raw 10, so the damage in the message can be
    // compared exactly.
    player->player_damage = 10;
    player->weapon_skill = 0;
    PlayerProbe::try_attack(*player); // the nearest on screen, four tiles off: the chase begins
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), near_rat);
    // Each frame waits for what it sent to arrive: the blow must be seen in the frame that made
    // it, or further frames would run the attack's cooldown down behind the test's back.
    ASSERT_TRUE(frames_until(
        [&] {
            flush_sent();
            return !sent("monster_attack").empty();
        },
        240));
    EXPECT_LE(Player::tile_distance(player->grid_pos, near_rat->grid_pos), PlayerProbe::DEFAULT_ATTACK_RANGE);
    flush_sent();
    const Record hit = sent("monster_attack")[0];
    EXPECT_EQ(rec::s(hit, "source"), "melee");
    EXPECT_EQ(rec::i(hit, "monster_id"), 41);
    EXPECT_EQ(rec::i(hit, "damage"), 10);
    EXPECT_EQ(rec::s(hit, "element"), "physical");
    // The impact's visual follows the hit, on the monster's tile.
    const std::vector<Record> all = sent();
    // Looks through all messages in the order they were sent, because the claim is about order:
    // the visual must come directly after the hit. The ASSERT below guards the step to at + 1.
    auto at = std::find_if(all.begin(), all.end(),
                           [](const Record& r) { return rec::s(r, "type") == "monster_attack"; });
    ASSERT_TRUE(at != all.end() && at + 1 != all.end());
    EXPECT_EQ(rec::s(*(at + 1), "kind"), "spell");
    EXPECT_EQ(rec::s(*(at + 1), "fx"), "attack_impact");
    EXPECT_EQ(rec::i(*(at + 1), "x"), 6);
    EXPECT_EQ(rec::i(*(at + 1), "y"), 4);

    // 50 frames are about 0.83 s, and the 15 that follow bring it to about 1.08 s, just past the
    // one-second cooldown. The second blow must fall between these two checks.
    step_frames(50); // under a second: no second blow
    flush_sent();
    EXPECT_EQ(sent("monster_attack").size(), 1u);
    step_frames(15);
    flush_sent();
    EXPECT_EQ(sent("monster_attack").size(), 2u);
    // The attack action again passes to the other monster.
    PlayerProbe::try_attack(*player);
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), far_rat);
}

TEST_F(PlayerHands, AChaseBlockedByAMonsterGivesWayToTheBlowWhenTheTargetIsInReach) {
    Enemy* rat = add_monster({ 6, 4 });
    rat->server_id = 41;
    Enemy* other = add_monster({ 4, 5 });
    other->server_id = 42;
    frame();
    PlayerProbe::set_target(*player, rat);
    // The chase's next step is the tile the other monster took; the target stands next to it.
    player->set_grid_pos({ 5, 4 }, true);
    PlayerProbe::walk_path(*player) = { Vec2i { 4, 5 }, Vec2i { 4, 6 } };
    // Makes sure that the step really is blocked; on a free tile the player would walk on and the
    // test would prove nothing.
    ASSERT_FALSE(PlayerProbe::is_valid_step(*player, Vec2i { -1, 1 }));
    ASSERT_TRUE(frames_until(
        [&] {
            flush_sent();
            return !sent("monster_attack").empty();
        },
        10));
    EXPECT_EQ(rec::i(sent("monster_attack")[0], "monster_id"), 41);
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty());

    // Out of reach the blocked chase waits, as any plain path does.
    flush_sent();
    // The next tile is again the occupied one, but the rat is now four tiles away. The 70 frames
    // are longer than the attack's cooldown, so the path is not kept merely because a blow was not
    // yet due.
    PlayerProbe::walk_path(*player) = { Vec2i { 4, 5 } };
    player->set_grid_pos({ 5, 6 }, true);
    rat->_set_grid_pos({ 9, 6 });
    step_frames(70);
    EXPECT_FALSE(PlayerProbe::walk_path(*player).empty());
}

TEST_F(PlayerHands, OnlyTheChaseGivesWayToTheBlowAnyOtherBlockedPathWaits) {
    // Standing, keeping distance or at range, the path is the player's own walk or a
    // keep-distance step: a target in reach does not end it.
    struct Case {
        int mode;
        bool path_kept;
    };
    Enemy* rat = add_monster({ 6, 4 });
    Enemy* other = add_monster({ 4, 5 });
    frame();
    for (const Case c : { Case { 0, true }, Case { 1, false }, Case { 2, true }, Case { 3, true } }) {
        SCOPED_TRACE(c.mode);
        // The mode is both stored in events() and announced, since the player keeps its own
        // attack_mode beside the shared one. Target, place and path are then set afresh, so no
        // round depends on how the one before ended.
        events().attack_mode = c.mode;
        events().attack_mode_changed.emit(c.mode);
        PlayerProbe::set_target(*player, rat);
        player->set_grid_pos({ 5, 4 }, true);
        PlayerProbe::walk_path(*player) = { Vec2i { 4, 5 }, Vec2i { 4, 6 } };
        ASSERT_FALSE(PlayerProbe::is_valid_step(*player, other->grid_pos - player->grid_pos));
        // A few frames are enough: in mode 1 the path is dropped as soon as the blow is preferred,
        // and in the others it must still be there with the step blocked.
        step_frames(3);
        EXPECT_EQ(!PlayerProbe::walk_path(*player).empty(), c.path_kept);
    }
    events().attack_mode = 1;
    events().attack_mode_changed.emit(1);
}
