/*
 * Checks the life of a character over WebSocket connections: creation, selection, saving,
 * deselecting and survival of a restart. Most tests create a character, which puts it in the
 * world, send a save, and select the character again to read the stored result from a new
 * world_enter. Between them they fix which fields a save may change (position, map, attack mode,
 * places of items, quests) and which stay with the server (gold, points, level, skills, opened
 * chests). Where a test needs items, it deselects the character, writes rows straight into the
 * database with insert_rows, and selects it again so that they are loaded.
 */
#include "server_test_base.hpp"

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;

// Reads on until world_enter or an error arrives and drops whatever comes in between. The result
// is empty if recv returns nothing; the 5 seconds apply to each message, not to the whole call. An
// unread world_enter or error from an earlier request would be taken for this answer, so callers
// have to read those first.
std::optional<Record> select(WsTestClient& c, int64_t id) {
    c.send(Record { { "type", "char_select" }, { "character_id", id } });
    for (;;) {
        auto m = c.recv(5s);
        if (!m || (*m)["type"] == "world_enter" || (*m)["type"] == "error") return m;
    }
}

// Takes the record by value because it sets the type itself. Like select, it drops other messages
// until save_ack or an error comes, and returns an empty result if recv gives nothing.
std::optional<Record> save(WsTestClient& c, Record msg) {
    msg["type"] = "char_save";
    c.send(msg);
    for (;;) {
        auto m = c.recv(5s);
        if (!m || (*m)["type"] == "save_ack" || (*m)["type"] == "error") return m;
    }
}

TEST_F(ServerTest, CreateEntersTheWorldWithTheClassBaseValues) {
    auto c = account("alice");
    // The spaces around the name have to go while the one inside stays: the list and world_enter
    // both show "Ana Clara".
    c->send(Record { { "type", "char_create" }, { "name", "  Ana Clara " }, { "class", "knight" } });
    auto list = c->recv();
    ASSERT_TRUE(list);
    ASSERT_EQ((*list)["type"], "char_list");
    ASSERT_EQ((*list)["characters"].size(), 1u);
    const Record summary = (*list)["characters"][0];
    EXPECT_EQ(summary["name"], "Ana Clara");
    EXPECT_EQ(summary["class"], "knight");
    EXPECT_EQ(summary["level"], 1);

    // Creation is answered by two messages, the updated list and then world_enter, with no
    // char_select in between. The id in the second has to match the summary in the first.
    auto we = c->recv();
    ASSERT_TRUE(we);
    ASSERT_EQ((*we)["type"], "world_enter");
    EXPECT_EQ((*we)["your_id"], summary["id"]);
    EXPECT_EQ((*we)["name"], "Ana Clara");
    EXPECT_EQ((*we)["max_hp"], 150);
    EXPECT_EQ((*we)["hp"], 150);
    EXPECT_EQ((*we)["max_mp"], 30);
    EXPECT_EQ((*we)["mp"], 30);
    EXPECT_EQ((*we)["gold"], 100); // the first purse
    EXPECT_EQ((*we)["map_id"], "mapa_vandor");
    EXPECT_EQ((*we)["pos"], (Record { { "x", 15 }, { "y", 18 } }));
    // The world coordinates are 0 on this starting map, whose position is given in pos. On
    // world_floor0, in the save test below, they carry the saved position instead.
    EXPECT_EQ((*we)["world_x"], 0);
    EXPECT_EQ((*we)["world_y"], 0);
    EXPECT_EQ((*we)["inventory"], Record::array());
    EXPECT_EQ((*we)["capacity"], 400);
}

TEST_F(ServerTest, CharacterCreationRules) {
    auto alice = account("alice");
    ASSERT_EQ((*testkit::create_character(*alice, "Ana", "knight"))["type"], "world_enter");
    auto bob = account("bob");
    struct Case {
        std::string name, cls, code;
    };
    // All rows run on one connection, so each refusal has to leave bob's session able to try
    // again. Alice's character holds the name that the first two rows ask for.
    const Case cases[] = {
        { "ana", "knight", "name_taken" }, // unique across accounts, case-blind
        { " Ana ", "sorcerer", "name_taken" },
        { "", "knight", "invalid_name" },
        { "   ", "knight", "invalid_name" },
        { std::string(33, 'b'), "knight", "invalid_name" },
        { "Bo[b]", "knight", "invalid_name" },
        { "Bob", "dragon", "invalid_class" },
        { "Bob", "", "invalid_class" },
        { "Bob", "Bad Key", "invalid_class" }, // skipped by the class table
    };
    for (const auto& k : cases) {
        auto r = testkit::create_character(*bob, k.name, k.cls);
        ASSERT_TRUE(r) << k.name;
        EXPECT_EQ((*r)["type"], "error") << k.name;
        EXPECT_EQ((*r)["code"], k.code) << k.name;
        EXPECT_FALSE(engine::rec::s(*r, "message").empty());
    }
    // With the 33-character row above this pins the limit: 32 is accepted, 33 is refused. The 90
    // points, against a knight's 150, show that the chosen class was applied.
    auto ok = testkit::create_character(*bob, std::string(32, 'b'), "sorcerer");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["type"], "world_enter");
    EXPECT_EQ((*ok)["max_hp"], 90);
}

