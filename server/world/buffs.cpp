/*
 * Keeps at most one buff of a type on a player and tells the watchers around the bearer when one
 * starts or ends. The paths that take a buff off all end in expired, which also clears the haste
 * deadline that apply copies into haste_until. An end is announced at the bearer's position, so
 * the bearer must still be in a zone.
 */
#include "server/world/buffs.hpp"

#include <algorithm>
#include <array>

namespace server::world {

void Buffs::apply(Player& p, const std::string& type, double value, Seconds duration, TimePoint now) {
    duration = std::clamp(duration, Seconds(0.0), MAX_DURATION);
    const TimePoint until = now + std::chrono::duration_cast<WorldClock::duration>(duration);
    auto it = std::find_if(p.buffs.begin(), p.buffs.end(), [&](const Buff& b) { return b.type == type; });
    if (it == p.buffs.end())
        p.buffs.push_back({ type, value, until });
    else
        *it = { type, value, until };
    // Renewing haste moves this copy along with the list entry.
    if (type == "haste") p.haste_until = until;
    const Frame f = make_frame(Record { { "type", "buff_applied" },
                                        { "target_id", p.id },
                                        { "buff_type", type },
                                        { "value", value },
                                        { "duration", duration.count() } });
    _presence.to_watchers(*p.zone, p.x, p.y, f);
}

void Buffs::expired(Player& p, const std::string& type) {
    if (type == "haste") p.haste_until = {};
    _presence.to_watchers(
        *p.zone, p.x, p.y,
        make_frame(Record { { "type", "buff_expired" }, { "target_id", p.id }, { "buff_type", type } }));
}

bool Buffs::remove(Player& p, std::string_view type) {
    auto it = std::find_if(p.buffs.begin(), p.buffs.end(), [&](const Buff& b) { return b.type == type; });
    if (it == p.buffs.end()) return false;
    // Copied first, because it->type dies with the erase and expired still needs the name.
    const std::string name = it->type;
    p.buffs.erase(it);
    expired(p, name);
    return true;
}

void Buffs::clear(Player& p) {
    while (!p.buffs.empty())
        remove(p, std::string(p.buffs.back().type));
}

bool Buffs::purge_one(Player& p, TimePoint now) {
    static constexpr std::array<std::string_view, 5> ORDER = { "shield", "mana_shield", "armor_boost",
                                                               "damage_boost", "haste" };
    // A listed type counts only while it still runs at `now`. With none of them running, the entry
    // at the front of the list goes.
    for (std::string_view type : ORDER)
        if (p.buff(type, now)) return remove(p, type);
    if (p.buffs.empty()) return false;
    return remove(p, std::string(p.buffs.front().type));
}

void Buffs::tick(TimePoint now) {
    for (auto& [ticket, p] : _w.players) {
        if (p->buffs.empty() || !p->zone) continue;
        // Walks backwards, so an erase shifts only entries already looked at.
        for (size_t i = p->buffs.size(); i-- > 0;)
            if (p->buffs[i].until <= now) {
                const std::string type = p->buffs[i].type;
                p->buffs.erase(p->buffs.begin() + ptrdiff_t(i));
                expired(*p, type);
            }
    }
}

} // namespace server::world
