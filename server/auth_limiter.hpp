#pragma once
// Limits on trying passwords and on creating accounts. Refused logins and registrations are
// counted per address group and per account name; enough of them within the window lock that
// address or name out for a while. An address that has logged in to an account lately is not
// held by that account's lockout, so strangers guessing a name do not lock its owner out.
// Sign-ups are counted per address: the accounts made, not the attempts let in. The counters
// live in one bounded table (least recently used entries go), so a storm from many addresses
// cannot grow memory.

#include "server/lru_table.hpp"
#include "server/server_options.hpp"

#include <memory>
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
    // Whether the address has logged in to the account lately (its lockout does not hold it).
    bool known(const std::string& address, std::string_view name);

    // A sign-up let in: it holds a place of its address's allowance while it is under way, and
    // keeps it only when the account was made (keep()); one that ends otherwise (a name
    // taken, a busy server, a closed connection) gives the place back. It must end before the
    // limiter does.
    class SignupClaim {
    public:
        SignupClaim(AuthLimiter& owner, std::string address, Clock::time_point window_start)
            : _owner(owner)
            , _address(std::move(address))
            , _window_start(window_start) {}
        ~SignupClaim();
        SignupClaim(const SignupClaim&) = delete;
        SignupClaim& operator=(const SignupClaim&) = delete;
        void keep() { _kept = true; }

    private:
        AuthLimiter& _owner;
        std::string _address;
        Clock::time_point _window_start;
        bool _kept { false };
    };
    // A claim on a sign-up of the address; null when the address has used its allowance.
    std::shared_ptr<SignupClaim> claim_signup(const std::string& address);
    // Counts a sign-up of the address at once (a claim kept); false (nothing counted) when it
    // has used its allowance.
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
    bool known_locked(const std::string& address, std::string_view name, Clock::time_point now);
    void give_back_signup(const std::string& address, Clock::time_point window_start);
    // True when this failure started a lockout.
    bool count_failure(const std::string& key, Clock::time_point now);

    AuthLimits _limits;
    std::function<Clock::time_point()> _now;
    std::function<void()> _on_full;
    mutable std::mutex _mutex;
    LruTable<Entry> _table;
};

} // namespace server
