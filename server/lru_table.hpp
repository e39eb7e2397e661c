#pragma once
// A map with a fixed number of entries: adding to a full table drops the entry used longest
// ago, so keys that come from outside (addresses, account names) cannot grow memory without
// bound. Not thread-safe; its owner locks.

#include <algorithm>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace server {

template <typename Value> class LruTable {
public:
    explicit LruTable(size_t capacity)
        : _capacity(std::max<size_t>(1, capacity)) {}

    // The entry for key, made with Value {} when missing; either way now the most recent.
    Value& touch(const std::string& key) {
        if (auto it = _index.find(key); it != _index.end()) {
            _order.splice(_order.begin(), _order, it->second);
            return it->second->second;
        }
        if (_index.size() >= _capacity) {
            _index.erase(_order.back().first);
            _order.pop_back();
            ++_evictions;
        }
        _order.emplace_front(key, Value {});
        _index.emplace(key, _order.begin());
        return _order.front().second;
    }

    // The entry for key without making one (nor changing the order), or null.
    Value* find(const std::string& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &it->second->second;
    }

    size_t size() const { return _index.size(); }
    // Entries dropped to make room, so far.
    size_t evictions() const { return _evictions; }
    size_t capacity() const { return _capacity; }

private:
    using Entry = std::pair<std::string, Value>;
    size_t _capacity;
    size_t _evictions { 0 };
    std::list<Entry> _order; // most recent first
    std::unordered_map<std::string, typename std::list<Entry>::iterator> _index;
};

} // namespace server
