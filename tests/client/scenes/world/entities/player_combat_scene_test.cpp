// Fighting by attack mode, against monsters and other players: where each mode walks for a new
// target and what it ends doing there (standing, chasing and hitting, keeping 3 or 5 tiles), the
// keep-5 walk stepping round the teleports, protection zones that refuse a player target or its
// attack, a monster and a player in reach at once, and the ends of a player target and of a
// follow. Monsters and players stand still (no server moves them); the loopback server records
// the attacks.
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/events.hpp"
#include "engine/core/timer.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

constexpr Vec2i HERE { 6, 6 };
constexpr int RAT_ID = 31;
constexpr int BIA_ID = 9;

class PlayerCombat : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        tree->set_meta("net_world_enter", Record { { "your_id", 7 }, { "class", "knight" }, { "level", 1 } });
    }
    void enter(const std::vector<std::string>& rows = open_rows(24, 14)) {
        map(rows, HERE);
        ASSERT_NE(player, nullptr);
        events().battle_log_message.connect(owner, [this](const std::string& line) { log.push_back(line); });
        events().pvp_target_changed.connect(owner, [this](engine::Node* n) { pvp_changes.push_back(n); });
        connect();
    }
    // A knight fights in melee (1.5 tiles), a paladin with arrows (7 tiles).
    void be(const char* cls, int mode) {
        player->player_class = cls;
        PlayerProbe::update_class_cache(*player);
        player->attack_mode = mode;
        events().attack_mode = mode;
    }
    Enemy* rat_at(Vec2i tile) {
        Enemy* r = add_monster(tile);
        r->server_id = RAT_ID;
        return r;
    }
    RemotePlayer* bia_at(Vec2i tile, int hp = 100) {
        world->spawn_remote_player(Record { { "id", BIA_ID },
                                            { "name", "Bia" },
                                            { "class", "knight" },
                                            { "x", tile.x },
                                            { "y", tile.y },
                                            { "hp", hp },
                                            { "max_hp", 100 } });
        return world->get_remote_player(BIA_ID);
    }
    // The attacks sent so far, by their source ("melee", "ranged"), of one message type.
    std::vector<std::string> attacks(const std::string& type) {
        flush_sent();
        std::vector<std::string> out;
        for (const Record& r : sent(type))
            out.push_back(rec::s(r, "source"));
        return out;
    }
    Vec2i goal() const {
        return PlayerProbe::walk_path(*player).empty() ? player->grid_pos
                                                       : PlayerProbe::walk_path(*player).back();
    }

    engine::Lifetime owner;
    std::vector<std::string> log;
    std::vector<engine::Node*> pvp_changes;
};

} // namespace

