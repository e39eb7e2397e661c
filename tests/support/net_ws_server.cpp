/*
 * Runs a scripted WebSocket server whose replies come from the on_open and on_message callbacks,
 * and records what clients send and how connections end. ThreadServer gives each connection a
 * thread; handle() sets up the socket and TLS, and serve() does the upgrade and then alternates
 * between reading a message and acting on the reply. The counters and records share one mutex,
 * which is not held while a callback runs or data is sent. Every way out of serve() after a
 * successful upgrade passes through record_end() once, which keeps the open and ended counts in
 * step.
 */
#include "support/net_ws_server.hpp"

#include "support/net_thread_server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <mutex>
#include <unistd.h>

namespace testkit {

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
} // namespace

struct WsTestServer::Impl {
    Options options;
    std::unique_ptr<ssl::context> tls;
    mutable std::mutex mutex;
    std::vector<std::string> received;
    int connections = 0;
    int open = 0;
    int ended = 0;
    std::string last_target;
    // -1 stands both for no connection ended yet and for an end without a completed close
    // handshake; the ended count tells them apart.
    int last_close_code = -1;
    std::string last_close_reason;
    // Destroyed before the other members, so the connection threads are joined while these still
    // exist.
    std::unique_ptr<ThreadServer> server;

    // Code, reason and counts change under one lock, so a test that sees the ended count rise also
    // finds the matching close code.
    void record_end(int code, std::string reason) {
        std::lock_guard lock(mutex);
        last_close_code = code;
        last_close_reason = std::move(reason);
        ++ended;
        --open;
    }

    template <class Ws> void serve(Ws& ws) {
        beast::error_code ec;
        beast::flat_buffer buffer;
        http::request<http::empty_body> req;
        // The upgrade request is read by hand, below the WebSocket layer, so that its target can
        // be recorded; accept() then completes the handshake from it.
        http::read(ws.next_layer(), buffer, req, ec);
        if (ec) return;
        // Applies to incoming messages: a larger one makes the read fail, and the connection is
        // recorded as ended with -1.
        ws.read_message_max(options.max_frame);
        ws.accept(req, ec);
        if (ec) return;
        {
            std::lock_guard lock(mutex);
            // Counted once the handshake is complete, so refused or broken upgrades do not show up
            // in the counts.
            ++connections;
            ++open;
            last_target = std::string(req.target());
        }
        // The buffer is used again for messages, and its whole content is taken as one message, so
        // it must start out empty.
        buffer.consume(buffer.size());

        // Sends a reply; false when the connection is over.
        auto act = [&](const Reply& reply) {
            // Builds the frames by hand and passes them on in one write, so that the client can
            // receive several frames in a single read. They bypass the WebSocket layer but still
            // go through TLS if it is on.
            if (options.frames_in_one_write && !reply.frames.empty()) {
                // Text frames as a server sends them (not masked), side by side.
                std::string out;
                for (const std::string& f : reply.frames) {
                    // The final-fragment bit (0x80) together with the text opcode (1).
                    out += char(0x81);
                    // Lengths up to 125 fit in the second byte: 5 bytes of text give 0x81 0x05.
                    // The values 126 and 127 announce a longer length field instead.
                    if (f.size() < 126) {
                        out += char(f.size());
                    } else if (f.size() < 65536) {
                        out += char(126);
                        // Two bytes, high byte first: a length of 300 becomes 126, 0x01, 0x2C.
                        out += char(f.size() >> 8);
                        out += char(f.size() & 0xFF);
                    } else {
                        out += char(127);
                        // Eight bytes, highest first: 65536 becomes five zero bytes, then 0x01,
                        // 0x00, 0x00.
                        for (int i = 7; i >= 0; --i)
                            out += char((uint64_t(f.size()) >> (8 * i)) & 0xFF);
                    }
                    out += f;
                }
                asio::write(ws.next_layer(), asio::buffer(out), ec);
                if (ec) {
                    record_end(-1, {});
                    return false;
                }
            }
            // Frames that already went out in one write are not sent again: the loop then runs
            // over an empty list.
            for (const std::string& f :
                 options.frames_in_one_write ? std::vector<std::string> {} : reply.frames) {
                ws.text(true);
                ws.write(asio::buffer(f), ec);
                if (ec) {
                    record_end(-1, {});
                    return false;
                }
            }
            // Tested after the frames are sent and before the close code, so a reply can send text
            // and then vanish, and drop wins if both are set.
            if (reply.drop) {
                // Shuts down the TCP socket below TLS and WebSocket, so the client sees the
                // connection break without a close frame.
                beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both, ec);
                record_end(-1, {});
                return false;
            }
            if (reply.close_code != 0) {
                // Sends the close frame and waits for the client's own, so this blocks until the
                // client answers or the connection fails.
                ws.close(websocket::close_reason(static_cast<websocket::close_code>(reply.close_code),
                                                 reply.close_reason),
                         ec);
                const websocket::close_reason& cr = ws.reason();
                if (ec && ec != websocket::error::closed) {
                    record_end(-1, {});
                } else {
                    // The code recorded is the one the client sent back, not the one in the reply.
                    // 1005 is the standard's code for a close frame without a status.
                    record_end(cr.code == 0 ? 1005 : cr.code,
                               std::string(cr.reason.data(), cr.reason.size()));
                }
                return false;
            }
            return true;
        };

