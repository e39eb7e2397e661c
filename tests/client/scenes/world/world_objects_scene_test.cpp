// Doors, chests, ground items and ground effects as the server reports them, the content a fixed
// map's record places, its exits and the step test onto them, and the floating combat text.
#include "client/scenes/world/entities/chest.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {

// Checks how the world treats doors, chests, ground items, ground effects, exits and floating
// text, mostly on a tiny map built from a record each test supplies. The fixture writes the map
// and its record to disk, reloads the tables and builds the world with the player at (2, 2). The
// tests then call the methods that carry the server's messages, or emit events, and read back the
// cells, nodes and log lines. Signals sent during the build are heard only if connected before
// fixed() is called.
class WorldObjects : public WorldFixture {
protected:
    // A 6 by 5 grass map; the borders and objects come from the record.
    World* fixed(const std::string& record, const std::string& rows = "") {
        // Empty rows select the default grid. The record is pasted after a comma inside the map's
        // object, so it must be a list of JSON members without outer braces and must not be empty;
        // tests that need nothing special pass just a name.
        put("data/maps/m.txt",
            rows.empty() ? "2 2 2 2 2 2\n2 2 2 2 2 2\n2 2 2 2 2 2\n2 2 2 2 2 2\n2 2 2 2 2 2\n" : rows);
        put("data/maps/maps.json", "{\"m\": {\"file\": \"maps/m.txt\", " + record + "}}");
        reload_tables();
        return build_fixed("m", { 2, 2 });
    }
};

} // namespace

TEST_F(WorldObjects, DoorStatesKeepTheBlockedCellsAndThePicture) {
    // The second door gives neither "open" nor "dir", so it also covers the default, which is
    // closed.
    World* w = fixed(R"("objects": [{"type": "door", "x": 1, "y": 1, "open": true, "dir": "h"},
                                    {"type": "door", "x": 3, "y": 1}])");
    // Children come back in the order of the record, so doors[0] is the one at (1, 1).
    std::vector<Door*> doors = children_of<Door>(w->entities());
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_TRUE(w->is_passable(1, 1));
    EXPECT_FALSE(w->is_passable(3, 1)) << "a door placed closed blocks its cell";
    EXPECT_TRUE(doors[0]->is_in_group("doors") && doors[0]->is_in_group("interactables"));

    w->apply_door_state(1, 1, false);
    EXPECT_FALSE(w->is_passable(1, 1));
    EXPECT_FALSE(doors[0]->is_open);
    auto* sprite = doors[0]->find_child_as<engine::Sprite2D>("Sprite");
    ASSERT_NE(sprite, nullptr);
    // The drawn width is the texture's width times the scale, so the check holds whatever size the
    // picture has. A tile is 16 px.
    EXPECT_NEAR(sprite->get_rect().size.x * sprite->scale().x, 16.0f, 0.01f) << "closed: exactly one tile";
    // The angle is minus a quarter turn in radians, checked on the door whose record says "dir":
    // "h".
    EXPECT_NEAR(sprite->rotation(), -1.5708f, 1e-3f);
    w->apply_door_state(1, 1, true);
    EXPECT_NEAR(sprite->get_rect().size.y * sprite->scale().y, 19.0f, 0.01f) << "open: 19 px high";

    // A state for a cell without a door still blocks or frees it.
    w->apply_door_state(4, 3, false);
    // Blocking is kept by cell and not by door node, so a server message takes effect even where
    // the map placed no door.
    EXPECT_FALSE(w->is_passable(4, 3));
    w->apply_door_state(4, 3, true);
    EXPECT_TRUE(w->is_passable(4, 3));
}

