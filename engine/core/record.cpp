/*
 * Turns JSON text into records and back, and reads typed values out of them. The keyed readers
 * look the key up through find and hand the value to the matching as_ converter, so a missing key
 * and a wrong type end in the same default. list and obj return references instead, into the
 * record itself or to a shared static empty one, so a result must not be kept past the record's
 * life or its next change.
 */
#include "engine/core/record.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

std::optional<Record> parse_record(std::string_view text) {
    Record r = Record::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (r.is_discarded()) return std::nullopt;
    return r;
}

int json_depth(std::string_view text, int max_depth) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // The character after a backslash is skipped whatever it is, so \" does not end the
            // string, while in \\" the quote does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // For [[1],{}] depth runs 1, 2, 1, 2, 1, 0 and the answer is 2; with max_depth 1 the
            // second bracket returns 2 at once.
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > max_depth) return max_depth + 1;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<Record> parse_record_bounded(std::string_view text, int max_depth) {
    if (json_depth(text, max_depth) > max_depth) return std::nullopt;
    return parse_record(text);
}

std::string to_json(const Record& r) {
    return r.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace rec {
namespace {

const Record* find(const Record& r, std::string_view key) {
    if (!r.is_object()) return nullptr;
    auto it = r.find(key);
    return it == r.end() ? nullptr : &*it;
}

} // namespace

const Record& empty_list() {
    static const Record l = Record::array();
    return l;
}

const Record& empty_obj() {
    static const Record o = Record::object();
    return o;
}

int64_t as_i(const Record& v, int64_t def) {
    if (v.is_number_integer()) {
        // is_number_integer holds for unsigned values too, and one above 2^63 - 1 would come out
        // of the cast negative.
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : static_cast<int64_t>(u);
        }
        return v.get<int64_t>();
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isnan(d)) return def;
        // -2.7 becomes -2. Infinities pass through unchanged and meet the bounds below, which must
        // come before the cast: converting an out-of-range double is undefined.
        d = std::trunc(d);
        // 2^63 is exactly representable; anything at or past it saturates.
        if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
        if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    return def;
}

double as_f(const Record& v, double def) {
    if (!v.is_number()) return def;
    // Whole numbers beyond 2^53 may be rounded here.
    double d = v.get<double>();
    return std::isnan(d) ? def : d;
}

std::string as_s(const Record& v, std::string_view def) {
    if (v.is_string()) return v.get<std::string>();
    return std::string(def);
}

bool as_b(const Record& v, bool def) { return v.is_boolean() ? v.get<bool>() : def; }

int64_t i(const Record& r, std::string_view key, int64_t def) {
    const Record* v = find(r, key);
    return v ? as_i(*v, def) : def;
}

double f(const Record& r, std::string_view key, double def) {
    const Record* v = find(r, key);
    return v ? as_f(*v, def) : def;
}

std::string s(const Record& r, std::string_view key, std::string_view def) {
    const Record* v = find(r, key);
    return v ? as_s(*v, def) : std::string(def);
}

bool b(const Record& r, std::string_view key, bool def) {
    const Record* v = find(r, key);
    return v ? as_b(*v, def) : def;
}

const Record& list(const Record& r, std::string_view key) {
    const Record* v = find(r, key);
    return v && v->is_array() ? *v : empty_list();
}

const Record& obj(const Record& r, std::string_view key) {
    const Record* v = find(r, key);
    return v && v->is_object() ? *v : empty_obj();
}

// True for a key that holds null as well, since presence alone counts.
bool has(const Record& r, std::string_view key) { return find(r, key) != nullptr; }

// Clamps in 64 bits before narrowing: 2^32 + 5 within 0..10 gives 10, where casting first would
// give 5. lo must not exceed hi.
int clamp_int(int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); }

int whole(int64_t v) {
    return clamp_int(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

} // namespace rec
} // namespace engine
