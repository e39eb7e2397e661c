/*
 * Runs one WebSocket connection at a time, plain or over TLS, on an io_context that only poll()
 * drives, so nothing progresses unless the caller keeps polling. Public calls work on one
 * ClientState, and the current session moves frames between that state and the stream through its
 * owner pointer. A connection passes through resolve, TCP connect, a TLS handshake when secure and
 * the WebSocket handshake; after that, reads and writes restart themselves while there is room or
 * work. When a connection ends or is dropped, the session loses its owner and its remaining
 * handlers leave the state alone.
 */
#include "engine/net/websocket_client.hpp"

#include "engine/core/log.hpp"
#include "engine/net/bulk_stream.hpp"
#include "engine/net/net_url.hpp"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <fmt/format.h>
#include <openssl/ssl.h>

namespace engine {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

using Limits = WebSocketClient::Limits;

// Why this client failed a connection, with the status it sent for it.
std::string own_cause(beast::error_code ec, const Limits& limits) {
    if (ec == websocket::error::message_too_big)
        return "a frame over the " + std::to_string(limits.inbound) + "-byte inbound limit (1009)";
    if (ec == websocket::error::bad_frame_payload) return "a text frame that is not UTF-8 (1007)";
    return ec.message() + " (1002)";
}

// Shared state of the client; the session of the current connection writes into it.
struct ClientState {
    WebSocketClient::State state = WebSocketClient::State::Closed;
    std::deque<std::string> inbound;
    // Sum of the sizes in inbound; it must change together with the queue, since it decides
    // whether another read may start.
    size_t inbound_bytes = 0;
    std::deque<std::string> outbound;
    size_t outbound_bytes = 0;  // queued and in flight
    int outbound_in_flight = 0; // the frame the session is writing (held by the session)
    // -1 means no close handshake has taken place; 1005 means the peer closed without giving a
    // status.
    int close_code = -1;
    std::string close_reason;
    std::string last_error;
    Limits limits; // of the current connection
    // Set by close() and taken up by kick_write() once the outbound queue is empty, so frames
    // accepted earlier go out before the close frame.
    bool close_pending = false;
    websocket::close_reason pending_close;

    // Checked before a read starts, not against the frame it will bring, so the total can pass the
    // limit by one frame: with a limit of 100 bytes and 99 queued, a frame of 100 still comes in
    // and makes 199.
    bool inbound_has_room() const {
        return static_cast<int>(inbound.size()) < limits.queued &&
               inbound_bytes < static_cast<size_t>(limits.inbound);
    }
};

// One connection attempt and its life. Handlers hold the session alive; the client detaches it
// (owner = nullptr) when it abandons the connection, after which handlers do nothing.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    explicit SessionBase(ClientState* owner)
        : owner(owner) {}
    // The virtual calls let the client hold a plain or a TLS session through one pointer.
    virtual ~SessionBase() = default;
    virtual void start(const WsAddress& address) = 0;
    virtual void kick_write() = 0;
    virtual void kick_read() = 0;
    virtual void flush() = 0;
    virtual void abort() = 0;

    // Points into the client's Impl without owning it. Null once the connection has ended, failed
    // or been aborted, so a handler must test it before using the state.
    ClientState* owner;
};

