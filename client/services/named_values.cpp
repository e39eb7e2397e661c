/*
 * Reads and writes typed values in the scene tree's metadata, which holds all the state, so
 * separate NamedValues objects on one tree see the same values. Reads go through stored() and
 * check the type before using the record; writes go through put().
 */
#include "client/services/named_values.hpp"

#include "engine/core/scene_tree.hpp"

#include <climits>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

// Gives the address of the tree's own record, not a copy; null means the key is absent.
const Record* NamedValues::stored(std::string_view key) const {
    const std::string k(key);
    return _tree.has_meta(k) ? &_tree.get_meta(k) : nullptr;
}

bool NamedValues::has_key(std::string_view key) const { return _tree.has_meta(std::string(key)); }

void NamedValues::remove_key(std::string_view key) { _tree.remove_meta(std::string(key)); }

void NamedValues::put(std::string_view key, Record value) {
    _tree.set_meta(std::string(key), std::move(value));
}

// An empty text that was set still counts for has(), though it gives nullopt here.
std::optional<std::string> NamedValues::find(const TextValue& v) const {
    const Record* r = stored(v.key);
    if (!r || !r->is_string() || r->get_ref<const std::string&>().empty()) return std::nullopt;
    return r->get<std::string>();
}

std::string NamedValues::get(const TextValue& v) const { return find(v).value_or(std::string(v.def)); }

int NamedValues::get(const IntValue& v) const {
    const Record* r = stored(v.key);
    if (!r || !r->is_number()) return v.def;
    // set() accepts 64-bit values, so the number is narrowed to int on reading.
    return rec::whole(rec::as_i(*r, v.def));
}

int NamedValues::own_character_id() const {
    // Without a world_enter record, get() gives an empty one, which has no your_id, so the result
    // is -1.
    return rec::whole(rec::i(get(named::net_world_enter), "your_id", -1));
}

bool NamedValues::get(const FlagValue& v) const {
    const Record* r = stored(v.key);
    return r ? rec::as_b(*r, v.def) : v.def;
}

const Record& NamedValues::get(const ListValue& v) const {
    const Record* r = stored(v.key);
    return r && r->is_array() ? *r : rec::empty_list();
}

const Record& NamedValues::get(const RecordValue& v) const {
    const Record* r = stored(v.key);
    return r && r->is_object() ? *r : rec::empty_obj();
}

void NamedValues::set(const TextValue& v, std::string text) { put(v.key, std::move(text)); }

void NamedValues::set(const IntValue& v, int64_t value) { put(v.key, value); }

void NamedValues::set(const FlagValue& v, bool value) { put(v.key, value); }

// Anything else replaces the old list with an empty one, and has() is then true.
void NamedValues::set(const ListValue& v, Record list) {
    put(v.key, list.is_array() ? std::move(list) : Record::array());
}

// Kept as given, unlike a list: a value that is not an object is stored, but get() reads it as an
// empty record.
void NamedValues::set(const RecordValue& v, Record record) { put(v.key, std::move(record)); }

} // namespace vandor
