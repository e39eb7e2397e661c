#pragma once
// ArrivalHandlers: arrival and the account: world_enter (a character switch's answer),
// zone_enter (a map change, a respawn, a floor change), the streamed chunks, the character list
// that ends a logout, a kick, and the error that can end a save or a switch. These drive the
// controller's loads and ways out, so the family works on the controller itself.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class ArrivalHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit ArrivalHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_world_enter(const Record& msg);
    void _on_zone_enter(const Record& msg);
    void _on_chunk_load(const Record& msg);
    void _on_chunk_unload(const Record& msg);
    void _on_char_list(const Record& msg);
    void _on_kicked(const Record& msg);
    void _on_error(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
