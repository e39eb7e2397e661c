// The numbers each spell effect sends, read from a spell table whose records name only their
// effect (so every amount comes from the effect's defaults) or the one key a case is about: the
// magic level's scaling cut to a whole number, the heal and shield fractions, the fields that
// travel only when they are above 0, the area's edge, the arcane missile's aim and the wall's
// tiles. The loopback server records what the client sends.
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

#include <cmath>

using namespace vandor;
using namespace player_test;

namespace {

// The effects with their defaults; a key is named only where a case is about it.
constexpr const char* SPELLS = R"({
  "area":       {"name": "Área", "effect": "aoe_damage", "mana_cost": 7},
  "area_plain": {"effect": "aoe_damage"},
  "missile":    {"name": "Míssil", "effect": "aoe_damage", "visual_arcane_missile": true},
  "bolt":       {"name": "Raio", "effect": "targeted_damage", "mana_cost": 7},
  "ice":        {"effect": "targeted_damage", "slow_percent": 40, "slow_duration": 3.0, "resist_penetration": 0},
  "death":      {"effect": "targeted_damage", "slow_percent": 0, "slow_duration": 3.0, "resist_penetration": 0.3},
  "purge":      {"effect": "targeted_damage_purge", "mana_cost": 7},
  "mark":       {"effect": "targeted_damage_mark", "mana_cost": 7},
  "quake":      {"effect": "aoe_stun", "mana_cost": 7},
  "storm":      {"effect": "aoe_dot", "mana_cost": 7},
  "inferno":    {"effect": "dot_aoe", "radius": 4.5},
  "inferno_default": {"effect": "dot_aoe"},
  "taunt":      {"effect": "taunt", "radius": 4.5},
  "wall":       {"effect": "wall"},
  "wall4":      {"effect": "wall", "wall_width": 4},
  "heal":       {"effect": "heal"},
  "pet":        {"effect": "heal_companion"},
  "food":       {"effect": "conjure_food"},
  "haste":      {"effect": "haste"},
  "ally":       {"effect": "targeted_heal"},
  "shield":     {"effect": "buff_shield", "mana_cost": 7},
  "mana":       {"effect": "buff_mana_shield", "mana_cost": 7},
  "fury":       {"effect": "buff_berserker", "mana_cost": 7},
  "armor":      {"effect": "heal_armor", "mana_cost": 7},
  "aegis":      {"effect": "buff_group_shield", "radius": 5.5, "mana_cost": 7},
  "cathedral":  {"effect": "aoe_heal_shield", "mana_cost": 7}
})";

// A training counter that gives the skill level: the level is the whole part of sqrt(counter / 50).
constexpr int64_t LEVEL_5 = 5 * 5 * 50;
// The root undoes the square: 20000 / 50 = 400, level 20. One count less than LEVEL_5, 1249, gives
// sqrt(24.98), a little under 5, and so still level 4.
constexpr int64_t LEVEL_20 = 20 * 20 * 50;

// With tiles of 16 px the centre of this tile lies at 6 x 16 + 8 = 104 px on both axes. The pixel
// sums in the missile test start from that number, so they have to be redone if HERE moves.
constexpr Vec2i HERE { 6, 6 };
// The two ids differ from each other and from the player's own id, 7, so a message that carries
// the wrong one of the three fails its case.
constexpr int RAT_ID = 31;
constexpr int BIA_ID = 9;

// A case runs in a fixed order: reset_caster() puts the character back, the case then sets what
// differs (a target, a skill, the HP), and cast() casts and collects the result. What is set
// before the reset is overwritten by it. The figures around the player are not part of the reset,
// so each test places them and, where they would disturb the next case, removes them itself.
class SpellNumbers : public PlayerFixture {
protected:
    // The spell table and the login record are in place before map() builds the world. The
    // player's fields are overwritten after that, because there is no player to write to until the
    // world stands.
    void SetUp() override {
        PlayerFixture::SetUp();
        // A fixed start for the wall clock; reset_caster() moves on from here in steps of 100.
        vandor::set_wall_clock(*tree, 1'000'000.0);
        put("data/spells.json", SPELLS);
        tree->set_meta("net_world_enter",
                       Record { { "your_id", 7 }, { "class", "paladin" }, { "level", 1 } });
        map(open_rows(24, 14), HERE);
        ASSERT_NE(player, nullptr);
        player->player_class = "sem_classe"; // a class without a list casts any spell of the table
        player->attack_mode = 0;             // the targets set below are not chased or hit
        // The battle log is the source of Cast::lines: each line is appended here, and cast()
        // empties the list before it casts.
        events().battle_log_message.connect([this](const std::string& line) { log.push_back(line); });
        connect();
    }

    // Three tiles east of the player (48 px): a rat; three tiles south: Bia, 100 HP at most.
    void place_rat_and_bia() {
        // Both figures stand exactly on the edge of the default area, 3 tiles x 16 px = 48 px from
        // the player. The area cases reach them only because the edge counts as inside; one tile
        // further out and those cases would find nobody.
        rat = add_monster({ HERE.x + 3, HERE.y });
        // The attack messages name the monster by its server id, so it is set before the first
        // cast.
        rat->server_id = RAT_ID;
        // The max_hp given here is what the ally heal is worked out from, so the 27 HP expected in
        // that case depends on this 100.
        world->spawn_remote_player(Record { { "id", BIA_ID },
                                            { "name", "Bia" },
                                            { "class", "knight" },
                                            { "x", HERE.x },
                                            { "y", HERE.y + 3 },
                                            { "max_hp", 100 } });
        bia = world->get_remote_player(BIA_ID);
        ASSERT_NE(bia, nullptr);
        frame();
    }

