// Quests: the character accepts them from NPCs, counts kills of a monster type, items of one name
// in the backpack or its arrival near a place, and completes them by itself, paying gold and
// experience. The server hears of them only through the character's save: the active quests travel
// in char_save (and come back in world_enter) and in the snapshot that crosses a map load, so the
// progress survives reloads, character switches and restarts.
//
// active_quests of Events is given the player's map after every change, so the NPC markers, the
// quest dialog and the shop's quest tab read what the player holds.
#include "client/scenes/world/entities/player_quests.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

namespace {

// A longer id is refused by offered and load, not cut short.
constexpr size_t MAX_QUEST_ID = 128;

// Battle log lines carry markup such as [color=cyan], so text from a quest record is escaped
// before it goes into one. Otherwise a bracket in a title could be read as a tag.
std::string escaped(const std::string& text) { return engine::RichTextLabel::escape(text); }

// Records hold 64-bit numbers, and the clamp keeps a large one from wrapping: 5000000000 becomes
// 2147483647.
int int_of(const Record& q, const char* key, int def) {
    return rec::clamp_int(rec::i(q, key, def), INT32_MIN, INT32_MAX);
}

std::string title_of(const Record& q) { return escaped(rec::s(q, "title", "?")); }

// The backpack's total of items of that name (an item without quantity counts one).
int64_t count_items(const Record& backpack, const std::string& name) {
    // A negative quantity counts as 0 and the total stops at INT32_MAX. Stacks of 3 and -2 with
    // one item that has no quantity make 4.
    int64_t have = 0;
    for (const Record& item : backpack)
        if (rec::s(item, "name") == name)
            have = std::min<int64_t>(have + std::max<int64_t>(0, rec::i(item, "quantity", 1)), INT32_MAX);
    return have;
}

} // namespace

void QuestBook::publish() { events().active_quests = active; }

void QuestBook::offered(const Record& q) {
    const std::string id = rec::s(q, "id");
    // A quest already held is ignored, so a repeated offer does not reset its progress. A full
    // table also refuses without a message.
    if (id.empty() || id.size() > MAX_QUEST_ID || !q.is_object() || active.contains(id)) return;
    if (active.size() >= Player::MAX_ACTIVE_QUESTS) return;
    Record entry = q;
    // Both counters start at 0 whatever the offer carries. They are two names for one count in a
    // kill quest, and kill() writes them together.
    entry["progress"] = 0;
    entry["kills"] = 0;
    active[id] = std::move(entry);
    // Published before quest_started is emitted, so a listener that reads active_quests finds the
    // new quest there.
    publish();
    Events& ev = events();
    ev.quest_started.emit(q);
    battle_log(fmt::sprintf("[color=cyan]Quest aceita: %s[/color]", escaped(rec::s(q, "title"))));
    const std::string type = rec::s(q, "quest_type", "kill");
    if (type == "gather") {
        const int n = int_of(q, "gather_needed", 1);
        battle_log(fmt::sprintf("[color=cyan]Reúna %d %s. (0/%d)[/color]", n,
                                escaped(rec::s(q, "target_name", "?")), n));
        // The backpack may already hold the items, so the quest can be completed inside this very
        // call. The lines above are logged first to keep the log in order. The explore branch does
        // the same for a character already at the place.
        check_gather();
    } else if (type == "explore") {
        battle_log(
            fmt::sprintf("[color=cyan]Vá até %s.[/color]", escaped(rec::s(q, "target_name", "destino"))));
        check_explore();
    } else {
        const int n = int_of(q, "kills_needed", 1);
        battle_log(fmt::sprintf("[color=cyan]Mate %d %s(s). (0/%d)[/color]", n,
                                escaped(rec::s(q, "target_name", "?")), n));
    }
}

