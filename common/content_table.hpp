#pragma once
// ContentTable<T>: one content table read into typed records once, in the key order of its file,
// with lookup by key. T is a record of content_records.hpp with `static T read(key, record)`.

#include "engine/core/record.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vandor {

// The deepest nesting a table file may have; deeper is as broken as bad JSON (reading it would
// recurse off the stack).
inline constexpr int MAX_TABLE_DEPTH = 64;

// A table file's text as its one JSON object; nullopt for broken JSON, a file nested past
// MAX_TABLE_DEPTH, or a top level that is not an object.
std::optional<engine::Record> parse_table_text(std::string_view text);

template <class T> class ContentTable {
public:
    ContentTable() = default;

    // Every entry of a table object, in file order; an entry that is not an object reads as an
    // empty one (all defaults). Anything but an object gives an empty table.
    static ContentTable read(const engine::Record& table, size_t max_entries = 100000) {
        ContentTable t;
        if (!table.is_object()) return t;
        for (auto it = table.begin(); it != table.end() && t._entries.size() < max_entries; ++it) {
            const engine::Record& r = it->is_object() ? *it : engine::rec::empty_obj();
            t._index.emplace(it.key(), t._entries.size());
            t._entries.push_back(T::read(it.key(), r));
        }
        return t;
    }

    // nullptr when the table has no such key.
    const T* find(std::string_view key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second];
    }
    bool contains(std::string_view key) const { return _index.find(key) != _index.end(); }

    const std::vector<T>& entries() const { return _entries; }
    typename std::vector<T>::const_iterator begin() const { return _entries.begin(); }
    typename std::vector<T>::const_iterator end() const { return _entries.end(); }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };

    std::vector<T> _entries;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> _index;
};

} // namespace vandor
