/*
 * Turns a peer's address into a group key and keeps two kinds of limit by such keys: a count of
 * things held and a token bucket. A Slot moves but does not copy, so one acquired count is given
 * back once, by release or by the destructor.
 */
#include "server/address_limits.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace server {

std::string address_group(const boost::asio::ip::address& address) {
    if (address.is_v4()) return address.to_string();
    const auto v6 = address.to_v6();
    // A mapped IPv4 address takes its plain IPv4 key; as a /64 all mapped addresses would fall
    // into one group.
    if (v6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    const auto bytes = v6.to_bytes();
    return fmt::format("{:02x}{:02x}:{:02x}{:02x}:{:02x}{:02x}:{:02x}{:02x}::/64", bytes[0], bytes[1],
                       bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
}

AddressCounter::Slot::Slot(Slot&& other) noexcept
    : _owner(std::exchange(other._owner, nullptr))
    , _group(std::move(other._group)) {}

AddressCounter::Slot& AddressCounter::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        // Gives back its own count before taking over the other's, or that count would stay held.
        release();
        _owner = std::exchange(other._owner, nullptr);
        _group = std::move(other._group);
    }
    return *this;
}

void AddressCounter::Slot::release() {
    // Clears _owner first, so a second release does nothing.
    if (_owner) std::exchange(_owner, nullptr)->give_back(_group);
}

AddressCounter::Slot AddressCounter::try_acquire(const std::string& group, int limit) {
    std::lock_guard lock(_mutex);
    int& held = _held[group];
    if (held >= limit) {
        // The lookup has just made a zero entry when limit is 0 or less; a refused group must not
        // stay in the table.
        if (held == 0) _held.erase(group);
        return Slot();
    }
    ++held;
    return Slot(this, group);
}

int AddressCounter::count(const std::string& group) const {
    std::lock_guard lock(_mutex);
    auto it = _held.find(group);
    return it == _held.end() ? 0 : it->second;
}

void AddressCounter::give_back(const std::string& group) {
    std::lock_guard lock(_mutex);
    auto it = _held.find(group);
    if (it != _held.end() && --it->second <= 0) _held.erase(it);
}

MessageRate::MessageRate(int per_second, int burst, size_t entries, std::function<Clock::time_point()> now,
                         std::function<void()> on_full)
    : _per_second(std::max(1, per_second))
    , _burst(std::max(1, burst))
    , _now(now ? std::move(now) : [] { return Clock::now(); })
    , _on_full(std::move(on_full))
    , _buckets(entries) {}

bool MessageRate::take(const std::string& group) {
    const auto now = _now();
    std::lock_guard lock(_mutex);
    const size_t evicted = _buckets.evictions();
    Bucket& b = _buckets.touch(group);
    // Runs with _mutex held, so on_full must not call take on this object.
    if (_buckets.evictions() != evicted && _on_full) _on_full();
    if (b.tokens < 0) {
        b.tokens = _burst;
    } else {
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        // At 5 a second and a burst of 10, 2 tokens and half a second give 4.5. Time that seems to
        // run backwards adds nothing.
        if (elapsed > 0) b.tokens = std::min(_burst, b.tokens + elapsed * _per_second);
    }
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

} // namespace server
