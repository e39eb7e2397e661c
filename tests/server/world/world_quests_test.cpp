// The client's own acts that the world checks against its records: quests that leave the saved
// list (paid only when the world saw them done) and the innkeeper's rest (charged when the
// client reports the points it sold).
#include "tests/server/world/world_test_kit.hpp"

namespace worldkit {
namespace {

namespace rec = engine::rec;

server::InventoryRow potions(int64_t qty) {
    server::InventoryRow r;
    r.slot = "backpack";
    r.item_name = "Poção";
    r.quantity = qty;
    r.item_data = Record { { "name", "Poção" }, { "quantity", qty } };
    return r;
}

// Quests of three kinds and an innkeeper beside the start of the tests.
std::shared_ptr<const ServiceTables> quest_tables() {
    auto t = std::make_shared<ServiceTables>();
    vandor::NpcConfig giver =
        vandor::NpcConfig::read("quest_giver", Record { { "quests", Record::array({
                                                                        Record { { "id", "ratos" },
                                                                                 { "quest_type", "kill" },
                                                                                 { "target_type", "rato" },
                                                                                 { "kills_needed", 2 },
                                                                                 { "reward_gold", 40 },
                                                                                 { "reward_xp", 100 } },
                                                                        Record { { "id", "pocoes" },
                                                                                 { "quest_type", "gather" },
                                                                                 { "target_item", "Poção" },
                                                                                 { "gather_needed", 2 },
                                                                                 { "reward_gold", 30 } },
                                                                        Record { { "id", "farol" },
                                                                                 { "quest_type", "explore" },
                                                                                 { "target_wx", 120 },
                                                                                 { "target_wy", 40 },
                                                                                 { "target_floor", 0 },
                                                                                 { "target_radius", 2 },
                                                                                 { "reward_gold", 100 } },
                                                                    }) } });
    t->npc_types.emplace("quest_giver", std::move(giver));
    t->npc_types.emplace("innkeeper", vandor::NpcConfig::read("innkeeper", Record::object()));
    t->spots.push_back({ "innkeeper", "world_floor0", 200, 40 });
    return t;
}

class QuestCheckTest : public WorldTest {
protected:
    void SetUp() override {
        services = quest_tables();
        make_world();
    }

    Client hero_with(int64_t gold, std::vector<server::InventoryRow> rows = {},
                     Record quests = Record::object(), int x = 100) {
        auto c = character("Ana", "world_floor0", x, 41);
        c.gold = gold;
        c.hp = 100000;
        c.mp = 100000;
        c.inventory = std::move(rows);
        c.quests = std::move(quests);
        return enter(std::move(c));
    }

    // A save as the client sends it: the world's record with the client's changes.
    std::optional<server::CharacterRecord> save(const Client& c,
                                                const std::function<void(server::CharacterRecord&)>& change) {
        auto proposed = player(c).record;
        change(proposed);
        auto checked = world->check_save(c.ticket, proposed, now);
        run_posted();
        return checked;
    }
    std::optional<server::CharacterRecord> save_quests(const Client& c, Record quests,
                                                       int64_t gold_added = 0) {
        return save(c, [&](server::CharacterRecord& r) {
            r.quests = std::move(quests);
            r.gold += gold_added;
        });
    }

    void kill_rat(const Client& c, int x, int y) {
        Monster& m = spawn("rato", x, y);
        for (int i = 0; i < 4 && m.alive; ++i) {
            send(c, hit_monster(m, 1000)); // 8 a blow against 30 points
            run(1.0);
        }
        ASSERT_FALSE(m.alive);
    }

