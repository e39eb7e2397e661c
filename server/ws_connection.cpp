#include "server/ws_connection.hpp"

#include "engine/core/record.hpp"
#include "server/client_session.hpp"
#include "server/fragment_guard.hpp"
#include "server/send_queue.hpp"
#include "server/server_context.hpp"
#include "server/server_log.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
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
// A frame longer than this is written from where it lies; shorter ones are copied together into
// one buffer, so that a write of hundreds of small frames is one system call.
constexpr size_t COPIED_BELOW = 16 * 1024;
// The room for copied frames a connection keeps between writes (a thousand connections hold
// theirs at once); a burst's larger room goes after its write.
constexpr size_t KEPT_WIRE = 4 * 1024;
// How often a write held back by a test hook looks again.
constexpr milliseconds HOLD_RETRY { 5 };

// The header of a final, unmasked text frame of `length` bytes (RFC 6455, 5.2).
void append_text_header(std::string& out, size_t length) {
    out.push_back(static_cast<char>(0x81));
    if (length < 126) {
        out.push_back(static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        out.push_back(static_cast<char>(126));
        out.push_back(static_cast<char>((length >> 8) & 0xFF));
        out.push_back(static_cast<char>(length & 0xFF));
    } else {
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((static_cast<uint64_t>(length) >> shift) & 0xFF));
    }
}

bool is_close_frame(const std::string& bytes) { return !bytes.empty() && (bytes[0] & 0x0F) == 0x8; }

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

using Strand = asio::strand<asio::io_context::executor_type>;

