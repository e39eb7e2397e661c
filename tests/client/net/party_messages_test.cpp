// The builders of the party's requests.
#include "client/net/party_messages.hpp"

#include <gtest/gtest.h>

namespace {

namespace msg = vandor::msg;

// Compares each party request's serialised text with a literal, covering the name of the id field
// as well as its value.
TEST(PartyMessages, EachBuilderWritesItsTypeAndFields) {
    struct Case {
        engine::Record built;
        const char* json;
    };
    for (const Case& c : {
             // An invite names its target by text, with quotes escaped. Accept and decline send a
             // leader_id, kick and promote a target_id, and leave carries nothing but its type.
             Case { msg::party_invite("Ana \"a\""), R"({"type":"party_invite","target_name":"Ana \"a\""})" },
             Case { msg::party_accept(42), R"({"type":"party_accept","leader_id":42})" },
             Case { msg::party_decline(7), R"({"type":"party_decline","leader_id":7})" },
             Case { msg::party_leave(), R"({"type":"party_leave"})" },
             Case { msg::party_kick(3), R"({"type":"party_kick","target_id":3})" },
             Case { msg::party_promote(9), R"({"type":"party_promote","target_id":9})" },
         })
        EXPECT_EQ(engine::to_json(c.built), c.json);
}

} // namespace
