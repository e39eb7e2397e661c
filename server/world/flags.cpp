/*
 * Turns the option lists of names into character flags and sends the messages that depend on them.
 * The stored names and the name looked up both go through fold_name, so case makes no difference
 * as long as both sides use it. Entry writes the game master flag into the record, where tick
 * reads it, while the creator flag is looked up afresh at a kill.
 */
#include "server/world/flags.hpp"

#include "server/world/zone.hpp"

namespace server::world {

// The loop also runs with start equal to the size, so an empty list or a trailing comma is just
// one more empty part. Empty parts are dropped: "a, ,b," gives a and b.
std::set<std::string> name_set(std::string_view list) {
    std::set<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view part = list.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty()) out.insert(fold_name(part));
        start = end + 1;
    }
    return out;
}

void Flags::on_enter(Player& p) {
    if (_gms.count(fold_name(p.name()))) p.record.is_gm = true;
}

void Flags::pvp_kill(Player& killer, Player& victim, int64_t unix_ms) {
    auto mark = [&](Player& who, const char* event, Player& other) {
        if (!is_creator(who)) return;
        _w.send(who, Record { { "type", "record_highlight" },
                              { "event_ts", unix_ms },
                              { "event", event },
                              { "pre_ms", HIGHLIGHT_PRE_MS },
                              { "post_ms", HIGHLIGHT_POST_MS },
                              { "context", { { "other", other.name() }, { "other_id", other.id } } } });
    };
    mark(killer, "pvp_kill", victim);
    mark(victim, "pvp_death", killer);
}

void Flags::tick(TimePoint now) {
    if (now < _next) return;
    _next = now + std::chrono::duration_cast<WorldClock::duration>(GM_EVERY);
    std::vector<Player*> gms;
    for (auto& [ticket, p] : _w.players)
        if (p->record.is_gm && p->zone) gms.push_back(p.get());
    if (gms.empty()) return;
    Record list = Record::array();
    for (auto& [ticket, p] : _w.players)
        if (p->zone)
            list.push_back(Record { { "id", p->id },
                                    { "name", p->name() },
                                    { "x", p->x },
                                    { "y", p->y },
                                    { "floor", p->zone->wire_floor() },
                                    { "online", true } });
    if (list == _sent) return;
    // A copy, because the list itself is moved into the frame on the next line. Later ticks
    // compare against it and stay silent while nobody came, left, moved or changed floor.
    _sent = list;
    const Frame f = make_frame(Record { { "type", "gm_players" }, { "players", std::move(list) } });
    for (Player* g : gms)
        _w.send(*g, f);
}

} // namespace server::world
