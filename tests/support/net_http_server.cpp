/*
 * Answers one HTTP request per connection from a table of canned routes and keeps a log of what
 * arrived. ThreadServer accepts the connections and runs handle() on a thread for each; handle()
 * wraps the descriptor in a socket, adds TLS if configured, and passes the stream to serve(),
 * which reads, logs, looks up and writes. Routes, log and stop flag share one mutex, which is
 * released before a reply is written, so a slow route does not block the test thread or other
 * connections. Stopping has to wake the delayed replies before the threads are joined.
 */
#include "support/net_http_server.hpp"

#include "support/net_thread_server.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace testkit {

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Chunk sizes are written in hexadecimal without a prefix: 255 bytes become "ff".
std::string hex(size_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%zx", n);
    return buf;
}
} // namespace

// Lives on the heap at a fixed address, because the handler given to ThreadServer keeps a
// reference to it.
struct HttpTestServer::Impl {
    Options options;
    std::unique_ptr<ssl::context> tls;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, Route> routes;
    std::vector<Request> requests;
    // Declared last and so destroyed first: its destructor joins the threads that still use the
    // members above.
    std::unique_ptr<ThreadServer> server;

    // Waits, unless the server stops first; false when it stopped.
    bool pause(double seconds) {
        // With no delay the stop flag is not looked at, so an undelayed reply goes on until a
        // write fails.
        if (seconds <= 0.0) return true;
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value at the end: true if stopping woke it, false if
        // the time ran out, hence the negation.
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    // Works on a plain socket and on a TLS stream alike. An early return leaves the reply cut
    // short, and handle() then ends the connection.
    template <class Stream> void serve(Stream& stream) {
        beast::error_code ec;
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::read(stream, buffer, req, ec);
        if (ec) return;

        Request seen;
        seen.method = std::string(req.method_string());
        seen.target = std::string(req.target());
        // Names are lowered so that tests can look them up whatever case the client used. If a
        // header is repeated, the last value stays.
        for (const auto& field : req)
            seen.headers[lower(std::string(field.name_string()))] = std::string(field.value());
        // Without a '?' find() gives npos and substr() keeps the whole target; "/a?t=1" is looked
        // up as "/a".
        std::string path = seen.target.substr(0, seen.target.find('?'));
        Route r;
        bool found = false;
        {
            std::lock_guard lock(mutex);
            // Logged before the lookup and the delay, so unknown paths count too and a test can
            // see a request whose answer is still held back.
            requests.push_back(seen);
            auto it = routes.find(path);
            if (it != routes.end()) {
                // Copied, so that the reply can be written without the lock even if route()
                // replaces the entry meanwhile.
                r = it->second;
                found = true;
            }
        }
        if (!found) {
            r.status = 404;
            r.body = "not found";
            r.content_type = "text/plain";
        }
        if (!pause(r.delay_s)) return;

        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " +
                           std::string(http::obsolete_reason(static_cast<http::status>(r.status))) + "\r\n";
        head += "Content-Type: " + r.content_type + "\r\n";
        for (const auto& [name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        // With Length::None neither header is sent, and the client learns the body's end from the
        // closing connection.
        if (r.length == Length::Known) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        if (r.length == Length::Chunked) head += "Transfer-Encoding: chunked\r\n";
        head += "Connection: close\r\n\r\n";
        asio::write(stream, asio::buffer(head), ec);
        if (ec) return;

        // A HEAD reply carries the same headers as a GET, Content-Length included, but no body.
        bool head_only = seen.method == "HEAD";
        // Without a piece size the whole body is one piece; the minimum of 1 keeps the loop's step
        // above zero. Ten bytes with piece 4 go out as 4, 4 and 2.
        size_t piece = r.piece > 0 ? r.piece : std::max<size_t>(r.body.size(), 1);
        for (size_t at = 0; !head_only && at < r.body.size(); at += piece) {
            if (at > 0 && !pause(r.pause_s)) return;
            std::string_view part = std::string_view(r.body).substr(at, piece);
            std::string out;
            if (r.length == Length::Chunked) {
                // One chunk is its size in hex, a line break, the data and another line break:
                // "he" becomes "2\r\nhe\r\n".
                out = hex(part.size()) + "\r\n" + std::string(part) + "\r\n";
            } else {
                out = std::string(part);
            }
            asio::write(stream, asio::buffer(out), ec);
            if (ec) return;
        }
        if (r.length == Length::Chunked && !head_only) {
            // The chunk of size zero ends the body; an empty chunked body consists of this alone.
            asio::write(stream, asio::buffer(std::string_view("0\r\n\r\n")), ec);
        }
    }

    void handle(int fd) {
        asio::io_context ioc;
        tcp::socket socket(ioc);
        beast::error_code ec;
        // From here on the socket owns the descriptor and closes it when destroyed; only if this
        // fails must it be closed by hand.
        socket.assign(tcp::v4(), fd, ec);
        if (ec) {
            ::close(fd);
            return;
        }
        if (tls) {
            beast::ssl_stream<tcp::socket> stream(std::move(socket), *tls);
            stream.handshake(ssl::stream_base::server, ec);
            if (ec) return;
            serve(stream);
            stream.shutdown(ec);
        } else {
            serve(socket);
            // ThreadServer holds a duplicate of the descriptor, so closing this one would not yet
            // end the connection. The shutdown acts on the connection itself and tells the client
            // that no more data comes.
            socket.shutdown(tcp::socket::shutdown_send, ec);
        }
    }
};

HttpTestServer::HttpTestServer()
    : HttpTestServer(Options {}) {}

HttpTestServer::HttpTestServer(Options options)
    : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    m.options = std::move(options);
    // One of the two alone is not enough: the server then speaks plain HTTP.
    if (!m.options.cert_pem.empty() && !m.options.key_pem.empty()) {
        m.tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        m.tls->use_certificate_chain(asio::buffer(m.options.cert_pem));
        m.tls->use_private_key(asio::buffer(m.options.key_pem), ssl::context::pem);
    }
    // Comes last, since connections may arrive as soon as ThreadServer exists and handle() reads
    // the TLS context without a lock.
    m.server = std::make_unique<ThreadServer>([&m](int fd) { m.handle(fd); });
}

HttpTestServer::~HttpTestServer() { stop(); }

void HttpTestServer::route(const std::string& path, Route r) {
    std::lock_guard lock(_impl->mutex);
    _impl->routes[path] = std::move(r);
}

void HttpTestServer::stop() {
    {
        std::lock_guard lock(_impl->mutex);
        // Set under the mutex, so that a thread in pause() cannot miss the change between testing
        // the flag and going to sleep.
        _impl->stopping = true;
    }
    // Must precede the server's stop(), which joins the connection threads: a reply waiting out a
    // long delay would otherwise hold up the join.
    _impl->wake.notify_all();
    _impl->server->stop();
}

uint16_t HttpTestServer::port() const { return _impl->server->port(); }

std::string HttpTestServer::url(std::string_view path) const {
    return loopback_url(_impl->tls ? "https" : "http", "127.0.0.1", port(), path);
}

// Names the host instead of its IP address, so a client that verifies the certificate matches it
// against the DNS name.
std::string HttpTestServer::url_localhost(std::string_view path) const {
    return loopback_url(_impl->tls ? "https" : "http", "localhost", port(), path);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->requests;
}

int HttpTestServer::request_count() const {
    std::lock_guard lock(_impl->mutex);
    return static_cast<int>(_impl->requests.size());
}

} // namespace testkit
