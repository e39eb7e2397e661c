#pragma once
// Who sees whom. A player watches the chunks of its zone within VIEW_RADIUS of the chunk it
// stands in, and keeps watching one until it is more than LEAVE_RADIUS away (so walking
// along a chunk edge does not flicker). Whatever stands or lies in a watched chunk is in
// view: other players are spawned, moved, turned and despawned for the watchers, ground items
// spawned and removed. Every other system sends what happens in a place through here.

#include "server/world/world_state.hpp"

namespace server::world {

class Presence {
public:
    static constexpr int VIEW_RADIUS = 2;
    static constexpr int LEAVE_RADIUS = 3;

    explicit Presence(WorldState& w)
        : _w(w) {}

    // Puts p into its zone on its tile. The watchers of its chunk get player_spawn; p's own
    // view is filled without messages (the arrival record lists what it sees).
    void place(Player& p);
    // Takes p out of its zone. Its watchers get player_despawn; with tell_self p also gets the
    // despawns and removals of everything it saw (a jump within the zone the client keeps).
    void remove(Player& p, bool tell_self);
    // p stepped within its zone from (old_x, old_y).
    void moved(Player& p, int old_x, int old_y);
    void turned(Player& p);

    // The lists of world_enter and zone_enter: what p sees where it stands (players, ground
    // items), the doors of its zone, and the lists other systems fill (monsters, walls, ...).
    void arrival_lists(const Player& p, Record& into);
    Record players_in_view(const Player& p);
    Record items_in_view(const Player& p);
    static Record doors_of(const Zone& z);

    // Sends f to every player watching the chunk of (x, y) in z (except `except`).
    void to_watchers(Zone& z, int x, int y, const Frame& f, const Player* except = nullptr);
    // A ground item came or went: its watchers are told.
    void item_added(Zone& z, const GroundItem& g);
    void item_removed(Zone& z, const GroundItem& g);

    static Record spawn_record(const Player& p);
    static Record item_record(const GroundItem& g);
    static Record item_spawn_message(const GroundItem& g);

private:
    void update_view(Player& p, bool tell);
    void watch(Player& p, int cx, int cy, bool tell);
    void unwatch(Player& p, uint64_t chunk, bool tell);

    WorldState& _w;
};

} // namespace server::world
