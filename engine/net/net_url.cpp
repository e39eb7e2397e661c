/*
 * Splits WebSocket addresses into their parts and recognises loopback hosts, using text checks and
 * inet_pton alone, so nothing here resolves a name or touches the network. The parser cuts the
 * scheme first, then the authority from the target, then the host from the port, and gives up at
 * the first part that does not fit. The host is stored in lower case without brackets, and
 * host_header() puts the brackets back.
 */
#include "engine/net/net_url.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

namespace engine {

namespace {

bool ieq_prefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

bool parse_ipv4(const std::string& s, in_addr* out) { return inet_pton(AF_INET, s.c_str(), out) == 1; }

bool parse_ipv6(const std::string& s, in6_addr* out) { return inet_pton(AF_INET6, s.c_str(), out) == 1; }

// Checks length and characters only; dotted IPv4 text passes too and is told apart later by
// parse_ipv4.
bool valid_host_name(std::string_view h) {
    if (h.empty() || h.size() > 253) return false;
    return std::all_of(h.begin(), h.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
}

} // namespace

std::string WsAddress::host_header() const {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on `"[" + host + "]"`.
    std::string h;
    if (host_is_ipv6) {
        h.reserve(host.size() + 2);
        h.append(1, '[').append(host).append(1, ']');
    } else {
        h = host;
    }
    // Secure with port 443 gives just the host, while ::1 on port 8080 gives "[::1]:8080".
    uint16_t default_port = secure ? 443 : 80;
    if (port != default_port) h.append(1, ':').append(std::to_string(port));
    return h;
}

std::optional<WsAddress> parse_ws_address(std::string_view url) {
    // Runs over the whole address before it is cut up, so no space or line break can reach the
    // Host header or the request target.
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return std::nullopt;
    }
    WsAddress a;
    std::string_view rest;
    if (ieq_prefix(url, "wss://")) {
        a.secure = true;
        rest = url.substr(6);
    } else if (ieq_prefix(url, "ws://")) {
        rest = url.substr(5);
    } else {
        return std::nullopt;
    }
    if (rest.find('#') != std::string_view::npos) return std::nullopt;

    size_t end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, end);
    std::string_view target = end == std::string_view::npos ? std::string_view {} : rest.substr(end);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host;
    std::string_view port;
    bool has_port = false;
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
            has_port = true;
        }
        in6_addr v6;
        if (!parse_ipv6(std::string(host), &v6)) return std::nullopt;
        a.host_is_ip = true;
        a.host_is_ipv6 = true;
    } else {
        // An IPv6 address without brackets fails here: "::1" is split at its first colon, which
        // leaves an empty host.
        size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            has_port = true;
        }
        if (!valid_host_name(host)) return std::nullopt;
        in_addr v4;
        a.host_is_ip = parse_ipv4(std::string(host), &v4);
    }
    if (host.empty()) return std::nullopt;

    a.port = a.secure ? 443 : 80;
    if (has_port) {
        // At most five digits keeps p at 99999 or less, so it cannot overflow before the range
        // check; "host:" with nothing after the colon is refused.
        if (port.empty() || port.size() > 5) return std::nullopt;
        int p = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            p = p * 10 + (c - '0');
        }
        if (p < 1 || p > 65535) return std::nullopt;
        a.port = static_cast<uint16_t>(p);
    }
    a.host = std::string(host);
    std::transform(a.host.begin(), a.host.end(), a.host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The target is built as one new string and moved in: GCC 12 at -O3 reports a false
    // -Wrestrict on assigning a short literal or a concatenation to the member in place.
    std::string t;
    if (target.empty() || target.front() == '?') t.push_back('/');
    t.append(target);
    a.target = std::move(t);
    return a;
}

bool is_loopback_host(std::string_view host) {
    std::string h(host);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    std::transform(h.begin(), h.end(), h.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (h == "localhost" || h == "localhost.") return true;
    in_addr v4;
    if (parse_ipv4(h, &v4)) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6;
    if (parse_ipv6(h, &v6)) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

} // namespace engine
