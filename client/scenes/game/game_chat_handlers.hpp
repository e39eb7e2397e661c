#pragma once
// ChatHandlers: the server's chat lines: the chat tabs' line and the speech bubble over the speaker or the
// receiver.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class ChatHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit ChatHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _handle_chat_message(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
