/*
 * Plays many game clients at once against a running server and measures how it answers. Each
 * client is a small state machine on its own strand: it connects, logs in, picks its character,
 * then steps back and forth, chats and pings while reading what the server sends. One function
 * drives them from outside through a shared block of counts and flags: it waits until the clients
 * have entered or failed, opens and closes the walk, tells them to leave, joins the threads and
 * only then gathers their figures. Two helpers prepare a run by choosing quiet tiles on a map and
 * writing characters' positions into the database.
 */
#include "crowd.hpp"

#include "common/chunk_codec.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/record.hpp"
#include "server/world/world_content.hpp"
#include "ws_test_client.hpp"

#include <algorithm>
#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace testkit {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using engine::Record;
using namespace std::chrono_literals;

// entering() looks for this inside the message of an auth_error: with it the login is tried again,
// without it the member fails. It has to match the server's wording.
constexpr const char* BUSY = "Servidor ocupado";

// The whole number after `"key":` in a frame the server writes itself; fallback when absent.
int64_t field(std::string_view text, std::string_view key, int64_t fallback = 0) {
    // The opening quote is part of the needle, so asking for "x" passes over "max_x". The first
    // match wins, wherever it stands: for {"id":7,"x":12} the key "x" gives 12. There must be no
    // space after the colon, since from_chars skips none; when it finds no number it leaves v at
    // the fallback.
    std::string needle;
    needle.reserve(key.size() + 3);
    needle += '"';
    needle += key;
    needle += "\":";
    const size_t at = text.find(needle);
    if (at == std::string_view::npos) return fallback;
    const char* first = text.data() + at + needle.size();
    int64_t v = fallback;
    std::from_chars(first, text.data() + text.size(), v);
    return v;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// What the members share with the thread in run_crowd. The mutex guards entered, failed and
// walking, and `changed` wakes the wait for entry. A member adds to entered or to failed at most
// once, so their sum reaches the crowd's size when nobody is left undecided. The plan is held by
// reference and must outlive the run.
struct Shared {
    const CrowdPlan& plan;
    asio::io_context ioc;
    std::mutex mutex;
    std::condition_variable changed;
    int entered { 0 };
    int failed { 0 };
    Clock::time_point walk_start {};
    Clock::time_point walk_end {};
    bool walking { false };
    // Opens and closes the measured stretch for frames, bytes and pong times. It is read for each
    // message, so it is an atomic and not under the mutex; relaxed order is enough because no
    // other data is published through it.
    std::atomic<bool> counting { false };

    explicit Shared(const CrowdPlan& p)
        : plan(p) {}
};

// One client. Once the I/O threads run, its state is touched on its strand alone, so its fields
// need no lock even with several threads. Handlers hold a shared_ptr to it, which keeps it alive
// while an operation is pending; it must therefore be made with make_shared.
class Member : public std::enable_shared_from_this<Member> {
public:
    Member(Shared& shared, const CrowdMember& who, CrowdMemberResult& out, uint32_t seed)
        : _s(shared)
        , _who(who)
        , _out(out)
        , _strand(asio::make_strand(shared.ioc))
        , _ws(_strand)
        , _step_timer(_strand)
        , _chat_timer(_strand)
        , _ping_timer(_strand)
        , _rng(seed) {
        _out.id = who.character_id;
    }

    // Sets the timer on the caller's thread without a post to the strand, so it belongs before the
    // I/O threads start, as run_crowd does it.
    void start(Clock::duration after) {
        _step_timer.expires_after(after);
        _step_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->connect();
        });
    }

    // The walk begins (on any thread).
    void walk(Clock::time_point start) {
        // Each member gets a random phase within the interval, so the crowd's steps spread out
        // instead of landing together: with an interval of 200 the first step falls 0 to 199 ms
        // after start. An interval of 0 would give the distribution an upper bound of -1, which it
        // does not allow. Seeds are fixed by run_crowd, so the phases repeat from run to run.
        asio::post(_strand, [self = shared_from_this(), start] {
            if (!self->_in_world || self->_ended) return;
            std::uniform_int_distribution<int64_t> step_phase(0, self->_s.plan.step_every.count() - 1);
            std::uniform_int_distribution<int64_t> chat_phase(0, self->_s.plan.chat_every.count() - 1);
            self->_next_step = start + std::chrono::milliseconds(step_phase(self->_rng));
            self->schedule_step();
            self->_next_chat = start + std::chrono::milliseconds(chat_phase(self->_rng));
            self->schedule_chat();
        });
    }

    // Everyone leaves (on any thread).
    void leave() {
        // From here send() refuses new text, but what is already queued still goes out: when a
        // write is under way, write_next() closes the socket once the queue is empty.
        asio::post(_strand, [self = shared_from_this()] {
            self->_leaving = true;
            self->_step_timer.cancel();
            self->_chat_timer.cancel();
            self->_ping_timer.cancel();
            if (!self->_writing) self->close();
        });
    }

    // Plain references and counts with no lock: read them after the I/O threads have been joined.
    const std::vector<double>& ack_ms() const { return _ack_ms; }
    const std::vector<double>& pong_ms() const { return _pong_ms; }
    int64_t frames() const { return _frames; }
    int64_t bytes() const { return _bytes; }

