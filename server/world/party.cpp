/*
 * Keeps the parties in two tables that must agree: one from party id to its members and leader,
 * one from character id to party id. The request handlers resolve the sender through the second
 * table, check rights against the first, and answer a refusal with a notice. Joins and promotions
 * change the tables directly, while leaving, kicks and departures from the game share one removal
 * path that also picks a new leader or disbands. Changes of membership or lead end in a full
 * update, and a periodic tick sends the lighter stats and drops expired invitations. Members are
 * held by id and looked up among the characters in the world before each send, so an id with no
 * player there is skipped.
 */
#include "server/world/party.hpp"

#include "server/world/zone.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace server::world {
namespace {

namespace rec = engine::rec;

// Counted in bytes, so an accented letter in UTF-8 takes more than one.
constexpr size_t MAX_NAME = 64;

} // namespace

// Ids are handed out from 1, which leaves 0 free to mean no party; find(0) then gives null, so
// callers can chain the two without a check between them.
int64_t Parties::party_of(int64_t character_id) const {
    auto it = _member_of.find(character_id);
    return it == _member_of.end() ? 0 : it->second;
}

// The pointer stays good while other parties are added, but not once remove_member has erased this
// one.
Parties::Party* Parties::find(int64_t party_id) {
    auto it = _parties.find(party_id);
    return it == _parties.end() ? nullptr : &it->second;
}

void Parties::notice(Player& p, std::string_view text) {
    _w.send(p, Record { { "type", "server_notice" }, { "message", std::string(text) } });
}

// Without `full` the name and class are left out, as they are only needed when the membership is
// restated. A member with no player in the world still gets a record, with zeros and online false,
// so the list keeps its length and order.
Record Parties::member_record(int64_t id, bool full) const {
    Record m { { "id", id } };
    auto it = _w.by_character.find(id);
    const Player* p = it == _w.by_character.end() ? nullptr : it->second;
    if (full) {
        m["name"] = p ? p->name() : std::string("?");
        m["class"] = p ? p->record.class_key : std::string();
    }
    m["level"] = p ? p->record.level : 0;
    m["hp"] = p ? p->hp : 0;
    m["max_hp"] = p ? p->max_hp : 0;
    m["mp"] = p ? p->mp : 0;
    m["max_mp"] = p ? p->max_mp : 0;
    m["x"] = p ? p->x : 0;
    m["y"] = p ? p->y : 0;
    m["floor"] = p && p->zone ? p->zone->wire_floor() : 0;
    m["online"] = p != nullptr;
    return m;
}

// Call it after the tables are final: it sends the leader and members as they stand. The frame is
// built once and shared by the recipients.
void Parties::send_update(Party& party) {
    Record members = Record::array();
    for (int64_t id : party.members)
        members.push_back(member_record(id, true));
    const Frame f = make_frame(
        Record { { "type", "party_update" }, { "leader_id", party.leader }, { "members", members } });
    for (int64_t id : party.members)
        if (auto it = _w.by_character.find(id); it != _w.by_character.end()) _w.send(*it->second, f);
    party.last_stats = Record(); // the next tick restates the values
}

void Parties::on_invite(Player& p, const Record& msg, TimePoint now) {
    std::string name = rec::s(msg, "target_name");
    // An overlong name is treated as an empty one, so the refusal below shows "?" instead of
    // echoing it.
    if (name.size() > MAX_NAME) name.clear();
    // The action is taken before the lookup, so a mistyped name costs as much as a good one.
    if (!p.actions.take(now)) return notice(p, "Aguarde um instante.");
    auto target = _w.by_name.find(fold_name(name));
    if (name.empty() || target == _w.by_name.end())
        return notice(p, fmt::format("{} não está online.", name.empty() ? std::string("?") : name));
    Player& t = *target->second;
    if (t.id == p.id) return notice(p, "Você não pode convidar a si mesmo.");
    // An inviter without a party passes here; its party is only created when the invitation is
    // accepted.
    const int64_t mine = party_of(p.id);
    if (Party* party = find(mine)) {
        if (party->leader != p.id) return notice(p, "Só o líder pode convidar.");
        if (party->members.size() >= MAX_MEMBERS) return notice(p, "A party está cheia.");
    }
    if (party_of(t.id)) return notice(p, fmt::format("{} já está em uma party.", t.name()));
    // One open invitation per pair: a new one restarts its time.
    for (auto [it, end] = _invites.equal_range(t.id); it != end;)
        it = it->second.from == p.id ? _invites.erase(it) : std::next(it);
    _invites.emplace(t.id,
                     Invite { p.id, now + std::chrono::duration_cast<WorldClock::duration>(INVITE_TIME) });
    _w.send(t,
            Record { { "type", "party_invite_received" }, { "from_name", p.name() }, { "from_id", p.id } });
    notice(p, fmt::format("Convite enviado para {}.", t.name()));
}

