// The web build's HttpClient: none. Its only user is the content-pack update check, which runs on
// Android alone, so the browser build carries no HTTP stack: every request is refused at once
// (NET_ERR_INTERNAL, state Idle) and no address counts as allowed.

#include "engine/net/http_client.hpp"

namespace engine {

namespace {
constexpr const char* NO_HTTP = "there is no HTTP client in the web build";
}

struct HttpClient::Impl {
    std::string body;
    std::string error;
};

HttpClient::HttpClient()
    : _impl(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

int HttpClient::get(std::string_view, double) {
    _impl->error = NO_HTTP;
    return NET_ERR_INTERNAL;
}

int HttpClient::download(std::string_view, std::string_view, double) {
    _impl->error = NO_HTTP;
    return NET_ERR_INTERNAL;
}

void HttpClient::poll() {}
void HttpClient::cancel() {}
HttpClient::State HttpClient::state() const { return State::Idle; }
bool HttpClient::timed_out() const { return false; }
int HttpClient::status_code() const { return 0; }
const std::string& HttpClient::body() const { return _impl->body; }
int64_t HttpClient::bytes_received() const { return 0; }
int64_t HttpClient::total_bytes() const { return -1; }
std::string HttpClient::error() const { return _impl->error; }
void HttpClient::set_ca_file(std::string) {}
void HttpClient::set_max_body_size(int64_t) {}
void HttpClient::set_max_download_size(int64_t) {}
bool HttpClient::is_allowed_url(std::string_view) { return false; }

} // namespace engine