private:
    // ---- Connecting and entering ----

    void connect() {
        auto& sock = beast::get_lowest_layer(_ws).socket();
        beast::error_code ec;
        sock.open(tcp::v4(), ec);
        // Port 0 lets the system pick a free port. An empty `from` skips the bind and leaves the
        // local address to the system as well.
        if (!ec && !_who.from.empty()) sock.bind(tcp::endpoint(asio::ip::make_address(_who.from, ec), 0), ec);
        if (ec) return fail("bind: " + ec.message());
        const std::optional<WsUrl> url = parse_ws_url(_s.plan.url);
        if (!url) return fail("address: " + _s.plan.url);
        _host = url->host + ":" + url->port;
        _target = url->target;
        // make_address takes a numeric address and resolves no names, so a URL with a host name
        // such as localhost ends in fail().
        tcp::endpoint to(asio::ip::make_address(url->host, ec),
                         static_cast<uint16_t>(std::strtoul(url->port.c_str(), nullptr, 10)));
        if (ec) return fail("address: " + ec.message());
        sock.async_connect(to, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->fail("connect: " + ec.message());
            beast::error_code ignored;
            // Without this, small frames could be held back to be sent together, and the delay
            // would show up in the ack and pong times.
            beast::get_lowest_layer(self->_ws).socket().set_option(tcp::no_delay(true), ignored);
            self->_ws.async_handshake(self->_host, self->_target, [self](beast::error_code ec) {
                if (ec) return self->fail("handshake: " + ec.message());
                // send() drops text until this is set, so it must come before the login. The ping
                // timer starts here too, before the character is in the world.
                self->_open = true;
                self->read();
                self->send_login();
                self->schedule_ping();
            });
        });
    }

    void send_login() {
        send(engine::to_json(
            Record { { "type", "auth_login" }, { "username", _who.user }, { "password", _who.password } }));
    }

    // Takes the position from world_x and world_y when world_x is above zero, otherwise from the
    // "pos" object. The tile found here stays the home of the walk. The result fields are filled
    // before the count goes up under the mutex, since that count may let run_crowd go on.
    void entered(const Record& we) {
        if (we.contains("world_x") && engine::rec::i(we, "world_x") > 0) {
            _out.at = { int(engine::rec::i(we, "world_x")), int(engine::rec::i(we, "world_y")) };
        } else {
            const Record pos = engine::rec::obj(we, "pos");
            _out.at = { int(engine::rec::i(pos, "x")), int(engine::rec::i(pos, "y")) };
        }
        _home_x = _out.at.first;
        _optimistic_x = _home_x;
        if (we.contains("players") && we["players"].is_array())
            for (const Record& p : we["players"])
                see(engine::rec::i(p, "id"), int(engine::rec::i(p, "x")), int(engine::rec::i(p, "y")));
        send(R"({"type":"client_ready"})");
        _in_world = true;
        _out.entered = true;
        std::lock_guard lock(_s.mutex);
        ++_s.entered;
        _s.changed.notify_all();
    }

    // Keeps the first reason given; later ones are dropped. A member that had not yet entered is
    // counted as failed, once, because _ended is set and checked here; this ends run_crowd's wait
    // early instead of at its time limit. One that fails after entering is not counted, as it is
    // already in `entered`.
    void fail(std::string why) {
        if (_out.failure.empty()) _out.failure = std::move(why);
        const bool was_entering = !_in_world && !_ended;
        _ended = true;
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
        _step_timer.cancel();
        _chat_timer.cancel();
        _ping_timer.cancel();
        if (was_entering) {
            std::lock_guard lock(_s.mutex);
            ++_s.failed;
            _s.changed.notify_all();
        }
    }

    // After the last write the socket goes (the reads are not the WebSocket layer's, so there
    // is no close handshake: the server sees the client leave).
    void close() {
        if (_ended || !_open) return;
        // Set before the socket closes, so the read that is cut off by it finds a member that has
        // ended and does not report a closed connection.
        _ended = true;
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    // ---- Sending ----

    void send(std::string text) {
        if (_ended || !_open || _leaving) return;
        // The stream allows one write at a time, so text sent during a write waits here. The
        // buffer being written is the front string itself: push_back on a deque leaves it in
        // place, and it is popped when the write completes.
        _out_queue.push_back(std::move(text));
        if (!_writing) write_next();
    }

    void write_next() {
        if (_out_queue.empty() || _ended) {
            _writing = false;
            // The queue has run dry after leave(): this is the point where a member that was still
            // writing gets closed.
            if (_leaving) close();
            return;
        }
        _writing = true;
        _ws.text(true);
        _ws.async_write(asio::buffer(_out_queue.front()),
                        [self = shared_from_this()](beast::error_code ec, size_t) {
                            self->_out_queue.pop_front();
                            if (ec) {
                                self->_writing = false;
                                return; // the read side tells why
                            }
                            self->write_next();
                        });
    }

    // ---- The walk ----

    void schedule_step() {
        // Due times are absolute and grow by the interval, so a late handler does not shift the
        // ones after it: due at 1000 ms and run at 1015, the next at an interval of 200 is still
        // due at 1200. The chain ends by not being set again once the walk is over.
        _step_timer.expires_at(_next_step);
        _step_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->_ended || self->_leaving) return;
            if (!self->walking_now()) return;
            self->step();
            self->_next_step += self->_s.plan.step_every;
            self->schedule_step();
        });
    }

    bool walking_now() {
        std::lock_guard lock(_s.mutex);
        return _s.walking;
    }

    void step() {
        // Back and forth between the home tile and the one east of it, by where the steps in
        // flight will have put the player.
        const bool east = _optimistic_x == _home_x;
        // A correction may leave the player off the two tiles, and then the step heads home: with
        // home at 40, x = 42 gives -1 and x = 39 gives +1. At 40 itself it goes east to 41, and
        // from there back.
        const int dx = east ? 1 : _optimistic_x > _home_x ? -1 : 1;
        const int64_t seq = ++_seq;
        // Recorded before sending, with the time, so that the ack can be matched by number and
        // timed.
        _in_flight.push_back({ seq, dx, Clock::now() });
        _optimistic_x += dx;
        ++_out.steps;
        send(fmt_move(dx > 0 ? "east" : "west", seq));
    }

    static std::string fmt_move(const char* dir, int64_t seq) {
        return std::string(R"({"type":"player_move","direction":")") + dir + R"(","seq":)" +
               std::to_string(seq) + "}";
    }

    void schedule_chat() {
        _chat_timer.expires_at(_next_chat);
        _chat_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->_ended || self->_leaving || !self->walking_now()) return;
            ++self->_out.chats_sent;
            self->send(
                engine::to_json(Record { { "type", "chat_message" },
                                         { "channel", "zone" },
                                         { "message", "linha " + std::to_string(self->_out.chats_sent) } }));
            self->_next_chat += self->_s.plan.chat_every;
            self->schedule_chat();
        });
    }

    void schedule_ping() {
        _ping_timer.expires_after(_s.plan.ping_every);
        _ping_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->_ended || self->_leaving) return;
            // A zero time means no ping is out. While one is unanswered no second is sent, so a
            // pong belongs to the time stored; the timer keeps running and tries again at the next
            // interval.
            if (self->_ping_sent == Clock::time_point {}) {
                self->_ping_sent = Clock::now();
                self->send(R"({"type":"ping","t":1})");
            }
            self->schedule_ping();
        });
    }

    // ---- Reading ----

    // The server's frames are read straight off the socket, many to a read, and taken apart
    // here: a crowd's client must cost far less than the server it measures. (The server
    // sends whole, unmasked frames.)
    void read() {
        // Keeps at least 16 KiB free behind the _rlen bytes already held; the first call makes the
        // buffer 64 KiB. Growing moves the bytes, which is allowed here because no read is
        // pending: the next one starts after take_frames() has returned.
        if (_rbuf.size() - _rlen < 16 * 1024) _rbuf.resize(std::max<size_t>(64 * 1024, _rbuf.size() * 2));
        beast::get_lowest_layer(_ws).socket().async_read_some(
            asio::buffer(_rbuf.data() + _rlen, _rbuf.size() - _rlen),
            asio::bind_executor(_strand, [self = shared_from_this()](beast::error_code ec, size_t n) {
                if (ec) return self->on_read_error(ec);
                self->_rlen += n;
                self->take_frames();
                if (!self->_ended) self->read();
            }));
    }

    // Handles each whole frame in the buffer and moves the unfinished rest to the front, where the
    // next read adds to it. Text and binary payloads go to on_message(), a close frame ends the
    // connection, and other opcodes are stepped over.
    void take_frames() {
        size_t at = 0;
        const auto* b = reinterpret_cast<const unsigned char*>(_rbuf.data());
        while (_rlen - at >= 2 && !_ended) {
            const unsigned opcode = b[at] & 0x0F;
            uint64_t length = b[at + 1] & 0x7F;
            size_t header = 2;
            // Lengths up to 125 stand in the second byte itself. 126 says that two more bytes hold
            // it, high byte first: 0x01 0x2C is 300. 127 says the same of eight bytes. If those
            // bytes have not arrived yet, the frame waits for the next read.
            if (length == 126) {
                if (_rlen - at < 4) break;
                length = uint64_t(b[at + 2]) << 8 | b[at + 3];
                header = 4;
            } else if (length == 127) {
                if (_rlen - at < 10) break;
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = length << 8 | b[at + 2 + size_t(i)];
                header = 10;
            }
            if (_rlen - at < header + length) {
                // A frame larger than the buffer could never be completed, so room is made for it
                // here. The resize leaves b and any view into the buffer pointing at old memory;
                // the loop breaks at once and the move below asks for data() again.
                if (_rbuf.size() < header + length) _rbuf.resize(header + length + 16 * 1024);
                break;
            }
            // A view into the read buffer, valid until the bytes are moved below. on_message()
            // must be done with it when it returns.
            const std::string_view payload(_rbuf.data() + at + header, size_t(length));
            if (opcode == 0x8) {
                // The code is the first two payload bytes, high byte first: 0x03 0xE8 is 1000. A
                // close frame without one is noted as -1.
                _out.close_code = length >= 2 ? int(b[at + header]) << 8 | b[at + header + 1] : -1;
                return on_read_error(websocket::error::closed);
            }
            if (opcode == 0x1 || opcode == 0x2) on_message(payload);
            at += header + size_t(length);
        }
        std::memmove(_rbuf.data(), _rbuf.data() + at, _rlen - at);
        _rlen -= at;
    }

    void on_read_error(beast::error_code ec) {
        _open = false;
        // An end the member brought about itself is no failure. `closed` is set only when the
        // connection ends on a member that was neither leaving nor ended.
        if (_leaving || _ended) {
            _ended = true;
            return;
        }
        _out.closed = true;
        fail("connection ended: " + ec.message() + " (close code " + std::to_string(_out.close_code) + ")");
    }

    void see(int64_t id, int x, int y) {
        // The member's own id and a missing id, read as 0, are kept out, so `seen` holds just the
        // others.
        if (id != _who.character_id && id != 0) _out.seen[id] = { x, y };
    }

    void on_message(std::string_view text) {
        if (_s.counting.load(std::memory_order_relaxed)) {
            ++_frames;
            _bytes += int64_t(text.size());
        }
        // The frames of a crowd, first and without a parse.
        if (starts_with(text, R"({"type":"player_moved",)")) {
            const int64_t id = field(text, "id");
            if (id != _who.character_id) ++_out.moves_heard;
            return see(id, int(field(text, "x")), int(field(text, "y")));
        }
        if (starts_with(text, R"({"type":"player_move_ack",)")) return on_ack(field(text, "seq", -1));
        if (starts_with(text, R"({"type":"monster_move",)")) return;
        if (starts_with(text, R"({"type":"pong")")) {
            if (_ping_sent != Clock::time_point {} && _s.counting.load(std::memory_order_relaxed))
                _pong_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - _ping_sent).count());
            _ping_sent = {};
            return;
        }
        auto parsed = engine::parse_record(text);
        if (!parsed || !parsed->is_object()) return;
        const Record& m = *parsed;
        const std::string type = engine::rec::s(m, "type");
        if (type == "player_spawn")
            return see(engine::rec::i(m, "id"), int(engine::rec::i(m, "x")), int(engine::rec::i(m, "y")));
        if (type == "player_despawn") {
            _out.seen.erase(engine::rec::i(m, "id"));
            return;
        }
        if (type == "chat_message") {
            const int64_t from = engine::rec::i(m, "sender_id");
            if (from != _who.character_id && engine::rec::s(m, "channel") == "zone") {
                ++_out.chats_heard;
                ++_out.lines_from[from];
            }
            return;
        }
        if (type == "player_correct") return on_correct(m);
        // The server's position replaces ours but answers no step, so those in flight stay queued
        // and are added on top: at 40 with one step east pending, the next step is planned from
        // 41.
        if (type == "player_pos_auth") {
            _out.at = { int(engine::rec::i(m, "x")), int(engine::rec::i(m, "y")) };
            _optimistic_x = _out.at.first + pending_dx();
            return;
        }
        // Once in the world, types not handled above are ignored; the login and entry replies
        // matter only before that.
        if (!_in_world) return entering(type, m);
    }

    void entering(const std::string& type, const Record& m) {
        if (type == "auth_error") {
            const std::string why = engine::rec::s(m, "message");
            if (why.find(BUSY) == std::string::npos) return fail("login: " + why);
            // Hashing is full: again in a while, as a player would.
            std::uniform_int_distribution<int> wait(100, 600);
            // The step timer is free for this: its first wait has already fired, and the walk sets
            // it again only after the member has entered.
            _step_timer.expires_after(std::chrono::milliseconds(wait(_rng)));
            _step_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (!ec && !self->_ended) self->send_login();
            });
            return;
        }
        // Selects once, even if the list is sent again.
        if (type == "char_list" && !_selected) {
            _selected = true;
            return send(
                engine::to_json(Record { { "type", "char_select" }, { "character_id", _who.character_id } }));
        }
        if (type == "world_enter") return entered(m);
        if (type == "error" || type == "kicked") return fail(type + ": " + engine::rec::s(m, "message"));
    }

    int pending_dx() const {
        int sum = 0;
        for (const auto& f : _in_flight)
            sum += f.dx;
        return sum;
    }

    // Steps older than the acked one leave the queue without being counted. With 5, 6 and 7 in
    // flight, an ack for 6 drops 5, moves the player by 6 and times it, and 7 stays. An ack for a
    // number not in the queue counts nothing. _optimistic_x is left alone, as step() has already
    // added the move.
    void on_ack(int64_t seq) {
        while (!_in_flight.empty() && _in_flight.front().seq < seq)
            _in_flight.pop_front(); // answered already (a correction covered it)
        if (_in_flight.empty() || _in_flight.front().seq != seq) return;
        const InFlight f = _in_flight.front();
        _in_flight.pop_front();
        ++_out.acks;
        _out.at.first += f.dx;
        _ack_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - f.sent).count());
    }

    // The correction settles the steps up to its number, and the later ones are laid over the
    // position it gives. With 5, 6 and 7 in flight and 7 going east, a correction for 6 at x = 40
    // leaves 7 and plans from 41. Without a "seq" the value is -1 and no step is dropped.
    void on_correct(const Record& m) {
        const int64_t seq = engine::rec::i(m, "seq", -1);
        ++_out.corrections;
        while (!_in_flight.empty() && _in_flight.front().seq <= seq)
            _in_flight.pop_front();
        _out.at = { int(engine::rec::i(m, "x")), int(engine::rec::i(m, "y")) };
        _optimistic_x = _out.at.first + pending_dx();
    }

    // A step sent and not yet answered. The queue is in order of seq, which the pops from the
    // front rely on.
    struct InFlight {
        int64_t seq;
        int dx;
        Clock::time_point sent;
    };

    Shared& _s;
    // This and _out refer to elements of the plan's and the result's vectors, so neither vector
    // may be resized while the member lives.
    const CrowdMember& _who;
    CrowdMemberResult& _out;
    asio::strand<asio::io_context::executor_type> _strand;
    websocket::stream<beast::tcp_stream> _ws;
    asio::steady_timer _step_timer;
    asio::steady_timer _chat_timer;
    asio::steady_timer _ping_timer;
    std::mt19937 _rng;
    std::vector<char> _rbuf;
    // Bytes of _rbuf that hold received data; the vector's size is its room, not its content.
    size_t _rlen { 0 };
    int64_t _frames { 0 };
    int64_t _bytes { 0 };
    std::deque<std::string> _out_queue;
    std::deque<InFlight> _in_flight;
    std::vector<double> _ack_ms;
    std::vector<double> _pong_ms;
    Clock::time_point _ping_sent {};
    std::string _host; // host:port, as the handshake names it
    std::string _target;
    Clock::time_point _next_step {};
    Clock::time_point _next_chat {};
    int64_t _seq { 0 };
    int _home_x { 0 };
    // Where the player will stand once the steps in flight are accepted; _out.at holds what the
    // server has confirmed.
    int _optimistic_x { 0 };
    bool _open { false };
    bool _writing { false };
    bool _selected { false };
    bool _in_world { false };
    bool _leaving { false };
    bool _ended { false };
};

