#pragma once
// A loopback HTTP/1.1 server for tests: listens on 127.0.0.1 with an ephemeral port (TLS when
// given a certificate), one thread per connection, serves fixed routes and records every
// request. Routes can delay the answer, leave out Content-Length (chunked or ended by closing
// the connection), or trickle the body in pieces. stop() (or the destructor) ends everything,
// also requests that are waiting out a delay.
//
//   testkit::HttpTestServer server;
//   server.route("/android/version.json", { .body = R"({"pck_version":"2"})" });
//   client.get(server.url("/android/version.json?t=1"), 8.0);

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

class HttpTestServer {
public:
    enum class Length {
        Known,   // Content-Length header
        Chunked, // Transfer-Encoding: chunked
        None,    // neither: the body ends when the connection closes
    };

    struct Route {
        int status = 200;
        std::string body = {};
        std::string content_type = "application/octet-stream";
        std::vector<std::pair<std::string, std::string>> headers = {};
        Length length = Length::Known;
        double delay_s = 0.0; // wait before the response head
        size_t piece = 0;     // > 0: send the body in pieces of this many bytes ...
        double pause_s = 0.0; // ... with this pause before each piece after the first
    };

    struct Request {
        std::string method;
        std::string target;                         // path and query as sent
        std::map<std::string, std::string> headers; // names in lower case
    };

    struct Options {
        std::string cert_pem; // both set: the server speaks TLS (https://)
        std::string key_pem;
    };

    HttpTestServer();
    explicit HttpTestServer(Options options);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Adds or replaces the route for a path (the query is not part of the match). Paths
    // without a route answer 404. Safe to call while the server runs.
    void route(const std::string& path, Route r);
    void stop();

    uint16_t port() const;
    // http://127.0.0.1:<port><path>, https:// when TLS is on.
    std::string url(std::string_view path) const;
    std::string url_localhost(std::string_view path) const;

    std::vector<Request> requests() const;
    int request_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace testkit
