/*
 * Runs one HTTP GET at a time on a curl multi handle, with the transfer moving on only while the
 * owner keeps calling poll(). Impl::start() checks the address, opens the target file for a
 * download and hands curl an easy handle; on_data() then stores what arrives, and finish() settles
 * state, error and file. The results stay readable until the next request is started.
 */
#include "engine/net/http_client.hpp"

#include "engine/net/net_url.hpp"

#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <mutex>

#ifndef VANDOR_VERSION
// Has to be a string literal, as the user agent is joined from literals.
#define VANDOR_VERSION "0"
#endif

namespace engine {

namespace {

constexpr int MAX_REDIRECTS = 5;

// Runs once per process. split_url() calls it as well, because is_allowed_url() can be used before
// any client exists.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

std::optional<UrlParts> split_url(std::string_view url) {
    global_init();
    // Refuses spaces and control characters up front. A NUL among them would also cut the text
    // short at c_str().
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return std::nullopt;
    }
    CURLU* h = curl_url();
    if (!h) return std::nullopt;
    std::string text(url);
    std::optional<UrlParts> out;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(h, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
        curl_url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        out = UrlParts { scheme, host };
    }
    // Whichever part was not reached is still null, which curl_free() accepts.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(h);
    // curl also takes "host/path" without a scheme; only whole addresses are accepted here.
    if (out) {
        std::string lower(url.substr(0, std::min<size_t>(url.size(), 8)));
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.rfind(out->scheme + "://", 0) != 0) out.reset();
    }
    return out;
}

} // namespace

// The multi handle lives as long as the client. The easy handle is set just while state is
// Requesting, and so is the file if the request is a download.
struct HttpClient::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    State state = State::Idle;
    bool timed_out = false;
    int status = 0;
    std::string body;
    int64_t received = 0;
    // Stays -1 while the length is not known.
    int64_t total = -1;
    std::string error;
    std::string ca_file;
    int64_t max_body = DEFAULT_MAX_BODY;
    // 0 means no limit, unlike max_body, where the setter turns 0 into the default.
    int64_t max_download = 0;
    std::FILE* file = nullptr;
    std::string file_path;
    bool limit_hit = false;
    bool write_failed = false;
    // curl writes here through a bare pointer, so the buffer must outlive the easy handle.
    char error_buffer[CURL_ERROR_SIZE] = {};

    static size_t on_data(char* data, size_t size, size_t count, void* user) {
        Impl& m = *static_cast<Impl*>(user);
        size_t n = size * count;
        int64_t limit = m.file ? m.max_download : m.max_body;
        // Checked before storing, so nothing past the limit is kept: with 90 bytes in, a limit of
        // 100 and a chunk of 20, 110 is over. It also covers bodies whose length was not
        // announced.
        if (limit > 0 && m.received + static_cast<int64_t>(n) > limit) {
            m.limit_hit = true;
            return 0; // makes curl stop with a write error
        }
        if (m.file) {
            if (std::fwrite(data, 1, n, m.file) != n) {
                m.write_failed = true;
                return 0;
            }
        } else {
            m.body.append(data, n);
        }
        m.received += static_cast<int64_t>(n);
        return n;
    }

    // The handle must leave the multi handle before it is cleaned up. Clearing the pointer makes a
    // second call do nothing.
    void release_easy() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
    }

    // Without keep, the partial file is deleted. Does nothing when no file is open, so in-memory
    // requests can call it too.
    void close_file(bool keep) {
        if (file) {
            std::fclose(file);
            file = nullptr;
            if (!keep) {
                std::error_code ec;
                std::filesystem::remove(file_path, ec);
            }
        }
    }

    // Needs a live easy handle, so call it before release_easy(). Values curl does not know yet
    // leave the earlier ones in place.
    void refresh_total() {
        if (!easy) return;
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
            total = static_cast<int64_t>(length);
        }
        long code = 0;
        if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0) {
            status = static_cast<int>(code);
        }
    }

    // An empty path gathers the body in memory. Results of the last request are cleared before the
    // address is checked, so a refused start leaves state Idle with only the error set.
    int start(std::string_view url, double timeout_s, std::string_view path) {
        if (state == State::Requesting) {
            error = "a request is under way";
            return NET_ERR_BUSY;
        }
        state = State::Idle;
        timed_out = false;
        status = 0;
        body.clear();
        received = 0;
        total = -1;
        limit_hit = false;
        write_failed = false;
        error.clear();
        error_buffer[0] = '\0';

        std::optional<UrlParts> parts = split_url(url);
        if (!parts) {
            error = "malformed address";
            return NET_ERR_BAD_ADDRESS;
        }
        bool loopback = is_loopback_host(parts->host);
        // Keep this in step with is_allowed_url(), which repeats the rule.
        if (!(parts->scheme == "https" || (parts->scheme == "http" && loopback))) {
            error = "address not allowed (only https://, or http:// to this machine)";
            return NET_ERR_BAD_ADDRESS;
        }
        if (!multi) {
            error = "curl multi handle missing";
            return NET_ERR_INTERNAL;
        }

        if (!path.empty()) {
            file_path = std::string(path);
            // Opened after the address checks because "wb" empties an existing file; a refused
            // address leaves it untouched, while a later failure removes it.
            file = std::fopen(file_path.c_str(), "wb");
            if (!file) {
                error = "cannot open " + file_path;
                return NET_ERR_FILE;
            }
        }

        easy = curl_easy_init();
        if (!easy) {
            close_file(false);
            error = "curl easy handle missing";
            return NET_ERR_INTERNAL;
        }
        std::string text(url);
        // curl copies string options, so the local text may go out of scope.
        curl_easy_setopt(easy, CURLOPT_URL, text.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        // Redirects may lead to https only, even when the request began as http to this machine.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(MAX_REDIRECTS));
        // Keeps curl from using signals for timeouts, which would be unsound in a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "vandor/" VANDOR_VERSION);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file.c_str());
        // A proxy from the environment must not see traffic meant for this machine.
        if (loopback) curl_easy_setopt(easy, CURLOPT_PROXY, "");
        if (timeout_s > 0.0) {
            // Capped at a day before the cast so the value fits a long. At least 1 ms, because
            // curl reads 0 as no timeout: 0.0004 s would otherwise become 0.
            long ms = static_cast<long>(std::min(timeout_s, 86400.0) * 1000.0);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, ms));
        }
        int64_t limit = file ? max_download : max_body;
        // Lets curl give up early when the announced length is already too large; on_data() counts
        // the rest.
        if (limit > 0) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::on_data);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            // The handle never joined the multi handle, so it is cleaned up directly, not through
            // release_easy().
            curl_easy_cleanup(easy);
            easy = nullptr;
            close_file(false);
            error = "curl refused the request";
            return NET_ERR_INTERNAL;
        }
        state = State::Requesting;
        return NET_OK;
    }

    // Takes its final figures before the handle goes. Done means the transfer completed: a 404
    // ends here as Done too, so callers must look at the status code.
    void finish(CURLcode result) {
        refresh_total();
        if (result == CURLE_OK) {
            state = State::Done;
            close_file(true);
        } else {
            state = State::Failed;
            timed_out = result == CURLE_OPERATION_TIMEDOUT;
            // When on_data() stops a transfer curl reports just a write error; the flags tell the
            // real cause and so come first.
            if (limit_hit || result == CURLE_FILESIZE_EXCEEDED) {
                error = "body larger than the limit";
            } else if (write_failed) {
                error = "cannot write " + file_path;
            } else {
                error = error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(result));
            }
            close_file(false);
        }
        release_easy();
    }

    void poll() {
        if (state != State::Requesting || !easy) return;
        int running = 0;
        CURLMcode rc = curl_multi_perform(multi, &running);
        if (rc != CURLM_OK) {
            // The multi handle is broken; end the request rather than wait forever.
            finish(CURLE_FAILED_INIT);
            // Set after finish(), which would overwrite it.
            error = curl_multi_strerror(rc);
            return;
        }
        refresh_total();
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                finish(msg->data.result);
                // finish() has removed the handle, and msg is not valid after that, so the loop
                // must not go on.
                break;
            }
        }
    }
};

