#pragma once
// The buffs running on players: put on by spells, each shown to whoever sees its bearer
// (buff_applied) and taken off when it ends, runs out of points or is purged (buff_expired).
// Haste also lets the bearer's steps come twice as fast.

#include "server/world/presence.hpp"

namespace server::world {

class Buffs {
public:
    // The longest any buff may run, whatever a spell says.
    static constexpr Seconds MAX_DURATION { 120.0 };

    Buffs(WorldState& w, Presence& presence)
        : _w(w)
        , _presence(presence) {}

    // Puts a buff of that type on p for `duration`, replacing one of the same type.
    void apply(Player& p, const std::string& type, double value, Seconds duration, TimePoint now);
    // Takes the buff of that type off p; false when it had none.
    bool remove(Player& p, std::string_view type);
    // Takes every buff off p (its death).
    void clear(Player& p);
    // The buff a purge takes: the strongest kind first.
    bool purge_one(Player& p, TimePoint now);
    // Ends the buffs whose time has come.
    void tick(TimePoint now);

private:
    void expired(Player& p, const std::string& type);

    WorldState& _w;
    Presence& _presence;
};

} // namespace server::world
