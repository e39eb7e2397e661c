// The zone lists a world_enter record carries, placed the same way at the first entry and at the
// re-entry of a character switch, on a fixed map and in the streamed world: door states over the
// map's own doors, spell walls, lasting ground effects, the other players with those whose
// player_spawn was held back while no world was ready, the skull and the status timers. And a
// zone_effect that arrives while no world is ready draws nothing.
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "dispatch_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/world_probe.hpp"

#include <set>
#include <tuple>

using namespace dispatch_test;
using vandor::Game;

namespace {

// A 100 by 100 grass map with a closed door at (5, 2) and an open one at (7, 2).
constexpr Vec2i FIXED_ORIGIN { 2, 2 };
constexpr Vec2i STREAMED_ORIGIN = ENTRY;

class GameZoneLists : public DispatchFixture {
protected:
    void SetUp() override {
        DispatchFixture::SetUp();
        // Large enough to be drawn over more than one frame, as the village is.
        std::string row;
        for (int x = 0; x < 100; ++x)
            row += "2 ";
        std::string rows;
        for (int y = 0; y < 100; ++y)
            rows += row + "\n";
        put("data/maps/m.txt", rows);
        put("data/maps/maps.json", R"({"m": {"file": "maps/m.txt", "objects": [
            {"type": "door", "x": 5, "y": 2}, {"type": "door", "x": 7, "y": 2, "open": true}]}})");
        reload_tables();
        vandor::events().status_timers_update.connect(
            timers_owner, [this](int64_t a, int64_t b, int64_t c) { timers.emplace_back(a, b, c); });
    }

    // The record of a character standing at `o`, on the fixed map "m" or in the streamed world,
    // with one entry in each list, all placed relative to `o`.
    Record record(bool streamed, Vec2i o) const {
        Record r { { "your_id", OWN_ID }, { "name", "Eu" },  { "class", "knight" },
                   { "level", 3 },        { "max_hp", 200 }, { "backpack", Record::array() } };
        if (streamed) {
            r["world_x"] = o.x;
            r["world_y"] = o.y;
            r["floor"] = 0;
        } else {
            r["map_id"] = "m";
            r["pos"] = { { "x", o.x }, { "y", o.y } };
        }
        r["doors"] = Record::array({ { { "x", o.x + 3 }, { "y", o.y }, { "open", true } },
                                     { { "x", o.x + 5 }, { "y", o.y }, { "open", false } } });
        r["walls"] = Record::array({ { { "x", o.x + 1 }, { "y", o.y + 1 }, { "duration", 30.0 } } });
        r["ground_effects"] = Record::array({ { { "x", o.x + 6 },
                                                { "y", o.y + 4 },
                                                { "radius", 1 },
                                                { "element", "energy" },
                                                { "duration", 30.0 } } });
        r["players"] = Record::array({ { { "id", 21 },
                                         { "name", "Ana" },
                                         { "class", "paladin" },
                                         { "x", o.x + 2 },
                                         { "y", o.y + 3 } } });
        r["skull"] = 3;
        r["pz_lock_until"] = 111;
        r["white_skull_until"] = 222;
        r["red_skull_until"] = 333;
        return r;
    }
    // A player_spawn the server sends while the world is being built.
    void spawn_while_loading(Vec2i o) {
        send("player_spawn",
             { { "id", 22 }, { "name", "Rui" }, { "class", "knight" }, { "x", o.x + 3 }, { "y", o.y + 3 } });
    }
    // The cells covered by lasting ground effects.
    std::set<std::pair<int, int>> ground_effect_cells() const {
        std::set<std::pair<int, int>> out;
        for (const auto& c : w()->entities()->children())
            if (auto* n = dynamic_cast<engine::Node2D*>(c.get());
                n && !n->is_queued_for_deletion() && n->name().rfind("GroundEffect", 0) == 0)
                out.emplace(int(n->position().x) / 16, int(n->position().y) / 16);
        return out;
    }
    // Lets the deferred first population drain.
    void settle() {
        for (int i = 0; i < 5; ++i)
            frame();
    }

    engine::Lifetime timers_owner;
    std::vector<std::tuple<int64_t, int64_t, int64_t>> timers;
};

} // namespace

