/*
 * Turns a password into a self-describing text and checks passwords against such texts. hash draws
 * a fresh salt, so the same password gives a different text each time; verify reads the salt and
 * iteration count back and repeats the derivation. Both go through derive, which keeps the
 * algorithm the same on either side. The time each call takes grows with the iteration count.
 */
#include "server/password_hash.hpp"

#include <algorithm>
#include <charconv>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

namespace server::password {
namespace {

constexpr size_t SALT_BYTES = 16;
constexpr size_t KEY_BYTES = 32;
constexpr std::string_view PREFIX = "pbkdf2_sha256";

std::string to_hex(const unsigned char* data, size_t n) {
    static const char* DIGITS = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(DIGITS[data[i] >> 4]);
        out.push_back(DIGITS[data[i] & 15]);
    }
    return out;
}

// Accepts only the lower-case digits that to_hex writes, and an even number of them. Empty text
// succeeds with no bytes, so callers must check the length themselves.
bool from_hex(std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}

bool derive(std::string_view password, const unsigned char* salt, size_t salt_len, int iterations,
            unsigned char* out, size_t out_len) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(salt_len), iterations, EVP_sha256(), static_cast<int>(out_len),
                             out) == 1;
}

} // namespace

std::string hash(std::string_view password, int iterations) {
    // Keeps the count within the range that verify accepts: 0 becomes 1.
    iterations = std::clamp(iterations, MIN_ITERATIONS, MAX_ITERATIONS);
    unsigned char salt[SALT_BYTES];
    if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("RAND_bytes failed");
    unsigned char key[KEY_BYTES];
    if (!derive(password, salt, sizeof salt, iterations, key, sizeof key))
        throw std::runtime_error("PBKDF2 failed");
    std::string out(PREFIX);
    out += '$';
    out += std::to_string(iterations);
    out += '$';
    out += to_hex(salt, sizeof salt);
    out += '$';
    out += to_hex(key, sizeof key);
    // A plain memset on a buffer about to go out of scope could be optimized away; OPENSSL_cleanse
    // is not.
    OPENSSL_cleanse(key, sizeof key);
    return out;
}

bool verify(std::string_view password, std::string_view stored) {
    // Split "prefix$iterations$salt$hash".
    std::string_view parts[4];
    size_t start = 0;
    // The first three parts must each end at a '$'. The fourth takes all the rest, so a surplus
    // '$' lands in the hash, where from_hex refuses it.
    for (int i = 0; i < 4; ++i) {
        size_t end = i < 3 ? stored.find('$', start) : stored.size();
        if (end == std::string_view::npos) return false;
        parts[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (parts[0] != PREFIX) return false;
    int iterations = 0;
    auto [ptr, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // from_chars stops at the first character that is no digit, so the end is compared too: "100x"
    // is refused.
    if (ec != std::errc() || ptr != parts[1].data() + parts[1].size()) return false;
    // Checked before deriving, so that a damaged count cannot keep a thread busy for an extreme
    // time.
    if (iterations < MIN_ITERATIONS || iterations > MAX_ITERATIONS) return false;
    std::vector<unsigned char> salt, expected;
    if (!from_hex(parts[2], salt) || !from_hex(parts[3], expected)) return false;
    // The comparison below reads KEY_BYTES from expected, so a shorter hash must not reach it.
    if (salt.empty() || expected.size() != KEY_BYTES) return false;
    unsigned char key[KEY_BYTES];
    if (!derive(password, salt.data(), salt.size(), iterations, key, sizeof key)) return false;
    bool same = CRYPTO_memcmp(key, expected.data(), KEY_BYTES) == 0;
    OPENSSL_cleanse(key, sizeof key);
    return same;
}

// The derived key is thrown away, as only the work counts. The time matches a real check only when
// iterations equals the count in the stored hashes.
void dummy_verify(std::string_view password, int iterations) {
    iterations = std::clamp(iterations, MIN_ITERATIONS, MAX_ITERATIONS);
    static const unsigned char SALT[SALT_BYTES] = {};
    unsigned char key[KEY_BYTES];
    derive(password, SALT, sizeof SALT, iterations, key, sizeof key);
    OPENSSL_cleanse(key, sizeof key);
}

} // namespace server::password