TEST_F(WorldObjects, ChestTilesByTypeAndTheServersAnswers) {
    struct Case {
        std::string type;
        int closed, open;
    };
    // For wood, iron and gold the open tile is the closed one plus one. Ancient and mimic use the
    // same tile for both, and the unknown "crystal" falls back to wood's pair.
    const std::vector<Case> cases = { { "wood", 64, 65 },    { "iron", 66, 67 },  { "gold", 68, 69 },
                                      { "ancient", 70, 70 }, { "mimic", 71, 71 }, { "crystal", 64, 65 } };
    for (const Case& c : cases) {
        EXPECT_EQ(Chest::CLOSED_TILE(c.type), c.closed) << c.type;
        EXPECT_EQ(Chest::OPEN_TILE(c.type), c.open) << c.type;
    }
    // Opened chests are kept per map id as a list of cells. It has to be filled before the build,
    // because the chest picks its first tile then.
    events().opened_chests = Record { { "m", Record::array({ Record { { "x", 4 }, { "y", 1 } } }) } };
    World* w = fixed(R"("objects": [{"type": "chest", "x": 1, "y": 1, "chest_type": "gold",
                                      "loot": [{"item_id": "no_such_item"}]},
                                     {"type": "chest", "x": 4, "y": 1, "chest_type": "iron"}])");
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 1, 1 }), 68);
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 4, 1 }), 67) << "recorded as opened: shown open";
    EXPECT_TRUE(w->is_passable(1, 1)) << "the grid keeps the map's tile";
    std::vector<std::string> log;
    events().battle_log_message.connect([&](const std::string& l) { log.push_back(l); });
    // A refusal only writes a message: the same chest can still be opened by the next call and
    // hands over its items.
    w->deny_chest_at(1, 1);
    // The second entry is an empty record. It is skipped in both the message and the backpack,
    // which is why only one item is expected in each.
    w->open_chest_at(
        1, 1, Record::array({ Record { { "name", "Poção de Vida" }, { "quantity", 3 } }, Record::object() }));
    w->open_chest_at(4, 1);
    w->open_chest_at(5, 5); // no chest there
    // Four calls give three lines, because opening a cell without a chest says nothing.
    EXPECT_EQ(log, (std::vector<std::string> { "O baú já foi aberto.",
                                               "Você abriu o baú e coletou: Poção de Vida x3.",
                                               "O baú está vazio." }));
    ASSERT_EQ(w->player()->backpack.size(), 1u);
    EXPECT_EQ(rec::i(w->player()->backpack[0], "quantity"), 3);
    // Opening (1, 1) adds one cell to the list; (4, 1) was listed before the build and is not
    // added again, so the total is 2 and not 3.
    EXPECT_EQ(rec::list(events().opened_chests, "m").size(), 2u)
        << "the chest recorded as opened is there once";
}

TEST_F(WorldObjects, GroundItemsPileUpAndLeaveOneAtATimeByName) {
    World* w = fixed(R"("name": "Campo")");
    // Two items share a cell and a name and differ only in their database id, which later shows
    // which of them was removed. The empty record after them creates no node.
    w->spawn_server_ground_item(3, 2, Record { { "name", "Poção" } }, 11);
    w->spawn_server_ground_item(3, 2, Record { { "name", "Poção" } }, 12);
    w->spawn_server_ground_item(3, 2, Record::object());
    ASSERT_EQ(WorldProbe(w).ground_items_node()->child_count(), 2u);
    auto* first = children_of<GroundItem>(WorldProbe(w).ground_items_node())[0];
    // The centre of a cell is its index times 16 plus 8: 3 * 16 + 8 = 56 and 2 * 16 + 8 = 40.
    EXPECT_EQ(first->position(), (engine::Vec2 { 56, 40 }));
    EXPECT_EQ(first->db_id, 11);
    EXPECT_TRUE(first->is_in_group("ground_items"));
    // A name that matches nothing on the cell removes nothing, even though other items lie there.
    w->remove_ground_item_at(3, 2, "Espada");
    EXPECT_EQ(WorldProbe(w).ground_items_node()->child_count(), 2u);
    w->remove_ground_item_at(3, 2, "Poção");
    ASSERT_EQ(WorldProbe(w).ground_items_node()->child_count(), 1u);
    // Of two items with the same name the earlier one goes first: 11 was removed and 12 is left.
    EXPECT_EQ(children_of<GroundItem>(WorldProbe(w).ground_items_node())[0]->db_id, 12);
    // A dropped item stands on the centre of the cell that holds its position.
    events().item_dropped.emit(Record { { "name", "Osso" } }, engine::Vec2 { 20.5f, 33.9f });
    // The position is floored to a cell and then centred: 20.5 / 16 gives column 1, so x is 24;
    // 33.9 / 16 gives row 2, so y is 40.
    EXPECT_EQ(children_of<GroundItem>(WorldProbe(w).ground_items_node()).back()->position(),
              (engine::Vec2 { 24, 40 }));
    // The dropped item shares its parent node with the server's items, so this clears it as well.
    w->clear_server_ground_items();
    EXPECT_EQ(WorldProbe(w).ground_items_node()->child_count(), 0u);
}