const server::world::WorldContent& content() {
    // Loaded at the first call and kept until the program ends, so pointers into it stay valid.
    static auto c = server::world::WorldContent::load(VANDOR_SOURCE_DIR);
    return *c;
}

} // namespace

namespace {

template <class T> T sum_over(const std::vector<CrowdMemberResult>& members, T CrowdMemberResult::*field) {
    T n {};
    for (const auto& m : members)
        n += m.*field;
    return n;
}

} // namespace

int64_t CrowdResult::steps() const { return sum_over(members, &CrowdMemberResult::steps); }
int64_t CrowdResult::acks() const { return sum_over(members, &CrowdMemberResult::acks); }
int64_t CrowdResult::corrections() const { return sum_over(members, &CrowdMemberResult::corrections); }

int CrowdResult::closed() const {
    return int(std::count_if(members.begin(), members.end(), [](const auto& m) { return m.closed; }));
}

double CrowdResult::percentile_ms(double p) const { return percentile_of(ack_ms, p); }

// p is a fraction, not a percentage: 0.95 of 200 values picks index 190 in sorted order, and p = 1
// is held to the last index, 199. The vector is taken by value because nth_element reorders it. No
// values give 0.
double CrowdResult::percentile_of(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(k), v.end());
    return v[k];
}

