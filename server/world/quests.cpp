/*
 * Follows a character's quests by comparing its saves with the world's own kill counts, inventory
 * and position. on_enter sets up watches from the stored record, check_place marks explore places
 * between saves, and on_save settles: first the watched quests that left the list, then those
 * still on it. A watch keeps a progress and the kill count it was taken at, so later kills are
 * found by subtraction. p.kills_at_save is the baseline for quests that first show up in the next
 * save.
 */
#include "server/world/quests.hpp"

#include "server/world/zone.hpp"

#include <algorithm>
#include <charconv>

namespace server::world {

namespace rec = engine::rec;

namespace {

std::string type_of(const vandor::QuestConfig& q) { return q.quest_type.value_or("kill"); }
// At least 1, so a kill quest is not done without a kill even if the table says 0. A gather quest
// may need 0, and then nothing is taken.
int64_t kills_needed(const vandor::QuestConfig& q) {
    return std::max<int64_t>(1, q.kills_needed.value_or(1));
}
int64_t gather_needed(const vandor::QuestConfig& q) {
    return std::max<int64_t>(0, q.gather_needed.value_or(1));
}

// The progress a quest entry claims (kill quests keep it under both keys).
int64_t claimed_progress(const Record& q) {
    // "progress" wins and "kills" is read only in its absence; a negative claim counts as 0.
    return std::max<int64_t>(0, rec::i(q, "progress", rec::i(q, "kills", 0)));
}

// Each quest entry of a saved list by id: an object by quest id, or a list of entries with
// their "id".
template <typename QuestList, typename F> void for_each_quest(QuestList& quests, F&& f) {
    if (quests.is_object()) {
        for (auto it = quests.begin(); it != quests.end(); ++it)
            if (it->is_object()) f(it.key(), *it);
    } else if (quests.is_array()) {
        for (auto& q : quests)
            if (q.is_object()) f(rec::s(q, "id"), q);
    }
}

} // namespace

// The rest of the id must be a number to its last character: world_floor3 gives 3, while
// world_floor3b, a bare world_floor or a number too large for int gives 0.
int QuestChecks::floor_of(const Player& p) {
    if (!p.zone) return 0;
    constexpr std::string_view prefix = "world_floor";
    const std::string_view id = p.zone->map_id();
    if (id.substr(0, prefix.size()) != prefix) return 0;
    int n = 0;
    const auto [end, ec] = std::from_chars(id.data() + prefix.size(), id.data() + id.size(), n);
    return ec == std::errc() && end == id.data() + id.size() ? n : 0;
}

int64_t QuestChecks::kills_of(const Player& p, const std::string& type) const {
    auto it = p.kills.find(type);
    return it == p.kills.end() ? 0 : it->second;
}

// Squared distances in 64 bits, with the rim included: 3 and 4 tiles off with a radius of 5 is 25
// <= 25, so inside.
bool QuestChecks::in_place(const Player& p, const vandor::QuestConfig& q) const {
    if (!p.zone || floor_of(p) != q.target_floor) return false;
    const int64_t dx = int64_t(p.x) - q.target_wx;
    const int64_t dy = int64_t(p.y) - q.target_wy;
    const int64_t r = q.target_radius;
    return dx * dx + dy * dy <= r * r;
}

// With 12 kills now, 9 at the last save, a claim of 5 and 10 needed, the progress starts at min(5,
// 3, 10) = 3. The watch points into the quest table, so its records must stay in place.
QuestWatch QuestChecks::watch_of(const Player& p, const vandor::QuestConfig& q, int64_t claimed,
                                 int64_t since) const {
    QuestWatch w;
    w.config = &q;
    w.counted_kills = kills_of(p, q.target_type);
    // Kills before the save that last lacked the quest may have come before it was taken: what
    // it claims counts only up to the kills since then.
    w.progress = std::min({ claimed, std::max<int64_t>(0, w.counted_kills - since), kills_needed(q) });
    w.reached = type_of(q) == "explore" && in_place(p, q);
    return w;
}

// counted_kills stays 0 here, so whatever p.kills holds counts on top of the stored progress.
// Quests the table does not know, or past MAX_WATCHED, are passed over.
void QuestChecks::on_enter(Player& p) {
    p.quest_watches.clear();
    for_each_quest(std::as_const(p.record.quests), [&](const std::string& id, const Record& q) {
        const vandor::QuestConfig* cfg = _tables.quest(id);
        if (!cfg || p.quest_watches.size() >= MAX_WATCHED) return;
        QuestWatch w;
        w.config = cfg;
        w.progress = std::min(claimed_progress(q), kills_needed(*cfg)); // as the world wrote it
        w.reached = type_of(*cfg) == "explore" && in_place(p, *cfg);
        p.quest_watches.emplace(id, w);
    });
}

// `reached` is only ever set here, not cleared, so the character may walk away before it hands the
// quest in.
void QuestChecks::check_place(Player& p) {
    for (auto& [id, w] : p.quest_watches)
        if (!w.reached && type_of(*w.config) == "explore") w.reached = in_place(p, *w.config);
}

bool QuestChecks::done(Player& p, const QuestWatch& w) const {
    const vandor::QuestConfig& q = *w.config;
    const std::string type = type_of(q);
    // The progress at the last count plus the kills since: 3 at a count of 12, with 19 kills now,
    // makes 10.
    if (type == "kill") return w.progress + (kills_of(p, q.target_type) - w.counted_kills) >= kills_needed(q);
    if (type == "gather") return Ledger::carried(p.record, q.target_item) >= gather_needed(q);
    if (type == "explore") return w.reached || in_place(p, q);
    return false; // the client completes no other kind
}

void QuestChecks::on_save(Player& p, CharacterRecord& proposed) {
    // Points into proposed.quests, which must not gain or lose entries while this is used. Of two
    // entries with the same id the first is taken.
    std::map<std::string, Record*, std::less<>> listed;
    for_each_quest(proposed.quests, [&](const std::string& id, Record& q) {
        if (!id.empty()) listed.emplace(id, &q);
    });

    bool paid = false;
    // Runs before the new quests are taken up, so the watches erased here make room under
    // MAX_WATCHED.
    for (auto it = p.quest_watches.begin(); it != p.quest_watches.end();) {
        if (listed.count(it->first)) {
            ++it;
            continue;
        }
        const vandor::QuestConfig& q = *it->second.config;
        if (done(p, it->second)) {
            // Taken before the next quest is checked, so the same items do not pay two quests: 8
            // held against two quests of 5 pays one.
            if (type_of(q) == "gather" && gather_needed(q) > 0)
                Ledger::take(p.record, q.target_item, gather_needed(q), Ledger::From::First);
            p.record.gold = std::min(Ledger::MAX_GOLD, p.record.gold + std::max<int64_t>(0, q.reward_gold));
            _combat.gain_xp(p, q.reward_xp); // the client counted it already: nothing is sent
            paid = true;
        } else {
            _w.refuse(p, "quest", "quest " + it->first + " left the save unfinished; nothing paid");
        }
        // Erased whether paid or not, so one watch is settled once.
        it = p.quest_watches.erase(it);
    }

    for (auto& [id, entry] : listed) {
        const vandor::QuestConfig* cfg = _tables.quest(id);
        if (!cfg) continue; // not the table's: kept as the client wrote it, never paid
        const int64_t claimed = claimed_progress(*entry);
        auto w = p.quest_watches.find(id);
        if (w == p.quest_watches.end()) {
            if (p.quest_watches.size() >= MAX_WATCHED) continue;
            // The count at the previous save, so it must be read before kills_at_save is replaced
            // below.
            auto since = p.kills_at_save.find(cfg->target_type);
            w = p.quest_watches
                    .emplace(id,
                             watch_of(p, *cfg, claimed, since == p.kills_at_save.end() ? 0 : since->second))
                    .first;
        } else {
            QuestWatch& k = w->second;
            const int64_t now = kills_of(p, cfg->target_type);
            // From progress 3 at a count of 12, with 16 kills now, 10 needed and a claim of 5,
            // this gives min(7, 10, 5) = 5. The count then moves to 16, so the 2 kills above the
            // claim are not credited later.
            k.progress = std::min({ k.progress + (now - k.counted_kills), kills_needed(*cfg), claimed });
            k.counted_kills = now;
        }
        if (type_of(*cfg) == "kill") {
            (*entry)["progress"] = w->second.progress;
            (*entry)["kills"] = w->second.progress;
        }
    }
    p.kills_at_save = p.kills;
    if (paid) _ledger.commit({ &p }, false, [](Player&, bool) {});
}

} // namespace server::world
