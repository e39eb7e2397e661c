#pragma once
// A world driven by hand: a small world of its own (below), players whose links keep what they
// are sent, a store whose writes the test completes, and a clock that moves only when the test
// says so. The real content is served in the socket tests.

#include "common/tile_rules.hpp"
#include "server/world/world.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace worldkit {

using engine::Record;
using namespace server::world;
using namespace std::chrono_literals;

// A row of a character's inventory: `slot` is "backpack" or the equipment slot it is worn in.
inline server::InventoryRow row(const char* slot, int index, const char* item, int64_t qty = 1) {
    server::InventoryRow r;
    r.slot = slot;
    r.slot_index = index;
    r.item_name = item;
    r.quantity = qty;
    return r;
}

struct FakeLink : PlayerLink {
    std::vector<Record> got;
    void send_frames(std::vector<Frame>& frames) override {
        for (const Frame& f : frames)
            got.push_back(engine::parse_record(*f).value_or(Record::object()));
    }
    std::vector<Record> of(std::string_view type) const {
        std::vector<Record> out;
        for (const Record& r : got)
            if (engine::rec::s(r, "type") == type) out.push_back(r);
        return out;
    }
    std::optional<Record> last(std::string_view type) const {
        auto all = of(type);
        if (all.empty()) return std::nullopt;
        return all.back();
    }
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const Record& r : got)
            out.push_back(engine::rec::s(r, "type"));
        return out;
    }
};

struct FakeStore : WorldStore {
    struct Position {
        int64_t id;
        std::string map_id;
        int x, y;
    };
    std::vector<std::pair<int64_t, server::ChestRow>> chests;
    std::vector<std::function<void(bool)>> pending;
    std::vector<Position> positions;

    void add_opened_chest(int64_t id, const server::ChestRow& row, std::function<void(bool)> done) override {
        chests.emplace_back(id, row);
        pending.push_back(std::move(done));
    }
    void save_position(int64_t id, const std::string& map_id, int x, int y) override {
        positions.push_back({ id, map_id, x, y });
    }
    void save_pvp_state(int64_t id, const server::PvpState& pvp) override {
        pvp_states.emplace_back(id, pvp);
    }
    // The ledger's acts, each as the holdings it writes; all fail while fail_acts is set.
    void write_act(std::vector<Holdings> parts, MarketChanges, std::shared_ptr<ActChain> chain,
                   std::function<void(bool)> done) override {
        acts.push_back(std::move(parts));
        if (fail_acts && chain) chain->broken = true;
        done(!chain || !chain->broken);
    }
    std::vector<std::pair<int64_t, server::PvpState>> pvp_states;
    std::vector<std::vector<Holdings>> acts;
    bool fail_acts { false };
};

struct Client {
    uint64_t ticket { 0 };
    int64_t id { 0 };
    std::shared_ptr<FakeLink> link;
    FakeLink& operator*() const { return *link; }
    FakeLink* operator->() const { return link.get(); }
};