CrowdResult run_crowd(const CrowdPlan& plan) {
    CrowdResult result;
    // Sized in full before the members are made, since each keeps a reference to its element.
    result.members.resize(plan.members.size());
    Shared shared(plan);
    std::vector<std::shared_ptr<Member>> members;
    for (size_t i = 0; i < plan.members.size(); ++i)
        members.push_back(
            std::make_shared<Member>(shared, plan.members[i], result.members[i], uint32_t(i + 1)));
    // Members come in over a short while, not all in the same instant.
    for (size_t i = 0; i < members.size(); ++i)
        members[i]->start(std::chrono::milliseconds(int64_t(i) * 2));
    // Keeps run() from returning in the threads when there happens to be nothing pending.
    auto work = asio::make_work_guard(shared.ioc);
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, plan.threads); ++t)
        threads.emplace_back([&] { shared.ioc.run(); });

    {
        std::unique_lock lock(shared.mutex);
        // Ends when each member has entered or failed, or when the time is up. One failure is
        // enough to skip the walk, but the leaving and joining below still happen.
        shared.changed.wait_for(lock, plan.enter_within,
                                [&] { return shared.entered + shared.failed >= int(members.size()); });
        result.all_entered = shared.entered == int(members.size());
    }
    if (result.all_entered) {
        const auto start = Clock::now() + std::chrono::milliseconds(100);
        {
            std::lock_guard lock(shared.mutex);
            // Set before the walks are posted: a step that found it false would end its member's
            // chain for good.
            shared.walking = true;
        }
        for (auto& m : members)
            m->walk(start);
        std::this_thread::sleep_until(start);
        // Counting starts with the walk itself, so the traffic of entering stays out of the frame
        // and byte totals.
        shared.counting = true;
        if (plan.on_walk) plan.on_walk(true);
        const auto until = start + plan.walk_for;
        // Sleeps at most 20 ms at a time so that a stop request is noticed soon. The walk may thus
        // end early, which is why its length is measured below and not taken from the plan.
        while (Clock::now() < until && !(plan.stop && *plan.stop))
            std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), 20ms));
        {
            std::lock_guard lock(shared.mutex);
            shared.walking = false;
        }
        shared.counting = false;
        result.walk_seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (plan.on_walk) plan.on_walk(false);
        // Answers to the last steps still arrive in this time. Ack times do not depend on
        // `counting`, so they are kept; pongs and frame totals are not.
        std::this_thread::sleep_for(plan.settle);
    }
    for (auto& m : members)
        m->leave();
    // Gives the posted leaves time to send what is queued and close their sockets; stop() then
    // abandons whatever is still pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    work.reset();
    shared.ioc.stop();
    for (auto& t : threads)
        t.join();
    // The threads are joined, so the members' figures can be read without a lock.
    for (auto& m : members) {
        result.ack_ms.insert(result.ack_ms.end(), m->ack_ms().begin(), m->ack_ms().end());
        result.pong_ms.insert(result.pong_ms.end(), m->pong_ms().begin(), m->pong_ms().end());
        result.frames += m->frames();
        result.bytes += m->bytes();
    }
    return result;
}