template <bool SECURE> class Session final : public SessionBase {
    // The stream is met in bulk (net_detail::BulkStream), over TLS when there is TLS.
    using Next = net_detail::BulkStream<
        std::conditional_t<SECURE, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>>;

public:
    // Members are initialised in the order they are declared, so _tls must stay declared before
    // _ws: make_stream reads it here, and it is destroyed after the stream.
    Session(ClientState* owner, asio::io_context& ioc, std::shared_ptr<ssl::context> tls)
        : SessionBase(owner)
        , _tls(std::move(tls))
        , _resolver(ioc)
        , _ws(make_stream(ioc, _tls.get())) {}

    // The address is copied because later steps need it after the caller's object is gone. The
    // handshake time limit starts after the name is resolved.
    void start(const WsAddress& address) override {
        _address = address;
        _host_header = address.host_header();
        _resolver.async_resolve(address.host, std::to_string(address.port),
                                [self = self()](beast::error_code ec, tcp::resolver::results_type results) {
                                    self->on_resolve(ec, std::move(results));
                                });
    }

    void kick_write() override {
        // _writing covers both a frame and the close, so one write operation runs at a time, as
        // Beast requires; on_write() calls back here for the next one.
        if (!owner || _writing || !_open) return;
        if (!owner->outbound.empty()) {
            // The session owns the frame while it is written, so the client may clear its
            // queue (connection ended, new connection) without pulling the buffer away.
            _frame = std::move(owner->outbound.front());
            owner->outbound.pop_front();
            // The frame has left the queue but still counts towards the queue limit in
            // send_text(); its bytes stay in outbound_bytes until on_write().
            owner->outbound_in_flight = 1;
            _writing = true;
            _ws.text(true);
            _ws.async_write(asio::buffer(_frame),
                            [self = self()](beast::error_code ec, size_t) { self->on_write(ec); });
        } else if (owner->close_pending) {
            owner->close_pending = false;
            _writing = true;
            _closing = true;
            _ws.async_close(owner->pending_close,
                            [self = self()](beast::error_code ec) { self->on_close(ec); });
        }
    }

    // When the inbound queue is full no read is started, so unread data stays in the transport and
    // TCP slows the peer down; get_packet() starts reading again. After close() no new read starts
    // either, because Beast's close operation itself reads up to the peer's close frame.
    void kick_read() override {
        if (!owner || _reading || !_open || _closing) return;
        if (owner->state != WebSocketClient::State::Open || !owner->inbound_has_room()) return;
        _reading = true;
        _ws.async_read(_buffer, [self = self()](beast::error_code ec, size_t) { self->on_read(ec); });
    }

    void flush() override { _ws.next_layer().flush(); }

    void abort() override {
        // Detached first, because the cancelled operations still run their handlers in a later
        // poll, and these must find no owner.
        owner = nullptr;
        beast::error_code ec;
        _resolver.cancel();
        beast::get_lowest_layer(_ws).socket().close(ec);
    }

private:
    static websocket::stream<Next> make_stream(asio::io_context& ioc, ssl::context* tls) {
        if constexpr (SECURE) {
            return websocket::stream<Next>(ioc, *tls);
        } else {
            (void)tls;
            return websocket::stream<Next>(ioc);
        }
    }

    // Each handler captures this pointer, which keeps the session alive until its last operation
    // has completed. It works only once a shared_ptr owns the session, which is why start() is
    // separate from the constructor.
    std::shared_ptr<Session> self() { return std::static_pointer_cast<Session>(shared_from_this()); }

    static std::chrono::steady_clock::duration seconds(double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(s));
    }

    void on_resolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (!owner) return;
        if (ec) return fail("resolve", ec);
        auto& tcp_layer = beast::get_lowest_layer(_ws);
        double limit = owner->limits.handshake_timeout;
        // This deadline covers the TCP connect and the TLS handshake together; the WebSocket
        // handshake then gets a fresh one. With a limit of 10 s the two stages may take up to 10 s
        // each.
        if (limit > 0.0) tcp_layer.expires_after(seconds(limit));
        tcp_layer.async_connect(
            results, [self = self()](beast::error_code ec, const tcp::endpoint&) { self->on_connect(ec); });
    }

    void on_connect(beast::error_code ec) {
        if (!owner) return;
        if (ec) return fail("connect", ec);
        beast::error_code ignored;
        // Turns off Nagle's algorithm so small frames are not held back; a failure costs only
        // latency and is ignored.
        beast::get_lowest_layer(_ws).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (SECURE) {
            auto& tls_stream = _ws.next_layer().next_layer();
            // The TLS server name extension carries DNS names, not IP addresses.
            if (!_address.host_is_ip) {
                // Servers that host several names pick the certificate by this.
                SSL_set_tlsext_host_name(tls_stream.native_handle(), _address.host.c_str());
            }
            // Verification must be set up before the handshake starts. The certificate is matched
            // against the host from the address, not against whatever the name resolved to.
            tls_stream.set_verify_mode(ssl::verify_peer);
            tls_stream.set_verify_callback(ssl::host_name_verification(_address.host));
            tls_stream.async_handshake(ssl::stream_base::client,
                                       [self = self()](beast::error_code ec) { self->on_tls_handshake(ec); });
        } else {
            start_ws_handshake();
        }
    }

    void on_tls_handshake(beast::error_code ec) {
        if (!owner) return;
        if (ec) return fail("TLS handshake", ec);
        start_ws_handshake();
    }

    void start_ws_handshake() {
        // The WebSocket stream has its own timer from here on; the deadline left from connecting
        // would otherwise cut off the open connection.
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout t {};
        double s = owner->limits.handshake_timeout;
        t.handshake_timeout = s > 0.0 ? seconds(s) : websocket::stream_base::none();
        // With no idle limit and no pings, a quiet connection stays open until one side closes it
        // or the transport reports an error.
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        _ws.set_option(t);
        _ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "vandor"); }));
        // A larger message makes the read fail with message_too_big, which own_cause() names in
        // the log.
        _ws.read_message_max(static_cast<size_t>(owner->limits.inbound));
        _ws.auto_fragment(false);
        _ws.async_handshake(_host_header, _address.target,
                            [self = self()](beast::error_code ec) { self->on_handshake(ec); });
    }

    void on_handshake(beast::error_code ec) {
        if (!owner) return;
        if (ec) return fail("handshake", ec);
        // Both kicks below test _open, and kick_read() also tests the state, so these are set
        // first.
        _open = true;
        owner->state = WebSocketClient::State::Open;
        kick_read();
        kick_write();
    }

    void on_read(beast::error_code ec) {
        _reading = false;
        if (!owner) return;
        if (ec) return ended(ec);
        std::string packet = beast::buffers_to_string(_buffer.data());
        // Without this the next message would be appended to the one just taken.
        _buffer.consume(_buffer.size());
        owner->inbound_bytes += packet.size();
        owner->inbound.push_back(std::move(packet));
        kick_read();
    }

    void on_write(beast::error_code ec) {
        _writing = false;
        if (!owner) return;
        // A pending read learns why the connection ended (it may hold the peer's close frame).
        if (ec && _reading) return;
        if (ec) return ended(ec);
        // Needs the frame's size, so it comes before the clear; only now does send_text() get this
        // room back.
        owner->outbound_bytes -= _frame.size();
        owner->outbound_in_flight = 0;
        _frame.clear();
        kick_write();
    }

    void on_close(beast::error_code ec) {
        _writing = false;
        if (!owner) return;
        // With a read pending, the read sees the peer's close frame and ends the connection;
        // the close operation then only reports that it was overtaken.
        if (ec == asio::error::operation_aborted || (ec && _reading)) return;
        ended(ec);
    }

    // The connection ended: by a close handshake when the stream holds the peer's close frame.
    void ended(beast::error_code ec) {
        // Read, write and close can each report the end. The first to arrive takes the owner away,
        // so the others cannot overwrite the result recorded here.
        ClientState* o = owner;
        owner = nullptr;
        const websocket::close_reason& cr = _ws.reason();
        // The peer's close frame counts even when this operation failed with another error, for
        // instance a write cut off by the closing connection.
        bool handshake = !ec || ec == websocket::error::closed || cr.code != websocket::close_code::none;
        if (handshake) {
            // A close frame without a status is reported as 1005; one with 1000 is reported as
            // 1000.
            o->close_code = cr.code == websocket::close_code::none ? 1005 : static_cast<int>(cr.code);
            o->close_reason = std::string(cr.reason.data(), cr.reason.size());
            o->last_error.clear();
        } else {
            o->close_code = -1;
            o->close_reason.clear();
            o->last_error = ec.message();
            if (ec.category() == websocket::make_error_code(websocket::error::closed).category())
                // The peer broke a rule (a frame too big, bad text, bad framing): this side ended it.
                log::warn("websocket " + where() +
                          ": this client closed the connection: " + own_cause(ec, o->limits));
            else
                log::debug("websocket " + where() + ": connection lost: " + o->last_error);
        }
        finish(o);
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    // Ends an attempt that did not reach Open. The caller must have checked owner, which is used
    // here without a test; last_error becomes the step, a colon and the library's message.
    void fail(const char* step, beast::error_code ec) {
        ClientState* o = owner;
        owner = nullptr;
        o->close_code = -1;
        o->close_reason.clear();
        o->last_error = std::string(step) + ": " + ec.message();
        if (ec == beast::error::timeout)
            log::warn(fmt::format("websocket {}: this client gave up: {} took longer than {:g} s", where(),
                                  step, o->limits.handshake_timeout));
        else
            log::debug("websocket " + where() + ": " + o->last_error);
        finish(o);
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    std::string where() const {
        // The query is left out: it may carry a token.
        std::string path = _address.target.substr(0, _address.target.find('?'));
        return std::string(_address.secure ? "wss://" : "ws://") + _address.host_header() + path;
    }

    // Drops unsent frames but leaves inbound alone, so frames that arrived before the end can
    // still be fetched until the next connection starts.
    static void finish(ClientState* o) {
        o->state = WebSocketClient::State::Closed;
        o->outbound.clear();
        o->outbound_bytes = 0;
        o->outbound_in_flight = 0;
        o->close_pending = false;
    }

    std::shared_ptr<ssl::context> _tls; // outlives the stream that refers to it
    tcp::resolver _resolver;
    websocket::stream<Next> _ws;
    beast::flat_buffer _buffer;
    std::string _frame;
    WsAddress _address;
    std::string _host_header;
    bool _open = false;
    bool _reading = false;
    bool _writing = false;
    bool _closing = false;
};

} // namespace

