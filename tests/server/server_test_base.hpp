#pragma once
// Shared set-up of the socket tests: a server on port 0 with the small fixture content.

#include "support/server_fixture.hpp"
#include "support/ws_test_client.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

#define SERVER_FIXTURE_CONTENT VANDOR_SOURCE_DIR "/tests/server/fixtures/content"

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx.start()); }

    std::unique_ptr<testkit::WsTestClient> connect() {
        auto c = std::make_unique<testkit::WsTestClient>();
        EXPECT_TRUE(c->connect(fx.url())) << c->last_error();
        return c;
    }
    // A connected client logged in to a fresh account.
    std::unique_ptr<testkit::WsTestClient> account(const std::string& user,
                                                   const std::string& password = "segredo1") {
        auto c = connect();
        auto r = testkit::register_account(*c, user, password);
        EXPECT_TRUE(r.ok) << user << ": " << r.message;
        return c;
    }

    testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
};