// Looks for pairs of free tiles, a spot and the one east of it, because the walk goes between the
// two. The map may be a world floor or a fixed map; an unknown one gives an empty list, and so
// does a map with no fitting spot.
std::vector<std::pair<int, int>> crowd_spots(const std::string& map_id, size_t n, int spacing) {
    const auto& c = content();
    const vandor::TileGrid* grid = nullptr;
    std::vector<const vandor::MapObject*> objects;
    if (auto f = vandor::world_floor_of(map_id)) {
        if (auto it = c.floors.find(*f); it != c.floors.end()) grid = &it->second.grid;
        objects = c.world.objects_on_floor(*f);
    } else if (auto it = c.maps.find(map_id); it != c.maps.end()) {
        grid = &it->second.grid;
        for (const auto& o : it->second.config.objects)
            objects.push_back(&o);
    }
    std::vector<std::pair<int, int>> out;
    if (!grid || n == 0) return out;
    auto free_tile = [&](int x, int y) {
        if (!grid->contains(x, y)) return false;
        const int id = grid->at(x, y);
        // Stairs and teleports are passable but would take the walker elsewhere, so they are ruled
        // out along with walls.
        if (!vandor::is_passable_id(id) || vandor::is_stair_id(id) || vandor::is_teleport_id(id))
            return false;
        for (const auto* o : objects)
            if (o->x && o->y && *o->x == x && *o->y == y) return false;
        return true;
    };
    // Monsters would join in: nothing within 20 tiles of one of their areas.
    auto quiet = [&](int x, int y) {
        // For an area at x = 50 one tile wide, x from 30 to 70 is too near. A spot is refused only
        // if it is too near on both axes.
        for (const auto& a : c.monster_areas)
            if (a.map_id == map_id && x + 20 >= a.x && x - 20 < a.x + a.w && y + 20 >= a.y &&
                y - 20 < a.y + a.h)
                return false;
        return true;
    };
    std::vector<std::pair<int, int>> all;
    for (int y = 1; y < grid->h - 1; y += std::max(1, spacing))
        for (int x = 1; x < grid->w - 2; x += std::max(1, spacing))
            if (free_tile(x, y) && free_tile(x + 1, y) && quiet(x, y)) all.push_back({ x, y });
    if (all.empty()) return out;
    // Spread: every k-th spot, then round again.
    const size_t stride = std::max<size_t>(1, all.size() / n);
    for (size_t round = 0; out.size() < n; ++round)
        for (size_t i = round % stride; i < all.size() && out.size() < n; i += stride)
            out.push_back(all[i]);
    return out;
}

// Writes the positions in one transaction, so either all of them are stored or none: after a
// failed step there is no COMMIT, and closing the connection rolls the open transaction back. An
// id without a row changes nothing and still counts as success.
bool place_characters(const std::string& db_path, const std::string& map_id,
                      const std::vector<std::pair<int64_t, std::pair<int, int>>>& where) {
    sqlite3* db = nullptr;
    if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) return false;
    // Waits up to five seconds for a lock held by another connection before giving up.
    sqlite3_busy_timeout(db, 5000);
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "UPDATE characters SET map_id = ?1, pos_x = ?2, pos_y = ?3 WHERE id = ?4", -1,
                            &st, nullptr) == SQLITE_OK;
    for (const auto& [id, at] : where) {
        if (!ok) break;
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, map_id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, at.first);
        sqlite3_bind_int(st, 3, at.second);
        sqlite3_bind_int64(st, 4, id);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    // Must come before the close, which refuses while a statement is open. If the prepare failed,
    // st is null and this does nothing.
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace testkit