TEST_F(GameZoneLists, TheRecordsListsArePlacedAtTheFirstEntryAndAtTheReEntry) {
    struct Case {
        const char* what;
        bool reentry;
        bool streamed;
        bool spawn_held; // the player_spawn waits for the world rather than being placed at once
    };
    const Case cases[] = {
        { "first entry on a fixed map", false, false, true },
        { "first entry in the streamed world", false, true, true },
        { "re-entry onto a fixed map", true, false, true },
        // the streamed world is built at once: the spawn finds it ready
        { "re-entry into the streamed world", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2i o = c.streamed ? STREAMED_ORIGIN : FIXED_ORIGIN;
        const Record r = record(c.streamed, o);
        size_t held = 0;
        if (!c.reentry) {
            world_enter = r;
            restart([&] {
                spawn_while_loading(o);
                // an effect of another caster before any world exists: nothing to draw it on
                send("zone_effect", { { "kind", "spell" }, { "x", o.x }, { "y", o.y } });
                held = vandor::GameProbe::pending_player_spawns(*game).size();
            });
        } else {
            // The switch is answered from the other kind of world than the one entered.
            world_enter = record(!c.streamed, c.streamed ? FIXED_ORIGIN : STREAMED_ORIGIN);
            world_enter.erase("skull");
            restart();
            const engine::NodeRef<vandor::World> before(w());
            timers.clear();
            Record msg = r;
            msg["type"] = "world_enter";
            send(msg);
            spawn_while_loading(o);
            held = vandor::GameProbe::pending_player_spawns(*game).size();
            for (int i = 0; i < 200 && (before || !w() || !vandor::GameProbe::world_ready(*game) ||
                                        vandor::GameProbe::loading_shown(*game));
                 ++i)
                frame();
            ASSERT_FALSE(before) << "the old world is gone";
        }
        ASSERT_NE(w(), nullptr);
        ASSERT_TRUE(vandor::GameProbe::world_ready(*game));
        settle();
        if (c.streamed) {
            send(chunk(1, 1, 0).to_record()); // the tiles under the lists
            frame();
        }
        EXPECT_EQ(vandor::WorldProbe(w())._chunk_mode, c.streamed);
        EXPECT_EQ(held, c.spawn_held ? 1u : 0u);

        EXPECT_TRUE(w()->is_passable(o.x + 3, o.y)) << "a door the list opens";
        EXPECT_FALSE(w()->is_passable(o.x + 5, o.y)) << "a door the list closes";
        if (!c.streamed) {
            std::vector<bool> open;
            for (const auto& child : w()->entities()->children())
                if (auto* d = dynamic_cast<vandor::Door*>(child.get())) open.push_back(d->is_open);
            EXPECT_EQ(open, (std::vector<bool> { true, false })) << "the map's own doors show the states";
        }
        EXPECT_FALSE(w()->is_passable(o.x + 1, o.y + 1)) << "the wall";
        EXPECT_TRUE(w()->is_passable(o.x + 1, o.y + 2));
        const int gx = o.x + 6, gy = o.y + 4;
        EXPECT_EQ(ground_effect_cells(),
                  (std::set<std::pair<int, int>> {
                      { gx, gy - 1 }, { gx - 1, gy }, { gx, gy }, { gx + 1, gy }, { gx, gy + 1 } }))
            << "a ground effect of radius 1";
        ASSERT_NE(remote(21), nullptr);
        ASSERT_NE(remote(22), nullptr) << "the player_spawn that came while the world was built";
        EXPECT_EQ(remote(22)->grid_pos, (Vec2i { o.x + 3, o.y + 3 }));
        EXPECT_TRUE(vandor::GameProbe::pending_player_spawns(*game).empty());
        ASSERT_NE(player(), nullptr);
        EXPECT_EQ(player()->skull_type, 3);
        ASSERT_FALSE(timers.empty());
        EXPECT_EQ(timers.back(), std::make_tuple(int64_t(111), int64_t(222), int64_t(333)));
    }
}

TEST_F(GameZoneLists, AZoneEffectWhileNoWorldIsReadyDrawsNothing) {
    // Every node under the world, effects and their parts included.
    auto nodes_under = [](const engine::Node* n) {
        size_t count = 0;
        std::vector<const engine::Node*> todo { n };
        while (!todo.empty()) {
            const engine::Node* at = todo.back();
            todo.pop_back();
            ++count;
            for (const auto& c : at->children())
                todo.push_back(c.get());
        }
        return count;
    };
    const Record wall_tiles = Record::array({ Record::array({ 41, 41 }) });
    struct Kind {
        const char* kind;
        Record fields;
    };
    const std::vector<Kind> kinds = {
        { "spell", { { "x", 41 }, { "y", 40 }, { "fx", "heal" }, { "element", "holy" } } },
        { "proj",
          { { "proj", "fire_bolt" }, { "from_x", 40 }, { "from_y", 40 }, { "to_x", 44 }, { "to_y", 40 } } },
        { "volley", { { "x", 41 }, { "y", 40 } } },
        { "earthquake", { { "x", 41 }, { "y", 40 }, { "radius", 2.0 } } },
        { "electric_wall", { { "tiles", wall_tiles } } },
        { "vital_heal", { { "x", 41 }, { "y", 40 } } },
        { "fire_wave", { { "from_x", 40 }, { "from_y", 40 }, { "dir", "right" } } },
    };
    enum class Situation { NoWorld, Building, Ready };
    for (const Kind& k : kinds)
        for (Situation s : { Situation::NoWorld, Situation::Building, Situation::Ready }) {
            SCOPED_TRACE(std::string(k.kind) + (s == Situation::NoWorld    ? " without a world"
                                                : s == Situation::Building ? " while the world is built"
                                                                           : " in a ready world"));
            vandor::World* world_node = w();
            ASSERT_NE(world_node, nullptr);
            if (s == Situation::NoWorld) vandor::GameProbe::world(*game).reset();
            if (s != Situation::Ready) vandor::GameProbe::world_ready(*game) = false;
            const size_t before = nodes_under(world_node);
            Record msg = k.fields;
            msg["kind"] = k.kind;
            send("zone_effect", msg);
            if (s == Situation::Ready)
                EXPECT_GT(nodes_under(world_node), before) << "the kind draws in a ready world";
            else
                EXPECT_EQ(nodes_under(world_node), before);
            vandor::GameProbe::world(*game).reset(world_node);
            vandor::GameProbe::world_ready(*game) = true;
        }
}
