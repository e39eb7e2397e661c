// NPCs placed by the world from the map's list: their name and picture, the quest marker that
// follows the player's quests, presses, the conversation with each kind of service, the
// innkeeper's rest and the speech bubble; the interface layer's openers hear the services.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/ui/window.hpp"
#include "entity_fixture.hpp"
#include "support/entity_probes.hpp"
#include "support/player_probe.hpp"
#include "support/trade_probes.hpp"
#include "support/world_probe.hpp"

using namespace vandor;
using namespace entity_test;

namespace {

// Places one NPC of each kind on a grass map and turns every service the NPCs ask for into a line
// in opened, so a test compares plain strings such as "bank Banqueiro" instead of looking for
// windows.
class Npcs : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        // The table is written before the map that places its types, because names, greetings,
        // shops and quests come from it. The entries differ on purpose: only the auctioneer has a
        // greeting, the guard has neither shop nor quests, and old_sage, placed by the map below,
        // has no entry.
        put("data/npcs.json", R"({
            "auctioneer": {"name": "Leiloeiro", "greeting": "Compre e venda!"},
            "transporter": {"name": "Cartógrafo"},
            "banqueiro": {"name": "Banqueiro", "shop": [{"item_id": "pocao_de_vida"}]},
            "merchant": {"name": "Armeira", "shop": [{"item_id": "pocao_de_vida"}]},
            "quest_giver": {"name": "Capitã", "quests": [{"id": "ratos", "title": "Ratos"}, {"id": "lobos"}]},
            "guard": {"name": "Guarda"},
            "innkeeper": {"name": "Estalajadeira", "shop": [{"item_id": "pao"}]}})");
        // The player at (2, 2); NPCs around it and one far away.
        grass(R"("npcs": [{"type": "auctioneer", "x": 3, "y": 2}, {"type": "transporter", "x": 2, "y": 3},
                          {"type": "banqueiro", "x": 1, "y": 2}, {"type": "merchant", "x": 2, "y": 1},
                          {"type": "quest_giver", "x": 3, "y": 3}, {"type": "guard", "x": 1, "y": 1},
                          {"type": "innkeeper", "x": 6, "y": 1}, {"type": "old_sage", "x": 10, "y": 7}])");
        frames(2); // pictures and names
        listen_to_battle_log();
        Events& ev = events();
        // The connections take the world as their first argument, so they have to come after
        // grass() has built it.
        ev.market_opened.connect(
            *world, [this](const Record& r) { opened.push_back("market " + rec::s(r, "name")); });
        ev.transport_opened.connect(
            *world, [this](const Record& r) { opened.push_back("transport " + rec::s(r, "name")); });
        ev.bank_opened.connect(*world,
                               [this](const Record& r) { opened.push_back("bank " + rec::s(r, "name")); });
        // A shop also reports the NPC's type, which ends the line: "shop Armeira merchant" for the
        // merchant and "shop Estalajadeira innkeeper" for the innkeeper.
        ev.shop_opened.connect(*world, [this](const Record& r, const std::string& type) {
            opened.push_back("shop " + rec::s(r, "name") + " " + type);
        });
        // Only the number of quests is recorded. The captain's second quest has no title and still
        // counts, which gives "quests Capitã 2".
        ev.quest_offered.connect(*world, [this](const Record& quests, const std::string& name) {
            opened.push_back("quests " + name + " " + std::to_string(quests.size()));
        });
    }
    // Finds the first NPC of a type among the world's entities, or nullptr. Most callers use the
    // result unchecked, so a type they ask for must be on the map; the map has one NPC of each,
    // which makes the first match the only one.
    NPC* npc(const std::string& type) {
        for (NPC* n : children_of<NPC>(world->entities()))
            if (n->npc_type == type) return n;
        return nullptr;
    }
    // Grows through a whole test, in the order the services were asked for. A test either clears
    // it before a conversation or counts on from what is already there.
    std::vector<std::string> opened;
};

} // namespace

