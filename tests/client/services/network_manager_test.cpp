// NetworkManager against a real loopback WebSocket server.

#include "client/services/network_manager.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "support/net_thread_server.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vandor {
namespace {

using engine::Record;
using testkit::WsTestServer;

// A TCP relay in front of a test server that holds every byte back until opened, so the
// client stays in the connecting state for as long as a test needs.
class GatedRelay {
public:
    // The handler runs on the server's side and uses the other members, so they have to be
    // initialised before the server starts taking connections.
    explicit GatedRelay(uint16_t backend_port)
        : _backend(backend_port)
        , _server([this](int fd) { relay(fd); }) {}
    ~GatedRelay() {
        // Raised before the server is stopped, so that a relay still waiting at the gate or in its
        // poll loop leaves it and returns.
        _stop = true;
        _server.stop();
    }
    void open() { _open = true; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(_server.port()) + "/ws"; }

private:
    // Serves one client connection and closes both sockets on each way out.
    void relay(int fd) {
        // The client's TCP connection is already accepted here, but its WebSocket handshake goes
        // unanswered, and that is what keeps it connecting. Checking the gate every millisecond
        // also lets a shutdown through.
        while (!_open && !_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int up = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(_backend);
        // The wait above also ends on a shutdown, in which case there is no point in reaching the
        // backend.
        if (_stop || ::connect(up, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(up);
            ::close(fd);
            return;
        }
        char buf[16384];
        pollfd fds[2] = { { fd, POLLIN, 0 }, { up, POLLIN, 0 } };
        while (!_stop) {
            // The 20 ms timeout bounds how long an idle relay takes to notice that it should stop.
            if (::poll(fds, 2, 20) < 0) break;
            bool done = false;
            for (int i = 0; i < 2 && !done; ++i) {
                // A hang-up or an error goes on to the read as well: bytes still buffered are
                // passed on first, and then the read returns 0 or less and ends the loop.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                // Index 1 - i is the other side, so bytes from the client go to the backend and
                // the reverse. A write that takes fewer bytes than were read also ends the relay,
                // since the rest of the stream would be corrupt.
                if (n <= 0 || ::write(fds[1 - i].fd, buf, size_t(n)) != n) done = true;
            }
            if (done) break;
        }
        ::close(up);
        ::close(fd);
    }

    uint16_t _backend;
    // Both flags are atomic because the test sets them while a relay on another thread reads them.
    std::atomic<bool> _open { false };
    std::atomic<bool> _stop { false };
    // Kept last among the members: it is built after the flags its handler reads and destroyed
    // before them.
    testkit::ThreadServer _server;
};

using testkit::RefusingPort;

// Builds what the server sends in one answer. With the default code of 0 the connection stays open
// after the frames; a code such as 4000 closes it behind them.
WsTestServer::Reply frames(std::vector<std::string> f, int close_code = 0, std::string reason = {}) {
    WsTestServer::Reply r;
    r.frames = std::move(f);
    r.close_code = close_code;
    r.close_reason = std::move(reason);
    return r;
}

WsTestServer::Options on_open(std::vector<std::string> f, int close_code = 0, std::string reason = {}) {
    WsTestServer::Options o;
    // The lambda captures by copy because the server calls it after this function has returned and
    // its parameters are gone.
    o.on_open = [=] { return frames(f, close_code, reason); };
    return o;
}

// Counts received pings among a server's frames and reads their clock stamps.
std::vector<int64_t> ping_stamps(const WsTestServer& server) {
    std::vector<int64_t> out;
    for (const std::string& f : server.received()) {
        auto r = engine::parse_record(f);
        // A ping without a stamp is listed as -1 instead of being skipped, so it still shows up in
        // the counts and comparisons.
        if (r && engine::rec::s(*r, "type") == "ping") out.push_back(engine::rec::i(*r, "t", -1));
    }
    return out;
}

// Records every signal of the manager in one list, so that a test can check the order between
// different signals and not only that each was raised. The manager's clock is replaced by now_ms,
// which moves only when a test moves it, so ping stamps and latencies come out as exact numbers.
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        net.set_clock([this] { return now_ms; });
        net.connected.connect(owner, [this] { events.push_back("connected"); });
        net.disconnected.connect(owner, [this] { events.push_back("disconnected"); });
        net.save_ack_received.connect(owner, [this] { events.push_back("save_ack"); });
        net.message_received.connect(owner, [this](const Record& m) {
            events.push_back("msg:" + engine::rec::s(m, "type", "<none>"));
            messages.push_back(m);
        });
    }