HttpClient::HttpClient()
    : _impl(std::make_unique<Impl>()) {
    global_init();
    // May yield null; start() reports that as an error and the destructor checks for it.
    _impl->multi = curl_multi_init();
}

// The transfer goes first, so nothing writes to the file once it is closed, and the multi handle
// last, when it is empty. An unfinished download is deleted.
HttpClient::~HttpClient() {
    _impl->release_easy();
    _impl->close_file(false);
    if (_impl->multi) curl_multi_cleanup(_impl->multi);
}

int HttpClient::get(std::string_view url, double timeout_s) { return _impl->start(url, timeout_s, {}); }

int HttpClient::download(std::string_view url, std::string_view os_path, double timeout_s) {
    // start() would take an empty path as a request for an in-memory body.
    if (os_path.empty()) {
        _impl->error = "no file given";
        return NET_ERR_FILE;
    }
    return _impl->start(url, timeout_s, os_path);
}

void HttpClient::poll() { _impl->poll(); }

void HttpClient::cancel() {
    Impl& m = *_impl;
    if (m.state != State::Requesting) return;
    // Reads length and status while the handle still exists. What already arrived in memory stays
    // readable after a cancel.
    m.refresh_total();
    m.release_easy();
    m.close_file(false);
    m.state = State::Cancelled;
    m.error = "cancelled";
}

HttpClient::State HttpClient::state() const { return _impl->state; }

bool HttpClient::timed_out() const { return _impl->timed_out; }

int HttpClient::status_code() const { return _impl->status; }

// Stays empty for downloads. The reference shows the live buffer, which grows during poll() and is
// cleared by the next start.
const std::string& HttpClient::body() const { return _impl->body; }

int64_t HttpClient::bytes_received() const { return _impl->received; }

int64_t HttpClient::total_bytes() const { return _impl->total; }

std::string HttpClient::error() const { return _impl->error; }

void HttpClient::set_ca_file(std::string path) { _impl->ca_file = std::move(path); }

// Zero or less restores the default, so an in-memory body is bounded whatever is passed.
void HttpClient::set_max_body_size(int64_t bytes) { _impl->max_body = bytes > 0 ? bytes : DEFAULT_MAX_BODY; }

void HttpClient::set_max_download_size(int64_t bytes) { _impl->max_download = std::max<int64_t>(0, bytes); }

bool HttpClient::is_allowed_url(std::string_view url) {
    std::optional<UrlParts> parts = split_url(url);
    if (!parts) return false;
    return parts->scheme == "https" || (parts->scheme == "http" && is_loopback_host(parts->host));
}

} // namespace engine