// Floors 0 and -1, 320 by 96 tiles of grass. On floor 0 a wall runs down x = 50 with a door
// at (50, 20), a chest stands at (60, 20), and a stair down at (10, 10) leads to (10, 11) of
// floor -1, whose stair up at (10, 10) leads back to (10, 11). The fixed map "mapa_teste",
// 20 by 12, leads east to (100, 50) of floor 0 and has two potions lying at (5, 5).
inline std::shared_ptr<const WorldContent> small_world() {
    using namespace vandor;
    auto c = std::make_shared<WorldContent>();
    WorldFloor f0 { 0, TileGrid(320, 96, T_GRASS), TileGrid(320, 96, 0) };
    for (int y = 0; y < 96; ++y)
        f0.grid.set(50, y, T_BRICK_WALL);
    f0.grid.set(50, 20, T_GRASS);
    f0.grid.set(10, 10, T_STAIR_DOWN);
    f0.deco.set(10, 10, T_DIRT);
    WorldFloor f1 { -1, TileGrid(320, 96, T_GRASS), TileGrid() };
    f1.grid.set(10, 10, T_STAIR_UP);
    c->floors.emplace(0, std::move(f0));
    c->floors.emplace(-1, std::move(f1));

    auto object = [](std::string type, int x, int y, int floor) {
        MapObject o;
        o.type = std::move(type);
        o.x = x;
        o.y = y;
        o.floor = floor;
        return o;
    };
    c->world.objects.push_back(object("door", 50, 20, 0));
    MapObject chest = object("chest", 60, 20, 0);
    chest.loot = { { "pocao", 2 }, { "espada", 1 }, { "sumiu", 1 } };
    c->world.objects.push_back(chest);
    auto stair = [](std::string kind, int floor, int to_floor) {
        WorldConnection w;
        w.kind = std::move(kind);
        w.entry_x = 10;
        w.entry_y = 10;
        w.entry_floor = floor;
        w.target_x = 10;
        w.target_y = 11;
        w.target_floor = to_floor;
        return w;
    };
    c->world.connections.push_back(stair("stair_down", 0, -1));
    c->world.connections.push_back(stair("stair_up", -1, 0));
    c->pz = { { 0, 0, 0, 30, 30 }, { -1, 5, 5, 5, 5 } };

    FixedMap m;
    m.config.id = "mapa_teste";
    m.config.connections.push_back({ "east_border", { "world_floor0", { 100, 50 } } });
    m.config.item_spawns.push_back({ "pocao", 2, 5, 5 });
    m.grid = TileGrid(20, 12, T_GRASS);
    c->maps.emplace("mapa_teste", std::move(m));
    c->respawn = { "world_floor0", 100, 50 };
    c->start = { "mapa_teste", 5, 5 };

    c->add_item("pocao",
                Record { { "name", "Poção" }, { "type", "potion" }, { "heal", 60 }, { "weight", 0.5 } });
    c->add_item("espada",
                Record { { "name", "Espada" }, { "type", "weapon" }, { "damage", 10 }, { "weight", 5.0 } });
    c->add_item("anel",
                Record { { "name", "Anel" }, { "type", "ring" }, { "hp_bonus", 15 }, { "fire_resist", 4 } });
    c->add_item("escudo",
                Record { { "name", "Escudo" }, { "type", "shield" }, { "armor", 2 }, { "block", 10 } });
    c->add_item("pedra", Record { { "name", "Pedra" }, { "type", "misc" }, { "weight", 300.0 } });
    c->add_item("anel_critico",
                Record { { "name", "Anel Crítico" }, { "type", "ring" }, { "crit_bonus", 5 } });
    c->add_item("monster_food", Record { { "name", "Alimento Mágico" }, { "type", "food" } });

    // Monsters of fixed numbers (the tests place them where they need them); the real spells.
    c->add_monster(
        "rato", Record { { "name", "Rato" },
                         { "health", 30 },
                         { "damage_min", 4 },
                         { "damage_max", 4 },
                         { "xp", 20 },
                         { "gold_min", 5 },
                         { "gold_max", 5 },
                         { "loot_table", Record::array({ { { "name", "Poção" }, { "chance", 1.0 } } }) } });
    c->add_monster("besta", Record { { "name", "Besta" },
                                     { "health", 1000 },
                                     { "damage_min", 1 },
                                     { "damage_max", 1 },
                                     { "resistances", { { "fire", 0.5 }, { "physical", 2.0 } } } });
    c->add_monster("dragao", Record { { "name", "Dragão" },
                                      { "health", 500 },
                                      { "damage_min", 10 },
                                      { "damage_max", 10 },
                                      { "attack_element", "fire" },
                                      { "fire_range", 5.0 },
                                      { "fire_wave_depth", 3 },
                                      { "fire_wave_width", 3 } });
    c->add_monster("arqueiro", Record { { "name", "Arqueiro" },
                                        { "health", 50 },
                                        { "damage_min", 3 },
                                        { "damage_max", 3 },
                                        { "ranged", true },
                                        { "attack_range", 4.0 } });
    c->add_monster("carrasco", Record { { "name", "Carrasco" },
                                        { "health", 5000 },
                                        { "damage_min", 1000 },
                                        { "damage_max", 1000 } });
    std::ifstream in(std::string(VANDOR_SOURCE_DIR) + "/data/spells.json");
    std::stringstream text;
    text << in.rdbuf();
    const Record spells = engine::parse_record(text.str()).value_or(Record::object());
    for (auto it = spells.begin(); it != spells.end(); ++it)
        if (it->is_object()) c->add_spell(it.key(), *it);
    return c;
}