void Parties::on_accept(Player& p, const Record& msg, TimePoint now) {
    const int64_t from = rec::i(msg, "leader_id", 0);
    bool found = false;
    // Erasing from a multimap invalidates only the erased iterator, so the end taken at the start
    // stays usable through the loop.
    for (auto [it, end] = _invites.equal_range(p.id); it != end;) {
        if (it->second.from == from) {
            // The tick sweeps only at intervals, so an expired invitation can still be in the
            // table and its time has to be checked here. The entry is removed either way: a
            // refusal further down uses the invitation up.
            found = found || it->second.until >= now;
            it = _invites.erase(it);
        } else {
            ++it;
        }
    }
    if (!found) return notice(p, "Esse convite não vale mais.");
    auto inviter = _w.by_character.find(from);
    if (inviter == _w.by_character.end()) return notice(p, "Quem convidou não está mais online.");
    if (party_of(p.id)) return notice(p, "Você já está em uma party.");
    int64_t pid = party_of(from);
    // The first acceptance founds the party with the inviter as leader and sole member. The two
    // checks below cannot fail for it, so a party of one is never left behind.
    if (!pid) {
        pid = _next_id++;
        _parties[pid] = Party { from, { from }, Record() };
        _member_of[from] = pid;
    }
    Party& party = _parties[pid];
    // Lead and size were checked when inviting, but both may have changed while the invitation was
    // open.
    if (party.leader != from) return notice(p, "Quem convidou não lidera mais a party.");
    if (party.members.size() >= MAX_MEMBERS) return notice(p, "A party está cheia.");
    party.members.push_back(p.id);
    _member_of[p.id] = pid;
    _invites.erase(p.id); // the other invitations go with joining
    send_update(party);
}

void Parties::on_decline(Player& p, const Record& msg, TimePoint) {
    const int64_t from = rec::i(msg, "leader_id", 0);
    bool found = false;
    for (auto [it, end] = _invites.equal_range(p.id); it != end;)
        if (it->second.from == from) {
            found = true;
            it = _invites.erase(it);
        } else {
            ++it;
        }
    // Declining an unknown invitation is silent, so the named character gets no notice it has no
    // reason for.
    if (!found) return;
    if (auto inviter = _w.by_character.find(from); inviter != _w.by_character.end())
        notice(*inviter->second, fmt::format("{} recusou o convite.", p.name()));
}

// Both tables are updated before anything is sent. `tell_leaver` is false when the character is
// leaving the game.
void Parties::remove_member(int64_t pid, int64_t id, bool tell_leaver) {
    Party* party = find(pid);
    if (!party) return;
    std::erase(party->members, id);
    _member_of.erase(id);
    const Frame disbanded = make_frame(Record { { "type", "party_disbanded" } });
    if (tell_leaver)
        if (auto it = _w.by_character.find(id); it != _w.by_character.end()) _w.send(*it->second, disbanded);
    // One member left means the party ends: that member's entry must go too, or party_of would
    // keep naming an erased party. The return matters because `party` dangles after the erase.
    if (party->members.size() <= 1) {
        for (int64_t rest : party->members) {
            _member_of.erase(rest);
            if (auto it = _w.by_character.find(rest); it != _w.by_character.end())
                _w.send(*it->second, disbanded);
        }
        _parties.erase(pid);
        return;
    }
    // The leaver is already out of the list, so front() cannot be it, and at least two members
    // remain. With members 7, 9, 12 and leader 7 leaving, 9 leads; had 12 been promoted and left,
    // 7 would.
    if (party->leader == id) party->leader = party->members.front(); // the longest in the party
    send_update(*party);
}

void Parties::on_leave(Player& p, const Record&, TimePoint) {
    if (const int64_t pid = party_of(p.id)) remove_member(pid, p.id, true);
}