// Calls interact() directly, so neither the distance to the player nor the time between presses
// plays a part: every NPC here answers at once, wherever it stands.
TEST_F(Npcs, EachKindOfNpcOpensItsServiceAfterItsGreeting) {
    struct Case {
        const char* type;
        const char* service; // empty: none
    } cases[] = {
        { "auctioneer", "market Leiloeiro" },
        { "transporter", "transport Cartógrafo" },
        { "banqueiro", "bank Banqueiro" }, // a shop list does not make a banker a shop
        { "merchant", "shop Armeira merchant" },
        { "quest_giver", "quests Capitã 2" },
        { "guard", "" },
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below also fails when an NPC opens a second
        // service besides its own.
        opened.clear();
        NPC* n = npc(c.type);
        ASSERT_NE(n, nullptr) << c.type;
        n->interact(player());
        // The greeting reaches the battle log as "[name] text". The cases without a greeting in
        // the table fall back to the default one, so the guard gives "[Guarda] " followed by
        // DEFAULT_GREETING.
        EXPECT_EQ(battle_log.back(),
                  "[" + n->npc_name + "] " +
                      (std::string(c.type) == "auctioneer" ? "Compre e venda!" : NPC::DEFAULT_GREETING));
        if (*c.service)
            EXPECT_EQ(opened, (std::vector<std::string> { c.service })) << c.type;
        else
            EXPECT_TRUE(opened.empty()) << c.type;
    }
    // A type the table lacks: named after its type, no service.
    NPC* sage = npc("old_sage");
    // The name is made from the type: the underscore becomes a space and each word gets a capital,
    // so "old_sage" reads "Old Sage".
    EXPECT_EQ(sage->npc_name, "Old Sage");
    EXPECT_NE(sage->find_child("Square"), nullptr);
    opened.clear();
    sage->interact(player());
    EXPECT_TRUE(opened.empty());
}

// Follows three visits: one that heals, one at full health that still costs the price, and one
// refused for lack of gold.
TEST_F(Npcs, TheInnkeeperSellsTheRestBesideItsShop) {
    connect();
    Player* p = player();
    // Both values start below their maximum, so the first rest has something to restore.
    p->player_hp = 30;
    p->player_mp = 2;
    std::vector<std::string> order;
    // The three handlers write into one list, so the comparison below checks the order of the
    // announcements as well as their values: health, then mana, then gold.
    events().player_health_changed.connect(*world,
                                           [&](int hp, int) { order.push_back("hp " + std::to_string(hp)); });
    events().player_mana_changed.connect(*world,
                                         [&](int mp, int) { order.push_back("mp " + std::to_string(mp)); });
    events().player_gold_changed.connect(*world,
                                         [&](int64_t g) { order.push_back("gold " + std::to_string(g)); });
    npc("innkeeper")->interact(p);
    EXPECT_EQ(opened, (std::vector<std::string> { "shop Estalajadeira innkeeper" }));
    // The test never sets the gold. With 10 left after a price of 10, the player must have started
    // with 20, which pays for exactly two nights.
    EXPECT_EQ(p->player_gold, 10);
    EXPECT_EQ(order, (std::vector<std::string> { "hp " + std::to_string(p->player_max_hp),
                                                 "mp " + std::to_string(p->player_max_mp), "gold 10" }));
    EXPECT_EQ(battle_log.back(), "Descansou e recuperou HP/MP. -10g");
    // The rest is also reported to the server, health and mana together in one message.
    const std::vector<Record> reports = sent("player_hp_update");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(rec::i(reports[0], "hp"), p->player_max_hp);
    EXPECT_EQ(rec::i(reports[0], "mp"), p->player_max_mp);
    // Sold also when full; with 9 gold only the price.
    npc("innkeeper")->interact(p);
    // 10 - 10 = 0: having exactly the price is enough. The 9 set next is one short of it.
    EXPECT_EQ(p->player_gold, 0);
    p->player_gold = 9;
    npc("innkeeper")->interact(p);
    EXPECT_EQ(p->player_gold, 9);
    EXPECT_EQ(battle_log.back(), "[Estalajadeira] Uma noite custa 10g. Volte quando tiver gold!");
    // One report for each paid rest. The refused visit sends nothing and leaves the gold at 9.
    EXPECT_EQ(sent("player_hp_update").size(), 2u);
}

