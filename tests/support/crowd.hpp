#pragma once
// A crowd of real socket clients for load runs and crowd tests, all on a few threads: each
// member connects from a loopback address of its own choosing, logs in (trying again while the
// server answers busy), enters its character and, once every member is in, walks a step every
// step_every back and forth between its tile and the one east of it, says a zone line every
// chat_every and pings as the game client does. Each member keeps what its client sees: the
// answers to its steps and how long they took, the tile the server holds it on (from those
// answers), the zone lines it heard and where it last saw every other player.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct CrowdMember {
    std::string user;
    std::string password;
    int64_t character_id { 0 };
    std::string from; // local address, 127.0.0.x
};

struct CrowdPlan {
    std::string url; // ws://127.0.0.1:PORT/ws
    std::vector<CrowdMember> members;
    std::chrono::milliseconds step_every { 250 };
    std::chrono::milliseconds chat_every { 5000 };
    std::chrono::milliseconds ping_every { 2000 };
    std::chrono::milliseconds walk_for { 10000 }; // from the moment the last member is in
    std::chrono::milliseconds settle { 2000 };    // then reading only, before everyone leaves
    std::chrono::milliseconds enter_within { 120000 };
    int threads { 4 };
    // Called on a crowd thread as the walk starts (true) and as it ends (false).
    std::function<void(bool started)> on_walk;
    // When set, the walk also ends once it turns true.
    const std::atomic<bool>* stop { nullptr };
};

struct CrowdMemberResult {
    int64_t id { 0 };
    bool entered { false };
    std::string failure;   // why it did not enter, or why its connection ended early
    bool closed { false }; // the connection ended before the crowd left
    int close_code { -1 };
    int64_t steps { 0 };
    int64_t acks { 0 };
    int64_t corrections { 0 };
    int64_t chats_sent { 0 };
    int64_t chats_heard { 0 };                   // zone lines of others
    int64_t moves_heard { 0 };                   // player_moved frames of others
    std::pair<int, int> at { 0, 0 };             // the tile the server holds it on, by its answers
    std::map<int64_t, std::pair<int, int>> seen; // others in view, where last seen
    std::map<int64_t, int64_t> lines_from;       // zone lines heard, by sender
};

struct CrowdResult {
    std::vector<CrowdMemberResult> members;
    std::vector<double> ack_ms;  // player_move -> player_move_ack of every acknowledged step
    std::vector<double> pong_ms; // ping -> pong during the walk (the network threads answer it)
    int64_t frames { 0 };        // received by all members during the walk
    int64_t bytes { 0 };
    double walk_seconds { 0 };
    bool all_entered { false };

    int64_t steps() const;
    int64_t acks() const;
    int64_t corrections() const;
    int closed() const;
    // The value below which a share p (0..1) of the acknowledgement times lie.
    double percentile_ms(double p) const;
    static double percentile_of(std::vector<double> v, double p);
};

CrowdResult run_crowd(const CrowdPlan& plan);

// Up to n tiles of the map (a fixed map id or world_floorN) that a player can stand on with a
// free tile east of it, spread over the map (stepping `spacing` tiles in each direction, then
// filling in); several members may share one.
std::vector<std::pair<int, int>> crowd_spots(const std::string& map_id, size_t n, int spacing = 3);

// Writes where each character stands, while the server is down.
bool place_characters(const std::string& db_path, const std::string& map_id,
                      const std::vector<std::pair<int64_t, std::pair<int, int>>>& where);

} // namespace testkit