TEST_F(PlayerCombat, EachModeWalksForANewTargetAndFightsFromWhereItSays) {
    enter();
    const Vec2i far { HERE.x + 8, HERE.y };
    struct Case {
        const char* what;
        const char* cls;
        int mode;
        bool monster;       // the target: a monster, else another player
        Vec2i target;       // its tile
        Vec2i planned;      // where the first walk leads (HERE: nowhere)
        double kept;        // tiles between them after three seconds
        const char* attack; // the attacks sent meanwhile: their source, or nullptr for none
    };
    const Case cases[] = {
        { "stand: a monster out of reach is left alone", "knight", 0, true, far, HERE, 8.0, nullptr },
        { "stand: a player in arrow range is shot from here",
          "paladin",
          0,
          false,
          { HERE.x + 6, HERE.y },
          HERE,
          6.0,
          "ranged" },
        { "stand: a player out of arrow range is left alone", "paladin", 0, false, far, HERE, 8.0, nullptr },
        { "chase: a monster, to the side next to it",
          "knight",
          1,
          true,
          far,
          { far.x - 1, far.y },
          1.0,
          "melee" },
        { "chase: a player, to the side next to it",
          "knight",
          1,
          false,
          far,
          { far.x - 1, far.y },
          1.0,
          "melee" },
        { "chase with arrows: a player, into range only",
          "paladin",
          1,
          false,
          far,
          { far.x - 7, far.y },
          7.0,
          "ranged" },
        { "keep 3: a melee character never hits a monster",
          "knight",
          2,
          true,
          far,
          { far.x - 3, far.y },
          3.0,
          nullptr },
        { "keep 3: nor a player", "knight", 2, false, far, { far.x - 3, far.y }, 3.0, nullptr },
        { "keep 3 from a player met too close: steps back",
          "knight",
          2,
          false,
          { HERE.x + 1, HERE.y },
          { HERE.x - 2, HERE.y },
          3.0,
          nullptr },
        { "keep 5: arrows at a monster", "paladin", 3, true, far, { far.x - 5, far.y }, 5.0, "ranged" },
        { "keep 5: arrows at a player", "paladin", 3, false, far, { far.x - 5, far.y }, 5.0, "ranged" },
        { "keep 5: a melee character never hits a player",
          "knight",
          3,
          false,
          far,
          { far.x - 5, far.y },
          5.0,
          nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->set_grid_pos(HERE, true);
        PlayerProbe::walk_path(*player).clear();
        PlayerProbe::attack_cooldown(*player)->stop();
        be(c.cls, c.mode);
        flush_sent();
        const size_t monster_attacks = sent("monster_attack").size(), pvp_attacks = sent("pvp_attack").size();
        engine::Node* target = nullptr;
        if (c.monster) {
            Enemy* r = rat_at(c.target);
            events().enemy_targeted.emit(r); // chosen on the battle list
            target = r;
        } else {
            RemotePlayer* b = bia_at(c.target);
            ASSERT_NE(b, nullptr);
            events().pvp_player_targeted.emit(b);
            target = b;
        }
        EXPECT_EQ(goal(), c.planned) << "the first walk";
        step_frames(180);
        EXPECT_DOUBLE_EQ(Player::tile_distance(player->grid_pos, c.target), c.kept);
        std::vector<std::string> got = attacks(c.monster ? "monster_attack" : "pvp_attack");
        got.erase(got.begin(), got.begin() + long(c.monster ? monster_attacks : pvp_attacks));
        if (c.attack) {
            EXPECT_GE(got.size(), 2u) << "one a second";
            for (const std::string& source : got)
                EXPECT_EQ(source, c.attack);
        } else {
            EXPECT_TRUE(got.empty());
        }
        flush_sent();
        EXPECT_EQ(sent(c.monster ? "pvp_attack" : "monster_attack").size(),
                  c.monster ? pvp_attacks : monster_attacks)
            << "nothing else is attacked";
        PlayerProbe::set_target(*player, nullptr);
        PlayerProbe::set_pvp_target(*player, nullptr);
        target->queue_free();
        step_frames(1);
    }
}

TEST_F(PlayerCombat, KeepingFiveTilesStepsRoundTheTeleportsKeepingThreeDoesNot) {
    //        0         1
    //        012345678901234567
    enter({ "..................", //
            "..................", //
            "..................", //
            "..................", //
            "..................", //
            "..................", //
            "........T.T.......", // the best tile for 5 (8, 6) and for 3 (10, 6) are teleports
            "..................", //
            "..................", //
            ".................." });
    // The centre (13, 6): keeping 5 the best tile is (8, 6); the next best, first in the scan
    // (x outer, y inner), lies one row up. Keeping 3 the best tile is the teleport (10, 6): it
    // is chosen, and the walk, which never enters a teleport, stops beside it (a choice that
    // stepped round it would be (10, 5)).
    const Vec2i target { 13, 6 };
    player->set_grid_pos({ 3, 6 }, true);
    struct Case {
        const char* what;
        int mode;
        Vec2i planned;
    };
    const Case cases[] = {
        { "keep 5", 3, { 8, 5 } },
        { "keep 3", 2, { 9, 6 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        be("knight", c.mode);
        PlayerProbe::walk_path(*player).clear();
        RemotePlayer* b = bia_at(target);
        ASSERT_NE(b, nullptr);
        PlayerProbe::set_pvp_target(*player, b);
        EXPECT_EQ(goal(), c.planned);
        PlayerProbe::set_pvp_target(*player, nullptr);
    }
}

TEST_F(PlayerCombat, ProtectionZonesRefuseAPlayerTargetOrItsAttack) {
    enter();
    const Vec2i next_to { HERE.x + 1, HERE.y };
    struct Case {
        const char* what;
        std::vector<PzRect> zones; // set once the target is chosen
        bool kept;
        bool attacked;
    };
    const Case cases[] = {
        { "no zone", {}, true, true },
        { "the target stands in a zone: kept, never hit",
          { PzRect { next_to.x, next_to.y, 1, 1 } },
          true,
          false },
        { "the character steps into a zone: the target is dropped",
          { PzRect { HERE.x, HERE.y, 1, 1 } },
          false,
          false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events().pz_rects.clear();
        be("knight", 0);
        PlayerProbe::attack_cooldown(*player)->stop();
        flush_sent();
        const size_t before = sent("pvp_attack").size();
        RemotePlayer* b = bia_at(next_to);
        ASSERT_NE(b, nullptr);
        PlayerProbe::set_pvp_target(*player, b);
        ASSERT_EQ(PlayerProbe::target_player(*player).get(), b);
        events().pz_rects = c.zones;
        pvp_changes.clear();
        step_frames(90);
        EXPECT_EQ(PlayerProbe::target_player(*player).get() == b, c.kept);
        if (!c.kept) {
            EXPECT_EQ(pvp_changes, (std::vector<engine::Node*> { nullptr })) << "said once";
        }
        flush_sent();
        EXPECT_EQ(sent("pvp_attack").size() > before, c.attacked);
        PlayerProbe::set_pvp_target(*player, nullptr);
    }

    // Standing in a zone, a right click on a player changes nothing: a follow goes on, nothing
    // is said, no walk starts.
    events().pz_rects = { PzRect { HERE.x, HERE.y, 1, 1 } };
    RemotePlayer* b = bia_at({ HERE.x + 4, HERE.y });
    PlayerProbe::set_follow_player(*player, b);
    PlayerProbe::walk_path(*player).clear();
    pvp_changes.clear();
    click(b->grid_pos, engine::MouseButton::Right);
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty());
    EXPECT_EQ(PlayerProbe::target_player(*player).get(), nullptr);
    EXPECT_EQ(PlayerProbe::follow_player(*player).get(), b);
    EXPECT_TRUE(pvp_changes.empty());

    // A monster next to a character in a zone is not attacked and the cooldown does not start.
    Enemy* r = rat_at({ HERE.x, HERE.y + 1 });
    PlayerProbe::set_follow_player(*player, nullptr);
    PlayerProbe::set_target(*player, r);
    step_frames(30);
    EXPECT_TRUE(PlayerProbe::attack_cooldown(*player)->is_stopped());
    EXPECT_TRUE(attacks("monster_attack").empty());

    // Out of the zone the same click chooses her, and the follow ends.
    PlayerProbe::set_target(*player, nullptr);
    PlayerProbe::set_follow_player(*player, b);
    events().pz_rects.clear();
    click(b->grid_pos, engine::MouseButton::Right);
    EXPECT_EQ(PlayerProbe::target_player(*player).get(), b);
    EXPECT_EQ(PlayerProbe::follow_player(*player).get(), nullptr);
}

TEST_F(PlayerCombat, WithAMonsterAndAPlayerInReachOnlyTheMonsterIsHit) {
    enter();
    be("knight", 1);
    Enemy* r = rat_at({ HERE.x + 1, HERE.y });
    RemotePlayer* b = bia_at({ HERE.x, HERE.y + 1 });
    ASSERT_NE(b, nullptr);
    PlayerProbe::set_target(*player, r);
    PlayerProbe::set_pvp_target(*player, b);
    step_frames(150);
    EXPECT_EQ(attacks("monster_attack").size(), 3u) << "at 0, 1 and 2 s";
    EXPECT_TRUE(attacks("pvp_attack").empty());
    // Without the monster the player is hit next.
    PlayerProbe::set_target(*player, nullptr);
    step_frames(60);
    EXPECT_EQ(attacks("pvp_attack").size(), 1u);
}

TEST_F(PlayerCombat, AChaseOfAPlayerPlansOneStepAtATime) {
    enter();
    be("knight", 1);
    RemotePlayer* b = bia_at({ HERE.x + 8, HERE.y });
    ASSERT_NE(b, nullptr);
    PlayerProbe::set_pvp_target(*player, b);
    EXPECT_EQ(PlayerProbe::walk_path(*player).size(), 7u);
    step_frames(1);
    EXPECT_LE(PlayerProbe::walk_path(*player).size(), 1u) << "cut to its first step: the target moves";
    // The target walks on; the chase follows it and hits it from beside its new tile.
    const Vec2i moved { HERE.x + 8, HERE.y + 4 };
    world->move_remote_player(BIA_ID, moved.x, moved.y, "down");
    ASSERT_TRUE(frames_until([&] { return Player::tile_distance(player->grid_pos, moved) <= 1.5; }, 300));
    step_frames(2);
    EXPECT_EQ(attacks("pvp_attack"), (std::vector<std::string> { "melee" }));
}

TEST_F(PlayerCombat, APlayerTargetEndsDefeatedOrGoneAndFollowingEndsIt) {
    enter();
    be("knight", 0);
    struct Case {
        const char* what;
        std::function<void(RemotePlayer*)> end;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        { "reported at 0 HP", [](RemotePlayer* p) { p->apply_pvp_hit(0, 100); }, { "Alvo derrotado!" } },
        { "gone from the world", [this](RemotePlayer*) { world->despawn_remote_player(BIA_ID); }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemotePlayer* b = bia_at({ HERE.x + 4, HERE.y });
        ASSERT_NE(b, nullptr);
        PlayerProbe::set_pvp_target(*player, b);
        PlayerProbe::walk_path(*player) = { { HERE.x + 1, HERE.y } };
        log.clear();
        pvp_changes.clear();
        c.end(b);
        step_frames(1);
        EXPECT_EQ(PlayerProbe::target_player(*player).get(), nullptr);
        EXPECT_TRUE(PlayerProbe::walk_path(*player).empty()) << "the walk towards it ends";
        EXPECT_EQ(pvp_changes, (std::vector<engine::Node*> { nullptr }));
        EXPECT_EQ(log, c.lines);
        world->despawn_remote_player(BIA_ID);
        step_frames(1);
    }

    // Following ends the player target; attacking ends the follow.
    RemotePlayer* b = bia_at({ HERE.x + 4, HERE.y });
    PlayerProbe::set_pvp_target(*player, b);
    log.clear();
    PlayerProbe::set_follow_player(*player, b);
    EXPECT_EQ(PlayerProbe::target_player(*player).get(), nullptr);
    EXPECT_EQ(PlayerProbe::follow_player(*player).get(), b);
    EXPECT_EQ(log, (std::vector<std::string> { "Seguindo Bia." }));
    PlayerProbe::set_pvp_target(*player, b);
    EXPECT_EQ(PlayerProbe::follow_player(*player).get(), nullptr);
    EXPECT_EQ(PlayerProbe::target_player(*player).get(), b);
}
