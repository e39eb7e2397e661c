#pragma once
// PartyHandlers: the party: invitations, members and their stats, the end of the party and shared experience.

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_context.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/record.hpp"

namespace vandor {

class PartyHandlers : public engine::Lifetime {
public:
    using Record = engine::Record;

    explicit PartyHandlers(GameContext& ctx)
        : _ctx(ctx) {}
    void register_into(MessageTable& table);

private:
    void _on_party_invite_received(const Record& msg);
    void _on_party_update(const Record& msg);
    void _on_party_member_stats(const Record& msg);
    void _on_party_disbanded(const Record& msg);
    void _on_party_xp_share(const Record& msg);
    // The party state after a stats report: the reported members, in its order, each merged
    // into its stored entry (or a new one holding only its id); leader_id stays.
    static Record _merge_party_stats(const Record& state, const Record& members);

    GameContext& _ctx;
};

} // namespace vandor
