#include "server/ws_connection.hpp"

#include "engine/core/record.hpp"
#include "server/client_session.hpp"
#include "server/fragment_guard.hpp"
#include "server/server_context.hpp"
#include "server/server_log.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <fmt/format.h>
#include <optional>
#include <string>

namespace server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using std::chrono::milliseconds;

constexpr uint16_t POLICY = static_cast<uint16_t>(websocket::close_code::policy_error);

// Outside text for a log line: short, and without control characters that could forge lines.
std::string printable(std::string_view text) {
    std::string out(text.substr(0, 128));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

// The answer to a message over its address's rate, before the connection closes: a login or
// registration hears what any refused attempt hears in a lockout.
std::string rate_refusal(std::string_view text) {
    constexpr size_t LOOKED_AT = 4096; // a larger message is not parsed only to be refused
    std::optional<engine::Record> msg;
    if (text.size() <= LOOKED_AT) msg = engine::parse_record_bounded(text, 4);
    const std::string type = msg && msg->is_object() ? engine::rec::s(*msg, "type") : std::string();
    if (type == "auth_login" || type == "auth_register")
        return engine::to_json(engine::Record { { "type", "auth_error" }, { "message", LOCKED_OUT_TEXT } });
    return engine::to_json(engine::Record { { "type", "error" },
                                            { "code", "too_many_messages" },
                                            { "message", "Muitas mensagens. Aguarde um minuto." } });
}

class WsConnection : public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(tcp::socket socket, ServerContext& ctx, asio::thread_pool& workers, std::string peer,
                 std::string group, AddressCounter::Slot connection, AddressCounter::Slot handshake)
        : _ws(std::move(socket))
        , _ctx(ctx)
        , _workers(workers)
        , _peer(std::move(peer))
        , _group(std::move(group))
        , _connection_slot(std::move(connection))
        , _handshake_slot(std::move(handshake))
        , _deadline(_ws.get_executor())
        , _write_timer(_ws.get_executor())
        , _started(Clock::now()) {
        ++_ctx.connections;
        ++_ctx.handshakes;
    }

    ~WsConnection() {
        // The places in the per-address counts go before the totals, so whoever sees the
        // totals drop finds the places free.
        _connection_slot.release();
        if (_handshake_slot) --_ctx.handshakes;
        _handshake_slot.release();
        _ctx.send_queue_bytes -= static_cast<int64_t>(_out_bytes);
        if (_live_id) _ctx.live.remove(_live_id);
        --_ctx.connections;
        // The one line about this connection's end.
        const double seconds = std::chrono::duration<double>(Clock::now() - _started).count();
        const std::string line = fmt::format("[server] connection from {} ended after {:.1f} s: {}", _peer,
                                             seconds, _cause.empty() ? "closed" : _cause);
        if (_by_limit)
            _ctx.log.warn("close-limit", line);
        else
            _ctx.log.print(_upgraded ? "close" : "close-handshake", line);
    }

    void start() {
        asio::dispatch(_ws.get_executor(), [self = shared_from_this()] {
            self->arm(Phase::Handshake, milliseconds(self->_ctx.options.handshake_timeout_ms));
            self->read_request();
        });
    }

private:
    enum class Phase { Handshake, FirstMessage, Login, Closing };

    // ---- The upgrade ----

    void read_request() {
        _parser.emplace();
        _parser->header_limit(16 * 1024);
        _parser->body_limit(16 * 1024);
        http::async_read(beast::get_lowest_layer(_ws), _buffer, *_parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->on_request(ec); });
    }

    void on_request(beast::error_code ec) {
        if (ec) return end(fmt::format("no upgrade request: {}", ec.message()));
        auto req = _parser->release();
        std::string_view target(req.target().data(), req.target().size());
        std::string_view path = target.substr(0, target.find('?'));
        if (path != "/ws" || !websocket::is_upgrade(req)) {
            _cause = fmt::format("refused HTTP request for '{}'", printable(path));
            return refuse(req, path != "/ws" ? http::status::not_found : http::status::bad_request);
        }
        const auto& o = _ctx.options;
        websocket::stream_base::timeout timeouts {};
        timeouts.handshake_timeout = milliseconds(o.close_timeout_ms);
        timeouts.idle_timeout = milliseconds(o.idle_timeout_ms);
        timeouts.keep_alive_pings = true;
        _ws.set_option(timeouts);
        _ws.read_message_max(static_cast<size_t>(o.max_frame_bytes));
        _ws.auto_fragment(false);
        _ws.next_layer().set_max_fragments(o.max_fragments);
        _ws.async_accept(req, [self = shared_from_this()](beast::error_code ec) { self->on_accept(ec); });
    }

    void refuse(const http::request<http::string_body>& req, http::status status) {
        auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
        res->set(http::field::content_type, "text/plain");
        res->body() = status == http::status::not_found ? "not found\n" : "websocket upgrade expected\n";
        res->keep_alive(false);
        res->prepare_payload();
        http::async_write(
            beast::get_lowest_layer(_ws), *res, [self = shared_from_this(), res](beast::error_code, size_t) {
                beast::error_code ignored;
                beast::get_lowest_layer(self->_ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
                self->_deadline.cancel();
            });
    }

    void on_accept(beast::error_code ec) {
        if (ec) return end(fmt::format("WebSocket handshake failed: {}", ec.message()));
        _upgraded = true;
        _upgraded_at = Clock::now();
        _handshake_slot.release();
        --_ctx.handshakes;
        std::weak_ptr<WsConnection> weak = weak_from_this();
        SessionOutput out;
        out.send_text = [weak](std::string text) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(),
                           [self, text = std::move(text)]() mutable { self->queue_write(std::move(text)); });
        };
        out.send_frames = [weak](std::vector<std::shared_ptr<const std::string>> frames) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(), [self, frames = std::move(frames)] {
                    for (const auto& f : frames)
                        self->queue_write(*f);
                });
        };
        out.close = [weak](uint16_t code, std::string reason) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(), [self, code, reason = std::move(reason)]() mutable {
                    self->request_close(code, reason, reason);
                });
        };
        _session = std::make_shared<ClientSession>(_ctx, _workers, std::move(out), _peer, _group);
        _live_id = _ctx.live.add([weak](uint16_t code, const char* reason) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(), [self, code, reason = std::string(reason)]() mutable {
                    self->request_close(code, reason, reason);
                });
        });
        _ctx.log.print("connect", fmt::format("[server] client connected from {}", _peer));
        _buffer.clear();
        arm(Phase::FirstMessage, milliseconds(_ctx.options.first_message_timeout_ms));
        read_frame();
    }

    // ---- Time limits ----

    void arm(Phase phase, Clock::duration after) { arm_at(phase, Clock::now() + after); }

    void arm_at(Phase phase, Clock::time_point when) {
        _phase = phase;
        _deadline.expires_at(when);
        _deadline.async_wait([weak = weak_from_this(), phase](beast::error_code ec) {
            if (ec) return;
            if (auto self = weak.lock()) self->on_deadline(phase);
        });
    }

    void on_deadline(Phase phase) {
        if (phase != _phase || _finished) return;
        const auto& o = _ctx.options;
        switch (phase) {
        case Phase::Handshake:
            _by_limit = true;
            return abort(fmt::format("no WebSocket upgrade within {} ms", o.handshake_timeout_ms));
        case Phase::FirstMessage:
            _by_limit = true;
            return request_close(POLICY, "no message",
                                 fmt::format("no message within {} ms", o.first_message_timeout_ms));
        case Phase::Login:
            if (_session && _session->logged_in()) return;
            _by_limit = true;
            return request_close(POLICY, "login timeout",
                                 fmt::format("no login within {} ms", o.login_timeout_ms));
        case Phase::Closing:
            return abort(_cause.empty() ? "the close handshake did not finish" : _cause);
        }
    }

    // ---- Reading ----

    void read_frame() {
        if (_close_requested) return; // read no more once asked to close
        _ws.async_read(
            _buffer, [self = shared_from_this()](beast::error_code ec, size_t n) { self->on_frame(ec, n); });
    }

    void on_frame(beast::error_code ec, size_t bytes) {
        if (ec) return on_read_error(ec);
        if (_close_requested) return; // arrived after the close was asked for: dropped
        const auto& o = _ctx.options;
        if (_phase == Phase::FirstMessage)
            arm_at(Phase::Login, _upgraded_at + milliseconds(o.login_timeout_ms));
        // Text or binary, the frame is read as UTF-8 text.
        std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        if (!_ctx.message_rate.take(_group)) {
            _by_limit = true;
            queue_write(rate_refusal(text));
            return request_close(
                POLICY, "too many messages",
                fmt::format("{} sent more than {} messages a second", _group, o.messages_per_second));
        }
        if (engine::json_depth(text, o.max_json_depth) > o.max_json_depth) {
            _ctx.log.warn(
                "frame",
                fmt::format("[server] dropped a frame from {} nested deeper than {} levels ({} bytes)", _peer,
                            o.max_json_depth, bytes));
            return read_frame();
        }
        auto msg = engine::parse_record(text);
        if (!msg || !msg->is_object()) {
            // The content is not logged: it may be a broken login carrying a password.
            _ctx.log.warn("frame",
                          fmt::format("[server] dropped a frame from {} that is not a JSON object ({} bytes)",
                                      _peer, bytes));
        } else if (engine::rec::s(*msg, "type") == "ping") {
            // The transport's own keep-alive: answered at once, whatever the session is waiting for.
            engine::Record pong { { "type", "pong" } };
            if (msg->contains("t") && (*msg)["t"].is_number()) pong["t"] = (*msg)["t"];
            queue_write(engine::to_json(pong));
        } else if (!_session->deliver(std::move(*msg), bytes)) {
            _by_limit = true;
            return request_close(POLICY, "too many messages",
                                 fmt::format("more than {} messages or {} bytes waiting to be handled",
                                             o.recv_queue_messages, o.recv_queue_bytes));
        }
        read_frame();
    }

    void on_read_error(beast::error_code ec) {
        const auto& o = _ctx.options;
        if (_ws.next_layer().too_many_fragments()) {
            _by_limit = true;
            end(fmt::format("a message in more than {} fragments", o.max_fragments));
        } else if (ec == websocket::error::message_too_big) {
            _by_limit = true;
            end(fmt::format("a frame over {} bytes (1009)", o.max_frame_bytes));
        } else if (ec == websocket::error::closed) {
            end(_close_requested ? _cause : "closed by the client");
        } else if (ec == beast::error::timeout) {
            end(fmt::format("idle for {} ms", o.idle_timeout_ms));
        } else {
            end(ec.message());
        }
    }

    // ---- Writing ----

    void queue_write(std::string text) {
        if (_close_requested || _finished) return;
        _out_bytes += text.size();
        _ctx.send_queue_bytes += static_cast<int64_t>(text.size());
        _out.push_back(std::move(text));
        const auto& o = _ctx.options;
        if (_out.size() > static_cast<size_t>(o.send_queue_frames) ||
            _out_bytes > static_cast<size_t>(o.send_queue_bytes)) {
            // A client that does not read must not grow the server: it could not take a close
            // frame either, so the socket goes now.
            _by_limit = true;
            return abort(
                fmt::format("not reading: {} frames, {} bytes waiting to be sent", _out.size(), _out_bytes));
        }
        if (!_writing) write_next();
    }

    void write_next() {
        if (_out.empty()) {
            _writing = false;
            if (_close_requested && !_close_sent) send_close();
            return;
        }
        _writing = true;
        _write_timer.expires_after(milliseconds(_ctx.options.write_timeout_ms));
        _write_timer.async_wait([weak = weak_from_this()](beast::error_code ec) {
            if (ec) return;
            if (auto self = weak.lock()) {
                self->_by_limit = true;
                self->abort(
                    fmt::format("a write did not finish within {} ms", self->_ctx.options.write_timeout_ms));
            }
        });
        _ws.text(true);
        _ws.async_write(asio::buffer(_out.front()),
                        [self = shared_from_this()](beast::error_code ec, size_t) {
                            self->_write_timer.cancel();
                            if (!self->_out.empty()) self->drop_front();
                            if (ec) {
                                self->_writing = false;
                                return self->end(fmt::format("write failed: {}", ec.message()));
                            }
                            self->write_next();
                        });
    }

    void drop_front() {
        _out_bytes -= _out.front().size();
        _ctx.send_queue_bytes -= static_cast<int64_t>(_out.front().size());
        _out.pop_front();
    }

    // Everything but the frame being written (its write still refers to it).
    void drop_queue() {
        while (_out.size() > (_writing ? 1u : 0u)) {
            _out_bytes -= _out.back().size();
            _ctx.send_queue_bytes -= static_cast<int64_t>(_out.back().size());
            _out.pop_back();
        }
    }

    // ---- Closing ----

    // Closes once the frames queued before have gone out (a kick's reason arrives before the
    // close), within the close time limit. Its session stops at once.
    void request_close(uint16_t code, const std::string& reason, const std::string& cause) {
        if (_close_requested || _finished) return;
        _close_requested = true;
        if (_cause.empty()) _cause = cause;
        if (_session) _session->disconnected();
        arm(Phase::Closing, milliseconds(_ctx.options.close_timeout_ms));
        _close_code = code;
        _close_reason = reason;
        if (!_writing) send_close();
    }

    void send_close() {
        _close_sent = true;
        websocket::close_reason cr(static_cast<websocket::close_code>(_close_code));
        cr.reason = _close_reason.substr(0, 120);
        _ws.async_close(cr, [self = shared_from_this()](beast::error_code ec) {
            self->end(ec && ec != asio::error::operation_aborted
                          ? fmt::format("close failed: {}", ec.message())
                          : self->_cause);
        });
    }

    // Ends the connection at once: the socket closes and every pending operation stops.
    void abort(const std::string& cause) {
        if (_cause.empty()) _cause = cause;
        _close_requested = true;
        drop_queue();
        beast::get_lowest_layer(_ws).close();
        end(_cause);
    }

    // The connection is over (idempotent): its session stops and its timers go.
    void end(const std::string& cause) {
        if (_cause.empty()) _cause = cause;
        if (_finished) return;
        _finished = true;
        _close_requested = true;
        drop_queue();
        _deadline.cancel();
        if (_session) _session->disconnected();
        _session.reset();
        if (_live_id) _ctx.live.remove(std::exchange(_live_id, 0));
    }

    websocket::stream<FragmentGuard> _ws;
    ServerContext& _ctx;
    asio::thread_pool& _workers;
    std::string _peer;
    std::string _group;
    AddressCounter::Slot _connection_slot;
    AddressCounter::Slot _handshake_slot;
    asio::steady_timer _deadline;
    asio::steady_timer _write_timer;
    Phase _phase { Phase::Handshake };
    Clock::time_point _started;
    Clock::time_point _upgraded_at {};
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::shared_ptr<ClientSession> _session;
    std::deque<std::string> _out;
    size_t _out_bytes { 0 };
    bool _writing { false };
    bool _upgraded { false };
    bool _close_requested { false };
    bool _close_sent { false };
    bool _finished { false };
    bool _by_limit { false };
    uint16_t _close_code { 1000 };
    std::string _close_reason;
    std::string _cause;
    uint64_t _live_id { 0 };
};

} // namespace

