/*
 * Reads and writes UTF-8 one code point at a time and builds the text helpers on that. decode()
 * moves the caller's offset by at least one byte while text remains, so the loops here end on
 * broken input too. append() is its counterpart and puts out valid sequences only; sanitize() and
 * fold_case() pair the two to repair text.
 */
#include "engine/core/utf8.hpp"

#include <cstdlib>
#include <memory>
#include <utf8proc.h>

namespace engine::utf8 {

char32_t decode(std::string_view s, size_t& pos) {
    if (pos >= s.size()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(pos);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 fits no pattern and gets 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    if (len == 1) {
        ++pos;
        return c;
    }
    // Keeps the lead byte's payload bits, then adds six per byte: C3 A7 gives 3, then 3 << 6 |
    // 0x27 = 0xE7, "ç".
    char32_t cp = c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        unsigned char d = b(pos + i);
        if ((d & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded in its own
            // right next.
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static constexpr char32_t MIN[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (cp < MIN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string encode(char32_t cp) {
    std::string s;
    append(s, cp);
    return s;
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t p = 0; p < s.size(); ++n)
        decode(s, p);
    return n;
}

size_t next(std::string_view s, size_t pos) {
    if (pos >= s.size()) return s.size();
    decode(s, pos);
    return pos;
}

size_t prev(std::string_view s, size_t pos) {
    if (pos == 0) return 0;
    if (pos > s.size()) pos = s.size();
    size_t p = pos - 1;
    // Step back over continuation bytes, at most three, then check the sequence really ends at pos.
    size_t start = p;
    for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80; ++i)
        --start;
    size_t q = start;
    decode(s, q);
    // When the sequence found does not end at pos, the last byte stands alone: for "a" and a stray
    // 0x80, decoding from 0 ends at 1, not 2, so the answer is 1.
    return q == pos ? start : p;
}

size_t offset_of(std::string_view s, size_t n) {
    size_t p = 0;
    for (size_t i = 0; i < n && p < s.size(); ++i)
        decode(s, p);
    return p;
}

std::string_view first(std::string_view s, size_t n) { return s.substr(0, offset_of(s, n)); }

std::string sanitize(std::string_view s, bool keep_newlines) {
    std::string out;
    out.reserve(s.size());
    for (size_t p = 0; p < s.size();) {
        char32_t c = decode(s, p);
        if (c == '\n' && keep_newlines) {
            out += '\n';
            continue;
        }
        if (c == '\t') c = ' ';
        // Drops '\r' as well, so "\r\n" comes out as "\n" when newlines are kept.
        if (c < 0x20 || c == 0x7F) continue;
        append(out, c);
    }
    return out;
}

std::string fold_case(std::string_view s) {
    // utf8proc refuses invalid input whole: the bytes are made valid first.
    std::string valid;
    valid.reserve(s.size());
    for (size_t p = 0; p < s.size();)
        append(valid, decode(s, p));
    utf8proc_uint8_t* folded = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()), utf8proc_ssize_t(valid.size()),
                     &folded, utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    // utf8proc allocates the result with malloc, hence free. On failure the pointer stays null and
    // nothing is freed.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(folded, &std::free);
    if (n < 0) return valid; // out of memory: the text as written
    return std::string(reinterpret_cast<const char*>(folded), size_t(n));
}

} // namespace engine::utf8
