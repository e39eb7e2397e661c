#pragma once
// The flags the server's options give characters: game masters (`is_gm`), who see every
// player on their maps (`gm_players`, every 2 s while something changed), and creators
// (`is_creator`), whose PvP kills and deaths are marked for the recorder of the web build
// (`record_highlight`).

#include "server/world/world_state.hpp"

#include <set>

namespace server::world {

// Comma-separated names as lower-case names; blanks around each are dropped.
std::set<std::string> name_set(std::string_view list);

class Flags {
public:
    static constexpr Seconds GM_EVERY { 2.0 };
    static constexpr int64_t HIGHLIGHT_PRE_MS = 5000;
    static constexpr int64_t HIGHLIGHT_POST_MS = 5000;

    Flags(WorldState& w, std::set<std::string> gms, std::set<std::string> creators)
        : _w(w)
        , _gms(std::move(gms))
        , _creators(std::move(creators)) {}

    // Entry: the character's flags from the options (a stored is_gm stays).
    void on_enter(Player& p);
    bool is_creator(const Player& p) const { return _creators.count(fold_name(p.name())) != 0; }
    // A player killed another: each creator of the two gets record_highlight.
    void pvp_kill(Player& killer, Player& victim, int64_t unix_ms);
    void tick(TimePoint now);

private:
    WorldState& _w;
    std::set<std::string> _gms;
    std::set<std::string> _creators;
    TimePoint _next {};
    Record _sent;
};

} // namespace server::world
