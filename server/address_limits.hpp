#pragma once
// What limits count per client address: the address group a peer belongs to, counters of
// things held per group (connections, handshakes, password hashes) and the message rate of a
// group, shared by all its connections so that reconnecting does not refill it.

#include "server/lru_table.hpp"
#include "server/server_options.hpp"

#include <boost/asio/ip/address.hpp>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// The part of a peer's address that limits count against: a whole IPv4 address, or the /64
// network of an IPv6 one (a single host commonly holds a whole /64).
std::string address_group(const boost::asio::ip::address& address);

// How many things each address group holds, against a limit per group. Groups holding
// nothing are forgotten, so the table is as large as what is held.
class AddressCounter {
public:
    // One thing held; given back when the slot ends. An empty slot holds nothing.
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { release(); }
        explicit operator bool() const { return _owner != nullptr; }
        void release();

    private:
        friend class AddressCounter;
        Slot(AddressCounter* owner, std::string group)
            : _owner(owner)
            , _group(std::move(group)) {}
        AddressCounter* _owner { nullptr };
        std::string _group;
    };

    // A slot when the group holds fewer than limit things, else an empty one.
    Slot try_acquire(const std::string& group, int limit);
    int count(const std::string& group) const;

private:
    void give_back(const std::string& group);
    mutable std::mutex _mutex;
    std::unordered_map<std::string, int> _held;
};

// A token bucket per address group: per_second tokens a second, at most burst saved up.
class MessageRate {
public:
    // on_full runs when the table is full and a group had to go to make room.
    MessageRate(int per_second, int burst, size_t entries, std::function<Clock::time_point()> now,
                std::function<void()> on_full = {});
    // Takes one token; false when the group has none left.
    bool take(const std::string& group);

private:
    struct Bucket {
        double tokens { -1 }; // below 0: new, starts full
        Clock::time_point last {};
    };
    double _per_second;
    double _burst;
    std::function<Clock::time_point()> _now;
    std::function<void()> _on_full;
    std::mutex _mutex;
    LruTable<Bucket> _buckets;
};

} // namespace server
