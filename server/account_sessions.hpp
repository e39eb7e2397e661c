#pragma once
// Which session holds each logged-in account, so a second login can end the first.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace server {

class ClientSession;

class AccountSessions {
public:
    // Makes s the account's session; returns the live session it replaces, if any.
    std::shared_ptr<ClientSession> claim(int64_t account_id, const std::shared_ptr<ClientSession>& s);
    // Forgets the account only while s still holds it (a kicked session must not
    // release its successor's claim).
    void release(int64_t account_id, const ClientSession* s);
    size_t size() const;

private:
    mutable std::mutex _mutex;
    std::unordered_map<int64_t, std::weak_ptr<ClientSession>> _by_account;
};

} // namespace server