    // Runs frames with the given game delta until the condition holds (5 s deadline).
    bool pump(const std::function<bool()>& until, double delta = 0.0) {
        // The condition is tested after each update. With the default delta of 0 no game time
        // passes, so waiting on the network does not bring a ping closer.
        return testkit::wait_until([&] {
            net.update(delta);
            return until();
        });
    }
    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }
    std::vector<std::string> messages_only() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.rfind("msg:", 0) == 0) out.push_back(e);
        return out;
    }
    // Waits for "connected" anywhere in the list, so a test that connects a second time has to
    // clear events first or count the entries itself.
    void connect_and_open(const std::string& url) {
        net.connect_to_server(url);
        ASSERT_TRUE(pump([&] { return saw("connected"); }));
    }

    // Declared first so that it is already capturing when the manager is built.
    engine::log::Capture capture;
    engine::Lifetime owner;
    NetworkManager net;
    uint64_t now_ms { 1000 };
    std::vector<std::string> events;
    std::vector<Record> messages;
};

TEST_F(NetworkManagerTest, AddressesAndDefaults) {
    // Only the shape of the address is checked: encrypted scheme and the /ws path.
    const std::string production = NetworkManager::DEFAULT_URL;
    EXPECT_EQ(std::string(NetworkManager::DEV_URL), "ws://localhost:8080/ws");
    EXPECT_EQ(production.rfind("wss://", 0), 0u);
    EXPECT_EQ(production.substr(production.size() - 3), "/ws");
    EXPECT_EQ(net.url(), NetworkManager::DEFAULT_URL);
    EXPECT_EQ(net.latency_ms(), 0);
    EXPECT_FALSE(net.is_connected_to_server());
    EXPECT_EQ(net.state(), NetworkManager::State::Closed);
}

TEST_F(NetworkManagerTest, FramesThatAreNotObjectsAreDroppedWithAWarning) {
    // The valid frame goes last. Frames arrive in order, so once "hello" is seen the five before
    // it have been dealt with and nothing needs a timed wait.
    WsTestServer server(
        on_open({ "[]", "null", "42", "{\"type\": broken", "\"text\"", R"({"type":"hello"})" }));
    connect_and_open(server.url());
    ASSERT_TRUE(pump([&] { return saw("msg:hello"); }));
    EXPECT_EQ(messages_only(), std::vector<std::string> { "msg:hello" });
    for (const char* bad : { "[]", "null", "42", "{\"type\": broken", "\"text\"" })
        EXPECT_EQ(capture.count(std::string("NetworkManager: pacote inválido: ") + bad), 1) << bad;
    // A bad frame costs only itself; the connection stays open.
    EXPECT_TRUE(net.is_connected_to_server());
}

TEST_F(NetworkManagerTest, ObjectWithoutTypeIsDelivered) {
    // Being an object is all that delivery asks for; a type is not required.
    WsTestServer server(on_open({ R"({"x":1})" }));
    connect_and_open(server.url());
    ASSERT_TRUE(pump([&] { return !messages.empty(); }));
    EXPECT_EQ(engine::rec::i(messages[0], "x"), 1);
    EXPECT_FALSE(engine::rec::has(messages[0], "type"));
}

TEST_F(NetworkManagerTest, SaveAckRaisesItsSignalBeforeTheMessage) {
    WsTestServer server(on_open({ R"({"type":"save_ack","ok":true})" }));
    connect_and_open(server.url());
    ASSERT_TRUE(pump([&] { return saw("msg:save_ack"); }));
    // Locates the signal and then looks at the entry right after it. The end check in between
    // keeps the dereference within the list.
    auto at = std::find(events.begin(), events.end(), "save_ack");
    ASSERT_NE(at, events.end());
    ASSERT_NE(at + 1, events.end());
    EXPECT_EQ(*(at + 1), "msg:save_ack");
    EXPECT_EQ(count("save_ack"), 1);
}

