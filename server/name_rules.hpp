#pragma once
// What account names, passwords, e-mail addresses and character names may be.
// Each check returns the Portuguese text for the player, or an empty text when the value is fine.

#include <string>
#include <string_view>

namespace server::names {

constexpr size_t USERNAME_MIN = 3;
constexpr size_t USERNAME_MAX = 20;
constexpr size_t PASSWORD_MIN = 6;
constexpr size_t PASSWORD_MAX = 128; // bytes
constexpr size_t EMAIL_MAX = 254;
constexpr size_t CHAR_NAME_MAX = 32; // characters (code points)

// Removes blanks and control characters (code points up to 32) at both ends.
std::string trim_blanks(std::string_view text);

std::string username_error(std::string_view username);
std::string password_error(std::string_view password);
std::string email_error(std::string_view email);
std::string char_name_error(std::string_view name);

// Number of code points of valid UTF-8, or -1 when the text is not valid UTF-8.
long utf8_length(std::string_view text);

} // namespace server::names
