#pragma once
// UTF-8 helpers for text editing: offsets are byte offsets that always sit on a code point start.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Decodes the code point at `pos` and advances pos; invalid bytes decode as U+FFFD, one byte each.
char32_t decode(std::string_view s, size_t& pos);
void append(std::string& out, char32_t cp);
std::string encode(char32_t cp);
size_t length(std::string_view s); // in code points
size_t next(std::string_view s, size_t pos);
size_t prev(std::string_view s, size_t pos);
// Byte offset of the n-th code point (the size when n is past the end).
size_t offset_of(std::string_view s, size_t n);
// Cuts to at most n code points.
std::string_view first(std::string_view s, size_t n);
// Replaces invalid sequences and control characters (other than '\n' when allowed).
std::string sanitize(std::string_view s, bool keep_newlines);
// The text with its case folded (Unicode's full folding, composed: "Água" and "A\u0301gua" both
// give "água"), for matching names whatever their case. Invalid bytes fold as U+FFFD.
std::string fold_case(std::string_view s);

} // namespace engine::utf8