struct WebSocketClient::Impl {
    // The hint 1 tells Asio that a single thread runs this context. Being declared first it is
    // destroyed last, along with any handlers still queued in it.
    asio::io_context ioc { 1 };
    ClientState st;
    std::string ca_file;
    std::shared_ptr<SessionBase> session;

    void drop_session() {
        if (session) {
            session->abort();
            session.reset();
        }
    }

    // Detaches the session before st is destroyed, since queued handlers may keep the session
    // itself alive a little longer.
    ~Impl() { drop_session(); }
};

WebSocketClient::WebSocketClient()
    : _impl(std::make_unique<Impl>()) {}

WebSocketClient::~WebSocketClient() = default;

int WebSocketClient::connect_to_url(std::string_view url) {
    Impl& m = *_impl;
    // A connection still in its closing handshake counts as busy too. This and the address and TLS
    // checks come before any state is changed, so a refused call leaves unread frames and the last
    // close result as they were.
    if (m.st.state != State::Closed) return NET_ERR_BUSY;
    std::optional<WsAddress> address = parse_ws_address(url);
    if (!address) return NET_ERR_BAD_ADDRESS;

    std::shared_ptr<ssl::context> tls;
    if (address->secure) {
        tls = std::make_shared<ssl::context>(ssl::context::tls_client);
        beast::error_code ec;
        // Servers that offer nothing newer than TLS 1.1 fail the handshake.
        SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION);
        tls->set_default_verify_paths(ec);
        if (!m.ca_file.empty()) {
            tls->load_verify_file(m.ca_file, ec);
            if (ec) return NET_ERR_TLS;
        }
        tls->set_verify_mode(ssl::verify_peer);
    }

    m.drop_session();
    // Handlers of an earlier connection may still sit in the queue; they find their session
    // detached and do nothing.
    m.st.inbound.clear();
    m.st.inbound_bytes = 0;
    m.st.outbound.clear();
    m.st.outbound_bytes = 0;
    m.st.outbound_in_flight = 0;
    m.st.close_code = -1;
    m.st.close_reason.clear();
    m.st.last_error.clear();
    m.st.close_pending = false;
    // Copied for the life of the connection, so a later change to _next_limits takes effect with
    // the next connect.
    m.st.limits = _next_limits;
    m.st.state = State::Connecting;

    if (address->secure) {
        m.session = std::make_shared<Session<true>>(&m.st, m.ioc, std::move(tls));
    } else {
        m.session = std::make_shared<Session<false>>(&m.st, m.ioc, nullptr);
    }
    // Only begins the name lookup; whether the connection succeeds shows in the state after later
    // polls.
    m.session->start(*address);
    return NET_OK;
}