TEST_F(NetworkManagerTest, PongsMeasureAgainstTheLatestPingAndLatencyOutlivesTheConnection) {
    WsTestServer::Options o;
    // Answers a ping with two pongs whose stamps, 1 and 999999, match nothing that was sent. The
    // expected latencies therefore come out right only if the manager measures from its own latest
    // ping and ignores the stamp in the pong.
    o.on_message = [](const std::string& f) {
        if (f.find("\"ping\"") != std::string::npos)
            return frames({ R"({"type":"pong","t":1})", R"({"type":"pong","t":999999})" });
        return frames({});
    };
    WsTestServer server(o);
    connect_and_open(server.url());

    now_ms = 5000;
    net.update(2.0); // the open time reaches the interval: one ping, stamped 5000
    // Waits without calling update(), so no pong is delivered before the listener below is
    // connected.
    ASSERT_TRUE(testkit::wait_until([&] { return ping_stamps(server).size() == 1; }));
    EXPECT_EQ(ping_stamps(server)[0], 5000);

    std::vector<int> seen;
    // A second listener that reads the latency while the message is being delivered, then moves
    // the clock by 20 ms so that the two pongs measure differently.
    net.message_received.connect(owner, [&](const Record& m) {
        if (engine::rec::s(m, "type") != "pong") return;
        seen.push_back(net.latency_ms()); // already updated when the message arrives
        now_ms += 20;
    });
    // flush() moves data over the socket without delivering it, which gathers both pongs for a
    // single update.
    ASSERT_TRUE(testkit::wait_until([&] {
        net.flush();
        return net.waiting_frames() == 2;
    }));
    // The ping left at 5000, so the first pong gives 5080 - 5000 = 80. The listener then moves the
    // clock to 5100, and the second pong, measured against the same ping, gives 100.
    now_ms = 5080;
    net.update(0.0);
    EXPECT_EQ(seen, (std::vector<int> { 80, 100 }));

    net.disconnect_from_server();
    ASSERT_TRUE(pump([&] { return saw("disconnected"); }));
    EXPECT_EQ(net.latency_ms(), 100);
}

TEST_F(NetworkManagerTest, NoPingWhileConnectingThenEveryTwoSecondsOfOpenTime) {
    WsTestServer server;
    GatedRelay relay(server.port());
    net.connect_to_server(relay.url());
    // This adds up to 25 seconds of game time while connecting, many times the ping interval.
    for (int i = 0; i < 5; ++i) {
        net.update(5.0);
        ASSERT_EQ(net.state(), NetworkManager::State::Connecting);
    }
    relay.open();
    ASSERT_TRUE(pump([&] { return saw("connected"); }));

    // Had the connecting time counted, the first of these would ping at once.
    std::vector<int64_t> expected;
    // Sixteen steps of 0.25 s make 4 s of open time, so a ping is due at steps 8 and 16. The clock
    // starts at 1000 and gains 250 a step, which gives the stamps 3000 and 5000. A quarter is
    // exact in binary, so the sum reaches 2.0 without rounding.
    for (int i = 1; i <= 16; ++i) {
        now_ms += 250;
        net.update(0.25);
        if (i % 8 == 0) expected.push_back(int64_t(now_ms));
    }
    net.update(0.0); // well under the interval since the last ping: nothing more
    ASSERT_TRUE(testkit::wait_until([&] {
        net.flush();
        return ping_stamps(server).size() >= 2;
    }));
    EXPECT_EQ(ping_stamps(server), expected);
    // A ping attempted while connecting would have been refused with this warning, so its absence
    // covers the first phase too.
    EXPECT_FALSE(capture.contains("tentativa de envio"));
}

TEST_F(NetworkManagerTest, NoPingWithoutGameTime) {
    WsTestServer server;
    connect_and_open(server.url());
    for (int i = 0; i < 200; ++i)
        net.update(0.0);
    // The marker is sent after all the updates. Once the server has it, a ping sent earlier would
    // have arrived as well, so an empty list of stamps is conclusive.
    net.send(Record { { "type", "marker" } });
    ASSERT_TRUE(testkit::wait_until([&] {
        net.flush();
        return !server.received().empty();
    }));
    EXPECT_TRUE(ping_stamps(server).empty());
}