// Goes through real clicks, unlike the tests that call interact(), so it covers the area that
// takes a press, the pause between presses and the distance to the player.
TEST_F(Npcs, PressesTalkWithinReachAndWalkFromAfar) {
    NPC* auctioneer = npc("auctioneer");
    const Vec2 centre = auctioneer->global_position();
    // The area is measured from the NPC and not by its tile: tiles are 16 px, so the tile's edge
    // is 8 px from the centre and the accepted press 11 px above already lies past it.
    EXPECT_FALSE(click(centre + Vec2 { 20, 0 })) << "20 px away is not the NPC's";
    EXPECT_TRUE(click(centre + Vec2 { 0, -11 })) << "11 px away is, on the neighbouring tile";
    advance_ms(100);
    // The second press is still taken by the NPC, so it does not fall through to the ground
    // beneath; it just starts no conversation.
    EXPECT_TRUE(click(centre));
    EXPECT_EQ(opened.size(), 1u) << "two presses 100 ms apart: one conversation";
    // 1.4 tiles (a diagonal neighbour) talks at once; 2 tiles walks first.
    advance_ms(300);
    // The player is at (2, 2) and the quest giver at (3, 3), which is the square root of 2, about
    // 1.41 tiles.
    click(npc("quest_giver")->global_position());
    EXPECT_EQ(opened.back(), "quests Capitã 2");
    // The windows that opened would take the next press: they close first.
    for (const char* name : { "QuestDialog", "MarketUI" })
        if (engine::Node* window = vandor::WorldProbe(world).game_ui()->find_child(name))
            window->queue_free();
    // queue_free() only marks the windows; a frame has to pass before they are gone.
    frame();
    // From (5, 2) the auctioneer at (3, 2) is 2 tiles away, out of talking reach.
    player()->set_grid_pos({ 5, 2 }, true);
    // Without this pause the press could be swallowed as a repeat, and the unchanged count below
    // would prove nothing about distance.
    advance_ms(300);
    click(auctioneer->global_position());
    // Still the market and the quests from before: the far press opened nothing and only left the
    // auctioneer as the one to talk to on arrival.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(PlayerProbe::pending_interact(*player()).get(), auctioneer);
}

// The marker exists only for an NPC with quests. It shows "!" while none of them is active and "?"
// as soon as one is.
TEST_F(Npcs, TheQuestMarkerTellsWhetherOneOfItsQuestsIsActive) {
    NPC* captain = npc("quest_giver");
    ASSERT_NE(vandor::NpcProbe::quest_marker(*captain), nullptr);
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*npc("guard")), nullptr) << "no quests, no marker";
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->text(), "!");
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->color(), NPC::QUEST_OFFERED);
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->font_size(), 40);
    // Its lower edge on the name's upper edge, above the name's 10 px.
    const float name_top = -10.0f - vandor::NpcProbe::nameplate(*captain)->text_size().y / 4.5f;
    // Bobbing 2 screen pixels up and back over 1.1 s.
    float low = 1e9f, high = -1e9f;
    // 66 steps of 1/60 s make 1.1 s, one whole bob, so both ends of the movement are sampled
    // wherever in the cycle it starts.
    for (int i = 0; i < 66; ++i) {
        run_seconds(1.0 / 60.0);
        low = std::min(low, vandor::NpcProbe::quest_marker(*captain)->position().y);
        high = std::max(high, vandor::NpcProbe::quest_marker(*captain)->position().y);
    }
    // y grows downwards, so the largest value is the marker's lowest point, where it rests on the
    // name.
    EXPECT_NEAR(high, name_top, 0.01f);
    // The top of the bob is 2 screen pixels higher. At 4.5 screen pixels to a world pixel that is
    // 2 / 4.5, about 0.44.
    EXPECT_NEAR(low, name_top - 2.0f / 4.5f, 0.01f);

    // As the player accepts the quest (it adds it first, then announces it), cancels and
    // completes it.
    events().active_quests["lobos"] = Record { { "progress", 0 } };
    // "lobos" is the second of the captain's two quests; a single active one is enough for the
    // "?".
    events().quest_started.emit(Record { { "id", "lobos" } });
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->text(), "?");
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->color(), NPC::QUEST_ACTIVE);
    // The entry goes before the signal, since the marker looks at the table when it hears one; the
    // other way round it would still find "lobos" there.
    events().active_quests.erase("lobos");
    events().quest_cancelled.emit("lobos");
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->text(), "!");
    events().active_quests["ratos"] = Record::object();
    // The signal names "lobos" while "ratos" is active, and the marker shows "?". It follows the
    // table of active quests, not the id in the message.
    events().quest_completed.emit(Record { { "id", "lobos" } });
    EXPECT_EQ(vandor::NpcProbe::quest_marker(*captain)->text(), "?");
}

