// Character saving with the server played by the test: what char_save carries and in which
// order, when the controller saves (the 30 s timer, a second after the last inventory change,
// a level-up) and when it cannot.
#include "game_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"

using vandor::PlayerProbe;

namespace game_test {
namespace {

using vandor::Game;

// Drives the game controller's character save and reads back the char_save messages it sent. The
// first test sets up a player by hand, compares the message as text and feeds its inventory rows
// into a second entry; the second counts saves as time passes and events fire; the third goes
// through two refusals. Sent messages accumulate, so forget_sent() comes before a step whose saves
// are counted from zero.
class GameSaving : public GameFixture {};

// Walks with an explicit iterator because the key is read from the iterator; the result keeps the
// record's own order, which the key check relies on.
std::vector<std::string> keys_of(const Record& r) {
    std::vector<std::string> out;
    for (auto it = r.begin(); it != r.end(); ++it)
        out.push_back(it.key());
    return out;
}

TEST_F(GameSaving, CharSaveCarriesTheCharacterInItsFixedKeyOrder) {
    Game* g = enter_and_settle(fixed_entry());
    vandor::Player* p = player();
    ASSERT_NE(p, nullptr);
    p->player_level = 4;
    p->player_xp = 120;
    p->player_hp = 50;
    p->player_max_hp = 130;
    p->player_mp = 20;
    p->player_gold = 999;
    p->set_grid_pos({ 20, 21 }, true);
    p->weapon_skill = 11;
    p->magic_skill = 7;
    vandor::events().attack_mode = 2;
    const Record potion { { "name", "Poção de Vida" }, { "type", "consumable" }, { "quantity", 3 } };
    const Record sword { { "name", "Espada Curta" }, { "type", "weapon" } };
    // The empty record is a vacant slot: it gets no row, and the sword after it keeps slot_index
    // 2. The sword has no quantity, so its row says 1.
    p->backpack = Record::array({ potion, Record::object(), sword });
    // The weapon's row says quantity 1 although the item itself says 5; the 5 survives in
    // item_data only.
    p->equipment =
        Record { { "weapon", { { "name", "Espada Longa" }, { "type", "weapon" }, { "quantity", 5 } } },
                 { "shield", Record::object() } };
    p->hotbar = Record::array();
    p->hotbar.push_back({ { "type", "spell" }, { "spell_key", "golpe_giratorio" } });
    p->hotbar.push_back(Record::object());
    p->hotbar.push_back({ { "type", "item" }, { "item", potion } });
    // The chests are flattened into one list, with the map's name in each entry; the last one has
    // no y and is saved with y 0.
    vandor::events().opened_chests =
        Record::parse(R"({"mapa_vandor":[{"x":3,"y":4},{"x":5,"y":6}],"mapa_sul":[{"x":1}]})");
    PlayerProbe::on_quest_offered(
        *p, Record::parse(R"({"id":"ratos","quest_type":"kill","target_type":"rat","kills_needed":8})"));
    for (int i = 0; i < 3; ++i)
        PlayerProbe::on_quest_kill(*p, "rat");

    forget_sent();
    ASSERT_TRUE(vandor::GameProbe::save_to_server(*g));
    auto saves = sent("char_save");
    ASSERT_EQ(saves.size(), 1u);
    const Record& s = saves[0];
    EXPECT_EQ(keys_of(s), (std::vector<std::string> { "type", "level", "xp", "hp", "mp", "gold", "map_id",
                                                      "pos_x", "pos_y", "attack_mode", "weapon_skill",
                                                      "shielding_skill", "magic_skill", "distance_skill",
                                                      "inventory", "opened_chests", "quests" }));
    // Compared as JSON text, so the key order inside the nested rows counts as well as the values.
    EXPECT_EQ(engine::to_json(s), engine::to_json(Record::parse(
                                      R"({"type":"char_save","level":4,"xp":120,"hp":50,"mp":20,"gold":999,
        "map_id":"mapa_vandor","pos_x":20,"pos_y":21,"attack_mode":2,"weapon_skill":11,"shielding_skill":0,
        "magic_skill":7,"distance_skill":0,"inventory":[
        {"slot":"backpack","slot_index":0,"item_name":"Poção de Vida","quantity":3,
         "item_data":{"name":"Poção de Vida","type":"consumable","quantity":3}},
        {"slot":"backpack","slot_index":2,"item_name":"Espada Curta","quantity":1,
         "item_data":{"name":"Espada Curta","type":"weapon"}},
        {"slot":"weapon","slot_index":0,"item_name":"Espada Longa","quantity":1,
         "item_data":{"name":"Espada Longa","type":"weapon","quantity":5}},
        {"slot":"hotbar","slot_index":0,"item_name":"golpe_giratorio","quantity":1,
         "item_data":{"type":"spell","spell_key":"golpe_giratorio"}},
        {"slot":"hotbar","slot_index":2,"item_name":"Poção de Vida","quantity":1,
         "item_data":{"type":"item","item":{"name":"Poção de Vida","type":"consumable","quantity":3}}}],
        "opened_chests":[{"map_id":"mapa_vandor","x":3,"y":4},{"map_id":"mapa_vandor","x":5,"y":6},
                         {"map_id":"mapa_sul","x":1,"y":0}],
        "quests":{"ratos":{"id":"ratos","quest_type":"kill","target_type":"rat","kills_needed":8,
                           "progress":3,"kills":3}}})")));

    // A dead character is saved with full hit points.
    p->is_dead = true;
    forget_sent();
    ASSERT_TRUE(vandor::GameProbe::save_to_server(*g));
    // player_hp is still 50 here, so the 130 comes from player_max_hp.
    EXPECT_EQ(rec::i(sent("char_save").at(0), "hp"), 130);

    // Read back by the next entry, the rows rebuild the arrangement, the backpack closed up.
    Record next = fixed_entry();
    // saves is a copy taken before the second save, so these are the rows of the first one.
    next["inventory"] = rec::list(saves[0], "inventory");
    enter_and_settle(next);
    ASSERT_NE(player(), nullptr);
    // Rows 0 and 2 come back as entries 0 and 1, whereas the hotbar below keeps its gap at index
    // 1.
    EXPECT_EQ(player()->backpack, Record::array({ potion, sword }));
    EXPECT_EQ(rec::s(player()->equipment["weapon"], "name"), "Espada Longa");
    EXPECT_EQ(rec::s(player()->hotbar[0], "spell_key"), "golpe_giratorio");
    EXPECT_TRUE(player()->hotbar[1].empty());
    EXPECT_EQ(rec::s(rec::obj(player()->hotbar[2], "item"), "name"), "Poção de Vida");
}

TEST_F(GameSaving, TheTimerTheDebounceAndALevelUpEachSendOneSave) {
    Game* g = enter_and_settle(fixed_entry());
    // The 30 s timer started with the controller.
    const double since_start = double(tree->frame()) / 60.0;
    forget_sent();
    // Entering has already used part of the 30 s: if it took 2 s, 27.5 s more are run here, which
    // stops half a second short of the timer.
    run_seconds(29.5 - since_start);
    EXPECT_EQ(sent_count("char_save"), 0);
    run_seconds(1.0);
    EXPECT_EQ(sent_count("char_save"), 1);

    // Three changes 0.4 s apart: one save, a second after the third.
    forget_sent();
    // The changes fall at 0, 0.4 and 0.8 s and the loop ends at 1.2 s. If a change did not restart
    // the wait, the first one's save would go out at 1.0 s and the check for 0 would fail.
    for (int i = 0; i < 3; ++i) {
        vandor::events().inventory_updated.emit();
        run_seconds(0.4);
    }
    run_seconds(0.5); // 0.9 s after the third
    EXPECT_EQ(sent_count("char_save"), 0);
    run_seconds(0.2);
    EXPECT_EQ(sent_count("char_save"), 1);

    // While the game stands still the pending save waits too.
    forget_sent();
    vandor::events().inventory_updated.emit();
    // At scale 0 two seconds of frames use up none of the wait; the change is kept, and its save
    // follows once time runs again.
    tree->set_time_scale(0);
    run_seconds(2.0);
    EXPECT_EQ(sent_count("char_save"), 0);
    tree->set_time_scale(1);
    run_seconds(1.1);
    EXPECT_EQ(sent_count("char_save"), 1);

    // No change is saved while no world is ready.
    forget_sent();
    vandor::GameProbe::world_ready(*g) = false;
    vandor::events().inventory_updated.emit();
    run_seconds(1.5);
    EXPECT_EQ(sent_count("char_save"), 0);
    vandor::GameProbe::world_ready(*g) = true;

    // A level-up saves at once.
    vandor::events().player_level_up.emit(5);
    // No frame has run since the signal, so the save is sent from within its emit. The count
    // reaches 2 below because nothing is forgotten in between.
    EXPECT_EQ(sent_count("char_save"), 1);
    vandor::events().save_requested.emit();
    EXPECT_EQ(sent_count("char_save"), 2);
}

TEST_F(GameSaving, NoSaveWithoutAPlayerOrAnOpenConnection) {
    Game* g = enter(fixed_entry());
    engine::log::Capture log;
    EXPECT_FALSE(vandor::GameProbe::save_to_server(*g));
    EXPECT_TRUE(log.contains("Game._save_to_server: player não encontrado, save ignorado"));
    vandor::GameProbe::auto_save(*g); // no world: nothing, not even the warning
    EXPECT_EQ(log.count("player não encontrado"), 1);

    // From here on there is a player, so the refusal below is due to the connection alone.
    ASSERT_TRUE(run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }));
    vandor::net().disconnect_from_server();
    // No frames are run by hand here, so the lambda updates the net service itself until the
    // closing has gone through.
    ASSERT_TRUE(wall_wait([] {
        vandor::net().update(0);
        return !vandor::net().is_connected_to_server();
    }));
    EXPECT_FALSE(vandor::GameProbe::save_to_server(*g));
    EXPECT_TRUE(log.contains("Game._save_to_server: WebSocket fechado, save ignorado"));
}

} // namespace
} // namespace game_test
