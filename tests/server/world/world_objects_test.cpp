/*
 * Exercises doors, chests, ground items, item use and chat by sending client messages and reading
 * what each link received. Requests are checked against the world's own state, and a refusal is
 * either answered or passed over in silence, depending on the message. Chest openings take two
 * stages: the request puts a callback into the store's pending list, and the loot follows once the
 * test has called it with success and run the posted work. Where several requests are to meet in
 * one batch, the tests call handle directly and flush afterwards.
 */
#include "world_test_kit.hpp"

namespace {

using namespace worldkit;

Record door_toggle(int x, int y) { return Record { { "type", "door_toggle" }, { "x", x }, { "y", y } }; }
Record chest_open(int x, int y) {
    return Record { { "type", "chest_open" }, { "map_id", "world_floor0" }, { "x", x }, { "y", y } };
}
// The item is asked for by its name on a tile, so two of the same name are interchangeable to the
// client.
Record pickup(int x, int y, const char* name) {
    return Record { { "type", "pickup_item" }, { "x", x }, { "y", y }, { "item_name", name } };
}

TEST_F(WorldTest, ADoorOpensForANeighbourAndEveryoneInViewIsTold) {
    auto ana = join("Ana", "world_floor0", 49, 21);
    auto bia = join("Bia", "world_floor0", 70, 30);
    // North lowers y, so north-east of (49, 21) is the door at (50, 20).
    move(ana, "ne", 1); // into the closed door
    EXPECT_TRUE(ana->last("player_correct"));
    send(ana, door_toggle(50, 20));
    const Record open { { "type", "door_state" }, { "x", 50 }, { "y", 20 }, { "open", true } };
    EXPECT_EQ(ana->last("door_state").value(), open);
    EXPECT_EQ(bia->last("door_state").value(), open);
    wait(1.0);
    move(ana, "ne", 2);
    EXPECT_EQ(ana->last("player_move_ack").value()["seq"], 2);

    // Too far away: nothing changes, and the asker is told how the door stands.
    bia->got.clear();
    send(bia, door_toggle(50, 20));
    EXPECT_EQ(bia->last("door_state").value(), open);
    // Still one record for Ana, so the answer to Bia's refused request went to Bia alone.
    EXPECT_TRUE(ana->of("door_state").size() == 1);
    EXPECT_TRUE(world->state().zone("world_floor0")->door_at(50, 20)->open);
    // Closing on the player standing in the doorway leaves her there.
    send(ana, door_toggle(50, 20));
    EXPECT_FALSE(ana->last("door_state").value()["open"].get<bool>());
    EXPECT_EQ(player(ana).x, 50);
    // A later entry lists the door as it stands.
    auto cy = join("Cy", "world_floor0", 60, 30);
    EXPECT_EQ(cy->last("world_enter").value()["doors"][0]["open"], false);
}

TEST_F(WorldTest, AChestGivesItsLootOncePerCharacterAfterTheOpeningIsStored) {
    auto ana = join("Ana", "world_floor0", 61, 21);
    send(ana, chest_open(60, 20));
    // Loot handed out before the write is confirmed could be claimed again if that write failed.
    EXPECT_FALSE(ana->last("chest_ok")); // not before the write is durable
    ASSERT_EQ(store.chests.size(), 1u);
    EXPECT_EQ(store.chests[0].second.map_id, "world_floor0");
    // The opening is reserved from the first request on, so a second one cannot start another
    // write.
    send(ana, chest_open(60, 20)); // while it is being written
    EXPECT_EQ(ana->of("chest_denied").size(), 1u);
    // Plays the part of the database reporting success. The answer takes effect only when
    // run_posted runs the work it queued.
    store.pending[0](true);
    // Emptied so that the later calls to back() cannot pick up this finished callback.
    store.pending.clear();
    run_posted();
    auto ok = ana->last("chest_ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["x"], 60);
    ASSERT_EQ((*ok)["loot"].size(), 2u); // the unknown id is left out
    EXPECT_EQ((*ok)["loot"][0]["name"], "Poção");
    EXPECT_EQ((*ok)["loot"][0]["quantity"], 2);
    EXPECT_EQ((*ok)["loot"][0]["item_id"], "pocao");
    EXPECT_EQ(ana->last("inventory_weight").value()["current"], 6); // 2 x 0.5 + 5
    send(ana, chest_open(60, 20));
    EXPECT_EQ(ana->of("chest_denied").size(), 2u);

    // Another character gets it too; a failed write refuses it and leaves it to try again.
    auto bia = join("Bia", "world_floor0", 59, 19);
    send(bia, chest_open(60, 20));
    // Reporting failure must undo the reservation; otherwise the second attempt below would be
    // denied.
    store.pending.back()(false);
    run_posted();
    EXPECT_EQ(bia->of("chest_denied").size(), 1u);
    wait(1.0);
    send(bia, chest_open(60, 20));
    // The failed callback is still in the list, and back() picks the one added by the retry.
    store.pending.back()(true);
    run_posted();
    EXPECT_TRUE(bia->last("chest_ok"));

    // Refused: out of reach, no chest there, the wrong map, and what the world remembers
    // after leaving when the database has not caught up.
    auto cy = join("Cy", "world_floor0", 63, 20);
    send(cy, chest_open(60, 20));
    // Cy at (63, 20) is three tiles from the chest but next to (62, 20), so here the missing chest
    // is the reason and not the distance.
    send(cy, chest_open(62, 20));
    send(cy, Record { { "type", "chest_open" }, { "map_id", "mapa_teste" }, { "x", 60 }, { "y", 20 } });
    EXPECT_EQ(cy->of("chest_denied").size(), 3u);
    // Read before the leave, because the new record must carry the same id to be recognised.
    const int64_t ana_id = ana.id;
    world->leave(ana.ticket, now);
    // This record lists no opened chest, so the one in world_enter below comes from the world's
    // memory.
    auto stale = character("Ana", "world_floor0", 61, 21);
    stale.id = ana_id;
    auto ana2 = enter(stale);
    EXPECT_EQ(ana2->last("world_enter").value()["opened_chests"],
              Record::parse(R"([{"map_id":"world_floor0","x":60,"y":20}])"));
    send(ana2, chest_open(60, 20));
    EXPECT_EQ(ana2->of("chest_denied").size(), 1u);
}

TEST_F(WorldTest, TwoPlayersPickingUpTheSameItemAtOnceOneGetsIt) {
    auto ana = join("Ana", "mapa_teste", 4, 5);
    auto bia = join("Bia", "mapa_teste", 6, 6);
    auto items = ana->last("world_enter").value()["ground_items"];
    ASSERT_EQ(items.size(), 2u); // the map's two potions
    EXPECT_EQ(items[0]["item"]["item_id"], "pocao");
    // Two equal potions on one tile are separate items with their own ids, so taking one leaves
    // the other.
    EXPECT_NE(items[0]["db_id"], items[1]["db_id"]);

    // Three requests meet two potions with no flush between them: Ana gets the first, Bia the
    // second, and Bia's second request finds nothing.
    world->handle(ana.ticket, pickup(5, 5, "Poção"), now);
    world->handle(bia.ticket, pickup(5, 5, "Poção"), now);
    world->handle(bia.ticket, pickup(5, 5, "Poção"), now);
    world->flush();
    EXPECT_EQ(ana->of("pickup_granted").size(), 1u);
    EXPECT_EQ(bia->of("pickup_granted").size(), 1u);
    // Each removal goes to both players, whoever took the item.
    EXPECT_EQ(ana->of("ground_item_remove").size(), 2u);
    EXPECT_EQ(bia->of("ground_item_remove").size(), 2u);
    EXPECT_EQ(bia->last("ground_item_remove").value(),
              Record::parse(R"({"type":"ground_item_remove","x":5,"y":5,"item_name":"Poção"})"));
    // An emptied pile is gone, not kept as an empty list.
    EXPECT_EQ(world->state().zone("mapa_teste")->pile_at(5, 5), nullptr);

    // The map's potions come back in time, for those who see the place.
    wait(299);
    EXPECT_TRUE(ana->of("ground_item_spawn").empty());
    wait(2);
    EXPECT_EQ(ana->of("ground_item_spawn").size(), 2u);
    EXPECT_EQ(ana->last("ground_item_spawn").value()["x"], 5);
}

TEST_F(WorldTest, PickupIsBoundByReachAndWeightAndPilesAreListedNearby) {
    auto ana = join("Ana", "world_floor0", 100, 40);
    // Puts items down directly, without a player dropping them. One stone lies two tiles from Ana;
    // the other shares a neighbouring tile with a sword.
    world->ground_items().drop(*player(ana).zone, 102, 40, catalogue_item(*content()->item_by_id("pedra")));
    world->ground_items().drop(*player(ana).zone, 101, 41, catalogue_item(*content()->item_by_id("pedra")));
    world->ground_items().drop(*player(ana).zone, 101, 41, catalogue_item(*content()->item_by_id("espada")));
    world->flush();
    EXPECT_EQ(ana->of("ground_item_spawn").size(), 3u);

    send(ana, pickup(102, 40, "Pedra")); // two tiles away
    // The tile is within reach, but the name has to match an item in the pile.
    send(ana, pickup(101, 41, "Espadinha"));
    EXPECT_TRUE(ana->of("pickup_granted").empty());
    send(ana, pickup(101, 41, "Pedra"));
    EXPECT_EQ(ana->last("inventory_weight").value(),
              Record::parse(R"({"type":"inventory_weight","current":300,"max":450})"));
    wait(1.0);
    // At (101, 40) the second stone is one tile away, so weight alone can refuse it: 300 + 300 is
    // over 450.
    move(ana, "east", 1);
    send(ana, pickup(102, 40, "Pedra")); // 600 > 450
    EXPECT_EQ(ana->of("pickup_granted").size(), 1u);
    EXPECT_EQ(ana->last("server_notice").value()["message"], "Você não consegue carregar mais peso.");

    send(ana, Record { { "type", "pile_query" }, { "x", 101 }, { "y", 41 }, { "floor", 0 } });
    auto pile = ana->last("pile_items");
    ASSERT_TRUE(pile);
    // The stone taken from this tile is no longer listed, which leaves the sword.
    ASSERT_EQ((*pile)["items"].size(), 1u);
    EXPECT_EQ((*pile)["items"][0]["name"], "Espada");
    const size_t answers = ana->of("pile_items").size();
    send(ana, Record { { "type", "pile_query" }, { "x", 101 }, { "y", 41 }, { "floor", -1 } });
    send(ana, Record { { "type", "pile_query" }, { "x", 140 }, { "y", 41 }, { "floor", 0 } });
    EXPECT_EQ(ana->of("pile_items").size(), answers); // the client reads no answer as too far
    // A tile near enough but without items is answered with an empty list, unlike the two
    // questions above, which get no answer.
    send(ana, Record { { "type", "pile_query" }, { "x", 90 }, { "y", 30 }, { "floor", 0 } });
    EXPECT_EQ(ana->last("pile_items").value()["items"], Record::array());
}

TEST_F(WorldTest, UsingAnItemTakesItFromTheServersRecordAndHeals) {
    auto c = character("Ana", "world_floor0", 100, 40);
    c.hp = 40;
    // The row claims a heal of 5000 to show that the numbers stored with an item are not used when
    // it is consumed.
    c.inventory.push_back({ "backpack", 0, "Poção", 2, Record { { "name", "Poção" }, { "heal", 5000 } } });
    c.inventory.push_back({ "ring", 0, "Anel", 1, Record { { "name", "Anel" } } });
    c.inventory.push_back({ "shield", 0, "Escudo", 1, Record { { "name", "Escudo" } } });
    auto ana = enter(c);
    auto we = ana->last("world_enter").value();
    EXPECT_EQ(we["max_hp"], 150 + 15); // the ring's bonus
    auto stats = ana->last("equip_stats_update").value();
    EXPECT_EQ(stats["armor"], 2);
    EXPECT_EQ(stats["block_base"], 10);
    EXPECT_EQ(stats["hp_bonus"], 15);
    EXPECT_EQ(stats["resists"], Record::parse(R"({"fire":4})"));

    const Record use { { "type", "player_use_item" }, { "item_name", "Poção" } };
    send(ana, use);
    EXPECT_EQ(ana->last("item_consumed").value(),
              Record::parse(R"({"type":"item_consumed","item_name":"Poção","remaining":1})"));
    auto hp = ana->last("hp_correction").value();
    // 40 + 60 gives 100, well under the maximum of 165, so the limit does not hide the amount
    // healed.
    EXPECT_EQ(hp["hp"], 100); // the catalogue's 60, not the record's own number
    EXPECT_EQ(hp["max_hp"], 165);
    send(ana, use); // within the cooldown
    EXPECT_EQ(ana->of("item_consumed").size(), 1u);
    wait(1.0);
    send(ana, use);
    EXPECT_EQ(ana->last("item_consumed").value()["remaining"], 0);
    wait(1.0);
    send(ana, use);                                                               // none left
    send(ana, Record { { "type", "player_use_item" }, { "item_name", "Anel" } }); // not in the backpack
    // A name that is not a string is ignored like an item the player does not have.
    send(ana, Record { { "type", "player_use_item" }, { "item_name", 42 } });
    EXPECT_EQ(ana->of("item_consumed").size(), 2u);

    // A save with other equipment is announced: the shield taken off into the backpack (a
    // save may rearrange the items, never drop them).
    auto proposed = player(ana).record;
    // Moves the row to the backpack and keeps the item itself, so the save still accounts for
    // everything the player owned.
    for (auto& row : proposed.inventory)
        if (row.slot == "shield") {
            row.slot = "backpack";
            row.slot_index = 5;
        }
    world->check_save(ana.ticket, proposed, now);
    world->flush();
    // The shield gave the armor of 2 seen on entry, and in the backpack it gives none.
    EXPECT_EQ(ana->last("equip_stats_update").value()["armor"], 0);
}

TEST_F(WorldTest, ChatReachesItsChannel) {
    auto ana = join("Ana", "world_floor0", 100, 40);
    auto bia = join("Bia", "world_floor0", 110, 40);
    auto cy = join("Cy", "world_floor-1", 100, 40); // another floor
    // Leaves the target out of the message entirely when none is given, as for zone and global
    // chat.
    auto chat = [&](const Client& c, const char* channel, std::string text, const char* target = nullptr) {
        Record m { { "type", "chat_message" }, { "channel", channel }, { "message", text } };
        if (target) m["target"] = target;
        send(c, m);
    };
    // Blanks at the ends are removed and the tab becomes a single space, giving "oi gente".
    chat(ana, "zone", "  oi\tgente  ");
    for (const Client* c : { &ana, &bia }) {
        auto m = (*c)->last("chat_message");
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, (Record { { "type", "chat_message" },
                                { "channel", "zone" },
                                { "sender", "Ana" },
                                { "sender_id", ana.id },
                                { "message", "oi gente" } }));
    }
    EXPECT_FALSE(cy->last("chat_message"));
    chat(ana, "global", "a todos");
    EXPECT_EQ(cy->last("chat_message").value()["channel"], "global");
    // The name is matched without regard to case, and Bia's own copy shows it as Cy spells it.
    chat(bia, "whisper", "psiu", "cY");
    EXPECT_EQ(cy->last("chat_message").value()["message"], "psiu");
    EXPECT_EQ(bia->last("chat_message").value()["target"], "Cy");
    // Ana's last message is still the global one, so the whisper did not reach her.
    EXPECT_EQ(ana->last("chat_message").value()["message"], "a todos");
    chat(bia, "whisper", "alo", "Ninguem");
    EXPECT_EQ(bia->last("server_notice").value()["message"], "Ninguem não está online.");
    // An unknown channel is treated as zone chat instead of being refused.
    chat(cy, "nonsense", "como zona");
    EXPECT_EQ(cy->last("chat_message").value()["channel"], "zone");

    // Long lines are cut, empty ones dropped, and a flood is held back.
    wait(10);
    std::string long_line;
    for (int i = 0; i < 300; ++i)
        long_line += "é";
    // The line is 600 bytes long. The cut counts characters and not bytes, so no two-byte letter
    // is split.
    chat(ana, "zone", long_line);
    EXPECT_EQ(bia->last("chat_message").value()["message"].get<std::string>().size(),
              400u); // 200 two-byte chars
    chat(ana, "zone", " \n ");
    // Counted after the blank message, so the limit below measures the flood alone: at most five
    // of the twenty get through.
    const size_t seen = bia->of("chat_message").size();
    for (int i = 0; i < 20; ++i)
        chat(ana, "zone", "spam");
    EXPECT_LE(bia->of("chat_message").size(), seen + 5);
    EXPECT_EQ(ana->last("server_notice").value()["message"], "Você está enviando mensagens rápido demais.");
}

} // namespace
