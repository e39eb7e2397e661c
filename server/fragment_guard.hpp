#pragma once
// The TCP layer under a server's WebSocket stream. It watches the frame headers the client
// sends and fails the read when one message comes in more fragments than allowed (the
// WebSocket layer itself bounds a message's bytes, not its frames, and skips empty
// continuation frames without telling, so a message could otherwise go on for ever).
//
// Once the connection writes its frames itself (gathered, one write for all that wait), the
// frames the WebSocket layer still writes on its own (pongs, pings, the close) must take their
// place in the same queue, or the two writers' bytes could interleave: capture_writes() hands
// each such frame, whole, to the connection and tells the WebSocket layer it went, and
// before_teardown() lets the connection send what waits before the socket is shut.

#include <boost/asio/associated_allocator.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace server {

// Follows the frame headers in a client's byte stream (RFC 6455 framing).
class FragmentCounter {
public:
    void set_limit(int max_fragments) { _max = max_fragments < 1 ? 1 : max_fragments; }
    // Takes the next bytes from the client; false once a message has too many fragments.
    bool feed(const unsigned char* data, size_t size);
    bool exceeded() const { return _exceeded; }

private:
    void on_header();
    unsigned char _header[14] {};
    size_t _have { 0 };
    size_t _need { 2 };
    uint64_t _payload_left { 0 };
    int _fragments { 0 };
    int _max { 1024 };
    bool _exceeded { false };
};

class FragmentGuard {
public:
    using next_layer_type = boost::beast::tcp_stream;
    using executor_type = next_layer_type::executor_type;

    explicit FragmentGuard(boost::asio::ip::tcp::socket&& socket)
        : _next(std::move(socket)) {}

    next_layer_type& next_layer() { return _next; }
    const next_layer_type& next_layer() const { return _next; }
    executor_type get_executor() noexcept { return _next.get_executor(); }

    void set_max_fragments(int n) { _counter.set_limit(n); }
    bool too_many_fragments() const { return _counter.exceeded(); }

    // From now on every write of the WebSocket layer goes to `sink` (one whole frame a call).
    void capture_writes(std::function<void(std::string)> sink) { _sink = std::move(sink); }
    // The teardown of the close handshake runs `go` when the connection lets it (all sent).
    void before_teardown(std::function<void(std::function<void()> go)> hook) {
        _before_teardown = std::move(hook);
    }
    const std::function<void(std::function<void()>)>& teardown_hook() const { return _before_teardown; }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        return boost::asio::async_initiate<Handler, void(boost::system::error_code, std::size_t)>(
            [this](auto&& h, const MutableBuffers& b) {
                using H = std::decay_t<decltype(h)>;
                _next.async_read_some(b, ReadOp<H, MutableBuffers> { this, b, std::forward<decltype(h)>(h) });
            },
            handler, buffers);
    }

    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
        if (!_sink) return _next.async_write_some(buffers, std::forward<Handler>(handler));
        return boost::asio::async_initiate<Handler, void(boost::system::error_code, std::size_t)>(
            [this](auto&& h, const ConstBuffers& b) {
                std::string bytes(boost::asio::buffer_size(b), '\0');
                boost::asio::buffer_copy(boost::asio::buffer(bytes), b);
                const size_t n = bytes.size();
                _sink(std::move(bytes));
                // Taken whole, and never completed inside the call that started it.
                auto ex = boost::asio::get_associated_executor(h, get_executor());
                boost::asio::post(ex, boost::beast::bind_front_handler(std::forward<decltype(h)>(h),
                                                                       boost::system::error_code {}, n));
            },
            handler, buffers);
    }

private:
    template <class Handler, class Buffers> struct ReadOp {
        FragmentGuard* self;
        Buffers buffers;
        Handler handler;

        using executor_type = boost::asio::associated_executor_t<Handler, FragmentGuard::executor_type>;
        executor_type get_executor() const noexcept {
            return boost::asio::get_associated_executor(handler, self->get_executor());
        }
        using allocator_type = boost::asio::associated_allocator_t<Handler>;
        allocator_type get_allocator() const noexcept {
            return boost::asio::get_associated_allocator(handler);
        }

        void operator()(boost::system::error_code ec, std::size_t n) {
            if (!ec && !self->observe(buffers, n)) ec = boost::asio::error::message_size;
            std::move(handler)(ec, n);
        }
    };

    template <class Buffers> bool observe(const Buffers& buffers, std::size_t n) {
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             n > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
            boost::asio::const_buffer b(*it);
            const size_t k = std::min(n, b.size());
            if (!_counter.feed(static_cast<const unsigned char*>(b.data()), k)) return false;
            n -= k;
        }
        return true;
    }

    next_layer_type _next;
    FragmentCounter _counter;
    std::function<void(std::string)> _sink;
    std::function<void(std::function<void()>)> _before_teardown;
};

// The WebSocket layer closes the connection through these.
void teardown(boost::beast::role_type role, FragmentGuard& stream, boost::system::error_code& ec);

template <class Handler>
void async_teardown(boost::beast::role_type role, FragmentGuard& stream, Handler&& handler) {
    if (!stream.teardown_hook())
        return boost::beast::async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
    auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    stream.teardown_hook()(
        [role, &stream, held] { boost::beast::async_teardown(role, stream.next_layer(), std::move(*held)); });
}

} // namespace server
