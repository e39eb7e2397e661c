/*
 * Drives a Boost.Beast WebSocket from the test's own thread and makes its asynchronous operations
 * look blocking. There is no background thread: the network moves only while a call sits in
 * run_until, which runs the io_context until a condition holds or a deadline passes. After
 * connect, a chain of reads fills an inbox that recv and recv_type empty, and because writes and
 * waits run the same context, messages may also arrive during a send. Local address, receive
 * buffer and a wish not to read at all have to be set before connect.
 */
#include "ws_test_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <functional>

namespace testkit {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

} // namespace

// Splits the text after the scheme at the first slash, then the part before it at its last colon.
// For host:9000/ws the slash is at 9 and the colon at 4, giving host, 9000 and /ws. Without a
// slash the target is "/"; without a colon there is no result, as no default port is assumed.
std::optional<WsUrl> parse_ws_url(const std::string& url) {
    constexpr std::string_view SCHEME = "ws://";
    if (url.rfind(SCHEME, 0) != 0) return std::nullopt;
    std::string rest = url.substr(SCHEME.size());
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    WsUrl u;
    u.target = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t colon = authority.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    u.host = authority.substr(0, colon);
    u.port = authority.substr(colon + 1);
    // An IPv6 host is written in brackets because it holds colons itself. The resolver wants it
    // bare, so the first and last characters go.
    if (u.host.size() > 2 && u.host.front() == '[') u.host = u.host.substr(1, u.host.size() - 2);
    return u;
}

// The state shared by the calls and the completion handlers. It needs no lock, since handlers run
// only inside run_until on the calling thread.
struct WsTestClient::Impl {
    // Declared before ws, which is built on it and so must be destroyed first.
    asio::io_context ioc;
    websocket::stream<beast::tcp_stream> ws { ioc };
    beast::flat_buffer buffer;
    std::deque<std::string> inbox;
    bool open { false };
    // True while a read is under way; once false, nothing more will reach the inbox.
    bool reading { false };
    bool read_wanted { true };
    std::string local_address;
    int receive_buffer { 0 };
    // Stays -1 unless the peer's close frame carried a code.
    int close_code { -1 };
    std::string error;

    // Runs the network until done() holds or the deadline passes.
    template <typename Done> bool run_until(Done done, Clock::time_point deadline) {
        // The condition is tested before the clock, so something already done counts as success
        // even when the deadline has passed.
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            // An io_context that ran out of work stays stopped, and would run no further handler
            // without this.
            ioc.restart();
            ioc.run_one_until(deadline);
        }
        return true;
    }

    // Each finished read starts the next one from its handler, so one read at most is outstanding.
    // The handler holds a bare pointer to this object.
    void read_loop() {
        reading = true;
        ws.async_read(buffer, [this](beast::error_code ec, size_t) {
            if (ec) {
                reading = false;
                open = false;
                if (ws.reason().code != websocket::close_code::none) close_code = ws.reason().code;
                // An earlier error is kept, so the end of the connection does not hide what went
                // wrong before it.
                if (error.empty()) error = ec.message();
                return;
            }
            inbox.push_back(beast::buffers_to_string(buffer.data()));
            // A read appends to the buffer; without this the next message would begin with the
            // text of the last one.
            buffer.consume(buffer.size());
            // Tested only after a message has come in, so stop_reading during a read still lets
            // that one message through.
            if (read_wanted)
                read_loop();
            else
                reading = false;
        });
    }

    bool write(std::string_view text, bool binary, std::chrono::milliseconds timeout) {
        return write_parts({ text }, binary, timeout);
    }

    // Each part one frame of the same message, the last one final.
    bool write_parts(const std::vector<std::string_view>& parts, bool binary,
                     std::chrono::milliseconds timeout) {
        if (!open) {
            error = "not open";
            return false;
        }
        bool done = false;
        beast::error_code result;
        ws.binary(binary);
        size_t next = 0;
        std::function<void()> write_next = [&] {
            // With three parts fin is false, false, true. With no parts it is true at once, and a
            // single empty frame is sent.
            const bool fin = next + 1 >= parts.size();
            std::string_view part = parts.empty() ? std::string_view() : parts[next];
            ws.async_write_some(fin, asio::buffer(part.data(), part.size()),
                                [&, fin](beast::error_code ec, size_t) {
                                    ++next;
                                    if (ec || fin) {
                                        result = ec;
                                        done = true;
                                    } else {
                                        write_next();
                                    }
                                });
        };
        write_next();
        if (!run_until([&] { return done; }, Clock::now() + timeout)) {
            error = "write timed out";
            // The write still refers to text; end the connection so it cannot outlive it.
            beast::get_lowest_layer(ws).close();
            // The handlers refer to done, next and write_next on this stack frame. Closing the
            // socket makes the pending write fail, and this run gives its handler the chance to
            // finish before they go.
            run_until([&] { return done; }, Clock::now() + 1s);
            open = false;
            return false;
        }
        if (result) error = result.message();
        return !result;
    }
};

WsTestClient::WsTestClient()
    : _impl(std::make_unique<Impl>()) {}

void WsTestClient::bind_to(std::string local_address) { _impl->local_address = std::move(local_address); }

void WsTestClient::set_receive_buffer(int bytes) { _impl->receive_buffer = bytes; }

void WsTestClient::stop_reading() { _impl->read_wanted = false; }

WsTestClient::~WsTestClient() {
    // Can take up to about 1.5 seconds with a silent peer: 500 ms for the closing handshake, then
    // up to 1 s after the socket is cut.
    if (_impl->open) close(500ms);
}