TEST_F(NetworkManagerTest, SendOutsideTheOpenStateIsDroppedWithAWarning) {
    const std::string warning = "NetworkManager: tentativa de envio com socket fechado";
    Record msg { { "type", "chunk_request" } };

    net.send(msg); // closed
    EXPECT_EQ(capture.count(warning), 1);

    WsTestServer server;
    // The closed gate holds the client in the connecting state, which would otherwise pass too
    // quickly to test.
    GatedRelay relay(server.port());
    net.connect_to_server(relay.url());
    net.update(0.0);
    ASSERT_EQ(net.state(), NetworkManager::State::Connecting);
    net.send(msg);
    EXPECT_EQ(capture.count(warning), 2);

    relay.open();
    ASSERT_TRUE(pump([&] { return saw("connected"); }));
    // This only begins the close; the state is no longer open, but "disconnected" has not been
    // raised yet, so the send below meets the closing state.
    net.disconnect_from_server();
    net.send(msg); // closing
    EXPECT_EQ(capture.count(warning), 3);
    ASSERT_TRUE(pump([&] { return saw("disconnected"); }));
    // Dropped means gone: none of the three messages was queued and sent once the connection
    // opened.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(NetworkManagerTest, ConnectingAgainWhileOpenRaisesNoDisconnected) {
    WsTestServer server;
    connect_and_open(server.url());
    // The new connection replaces the open one. The game asked for this itself, so the end of the
    // old one is not reported as a loss.
    net.connect_to_server(server.url());
    ASSERT_TRUE(pump([&] { return count("connected") == 2; }));
    // The test server counts a connection after its handshake's answer has gone out.
    ASSERT_TRUE(pump([&] { return server.connection_count() == 2; }));
    // A few more updates give a late "disconnected" from the replaced connection the chance to
    // show up.
    for (int i = 0; i < 20; ++i)
        net.update(0.0);
    EXPECT_EQ(count("disconnected"), 0);
    EXPECT_EQ(server.connection_count(), 2);
    EXPECT_TRUE(net.is_connected_to_server());
}

TEST_F(NetworkManagerTest, RefusedConnectionRaisesOnlyDisconnected) {
    RefusingPort port;
    net.connect_to_server(port.url());
    ASSERT_TRUE(pump([&] { return saw("disconnected"); }));
    // The whole list is compared, so a "connected" or a second "disconnected" would fail too.
    EXPECT_EQ(events, std::vector<std::string> { "disconnected" });
    // A connection that never opened is logged like a closed one, with code -1.
    EXPECT_TRUE(capture.contains("NetworkManager: desconectado (code=-1 reason=)"));
    // The address of the failed attempt is kept, so it can still be read after the failure.
    EXPECT_EQ(net.url(), port.url());
}

TEST_F(NetworkManagerTest, AnAttemptThatFailsWithinOnePollIsStillReported) {
    RefusingPort port;
    // The connecting state is never observed by a poll here: the first one already finds the
    // attempt over. The failure must not depend on having seen the state change.
    net.connect_to_server(port.url());
    // Long enough for the lookup and the refusal to be ready together at the first poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(pump([&] { return saw("disconnected"); }));
    // Further updates with game time show that the failure is reported once and not on every
    // frame.
    for (int i = 0; i < 10; ++i)
        net.update(0.1);
    EXPECT_EQ(events, std::vector<std::string> { "disconnected" });
}

TEST_F(NetworkManagerTest, ARetryStartedFromDisconnectedIsReportedWhenItFailsToo) {
    RefusingPort port;
    int retries = 0;
    // The new attempt is started while the manager is still raising the signal for the old one, so
    // whatever it records about the old connection must not overwrite the state of the new. The
    // counter allows a single retry; without it each refusal would start another attempt.
    net.disconnected.connect(owner, [&] {
        if (retries++ == 0) net.connect_to_server(port.url());
    });
    net.connect_to_server(port.url());
    ASSERT_TRUE(pump([&] { return count("disconnected") == 1; }));
    // The retry's refusal is ready by its first poll, as in the test above.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(pump([&] { return count("disconnected") == 2; }));
    EXPECT_EQ(events, (std::vector<std::string> { "disconnected", "disconnected" }));
}