TEST(ServerCharacters, AnAccountHoldsAtMostTheConfiguredNumber) {
    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
    // Set before start, and kept small so that the third creation already passes the limit.
    fx.options().max_characters_per_account = 2;
    ASSERT_TRUE(fx.start());
    WsTestClient c;
    ASSERT_TRUE(c.connect(fx.url()));
    ASSERT_TRUE(testkit::register_account(c, "alice", "segredo1").ok);
    // Neither this character nor the next is deselected before another is created, so creating
    // from inside the world has to work too.
    EXPECT_EQ((*testkit::create_character(c, "Um", "knight"))["type"], "world_enter");
    EXPECT_EQ((*testkit::create_character(c, "Dois", "knight"))["type"], "world_enter");
    auto third = testkit::create_character(c, "Tres", "knight");
    EXPECT_EQ((*third)["code"], "char_limit");
}

TEST_F(ServerTest, MessagesBeforeLoginAreRefused) {
    auto c = connect();
    for (const char* type : { "char_list", "char_create", "char_select", "char_save", "char_deselect" }) {
        // One message carries the fields of all five types, so a refusal cannot be put down to a
        // missing field. Reading with recv also requires the error to be the very next message
        // each time.
        c->send(Record { { "type", type }, { "character_id", 1 }, { "name", "X" }, { "class", "knight" } });
        auto r = c->recv();
        ASSERT_TRUE(r) << type;
        EXPECT_EQ((*r)["type"], "error") << type;
        EXPECT_EQ((*r)["code"], "not_logged_in") << type;
    }
}

TEST_F(ServerTest, AnotherAccountsCharacterCannotBeSelected) {
    auto alice = account("alice");
    auto we = testkit::create_character(*alice, "Ana", "knight");
    const int64_t ana = (*we)["your_id"];

    auto bob = account("bob");
    // The first id is real but belongs to alice. Half a unit more must not be cut down to it: if
    // the id is 1, then 1.5 must not select character 1. Text, null, negative and unknown ids get
    // the same code, so the answer does not tell which characters exist.
    for (const Record& id : { Record(ana), Record(static_cast<double>(ana) + 0.5), Record(-1), Record(999999),
                              Record("1"), Record(nullptr) }) {
        bob->send(Record { { "type", "char_select" }, { "character_id", id } });
        auto r = bob->recv();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["type"], "error") << id.dump();
        EXPECT_EQ((*r)["code"], "char_not_found") << id.dump();
    }
    // Without a character of its own, bob's save reaches nobody.
    auto s = save(*bob, Record { { "gold", 999 } });
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)["code"], "not_in_game");

    alice->send(Record { { "type", "char_deselect" } });
    // The list that answers the deselect is read here; the select below then loads the character
    // from what is stored.
    ASSERT_TRUE(alice->recv_type("char_list"));
    auto again = select(*alice, ana);
    EXPECT_EQ((*again)["gold"], 100);
}

