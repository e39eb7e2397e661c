#pragma once
// Limits on trying passwords and on creating accounts. Refused logins and registrations are
// counted per address group and per account name; enough of them within the window lock that
// address or name out for a while. An address that has logged in to an account lately is not
// held by that account's lockout, so strangers guessing a name do not lock its owner out.
// Sign-ups are counted per address. The counters live in one bounded table (least recently
// used entries go), so a storm from many addresses cannot grow memory.

#include "server/lru_table.hpp"
#include "server/server_options.hpp"

#include <mutex>
#include <string>
#include <string_view>

namespace server {

// What a locked-out attempt hears.
inline constexpr const char* LOCKED_OUT_TEXT = "Muitas tentativas. Aguarde um minuto.";

struct AuthLimits {
    int max_failures { 5 };
    std::chrono::seconds window { 300 };
    std::chrono::seconds lockout { 60 };
    int max_signups { 5 };
    std::chrono::seconds signup_window { 3600 };
    size_t entries { 65536 };

    static AuthLimits from(const ServerOptions& o);
};

class AuthLimiter {
public:
    // on_full runs when the table is full and an entry had to go to make room.
    AuthLimiter(AuthLimits limits, std::function<Clock::time_point()> now,
                std::function<void()> on_full = {});

    // True while the address, or the account name for this address, is locked out.
    bool locked(const std::string& address, std::string_view name);
    // A refused login or registration. Tells which lockouts it started (for the log).
    struct Started {
        bool address { false };
        bool name { false };
    };
    Started failed(const std::string& address, std::string_view name);
    // A login or registration that succeeded: the address is one of the account's now.
    void succeeded(const std::string& address, std::string_view name);
    // Counts a sign-up of the address; false (nothing counted) when it has used its allowance.
    bool take_signup(const std::string& address);

    size_t entries() const;

private:
    struct Entry {
        int count { 0 };
        Clock::time_point window_start {};
        Clock::time_point locked_until {};
        Clock::time_point last_success {};
    };
    Entry& touch(const std::string& key);
    bool is_locked(const std::string& key, Clock::time_point now);
    // True when this failure started a lockout.
    bool count_failure(const std::string& key, Clock::time_point now);

    AuthLimits _limits;
    std::function<Clock::time_point()> _now;
    std::function<void()> _on_full;
    mutable std::mutex _mutex;
    LruTable<Entry> _table;
};

} // namespace server
