#pragma once
// ItemsHandlers: items and gold: items used up, gold and weight corrections, ground items (held back while a
// world is built), pickups and the pile inspector's answer.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class ItemsHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit ItemsHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_item_consumed(const Record& msg);
    void _on_gold_correction(const Record& msg);
    void _on_inventory_weight(const Record& msg);
    void _on_ground_item_spawn(const Record& msg);
    void _on_ground_item_remove(const Record& msg);
    void _on_pickup_granted(const Record& msg);
    void _on_pile_items(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
