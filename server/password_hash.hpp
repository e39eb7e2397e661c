#pragma once
// Salted PBKDF2-HMAC-SHA256 password hashes, stored as one text:
//   pbkdf2_sha256$<iterations>$<salt hex>$<hash hex>
// The iteration count travels with the hash, so raising the option later keeps
// old accounts working.

#include <string>
#include <string_view>

namespace server::password {

constexpr int MIN_ITERATIONS = 1;
constexpr int MAX_ITERATIONS = 10'000'000;

std::string hash(std::string_view password, int iterations);
// Constant-time comparison of the derived key; a malformed stored text never matches.
bool verify(std::string_view password, std::string_view stored);
// Burns the same time as a verify, for logins of unknown accounts.
void dummy_verify(std::string_view password, int iterations);

} // namespace server::password
