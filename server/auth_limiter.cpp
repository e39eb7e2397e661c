/*
 * Keeps login failures, recent successes and sign-up counts in one table under one mutex, with a
 * key prefix for each kind of entry. A caller asks locked before an attempt and reports the
 * outcome with failed or succeeded; a success from an address later lifts the name's lockout for
 * that address. Sign-ups go through a claim that takes a place at once and returns it on
 * destruction unless it was kept. The helpers that touch the table expect the mutex to be held
 * already.
 */
#include "server/auth_limiter.hpp"

#include <algorithm>

namespace server {
namespace {

// How long a successful login keeps an address exempt from its account's lockout.
constexpr std::chrono::hours KNOWN_ADDRESS_FOR { 24 * 30 };
// Names longer than any account name cannot exist; their keys stay short all the same.
constexpr size_t MAX_NAME_KEY = 64;

// Lowers ASCII letters only, so "Ana" and "ANA" share the key "n|ana". Names that agree in their
// first 64 bytes share a key as well.
std::string name_key(std::string_view name) {
    std::string key = "n|";
    for (char c : name.substr(0, MAX_NAME_KEY))
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

std::string address_key(const std::string& address) { return "a|" + address; }

std::string known_key(const std::string& address, std::string_view name) {
    return "k|" + address + "|" + name_key(name);
}

std::string signup_key(const std::string& address) { return "s|" + address; }

} // namespace

AuthLimits AuthLimits::from(const ServerOptions& o) {
    AuthLimits l;
    // Zero or negative options become 1, so a lockout needs at least one failure and lasts at
    // least a second.
    l.max_failures = std::max(1, o.auth_failures);
    l.window = std::chrono::seconds(std::max(1, o.auth_window_s));
    l.lockout = std::chrono::seconds(std::max(1, o.auth_lockout_s));
    l.max_signups = std::max(1, o.signups_per_address);
    l.signup_window = std::chrono::seconds(std::max(1, o.signup_window_s));
    l.entries = static_cast<size_t>(std::max(16, o.limiter_entries));
    return l;
}

AuthLimiter::AuthLimiter(AuthLimits limits, std::function<Clock::time_point()> now,
                         std::function<void()> on_full)
    : _limits(limits)
    , _now(now ? std::move(now) : [] { return Clock::now(); })
    , _on_full(std::move(on_full))
    , _table(limits.entries) {}

AuthLimiter::Entry& AuthLimiter::touch(const std::string& key) {
    const size_t evicted = _table.evictions();
    Entry& e = _table.touch(key);
    // The mutex is held here, so on_full must not call back into the limiter.
    if (_table.evictions() != evicted && _on_full) _on_full();
    return e;
}

bool AuthLimiter::is_locked(const std::string& key, Clock::time_point now) {
    // Uses find rather than touch, so asking about an unseen key adds no entry and pushes none
    // out.
    const Entry* e = _table.find(key);
    return e && e->locked_until > now;
}

bool AuthLimiter::count_failure(const std::string& key, Clock::time_point now) {
    Entry& e = touch(key);
    if (e.locked_until > now) return false; // already locked; the lockout does not grow
    if (e.count == 0 || now - e.window_start > _limits.window) {
        e.count = 0;
        e.window_start = now;
    }
    // With a limit of 5, four failures in the window return false and the fifth starts the
    // lockout. The count returns to 0, so the first failure after the lockout opens a new window.
    if (++e.count < _limits.max_failures) return false;
    e.locked_until = now + _limits.lockout;
    e.count = 0;
    return true;
}

bool AuthLimiter::known_locked(const std::string& address, std::string_view name, Clock::time_point now) {
    const Entry* known = _table.find(known_key(address, name));
    // The default time means the address has never logged in to this account.
    return known && known->last_success != Clock::time_point {} &&
           now - known->last_success < KNOWN_ADDRESS_FOR;
}

bool AuthLimiter::locked(const std::string& address, std::string_view name) {
    const auto now = _now();
    std::lock_guard lock(_mutex);
    // The address lockout comes first and has no exemption; a known address only escapes the
    // lockout of the name.
    if (is_locked(address_key(address), now)) return true;
    if (name.empty() || !is_locked(name_key(name), now)) return false;
    return !known_locked(address, name, now);
}

bool AuthLimiter::known(const std::string& address, std::string_view name) {
    if (name.empty()) return false;
    const auto now = _now();
    std::lock_guard lock(_mutex);
    return known_locked(address, name, now);
}

AuthLimiter::Started AuthLimiter::failed(const std::string& address, std::string_view name) {
    const auto now = _now();
    std::lock_guard lock(_mutex);
    Started started;
    started.address = count_failure(address_key(address), now);
    if (!name.empty()) started.name = count_failure(name_key(name), now);
    return started;
}

void AuthLimiter::succeeded(const std::string& address, std::string_view name) {
    const auto now = _now();
    std::lock_guard lock(_mutex);
    // Only the address and name pair is stamped; failure counts and running lockouts stay as they
    // are.
    touch(known_key(address, name)).last_success = now;
}

std::shared_ptr<AuthLimiter::SignupClaim> AuthLimiter::claim_signup(const std::string& address) {
    const auto now = _now();
    std::lock_guard lock(_mutex);
    Entry& e = touch(signup_key(address));
    // The window runs from its first sign-up and does not slide. Its start goes into the claim, to
    // tell later whether the place still belongs to this window.
    if (e.count == 0 || now - e.window_start > _limits.signup_window) {
        e.count = 0;
        e.window_start = now;
    }
    if (e.count >= _limits.max_signups) return nullptr;
    ++e.count;
    return std::make_shared<SignupClaim>(*this, address, e.window_start);
}

bool AuthLimiter::take_signup(const std::string& address) {
    auto claim = claim_signup(address);
    if (claim) claim->keep();
    return claim != nullptr;
}

void AuthLimiter::give_back_signup(const std::string& address, Clock::time_point window_start) {
    std::lock_guard lock(_mutex);
    // The entry may have been evicted while the claim was open; then there is nothing to give
    // back.
    Entry* e = _table.find(signup_key(address));
    // A window that has started afresh since holds nothing of this claim.
    if (e && e->window_start == window_start && e->count > 0) --e->count;
}

AuthLimiter::SignupClaim::~SignupClaim() {
    // This locks the mutex, so the last reference to a claim must not be dropped while it is held.
    if (!_kept) _owner.give_back_signup(_address, _window_start);
}

size_t AuthLimiter::entries() const {
    std::lock_guard lock(_mutex);
    return _table.size();
}

} // namespace server
