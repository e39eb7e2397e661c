/*
 * Turns sectioned key=value text into an ordered list of sections and entries, answers lookups by
 * linear search, and writes the list back as text. load() hands the file's text to parse(), edits
 * change only memory, and save() writes what to_text() builds. An entry whose raw text is set
 * takes its content from there and not from its value, both when read and when written. Comment
 * lines are skipped while parsing, so a load and save drops them.
 */
#include "engine/platform/config_file.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Config files hold a handful of settings; anything this big is not one.
constexpr size_t MAX_CONFIG_BYTES = 4u << 20;
// A list or object value may span lines; give up on one that never closes.
constexpr int MAX_VALUE_LINES = 1000;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Accepts a name only if parse() would read it back unchanged, since parse() trims names and
// splits at the first '='. An empty section name passes: it stands for the keys before the first
// header.
bool writable_name(std::string_view name, bool is_section) {
    if (!is_section && name.empty()) return false;
    if (trim(name) != name) return false;
    for (char c : name)
        if (c == '\n' || c == '\r' || c == '[' || c == ']' || c == '=' || c == '\0') return false;
    // A key starting like this would be skipped as a comment on the next load. A section name may,
    // as it is written after '['. front() relies on the empty key having been refused above.
    if (!is_section && (name.front() == ';' || name.front() == '#')) return false;
    return true;
}

std::optional<Record> parse_literal(std::string_view text) {
    if (text == "inf") return Record(INFINITY);
    if (text == "-inf") return Record(-INFINITY);
    if (text == "nan") return Record(NAN);
    return parse_record(text);
}

// Counterpart of parse_literal(): JSON has no spelling for NaN and the infinities, so both
// functions handle the same three words themselves.
std::string write_literal(const Record& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    }
    return to_json(v);
}

} // namespace

ConfigFile::Section* ConfigFile::find_section(std::string_view name) {
    for (auto& s : _sections)
        if (s.name == name) return &s;
    return nullptr;
}

const ConfigFile::Section* ConfigFile::find_section(std::string_view name) const {
    for (const auto& s : _sections)
        if (s.name == name) return &s;
    return nullptr;
}

bool ConfigFile::load(std::string_view path) {
    clear();
    auto text = files::read_text(path);
    if (!text) return false;
    if (text->size() > MAX_CONFIG_BYTES) {
        log::warn("Config file too large: " + std::string(path));
        return false;
    }
    if (!parse(*text)) {
        log::warn("Config file is malformed: " + std::string(path));
        return false;
    }
    return true;
}

bool ConfigFile::parse(std::string_view text) {
    clear();
    std::vector<std::string_view> lines;
    // The <= yields one last empty line when the text ends in a line break, and one for empty
    // text; the loop below skips it. The views point into text, so nothing is copied here.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    std::string current;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A lone "[" fails here as well, so the size() - 2 below cannot wrap around.
            if (line.back() != ']') {
                clear();
                return false;
            }
            current = std::string(trim(line.substr(1, line.size() - 2)));
            // A repeated header continues the section already there, and a header without keys
            // still leaves an empty section.
            if (!find_section(current)) _sections.push_back({ current, {} });
            continue;
        }
        // Only the first '=' splits, so a=b=c gives the key a and the value text b=c.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            clear();
            return false;
        }
        const std::string key(trim(line.substr(0, eq)));
        std::string value_text(trim(line.substr(eq + 1)));
        if (key.empty()) {
            clear();
            return false;
        }
        std::optional<Record> value = parse_literal(value_text);
        // Lists and objects may run over several lines.
        if (!value && !value_text.empty() && (value_text.front() == '[' || value_text.front() == '{')) {
            std::string joined = value_text;
            // Tries to parse again after each added line: "[1," followed by "2]" succeeds on the
            // second, and i = j then skips the line used up. If nothing parses, i stays put, the
            // first line's text is kept raw and the following lines are read as ordinary ones.
            for (size_t j = i + 1; j < lines.size() && j <= i + MAX_VALUE_LINES; ++j) {
                joined += '\n';
                joined += trim(lines[j]);
                if (auto v = parse_literal(joined)) {
                    value = std::move(v);
                    value_text = joined;
                    i = j;
                    break;
                }
            }
        }
        // Looked up anew for each key, because adding a section can move the others in memory.
        // Keys before any header create the section with the empty name.
        Section* section = find_section(current);
        if (!section) {
            _sections.push_back({ current, {} });
            section = &_sections.back();
        }
        Entry entry { key, nullptr, std::nullopt };
        if (value)
            entry.value = std::move(*value);
        else
            entry.raw = value_text; // a literal of some other writer: keep it as it stands
        auto it = std::find_if(section->entries.begin(), section->entries.end(),
                               [&](const Entry& e) { return e.key == key; });
        // For a duplicate key the last value wins but keeps the first one's position.
        if (it != section->entries.end())
            *it = std::move(entry);
        else
            section->entries.push_back(std::move(entry));
    }
    return true;
}