// The strand the socket's operations run on, in its own type.
std::optional<Strand> strand_of(websocket::stream<FragmentGuard>& ws) {
    if (const Strand* s = ws.get_executor().target<Strand>()) return *s;
    return std::nullopt;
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
        , _strand(strand_of(_ws))
        , _deadline(_ws.get_executor())
        , _write_timer(_ws.get_executor())
        , _started(Clock::now())
        , _queue(static_cast<size_t>(ctx.options.send_queue_bytes), milliseconds(ctx.options.send_backlog_ms),
                 &ctx.send_queue_bytes) {
        ++_ctx.connections;
        ++_ctx.handshakes;
    }

    ~WsConnection() {
        // The places in the per-address counts go before the totals, so whoever sees the
        // totals drop finds the places free.
        _connection_slot.release();
        if (_handshake_slot) --_ctx.handshakes;
        _handshake_slot.release();
        _queue.drop();
        if (_live_id) _ctx.live.remove(_live_id);
        --_ctx.connections;
        // The one line about this connection's end.
        const double seconds = std::chrono::duration<double>(Clock::now() - _started).count();
        const std::string line = fmt::format("[server] connection from {} ended after {:.1f} s: {}", _peer,
                                             seconds, _cause.empty() ? "closed" : _cause);
        if (_by_limit)
            _ctx.log.warn(_not_reading ? "not-reading" : "close-limit", line);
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
        // From here on the frames of this connection go through its queue, the WebSocket
        // layer's own among them.
        _ws.next_layer().capture_writes([weak](std::string bytes) {
            if (auto self = weak.lock()) self->queue_control(std::move(bytes));
        });
        _ws.next_layer().before_teardown([weak](std::function<void()> go) {
            if (auto self = weak.lock())
                self->after_drain(std::move(go));
            else
                go();
        });
        SessionOutput out;
        // The session's answers concern its own client only: they hold no state back.
        out.send_text = [weak](std::string text) {
            if (auto self = weak.lock()) self->send(Frame::independent(shared_text(std::move(text))));
        };
        out.send_frames = [weak](std::vector<Frame>& frames) {
            if (auto self = weak.lock()) self->on_pushed(self->_queue.push_moving(frames));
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
        // What the upgrade needed goes: a crowd holds a thousand connections at once.
        _parser.reset();
        _buffer.clear();
        _buffer.shrink_to_fit();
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

    // From the connection's own strand: a frame of its own (a pong, a refusal).
    void queue_write(std::string text) { send(Frame::independent(shared_text(std::move(text)))); }

    // From any thread. The frame waits in the queue; the writer, when asleep, is woken.
    void send(const Frame& f) { on_pushed(_queue.push(f)); }

    // A frame the WebSocket layer wrote (on the strand): it goes in its place in the queue. No
    // data may follow a close frame.
    void queue_control(std::string bytes) {
        if (is_close_frame(bytes)) _queue.close_data();
        on_pushed(_queue.push_raw(std::move(bytes)));
    }

    void on_pushed(SendQueue::Pushed pushed) {
        if (pushed == SendQueue::Pushed::Wake)
            post_here([self = shared_from_this()] { self->write_next(); });
        else if (pushed == SendQueue::Pushed::Full && !_full.exchange(true))
            post_here([self = shared_from_this()] { self->not_reading(); });
    }

    // Runs f on the connection's strand. The world wakes a thousand writers a hundred times a
    // second from its one thread: through the strand's own type, not the socket's type-erased
    // executor, that costs a fraction.
    template <typename F> void post_here(F&& f) {
        if (_strand)
            asio::post(*_strand, std::forward<F>(f));
        else
            asio::post(_ws.get_executor(), std::forward<F>(f));
    }

    // A client that does not read must not grow the server: it could not take a close frame
    // either, so the socket goes now.
    void not_reading() {
        if (_finished) return;
        _by_limit = true;
        _not_reading = true;
        abort(fmt::format("not reading: {} bytes waiting to be sent, the oldest for over {} ms",
                          _queue.bytes(), _ctx.options.send_backlog_ms));
    }

    // Everything waiting goes in one write: each frame its own WebSocket frame, the small ones
    // copied together, the large ones written from where they lie. The time limit is the
    // write's.
    void write_next() {
        if (_finished) return;
        if (_ctx.hooks.hold_writes && _ctx.hooks.hold_writes(_peer)) {
            if (!_hold_timer) _hold_timer = std::make_unique<asio::steady_timer>(_ws.get_executor());
            _hold_timer->expires_after(HOLD_RETRY);
            _hold_timer->async_wait([weak = weak_from_this()](beast::error_code ec) {
                if (auto self = weak.lock(); self && !ec) self->write_next();
            });
            return;
        }
        if (!_queue.take(_batch)) {
            // Drained: a teardown that waited for it goes on.
            if (auto go = std::exchange(_after_drain, nullptr)) go();
            return;
        }
        _wire.clear();
        _pieces.clear();
        size_t run_start = 0;
        for (const SendQueue::Entry& e : _batch) {
            if (e.raw) {
                _wire += *e.frame;
                continue;
            }
            append_text_header(_wire, e.frame.size());
            if (e.frame.size() < COPIED_BELOW) {
                _wire += *e.frame;
                continue;
            }
            _pieces.push_back({ run_start, _wire.size() - run_start, nullptr });
            _pieces.push_back({ 0, e.frame.size(), e.frame.text.get() });
            run_start = _wire.size();
        }
        _pieces.push_back({ run_start, _wire.size() - run_start, nullptr });
        _buffers.clear();
        for (const Piece& p : _pieces) {
            if (p.frame)
                _buffers.emplace_back(p.frame->data(), p.frame->size());
            else if (p.length > 0)
                _buffers.emplace_back(_wire.data() + p.offset, p.length);
        }
        _write_started = Clock::now();
        _write_in_flight = true;
        watch_write();
        asio::async_write(_ws.next_layer().next_layer(), _buffers,
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              self->_write_in_flight = false;
                              self->_batch.clear();
                              self->_queue.written();
                              // A burst can leave large buffers behind; a connection keeps only
                              // what a usual write needs (a thousand of them are held at once).
                              if (self->_wire.capacity() > KEPT_WIRE) std::string().swap(self->_wire);
                              if (self->_batch.capacity() > SendQueue::KEPT_ROOM)
                                  std::vector<SendQueue::Entry>().swap(self->_batch);
                              if (ec) return self->end(fmt::format("write failed: {}", ec.message()));
                              self->write_next();
                          });
    }

    // The time limit of the write under way. One timer watches the writes one after another: it
    // is set for the write that starts while it is not, and when it goes off it looks at the
    // write under way then (a connection writes a hundred times a second; setting and cancelling
    // a timer for each would cost more than the write).
    void watch_write() {
        if (_watching) return;
        _watching = true;
        _write_timer.expires_at(_write_started + milliseconds(_ctx.options.write_timeout_ms));
        _write_timer.async_wait([weak = weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            if (!self) return;
            self->_watching = false;
            if (ec || self->_finished || !self->_write_in_flight) return;
            const auto limit = milliseconds(self->_ctx.options.write_timeout_ms);
            if (Clock::now() - self->_write_started < limit) return self->watch_write();
            self->_by_limit = true;
            self->abort(fmt::format("a write did not finish within {} ms", limit.count()));
        });
    }

    // Runs go once everything queued so far has been written (at once when nothing waits, or
    // when the connection is over and nothing will be).
    void after_drain(std::function<void()> go) {
        if (_finished || _queue.idle()) return go();
        _after_drain = std::move(go);
    }

    // ---- Closing ----

    // Closes after the frames queued before (a kick's reason arrives before the close: the
    // close frame takes its place behind them in the queue), within the close time limit. Its
    // session stops at once.
    void request_close(uint16_t code, const std::string& reason, const std::string& cause) {
        if (_close_requested || _finished) return;
        _close_requested = true;
        if (_cause.empty()) _cause = cause;
        if (_session) _session->disconnected();
        arm(Phase::Closing, milliseconds(_ctx.options.close_timeout_ms));
        _queue.close_data();
        websocket::close_reason cr(static_cast<websocket::close_code>(code));
        cr.reason = reason.substr(0, 120);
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
        _queue.drop();
        beast::get_lowest_layer(_ws).close();
        end(_cause);
    }

    // The connection is over (idempotent): its session stops and its timers go.
    void end(const std::string& cause) {
        if (_cause.empty()) _cause = cause;
        if (_finished) return;
        _finished = true;
        _close_requested = true;
        _queue.drop();
        if (auto go = std::exchange(_after_drain, nullptr)) go();
        _deadline.cancel();
        _write_timer.cancel();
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
    std::optional<Strand> _strand; // the socket's strand, when it was accepted on one
    asio::steady_timer _deadline;
    asio::steady_timer _write_timer;
    std::unique_ptr<asio::steady_timer> _hold_timer; // only while a test holds writes back
    Clock::time_point _write_started {};
    bool _write_in_flight { false };
    bool _watching { false };
    Phase _phase { Phase::Handshake };
    Clock::time_point _started;
    Clock::time_point _upgraded_at {};
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::shared_ptr<ClientSession> _session;
    // Written by every thread that sends (under its own lock), emptied by the writer.
    SendQueue _queue;
    std::atomic<bool> _full { false };
    // The write under way: its frames, the bytes copied together and the buffers of the write.
    struct Piece {
        size_t offset { 0 };
        size_t length { 0 };
        const std::string* frame { nullptr }; // written from where it lies
    };
    std::vector<SendQueue::Entry> _batch;
    std::string _wire;
    std::vector<Piece> _pieces;
    std::vector<asio::const_buffer> _buffers;
    std::function<void()> _after_drain;
    bool _upgraded { false };
    bool _close_requested { false };
    bool _finished { false };
    bool _by_limit { false };
    bool _not_reading { false };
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