TEST_F(ServerTest, ASaveIsReadBackByTheNextWorldEnter) {
    auto c = account("alice");
    auto we = testkit::create_character(*c, "Ana", "knight");
    const int64_t id = (*we)["your_id"];

    // The arrangement the save will ask for. It is later compared as a whole with what world_enter
    // returns, so the order of the entries, the nested item_data and fractions such as 12.5 all
    // have to survive.
    Record inventory = Record::array({
        { { "slot", "backpack" },
          { "slot_index", 0 },
          { "item_name", "Poção de Vida" },
          { "quantity", 3 },
          { "item_data", { { "name", "Poção de Vida" }, { "quantity", 3 }, { "type", "potion" } } } },
        { { "slot", "backpack" },
          { "slot_index", 2 },
          { "item_name", "Espada Longa" },
          { "quantity", 1 },
          { "item_data", { { "name", "Espada Longa" }, { "damage", 12.5 } } } },
        { { "slot", "shield" },
          { "slot_index", 0 },
          { "item_name", "Escudo" },
          { "quantity", 1 },
          { "item_data", { { "name", "Escudo" }, { "armor", 4 } } } },
        { { "slot", "hotbar" },
          { "slot_index", 3 },
          { "item_name", "cura_vital" },
          { "quantity", 1 },
          { "item_data", { { "type", "spell" }, { "spell_key", "cura_vital" } } } },
    });
    // The items are the server's (the ledger's): they are put in the database, and the save
    // rearranges them (new places, a shield worn, a spell on the hotbar).
    c->send(Record { { "type", "char_deselect" } });
    ASSERT_TRUE(c->recv_type("char_list"));
    // The places differ from those in the save: the sword moves from 0 to 2, the potions from 1 to
    // 0, and the shield from backpack place 2 to the shield slot. The spell has no row here, as it
    // is not an item. The character is out of the world during the insert, so the select that
    // follows is what loads the rows.
    insert_rows(fx.db_path(), id,
                Record::array({ { { "item_name", "Espada Longa" }, { "slot_index", 0 } },
                                { { "item_name", "Poção de Vida" }, { "slot_index", 1 }, { "quantity", 3 } },
                                { { "item_name", "Escudo" }, { "slot_index", 2 } } }));
    ASSERT_TRUE(select(*c, id));
    const Record quests =
        Record::parse(R"({"caca_aos_ratos":{"kills":3,"needed":10},"ruinas":{"done":false}})");
    // The character has opened no chest, so all three entries are claims that the server has to
    // leave out.
    Record chests = Record::array({ { { "map_id", "mapa_vandor" }, { "x", 20 }, { "y", 21 } },
                                    { { "map_id", "world_floor0" }, { "x", 300 }, { "y", 240 } },
                                    { { "map_id", "mapa_vandor" }, { "x", 5 }, { "y", 6 } } });
    // The values differ from a new character's, for example level 4 against 1 and gold 98765
    // against 100, so reading them back shows which fields were taken and which were ignored.
    Record msg { { "level", 4 },
                 { "xp", 1234 },
                 { "hp", 170 },
                 { "mp", 35 },
                 { "gold", 98765 },
                 { "map_id", "world_floor0" },
                 { "pos_x", 280 },
                 { "pos_y", 251 },
                 { "attack_mode", 2 },
                 { "weapon_skill", 11 },
                 { "shielding_skill", 22 },
                 { "magic_skill", 33 },
                 { "distance_skill", 44 },
                 { "inventory", inventory },
                 { "opened_chests", chests },
                 { "quests", quests } };
    auto ack = save(*c, msg);
    ASSERT_TRUE(ack);
    // The save is acknowledged although many of its fields are not applied; an ack does not mean
    // that every value was stored.
    ASSERT_EQ((*ack)["type"], "save_ack");

    c->send(Record { { "type", "char_deselect" } });
    auto list = c->recv_type("char_list");
    ASSERT_TRUE(list);
    // The list has to agree with world_enter: the level 4 from the save must not show up here
    // either.
    EXPECT_EQ((*list)["characters"][0]["level"], 1);

    auto back = select(*c, id);
    ASSERT_TRUE(back);
    ASSERT_EQ((*back)["type"], "world_enter");
    // Points, experience and skills are the world's (its hits, heals, kills and training), not
    // the save's: the new character's level, full points and untrained skills come back.
    EXPECT_EQ((*back)["level"], 1);
    EXPECT_EQ((*back)["xp"], 0);
    EXPECT_EQ((*back)["max_hp"], 150);
    EXPECT_EQ((*back)["hp"], 150);
    EXPECT_EQ((*back)["max_mp"], 30);
    EXPECT_EQ((*back)["mp"], 30);
    EXPECT_EQ((*back)["gold"], 100); // gold is the ledger's: a save never sets it
    EXPECT_EQ((*back)["attack_mode"], 2);
    EXPECT_EQ((*back)["weapon_skill"], 0);
    EXPECT_EQ((*back)["shielding_skill"], 0);
    EXPECT_EQ((*back)["magic_skill"], 0);
    EXPECT_EQ((*back)["distance_skill"], 0);
    EXPECT_EQ((*back)["map_id"], "world_floor0");
    // On this map the saved pos_x and pos_y come back as the world coordinates.
    EXPECT_EQ((*back)["world_x"], 280);
    EXPECT_EQ((*back)["world_y"], 251);
    EXPECT_EQ((*back)["floor"], 0);
    EXPECT_EQ((*back)["inventory"], inventory);
    // The opened chests are the world's: only the chests it gave, whatever a save lists.
    EXPECT_EQ((*back)["opened_chests"], Record::array());
    EXPECT_EQ((*back)["quests"], quests);
    EXPECT_EQ((*back)["capacity"], 400); // of level 1

    // A later save replaces the rows rather than adding to them; one that would drop the
    // items keeps the ledger's rows.
    Record moved = Record::array({ inventory[2], inventory[0], inventory[1] });
    // This save names only three of the four entries, in a new order. The spell is gone
    // afterwards, since no item row stands behind it.
    ASSERT_EQ((*save(*c, Record { { "inventory", moved }, { "opened_chests", Record::array() } }))["type"],
              "save_ack");
    // Leaving out items does not remove them: the empty list is acknowledged, yet the next select
    // still returns the three items as the previous save placed them.
    ASSERT_EQ((*save(*c, Record { { "inventory", Record::array() } }))["type"], "save_ack");
    c->send(Record { { "type", "char_deselect" } });
    ASSERT_TRUE(c->recv_type("char_list"));
    auto emptied = select(*c, id);
    EXPECT_EQ((*emptied)["inventory"], moved);
    EXPECT_EQ((*emptied)["opened_chests"], Record::array());
    EXPECT_EQ((*emptied)["gold"], 100);
    EXPECT_EQ((*emptied)["quests"], quests); // a save without quests keeps them
}

