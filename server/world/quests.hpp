#pragma once
// Quests are the client's: it accepts them from NPCs, counts them and pays itself. The world
// only sees them in the character's saves, and pays a quest when it leaves the saved list and
// the world's own records show it done: the kills credited to the character since the quest
// was first saved, the items its backpack holds (taken then), or the character having stood in
// the place. The rewards (gold, experience; the items taken) are the quest table's, never the
// save's. A quest that
// leaves unfinished (abandoned, or claimed without the deeds) is paid nothing.

#include "server/world/combat.hpp"
#include "server/world/ledger.hpp"
#include "server/world/service_tables.hpp"

namespace server::world {

class QuestChecks {
public:
    static constexpr size_t MAX_WATCHED = 64; // quests of one character the world follows

    QuestChecks(WorldState& w, Ledger& ledger, Combat& combat, const ServiceTables& tables)
        : _w(w)
        , _ledger(ledger)
        , _combat(combat)
        , _tables(tables) {}

    // The quests of the stored record are followed from entry on, with the progress the world
    // wrote for them.
    void on_enter(Player& p);
    // After any message of the character: an explore quest whose place it now stands in is
    // marked reached.
    void check_place(Player& p);
    // A save of the character: quests gone from the list are paid when done, new ones are
    // followed, and the kill counts written into the save are the world's (never above the
    // client's own). Runs before the ledger compares the save, so a payment is already in the
    // holdings it compares with.
    void on_save(Player& p, CharacterRecord& proposed);

    // The world's floor number of the character's place: N on world_floor<N>, 0 elsewhere
    // (the client's own rule for its explore quests).
    static int floor_of(const Player& p);

private:
    QuestWatch watch_of(const Player& p, const vandor::QuestConfig& q, int64_t claimed, int64_t since) const;
    bool done(Player& p, const QuestWatch& w) const;
    bool in_place(const Player& p, const vandor::QuestConfig& q) const;
    int64_t kills_of(const Player& p, const std::string& type) const;

    WorldState& _w;
    Ledger& _ledger;
    Combat& _combat;
    const ServiceTables& _tables;
};

} // namespace server::world