void QuestBook::kill(const std::string& monster_type) {
    if (active.empty()) return;
    Events& ev = events();
    // Finished quests are collected and completed after the loop, because complete erases from
    // `active`, which would upset the iteration. check_gather and check_explore do the same.
    std::vector<std::string> done;
    for (auto it = active.begin(); it != active.end(); ++it) {
        Record& q = it.value();
        // A quest without a quest_type counts as a kill quest. One kill advances every quest that
        // asks for this monster type.
        if (rec::s(q, "quest_type", "kill") != "kill" || rec::s(q, "target_type") != monster_type) continue;
        // The count goes on from "progress", or from "kills" where that is absent. It is held to
        // INT32_MAX - 1 before the 1 is added, so the sum cannot overflow.
        const int count =
            int(std::min<int64_t>(rec::i(q, "progress", rec::i(q, "kills", 0)), INT32_MAX - 1)) + 1;
        q["progress"] = count;
        q["kills"] = count;
        const int needed = int_of(q, "kills_needed", 1);
        const std::string target = rec::s(q, "target_name", "?");
        ev.quest_progress_updated.emit(it.key(), count, needed, target);
        battle_log(fmt::sprintf("[color=cyan]Quest [%s]: %s %d/%d[/color]", title_of(q), escaped(target),
                                count, needed));
        if (count >= needed) done.push_back(it.key());
    }
    publish();
    for (const std::string& id : done)
        complete(id);
}

void QuestBook::check_gather() {
    if (active.empty()) return;
    Events& ev = events();
    std::vector<std::string> done;
    bool changed = false;
    for (auto it = active.begin(); it != active.end(); ++it) {
        Record& q = it.value();
        if (rec::s(q, "quest_type") != "gather") continue;
        const std::string item = rec::s(q, "target_item");
        const int needed = int_of(q, "gather_needed", 1);
        // Progress is counted afresh from the backpack, so it also falls when items leave it. It
        // is capped at what is needed: 12 held of 10 wanted shows as 10/10.
        const int c = int(std::min<int64_t>(count_items(_player.backpack, item), needed));
        const int prev = int_of(q, "progress", 0);
        q["progress"] = c;
        if (c != prev) {
            changed = true;
            const std::string target = rec::s(q, "target_name", item);
            ev.quest_progress_updated.emit(it.key(), c, needed, target);
            // A fall is emitted to listeners but not written in the log.
            if (c > prev)
                battle_log(fmt::sprintf("[color=cyan]Quest [%s]: %s %d/%d[/color]", title_of(q),
                                        escaped(target), c, needed));
        }
        // Tested even when the count has not changed, so a quest loaded with full progress is
        // still completed at the next check.
        if (c >= needed) done.push_back(it.key());
    }
    if (changed) publish();
    for (const std::string& id : done)
        complete(id);
}

void QuestBook::check_explore() {
    if (active.empty()) return;
    const World* w = _player.world_ref.get();
    // Without a world the floor is taken as 0.
    const int floor = w ? w->_current_world_floor() : 0;
    std::vector<std::string> done;
    for (auto it = active.begin(); it != active.end(); ++it) {
        Record& q = it.value();
        if (rec::s(q, "quest_type") != "explore" || int_of(q, "target_floor", 0) != floor) continue;
        const int64_t dx = int64_t(_player.grid_pos.x) - int_of(q, "target_wx", 0);
        const int64_t dy = int64_t(_player.grid_pos.y) - int_of(q, "target_wy", 0);
        const int64_t r = int_of(q, "target_radius", 3);
        // The place is a circle whose edge counts as inside. With the default radius 3, an offset
        // of (2, 2) gives 8 against 9 and arrives, while (3, 1) gives 10 and does not.
        if (dx * dx + dy * dy > r * r) continue;
        // No publish is needed here: complete copies the entry with this mark and publishes the
        // table once it is erased.
        q["progress"] = 1;
        done.push_back(it.key());
    }
    for (const std::string& id : done)
        complete(id);
}

// Counts the backpack itself, not the quest's "progress", which may date from before another quest
// took the same items.
bool QuestBook::gather_items_present(const Record& q) const {
    const std::string item = rec::s(q, "target_item");
    const int needed = int_of(q, "gather_needed", 0);
    return count_items(_player.backpack, item) >= needed;
}

void QuestBook::complete(const std::string& quest_id) {
    auto it = active.find(quest_id);
    if (it == active.end()) return;
    // Only a gather quest that names an item and a positive number takes anything from the
    // backpack.
    const bool gathers = rec::s(*it, "quest_type") == "gather" && !rec::s(*it, "target_item").empty() &&
                         int_of(*it, "gather_needed", 0) > 0;
    // Two gather quests for the same item can be done in one check: each pays only while the
    // backpack still holds what it takes (the first one's items are gone when the second comes).
    if (gathers && !gather_items_present(*it)) return;
    // The entry is copied and erased before anything is paid or emitted. If a listener of the
    // signals below comes back to this id, it finds no quest, and the reward is paid once.
    Record entry = *it;
    active.erase(it);
    publish();
    if (gathers) consume_from_backpack(rec::s(entry, "target_item"), int_of(entry, "gather_needed", 0));

    Events& ev = events();
    const int64_t gold = rec::i(entry, "reward_gold", 0);
    const int64_t xp = rec::i(entry, "reward_xp", 0);
    int64_t total = 0;
    // A sum that does not fit stops at the limit on the side it overflowed: a purse 5 short of
    // INT64_MAX that gains 10 ends at INT64_MAX.
    if (__builtin_add_overflow(_player.player_gold, gold, &total)) total = gold > 0 ? INT64_MAX : INT64_MIN;
    _player.player_gold = total;
    ev.player_gold_changed.emit(_player.player_gold);
    _player.gain_xp(xp);
    battle_log(
        fmt::sprintf("[color=gold]Quest completa: %s! +%d gold, +%d XP[/color]", title_of(entry), gold, xp));
    ev.quest_completed.emit(entry);
}

