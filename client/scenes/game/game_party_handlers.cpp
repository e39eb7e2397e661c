// Server messages of the party: invitations, the party's members as the server reports them, the
// members' stats merged into them, the end of the party and shared experience. The state lives on
// the event bus, where the party panel, the maps and the chat read it.
#include "client/scenes/game/game_party_handlers.hpp"

#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>
#include <unordered_map>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::RichTextLabel;

void PartyHandlers::register_into(MessageTable& table) {
    table.on("party_invite_received", *this, &PartyHandlers::_on_party_invite_received);
    table.on("party_update", *this, &PartyHandlers::_on_party_update);
    table.on("party_member_stats", *this, &PartyHandlers::_on_party_member_stats);
    table.on("party_disbanded", *this, &PartyHandlers::_on_party_disbanded);
    table.on("party_xp_share", *this, &PartyHandlers::_on_party_xp_share);
}

void PartyHandlers::_on_party_invite_received(const Record& msg) {
    const std::string from_name = rec::s(msg, "from_name", "???");
    // The event carries the name as received. Only the log line escapes it, because that text is
    // read for colour tags and a bracket in a name could be taken for one.
    events().party_invite_received.emit(from_name, read_int(msg, "from_id", 0));
    battle_log(fmt::sprintf("[color=#cc77ff]%s te convidou para uma party.[/color]",
                            RichTextLabel::escape(from_name)));
}

void PartyHandlers::_on_party_update(const Record& msg) {
    Events& ev = events();
    // The whole state is replaced, not merged: stats that earlier reports added survive only if
    // this message's member list carries them too.
    ev.party_state =
        Record { { "leader_id", read_int(msg, "leader_id", 0) }, { "members", rec::list(msg, "members") } };
    ev.party_updated.emit(ev.party_state);
}

// The report decides who is in the result. With members 1 and 2 stored and a report on 2 and 3,
// the result holds 2 with its stored fields refreshed and 3 as a new entry, while 1 drops out.
Record PartyHandlers::_merge_party_stats(const Record& state, const Record& members) {
    static constexpr const char* STAT_KEYS[] = { "hp", "max_hp", "mp",     "max_mp", "x",
                                                 "y",  "floor",  "online", "level" };
    std::unordered_map<int64_t, const Record*> stored;
    // The map points into `state` instead of copying, which works because nothing changes `state`
    // before the copies below are taken. Of two stored entries with the same id, emplace keeps the
    // first.
    for (const Record& m : rec::list(state, "members"))
        if (m.is_object()) stored.emplace(rec::i(m, "id", 0), &m);
    Record merged = Record::array();
    if (members.is_array())
        for (const Record& entry : members) {
            if (!entry.is_object()) continue;
            const int64_t id = rec::i(entry, "id", 0);
            auto it = stored.find(id);
            // This is a copy, so the stored entry itself stays as it was.
            Record member = it != stored.end() ? *it->second : Record { { "id", id } };
            // Only these keys are taken over, and only when the report has them: a stored hp of 50
            // with mp 20 and a report of hp 30 alone gives hp 30 and mp 20.
            for (const char* key : STAT_KEYS)
                if (auto v = entry.find(key); v != entry.end()) member[key] = *v;
            merged.push_back(std::move(member));
        }
    Record out = state.is_object() ? state : Record::object();
    out["members"] = std::move(merged);
    return out;
}

void PartyHandlers::_on_party_member_stats(const Record& msg) {
    Events& ev = events();
    // The merge returns a separate record before the assignment happens, so the old state can be
    // both its input and the thing replaced.
    ev.party_state = _merge_party_stats(ev.party_state, rec::list(msg, "members"));
    ev.party_stats_updated.emit(ev.party_state["members"]);
}

void PartyHandlers::_on_party_disbanded(const Record&) {
    Events& ev = events();
    // The state is emptied before the signal goes out, so a listener that reads it finds no party.
    ev.party_state = Record::object();
    ev.party_disbanded.emit();
    battle_log("[color=#cc77ff]Sua party foi dissolvida.[/color]");
}

void PartyHandlers::_on_party_xp_share(const Record& msg) {
    const int64_t amount = rec::i(msg, "amount", 0);
    const std::string killer = rec::s(msg, "killer_name", "?");
    const int count = read_int(msg, "member_count", 0);
    events().party_xp_share.emit(amount, killer, count);
    battle_log(fmt::sprintf("[color=#cccc55]Party: +%d XP (kill de %s, %d membros).[/color]", amount,
                            RichTextLabel::escape(killer), count));
}

} // namespace vandor