// A client's auto attack on a monster.
inline Record hit_monster(const Monster& m, int64_t damage, const char* source = "melee") {
    return Record { { "type", "monster_attack" },
                    { "monster_id", m.id },
                    { "damage", damage },
                    { "source", source },
                    { "element", "physical" } };
}

class WorldTest : public ::testing::Test {
protected:
    static const std::shared_ptr<const WorldContent>& content() {
        static auto c = small_world();
        return c;
    }

    void SetUp() override { make_world(); }

    void make_world() {
        WorldOptions opts;
        opts.creator_names = creators;
        opts.services = services;
        opts.post_back = [this](std::function<void()> work) { posted.push_back(std::move(work)); };
        world = std::make_unique<World>(content(), classes, store, std::move(opts));
    }

    server::CharacterRecord character(const std::string& name, const std::string& map_id, int x, int y,
                                      const std::string& cls = "knight") {
        server::CharacterRecord c;
        c.id = ++_next_id;
        c.account_id = c.id;
        c.name = name;
        c.class_key = cls;
        c.map_id = map_id;
        c.pos_x = x;
        c.pos_y = y;
        c.hp = 100;
        c.mp = 30;
        return c;
    }

    Client enter(server::CharacterRecord c) {
        Client cl { ++_next_ticket, c.id, std::make_shared<FakeLink>() };
        world->enter(cl.ticket, std::move(c), cl.link, now);
        world->flush();
        return cl;
    }
    Client join(const std::string& name, const std::string& map_id, int x, int y) {
        return enter(character(name, map_id, x, y));
    }

    void send(const Client& c, Record msg) {
        world->handle(c.ticket, msg, now);
        world->flush();
    }
    void move(const Client& c, const char* dir, int64_t seq) {
        send(c, Record { { "type", "player_move" }, { "direction", dir }, { "seq", seq } });
    }
    // Lets time pass (the tick runs).
    void wait(double seconds) {
        now += std::chrono::duration_cast<WorldClock::duration>(Seconds(seconds));
        world->tick(now);
        world->flush();
    }
    void run_posted() {
        auto work = std::move(posted);
        posted.clear();
        for (auto& w : work)
            w();
        world->flush();
    }

    Player& player(const Client& c) { return *world->state().player(c.ticket); }

    // A monster of the type alone in a one-tile area at (x, y) of a zone.
    Monster& spawn(const char* type, int x, int y, double respawn_s = 30.0,
                   const char* map = "world_floor0") {
        Zone& z = zone(map);
        world->monsters().add_spawn(z, { content()->monster(type), x, y, 1, 1, 1, Seconds(respawn_s) }, now);
        world->flush();
        return *z.monsters.back();
    }
    // Lets time pass a tick at a time, as the loop does.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05)
            wait(0.05);
    }
    // A character of the class at that level, its record given before it enters.
    Client hero(const std::string& name, int x, int y, const std::string& cls = "knight", int64_t level = 1,
                const std::string& map = "world_floor0") {
        auto c = character(name, map, x, y, cls);
        c.level = level;
        c.hp = 100000; // clamped to the maximum: full
        c.mp = 100000;
        return enter(std::move(c));
    }
    void cast(const Client& c, const char* spell) {
        send(c, Record { { "type", "spell_cast" }, { "spell_key", spell } });
    }
    Zone& zone(const std::string& id) { return *world->state().zone(id); }

    std::string creators; // the option's names, for a test that calls make_world() again
    std::shared_ptr<const ServiceTables> services; // NPCs and their quests, for a test that sets them
    server::ClassTable classes = server::ClassTable::load(VANDOR_SOURCE_DIR);
    FakeStore store;
    std::vector<std::function<void()>> posted;
    std::unique_ptr<World> world;
    TimePoint now = TimePoint {} + 1000s;

private:
    int64_t _next_id { 100 };
    uint64_t _next_ticket { 0 };
};

} // namespace worldkit