TEST_F(NetworkManagerTest, MalformedAddressLogsAndRaisesNothing) {
    // The address is refused before an attempt begins, so there is nothing to end and
    // "disconnected" stays silent; the log line is the only sign.
    net.connect_to_server("not an address");
    EXPECT_TRUE(capture.contains("NetworkManager: falha ao conectar em not an address (err 1)"));
    for (int i = 0; i < 10; ++i)
        net.update(0.1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(net.state(), NetworkManager::State::Closed);
}

TEST_F(NetworkManagerTest, FramesThatCameWithTheCloseComeFirst) {
    // The server sends three frames and the close together as soon as the connection opens, so the
    // client can find the socket closed with frames still unread.
    WsTestServer server(on_open({ R"({"type":"a"})", R"({"type":"b"})", R"({"type":"c"})" }, 4000, "bye"));
    net.connect_to_server(server.url());
    ASSERT_TRUE(pump([&] { return saw("disconnected"); }));
    std::vector<std::string> after_open;
    // Whether "connected" was raised is left out of the comparison; what matters is that the close
    // comes after the frames.
    for (auto& e : events)
        if (e != "connected") after_open.push_back(e);
    EXPECT_EQ(after_open, (std::vector<std::string> { "msg:a", "msg:b", "msg:c", "disconnected" }));
    EXPECT_TRUE(capture.contains("NetworkManager: desconectado (code=4000 reason=bye)"));
}

TEST_F(NetworkManagerTest, FlushDeliversNothingAndOneUpdateDeliversEverythingInOrder) {
    WsTestServer::Options o;
    o.on_message = [](const std::string&) {
        return frames({ R"({"type":"one"})", R"({"type":"two"})", R"({"type":"three"})" });
    };
    WsTestServer server(o);
    connect_and_open(server.url());
    events.clear();
    net.send(Record { { "type", "burst" } });
    // Repeated flushes bring the frames in but only queue them, as waiting_frames() shows while
    // events stays empty. Delivery is left to update(), which here empties the queue in one call.
    ASSERT_TRUE(testkit::wait_until([&] {
        net.flush();
        return net.waiting_frames() == 3;
    }));
    EXPECT_TRUE(events.empty());
    net.update(0.0);
    EXPECT_EQ(events, (std::vector<std::string> { "msg:one", "msg:two", "msg:three" }));
}

TEST_F(NetworkManagerTest, DebugLogNeverShowsLoginFramesOrPasswords) {
    // Frames are logged at debug level, so without this the test would look at a log that has
    // nothing to hide.
    engine::log::set_debug(true);
    WsTestServer server; // echoes: the password comes back in as well
    connect_and_open(server.url());
    net.send(Record { { "type", "auth_login" }, { "username", "ana" }, { "password", "s3cr3t-login" } });
    net.send(Record { { "type", "auth_register" }, { "username", "ana" }, { "password", "s3cr3t-reg" } });
    net.send(Record { { "type", "chunk_request" }, { "cx", 1 } });
    ASSERT_TRUE(pump([&] { return messages.size() == 3; }));
    // The debug switch is global to the log, so it is turned back off before later tests run.
    engine::log::set_debug(false);
    int debug_lines = 0;
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
        debug_lines += line.level == engine::log::Level::Debug;
    }
    EXPECT_TRUE(capture.contains("chunk_request"));
    // Three frames out and three echoes back account for six lines. This shows that the login
    // frames were logged with their secrets left out, and not that logging was silent.
    EXPECT_GE(debug_lines, 6);
}

TEST_F(NetworkManagerTest, AddressCredentialsStayOutOfTheLog) {
    WsTestServer server;
    std::string url = "ws://ana:pw123@127.0.0.1:" + std::to_string(server.port()) + "/ws";
    net.connect_to_server(url);
    // Whether the connection opens, ends or is refused makes no difference here, so the result is
    // ignored; any of them leaves lines in the log to examine.
    pump([&] { return saw("connected") || saw("disconnected") || capture.contains("falha"); });
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(capture.lines().empty());
    for (const auto& line : capture.lines())
        EXPECT_EQ(line.text.find("pw123"), std::string::npos) << line.text;
}

// Frame handling alone, for texts a real server would hardly send.
TEST_F(NetworkManagerTest, HostileFramesAreDroppedSafely) {
    // The brackets are balanced, so depth alone is the problem: a parser that recursed a hundred
    // thousand levels could exhaust the stack.
    std::string deep = "{\"type\":\"x\",\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::string huge_bad = std::string(500000, 'x');
    // Printed as it is, the text after the line break would look like a genuine log line of the
    // manager, so the break must not reach the log.
    std::string forged = "oops\nNetworkManager: conectado a evil";
    for (const std::string* text : { &deep, &huge_bad, &forged })
        net.handle_frame(*text);
    EXPECT_TRUE(messages.empty());
    // The fixed part of the warning is counted, once for each text.
    EXPECT_EQ(capture.count("NetworkManager: pacote inválido: "), 3);
    for (const auto& line : capture.lines()) {
        // The half-million character text must be cut short when it is quoted in the warning.
        EXPECT_LT(line.text.size(), 4096u);
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
    }
    // Ordinary nesting still passes, so the depth limit does not reject normal messages.
    net.handle_frame(R"({"type":"fine","list":[[1,[2]]]})");
    EXPECT_EQ(messages_only(), std::vector<std::string> { "msg:fine" });
}