TEST_F(WorldObjects, AGroundEffectCoversADiscOfCellsForItsDurationAndIsClamped) {
    World* w = fixed(R"("name": "Campo")");
    // Counts afresh at each call, by node name, since each covered cell has a node of its own.
    auto effects = [&] {
        size_t n = 0;
        for (const auto& c : w->entities()->children())
            n += c->name() == "GroundEffect";
        return n;
    };
    w->spawn_ground_dot_visual(2, 2, 0, "fire", 1.0);
    // The counts add up because the earlier effects are still running: radius 0 covers 1 cell,
    // radius 1 covers 5 and radius 2 covers 13, so 1, then 6, then 19.
    EXPECT_EQ(effects(), 1u);
    w->spawn_ground_dot_visual(2, 2, 1, "energy", 1.0);
    EXPECT_EQ(effects(), 6u);
    w->spawn_ground_dot_visual(2, 2, 2, "ice", 1.0);
    EXPECT_EQ(effects(), 19u);
    run_seconds(1.1);
    EXPECT_EQ(effects(), 0u);
    // A radius from the server cannot make millions of nodes; a NaN duration ends at once.
    w->spawn_ground_dot_visual(2, 2, 1 << 30, "fire", std::nan(""));
    // Measured before any frame runs, because the NaN duration removes the nodes as soon as time
    // moves on.
    const size_t clamped = effects();
    // The lower bound shows that an oversized radius is cut down and not refused. The upper bound
    // is the full square around the largest disc, 2R + 1 cells a side, which a disc cannot exceed.
    EXPECT_GT(clamped, 100u);
    EXPECT_LE(clamped, size_t((2 * vandor::WorldProbe::MAX_GROUND_EFFECT_RADIUS + 1) *
                              (2 * vandor::WorldProbe::MAX_GROUND_EFFECT_RADIUS + 1)));
    frames(2);
    EXPECT_EQ(effects(), 0u);
}

