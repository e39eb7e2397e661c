/*
 * Checks the text players type and picks the message they see. User names and passwords are judged
 * by their bytes, character names by decoded code points, and e-mail addresses by bytes with a
 * final test that they are valid UTF-8. Each check stops at the first rule broken, so the order of
 * the tests decides which message appears. None of the checks trims its input.
 */
#include "server/name_rules.hpp"

#include <cstdint>
#include <vector>

namespace server::names {
namespace {

bool is_ascii_alnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Decodes valid UTF-8 (no overlongs, no surrogates); false on any fault.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte, at i + extra, must lie inside the text, or the loop below
        // would read past its end.
        if (i + static_cast<size_t>(extra) >= text.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9, which is é.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each length. C0 80 decodes to 0, below the 0x80 that
        // two bytes require, so it is refused as overlong.
        static const char32_t MIN_FOR[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < MIN_FOR[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Letters of the Latin, Greek, Cyrillic and other alphabets, but no symbols, no
// invisible or direction-changing characters and no markup brackets.
bool allowed_name_char(char32_t cp) {
    if (cp < 0x80) {
        auto c = static_cast<unsigned char>(cp);
        return is_ascii_alnum(c) || c == ' ' || c == '\'' || c == '-' || c == '_' || c == '.';
    }
    // 0x80 to 0xBF holds control characters and Latin-1 signs; 0xD7 and 0xF7 are the
    // multiplication and division signs amid the letters.
    if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7) return false;
    if (cp >= 0x2000 && cp <= 0x2BFF) return false; // punctuation, symbols, format controls
    // CJK punctuation, including the wide ideographic space.
    if (cp >= 0x3000 && cp <= 0x303F) return false;
    if (cp >= 0xD800 && cp <= 0xF8FF) return false; // surrogates, private use
    if (cp >= 0xFE00 && cp <= 0xFE0F) return false; // variation selectors
    if (cp >= 0xFF00 && cp <= 0xFFFF) return false; // full-width forms, specials
    if (cp >= 0x1F000) return false;                // emoji and beyond
    return true;
}

} // namespace

long utf8_length(std::string_view text) {
    std::vector<char32_t> cps;
    if (!decode_utf8(text, cps)) return -1;
    return static_cast<long>(cps.size());
}

std::string trim_blanks(std::string_view text) {
    size_t a = 0, b = text.size();
    // The cast matters: where char is signed, the bytes of é would be negative and be trimmed as
    // blanks. Text made only of blanks ends with a equal to b and gives an empty string.
    while (a < b && static_cast<unsigned char>(text[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(text[b - 1]) <= 32)
        --b;
    return std::string(text.substr(a, b - a));
}

std::string username_error(std::string_view username) {
    // Testing the length first also makes reading username[0] valid below. Only ASCII gets through
    // the later tests, so bytes and characters are the same here.
    if (username.size() < USERNAME_MIN || username.size() > USERNAME_MAX)
        return "O usuário deve ter entre 3 e 20 caracteres.";
    if (!is_ascii_alnum(static_cast<unsigned char>(username[0])))
        return "O usuário deve começar com uma letra ou um número.";
    for (char ch : username) {
        auto c = static_cast<unsigned char>(ch);
        if (!is_ascii_alnum(c) && c != '_' && c != '.' && c != '-')
            return "O usuário só pode ter letras, números, '_', '.' e '-'.";
    }
    return {};
}

std::string password_error(std::string_view password) {
    if (password.size() < PASSWORD_MIN || password.size() > PASSWORD_MAX)
        return "A senha deve ter entre 6 e 128 caracteres.";
    for (char ch : password)
        if (ch == '\0') return "A senha contém caracteres inválidos.";
    return {};
}

std::string email_error(std::string_view email) {
    // The address is optional, so an empty one passes.
    if (email.empty()) return {};
    if (email.size() > EMAIL_MAX) return "E-mail inválido.";
    size_t at = email.find('@');
    // Requires exactly one @ with text on both sides, which also means the domain below is not
    // empty when back() reads it.
    if (at == std::string_view::npos || at == 0 || at + 1 >= email.size() ||
        email.find('@', at + 1) != std::string_view::npos)
        return "E-mail inválido.";
    std::string_view domain = email.substr(at + 1);
    size_t dot = domain.find('.');
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') return "E-mail inválido.";
    for (char ch : email) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 32 || c == 127 || c == '<' || c == '>' || c == '"') return "E-mail inválido.";
    }
    if (utf8_length(email) < 0) return "E-mail inválido.";
    return {};
}

std::string char_name_error(std::string_view name) {
    if (name.empty()) return "Digite o nome do personagem.";
    std::vector<char32_t> cps;
    if (!decode_utf8(name, cps)) return "O nome contém caracteres inválidos.";
    if (cps.size() > CHAR_NAME_MAX) return "O nome deve ter no máximo 32 caracteres.";
    bool has_letter = false;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (!allowed_name_char(cps[i])) return "O nome contém caracteres inválidos.";
        if (cps[i] == ' ' && i > 0 && cps[i - 1] == ' ') return "O nome não pode ter espaços seguidos.";
        // allowed_name_char has already refused the symbols, so whatever remains from 0xC0 up
        // counts as a letter. A name such as "-.-" has none and fails.
        if (cps[i] >= 0xC0 || (cps[i] < 0x80 && is_ascii_alnum(static_cast<unsigned char>(cps[i]))))
            has_letter = true;
    }
    if (!has_letter) return "O nome precisa ter ao menos uma letra ou número.";
    return {};
}

} // namespace server::names
