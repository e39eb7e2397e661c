/*
 * Feeds a file through OpenSSL's SHA-256 one buffer at a time, so memory use does not grow with
 * the file. Any failing step returns an empty string, never a partial digest.
 */
#include "engine/platform/file_hash.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace engine {

std::string sha256_file(const std::string& os_path, size_t chunk) {
    std::ifstream in(os_path, std::ios::binary);
    if (!in) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
    // A zero-byte read would never reach the end of the file.
    std::vector<char> buf(std::max<size_t>(chunk, 1));
    while (in) {
        in.read(buf.data(), std::streamsize(buf.size()));
        const std::streamsize got = in.gcount();
        if (got > 0 && EVP_DigestUpdate(ctx.get(), buf.data(), size_t(got)) != 1) return {};
    }
    // Reaching the end sets the fail bit as well, so only bad() tells a read error apart.
    if (in.bad()) return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

} // namespace engine