TEST_F(ServerTest, ASaveChangesOnlyTheSessionsOwnCharacter) {
    auto alice = account("alice");
    const int64_t ana = (*testkit::create_character(*alice, "Ana", "knight"))["your_id"];
    // Creating a second character makes it the active one, so alice has two characters that the
    // save below could wrongly reach, one in the world and one outside it.
    const int64_t bia = (*testkit::create_character(*alice, "Bia", "knight"))["your_id"]; // now playing Bia
    auto bob = account("bob");
    const int64_t bruno = (*testkit::create_character(*bob, "Bruno", "knight"))["your_id"];

    // Ids in the message are not the server's to trust.
    auto ack = save(
        *bob, Record { { "attack_mode", 3 }, { "character_id", ana }, { "your_id", ana }, { "id", ana } });
    ASSERT_EQ((*ack)["type"], "save_ack");

    // 1 is the mode a character has before any save sets it. Both of alice's characters keep it,
    // and the 3 lands on bob's own although the message names another id three times.
    EXPECT_EQ((*select(*alice, ana))["attack_mode"], 1);
    EXPECT_EQ((*select(*alice, bia))["attack_mode"], 1);
    EXPECT_EQ((*select(*bob, bruno))["attack_mode"], 3);
}

TEST_F(ServerTest, ABadSaveIsClampedNotRejected) {
    auto c = account("alice");
    const int64_t id = (*testkit::create_character(*c, "Ana", "knight"))["your_id"];
    // Each field is wrong in its own way: negative, far too large, a number sent as text, a path
    // in place of a map name, and inventory entries that are not objects. The save as a whole
    // still has to be acknowledged.
    auto ack = save(*c, Record { { "gold", -50 },
                                 { "hp", 1e12 },
                                 { "level", "99" },
                                 { "pos_x", 1e9 },
                                 { "map_id", "../secret" },
                                 { "inventory", Record::array({ 1, "x", nullptr }) } });
    ASSERT_EQ((*ack)["type"], "save_ack");
    auto back = select(*c, id);
    EXPECT_EQ((*back)["gold"], 100);
    EXPECT_EQ((*back)["hp"], 150);
    EXPECT_EQ((*back)["level"], 1);
    // The position is cut to an upper bound, 1e9 becoming 65535, whereas the unusable map name is
    // dropped and the character stays on the map it was on.
    EXPECT_EQ((*back)["pos"]["x"], 65535);
    EXPECT_EQ((*back)["map_id"], "mapa_vandor");
    EXPECT_EQ((*back)["inventory"], Record::array());
}

TEST_F(ServerTest, DeselectAnswersTheListAndEndsSaving) {
    auto c = account("alice");
    testkit::create_character(*c, "Ana", "knight");
    c->send(Record { { "type", "char_deselect" } });
    auto list = c->recv_type("char_list");
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)["characters"].size(), 1u);
    // The account is still logged in, so the code is not_in_game and not the not_logged_in that a
    // connection without a login gets.
    auto s = save(*c, Record { { "gold", 5 } });
    EXPECT_EQ((*s)["code"], "not_in_game");
}

