/*
 * Builds the party requests. An invitation names its player by text, while answers, kicks and
 * promotions carry one numeric id and share with_id. Leaving needs no field beyond the type.
 */
#include "client/net/party_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

namespace {
// The caller picks the key because the id's role differs: party_accept(7) writes leader_id 7,
// party_kick(7) writes target_id 7.
engine::Record with_id(const char* type, const char* key, int id) {
    engine::Record m = with_type(type);
    m[key] = id;
    return m;
}
} // namespace

engine::Record party_invite(const std::string& target_name) {
    engine::Record m = with_type("party_invite");
    m["target_name"] = target_name;
    return m;
}

engine::Record party_accept(int leader_id) { return with_id("party_accept", "leader_id", leader_id); }

engine::Record party_decline(int leader_id) { return with_id("party_decline", "leader_id", leader_id); }

engine::Record party_leave() { return with_type("party_leave"); }

engine::Record party_kick(int target_id) { return with_id("party_kick", "target_id", target_id); }

engine::Record party_promote(int target_id) { return with_id("party_promote", "target_id", target_id); }

} // namespace vandor::msg