TEST_F(NetworkManagerTest, HeldDeliveryWaitsForItsReleaseThenComesFirstAndTheCloseAfterIt) {
    WsTestServer::Options o;
    // Asks the server to send the frames of one answer in a single write, so that "a", "b" and "c"
    // arrive together.
    o.frames_in_one_write = true;
    // The burst is answered with three frames; the later message gets one more frame and then a
    // close with code 4000.
    o.on_message = [](const std::string& f) {
        if (f.find("\"burst\"") != std::string::npos)
            return frames({ R"({"type":"a"})", R"({"type":"b"})", R"({"type":"c"})" });
        return frames({ R"({"type":"d"})" }, 4000, "bye");
    };
    WsTestServer server(o);
    connect_and_open(server.url());
    events.clear();
    // The listener of "a" hands over, as character selection does on world_enter.
    net.message_received.connect(owner, [this](const Record& m) {
        // The hold is requested in the middle of a delivery and takes effect at once: the same
        // update that delivered "a" sets "b" and "c" aside instead of passing them on.
        if (engine::rec::s(m, "type") == "a") net.hold_delivery();
    });
    net.send(Record { { "type", "burst" } });
    ASSERT_TRUE(testkit::wait_until([&] {
        net.flush();
        return net.waiting_frames() == 3;
    }));
    net.update(0.0);
    EXPECT_EQ(events, (std::vector<std::string> { "msg:a" }));
    EXPECT_EQ(net.held_frames(), 2);

    // Later polls are held too, and the close waits behind what came before it.
    net.send(Record { { "type", "last" } });
    // The frame "d" joins the two already held, which makes three, and the connection has ended.
    // The close is known by now but its signal has not been raised.
    ASSERT_TRUE(pump([&] { return !net.is_connected_to_server() && net.held_frames() == 3; }));
    net.update(0.0);
    EXPECT_EQ(events, (std::vector<std::string> { "msg:a" }));
    // After the release, the next update delivers the held frames in their order of arrival and
    // raises "disconnected" last, so a listener never hears of the close before the frames that
    // preceded it.
    net.release_delivery();
    net.update(0.0);
    EXPECT_EQ(events, (std::vector<std::string> { "msg:a", "msg:b", "msg:c", "msg:d", "disconnected" }));
    EXPECT_EQ(net.held_frames(), 0);
}

TEST_F(NetworkManagerTest, AHeldDeliveryKeepsABoundedNumberOfFramesAndANewConnectionDropsThem) {
    WsTestServer::Options o;
    o.on_message = [](const std::string&) {
        // Two such answers make MAX_HELD_FRAMES + 4 frames, so exactly four are dropped. With a
        // limit of 10, each answer would have 7 frames and 14 - 10 = 4. This relies on an even
        // limit: an odd one loses a frame in the division and leaves three over.
        return frames(std::vector<std::string>(NetworkManager::MAX_HELD_FRAMES / 2 + 2, R"({"type":"f"})"));
    };
    WsTestServer server(o);
    connect_and_open(server.url());
    events.clear();
    net.hold_delivery();
    net.send(Record { { "type", "flood" } });
    net.send(Record { { "type", "flood" } });
    // Each frame past the limit logs a warning of its own, so four warnings mean that both answers
    // have been taken in completely.
    ASSERT_TRUE(pump([&] { return capture.count("NetworkManager: pacote descartado") == 4; }));
    EXPECT_EQ(net.held_frames(), NetworkManager::MAX_HELD_FRAMES);
    EXPECT_TRUE(events.empty());
    // What was held belongs to the old connection.
    connect_and_open(server.url());
    // Connecting again lifts the hold as well as dropping the frames; otherwise the new connection
    // would begin with its delivery stopped.
    EXPECT_FALSE(net.delivery_held());
    EXPECT_EQ(net.held_frames(), 0);
    EXPECT_EQ(count("msg:f"), 0);
}

} // namespace
} // namespace vandor