void admit_connection(tcp::socket socket, ServerContext& ctx, asio::thread_pool& workers) {
    beast::error_code ec;
    const auto ep = socket.remote_endpoint(ec);
    const std::string group = ec ? std::string("?") : address_group(ep.address());
    const std::string peer =
        ec ? std::string("?") : fmt::format("{}:{}", ep.address().to_string(), ep.port());
    const auto& o = ctx.options;
    std::string refusal;
    AddressCounter::Slot connection, handshake;
    if (ctx.connections >= o.max_connections) {
        refusal = fmt::format("the server holds {} connections", o.max_connections);
    } else if (!(connection =
                     ctx.connections_per_address.try_acquire(group, o.max_connections_per_address))) {
        refusal = fmt::format("{} holds {} connections", group, o.max_connections_per_address);
    } else if (!(handshake = ctx.handshakes_per_address.try_acquire(group, o.max_handshakes_per_address))) {
        refusal = fmt::format("{} has {} handshakes under way", group, o.max_handshakes_per_address);
    }
    if (!refusal.empty()) {
        ctx.log.warn("refused", fmt::format("[server] refused a connection from {}: {}", peer, refusal));
        socket.close(ec);
        return;
    }
    // Game frames are small and come often; waiting to fill a segment would hold a step's
    // acknowledgement back by the peer's delayed ACK.
    socket.set_option(tcp::no_delay(true), ec);
    std::make_shared<WsConnection>(std::move(socket), ctx, workers, peer, group, std::move(connection),
                                   std::move(handshake))
        ->start();
}

} // namespace server