void Parties::on_kick(Player& p, const Record& msg, TimePoint) {
    const int64_t target = rec::i(msg, "target_id", 0);
    const int64_t pid = party_of(p.id);
    Party* party = find(pid);
    if (!party) return notice(p, "Você não está em uma party.");
    if (party->leader != p.id) return notice(p, "Só o líder pode expulsar.");
    // The leader cannot kick itself and has to use on_leave. Membership is compared by party id,
    // so the target need not be in the world.
    if (target == p.id || party_of(target) != pid) return notice(p, "Esse jogador não está na sua party.");
    remove_member(pid, target, true);
}

void Parties::on_promote(Player& p, const Record& msg, TimePoint) {
    const int64_t target = rec::i(msg, "target_id", 0);
    const int64_t pid = party_of(p.id);
    Party* party = find(pid);
    if (!party) return notice(p, "Você não está em uma party.");
    if (party->leader != p.id) return notice(p, "Só o líder pode promover.");
    if (target == p.id || party_of(target) != pid) return notice(p, "Esse jogador não está na sua party.");
    party->leader = target;
    send_update(*party);
}

bool Parties::chat(Player& p, const std::string& line) {
    Party* party = find(party_of(p.id));
    if (!party) return false;
    const Frame f = make_frame(Record { { "type", "chat_message" },
                                        { "channel", "party" },
                                        { "sender", p.name() },
                                        { "sender_id", p.id },
                                        { "message", line } });
    for (int64_t id : party->members)
        if (auto it = _w.by_character.find(id); it != _w.by_character.end()) _w.send(*it->second, f);
    return true;
}

void Parties::player_left(Player& p) {
    _invites.erase(p.id);
    // Invitations are keyed by the invited character, so those this player sent can only be found
    // by walking the whole table.
    for (auto it = _invites.begin(); it != _invites.end();)
        it = it->second.from == p.id ? _invites.erase(it) : std::next(it);
    if (const int64_t pid = party_of(p.id)) remove_member(pid, p.id, false);
}

void Parties::tick(TimePoint now) {
    if (now < _next_stats) return;
    // Counted from this run and not from the previous due time, so a late tick is not followed by
    // a burst to catch up.
    _next_stats = now + std::chrono::duration_cast<WorldClock::duration>(STATS_EVERY);
    for (auto it = _invites.begin(); it != _invites.end();)
        it = it->second.until < now ? _invites.erase(it) : std::next(it);
    for (auto& [pid, party] : _parties) {
        Record members = Record::array();
        for (int64_t id : party.members)
            members.push_back(member_record(id, false));
        // Compared as a whole: one changed value in one member resends the list, and an idle party
        // costs no traffic.
        if (members == party.last_stats) continue;
        party.last_stats = members;
        const Frame f = make_frame(Record { { "type", "party_member_stats" }, { "members", members } });
        for (int64_t id : party.members)
            if (auto m = _w.by_character.find(id); m != _w.by_character.end()) _w.send(*m->second, f);
    }
}

std::vector<std::pair<Player*, int64_t>> Parties::share_kill_xp(Player& killer, int64_t amount, int x, int y,
                                                                int64_t gold) {
    std::vector<Player*> near;
    if (Party* party = find(party_of(killer.id)))
        for (int64_t id : party->members) {
            auto it = _w.by_character.find(id);
            if (it == _w.by_character.end()) continue;
            Player* m = it->second;
            // The killer counts at any distance from the kill; the others must share its zone and
            // be within range, 15 steps included.
            if (m == &killer || (m->zone == killer.zone && steps_between(m->x, m->y, x, y) <= SHARE_RANGE))
                near.push_back(m);
        }
    auto gained = [&](Player& m, int64_t part) {
        Record r { { "type", "xp_gained" }, { "amount", part } };
        if (&m == &killer) r["gold"] = gold;
        _w.send(m, r);
    };
    // Covers both no party, where the list is empty, and a party with only the killer near.
    if (near.size() <= 1) {
        gained(killer, amount);
        return { { &killer, amount } };
    }
    // Whole division drops the remainder, and a part is at least 1: 100 among 3 gives 33 each,
    // while 2 among 3 gives 1 each, 3 in all.
    const int64_t each = std::max<int64_t>(1, amount / static_cast<int64_t>(near.size()));
    std::vector<std::pair<Player*, int64_t>> out;
    for (Player* m : near) {
        _w.send(*m, Record { { "type", "party_xp_share" },
                             { "amount", each },
                             { "killer_name", killer.name() },
                             { "member_count", static_cast<int64_t>(near.size()) } });
        gained(*m, each);
        out.emplace_back(m, each);
    }
    return out;
}

} // namespace server::world
