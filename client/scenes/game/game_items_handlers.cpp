// Server messages of items and gold: items used up, gold and weight corrections, items appearing
// on and leaving the ground (held back while a world is built), pickups and the pile inspector's
// answer.
#include "client/scenes/entities/backpack_changes.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/pile_inspector.hpp"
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

void Game::_register_items_handlers() {
    _messages.on("item_consumed", *this, &Game::_on_item_consumed);
    _messages.on("gold_correction", *this, &Game::_on_gold_correction);
    _messages.on("inventory_weight", *this, &Game::_on_inventory_weight);
    _messages.on("ground_item_spawn", *this, &Game::_on_ground_item_spawn);
    _messages.on("ground_item_remove", *this, &Game::_on_ground_item_remove);
    _messages.on("pickup_granted", *this, &Game::_on_pickup_granted);
    _messages.on("pile_items", *this, &Game::_on_pile_items);
}

void Game::_on_item_consumed(const Record& msg) {
    Player* p = _get_player();
    if (!p) return;
    const std::string name = rec::s(msg, "item_name");
    const int64_t remaining = rec::i(msg, "remaining", 0);
    Record& bag = p->backpack;
    for (size_t i = 0; bag.is_array() && i < bag.size(); ++i) {
        if (!bag[i].is_object() || rec::s(bag[i], "name") != name) continue;
        if (remaining <= 0)
            bag.erase(i);
        else
            bag[i]["quantity"] = remaining;
        break;
    }
    battle_log(fmt::sprintf("Usou %s.", RichTextLabel::escape(name)));
    events().inventory_updated.emit();
}

void Game::_on_gold_correction(const Record& msg) {
    Player* p = _get_player();
    if (!p) return;
    set_player_gold(*p, rec::i(msg, "gold", p->player_gold));
}

void Game::_on_inventory_weight(const Record& msg) {
    Events& ev = events();
    ev.inventory_weight = read_int(msg, "current", 0);
    ev.inventory_capacity = read_int(msg, "max", 0);
    ev.inventory_weight_changed.emit(ev.inventory_weight, ev.inventory_capacity);
}

void Game::_on_ground_item_spawn(const Record& msg) {
    if (_world_is_ready()) {
        _world->spawn_server_ground_item(read_int(msg, "x", 0), read_int(msg, "y", 0), rec::obj(msg, "item"),
                                         rec::i(msg, "db_id", 0));
        return;
    }
    if (_pending_ground_item_spawns.size() < MAX_PENDING_MESSAGES) _pending_ground_item_spawns.push_back(msg);
}

void Game::_on_ground_item_remove(const Record& msg) {
    const int x = read_int(msg, "x", 0), y = read_int(msg, "y", 0);
    const std::string name = rec::s(msg, "item_name");
    if (_world_is_ready())
        _world->remove_ground_item_at(x, y, name);
    else if (_pending_ground_item_removes.size() < MAX_PENDING_MESSAGES)
        _pending_ground_item_removes.push_back(msg);
    if (auto* inspector = _service_window<PileInspector>("pile_inspector"))
        inspector->notify_ground_item_remove(x, y, name);
}

void Game::_on_pickup_granted(const Record& msg) {
    Player* p = _get_player();
    const Record& item = rec::obj(msg, "item");
    if (!p || item.empty()) return;
    p->_add_to_backpack(item);
    const std::string name = rec::s(item, "name", "Item");
    battle_log(fmt::sprintf("Pegou: %s", RichTextLabel::escape(name)));
    if (auto* inspector = _service_window<PileInspector>("pile_inspector"))
        inspector->notify_pickup_granted(name);
}

void Game::_on_pile_items(const Record& msg) {
    if (auto* inspector = _service_window<PileInspector>("pile_inspector"))
        inspector->apply_pile_items(read_int(msg, "x", 0), read_int(msg, "y", 0), read_int(msg, "floor", 0),
                                    rec::list(msg, "items"));
}

} // namespace vandor
