#pragma once
// Sectioned key-value files:
//
//   [pck]
//   active_version="1.4.0"
//   retries=3
//
// Values are literals: quoted strings, numbers, true/false, null, and JSON lists and objects.
// A value this code cannot read is kept as its raw text and written back unchanged, and keys
// nobody asked about survive a load-change-save cycle, so writers never lose each other's keys.

#include "engine/core/record.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ConfigFile {
public:
    // Replaces the content with the file's (a files:: path, normally user://). False when the
    // file is missing, too large or malformed; the content is then empty.
    bool load(std::string_view path);
    // The same from text.
    bool parse(std::string_view text);
    // Writes the whole content atomically (temporary file and rename). False on failure.
    bool save(std::string_view path) const;
    std::string to_text() const;

    // The value under the key, or def when the section or key is missing.
    Record get_value(std::string_view section, std::string_view key, const Record& def = nullptr) const;
    // Stores a value; a null value erases the key. Sections and keys holding line breaks,
    // brackets or '=' cannot be written back and are refused (false).
    bool set_value(std::string_view section, std::string_view key, Record value);
    bool has_section(std::string_view section) const;
    bool has_section_key(std::string_view section, std::string_view key) const;
    void erase(std::string_view section, std::string_view key);
    void erase_section(std::string_view section);
    void clear() { _sections.clear(); }

    std::vector<std::string> sections() const;
    std::vector<std::string> section_keys(std::string_view section) const;

private:
    struct Entry {
        std::string key;
        Record value;
        std::optional<std::string> raw; // unreadable literal, written back as it came
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    Section* find_section(std::string_view name);
    const Section* find_section(std::string_view name) const;

    std::vector<Section> _sections;
};

} // namespace engine