std::string ConfigFile::to_text() const {
    std::string out;
    // Keys outside any section come first, before the first header.
    for (const auto& s : _sections) {
        // The unnamed section can sit anywhere in the list, for example when set_value() added it
        // last. Written after a header, its keys would be loaded into that header's section.
        if (!s.name.empty()) continue;
        for (const auto& e : s.entries)
            out += e.key + "=" + (e.raw ? *e.raw : write_literal(e.value)) + "\n";
        if (!s.entries.empty()) out += "\n";
    }
    for (const auto& s : _sections) {
        if (s.name.empty()) continue;
        out += "[" + s.name + "]\n\n";
        for (const auto& e : s.entries)
            out += e.key + "=" + (e.raw ? *e.raw : write_literal(e.value)) + "\n";
        out += "\n";
    }
    return out;
}

bool ConfigFile::save(std::string_view path) const { return files::write_text(path, to_text()); }

Record ConfigFile::get_value(std::string_view section, std::string_view key, const Record& def) const {
    const Section* s = find_section(section);
    if (!s) return def;
    for (const auto& e : s->entries)
        if (e.key == key) return e.raw ? Record(*e.raw) : e.value;
    return def;
}

bool ConfigFile::set_value(std::string_view section, std::string_view key, Record value) {
    if (!writable_name(section, true) || !writable_name(key, false)) {
        log::warn("Config key refused: [" + std::string(section) + "] " + std::string(key));
        return false;
    }
    // Also true when there was no such key; no section is created for it.
    if (value.is_null()) {
        erase(section, key);
        return true;
    }
    Section* s = find_section(section);
    if (!s) {
        _sections.push_back({ std::string(section), {} });
        s = &_sections.back();
    }
    for (auto& e : s->entries) {
        if (e.key == key) {
            e.value = std::move(value);
            // Without this the old raw text would still win over the new value in get_value() and
            // to_text().
            e.raw.reset();
            return true;
        }
    }
    s->entries.push_back({ std::string(key), std::move(value), std::nullopt });
    return true;
}

bool ConfigFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    const Section* s = find_section(section);
    if (!s) return false;
    return std::any_of(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return e.key == key; });
}

void ConfigFile::erase(std::string_view section, std::string_view key) {
    Section* s = find_section(section);
    if (!s) return;
    std::erase_if(s->entries, [&](const Entry& e) { return e.key == key; });
    // Removing the last key removes the section too, so has_section() turns false. After this call
    // s no longer points to a valid section.
    if (s->entries.empty()) erase_section(section);
}

void ConfigFile::erase_section(std::string_view section) {
    std::erase_if(_sections, [&](const Section& s) { return s.name == section; });
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    for (const auto& s : _sections)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> ConfigFile::section_keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = find_section(section))
        for (const auto& e : s->entries)
            out.push_back(e.key);
    return out;
}

} // namespace engine
