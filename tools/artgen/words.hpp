#pragma once
// The words of a name or path, for choosing what to draw: "ice_wolf Lobo Gélido" holds ice, wolf,
// lobo, gélido. A keyword of four letters or more also matches the start of a word ("dragon"
// matches "dragons"); a shorter one only matches a whole word, so "ant" never matches "fantasma".
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

namespace artgen {

class Words {
public:
    explicit Words(const std::string& text) {
        std::string cur;
        for (char ch : text) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (std::isalnum(c) || c >= 0x80)
                cur += char(std::tolower(c));
            else if (!cur.empty())
                _tokens.push_back(std::move(cur)), cur.clear();
        }
        if (!cur.empty()) _tokens.push_back(cur);
    }
    bool has(const std::string& k) const {
        for (const std::string& t : _tokens)
            if (t == k || (k.size() >= 4 && t.compare(0, k.size(), k) == 0) ||
                (t.size() == k.size() + 1 && t.back() == 's' && t.compare(0, k.size(), k) == 0))
                return true;
        return false;
    }
    bool any(std::initializer_list<const char*> keys) const {
        for (const char* k : keys)
            if (has(k)) return true;
        return false;
    }
    const std::vector<std::string>& tokens() const { return _tokens; }

private:
    std::vector<std::string> _tokens;
};

} // namespace artgen
