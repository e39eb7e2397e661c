#pragma once
// Parties: invitations by name (answered within 30 s), at most five members, a leader who
// alone invites, kicks and promotes. A leaving leader hands the lead to the next member; a
// party left with one member disbands. Every change goes to the members as party_update; their
// points and places as party_member_stats while they change (always naming every member);
// party chat reaches the members only; a kill's experience is shared by the members near it.

#include "server/world/world_state.hpp"

#include <map>
#include <optional>
#include <unordered_map>

namespace server::world {

class Parties {
public:
    static constexpr size_t MAX_MEMBERS = 5;
    static constexpr Seconds INVITE_TIME { 30.0 };
    static constexpr Seconds STATS_EVERY { 0.5 };
    static constexpr int SHARE_RANGE = 15; // tiles from the kill, on its floor

    explicit Parties(WorldState& w)
        : _w(w) {}

    void on_invite(Player& p, const Record& msg, TimePoint now);
    void on_accept(Player& p, const Record& msg, TimePoint now);
    void on_decline(Player& p, const Record& msg, TimePoint now);
    void on_leave(Player& p, const Record& msg, TimePoint now);
    void on_kick(Player& p, const Record& msg, TimePoint now);
    void on_promote(Player& p, const Record& msg, TimePoint now);
    // A party line: to the members (the sender included). False when p is in no party.
    bool chat(Player& p, const std::string& line);
    // The character leaves the game: it leaves its party too.
    void player_left(Player& p);
    // party_member_stats where the members' values changed.
    void tick(TimePoint now);

    // Splits the experience of a kill at (x, y) of the killer's zone among the members of the
    // killer's party who stand near it (the killer included): each gets party_xp_share and
    // xp_gained with its part; the killer's xp_gained also carries the kill's `gold`. Returns
    // each character's part (the killer alone, told by xp_gained only, when it has no party or
    // nobody is near).
    std::vector<std::pair<Player*, int64_t>> share_kill_xp(Player& killer, int64_t amount, int x, int y,
                                                           int64_t gold = 0);

    // The party of a character, 0 when none.
    int64_t party_of(int64_t character_id) const;

private:
    struct Party {
        int64_t leader { 0 };
        std::vector<int64_t> members; // in joining order
        Record last_stats;            // the members' values last sent
    };
    struct Invite {
        int64_t from { 0 };
        TimePoint until {};
    };

    Party* find(int64_t party_id);
    void remove_member(int64_t party_id, int64_t character_id, bool tell_leaver);
    void send_update(Party& party);
    Record member_record(int64_t id, bool full) const;
    void notice(Player& p, std::string_view text);

    WorldState& _w;
    int64_t _next_id { 1 };
    std::unordered_map<int64_t, Party> _parties;     // by party id
    std::unordered_map<int64_t, int64_t> _member_of; // character id -> party id
    std::multimap<int64_t, Invite> _invites;         // invited character id -> invitation
    TimePoint _next_stats {};
};

} // namespace server::world
