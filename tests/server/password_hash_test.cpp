/*
 * Checks that a stored password text carries its scheme, iteration count, salt and hash, split by
 * $, and that verify works from those parts alone.
 */
#include "server/password_hash.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace server;

TEST(PasswordHash, VerifiesOnlyTheSamePassword) {
    const std::string stored = password::hash("segredo123", 1000);
    EXPECT_TRUE(password::verify("segredo123", stored));
    EXPECT_FALSE(password::verify("segredo124", stored));
    EXPECT_FALSE(password::verify("", stored));
    EXPECT_FALSE(password::verify("segredo123 ", stored));
}

TEST(PasswordHash, IsSaltedAndCarriesItsIterationCount) {
    const std::string a = password::hash("same", 1234);
    const std::string b = password::hash("same", 1234);
    EXPECT_NE(a, b);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(a.rfind("pbkdf2_sha256$1234$", 0), 0u) << a;
    EXPECT_EQ(a.find("same"), std::string::npos);
    // Verification uses the stored count, not the current option.
    EXPECT_TRUE(password::verify("same", a));
}

TEST(PasswordHash, MalformedStoredTextsNeverMatch) {
    const std::string good = password::hash("pw", 10);
    // In good the $ after the count is at index 16, so searching from 15 finds it and the rest is
    // salt and hash; only the count abc is wrong in that sample.
    const std::string broken[] = {
        "",
        "pw",
        "pbkdf2_sha256$10$",
        "md5$10$00$00",
        "pbkdf2_sha256$abc$" + good.substr(good.find('$', 15) + 1),
        "pbkdf2_sha256$0$00112233$" + std::string(64, '0'),
        "pbkdf2_sha256$99999999999$00$" + std::string(64, '0'),
        good.substr(0, good.size() - 2),       // short hash
        good.substr(0, good.size() - 1) + "g", // not hex
    };
    for (const auto& s : broken)
        EXPECT_FALSE(password::verify("pw", s)) << s;
}

TEST(PasswordHash, TamperedHashFails) {
    std::string stored = password::hash("pw", 10);
    // The last digit always changes and stays valid hex, so the refusal must come from comparing
    // hashes and not from the format.
    stored.back() = stored.back() == '0' ? '1' : '0';
    EXPECT_FALSE(password::verify("pw", stored));
}

} // namespace
