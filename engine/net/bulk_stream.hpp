#pragma once
// BulkStream: the layer under the WebSocket stream that meets the socket in bulk. Reads take
// what the socket holds (up to READ_CHUNK) in one call and hand it out from memory, so that a
// burst of small frames costs a few system calls instead of one or two a frame (the WebSocket
// stream asks for at most a frame's worth at a time). Writes gather: what is written during a
// poll leaves in one write when the owner calls flush() at the poll's end (and what is written
// while a write is on its way, with the next). engine/net only.

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::net_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

template <class Next> class BulkStream {
public:
    static constexpr size_t READ_CHUNK = 256 * 1024;
    // Written and not yet on the socket; past this a writer waits for the socket.
    static constexpr size_t WRITE_BACKLOG = 1024 * 1024;

    using executor_type = typename Next::executor_type;
    using next_layer_type = Next;

    template <class... A>
    explicit BulkStream(A&&... args)
        : _next(std::forward<A>(args)...) {}

    executor_type get_executor() noexcept { return _next.get_executor(); }
    Next& next_layer() { return _next; }
    const Next& next_layer() const { return _next; }

    template <class Buffers, class Handler> auto async_read_some(const Buffers& buffers, Handler&& handler) {
        return asio::async_initiate<Handler, void(beast::error_code, size_t)>(
            [this](auto&& h, const Buffers& b) { start_read(b, std::forward<decltype(h)>(h)); }, handler,
            buffers);
    }

    template <class Buffers, class Handler> auto async_write_some(const Buffers& buffers, Handler&& handler) {
        return asio::async_initiate<Handler, void(beast::error_code, size_t)>(
            [this](auto&& h, const Buffers& b) { start_write(b, std::forward<decltype(h)>(h)); }, handler,
            buffers);
    }

    // Sends what was written since the last flush (the owner calls it at the end of each poll).
    void flush() {
        if (!_flush_wanted) return;
        _flush_wanted = false;
        write_out();
    }

    // The WebSocket stream ends a connection through these; what was written leaves first.
    friend void teardown(beast::role_type role, BulkStream& s, beast::error_code& ec) {
        using beast::websocket::teardown;
        teardown(role, s._next, ec);
    }
    template <class Handler>
    friend void async_teardown(beast::role_type role, BulkStream& s, Handler&& handler) {
        auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
        s.after_flush([&s, role, held] {
            using beast::websocket::async_teardown;
            async_teardown(role, s._next, std::move(*held));
        });
    }

private:
    template <class Buffers, class Handler> void start_read(const Buffers& b, Handler&& h) {
        if (_in.size() > 0 || asio::buffer_size(b) == 0) {
            const size_t n = asio::buffer_copy(b, _in.data());
            _in.consume(n);
            asio::post(get_executor(),
                       beast::bind_front_handler(std::forward<Handler>(h), beast::error_code {}, n));
            return;
        }
        _next.async_read_some(_in.prepare(READ_CHUNK), [this, b, h = std::forward<Handler>(h)](
                                                           beast::error_code ec, size_t got) mutable {
            // The handler holds the stream alive (the WebSocket operation
            // owns it), so this is still here.
            _in.commit(got);
            const size_t n = asio::buffer_copy(b, _in.data());
            _in.consume(n);
            std::move(h)(n > 0 ? beast::error_code {} : ec, n);
        });
    }

    template <class Buffers, class Handler> void start_write(const Buffers& b, Handler&& h) {
        if (_failed) {
            asio::post(get_executor(),
                       beast::bind_front_handler(std::forward<Handler>(h), _failed, size_t(0)));
            return;
        }
        const size_t n = asio::buffer_size(b);
        asio::buffer_copy(_out.prepare(n), b);
        _out.commit(n);
        if (_out.size() + _sending.size() <= WRITE_BACKLOG) {
            // The writer goes on first (its next frame joins this one), then the socket write.
            asio::post(get_executor(),
                       beast::bind_front_handler(std::forward<Handler>(h), beast::error_code {}, n));
            flush_soon();
            return;
        }
        flush_soon();
        // Too much waiting for the socket: this writer goes on once it has taken some.
        auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(h));
        _waiting.push_back([this, held, n](beast::error_code ec) {
            asio::post(get_executor(), beast::bind_front_handler(std::move(*held), ec, ec ? size_t(0) : n));
        });
    }

    // Writes wait for the owner's flush, so that frames written together go in one system call.
    void flush_soon() { _flush_wanted = true; }

    void write_out() {
        if (_writing || _out.size() == 0) {
            if (!_writing) run_after_flush();
            return;
        }
        _writing = true;
        std::swap(_out, _sending);
        asio::async_write(_next, _sending.data(),
                          [this, alive = std::weak_ptr<char>(_life)](beast::error_code ec, size_t n) {
                              if (alive.expired()) return;
                              _writing = false;
                              _sending.consume(n);
                              if (ec) _failed = ec;
                              auto waiting = std::move(_waiting);
                              _waiting.clear();
                              for (auto& w : waiting)
                                  w(ec);
                              // What came meanwhile waits for the owner's flush, with what is
                              // still to come in this poll; a teardown waiting goes on now.
                              if (!ec && _out.size() > 0 && _after_flush.empty())
                                  _flush_wanted = true;
                              else if (!ec && _out.size() > 0)
                                  write_out();
                              else
                                  run_after_flush();
                          });
    }

    void after_flush(std::function<void()> fn) {
        _after_flush.push_back(std::move(fn));
        _flush_wanted = false;
        write_out();
    }

    void run_after_flush() {
        auto fns = std::move(_after_flush);
        _after_flush.clear();
        for (auto& f : fns)
            f();
    }

    Next _next;
    beast::flat_buffer _in;
    beast::flat_buffer _out;     // written, waiting for the socket
    beast::flat_buffer _sending; // on its way
    bool _writing = false;
    bool _flush_wanted = false;
    beast::error_code _failed;
    std::vector<std::function<void(beast::error_code)>> _waiting;
    std::vector<std::function<void()>> _after_flush;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

} // namespace engine::net_detail
