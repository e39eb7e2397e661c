// The builders of the messages the client sends: exactly the fields each message carries, with
// their types, in one place.
#include "client/net/account_messages.hpp"
#include "client/net/transport_messages.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Record;
namespace msg = vandor::msg;

// Checks the account and transport builders by comparing each record's serialised text with a
// literal, then checks which records carries_secret picks out. The first test fixes fields, order
// and types; the second fixes the rule for spotting a password.
TEST(Messages, EachBuilderWritesItsTypeAndFields) {
    struct Case {
        Record built;
        const char* json;
    };
    for (
        const Case& c : {
            // The value does not fit in 32 bits, so t has to stay a 64-bit number all the way into
            // the text. In the cases below, an empty email is still written as "", whereas
            // signup_origin appears only when it is an object with keys.
            Case { msg::ping(123456789012), R"({"type":"ping","t":123456789012})" },
            Case { msg::auth_login("ana", "s3nh\"a"),
                   R"({"type":"auth_login","username":"ana","password":"s3nh\"a"})" },
            Case { msg::auth_register("ana", "pw", ""),
                   R"({"type":"auth_register","username":"ana","password":"pw","email":""})" },
            Case {
                msg::auth_register("ana", "pw", "a@b.c", Record { { "utm_source", "x" } }),
                R"({"type":"auth_register","username":"ana","password":"pw","email":"a@b.c","signup_origin":{"utm_source":"x"}})" },
            // An origin without keys, or one that is no object, is left out.
            Case { msg::auth_register("a", "b", "c", Record::array()),
                   R"({"type":"auth_register","username":"a","password":"b","email":"c"})" },
            Case { msg::char_create("Íris", "sorcerer"),
                   R"({"type":"char_create","name":"Íris","class":"sorcerer"})" },
            Case { msg::char_select(42), R"({"type":"char_select","character_id":42})" },
        })
        EXPECT_EQ(engine::to_json(c.built), c.json);
}

TEST(Messages, OnlyThoseCarryingAPasswordAreSecret) {
    EXPECT_TRUE(msg::carries_secret(msg::auth_login("a", "b")));
    EXPECT_TRUE(msg::carries_secret(msg::auth_register("a", "b", "")));
    // The password key decides, not the message type: an unknown type that carries one is secret
    // as well.
    EXPECT_TRUE(msg::carries_secret(Record { { "type", "whatever" }, { "password", "x" } }));
    EXPECT_FALSE(msg::carries_secret(msg::char_select(1)));
    EXPECT_FALSE(msg::carries_secret(msg::ping(0)));
}

} // namespace
