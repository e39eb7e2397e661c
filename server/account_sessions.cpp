/*
 * Keeps one weak reference per account, so the map does not keep a session alive; claim swaps in
 * the new holder and release removes it.
 */
#include "server/account_sessions.hpp"

namespace server {

std::shared_ptr<ClientSession> AccountSessions::claim(int64_t account_id,
                                                      const std::shared_ptr<ClientSession>& s) {
    std::lock_guard lock(_mutex);
    auto& slot = _by_account[account_id];
    auto previous = slot.lock();
    slot = s;
    // Claiming again with the same session returns null, so nobody ends it.
    return previous == s ? nullptr : previous;
}

void AccountSessions::release(int64_t account_id, const ClientSession* s) {
    std::lock_guard lock(_mutex);
    auto it = _by_account.find(account_id);
    if (it == _by_account.end()) return;
    auto held = it->second.lock();
    // An expired entry goes too, whoever asks.
    if (!held || held.get() == s) _by_account.erase(it);
}

size_t AccountSessions::size() const {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    for (const auto& [id, w] : _by_account)
        if (!w.expired()) ++n;
    return n;
}

} // namespace server
