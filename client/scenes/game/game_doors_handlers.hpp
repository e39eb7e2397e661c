/*
 * Takes three kinds of door and chest messages from the MessageTable to the current world, and
 * keeps no state besides the reference to the context.
 */
#pragma once
// DoorsHandlers: doors and chests of the current world.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class DoorsHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit DoorsHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_door_state(const Record& msg);
    void _on_chest_ok(const Record& msg);
    void _on_chest_denied(const Record& msg);

    // Not owned: the context must outlive this object.
    GameContext& _ctx;
};

} // namespace vandor
