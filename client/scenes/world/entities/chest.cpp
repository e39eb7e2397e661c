/*
 * Runs a chest from press to loot. Setup restores the open state from the recorded chests,
 * interact opens it ahead of the server's answer, and a timed task takes that back if no answer
 * came. The _requested flag links them: grant_loot and deny_open clear it, which turns the pending
 * timeout into a no-op. Each change of is_open goes with a repaint and a matching change of the
 * "interactables" group.
 */
#include "client/scenes/world/entities/chest.hpp"

#include "client/net/entity_messages.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

int Chest::CLOSED_TILE(std::string_view chest_type) { return chest_closed_tile(chest_type); }
int Chest::OPEN_TILE(std::string_view chest_type) { return chest_open_tile(chest_type); }

Chest::Chest()
    : Interactable("Chest") {}

void Chest::setup(int gx, int gy, const std::string& ctype, const std::vector<ChestLoot>& loot_data,
                  World* wr) {
    grid_pos = { gx, gy };
    chest_type = ctype;
    loot = loot_data;
    world_ref.reset(wr);
    set_position(cell_center(grid_pos));
    add_to_group("chests");
    const std::string map_id = wr ? wr->map_id : std::string();
    // The record must be read before painting and joining "interactables", since both depend on
    // is_open. Chests are matched by map id and cell.
    for (const Record& at : rec::list(events().opened_chests, map_id)) {
        if (rec::i(at, "x", 0) == gx && rec::i(at, "y", 0) == gy) {
            is_open = true;
            break;
        }
    }
    paint();
    if (!is_open) add_to_group("interactables");
}

void Chest::interact(Player*) {
    if (is_open) {
        battle_log("O baú já está vazio.");
        return;
    }
    // Set before the request goes out, so a second press while waiting only logs that the chest is
    // empty and sends nothing.
    is_open = true;
    _requested = true;
    remove_from_group("interactables");
    World* w = world_ref.get();
    net().send(msg::chest_open(w ? w->map_id : std::string(), grid_pos.x, grid_pos.y));
    paint();
    // The timeout runs only inside the tree; elsewhere the chest stays requested until an answer
    // comes.
    if (is_inside_tree()) start_task(wait_for_answer());
}

engine::Task Chest::wait_for_answer() {
    co_await engine::seconds(ANSWER_TIMEOUT);
    // No answer: the chest was not opened after all, so it shows closed and can be asked again.
    if (!_requested) co_return;
    _requested = false;
    is_open = false;
    add_to_group("interactables");
    paint();
}

void Chest::paint() {
    if (World* w = world_ref.get())
        w->set_chest_tile(grid_pos, is_open ? OPEN_TILE(chest_type) : CLOSED_TILE(chest_type));
}

void Chest::grant_loot(const Record& server_loot) {
    _requested = false;
    // A granted chest is open, also when its answer came after it had closed again.
    if (!is_open) {
        is_open = true;
        remove_from_group("interactables");
        paint();
    }
    World* w = world_ref.get();
    const std::string map_id = w ? w->map_id : std::string();
    // Recorded before the loot is looked at, so a chest that turns out empty also starts open when
    // its map is set up again.
    events().note_opened_chest(map_id, grid_pos.x, grid_pos.y);
    Player* player = w ? w->player() : nullptr;
    std::vector<std::string> labels;
    auto label_for = [](const std::string& name, int64_t qty) {
        return qty > 1 ? fmt::sprintf("%s x%d", name, qty) : name;
    };
    // Loot named by the server replaces the configured list entirely; the two are never mixed.
    if (server_loot.is_array() && !server_loot.empty()) {
        for (const Record& item : server_loot) {
            if (!item.is_object() || item.empty()) continue;
            const int64_t qty = rec::i(item, "quantity", 1);
            if (player) player->_add_to_backpack(item);
            labels.push_back(label_for(rec::s(item, "name", "?"), qty));
        }
    } else {
        if (loot.empty()) {
            battle_log("O baú está vazio.");
            return;
        }
        for (const ChestLoot& entry : loot) {
            const std::string& id = entry.item_id;
            const Record& cat = game_data().item(id);
            // A configured item without a catalogue record is skipped, neither added nor named in
            // the log.
            if (id.empty() || cat.empty()) continue;
            // A configured quantity of 0 or less still gives 1.
            const int64_t qty = std::max(1, entry.qty);
            Record item = cat;
            item["item_id"] = id;
            item["quantity"] = qty;
            if (player) player->_add_to_backpack(item);
            labels.push_back(label_for(rec::s(cat, "name", id), qty));
        }
    }
    // Reached with no labels when every entry was skipped, so the message names no items.
    if (labels.empty()) {
        battle_log("Você abriu o baú!");
        return;
    }
    std::string joined;
    for (const std::string& l : labels)
        joined += (joined.empty() ? "" : ", ") + l;
    battle_log(fmt::sprintf("Você abriu o baú e coletou: %s.", joined));
}

// Leaves is_open as it is: a chest refused while waiting keeps its open tile, and with the flag
// cleared the timeout no longer closes it.
void Chest::deny_open() {
    _requested = false;
    battle_log("O baú já foi aberto.");
}

} // namespace vandor
