#pragma once
// The state every system of the world works on: the content, the zones, the players in play
// and the frames waiting to go out. Only the world's own thread touches it.

#include "server/class_table.hpp"
#include "server/world/player.hpp"
#include "server/world/world_content.hpp"
#include "server/world/zone.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::world {

struct WorldState {
    WorldState(std::shared_ptr<const WorldContent> c, const ClassTable& cls, WorldStore& s)
        : content(std::move(c))
        , classes(cls)
        , store(s) {}

    std::shared_ptr<const WorldContent> content;
    const ClassTable& classes;
    WorldStore& store;

    std::map<std::string, std::unique_ptr<Zone>, std::less<>> zones;
    std::unordered_map<uint64_t, std::unique_ptr<Player>> players; // by ticket
    std::unordered_map<int64_t, Player*> by_character;
    std::unordered_map<std::string, Player*> by_name; // lower-case name
    std::vector<Player*> dirty;                       // players with frames in their outbox
    int64_t next_item_id { 1 };
    int64_t next_monster_id { 1 };
    std::mt19937_64 rng { 0x5eed };
    bool count_changed { false };
    TimePoint now {}; // the time of the input or tick being handled

    // Hands work that finished on another thread back to the world's thread.
    std::function<void(std::function<void()>)> post_back;
    // Notes about refused or malformed requests; outside clients can cause them, so the
    // sink limits them.
    std::function<void(std::string_view kind, std::string_view line)> note;

    Zone* zone(std::string_view map_id) {
        auto it = zones.find(map_id);
        return it == zones.end() ? nullptr : it->second.get();
    }
    Player* player(uint64_t ticket) {
        auto it = players.find(ticket);
        return it == players.end() ? nullptr : it->second.get();
    }

    // A whole number from lo to hi, both included.
    int64_t roll(int64_t lo, int64_t hi) {
        if (hi <= lo) return lo;
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    }
    // True with probability p.
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }

    // The Unix second at which a moment of the world's clock falls (the client shows timers in
    // Unix time); 0 for a moment already past.
    static int64_t unix_at(TimePoint t, TimePoint now) {
        if (t <= now) return 0;
        const auto wall = std::chrono::system_clock::now() +
                          std::chrono::duration_cast<std::chrono::system_clock::duration>(t - now);
        return std::chrono::duration_cast<std::chrono::seconds>(wall.time_since_epoch()).count();
    }
    static int64_t unix_now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    static int64_t unix_ms_now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // The moment of the world's clock of a Unix second (the past for 0).
    static TimePoint from_unix(int64_t unix_s, TimePoint now) {
        const int64_t wall = unix_now();
        if (unix_s <= wall) return TimePoint {};
        return now + std::chrono::seconds(std::min<int64_t>(unix_s - wall, 400L * 24 * 3600));
    }

    void send(Player& p, Frame f) {
        if (p.outbox.empty()) dirty.push_back(&p);
        p.outbox.push_back(std::move(f));
    }
    void send(Player& p, const Record& msg) { send(p, make_frame(msg)); }
    void refuse(const Player& p, std::string_view kind, std::string_view why) {
        if (note) note(kind, std::string("character ") + std::to_string(p.id) + ": " + std::string(why));
    }
};

// Lower-case ASCII, the way names are compared.
std::string fold_name(std::string_view name);

} // namespace server::world
