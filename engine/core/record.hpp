#pragma once
// Records are the dictionaries that travel as JSON and that the content tables hold.
// Their readers never throw: a missing key, a wrong type or a NaN gives the default.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Record = nlohmann::ordered_json;

// Parses text into a record; broken text gives nullopt (never throws).
std::optional<Record> parse_record(std::string_view text);
// The deepest nesting of arrays and objects in a JSON text, found without parsing (brackets
// inside strings do not count). Stops counting, and answers max_depth + 1, past max_depth.
int json_depth(std::string_view text, int max_depth);
// parse_record, refusing a text nested deeper than max_depth. Outside text goes through this:
// copying, comparing and printing a record recurse once per level, so a frame nested thousands
// deep would run a reader off its stack.
std::optional<Record> parse_record_bounded(std::string_view text, int max_depth);
// Compact JSON text of a record (invalid UTF-8 is replaced, never throws).
std::string to_json(const Record& r);

namespace rec {

// Whole number: floats are truncated toward zero, values past the 64-bit range
// saturate, NaN, bools, strings and anything else give the default.
int64_t i(const Record& r, std::string_view key, int64_t def = 0);
// Real number: any number converts; NaN and non-numbers give the default.
double f(const Record& r, std::string_view key, double def = 0.0);
std::string s(const Record& r, std::string_view key, std::string_view def = "");
// Bools only; numbers are not truthy here.
bool b(const Record& r, std::string_view key, bool def = false);
// The array or object under the key, or an empty one of that kind.
const Record& list(const Record& r, std::string_view key);
const Record& obj(const Record& r, std::string_view key);
bool has(const Record& r, std::string_view key);

// The same conversions for a value that is not under a key (list elements).
int64_t as_i(const Record& v, int64_t def = 0);
double as_f(const Record& v, double def = 0.0);
std::string as_s(const Record& v, std::string_view def = "");
bool as_b(const Record& v, bool def = false);

// Clamps a whole number into an int range (counts, sizes, indices from outside).
int clamp_int(int64_t v, int lo, int hi);
// A whole number as an int: past the int range it saturates (ids, levels, key codes).
int whole(int64_t v);

const Record& empty_list();
const Record& empty_obj();

} // namespace rec
} // namespace engine
