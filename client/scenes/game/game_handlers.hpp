/*
 * Builds one GameContext, lends it to fourteen message families and has them fill the controller's
 * MessageTable in a single pass. From then on a server message goes through the table to the
 * family method registered for its type, which can reach the world, the player and the controller
 * through the context. The context is what the families have in common here; none of them is
 * handed another.
 */
#pragma once
// GameHandlers: the families of server-message handlers the game controller owns, each a small
// class given the GameContext, registering its types into the controller's MessageTable once at
// entry.

#include "client/scenes/game/game_arrival_handlers.hpp"
#include "client/scenes/game/game_chat_handlers.hpp"
#include "client/scenes/game/game_combat_handlers.hpp"
#include "client/scenes/game/game_context.hpp"
#include "client/scenes/game/game_corrections_handlers.hpp"
#include "client/scenes/game/game_doors_handlers.hpp"
#include "client/scenes/game/game_items_handlers.hpp"
#include "client/scenes/game/game_market_handlers.hpp"
#include "client/scenes/game/game_monsters_handlers.hpp"
#include "client/scenes/game/game_notices_handlers.hpp"
#include "client/scenes/game/game_party_handlers.hpp"
#include "client/scenes/game/game_players_handlers.hpp"
#include "client/scenes/game/game_progression_handlers.hpp"
#include "client/scenes/game/game_services_handlers.hpp"
#include "client/scenes/game/game_spells_handlers.hpp"

namespace vandor {

struct GameHandlers {
    explicit GameHandlers(Game& game)
        : context(game) {}

    // A new family needs both a member below and a call here; without the call its message types
    // stay unregistered.
    void register_into(MessageTable& table) {
        arrival.register_into(table);
        players.register_into(table);
        corrections.register_into(table);
        monsters.register_into(table);
        doors.register_into(table);
        combat.register_into(table);
        spells.register_into(table);
        progression.register_into(table);
        items.register_into(table);
        services.register_into(table);
        chat.register_into(table);
        party.register_into(table);
        notices.register_into(table);
        market.register_into(table);
    }

    // Must stay the first member: members are built in the order of declaration and destroyed in
    // reverse, so the context exists before the families that refer to it and outlives them.
    GameContext context;
    ArrivalHandlers arrival { context };
    PlayersHandlers players { context };
    CorrectionsHandlers corrections { context };
    MonstersHandlers monsters { context };
    DoorsHandlers doors { context };
    CombatHandlers combat { context };
    SpellsHandlers spells { context };
    ProgressionHandlers progression { context };
    ItemsHandlers items { context };
    ServicesHandlers services { context };
    ChatHandlers chat { context };
    PartyHandlers party { context };
    NoticesHandlers notices { context };
    // The controller also calls this family directly, at the end of world entry, to apply early
    // deliveries.
    MarketHandlers market { context };
};

} // namespace vandor
