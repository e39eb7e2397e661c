// Server messages of items and gold: items used up, gold and weight corrections, items appearing
// on and leaving the ground (held back while a world is built), pickups and the pile inspector's
// answer.
#include "client/scenes/game/game_items_handlers.hpp"

#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::RichTextLabel;

void ItemsHandlers::register_into(MessageTable& table) {
    table.on("item_consumed", *this, &ItemsHandlers::_on_item_consumed);
    table.on("gold_correction", *this, &ItemsHandlers::_on_gold_correction);
    table.on("inventory_weight", *this, &ItemsHandlers::_on_inventory_weight);
    table.on("ground_item_spawn", *this, &ItemsHandlers::_on_ground_item_spawn);
    table.on("ground_item_remove", *this, &ItemsHandlers::_on_ground_item_remove);
    table.on("pickup_granted", *this, &ItemsHandlers::_on_pickup_granted);
    table.on("pile_items", *this, &ItemsHandlers::_on_pile_items);
}

void ItemsHandlers::_on_item_consumed(const Record& msg) {
    Player* p = _ctx.player();
    if (!p) return;
    const std::string name = rec::s(msg, "item_name");
    // The count left after the use, not the amount used: with 4, a stack of 5 becomes 4. With 0,
    // or without the field, the entry is erased.
    const int64_t remaining = rec::i(msg, "remaining", 0);
    Record& bag = p->backpack;
    // A backpack that is not an array ends the loop before its first step.
    for (size_t i = 0; bag.is_array() && i < bag.size(); ++i) {
        if (!bag[i].is_object() || rec::s(bag[i], "name") != name) continue;
        if (remaining <= 0)
            bag.erase(i);
        else
            bag[i]["quantity"] = remaining;
        // Only the first entry of that name changes; a second stack stays as it is. Stopping here
        // also means the index is not used again after an erase has moved the later entries.
        break;
    }
    // The name is escaped so that brackets in it are not read as markup. The log line and the
    // signal come even when no entry matched.
    battle_log(fmt::sprintf("Usou %s.", RichTextLabel::escape(name)));
    events().inventory_updated.emit();
}

void ItemsHandlers::_on_gold_correction(const Record& msg) {
    Player* p = _ctx.player();
    if (!p) return;
    // A message without gold falls back to the current amount.
    set_player_gold(*p, rec::i(msg, "gold", p->player_gold));
}

void ItemsHandlers::_on_inventory_weight(const Record& msg) {
    Events& ev = events();
    // The same two values that world entry fills in, stored before the signal so that both agree.
    // Neither a player nor a world is needed.
    ev.inventory_weight = read_int(msg, "current", 0);
    ev.inventory_capacity = read_int(msg, "max", 0);
    ev.inventory_weight_changed.emit(ev.inventory_weight, ev.inventory_capacity);
}

void ItemsHandlers::_on_ground_item_spawn(const Record& msg) {
    if (_ctx.world_is_ready()) {
        _ctx.world()->spawn_server_ground_item(read_int(msg, "x", 0), read_int(msg, "y", 0),
                                               rec::obj(msg, "item"), rec::i(msg, "db_id", 0));
        return;
    }
    // Held rather than dropped, or the item would be missing once the world is built.
    _ctx.hold_ground_item_spawn(msg);
}

void ItemsHandlers::_on_ground_item_remove(const Record& msg) {
    const int x = read_int(msg, "x", 0), y = read_int(msg, "y", 0);
    const std::string name = rec::s(msg, "item_name");
    // A removal is held under the same condition as a spawn; dropped, it would leave an item on
    // the ground that is already gone.
    if (_ctx.world_is_ready())
        _ctx.world()->remove_ground_item_at(x, y, name);
    else
        _ctx.hold_ground_item_remove(msg);
    // The inspector is told in both cases, even while the removal itself is still held.
    if (auto* inspector = _ctx.service_window<PileInspector>("pile_inspector"))
        inspector->notify_ground_item_remove(x, y, name);
}

void ItemsHandlers::_on_pickup_granted(const Record& msg) {
    Player* p = _ctx.player();
    const Record& item = rec::obj(msg, "item");
    // Without a player or an item, nothing is added, logged or passed to the inspector.
    if (!p || item.empty()) return;
    p->_add_to_backpack(item);
    // The fallback name serves the log and the inspector only; the backpack has received the item
    // as sent.
    const std::string name = rec::s(item, "name", "Item");
    battle_log(fmt::sprintf("Pegou: %s", RichTextLabel::escape(name)));
    if (auto* inspector = _ctx.service_window<PileInspector>("pile_inspector"))
        inspector->notify_pickup_granted(name);
}

void ItemsHandlers::_on_pile_items(const Record& msg) {
    // An answer that comes after the inspector was closed finds no window and is dropped.
    if (auto* inspector = _ctx.service_window<PileInspector>("pile_inspector"))
        inspector->apply_pile_items(read_int(msg, "x", 0), read_int(msg, "y", 0), read_int(msg, "floor", 0),
                                    rec::list(msg, "items"));
}

} // namespace vandor
