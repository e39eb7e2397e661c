#pragma once
// Socket tests of the world: the server with the real content, on a clock the test moves (so a
// walk at the client's pace takes no time), and characters put where a test needs them by
// writing their stored position while the server is down.

#include "common/chunk_codec.hpp"
#include "common/tile_rules.hpp"
#include "server/world/world_content.hpp"
#include "server_test_base.hpp"

#include <fmt/format.h>
#include <sqlite3.h>
#include <tuple>

namespace worldnet {

using engine::Record;
using server::world::WorldContent;
using testkit::WsTestClient;
using namespace std::chrono_literals;

inline const WorldContent& content() {
    static auto c = WorldContent::load(VANDOR_SOURCE_DIR);
    return *c;
}

inline const vandor::TileGrid* grid_of(const std::string& map_id) {
    const WorldContent& c = content();
    if (auto f = vandor::world_floor_of(map_id)) {
        auto it = c.floors.find(*f);
        return it == c.floors.end() ? nullptr : &it->second.grid;
    }
    auto it = c.maps.find(map_id);
    return it == c.maps.end() ? nullptr : &it->second.grid;
}

inline std::vector<const vandor::MapObject*> objects_of(const std::string& map_id) {
    const WorldContent& c = content();
    if (auto f = vandor::world_floor_of(map_id)) return c.world.objects_on_floor(*f);
    std::vector<const vandor::MapObject*> out;
    if (auto it = c.maps.find(map_id); it != c.maps.end())
        for (const auto& o : it->second.config.objects)
            out.push_back(&o);
    return out;
}

// A tile a player can stand and walk on: passable, no door, no stair or teleport.
inline bool free_tile(const std::string& map_id, int x, int y) {
    const vandor::TileGrid* g = grid_of(map_id);
    if (!g || !g->contains(x, y)) return false;
    const int id = g->at(x, y);
    if (!vandor::is_passable_id(id) || vandor::is_stair_id(id) || vandor::is_teleport_id(id)) return false;
    for (const auto* o : objects_of(map_id))
        if (o->type == "door" && o->x == x && o->y == y) return false;
    return true;
}

// The free tile nearest (x, y) from which `run` more tiles east are free too.
inline std::pair<int, int> free_run(const std::string& map_id, int run, int x, int y) {
    for (int r = 0; r < 300; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                bool ok = true;
                for (int i = 0; i <= run && ok; ++i)
                    ok = free_tile(map_id, x + dx + i, y + dy);
                if (ok) return { x + dx, y + dy };
            }
    ADD_FAILURE() << "no free run of " << run << " on " << map_id;
    return { 0, 0 };
}

struct Hero {
    std::string user;
    int64_t id { 0 };
    std::unique_ptr<WsTestClient> ws;
    Record we;
    int64_t seq { 0 };
    WsTestClient* operator->() { return ws.get(); }
};

class WorldSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.hooks().now = clock.fn();
        ASSERT_TRUE(fx.start());
    }

    // A new account with one character, which then leaves the game.
    Hero create(const std::string& user, const std::string& cls = "knight") {
        Hero h;
        h.user = user;
        auto c = std::make_unique<WsTestClient>();
        EXPECT_TRUE(c->connect(fx.url())) << c->last_error();
        EXPECT_TRUE(testkit::register_account(*c, user, "segredo1").ok) << user;
        auto we = testkit::create_character(*c, "Heroi " + user, cls);
        EXPECT_TRUE(we && (*we)["type"] == "world_enter") << user;
        if (we) h.id = engine::rec::i(*we, "your_id");
        c->close();
        return h;
    }

    // Writes where each character stands while the server is down, then starts it again.
    void place(const std::vector<std::tuple<Hero*, std::string, int, int>>& where) {
        fx.stop();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(fx.db_path().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        for (const auto& [hero, map, x, y] : where) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(
                          db, "UPDATE characters SET map_id = ?1, pos_x = ?2, pos_y = ?3 WHERE id = ?4", -1,
                          &st, nullptr),
                      SQLITE_OK);
            sqlite3_bind_text(st, 1, map.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, x);
            sqlite3_bind_int(st, 3, y);
            sqlite3_bind_int64(st, 4, hero->id);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        ASSERT_TRUE(fx.start());
    }

    // Logs in and plays the hero's character; its world_enter is kept in `we`.
    void play(Hero& h) {
        h.ws = std::make_unique<WsTestClient>();
        ASSERT_TRUE(h.ws->connect(fx.url())) << h.ws->last_error();
        ASSERT_TRUE(testkit::login(*h.ws, h.user, "segredo1").ok) << h.user;
        h.ws->send(Record { { "type", "char_select" }, { "character_id", h.id } });
        auto we = h.ws->recv_type("world_enter");
        ASSERT_TRUE(we) << h.user;
        h.we = *we;
        h.ws->send(Record { { "type", "client_ready" } });
        h.seq = 0;
    }

    // One step at the client's pace (the server's clock moves on by a step's time first). The
    // clock is the server's, read when the step reaches the world: wait for each answer before
    // the next step, or several steps meet one reading of it.
    void step(Hero& h, const char* dir) {
        const bool diagonal = std::string_view(dir).size() == 2;
        clock.advance(diagonal ? 255ms : 180ms);
        h->send(Record { { "type", "player_move" }, { "direction", dir }, { "seq", ++h.seq } });
    }
    // The answer to the step just sent: its ack or its correction.
    std::optional<Record> answer(Hero& h) {
        for (;;) {
            auto m = h->recv(5s);
            if (!m) return m;
            const std::string t = engine::rec::s(*m, "type");
            if (t == "player_move_ack" || t == "player_correct") return m;
        }
    }
    // Waits for a message of the type, skipping others; nullopt after the timeout.
    std::optional<Record> expect(Hero& h, std::string_view type, std::chrono::milliseconds timeout = 5s) {
        return h->recv_type(type, timeout);
    }
    // Nothing of that type comes before the answer to a pile query at (x, y): the world takes a
    // client's messages in order, so that answer comes after whatever the ones before caused.
    bool none_before_pile(Hero& h, std::string_view type, int x, int y, int floor) {
        h->send(Record { { "type", "pile_query" }, { "x", x }, { "y", y }, { "floor", floor } });
        for (;;) {
            auto m = h->recv(5s);
            if (!m) return false;
            const std::string t = engine::rec::s(*m, "type");
            if (t == type) return false;
            if (t == "pile_items") return true;
        }
    }

    // The chunks pushed on arrival, read up to the answer of a pile query at (x, y): their keys
    // ("floor,cx,cy" packed by vandor::chunk_key).
    std::vector<std::string> arrival_chunks(Hero& h, int x, int y, int floor) {
        std::vector<std::string> keys;
        h->send(Record { { "type", "pile_query" }, { "x", x }, { "y", y }, { "floor", floor } });
        for (;;) {
            auto m = h->recv(5s);
            if (!m) return keys;
            const std::string t = engine::rec::s(*m, "type");
            if (t == "chunk_load") {
                const vandor::ChunkData c = vandor::ChunkData::read(*m);
                keys.push_back(fmt::format("{},{},{}", c.floor, c.cx, c.cy));
            }
            if (t == "pile_items") return keys;
        }
    }

    testkit::ServerFixture fx { VANDOR_SOURCE_DIR };
    FakeClock clock;
};

} // namespace worldnet
