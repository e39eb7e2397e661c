#pragma once
// For end-to-end fights: where the town's protection ends on the way out of the temple, a
// character put on a tile of the surface while the server is down, and frames paced in real
// time (the server keeps attack and spell cooldowns by its own clock).

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/world.hpp"
#include "server/server_world_test_base.hpp"
#include "support/running_app.hpp"

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace testkit {

constexpr int TEMPLE_X = 280, TEMPLE_Y = 251;

inline bool in_town(int x, int y) {
    for (const auto& a : worldnet::content().pz)
        if (a.floor == 0 && x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) return true;
    return false;
}

// The first tile outside the town on the shortest walk from the temple (the town's exit), and
// the tile before it, still inside.
struct TownExit {
    std::pair<int, int> outside { 0, 0 };
    std::pair<int, int> inside { 0, 0 };
};
inline TownExit town_exit() {
    std::map<std::pair<int, int>, std::pair<int, int>> from;
    std::deque<std::pair<int, int>> open { { TEMPLE_X, TEMPLE_Y } };
    from[{ TEMPLE_X, TEMPLE_Y }] = { TEMPLE_X, TEMPLE_Y };
    while (!open.empty()) {
        const auto at = open.front();
        open.pop_front();
        if (!in_town(at.first, at.second)) return { at, from[at] };
        for (auto [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
            const std::pair<int, int> next { at.first + dx, at.second + dy };
            if (from.contains(next) || !worldnet::free_tile("world_floor0", next.first, next.second))
                continue;
            from[next] = at;
            open.push_back(next);
        }
    }
    ADD_FAILURE() << "no way out of the town from the temple";
    return {};
}

// A free tile next to (x, y) outside the town, away from `not_at` (0, 0 when there is none).
inline std::pair<int, int> free_outside_next_to(std::pair<int, int> at,
                                                std::pair<int, int> not_at = { -1, -1 }) {
    for (auto [dx, dy] :
         { std::pair { 0, 1 }, { 1, 0 }, { -1, 0 }, { 0, -1 }, { 1, 1 }, { -1, 1 }, { 1, -1 }, { -1, -1 } }) {
        const std::pair<int, int> t { at.first + dx, at.second + dy };
        if (t != not_at && !in_town(t.first, t.second) &&
            worldnet::free_tile("world_floor0", t.first, t.second))
            return t;
    }
    ADD_FAILURE() << "no free tile outside the town next to " << at.first << "," << at.second;
    return { 0, 0 };
}

// Writes where the character stands on the surface (and, above 0, its level) while the server is
// down, then starts it again (its port changes).
inline bool place_on_surface(ServerFixture& server, int64_t character_id, int x, int y, int level = 0) {
    server.stop();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(server.db_path().c_str(), &db) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(
                   db, "UPDATE characters SET map_id = 'world_floor0', pos_x = ?1, pos_y = ?2 WHERE id = ?3",
                   -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int(st, 1, x);
        sqlite3_bind_int(st, 2, y);
        sqlite3_bind_int64(st, 3, character_id);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
    sqlite3_finalize(st);
    if (ok && level > 0)
        ok = sqlite3_exec(db,
                          ("UPDATE characters SET level = " + std::to_string(level) +
                           " WHERE id = " + std::to_string(character_id))
                              .c_str(),
                          nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return server.start() && ok;
}

// What the server's world holds of the character, read on the world's own thread (nothing when
// it is not in the world).
template <class T, class F>
std::optional<T> read_in_world(ServerFixture& server, int64_t character_id, F read) {
    auto done = std::make_shared<std::promise<std::optional<T>>>();
    auto got = done->get_future();
    const bool posted = server.server() && server.server()->post_to_world([=](server::world::World& w) {
        auto it = w.state().by_character.find(character_id);
        done->set_value(it == w.state().by_character.end() ? std::nullopt
                                                           : std::optional<T>(read(*it->second)));
    });
    if (!posted || got.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
    return got.get();
}

// The monster the client shows for the server's id.
inline vandor::Enemy* shown_enemy(vandor::World* w, int64_t id) {
    for (vandor::Enemy* e : w->get_enemies())
        if (e->server_id == id) return e;
    return nullptr;
}

// An account with one character standing on the first tile outside the town on the way out of
// the temple (at `level` when above 0), and the free tile beside it, outside too, for a monster.
struct AtTheExit {
    int id { -1 };
    TownExit exit;
    std::pair<int, int> beside { 0, 0 };
};
inline AtTheExit seed_character_at_the_town_exit(ServerFixture& server, const std::string& user,
                                                 const std::string& password, const std::string& name,
                                                 const std::string& class_key, int level = 0) {
    AtTheExit a;
    a.id = seed_character_on_the_surface(server, user, password, name, class_key);
    a.exit = town_exit();
    if (a.id <= 0 || !place_on_surface(server, a.id, a.exit.outside.first, a.exit.outside.second, level)) {
        ADD_FAILURE() << "could not put " << name << " at the town's exit";
        a.id = -1;
        return a;
    }
    a.beside = free_outside_next_to(a.exit.outside, a.exit.inside);
    return a;
}

// A monster of that configuration alone on (x, y) of the surface, spawned in the running server's
// world (respawning after 10 minutes); its id, or 0 when it could not be placed.
inline int64_t spawn_on_surface(ServerFixture& fx, const vandor::MonsterConfig* config, int x, int y) {
    using namespace std::chrono_literals;
    auto made = std::make_shared<std::promise<int64_t>>();
    auto id = made->get_future();
    const bool posted = fx.server()->post_to_world([=](server::world::World& w) {
        server::world::Zone* z = w.state().zone("world_floor0");
        if (!z || !config ||
            !w.monsters().add_spawn(
                *z, server::world::MonsterSpawn { config, x, y, 1, 1, 1, server::world::Seconds(600) },
                w.state().now))
            return made->set_value(0);
        made->set_value(z->monsters.back()->id);
    });
    if (!posted || id.wait_for(5s) != std::future_status::ready) return 0;
    return id.get();
}

} // namespace testkit
