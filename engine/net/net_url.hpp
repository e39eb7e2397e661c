#pragma once
// Address checks shared by the network clients.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A ws:// or wss:// address split into what the connection needs.
struct WsAddress {
    bool secure = false;
    std::string host; // without the brackets of an IPv6 literal
    bool host_is_ip = false;
    bool host_is_ipv6 = false;
    uint16_t port = 0;
    std::string target; // path and query, at least "/"

    // The Host header: the host, and the port when it is not the scheme's default.
    std::string host_header() const;
};

// nullopt for anything that is not a well-formed ws:// or wss:// address: another scheme, no
// host, a bad port, user info, a fragment, spaces or control characters.
std::optional<WsAddress> parse_ws_address(std::string_view url);

// True for "localhost" and addresses in 127.0.0.0/8 and ::1 (brackets allowed).
bool is_loopback_host(std::string_view host);

} // namespace engine