TEST_F(ServerTest, InGameSelectSwitchesCharacters) {
    auto c = account("alice");
    const int64_t ana = (*testkit::create_character(*c, "Ana", "knight"))["your_id"];
    const int64_t bia = (*testkit::create_character(*c, "Bia", "sorcerer"))["your_id"];
    // The three modes in play differ: 0 for this character, 2 for the other, and 1 for one that
    // was never saved. A save that reached the wrong character would therefore show.
    ASSERT_EQ((*save(*c, Record { { "attack_mode", 0 } }))["type"], "save_ack"); // Bia
    auto we = select(*c, ana);
    EXPECT_EQ((*we)["name"], "Ana");
    ASSERT_EQ((*save(*c, Record { { "attack_mode", 2 } }))["type"], "save_ack"); // Ana
    // Read after the other character was saved, so this 0 also shows that the later save did not
    // spill over.
    EXPECT_EQ((*select(*c, bia))["attack_mode"], 0);
    EXPECT_EQ((*select(*c, ana))["attack_mode"], 2);
}

TEST_F(ServerTest, ARestartKeepsAccountsAndCharacters) {
    // Declared outside the block because the id is needed after the restart, while the client
    // inside is destroyed before it.
    int64_t id = 0;
    {
        auto c = account("alice");
        id = (*testkit::create_character(*c, "Ana", "knight"))["your_id"];
        Record inv = Record::array({ { { "slot", "backpack" },
                                       { "slot_index", 0 },
                                       { "item_name", "Maçã" },
                                       { "quantity", 7 },
                                       { "item_data", { { "name", "Maçã" } } } } });
        c->send(Record { { "type", "char_deselect" } });
        ASSERT_TRUE(c->recv_type("char_list"));
        insert_rows(fx.db_path(), id, inv); // items are the server's to give
        ASSERT_TRUE(select(*c, id));
        // Place 4 differs from the inserted 0, so finding it after the restart proves that the
        // save itself reached the database, not just the inserted row.
        inv[0]["slot_index"] = 4; // the save moves them
        ASSERT_EQ((*save(*c, Record { { "attack_mode", 3 }, { "inventory", inv } }))["type"], "save_ack");
    }
    ASSERT_TRUE(fx.restart());

    WsTestClient c;
    ASSERT_TRUE(c.connect(fx.url()));
    // The account has to be readable from the database again, since the password is checked here
    // by a server that has just started.
    auto r = testkit::login(c, "alice", "segredo1");
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.characters.size(), 1u);
    EXPECT_EQ(r.characters[0]["name"], "Ana");
    auto we = select(c, id);
    EXPECT_EQ((*we)["attack_mode"], 3);
    EXPECT_EQ((*we)["inventory"][0]["item_name"], "Maçã");
    EXPECT_EQ((*we)["inventory"][0]["slot_index"], 4);
    EXPECT_EQ((*we)["inventory"][0]["quantity"], 7);
    // The name is still taken after the restart.
    WsTestClient other;
    ASSERT_TRUE(other.connect(fx.url()));
    ASSERT_TRUE(testkit::register_account(other, "bob", "segredo1").ok);
    // The spelling differs from the stored name only in case, so the case-blind rule has to hold
    // for names read from the database too.
    EXPECT_EQ((*testkit::create_character(other, "ANA", "knight"))["code"], "name_taken");
    EXPECT_FALSE(testkit::register_account(other, "alice", "segredo1").ok);
}

} // namespace

namespace {

// The shipped class table is the one players meet: each of its classes can be created.
TEST(ServerWithShippedContent, EveryShippedClassCanBeCreated) {
    // Without a content argument the fixture uses the repository's folder, so a change to the
    // shipped classes can break this test.
    testkit::ServerFixture fx; // the repository's own content folder
    ASSERT_TRUE(fx.start());
    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(fx.url()));
    ASSERT_TRUE(testkit::register_account(c, "alice", "segredo1").ok);
    int n = 0;
    for (const char* cls : { "knight", "sorcerer", "paladin" }) {
        // The counter gives the names HeroiA, HeroiB and HeroiC, as a repeated name would be
        // refused. All three belong to one account, so the limit on characters per account has to
        // allow at least three.
        auto we = testkit::create_character(c, std::string("Heroi") + static_cast<char>('A' + n++), cls);
        ASSERT_TRUE(we) << cls;
        ASSERT_EQ((*we)["type"], "world_enter") << cls << ": " << we->dump();
        EXPECT_EQ((*we)["class"], cls);
        // Only a positive maximum and full points are required, not exact numbers, so rebalancing
        // a class does not break the test.
        EXPECT_GT((*we)["max_hp"].get<int64_t>(), 0);
        EXPECT_EQ((*we)["hp"], (*we)["max_hp"]);
    }
}

} // namespace