bool WsTestClient::connect(const std::string& url, std::chrono::milliseconds timeout) {
    auto u = parse_ws_url(url);
    if (!u) {
        _impl->error = "bad url";
        return false;
    }
    // One deadline covers name lookup, TCP connect and handshake together; it does not start
    // afresh for each.
    const auto deadline = Clock::now() + timeout;
    bool done = false;
    beast::error_code result;
    tcp::resolver resolver(_impl->ioc);
    tcp::resolver::results_type endpoints;
    resolver.async_resolve(u->host, u->port, [&](beast::error_code ec, tcp::resolver::results_type r) {
        result = ec;
        endpoints = std::move(r);
        done = true;
    });
    if (!_impl->run_until([&] { return done; }, deadline) || result) {
        _impl->error = result ? result.message() : "resolve timed out";
        return false;
    }
    done = false;
    auto& stream = beast::get_lowest_layer(_impl->ws);
    stream.expires_at(deadline);
    // Only the first address the lookup gives is tried.
    const tcp::endpoint target = *endpoints.begin();
    beast::error_code setup;
    // Opened by hand because binding and setting the buffer size need an open socket. The buffer
    // is set before connecting, as TCP settles its window scaling while the connection is made.
    stream.socket().open(target.protocol(), setup);
    if (!setup && !_impl->local_address.empty())
        stream.socket().bind(tcp::endpoint(asio::ip::make_address(_impl->local_address, setup), 0), setup);
    if (!setup && _impl->receive_buffer > 0)
        stream.socket().set_option(asio::socket_base::receive_buffer_size(_impl->receive_buffer), setup);
    if (setup) {
        _impl->error = "socket set-up: " + setup.message();
        return false;
    }
    stream.async_connect(target, [&](beast::error_code ec) {
        result = ec;
        done = true;
    });
    // The stream's own expiry ends the operation at the deadline. The extra second leaves time for
    // its handler to run and report that as an error.
    if (!_impl->run_until([&] { return done; }, deadline + 1s) || result) {
        _impl->error = result ? result.message() : "connect timed out";
        return false;
    }
    done = false;
    _impl->ws.async_handshake(u->host + ":" + u->port, u->target, [&](beast::error_code ec) {
        result = ec;
        done = true;
    });
    if (!_impl->run_until([&] { return done; }, deadline + 1s) || result) {
        _impl->error = result ? result.message() : "handshake timed out";
        return false;
    }
    stream.socket().set_option(tcp::no_delay(true), setup); // as the game client does
    // Lifts the connect deadline, which would otherwise cut off later reads and writes. The
    // WebSocket layer's own timeouts take over in the next line.
    beast::get_lowest_layer(_impl->ws).expires_never();
    _impl->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    // 64 MiB, that is 67108864 bytes. A larger message fails the read, which ends the read loop.
    _impl->ws.read_message_max(64 * 1024 * 1024);
    _impl->open = true;
    if (_impl->read_wanted) _impl->read_loop();
    return true;
}

bool WsTestClient::send(const engine::Record& msg, std::chrono::milliseconds timeout) {
    return _impl->write(engine::to_json(msg), false, timeout);
}

bool WsTestClient::send_text(std::string_view text, bool binary, std::chrono::milliseconds timeout) {
    return _impl->write(text, binary, timeout);
}

bool WsTestClient::send_fragments(const std::vector<std::string>& parts, std::chrono::milliseconds timeout) {
    return _impl->write_parts(std::vector<std::string_view>(parts.begin(), parts.end()), false, timeout);
}

std::optional<engine::Record> WsTestClient::recv(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Messages already queued are handed out even after the connection has ended. Text that
        // does not parse to an object is dropped, and the wait goes on under the same deadline.
        while (!_impl->inbox.empty()) {
            std::string text = std::move(_impl->inbox.front());
            _impl->inbox.pop_front();
            auto r = engine::parse_record(text);
            if (r && r->is_object()) return r;
        }
        if (!_impl->reading) return std::nullopt;
        if (!_impl->run_until([&] { return !_impl->inbox.empty() || !_impl->reading; }, deadline))
            return std::nullopt;
    }
}

std::optional<engine::Record> WsTestClient::recv_type(std::string_view type,
                                                      std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Passes on only the time that is left: with 5000 ms given and 1200 used, the next recv
        // gets 3800. Less than a millisecond rounds to 0, which still takes a queued message.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) return std::nullopt;
        auto r = recv(left);
        if (!r) return std::nullopt;
        if (engine::rec::s(*r, "type") == type) return r;
        // Messages of other types are kept in order of arrival. Neither recv nor a later recv_type
        // looks in _skipped, so a message passed over here is not returned by them.
        _skipped.push_back(std::move(*r));
    }
}

bool WsTestClient::wait_closed(std::chrono::milliseconds timeout) {
    return _impl->run_until([&] { return !_impl->reading; }, Clock::now() + timeout);
}

void WsTestClient::close(std::chrono::milliseconds timeout) {
    if (!_impl->open) return;
    bool done = false;
    _impl->ws.async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
    const auto deadline = Clock::now() + timeout;
    // Waits for the read loop as well as the close, since the outstanding read also has a handler
    // that must run.
    _impl->run_until([&] { return done && !_impl->reading; }, deadline);
    if (!done || _impl->reading) {
        beast::get_lowest_layer(_impl->ws).close();
        _impl->run_until([&] { return done && !_impl->reading; }, Clock::now() + 1s);
    }
    _impl->open = false;
}

bool WsTestClient::is_open() const { return _impl->open; }

int WsTestClient::close_code() const { return _impl->close_code; }

std::string WsTestClient::last_error() const { return _impl->error; }

} // namespace testkit