TEST_F(WorldObjects, AFixedMapPlacesItsNpcsDoorsChestsDecorationsAndItems) {
    // The five signals write to one list, so the comparison after the build checks their order as
    // well as their numbers.
    std::vector<std::string> heard;
    events().minimap_loaded.connect([&](const Record& g, int w, int h) {
        heard.push_back("loaded " + std::to_string(g.size()) + " " + std::to_string(w) + "x" +
                        std::to_string(h));
    });
    events().minimap_deco_loaded.connect([&](const Record&) { heard.push_back("deco"); });
    events().minimap_objects_loaded.connect(
        [&](const Record& o) { heard.push_back("objects " + std::to_string(o.size())); });
    events().minimap_exits_loaded.connect(
        [&](const Record& e) { heard.push_back("exits " + std::to_string(e.size())); });
    events().map_name_changed.connect([&](const std::string& n) { heard.push_back("name " + n); });
    World* w = fixed(
        R"("name": "Vila", "npcs": [{"type": "banqueiro", "x": 1, "y": 3}, {"type": "ninguem", "x": 2, "y": 3}],
                        "objects": [{"type": "lamp", "x": 4, "y": 4}, {"type": "door", "x": 5, "y": 2},
                                    {"type": "chest", "x": 4, "y": 2}, {"type": "statue", "x": 1, "y": 1}],
                        "item_spawns": [{"item_id": "pocao_de_vida", "qty": 3, "x": 3, "y": 3},
                                        {"item_id": "nada", "x": 3, "y": 3}],
                        "connections": {"east_border": {"map": "mapa_leste"}})");
    // The minimap's record has 5 entries, one per row of the 6 by 5 map. The 5 exits are the cells
    // of the east column x = 5, the one with the closed door at (5, 2) included.
    EXPECT_EQ(heard,
              (std::vector<std::string> { "loaded 5 6x5", "deco", "objects 4", "exits 5", "name Vila" }));
    std::vector<NPC*> npcs = children_of<NPC>(w->entities());
    ASSERT_EQ(npcs.size(), 2u);
    EXPECT_EQ(npcs[1]->npc_name, "Ninguem") << "a type without a record is a plain NPC";
    // The NPC's picture is made a frame after the node, so the lookups below would fail without
    // this step.
    frame();
    EXPECT_NE(npcs[0]->find_child("Sprite"), nullptr) << "its picture comes a frame later";
    EXPECT_NE(npcs[1]->find_child("Square"), nullptr);
    EXPECT_EQ(children_of<Door>(w->entities()).size(), 1u);
    EXPECT_EQ(children_of<Chest>(w->entities()).size(), 1u);
    // The lamp is a decoration sprite under Entities, not a marker.
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 0u);
    // Deco sprites are counted by name: the lamp and the statue together yield just one.
    size_t decos = 0;
    for (auto* s : children_of<engine::Sprite2D>(w->entities()))
        decos += s->name() == "Deco";
    EXPECT_EQ(decos, 1u);
    const Record& potion = game_data().item("pocao_de_vida");
    // The item checks run only if the loaded tables know the potion. A quantity of 3 becomes three
    // nodes, and the unknown "nada" adds none.
    if (!potion.empty()) {
        ASSERT_EQ(WorldProbe(w).ground_items_node()->child_count(), 3u) << "three separate items on one cell";
        auto items = children_of<GroundItem>(WorldProbe(w).ground_items_node());
        EXPECT_EQ(rec::s(items[0]->item_data, "item_id"), "pocao_de_vida");
        // Items placed by the map carry id 0, unlike those the server reports with an id of their
        // own.
        EXPECT_EQ(items[0]->db_id, 0);
        EXPECT_EQ(items[2]->grid_pos(), (Vec2i { 3, 3 }));
    }
}

