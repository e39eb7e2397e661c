/*
 * Reads protection zones from records and answers questions about the state the bus shares: zones,
 * opened chests and the party. Nothing here emits a signal, so a caller that changes state raises
 * it.
 */
#include "client/services/events.hpp"

#include <climits>

namespace vandor {

using namespace engine;

PzRect PzRect::read(const Record& r) {
    return { rec::whole(rec::i(r, "x")), rec::whole(rec::i(r, "y")), rec::whole(rec::i(r, "w")),
             rec::whole(rec::i(r, "h")) };
}

std::vector<PzRect> PzRect::read_list(const Record& list) {
    std::vector<PzRect> out;
    if (!list.is_array()) return out;
    out.reserve(list.size());
    for (const Record& r : list)
        if (r.is_object()) out.push_back(read(r));
    return out;
}

bool PzRect::has_tile(int tx, int ty) const {
    // An empty or negative size holds no tile.
    if (w <= 0 || h <= 0) return false;
    // 64-bit sums: a rectangle reaching past INT_MAX must not wrap around.
    return tx >= x && ty >= y && int64_t(tx) < int64_t(x) + w && int64_t(ty) < int64_t(y) + h;
}

bool Events::is_in_pz(int wx, int wy) const {
    for (const PzRect& r : pz_rects)
        if (r.has_tile(wx, wy)) return true;
    return false;
}

bool Events::note_opened_chest(const std::string& map_id, int x, int y) {
    if (map_id.empty()) return false;
    // A value of the wrong type is replaced by an empty one, here and for the map's list, so the
    // append below works.
    if (!opened_chests.is_object()) opened_chests = Record::object();
    Record& list = opened_chests[map_id];
    if (!list.is_array()) list = Record::array();
    for (const Record& at : list)
        if (rec::i(at, "x", 0) == x && rec::i(at, "y", 0) == y) return false;
    list.push_back(Record { { "x", x }, { "y", y } });
    return true;
}

bool Events::in_party() const {
    if (!party_state.is_object() || party_state.empty()) return false;
    // A party record without members does not count as a party.
    return !rec::list(party_state, "members").empty();
}

std::vector<int> Events::party_member_ids() const {
    std::vector<int> ids;
    for (const Record& m : rec::list(party_state, "members")) {
        int id = rec::whole(rec::i(m, "id"));
        // Entries without a positive id are left out.
        if (id > 0) ids.push_back(id);
    }
    return ids;
}

bool Events::is_party_member(int char_id) const {
    // A member record lacking an id reads as 0, so 0 must be turned away before comparing.
    if (char_id <= 0) return false;
    for (const Record& m : rec::list(party_state, "members"))
        if (rec::i(m, "id") == char_id) return true;
    return false;
}

} // namespace vandor
