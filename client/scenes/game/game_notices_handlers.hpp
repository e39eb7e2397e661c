#pragma once
// NoticesHandlers: account replies and notices in the game screen: login replies, the recorder's highlights,
// server notices, the online count and the game masters' view of players.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class NoticesHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit NoticesHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_auth_reply(const Record& msg);
    void _on_record_highlight(const Record& msg);
    void _on_server_notice(const Record& msg);
    void _on_player_count(const Record& msg);
    void _on_gm_players(const Record& msg);

    GameContext& _ctx;
};

} // namespace vandor
