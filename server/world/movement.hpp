#pragma once
// Where players go. Every player_move is one step in one of eight directions, checked against
// the server's own grid and doors and against how fast the client can step; it is answered
// with player_move_ack, or with player_correct to the tile the server holds. A step onto a
// stair of a world floor takes the player to the other floor (zone_enter). map_change leaves a
// fixed map by one of its exits, or brings a player back to the temple after death.

#include "server/world/chunk_stream.hpp"
#include "server/world/presence.hpp"

#include <optional>
#include <string_view>

namespace server::world {

struct Step {
    int dx;
    int dy;
};
// The wire names of the eight directions ("north", "ne", ...); nullopt for anything else.
std::optional<Step> step_of(std::string_view direction);

class Movement {
public:
    static constexpr double MOVE_DELAY = 0.18; // seconds of a straight step
    static constexpr double DIAGONAL_PENALTY = 1.4142;
    // Steps may run this much faster than the client's own timer (frame jitter, bunching).
    static constexpr double RATE_SLACK = 0.85;
    // After a correction the tile is restated once no step has come for this long.
    static constexpr Seconds RESYNC_IDLE { 0.4 };

    Movement(WorldState& w, Presence& presence, ChunkStream& chunks)
        : _w(w)
        , _presence(presence)
        , _chunks(chunks) {}

    void on_move(Player& p, const Record& msg, TimePoint now);
    void on_turn(Player& p, const Record& msg, TimePoint now);
    void on_map_change(Player& p, const Record& msg, TimePoint now);
    void tick(TimePoint now);

    // Puts p on (x, y) of zone z and sends it zone_enter with what it sees there.
    void relocate(Player& p, Zone& z, int x, int y);

    // Seconds of step time a step costs (haste halves it).
    static double step_cost(Step s, bool haste);

private:
    void correct(Player& p, int64_t seq, std::string_view why);
    void respawn(Player& p);

    WorldState& _w;
    Presence& _presence;
    ChunkStream& _chunks;
};

} // namespace server::world