        // Lets the server speak first; if this reply ends the connection, act() has already
        // recorded it.
        if (options.on_open && !act(options.on_open())) return;
        while (true) {
            ws.read(buffer, ec);
            // The client closed properly, and Beast has already answered its close frame by the
            // time the read returns.
            if (ec == websocket::error::closed) {
                const websocket::close_reason& cr = ws.reason();
                record_end(cr.code == 0 ? 1005 : cr.code, std::string(cr.reason.data(), cr.reason.size()));
                return;
            }
            if (ec) {
                record_end(-1, {});
                return;
            }
            std::string frame = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            {
                std::lock_guard lock(mutex);
                // Stored before the callback runs, so the callback's own message is already in
                // received().
                received.push_back(frame);
            }
            // Runs on the connection's thread, so with several clients the callback may be called
            // at the same time from several threads. Without a callback the server echoes the
            // message.
            Reply reply = options.on_message ? options.on_message(frame) : Reply::send({ frame });
            if (!act(reply)) return;
        }
    }

    void handle(int fd) {
        asio::io_context ioc;
        tcp::socket socket(ioc);
        beast::error_code ec;
        socket.assign(tcp::v4(), fd, ec);
        if (ec) {
            ::close(fd);
            return;
        }
        if (tls) {
            websocket::stream<beast::ssl_stream<tcp::socket>> ws(std::move(socket), *tls);
            // A failed TLS handshake ends here and leaves no trace in the counts.
            ws.next_layer().handshake(ssl::stream_base::server, ec);
            if (ec) return;
            serve(ws);
        } else {
            websocket::stream<tcp::socket> ws(std::move(socket));
            serve(ws);
        }
    }
};

WsTestServer::WsTestServer()
    : WsTestServer(Options {}) {}

WsTestServer::WsTestServer(Options options)
    : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    m.options = std::move(options);
    if (!m.options.cert_pem.empty() && !m.options.key_pem.empty()) {
        m.tls = std::make_unique<ssl::context>(ssl::context::tls_server);
        m.tls->use_certificate_chain(asio::buffer(m.options.cert_pem));
        m.tls->use_private_key(asio::buffer(m.options.key_pem), ssl::context::pem);
    }
    // Options and TLS context must be complete by now, as connection threads read them without a
    // lock.
    m.server = std::make_unique<ThreadServer>([&m](int fd) { m.handle(fd); });
}

WsTestServer::~WsTestServer() { stop(); }

// Needs no wake-up of its own: shutting the sockets down makes blocked reads fail, and those
// connections are recorded with -1 before their threads are joined.
void WsTestServer::stop() { _impl->server->stop(); }

uint16_t WsTestServer::port() const { return _impl->server->port(); }

std::string WsTestServer::url(std::string_view path) const {
    return loopback_url(_impl->tls ? "wss" : "ws", "127.0.0.1", port(), path);
}

std::string WsTestServer::url_localhost(std::string_view path) const {
    return loopback_url(_impl->tls ? "wss" : "ws", "localhost", port(), path);
}

// Returns a copy holding the messages of all connections in the order they were stored.
std::vector<std::string> WsTestServer::received() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->received;
}

int WsTestServer::connection_count() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->connections;
}

// Drops when an end is recorded, which can be slightly before the connection's thread has
// finished.
int WsTestServer::open_connections() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->open;
}

std::string WsTestServer::last_target() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->last_target;
}

int WsTestServer::last_close_code() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->last_close_code;
}

std::string WsTestServer::last_close_reason() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->last_close_reason;
}

int WsTestServer::ended_connections() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->ended;
}

} // namespace testkit
