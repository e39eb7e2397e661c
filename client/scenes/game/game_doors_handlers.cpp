// Server messages of doors and chests.
#include "client/scenes/game/game_doors_handlers.hpp"

#include "client/scenes/world/world.hpp"
#include "common/content_records.hpp"

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void DoorsHandlers::register_into(MessageTable& table) {
    table.on("door_state", *this, &DoorsHandlers::_on_door_state);
    table.on("chest_ok", *this, &DoorsHandlers::_on_chest_ok);
    table.on("chest_denied", *this, &DoorsHandlers::_on_chest_denied);
}

void DoorsHandlers::_on_door_state(const Record& msg) {
    // A door state needs only a world, not a finished build; without a world the message is
    // dropped.
    if (World* w = _ctx.world())
        w->apply_door_state(read_int(msg, "x", 0), read_int(msg, "y", 0), rec::b(msg, "open"));
}

void DoorsHandlers::_on_chest_ok(const Record& msg) {
    // This check also covers the unchecked pointer below. An answer that comes before the build is
    // finished is dropped, not held for later as ground items are.
    if (!_ctx.world_is_ready()) return;
    _ctx.world()->open_chest_at(read_int(msg, "x", 0), read_int(msg, "y", 0), rec::list(msg, "loot"));
}

void DoorsHandlers::_on_chest_denied(const Record& msg) {
    if (World* w = _ctx.world()) w->deny_chest_at(read_int(msg, "x", 0), read_int(msg, "y", 0));
}

} // namespace vandor