    // The character as every case starts: level 10, magic and weapon level 5, shielding 0,
    // 100 of 200 HP, mana to spare, no cooldown running, no buff, no target.
    void reset_caster() {
        // The expected amounts below rest on these values: the plain shield, for instance, is
        // level x 8 = 80 at shielding 0, and 80 + 5 x 12 = 140 once a case raises shielding to
        // level 5.
        player->player_level = 10;
        player->magic_skill = LEVEL_5;
        player->weapon_skill = LEVEL_5;
        player->shielding_skill = 0;
        player->player_hp = 100;
        player->player_max_hp = 200;
        player->player_mp = player->player_max_mp = 1000;
        PlayerProbe::global_spell_cd(*player) = 0;
        // Emptied so that a buff found after a cast can only come from that cast, and a buff found
        // missing was really not set by it.
        PlayerProbe::active_buffs(*player) = Record::object();
        // The clock moves on from where it stands and is never put back to its start, so whatever
        // an earlier cast timed by it lies at least 100 behind.
        vandor::set_wall_clock(*tree, vandor::wall_clock(tree->root()) + 100);
        // Clearing both targets here means that a case has to choose its target after the reset.
        // The cases that need a monster or a player do so in their setup, which runs later.
        PlayerProbe::set_target(*player, nullptr);
        PlayerProbe::set_pvp_target(*player, nullptr);
    }

    // Casts and gives what the cast sent after its spell_cast (markers left out) and the lines it wrote.
    struct Cast {
        // In the order the server recorded them, which the test of the hit order relies on.
        std::vector<Record> sent;
        std::vector<std::string> lines;
        // Gives a pointer into sent, valid as long as this Cast lives, or null when no message of
        // the type was sent. The callers check the count or the pointer before they read a message
        // whose absence is a possible outcome.
        const Record* first(const std::string& type) const {
            for (const Record& r : sent)
                if (rec::s(r, "type") == type) return &r;
            return nullptr;
        }
        // Tells one message from a repeated one, which first() alone would not show.
        size_t count(const std::string& type) const {
            size_t n = 0;
            for (const Record& r : sent)
                if (rec::s(r, "type") == type) ++n;
            return n;
        }
    };
    // The server's record only grows, so the cast's share of it is cut out by position. If the
    // record holds 10 messages before the cast and then gains spell_cast, monster_attack,
    // zone_effect and a marker, the loop starts at index 10 and keeps monster_attack and
    // zone_effect.
    Cast cast(const std::string& key) {
        // Lets everything sent earlier reach the server first. Without this flush a late message
        // of the previous case could land behind the position taken next and be counted as part of
        // this cast.
        flush_sent();
        const size_t before = sent().size();
        log.clear();
        PlayerProbe::cast_spell(*player, key);
        Cast out;
        // Taken before the second flush, so a line written while the messages are on their way is
        // not put down to the cast.
        out.lines = log;
        flush_sent();
        const std::vector<Record> all = sent();
        bool after_cast = false;
        for (size_t i = before; i < all.size(); ++i) {
            const std::string t = rec::s(all[i], "type");
            if (t == "zz_marker") continue;
            if (t == "spell_cast") {
                // The spell_cast itself is checked here for its key and not handed on, so a test
                // that finds sent empty knows the cast sent nothing beyond it.
                EXPECT_EQ(rec::s(all[i], "spell_key"), key);
                after_cast = true;
                continue;
            }
            // What comes ahead of the spell_cast is dropped, since it does not belong to the
            // effect.
            if (after_cast) out.sent.push_back(all[i]);
        }
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and
        // cannot stand in a function that gives back a Cast. A refused cast therefore fails the
        // test here and still returns, with an empty sent.
        EXPECT_TRUE(after_cast) << key << " was not cast";
        return out;
    }

    // Null until place_rat_and_bia() has run; the tests that place their own figures never use
    // these two.
    Enemy* rat { nullptr };
    RemotePlayer* bia { nullptr };
    std::vector<std::string> log;
};

// Each expected field of a message: numbers with a fraction within a hair, everything else exactly.
void expect_fields(const Record& got, const Record& want) {
    // Only the wanted fields are walked, so a message may carry more than the case names. That a
    // field is missing has to be asked for separately, as the absent list of the big table does.
    for (auto it = want.begin(); it != want.end(); ++it) {
        SCOPED_TRACE(it.key());
        // Leaves this function before the comparison below reads the key, since operator[] on a
        // const record requires the key to exist. It ends this function only: the calling test
        // goes on with its next check.
        ASSERT_TRUE(got.contains(it.key())) << engine::to_json(got);
        // The way the expected number is written picks the comparison. A radius written 4.5 or 3.0
        // is compared within 1e-9; a radius written 4 has to be equal, so a message that sent 4.5
        // uncut would fail. The NAN default makes a field that cannot be read as a number fail as
        // well, since NAN is near nothing.
        if (it->is_number_float())
            EXPECT_NEAR(rec::f(got, it.key(), NAN), it->get<double>(), 1e-9);
        else
            EXPECT_EQ(got[it.key()], *it);
    }
}

} // namespace