void WebSocketClient::poll() {
    Impl& m = *_impl;
    // An io_context that has run out of work stays stopped, and poll() on it would return at once
    // without this restart.
    m.ioc.restart();
    m.ioc.poll();
    // What was written meanwhile leaves together, and what that completes at once runs now.
    if (m.session) {
        m.session->flush();
        m.ioc.restart();
        m.ioc.poll();
    }
    // The session has ended and detached itself, so its reference can go; handlers still queued
    // hold their own.
    if (m.st.state == State::Closed && m.session && !m.session->owner) m.session.reset();
}

WebSocketClient::State WebSocketClient::ready_state() const { return _impl->st.state; }

int WebSocketClient::available_packet_count() const { return static_cast<int>(_impl->st.inbound.size()); }

std::string WebSocketClient::get_packet() {
    Impl& m = *_impl;
    // An empty string also stands for an empty frame; available_packet_count() tells the two
    // apart.
    if (m.st.inbound.empty()) return {};
    std::string packet = std::move(m.st.inbound.front());
    m.st.inbound.pop_front();
    m.st.inbound_bytes -= packet.size();
    // Reading may have paused because the queue was full; kick_read() checks for itself whether a
    // read is allowed and needed.
    if (m.session) m.session->kick_read();
    return packet;
}

