#pragma once
// One HTTP GET at a time over libcurl's multi interface, driven by poll() once per frame on the
// main thread (never blocks). The body is kept in memory (get) or written into a file while it
// arrives (download).
//
// Only https:// addresses and http:// to this machine (localhost, 127.0.0.0/8, ::1) are
// allowed; redirects may only lead to https://. HTTPS verifies the server's certificate and
// host name against the system store (or a CA file given for tests).

#include "engine/net/net_error.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class HttpClient {
public:
    enum class State {
        Idle,       // nothing asked yet, or the last start was refused
        Requesting, // under way; poll() moves it on
        Done,       // a response arrived (any status; read status_code())
        Failed,     // no response: connection, TLS, time limit, body too large, file write
        Cancelled,
    };

    static constexpr int64_t DEFAULT_MAX_BODY = 64 * 1024 * 1024;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET keeping the body in memory. timeout_s > 0 bounds the whole request;
    // 0 or less means no limit. NET_OK when started; NET_ERR_BAD_ADDRESS for an address that
    // is malformed or not allowed, NET_ERR_BUSY while a request is under way.
    int get(std::string_view url, double timeout_s = 0.0);
    // Starts a GET whose body is written into the file at os_path (created or truncated).
    // NET_ERR_FILE when it cannot be opened. On failure or cancel the partial file is removed;
    // after Done it holds the body whatever the status.
    int download(std::string_view url, std::string_view os_path, double timeout_s = 0.0);

    void poll();
    // Stops the request under way; the state becomes Cancelled.
    void cancel();

    State state() const;
    bool busy() const { return state() == State::Requesting; }
    bool done() const { return state() == State::Done; }
    bool failed() const { return state() == State::Failed; }
    // True when the last request failed because its time ran out.
    bool timed_out() const;

    // HTTP status of the response (0 until one arrives).
    int status_code() const;
    // Body of a get() (empty for downloads).
    const std::string& body() const;
    // Body bytes received so far, and the announced total (-1 while unknown or not sent).
    int64_t bytes_received() const;
    int64_t total_bytes() const;
    // Why the last request failed or was refused (English, for logs).
    std::string error() const;

    // A PEM file of CA certificates to verify servers against instead of the system store.
    void set_ca_file(std::string path);
    // The largest body a get() keeps in memory; a bigger one fails the request. Downloads have
    // no limit unless set here with a positive value.
    void set_max_body_size(int64_t bytes);
    void set_max_download_size(int64_t bytes);

    // The address rule above, for callers that want to check before asking.
    static bool is_allowed_url(std::string_view url);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

const char* to_string(HttpClient::State state);

} // namespace engine
