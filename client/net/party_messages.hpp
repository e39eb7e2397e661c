#pragma once
// The party's requests: inviting a player by name, answering an invitation, leaving, and the
// leader's kick and promotion. The server answers each with the party's new state (or nothing
// for a refused request); nothing here waits.

#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// party_invite {target_name}
engine::Record party_invite(const std::string& target_name);
// party_accept {leader_id}: the inviter's id
engine::Record party_accept(int leader_id);
// party_decline {leader_id}
engine::Record party_decline(int leader_id);
// party_leave {}
engine::Record party_leave();
// party_kick {target_id}
engine::Record party_kick(int target_id);
// party_promote {target_id}
engine::Record party_promote(int target_id);

} // namespace vandor::msg