TEST_F(Npcs, TheGreetingShowsInOneBubbleThatTalkingAgainReplaces) {
    NPC* guard = npc("guard");
    guard->interact(player());
    // A NodeRef turns empty when its node is freed, so the check after the second talk can ask
    // whether the bubble is gone without touching a dead pointer.
    engine::NodeRef<engine::Node2D> first(guard->speech_bubble());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "SpeechBubble");
    EXPECT_NEAR(first->scale().x, 0.5f, 1e-6f);
    // Above the name, centred.
    EXPECT_LT(first->position().y, vandor::NpcProbe::nameplate(*guard)->position().y -
                                       vandor::NpcProbe::nameplate(*guard)->text_size().y / 4.5f);
    run_seconds(2.0);
    guard->interact(player());
    // No frame has run since interact(), so the old bubble is freed during the call itself and the
    // two are never shown together.
    EXPECT_FALSE(first) << "the first bubble is gone";
    size_t bubbles = 0;
    for (const auto& c : guard->children())
        bubbles += c->name() == "SpeechBubble";
    EXPECT_EQ(bubbles, 1u);
    // Counted from the second talk: the bubble is there at 3.6 s and gone at 4.1 s. Had the first
    // talk's time carried on, 2.0 + 3.6 = 5.6 s would already be past its end.
    run_seconds(3.6);
    EXPECT_NE(guard->speech_bubble(), nullptr) << "fading";
    run_seconds(0.5);
    EXPECT_EQ(guard->speech_bubble(), nullptr);
}

// Here the windows themselves are looked up in the game's interface, to show that the same events
// the fixture records really open something.
TEST_F(Npcs, TheInterfaceLayerOpensTheServiceAsked) {
    vandor::GameUI* ui = vandor::WorldProbe(world).game_ui();
    npc("merchant")->interact(player());
    npc("banqueiro")->interact(player());
    npc("quest_giver")->interact(player());
    auto* shop = ui->find_child_as<vandor::ShopUI>("ShopUI");
    ASSERT_NE(shop, nullptr);
    // The shop holds the merchant's record although the banker, who also has a shop list, was
    // spoken to afterwards: the banker opened the bank and left this window alone.
    EXPECT_EQ(rec::s(vandor::ShopProbe::npc_cfg(*shop), "name"), "Armeira");
    EXPECT_NE(ui->find_child("BankUI"), nullptr);
    auto* quests = ui->find_child_as<engine::Window>("QuestDialog");
    ASSERT_NE(quests, nullptr);
    EXPECT_EQ(quests->title(), "Missões — Capitã");
}

TEST_F(Npcs, Screenshot) {
    // Three NPCs apart: a quest giver with a quest to offer, one whose quest is under way, and a
    // banker greeting the player.
    std::unique_ptr<engine::Node> old = tree->current_scene()->remove_child(world);
    // A second table for a second map. The world from SetUp has been taken out of the scene, so it
    // is not drawn, and the local pointer owns it until the test ends. The guard has a quest here,
    // so it gets a marker too.
    put("data/npcs.json", R"({
        "quest_giver": {"name": "Capitã Marta", "quests": [{"id": "ratos"}]},
        "guard": {"name": "Guarda Rui", "quests": [{"id": "bandidos"}]},
        "banqueiro": {"name": "Banqueiro Otávio", "greeting": "Seu ouro fica seguro comigo."}})");
    grass(R"("npcs": [{"type": "quest_giver", "x": 3, "y": 4}, {"type": "guard", "x": 6, "y": 4},
                      {"type": "banqueiro", "x": 9, "y": 4}])",
          { 6, 6 });
    frames(2);
    // Entered in the table before the announcement, as in the marker test, so the guard's marker
    // turns to "?" while the captain keeps "!".
    events().active_quests["bandidos"] = Record::object();
    events().quest_started.emit(Record { { "id", "bandidos" } });
    npc("banqueiro")->interact(player());
    camera_at(cell_center({ 6, 4 }) + Vec2 { 0, 4 });
    shoot("entities_npc_quest_marker.png");
}
