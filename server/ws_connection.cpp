#include "server/ws_connection.hpp"

#include "server/client_session.hpp"
#include "server/server_context.hpp"
#include "server/server_log.hpp"
#include "engine/core/record.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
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

// Frames nested deeper are dropped before anything copies or prints them: copying and printing
// records recurse once per level.
constexpr int MAX_JSON_DEPTH = 32;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr size_t MAX_FRAME_BYTES = 1024 * 1024;
constexpr size_t MAX_OUT_BYTES = 8 * 1024 * 1024;
constexpr size_t MAX_OUT_FRAMES = 4096;

// Outside text for a log line: short, and without control characters that could forge lines.
std::string printable(std::string_view text) {
    std::string out(text.substr(0, 128));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

class WsConnection : public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(tcp::socket socket, ServerContext& ctx, asio::thread_pool& workers)
        : _ws(std::move(socket))
        , _ctx(ctx)
        , _workers(workers) {
        ++_ctx.connections;
        beast::error_code ec;
        auto ep = beast::get_lowest_layer(_ws).socket().remote_endpoint(ec);
        _peer = ec ? std::string("?") : fmt::format("{}:{}", ep.address().to_string(), ep.port());
    }

    ~WsConnection() {
        if (_live_id) _ctx.live.remove(_live_id);
        --_ctx.connections;
    }

    void start() {
        asio::dispatch(_ws.get_executor(), [self = shared_from_this()] { self->read_request(); });
    }

private:
    void read_request() {
        beast::get_lowest_layer(_ws).expires_after(std::chrono::seconds(30));
        _parser.emplace();
        _parser->header_limit(16 * 1024);
        _parser->body_limit(16 * 1024);
        http::async_read(beast::get_lowest_layer(_ws), _buffer, *_parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->on_request(ec); });
    }

    void on_request(beast::error_code ec) {
        if (ec) return; // a probe or a dropped connection: nothing to tell anyone
        auto req = _parser->release();
        std::string_view target(req.target().data(), req.target().size());
        std::string_view path = target.substr(0, target.find('?'));
        if (path != "/ws" || !websocket::is_upgrade(req)) {
            slog::print(
                fmt::format("[server] refused HTTP request for '{}' from {}", printable(path), _peer));
            return refuse(req, path != "/ws" ? http::status::not_found : http::status::bad_request);
        }
        beast::get_lowest_layer(_ws).expires_never();
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.idle_timeout = std::chrono::seconds(120);
        timeouts.keep_alive_pings = true;
        _ws.set_option(timeouts);
        _ws.read_message_max(MAX_FRAME_BYTES);
        _ws.auto_fragment(false);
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
            });
    }

    void on_accept(beast::error_code ec) {
        if (ec) {
            slog::print(fmt::format("[server] WebSocket handshake with {} failed: {}", _peer, ec.message()));
            return;
        }
        std::weak_ptr<WsConnection> weak = weak_from_this();
        SessionOutput out;
        out.send_text = [weak](std::string text) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(),
                           [self, text = std::move(text)]() mutable { self->queue_write(std::move(text)); });
        };
        out.close = [weak](uint16_t code, std::string reason) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(), [self, code, reason = std::move(reason)]() mutable {
                    self->request_close(code, std::move(reason));
                });
        };
        _session = std::make_shared<ClientSession>(_ctx, _workers, std::move(out), _peer);
        _live_id = _ctx.live.add([weak](uint16_t code, const char* reason) {
            if (auto self = weak.lock())
                asio::post(self->_ws.get_executor(), [self, code, reason = std::string(reason)]() mutable {
                    self->request_close(code, std::move(reason));
                });
        });
        slog::print(fmt::format("[server] client connected from {}", _peer));
        _buffer.clear();
        read_frame();
    }

    void read_frame() {
        _ws.async_read(
            _buffer, [self = shared_from_this()](beast::error_code ec, size_t n) { self->on_frame(ec, n); });
    }

    void on_frame(beast::error_code ec, size_t bytes) {
        if (ec) return finish(ec);
        // Text or binary, the frame is read as UTF-8 text.
        std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        if (engine::json_depth(text, MAX_JSON_DEPTH) > MAX_JSON_DEPTH) {
            slog::warn(fmt::format("[server] dropped a frame from {} nested deeper than {} levels ({} bytes)",
                                   _peer, MAX_JSON_DEPTH, bytes));
            return read_frame();
        }
        auto msg = engine::parse_record(text);
        if (!msg || !msg->is_object()) {
            // The content is not logged: it may be a broken login carrying a password.
            slog::warn(fmt::format("[server] dropped a frame from {} that is not a JSON object ({} bytes)",
                                   _peer, bytes));
        } else if (!_closing && !_session->deliver(std::move(*msg))) {
            slog::warn(fmt::format("[server] {} sent too many messages at once; closing", _peer));
            request_close(static_cast<uint16_t>(websocket::close_code::policy_error), "too many messages");
        }
        read_frame();
    }

    void finish(beast::error_code ec) {
        if (ec == websocket::error::message_too_big)
            slog::warn(fmt::format("[server] {} sent a frame over 1 MiB; connection closed (1009)", _peer));
        else if (ec != websocket::error::closed && ec != asio::error::operation_aborted)
            slog::print(fmt::format("[server] connection from {} ended: {}", _peer, ec.message()));
        else
            slog::print(fmt::format("[server] client {} disconnected", _peer));
        if (_session) _session->disconnected();
        _session.reset();
    }

    void queue_write(std::string text) {
        if (_closing || _close_code || !_session) return;
        _out_bytes += text.size();
        _out.push_back(std::move(text));
        if (_out.size() > MAX_OUT_FRAMES || _out_bytes > MAX_OUT_BYTES) {
            // A client that does not read must not grow the server's memory.
            slog::warn(fmt::format("[server] {} is not reading its messages; closing", _peer));
            // The frame being written must outlive its write; the rest can go.
            if (_writing)
                _out.erase(_out.begin() + 1, _out.end());
            else
                _out.clear();
            _out_bytes = _out.empty() ? 0 : _out.front().size();
            request_close(static_cast<uint16_t>(websocket::close_code::policy_error), "too slow");
            return;
        }
        if (!_writing) write_next();
    }

    void write_next() {
        if (_out.empty()) {
            _writing = false;
            if (_close_code) send_close();
            return;
        }
        _writing = true;
        _ws.text(true);
        _ws.async_write(asio::buffer(_out.front()),
                        [self = shared_from_this()](beast::error_code ec, size_t) {
                            self->_out_bytes -= std::min(self->_out_bytes, self->_out.front().size());
                            self->_out.pop_front();
                            if (ec) {
                                self->_out.clear();
                                self->_writing = false;
                                return;
                            }
                            self->write_next();
                        });
    }

    // Closes once the queued messages have gone out (a kick's reason arrives before the close).
    void request_close(uint16_t code, std::string reason) {
        if (_close_code) return;
        _close_code = code;
        _close_reason = std::move(reason);
        if (!_writing) send_close();
    }

    void send_close() {
        if (_closing) return;
        _closing = true;
        websocket::close_reason cr(static_cast<websocket::close_code>(*_close_code));
        cr.reason = _close_reason;
        _ws.async_close(cr, [self = shared_from_this()](beast::error_code) {});
    }

    websocket::stream<beast::tcp_stream> _ws;
    ServerContext& _ctx;
    asio::thread_pool& _workers;
    std::string _peer;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::shared_ptr<ClientSession> _session;
    std::deque<std::string> _out;
    size_t _out_bytes { 0 };
    bool _writing { false };
    bool _closing { false };
    std::optional<uint16_t> _close_code;
    std::string _close_reason;
    uint64_t _live_id { 0 };
};

} // namespace

void start_ws_connection(tcp::socket socket, ServerContext& ctx, asio::thread_pool& workers) {
    std::make_shared<WsConnection>(std::move(socket), ctx, workers)->start();
}

} // namespace server