// Takes items from the front of the backpack on. If there are too few it takes what there is and
// reports nothing, which is why complete checks beforehand.
void QuestBook::consume_from_backpack(const std::string& item_name, int64_t qty) {
    if (item_name.empty() || qty <= 0) return;
    int64_t remaining = qty;
    for (size_t i = 0; i < _player.backpack.size() && remaining > 0;) {
        Record& item = _player.backpack[i];
        if (rec::s(item, "name") != item_name) {
            ++i;
            continue;
        }
        const int64_t q = rec::i(item, "quantity", 1);
        // A used-up stack is erased and the index stays, as the next item has moved into its
        // place. Taking 5 from stacks of 3 and 4 erases the first, leaves 2 to take and cuts the
        // second to 2.
        if (q <= remaining) {
            remaining -= std::max<int64_t>(q, 0); // an empty stack counts for nothing
            _player.backpack.erase(_player.backpack.begin() + std::ptrdiff_t(i));
        } else {
            item["quantity"] = q - remaining;
            remaining = 0;
        }
    }
    // Emitted once, after the whole removal, so listeners do not see it half done.
    events().inventory_updated.emit();
}

void QuestBook::cancel(const std::string& quest_id) {
    auto it = active.find(quest_id);
    if (it == active.end()) return;
    // The title is read before the erase, which ends the entry. The counters go with it, and
    // accepting the quest again starts from 0.
    battle_log(fmt::sprintf("[color=orange]Quest abandonada: %s[/color]", title_of(*it)));
    active.erase(it);
    publish();
}

void QuestBook::load(const Record& quests) {
    // The saved table replaces the present one, it is not merged into it. The limits are those of
    // offered, and of two entries with one id the first is kept.
    active = Record::object();
    auto take = [&](std::string id, const Record& q) {
        if (id.empty() || id.size() > MAX_QUEST_ID || !q.is_object() || active.contains(id)) return;
        if (active.size() >= Player::MAX_ACTIVE_QUESTS) return;
        Record entry = q;
        entry["id"] = id;
        // An entry without "progress" takes its "kills" instead, and negative numbers become 0: a
        // save holding only kills 4 loads with progress 4.
        entry["progress"] = std::max(0, int_of(q, "progress", int_of(q, "kills", 0)));
        entry["kills"] = std::max(0, int_of(q, "kills", 0));
        active[id] = std::move(entry);
    };
    // Two shapes are accepted: an object keyed by quest id, or an array whose entries carry their
    // own "id". Any other kind leaves the table empty.
    if (quests.is_object())
        for (auto it = quests.begin(); it != quests.end(); ++it)
            take(it.key(), *it);
    else if (quests.is_array())
        for (const Record& q : quests)
            take(rec::s(q, "id"), q);
    // Published even when nothing was taken, so that readers do not keep the quests held before
    // the load.
    publish();
}

// The Player's own names for its quests.
void Player::_on_quest_offered(const Record& quest) { _quests.offered(quest); }
void Player::_on_quest_kill(const std::string& monster_type) { _quests.kill(monster_type); }
void Player::_check_gather_progress() { _quests.check_gather(); }
void Player::_check_explore_progress() { _quests.check_explore(); }
void Player::_complete_quest(const std::string& quest_id) { _quests.complete(quest_id); }
void Player::_consume_from_backpack(const std::string& item_name, int64_t qty) {
    _quests.consume_from_backpack(item_name, qty);
}
void Player::_cancel_quest(const std::string& quest_id) { _quests.cancel(quest_id); }
void Player::_load_quests(const Record& quests) { _quests.load(quests); }

} // namespace vandor
