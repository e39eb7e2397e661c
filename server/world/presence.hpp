#pragma once
// Who sees whom. A player watches the chunks of its zone within VIEW_RADIUS of the chunk it
// stands in, and keeps watching one until it is more than LEAVE_RADIUS away (so walking
// along a chunk edge does not flicker). Whatever stands or lies in a watched chunk is in
// view: other players and monsters are spawned, moved, turned and despawned for the watchers,
// ground items spawned and removed; spell walls, ground fires and the bodies of the fallen are
// shown to whoever comes by. A dead player is out of sight until it respawns (its body shows).
// Every other system sends what happens in a place through here.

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
    // Sends `own` to p and `others` to the rest who see p.
    void to_self_and_watchers(Player& p, const Record& own, const Record& others);

    // A monster came into the world (or back, `respawn`), stepped, or left it (`died`: it was
    // killed, else it only went away).
    void monster_placed(Zone& z, Monster& m, bool respawn);
    void monster_moved(Zone& z, Monster& m, int old_x, int old_y);
    void monster_removed(Zone& z, Monster& m, bool died);
    Record monsters_in_view(const Player& p);
    static Record monster_record(const Monster& m);
    // A ground item came or went: its watchers are told.
    void item_added(Zone& z, const GroundItem& g);
    void item_removed(Zone& z, const GroundItem& g);

    static Record spawn_record(const Player& p);
    static Record wall_record(const Wall& w, TimePoint now);
    static Record dot_record(const GroundDot& d, TimePoint now);
    static Record item_record(const GroundItem& g);
    static Record item_spawn_message(const GroundItem& g);

private:
    void update_view(Player& p, bool tell);
    void watch(Player& p, int cx, int cy, bool tell);
    void unwatch(Player& p, uint64_t chunk, bool tell);
    // What lies on the zone in chunk (cx, cy) that p is shown as it comes into view.
    void show_zone_things(Player& p, int cx, int cy);

    WorldState& _w;
};

} // namespace server::world