// The factor is 1 + level / 20, applied to the base and cut afterwards. At level 1 the area's 25
// becomes 25 x 1.05 = 26.25 and is sent as 26; at level 4 it is 25 x 1.2 = 30; at level 20 the
// factor is 2 and the bases double. The counters sit on both sides of a level's threshold to show
// that the level is cut to a whole number before it scales anything.
TEST_F(SpellNumbers, TheMagicLevelScalesDirectAndGroundDamageCutToAWholeNumber) {
    place_rat_and_bia();
    struct Case {
        // The training counter as stored on the player, not the level: 49 is still level 0 and 50
        // is level 1.
        int64_t counter;
        int area, bolt, inferno_tick, storm_tick; // bases 25, 50, 15, 20
    };
    const Case cases[] = {
        { 0, 25, 50, 15, 20 },           { 49, 25, 50, 15, 20 }, // just short of level 1
        { 50, 26, 52, 15, 21 },                                  // level 1: 26.25, 52.5, 15.75, 21
        { LEVEL_5 - 1, 30, 60, 18, 24 },                         // still level 4
        { LEVEL_5, 31, 62, 18, 25 },                             // 31.25, 62.5, 18.75, 25
        { LEVEL_20, 50, 100, 30, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        // Each call is a cast of its own after a fresh reset, so the area is cast twice per
        // counter, once to read the monster's damage and once the player's. The counter is written
        // after the reset, which would otherwise put level 5 back.
        auto at = [&](const char* spell, const char* type, const char* field) {
            reset_caster();
            player->magic_skill = c.counter;
            // The bolt needs a target to hit; the rat is set for the other spells too, whose
            // expected amounts do not depend on it.
            PlayerProbe::set_target(*player, rat);
            const Cast k = cast(spell);
            const Record* m = k.first(type);
            // A message that was not sent and a message without the field both give -1. No
            // expected amount is -1, so the comparison fails with a readable value instead of
            // reading through a null pointer.
            return m ? rec::i(*m, field, -1) : -1;
        };
        EXPECT_EQ(at("area", "monster_attack", "damage"), c.area);
        EXPECT_EQ(at("area", "pvp_attack", "damage"), c.area);
        EXPECT_EQ(at("bolt", "monster_attack", "damage"), c.bolt);
        EXPECT_EQ(at("inferno_default", "ground_dot", "tick_dmg"), c.inferno_tick);
        EXPECT_EQ(at("storm", "ground_dot", "tick_dmg"), c.storm_tick);
    }
}

// One table row per situation: the messages that must go out exactly once with the named fields,
// the types that must not go out, the complete list of log lines, and what changed on this client.
// A message type that a row names neither way is not checked, so a row can stay with its own
// point.
TEST_F(SpellNumbers, EveryEffectSendsItsNumbersAndWritesItsLine) {
    place_rat_and_bia();
    const Vec2i bia_tile { HERE.x, HERE.y + 3 };
    struct Expect {
        const char* type;
        Record fields;
        // Keys that must not be in the message at all. A slow or penetration of 0 is left out
        // rather than sent as 0, and a comparison of fields alone would not notice the difference.
        std::vector<const char*> absent {};
    };
    // The rows are filled by position, so a row that has a check but no forbidden types writes an
    // empty {} in between; left out, the check would land in the wrong member.
    struct Case {
        const char* what;
        const char* spell;
        // Runs between the reset and the cast. An empty {} in a row makes an empty std::function,
        // which throws when called, so the loop tests it first.
        std::function<void()> setup; // beyond reset_caster; may be empty
        std::vector<Expect> sent;
        std::vector<std::string> lines;
        std::vector<const char*> not_sent {};
        std::function<void()> check {}; // what the cast changed on this client; may be empty
    };
    // The row with both targets calls these two through references, so they have to outlive the
    // table; here they last until the test ends.
    auto on_rat = [this] { PlayerProbe::set_target(*player, rat); };
    auto on_bia = [this] { PlayerProbe::set_pvp_target(*player, bia); };
    const std::vector<const char*> no_slow { "slow_percent", "slow_duration", "resist_penetration" };
    // At magic level 5 the factor is 1.25, which gives the area 25 x 1.25 = 31.25, sent as 31, the
    // bolt 62.5 as 62, the inferno's tick 18.75 as 18 and the storm's tick 25. The log line
    // repeats the number after the cut. An empty list of lines is a demand too: the cast must
    // write nothing.
    const std::vector<Case> cases = {
        // ---------------- offensive
        { "area damage on everyone within 3 tiles",
          "area",
          {},
          { { "monster_attack",
              { { "source", "spell" },
                { "spell_key", "area" },
                { "monster_id", RAT_ID },
                { "damage", 31 },
                { "element", "magic" },
                { "mana_cost", 7 } } },
            { "pvp_attack",
              { { "target_id", BIA_ID }, { "damage", 31 }, { "source", "spell" }, { "spell_key", "area" } },
              { "stun_duration" } },
            { "zone_effect",
              { { "kind", "spell" },
                { "element", "magic" },
                { "fx", "aoe_damage" },
                { "x", HERE.x },
                { "y", HERE.y },
                { "radius", 3.0 } } } },
          { "Lançou Área causando 31 de dano!" } },
        { "a nameless spell is named magia", "area_plain", {}, {}, { "Lançou magia causando 31 de dano!" } },
        { "a bolt on a monster sends no slow or penetration at 0",
          "bolt",
          on_rat,
          { { "monster_attack",
              { { "monster_id", RAT_ID }, { "damage", 62 }, { "element", "fire" }, { "mana_cost", 7 } },
              no_slow },
            { "zone_effect",
              { { "kind", "proj" },
                { "proj", "fire_bolt" },
                { "from_x", HERE.x },
                { "from_y", HERE.y },
                { "to_x", HERE.x + 3 },
                { "to_y", HERE.y } } } },
          {},
          { "pvp_attack" } },
        { "a slowing bolt sends the slow and no penetration at 0",
          "ice",
          on_rat,
          { { "monster_attack",
              { { "slow_percent", 40 }, { "slow_duration", 3.0 } },
              { "resist_penetration" } } },
          {} },
        { "a piercing bolt sends the penetration and no slow at 0",
          "death",
          on_rat,
          { { "monster_attack", { { "resist_penetration", 0.3 } }, { "slow_percent", "slow_duration" } } },
          {} },
        { "a bolt on a player hits the player after the visual, without a slow",
          "bolt",
          on_bia,
          { { "pvp_attack",
              { { "target_id", BIA_ID }, { "damage", 62 }, { "source", "spell" }, { "spell_key", "bolt" } },
              no_slow },
            { "zone_effect", { { "kind", "proj" }, { "to_x", bia_tile.x }, { "to_y", bia_tile.y } } } },
          {},
          { "monster_attack" } },
        { "a bolt with both targets hits only the monster",
          "bolt",
          [&] { on_rat(), on_bia(); },
          { { "monster_attack", { { "monster_id", RAT_ID } } } },
          {},
          { "pvp_attack" } },
        { "a purge on a monster",
          "purge",
          on_rat,
          { { "monster_attack", { { "damage", 37 }, { "element", "holy" }, { "mana_cost", 7 } } },
            { "zone_effect", { { "kind", "proj" }, { "proj", "holy_arrow" } } } },
          {},
          { "pvp_purge" } },
        { "a purge on a player",
          "purge",
          on_bia,
          { { "pvp_purge", { { "spell_key", "purge" }, { "target_id", BIA_ID }, { "damage", 37 } } } },
          { "Purificou Bia! Buff removido!" },
          { "pvp_attack", "monster_attack" } },
        { "a mark on a monster",
          "mark",
          on_rat,
          { { "monster_attack",
              { { "damage", 43 },
                { "element", "nature" },
                { "mark_bonus", 0.25 },
                { "mark_duration", 5.0 },
                { "mana_cost", 7 } } },
            { "zone_effect", { { "kind", "proj" }, { "proj", "nature_blast" } } } },
          { "Marcou Rato! Próximo hit faz +25% dano!" } },
        { "a mark on a player carries no mark",
          "mark",
          on_bia,
          { { "pvp_attack",
              { { "target_id", BIA_ID }, { "damage", 43 } },
              { "mark_bonus", "mark_duration" } } },
          {} },
        { "the earthquake stuns everyone within 6 tiles",
          "quake",
          {},
          { { "monster_attack",
              { { "damage", 125 },
                { "element", "physical" },
                { "stun_duration", 2.0 },
                { "mana_cost", 7 } } },
            { "pvp_attack", { { "target_id", BIA_ID }, { "damage", 125 }, { "stun_duration", 2.0 } } },
            { "zone_effect", { { "kind", "spell" }, { "element", "physical" }, { "radius", 6.0 } } } },
          { "TERREMOTO! 125 dano + stun 2s!" } },
        { "the cataclysm hits and leaves ground fire",
          "storm",
          {},
          { { "monster_attack", { { "damage", 100 }, { "element", "energy" } } },
            { "pvp_attack", { { "damage", 100 } } },
            { "ground_dot",
              { { "spell_key", "storm" },
                { "x", HERE.x },
                { "y", HERE.y },
                { "radius", 7 },
                { "tick_dmg", 25 },
                { "element", "energy" },
                { "duration", 4.0 },
                { "tick_interval", 1.0 } } },
            { "zone_effect", { { "kind", "spell" }, { "element", "energy" }, { "radius", 7.0 } } } },
          { "CATACLISMO! 100 dano + 25/s por 4s!" } },
        { "ground fire sends its radius cut and draws it whole",
          "inferno",
          {},
          { { "ground_dot",
              { { "x", HERE.x },
                { "y", HERE.y },
                { "radius", 4 },
                { "tick_dmg", 18 },
                { "element", "fire" },
                { "duration", 5.0 },
                { "tick_interval", 1.0 } } },
            { "zone_effect",
              { { "kind", "spell" }, { "element", "fire" }, { "fx", "aoe_damage" }, { "radius", 4.5 } } } },
          { "Inferno! 18 dano/s por 5s em 4 tiles!" },
          { "monster_attack", "pvp_attack" } },
        { "the taunt sends its radius as configured",
          "taunt",
          {},
          { { "player_taunt", { { "spell_key", "taunt" }, { "radius", 4.5 }, { "duration", 5.0 } } },
            { "zone_effect", { { "kind", "spell" }, { "element", "physical" }, { "radius", 4.5 } } } },
          { "Provocou monstros em 4 tiles por 5s!" } },
        // ---------------- healing and buffs (200 HP at most, magic level 5)
        { "a heal of 41",
          "heal",
          {},
          { { "player_hp_update", { { "hp", 141 }, { "max_hp", 200 } } },
            { "zone_effect",
              { { "kind", "spell" }, { "element", "holy" }, { "fx", "heal" }, { "radius", 0.0 } } } },
          { "Recuperou 41 de HP." },
          {},
          [this] { EXPECT_EQ(player->player_hp, 141); } },
        { "a heal at full HP still reports and logs the computed amount",
          "heal",
          [this] { player->player_hp = 200; },
          { { "player_hp_update", { { "hp", 200 } } } },
          { "Recuperou 41 de HP." },
          {},
          [this] { EXPECT_EQ(player->player_hp, 200); } },
        { "a companion heal without a companion",
          "pet",
          {},
          {},
          { "Você não tem um companheiro." },
          { "zone_effect", "player_hp_update" } },
        { "haste",
          "haste",
          {},
          { { "zone_effect",
              { { "kind", "spell" }, { "element", "magic" }, { "fx", "heal" }, { "radius", 0.0 } } } },
          { "Haste ativo por 12 segundos!" },
          { "cast_buff" },
          [this] {
              // Compared with no allowance for time gone by: both the timer and the buff's
              // remaining time must still hold the full 12 seconds when the cast's messages have
              // been collected.
              EXPECT_DOUBLE_EQ(PlayerProbe::haste_timer(*player), 12.0);
              EXPECT_DOUBLE_EQ(rec::f(rec::obj(PlayerProbe::active_buffs(*player), "haste"), "remain"), 12.0);
          } },
        { "a heal of an ally from its known maximum",
          "ally",
          on_bia,
          { { "player_heal_ally", { { "spell_key", "ally" }, { "target_id", BIA_ID }, { "amount", 27 } } },
            { "zone_effect",
              { { "kind", "proj" },
                { "proj", "holy_arrow" },
                { "from_x", HERE.x },
                { "from_y", HERE.y },
                { "to_x", bia_tile.x },
                { "to_y", bia_tile.y } } } },
          { "Curou Bia em 27 HP!" },
          { "player_hp_update" },
          [this] { EXPECT_EQ(player->player_hp, 100); } },
        { "a shield of level x 8 at shielding 0",
          "shield",
          {},
          { { "cast_buff",
              { { "spell_key", "shield" },
                { "buff_type", "shield" },
                { "value", 80.0 },
                { "duration", 10.0 },
                { "mana_cost", 7 } } },
            { "zone_effect",
              { { "kind", "spell" }, { "element", "holy" }, { "fx", "aoe_damage" }, { "radius", 1.0 } } } },
          { "Escudo ativado! Absorve 80 de dano por 10s." } },
        { "a shield with shielding level 5 adds 12 a level",
          "shield",
          [this] { player->shielding_skill = LEVEL_5; },
          { { "cast_buff", { { "value", 140.0 } } } },
          { "Escudo ativado! Absorve 140 de dano por 10s." } },
        { "a mana shield of 0.45 at magic level 5",
          "mana",
          {},
          { { "cast_buff",
              { { "buff_type", "mana_shield" },
                { "value", 0.45 },
                { "duration", 8.0 },
                { "mana_cost", 7 } } },
            { "zone_effect", { { "kind", "spell" }, { "element", "energy" }, { "radius", 1.0 } } } },
          { "Escudo de Mana: 45% do dano redirecionado por 8s!" } },
        { "a mana shield reaches 0.6 at magic level 20",
          "mana",
          [this] { player->magic_skill = LEVEL_20; },
          { { "cast_buff", { { "value", 0.6 } } } },
          { "Escudo de Mana: 60% do dano redirecionado por 8s!" } },
        { "a mana shield stays at 0.6 beyond magic level 20",
          "mana",
          [this] { player->magic_skill = LEVEL_20 * 4; },
          { { "cast_buff", { { "value", 0.6 } } } },
          { "Escudo de Mana: 60% do dano redirecionado por 8s!" },
          {},
          [this] {
              // Four times the counter is twice the level: 80000 / 50 = 1600, level 40. Going on
              // at the pace from 0.45 at level 5 to 0.6 at level 20, that is 0.01 a level, it
              // would be 0.8 there. The limit of 0.6 must hold in the client's own buff as well as
              // in the message.
              EXPECT_NEAR(rec::f(rec::obj(PlayerProbe::active_buffs(*player), "mana_shield"), "value"), 0.6,
                          1e-9);
          } },
        { "fury of 0.4 at weapon level 5",
          "fury",
          {},
          { { "cast_buff", { { "buff_type", "damage_boost" }, { "value", 0.4 }, { "duration", 8.0 } } },
            { "zone_effect", { { "kind", "spell" }, { "element", "physical" }, { "radius", 1.0 } } } },
          { "Fúria! +40% dano melee por 8s!" } },
        { "a heal of 21 with an armour of 0.15",
          "armor",
          {},
          { { "player_hp_update", { { "hp", 121 } } },
            { "cast_buff",
              { { "buff_type", "armor_boost" },
                { "value", 0.15 },
                { "duration", 5.0 },
                { "heal", 21 },
                { "mana_cost", 7 } } },
            { "zone_effect",
              { { "kind", "spell" }, { "element", "holy" }, { "fx", "heal" }, { "radius", 0.0 } } } },
          { "Curou 21 HP e ganhou 15% redução de dano por 5s." } },
        { "a group shield sends its radius cut and draws it whole",
          "aegis",
          [this] { player->shielding_skill = LEVEL_5; },
          { { "cast_buff",
              { { "buff_type", "shield" },
                { "value", 18.4 },
                { "duration", 6.0 },
                { "radius", 5 },
                { "mana_cost", 7 } } },
            { "zone_effect",
              { { "kind", "spell" }, { "element", "holy" }, { "fx", "aoe_damage" }, { "radius", 5.5 } } } },
          { "Escudo em grupo: 18 de absorção em aliados por 6s!" },
          {},
          [this] {
              // This differs from the mana shield, whose entry is in the buffs right after the
              // cast. The reset emptied the record, so an entry found here would have been made by
              // the cast itself.
              EXPECT_FALSE(PlayerProbe::active_buffs(*player).contains("shield"))
                  << "the server sends the shield back";
          } },
        { "the cathedral heals 45 and shields 20 for the allies",
          "cathedral",
          {},
          { { "player_hp_update", { { "hp", 145 } } },
            { "aoe_heal_shield",
              { { "spell_key", "cathedral" },
                { "heal_amount", 45 },
                { "shield_amount", 20.0 },
                { "shield_dur", 5.0 },
                { "radius", 6 },
                { "mana_cost", 7 } } },
            { "zone_effect",
              { { "kind", "spell" }, { "element", "holy" }, { "fx", "aoe_damage" }, { "radius", 6.0 } } } },
          { "Restauração divina! Curou 45 HP + 20 shield em aliados!" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_caster();
        // After the reset, which would undo it, and before the cast, which reads it.
        if (c.setup) c.setup();
        const Cast k = cast(c.spell);
        for (const Expect& e : c.sent) {
            SCOPED_TRACE(e.type);
            // Exactly one: a message sent twice fails just as a missing one does.
            EXPECT_EQ(k.count(e.type), 1u);
            // The count has already failed the case. Skipping avoids reading through a null
            // pointer and still lets the row's other messages be checked.
            if (!k.first(e.type)) continue;
            const Record& got = *k.first(e.type);
            expect_fields(got, e.fields);
            for (const char* key : e.absent)
                EXPECT_FALSE(got.contains(key)) << key << " in " << engine::to_json(got);
        }
        for (const char* type : c.not_sent)
            EXPECT_EQ(k.count(type), 0u) << type;
        // The whole list is compared, so an extra line, a missing one or another order fails.
        EXPECT_EQ(k.lines, c.lines);
        if (c.check) c.check();
    }
}

// The heal is taken from the companion's own maximum and not from the player's: 40 x 0.275 = 11
// whatever HP the companion has left. The first cast goes from 10 to 21; the second would reach 35
// + 11 = 46 and stops at 40, while the line still says 11.
TEST_F(SpellNumbers, ACompanionIsHealedOnThisClientOnly) {
    Enemy* pet = add_monster({ HERE.x + 1, HERE.y });
    pet->max_hp = 40;
    pet->current_hp = 10;
    player->companion.reset(pet);
    frame();
    reset_caster();
    const Cast first = cast("pet");
    EXPECT_EQ(first.lines, (std::vector<std::string> { "Curou Rato em 11 HP." })) << "40 x 0.275, cut";
    EXPECT_EQ(pet->current_hp, 21);
    EXPECT_TRUE(first.sent.empty()) << "nothing is sent, not even the visual";
    // Clears the cooldown before the same spell is cast again. It does not touch the companion, so
    // its HP is set by hand on the next line.
    reset_caster();
    pet->current_hp = 35;
    EXPECT_EQ(cast("pet").lines, (std::vector<std::string> { "Curou Rato em 11 HP." }))
        << "the cap cuts the heal, not the line";
    EXPECT_EQ(pet->current_hp, 40);
}

// Each cast conjures one piece. reset_caster() leaves the backpack alone, so the second cast meets
// the entry of the first and has to raise its quantity to 2 instead of adding a second entry.
TEST_F(SpellNumbers, ConjuredFoodStacksOntoOneEntry) {
    for (int i = 0; i < 2; ++i) {
        reset_caster();
        EXPECT_EQ(cast("food").lines, (std::vector<std::string> { "Conjurou 1 Alimento(s) Mágico(s)." }));
    }
    int entries = 0;
    int64_t quantity = 0;
    for (const Record& item : player->backpack)
        if (rec::s(item, "name") == "Alimento Mágico") {
            ++entries;
            // Holds the quantity of the last matching entry, which is the total only because the
            // test also demands that there is a single one.
            quantity = rec::i(item, "quantity");
            EXPECT_EQ(rec::s(item, "id"), "monster_food");
            EXPECT_EQ(rec::s(item, "type"), "food");
        }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(quantity, 2);
}

// The radius is 3 tiles, 48 px, measured from the player to where the figure is drawn. Monsters
// and players are both tried, on an axis and on a diagonal, since they go out as different
// messages.
TEST_F(SpellNumbers, AnAreaHoldsWhoStandsWithinItsRadiusTheEdgeIncluded) {
    // Positions drawn in pixels from the player's, as a step's glide leaves them.
    struct Case {
        const char* what;
        bool monster;
        engine::Vec2 offset;
        bool hit;
    };
    // In squares the limit is 48 x 48 = 2304. The offset (29, 38) gives 841 + 1444 = 2285 and is
    // inside; (-30, 39) gives 900 + 1521 = 2421 and is outside, although neither of its parts
    // reaches 48. A square area would take that one in, so the last row is what shows the area to
    // be round.
    const Case cases[] = {
        { "a monster 48 px east", true, { 48, 0 }, true },
        { "a monster 49 px east", true, { 49, 0 }, false },
        { "a player 48 px north", false, { 0, -48 }, true },
        { "a player 49 px north", false, { 0, -49 }, false },
        { "a monster 47.9 px away on a diagonal", true, { 29, 38 }, true },
        { "a player 49.2 px away on a diagonal", false, { -30, 39 }, false },
    };
    // A fresh id for each figure, so a hit on one left from an earlier row could not pass for a
    // hit on this one.
    int next_id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_caster();
        const int id = ++next_id;
        engine::Node2D* node = nullptr;
        if (c.monster) {
            Enemy* m = add_monster(HERE);
            m->server_id = id;
            node = m;
        } else {
            world->spawn_remote_player(Record {
                { "id", id }, { "name", "Alvo" }, { "class", "knight" }, { "x", HERE.x }, { "y", HERE.y } });
            node = world->get_remote_player(id);
        }
        ASSERT_NE(node, nullptr);
        // The figure was placed on the player's own tile and only its drawn position is moved. A
        // test of the distance between tiles would find 0 in every row and hit all six figures, so
        // the three rows that expect no hit show that pixels decide.
        node->set_global_position(player->global_position() + c.offset);
        const Cast k = cast("area");
        const char* type = c.monster ? "monster_attack" : "pvp_attack";
        const char* key = c.monster ? "monster_id" : "target_id";
        EXPECT_EQ(k.count(type), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(rec::i(*k.first(type), key), id);
        }
        EXPECT_EQ(k.lines, (std::vector<std::string> { "Lançou Área causando 31 de dano!" }))
            << "the line is written with nobody in the area too";
        // The visual goes out once whether or not anyone was hit.
        EXPECT_EQ(k.count("zone_effect"), 1u);
        // The removal is only queued; the frame after it lets it happen, so that the next row
        // finds nobody but its own figure in the area.
        node->queue_free();
        frame();
    }
}

// The first monster is the farther one, 2 tiles away against 1 for the second, so an order by
// distance would put m52 first. The player also stands 1 tile away and still comes after both
// monsters; the visual closes the cast.
TEST_F(SpellNumbers, TheAreaHitsMonstersInListOrderThenPlayers) {
    Enemy* a = add_monster({ HERE.x + 2, HERE.y });
    a->server_id = 51;
    Enemy* b = add_monster({ HERE.x - 1, HERE.y });
    b->server_id = 52;
    world->spawn_remote_player(
        Record { { "id", 61 }, { "name", "Ana" }, { "x", HERE.x }, { "y", HERE.y + 1 } });
    frame();
    reset_caster();
    std::vector<std::string> order;
    // The loop is bound to a data member of the temporary Cast, which keeps the whole Cast alive
    // until the loop ends. Reaching the list through a function that returns a reference would not
    // do that by itself.
    for (const Record& r : cast("area").sent) {
        const std::string t = rec::s(r, "type");
        if (t == "monster_attack") order.push_back("m" + std::to_string(rec::i(r, "monster_id")));
        if (t == "pvp_attack") order.push_back("p" + std::to_string(rec::i(r, "target_id")));
        if (t == "zone_effect") order.push_back("fx");
    }
    EXPECT_EQ(order, (std::vector<std::string> { "m51", "m52", "p61", "fx" }));
}

// The aim shows in the to_x and to_y of the visual. With someone in the area it is the tile of the
// nearest figure; with nobody there it is a tile ahead of the player, at 0.6 of the radius.
TEST_F(SpellNumbers, TheArcaneMissileAimsAtTheNearestOneAMonsterWinningATie) {
    struct Case {
        const char* what;
        std::optional<Vec2i> monster, other; // tiles
        Vec2i aim;
    };
    // The tie is 2 tiles, 32 px, on both sides. In the third row the player stands on the diagonal
    // at about 22.6 px and beats the monster at 32 px. In the last row the monster is 80 px away,
    // beyond the 48 px of the area, so the aim falls back to the tile ahead: 132.8 / 16 = 8.3,
    // tile 8.
    const Case cases[] = {
        // 0.6 x 3 x 16 = 28.8 px east of the player's centre (104 px): the tile under 132.8 px
        { "nobody in the area: ahead to the east", std::nullopt, std::nullopt, { HERE.x + 2, HERE.y } },
        { "a tie goes to the monster",
          Vec2i { HERE.x - 2, HERE.y },
          Vec2i { HERE.x, HERE.y - 2 },
          { HERE.x - 2, HERE.y } },
        { "a nearer player wins",
          Vec2i { HERE.x - 2, HERE.y },
          Vec2i { HERE.x + 1, HERE.y + 1 },
          { HERE.x + 1, HERE.y + 1 } },
        { "a monster out of the area is not aimed at",
          Vec2i { HERE.x + 5, HERE.y },
          std::nullopt,
          { HERE.x + 2, HERE.y } },
    };
    int next_id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Monsters and players are kept together as plain nodes so that one loop can remove
        // whatever the row placed.
        std::vector<engine::Node*> placed;
        if (c.monster) {
            Enemy* m = add_monster(*c.monster);
            m->server_id = ++next_id;
            placed.push_back(m);
        }
        if (c.other) {
            const int id = ++next_id;
            world->spawn_remote_player(
                Record { { "id", id }, { "name", "Alvo" }, { "x", c.other->x }, { "y", c.other->y } });
            placed.push_back(world->get_remote_player(id));
        }
        frame();
        reset_caster();
        const Cast k = cast("missile");
        // Ends the test if there is no visual, since the next statement reads it through the
        // pointer from first().
        ASSERT_EQ(k.count("zone_effect"), 1u);
        expect_fields(*k.first("zone_effect"), Record { { "kind", "arcane_missile" },
                                                        { "from_x", HERE.x },
                                                        { "from_y", HERE.y },
                                                        { "to_x", c.aim.x },
                                                        { "to_y", c.aim.y },
                                                        { "radius", 3.0 } });
        // A figure left standing would decide the next row: the monster 2 tiles west of the tie,
        // for one, would draw the aim in the last row, where nobody is meant to be in reach.
        for (engine::Node* n : placed)
            n->queue_free();
        frame();
    }
}

// The wall's middle tile is the one right in front of the player and the wall runs across the
// direction faced. The direction is taken from the sheet row the player shows, so the test sets
// that row instead of walking the player.
TEST_F(SpellNumbers, AWallStandsAcrossTheWayThePlayerFacesInFrontOfIt) {
    // The sheet row index of a direction (dx, dy) is (dx + 1) * 3 + (dy + 1).
    auto row_of = [this](Vec2i d) {
        // West (-1, 0) is index 0 x 3 + 1 = 1, north (0, -1) is 3, south (0, 1) is 5 and east (1,
        // 0) is 7. The table then gives the row of the sheet, which need not equal the index.
        return PlayerProbe::dir_row(*player)[size_t((d.x + 1) * 3 + (d.y + 1))];
    };
    using Tiles = std::vector<Vec2i>;
    struct Case {
        const char* what;
        const char* spell;
        std::function<int()> row; // the row the player shows
        Tiles tiles;
    };
    // From (10, 10) facing west the middle is (9, 10), and one tile on each side gives y 9 to 11.
    // A width of 4 reaches 4 / 2 = 2 tiles to each side of the middle, x 8 to 12, which makes
    // five. The tiles are listed from the smaller coordinate to the larger, and the comparison
    // keeps to that order.
    const std::vector<Case> cases = {
        { "facing west",
          "wall",
          [&] {
              return row_of({ -1, 0 });
          },
          { { 9, 9 }, { 9, 10 }, { 9, 11 } } },
        { "facing north",
          "wall",
          [&] {
              return row_of({ 0, -1 });
          },
          { { 9, 9 }, { 10, 9 }, { 11, 9 } } },
        { "facing east",
          "wall",
          [&] {
              return row_of({ 1, 0 });
          },
          { { 11, 9 }, { 11, 10 }, { 11, 11 } } },
        { "facing south",
          "wall",
          [&] {
              return row_of({ 0, 1 });
          },
          { { 9, 11 }, { 10, 11 }, { 11, 11 } } },
        { "a row of no straight direction: south",
          "wall",
          [] { return 99; },
          { { 9, 11 }, { 10, 11 }, { 11, 11 } } },
        { "width 4 lays five tiles",
          "wall4",
          [&] {
              return row_of({ 0, -1 });
          },
          { { 8, 9 }, { 9, 9 }, { 10, 9 }, { 11, 9 }, { 12, 9 } } },
    };
    // The tiles in the table are absolute and count from here, not from HERE, so both have to
    // change together.
    player->set_grid_pos({ 10, 10 }, true);
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_caster();
        // Written after the reset and directly before the cast, so that the cast sees the row of
        // this case.
        PlayerProbe::anim_row(*player) = c.row();
        const Cast k = cast(c.spell);
        ASSERT_EQ(k.count("place_wall"), 1u);
        const Record& wall = *k.first("place_wall");
        Tiles got;
        // A tile travels as a pair, x first and then y.
        for (const Record& t : rec::list(wall, "tiles"))
            got.push_back({ int(rec::as_i(t[0])), int(rec::as_i(t[1])) });
        EXPECT_EQ(got, c.tiles);
        EXPECT_DOUBLE_EQ(rec::f(wall, "duration"), 6.0);
        EXPECT_EQ(k.lines, (std::vector<std::string> { "Parede de energia criada por 6s!" }));
        expect_fields(*k.first("zone_effect"),
                      Record { { "kind", "spell" }, { "element", "energy" }, { "radius", 2.0 } });
        // The map is open at these tiles, so a wall put up by the client at the cast itself would
        // show here as a blocked tile.
        EXPECT_TRUE(world->is_passable(c.tiles.front().x, c.tiles.front().y))
            << "nothing blocks until the server answers";
    }
}