int WebSocketClient::send_text(std::string_view text) {
    Impl& m = *_impl;
    ClientState& st = m.st;
    if (st.state != State::Open || !m.session) return NET_ERR_NOT_OPEN;
    // Too large can never fit, while buffer full may pass later. With a limit of 1000 bytes and
    // 900 pending, 1200 bytes are too large, 200 find the buffer full and 100 are accepted.
    if (text.size() > static_cast<size_t>(st.limits.outbound)) return NET_ERR_TOO_LARGE;
    if (st.outbound_bytes + text.size() > static_cast<size_t>(st.limits.outbound)) return NET_ERR_BUFFER_FULL;
    // The frame being written counts as well: with a limit of 4, three waiting and one in flight
    // refuse the next.
    if (static_cast<int>(st.outbound.size()) + st.outbound_in_flight >= st.limits.queued)
        return NET_ERR_QUEUE_FULL;
    st.outbound.emplace_back(text);
    st.outbound_bytes += text.size();
    m.session->kick_write();
    m.session->flush(); // leaves now; the frames sent until that write is done go together
    return NET_OK;
}

void WebSocketClient::close(int code, std::string_view reason) {
    Impl& m = *_impl;
    ClientState& st = m.st;
    switch (st.state) {
    case State::Closed:
    case State::Closing:
        return;
    case State::Connecting:
        // No close handshake is possible yet, so the attempt is simply dropped; once detached, it
        // cannot overwrite the result set below.
        m.drop_session();
        st.state = State::Closed;
        st.close_code = -1;
        st.close_reason.clear();
        st.last_error = "closed while connecting";
        return;
    case State::Open:
        break;
    }
    // Statuses a close frame may carry; anything else becomes a normal close.
    bool valid =
        (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
    // 1005 and 1006 are reserved and may not be sent, so they turn into 1000, while an application
    // code such as 4000 is kept.
    st.pending_close = websocket::close_reason(static_cast<uint16_t>(valid ? code : 1000));
    st.pending_close.reason = cut_close_reason(reason);
    st.close_pending = true;
    st.state = State::Closing;
    // If a frame is still being written this does nothing yet; on_write() comes back to the queue
    // and then to the close. The session exists here because the state was Open.
    m.session->kick_write();
    m.session->flush();
}

int WebSocketClient::close_code() const { return _impl->st.close_code; }

std::string WebSocketClient::close_reason() const { return _impl->st.close_reason; }

std::string WebSocketClient::last_error() const { return _impl->st.last_error; }

// Read when the next secure connection is set up; a connection already running keeps its context.
void WebSocketClient::set_ca_file(std::string path) { _impl->ca_file = std::move(path); }

// Includes the frame being written, so it reaches 0 only when everything accepted has been written
// or the connection has ended.
int WebSocketClient::outbound_buffered_amount() const { return static_cast<int>(_impl->st.outbound_bytes); }

} // namespace engine
