/*
 * Checks the address parser and the loopback test with tables of inputs. One table holds strings
 * the parser must turn down, a second pairs accepted addresses with the fields expected from them,
 * and a third pairs host strings with a yes or no. Each row's input is streamed into the failure
 * message, so a failing row can be told from its neighbours.
 */
#include "engine/net/net_url.hpp"

#include <gtest/gtest.h>

namespace {

using engine::is_loopback_host;
using engine::parse_ws_address;

TEST(WsAddress, RefusesMalformedAddresses) {
    // The port rows sit at the edges of 1 to 65535: 0 and 65536 are refused, and a colon with
    // nothing after it does not fall back to the default port.
    const char* bad[] = {
        "",
        "localhost:8080/ws",
        "http://localhost/ws",
        "ws:/localhost/ws",
        "ws://",
        "ws:///ws",
        "ws://:8080/ws",
        "ws://host:0/",
        "ws://host:65536/",
        "ws://host:123456/",
        "ws://host:abc/",
        "ws://host:/",
        "ws://ho st/",
        "ws://host/a b",
        "ws://host/\n",
        "ws://user@host/",
        "ws://[::1/",
        "ws://[::1]x/",
        "ws://[not-ip]/",
        "ws://host/#fragment",
        "ws://ho%st/",
    };
    for (const char* url : bad)
        EXPECT_FALSE(parse_ws_address(url).has_value()) << url;
}

TEST(WsAddress, SplitsWellFormedAddresses) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        int port;
        const char* target;
        const char* host_header;
    };
    // The host is expected in lower case. The Host header leaves the port out when it is the
    // scheme's default: wss with 443 gives "host", ws with 443 gives "host:443". A missing path
    // becomes "/", also before a query.
    const Case cases[] = {
        { "ws://localhost:8080/ws", false, "localhost", 8080, "/ws", "localhost:8080" },
        { "wss://game.example.com/ws", true, "game.example.com", 443, "/ws", "game.example.com" },
        { "WSS://Game.Example.COM:8443/a?b=1", true, "game.example.com", 8443, "/a?b=1",
          "game.example.com:8443" },
        { "ws://127.0.0.1", false, "127.0.0.1", 80, "/", "127.0.0.1" },
        { "ws://127.0.0.1?x=1", false, "127.0.0.1", 80, "/?x=1", "127.0.0.1" },
        { "ws://[::1]:9000/x", false, "::1", 9000, "/x", "[::1]:9000" },
        { "wss://host:443/", true, "host", 443, "/", "host" },
        { "ws://host:443/", false, "host", 443, "/", "host:443" },
    };
    for (const Case& c : cases) {
        auto a = parse_ws_address(c.url);
        // The checks below dereference the optional, so an empty one has to stop the test here.
        ASSERT_TRUE(a.has_value()) << c.url;
        EXPECT_EQ(a->secure, c.secure) << c.url;
        EXPECT_EQ(a->host, c.host) << c.url;
        EXPECT_EQ(a->port, c.port) << c.url;
        EXPECT_EQ(a->target, c.target) << c.url;
        EXPECT_EQ(a->host_header(), c.host_header) << c.url;
    }
    EXPECT_TRUE(parse_ws_address("ws://10.0.0.1/")->host_is_ip);
    EXPECT_FALSE(parse_ws_address("ws://example.com/")->host_is_ip);
    EXPECT_TRUE(parse_ws_address("ws://[::1]/")->host_is_ipv6);
}

TEST(LoopbackHost, KnowsLoopbackFromOtherHosts) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        { "localhost", true },
        { "LOCALHOST", true },
        { "127.0.0.1", true },
        { "127.255.0.9", true },
        { "::1", true },
        { "[::1]", true },
        { "128.0.0.1", false },
        { "10.0.0.1", false },
        { "127.0.0.1.example.com", false },
        { "localhost.example", false },
        { "", false },
        { "::2", false },
        { "0.0.0.0", false },
        { "example.com", false },
        { "[::ffff:10.0.0.1]", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

} // namespace
