#pragma once
// QuestBook: the quests the local player has accepted, with their counters, and the rules that
// count, complete and cancel them. It owns the active-quest table and is given the Player it
// serves, whose backpack, position, gold and experience a quest reads and pays into. The Player
// keeps its own names for these operations as one-line forwarders.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>

namespace vandor {

class Player;

class QuestBook {
public:
    explicit QuestBook(Player& player)
        : _player(player) {}
    QuestBook(const QuestBook&) = delete;
    QuestBook& operator=(const QuestBook&) = delete;

    // quest id -> QuestProgress, in acceptance order.
    engine::Record active = engine::Record::object();

    void offered(const engine::Record& quest);
    void kill(const std::string& monster_type);
    void check_gather();
    void check_explore();
    void complete(const std::string& quest_id);
    void consume_from_backpack(const std::string& item_name, int64_t qty);
    void cancel(const std::string& quest_id);
    // The saved progress of a load (quest id -> QuestProgress); anything malformed is left out.
    void load(const engine::Record& quests);

private:
    // active_quests of Events takes the table as it stands now.
    void publish();
    // Whether the backpack holds what the quest's completion takes.
    bool gather_items_present(const engine::Record& quest) const;

    Player& _player;
};

} // namespace vandor