TEST_F(WorldObjects, ExitsAndTheStepTestOntoThem) {
    // Row 0 holds a teleport entry at (0, 2) on the west border; the corner (0, 0) is passable.
    World* w = fixed(R"("connections": {"west_border": {"map": "mapa_oeste", "entry_pos": [58, 19]},
                                         "north_border": {"map": "mapa_norte"},
                                         "stair_down": {"map": "world_floor-1", "entry_pos": [9, 9]}})",
                     "2 2 2 2 2 2\n26 2 2 2 116 2\n8 2 2 2 2 2\n2 2 2 2 2 2\n");
    // The 6 by 4 grid has a blocked cell at (0, 1), the teleport tile 8 at (0, 2) and the stair
    // tile 116 at (4, 1).
    const std::vector<Vec2i> exits = WorldProbe(w)._get_exit_positions(game_data().map_config("m"));
    // West: (0,0), (0,2), (0,3); north: (0,0) again and the rest of row 0.
    ASSERT_EQ(exits.size(), 9u);
    // The nine are 3 passable cells on the west border plus 6 on the north. The shared corner
    // appears once for each border, at index 0 and index 3, as the list is not freed of
    // duplicates.
    EXPECT_EQ(exits[0], (Vec2i { 0, 0 }));
    EXPECT_EQ(exits[3], (Vec2i { 0, 0 }));
    std::vector<std::pair<std::string, Vec2i>> sent;
    events().map_transition_requested.connect(
        [&](const std::string& m, Vec2i at) { sent.emplace_back(m, at); });
    EXPECT_TRUE(w->check_map_transition({ 0, 0 })) << "a corner counts as west";
    // The cell also lies on the west border, which has a connection, yet the teleport tile decides
    // first and there is no fall back to the border.
    EXPECT_FALSE(w->check_map_transition({ 0, 2 })) << "a teleport whose key the record lacks";
    EXPECT_FALSE(w->check_map_transition({ 0, 1 })) << "blocked";
    EXPECT_TRUE(w->check_map_transition({ 3, 0 }));
    // A stair works away from the border: the tile itself selects the "stair_down" connection.
    EXPECT_TRUE(w->check_map_transition({ 4, 1 }));
    EXPECT_FALSE(w->check_map_transition({ 3, 3 })) << "south has no connection";
    EXPECT_FALSE(w->check_map_transition({ 2, 2 }));
    // The same cell was accepted a few lines above, so only the closed door can explain the
    // refusal.
    w->apply_door_state(3, 0, false);
    EXPECT_FALSE(w->check_map_transition({ 3, 0 })) << "a closed door on the border";
    // Each accepted step sends one request and a refused one sends nothing, so three true results
    // give three entries.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (std::pair<std::string, Vec2i> { "mapa_oeste", { 58, 19 } }));
    // The north connection has no "entry_pos", and the request then carries (2, 2).
    EXPECT_EQ(sent[1], (std::pair<std::string, Vec2i> { "mapa_norte", { 2, 2 } }));
    EXPECT_EQ(sent[2], (std::pair<std::string, Vec2i> { "world_floor-1", { 9, 9 } }));

    // On a world floor the test is always false.
    World* chunked = build_chunked(0);
    // Tile 116 is the one that led down the stairs on the fixed map, so the false result comes
    // from the kind of map and not from the tile.
    WorldProbe(chunked)._apply_chunk_sync(chunk(0, 0, 0, { 116, 1024 }));
    EXPECT_FALSE(chunked->check_map_transition({ 0, 0 }));
}

TEST_F(WorldObjects, FloatingTextRisesFadesAndGoesAtTheCamerasScale) {
    World* w = fixed(R"("name": "Campo")");
    WorldProbe(w)._on_damage_float({ 100, 100 }, "12", engine::Color { 1, 0, 0 });
    auto* label = w->entities()->find_child_as<engine::Label2D>("DamageFloat");
    ASSERT_NE(label, nullptr);
    // Font size and scale work together: 27 / 4.5 gives text 6 units high in the world, rendered
    // at the larger size so that it stays sharp under the camera's zoom.
    EXPECT_EQ(label->font_size(), 27);
    EXPECT_EQ(label->outline_size(), 2);
    EXPECT_NEAR(label->scale().x, 1.0f / 4.5f, 1e-6f);
    EXPECT_EQ(label->z_index(), 20);
    // The label starts 4 to the left of the given point and 12 above it.
    EXPECT_EQ(label->position(), (engine::Vec2 { 96, 88 }));
    run_seconds(0.4);
    // It has risen 8 px in 0.4 s, from 88 to 80; the tolerance allows for time passing in whole
    // frames.
    EXPECT_NEAR(label->position().y, 80.0f, 0.6f);
    run_seconds(0.5);
    // After 0.9 s in all the label has been freed, so it is looked up by name and the earlier
    // pointer is not used.
    EXPECT_EQ(w->entities()->find_child("DamageFloat"), nullptr);
}