    static Record listed(const char* id, int64_t progress = 0) {
        return Record { { id, Record { { "id", id }, { "progress", progress }, { "kills", progress } } } };
    }
};

TEST_F(QuestCheckTest, AKillQuestIsPaidOnlyForTheKillsTheWorldCredited) {
    auto ana = hero_with(0);
    ASSERT_TRUE(save_quests(ana, listed("ratos")));
    kill_rat(ana, 101, 41);
    const int64_t after_kill = player(ana).record.gold; // the rat's own gold
    // One kill of two: the quest left the list unfinished; the save's reward is not taken.
    auto checked = save_quests(ana, Record::object(), 40);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->gold, after_kill);
    EXPECT_EQ(checked->xp, 20); // the rat's alone
    EXPECT_EQ(player(ana).record.gold, after_kill);
    EXPECT_TRUE(ana->last("gold_correction"));

    // Taken again and done with two credited kills: paid the table's reward, not the save's.
    ASSERT_TRUE(save_quests(ana, listed("ratos")));
    kill_rat(ana, 101, 42);
    kill_rat(ana, 99, 41);
    const int64_t before = player(ana).record.gold, xp_before = player(ana).record.xp;
    ana->got.clear();
    checked = save_quests(ana, Record::object(), 40);
    EXPECT_EQ(checked->gold, before + 40);
    EXPECT_EQ(checked->xp, xp_before + 100);
    EXPECT_FALSE(ana->last("gold_correction")); // the client's gold was right
}

TEST_F(QuestCheckTest, AClaimedKillCountIsCutToTheWorldsAndKeptAcrossEntries) {
    auto ana = hero_with(0);
    kill_rat(ana, 101, 41); // before the quest was ever saved
    ASSERT_TRUE(save(ana, [](auto&) {}));
    // First seen with 2 of 2 claimed and no kill since the save before: it counts 0.
    auto checked = save_quests(ana, listed("ratos", 2));
    EXPECT_EQ(rec::i(checked->quests["ratos"], "progress"), 0);
    EXPECT_EQ(rec::i(checked->quests["ratos"], "kills"), 0);
    kill_rat(ana, 101, 42);
    checked = save_quests(ana, listed("ratos", 1));
    EXPECT_EQ(rec::i(checked->quests["ratos"], "progress"), 1);

    // The next entry follows the stored count: one more kill finishes it.
    const auto stored = player(ana).record;
    world->leave(ana.ticket, now);
    auto again = enter(stored);
    kill_rat(again, 101, 43);
    const int64_t before = player(again).record.gold;
    EXPECT_EQ(save_quests(again, Record::object(), 40)->gold, before + 40);
}

TEST_F(QuestCheckTest, AGatherQuestTakesTheItemsTheLedgerHolds) {
    struct Case {
        int64_t held;
        bool paid;
    };
    for (const Case k : { Case { 3, true }, Case { 1, false } }) {
        SCOPED_TRACE(k.held);
        make_world();
        auto ana = hero_with(0, { potions(k.held) });
        ASSERT_TRUE(save_quests(ana, listed("pocoes")));
        // The client took two potions for the quest and added its reward.
        auto checked = save(ana, [&](server::CharacterRecord& r) {
            r.quests = Record::object();
            r.gold += 30;
            r.inventory = { potions(std::max<int64_t>(0, k.held - 2)) };
            if (k.held <= 2) r.inventory.clear();
        });
        ASSERT_TRUE(checked);
        EXPECT_EQ(checked->gold, k.paid ? 30 : 0);
        EXPECT_EQ(Ledger::carried(player(ana).record, "Poção"), k.paid ? k.held - 2 : k.held);
    }
}

TEST_F(QuestCheckTest, AnExploreQuestNeedsTheCharacterToHaveStoodInThePlace) {
    auto ana = hero_with(0, {}, Record::object(), 115);
    ASSERT_TRUE(save_quests(ana, listed("farol")));
    EXPECT_EQ(save_quests(ana, Record::object(), 100)->gold, 0); // never there

    ASSERT_TRUE(save_quests(ana, listed("farol")));
    for (int i = 0; i < 4; ++i) { // 115 -> 119: within 2 tiles of (120, 40)
        move(ana, "east", i + 1);
        wait(0.3);
    }
    for (int i = 0; i < 4; ++i) { // and away again before the save
        move(ana, "west", i + 5);
        wait(0.3);
    }
    ASSERT_EQ(player(ana).x, 115);
    EXPECT_EQ(save_quests(ana, Record::object(), 100)->gold, 100);
}

TEST_F(QuestCheckTest, AQuestOutsideTheTableIsNeverPaid) {
    auto ana = hero_with(0);
    ASSERT_TRUE(save_quests(ana, listed("inventada")));
    auto checked = save_quests(ana, Record::object(), 5000);
    EXPECT_EQ(checked->gold, 0);
    EXPECT_TRUE(ana->last("gold_correction"));
}

TEST_F(QuestCheckTest, TheInnkeepersRestIsChargedWhenTheClientReportsThePointsItSold) {
    auto report_full = [&](const Client& c) {
        const Player& p = player(c);
        send(c, Record { { "type", "player_hp_update" },
                         { "hp", p.max_hp },
                         { "max_hp", p.max_hp },
                         { "mp", p.max_mp },
                         { "max_mp", p.max_mp } });
    };
    // Hurt beside the innkeeper: filled and charged at once; the save that follows agrees.
    auto ana = hero_with(50, {}, Record::object(), 200);
    player(ana).hp = 10;
    report_full(ana);
    EXPECT_EQ(player(ana).hp, player(ana).max_hp);
    EXPECT_EQ(player(ana).record.gold, 40);
    EXPECT_FALSE(ana->last("hp_correction"));
    ana->got.clear();
    EXPECT_EQ(save(ana, [](auto& r) { r.gold = 40; })->gold, 40);
    EXPECT_FALSE(ana->last("gold_correction"));

    // Already full: sold too, charged when the save shows the price paid, once.
    report_full(ana);
    EXPECT_EQ(player(ana).record.gold, 40);
    EXPECT_EQ(save(ana, [](auto& r) { r.gold = 30; })->gold, 30);
    EXPECT_FALSE(ana->last("gold_correction"));
    EXPECT_EQ(save(ana, [](auto& r) { r.gold = 20; })->gold, 30); // no rest reported since
    EXPECT_TRUE(ana->last("gold_correction"));

    // A report at full points that was no rest (the save keeps its gold) costs nothing.
    report_full(ana);
    EXPECT_EQ(save(ana, [](auto&) {})->gold, 30);
}

TEST_F(QuestCheckTest, NoRestAwayFromTheInnkeeperOrWithoutItsPrice) {
    struct Case {
        int x;
        int64_t gold;
    };
    for (const Case k : { Case { 100, 50 }, Case { 200, 9 } }) {
        SCOPED_TRACE(k.x);
        make_world();
        auto ana = hero_with(k.gold, {}, Record::object(), k.x);
        player(ana).hp = 10;
        const Player& p = player(ana);
        send(ana, Record { { "type", "player_hp_update" }, { "hp", p.max_hp }, { "mp", p.max_mp } });
        EXPECT_EQ(player(ana).hp, 10);
        EXPECT_EQ(player(ana).record.gold, k.gold);
        EXPECT_TRUE(ana->last("hp_correction")); // the client is put right
    }
}

TEST_F(WorldTest, TheTimeInTheWorldAddsUpOverSessionsAndNoSaveSetsIt) {
    auto c = character("Ana", "world_floor0", 100, 40);
    c.played_seconds = 7000;
    auto ana = enter(c);
    wait(150);
    auto proposed = player(ana).record;
    proposed.played_seconds = 0; // a save does not carry it
    auto checked = world->check_save(ana.ticket, proposed, now);
    EXPECT_EQ(checked->played_seconds, 7150);
    EXPECT_TRUE(Market::new_trader(player(ana), now)); // level 1 and under two hours
    wait(50);
    EXPECT_FALSE(Market::new_trader(player(ana), now));
    EXPECT_EQ(world->check_save(ana.ticket, player(ana).record, now)->played_seconds, 7200);
}

} // namespace
} // namespace worldkit
