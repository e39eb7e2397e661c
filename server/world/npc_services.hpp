#pragma once
// The NPC services of the world: the shops (shop_buy, shop_sell), the bank (bank_open and
// the four moves of gold and items), the transporter (npc_teleport) and the chat commands the
// server serves itself ("/templo", "/bug text"). Each request is checked against the
// server's tables (an NPC of the kind within reach, a live character, bounded quantities,
// funds, room, capacity), goes through the ledger and is answered after its commit, or
// refused at once with its code.

#include "server/world/ledger.hpp"
#include "server/world/movement.hpp"
#include "server/world/service_tables.hpp"

namespace server::world {

class NpcServices {
public:
    static constexpr int NPC_RANGE = 4;     // tiles on each axis from the NPC
    static constexpr int64_t MAX_BUY = 100; // units of one purchase
    static constexpr size_t BANK_SLOTS = 200;
    static constexpr int ARRIVAL_SEARCH = 8; // tiles around a region's arrival point
    static constexpr size_t MAX_BUG_TEXT = 500;
    static constexpr int64_t REST_PRICE = 10;
    static constexpr int MAX_RESTS_UNCONFIRMED = 3;
    // The notice of a "/templo" asked for in combat (the client's text for combat_block).
    static constexpr std::string_view COMBAT_BLOCK_TEXT = "voce esta em combate (espere o cooldown)";

    NpcServices(WorldState& w, Ledger& ledger, Inventory& inventory, Movement& movement,
                std::shared_ptr<const ServiceTables> tables)
        : _w(w)
        , _ledger(ledger)
        , _inventory(inventory)
        , _movement(movement)
        , _tables(tables ? std::move(tables) : std::make_shared<const ServiceTables>()) {}

    void on_shop_buy(Player& p, const Record& msg, TimePoint now);
    void on_shop_sell(Player& p, const Record& msg, TimePoint now);
    void on_bank_open(Player& p, const Record& msg, TimePoint now);
    void on_bank_deposit_gold(Player& p, const Record& msg, TimePoint now);
    void on_bank_withdraw_gold(Player& p, const Record& msg, TimePoint now);
    void on_bank_deposit_item(Player& p, const Record& msg, TimePoint now);
    void on_bank_withdraw_item(Player& p, const Record& msg, TimePoint now);
    void on_npc_teleport(Player& p, const Record& msg, TimePoint now);
    // player_hp_update: full points reported near an innkeeper are the rest the client sold
    // there (REST_PRICE gold). Below full on the server, the points are filled and the price
    // taken at once; already full, the rest is taken at the next save when its gold shows the
    // price paid (a heal at full points near an innkeeper reports the same).
    void on_rest_report(Player& p, const Record& msg, TimePoint now);
    // A save: the rests reported at full points are charged when its gold is short by their
    // price.
    void on_save(Player& p, const CharacterRecord& proposed);
    // chat_message: true when the line was "/templo" or "/bug ..." and was served here.
    bool on_chat_command(Player& p, const Record& msg, TimePoint now);

    const ServiceTables& tables() const { return *_tables; }

private:
    bool near(const Player& p, std::string_view npc_type) const;
    // In a fight: locked by an attack on a player (the lock that keeps it from leaving).
    static bool in_combat(const Player& p, TimePoint now) { return now < p.pz_lock_until; }
    Record bank_items(const Bank& b) const;
    // The answer to a gold move once written: bank_ok with both amounts, or server_busy.
    void bank_answer(Player& p, bool ok);
    void notice(Player& p, std::string_view text);

    WorldState& _w;
    Ledger& _ledger;
    Inventory& _inventory;
    Movement& _movement;
    std::shared_ptr<const ServiceTables> _tables;
};

} // namespace server::world
