// The browser's WebSocketClient against a scripted server of the browser test (web_test.mjs):
// open, text both ways, the server's close with its status and reason, the client's close, a
// frame over the inbound limit, a refused connection and a connection given up while connecting.
// The page passes the server's address as the program's argument. Built only in the web build
// (see probe.hpp).
#include "engine/net/net_error.hpp"
#include "engine/net/websocket_client.hpp"
#include "tests/web/probe.hpp"

#include <emscripten/emscripten.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine::WebSocketClient;
using probe::check;
using State = WebSocketClient::State;

namespace {

// One step waits, frame by frame, until its condition holds (or its time runs out), then checks.
struct Step {
    // Used only in the timeout message; the checks inside start and verify carry their own words.
    std::string what;
    // Runs once, on the step's first tick. May be null, as in the step that only waits for a close
    // handshake to finish.
    std::function<void()> start;
    // Asked on every tick of the step, so one that also acts must guard against acting twice. Null
    // counts as ready at once.
    std::function<bool()> ready;
    // Runs only when ready held; after a timeout it is skipped and the timeout is the step's one
    // failure here.
    std::function<void()> verify;
};

// Steps share this state and depend on their order: the first three use one connection, and a step
// that needs a new one calls fresh() in its start.
struct Probe {
    std::string server;
    std::unique_ptr<WebSocketClient> ws;
    std::vector<std::string> got;
    std::vector<Step> steps;
    size_t at { 0 };
    bool started { false };
    double deadline { 0 };
    // End of the quiet period in the last step, in the milliseconds of emscripten_get_now().
    double until { 0 };

    void poll() {
        ws->poll();
        while (ws->available_packet_count() > 0)
            got.push_back(ws->get_packet());
    }

    // Replaces the client and forgets its messages, so later checks on got see the new connection
    // alone. The limit is set here, before a step connects.
    void fresh(int inbound = WebSocketClient::DEFAULT_BUFFER_SIZE) {
        ws = std::make_unique<WebSocketClient>();
        ws->set_inbound_buffer_size(inbound);
        got.clear();
    }

    // False once every step has run.
    bool tick() {
        poll();
        if (at >= steps.size()) return false;
        Step& s = steps[at];
        if (!started) {
            started = true;
            deadline = emscripten_get_now() + 5000;
            if (s.start) s.start();
            // Polls again so that ready sees whatever start has already brought about, without
            // waiting a frame.
            poll();
        }
        const bool ok = !s.ready || s.ready();
        // The condition is evaluated before the clock, so a step that becomes ready on its
        // deadline frame still passes.
        if (!ok && emscripten_get_now() < deadline) return true;
        if (!ok)
            check(false, s.what + " (timed out)");
        else if (s.verify)
            s.verify();
        // Moves on after a timeout too: one failed step costs about five seconds and the rest
        // still run.
        ++at;
        started = false;
        return true;
    }
};

// Global because the main loop callback takes no argument, and because the steps' lambdas refer to
// it after main has been left.
Probe g_probe;

void frame() {
    if (!g_probe.tick()) {
        emscripten_cancel_main_loop();
        probe::done();
    }
}

bool is(State s) { return g_probe.ws->ready_state() == s; }

} // namespace

int main(int argc, char** argv) {
    Probe& p = g_probe;
    p.server = argc > 1 ? argv[1] : "";
    p.fresh();
    // Checked outside the steps because the call itself returns the refusal. It needs the fresh()
    // above, since is() dereferences ws.
    check(p.ws->connect_to_url("http://127.0.0.1/") == engine::NET_ERR_BAD_ADDRESS && is(State::Closed),
          "a malformed address is refused at once");

    p.steps = {
        { "open",
          [&] {
              check(p.ws->connect_to_url(p.server) == engine::NET_OK && is(State::Connecting), "connecting");
          },
          [] { return is(State::Open); }, [] { check(true, "open"); } },
        { "text both ways",
          [&] { check(p.ws->send_text("echo:olá, mundo") == engine::NET_OK, "a frame sent"); },
          [&] { return !p.got.empty(); },
          [&] { check(p.got.front() == "olá, mundo", "the answer arrived whole: " + p.got.front()); } },
        { "the server closes", [&] { p.ws->send_text("close"); }, [] { return is(State::Closed); },
          [&] {
              check(p.ws->close_code() == 4001 && p.ws->close_reason() == "até logo",
                    "the server's status and reason: " + std::to_string(p.ws->close_code()) + " " +
                        p.ws->close_reason());
          } },
        { "the client closes",
          [&] {
              p.fresh();
              p.ws->connect_to_url(p.server);
          },
          [] { return is(State::Open); },
          [&] {
              p.ws->close(1000, "fim");
              // Looked at before the next poll, which could already move the state on to Closed.
              check(is(State::Closing), "closing");
              check(p.ws->send_text("late") == engine::NET_ERR_NOT_OPEN, "nothing is sent while closing");
          } },
        { "the close handshake ends", nullptr, [] { return is(State::Closed); },
          [&] {
              check(p.ws->close_code() == 1000, "the close completed: " + std::to_string(p.ws->close_code()));
          } },
        { "a frame over the inbound limit",
          [&] {
              p.fresh(1024);
              p.ws->connect_to_url(p.server);
          },
          [&] {
              // Ready runs each frame, so the "asked" entry marks the request as sent: got is no
              // longer empty and the text goes out once. It also explains the size checked below:
              // "asked" plus "small" makes 2.
              if (is(State::Open) && p.got.empty()) {
                  p.ws->send_text("small-then-big");
                  p.got.push_back("asked");
              }
              return is(State::Closed);
          },
          [&] {
              check(p.ws->close_code() == -1 && p.ws->last_error() == "frame too large",
                    "the connection ends: " + p.ws->last_error());
              check(p.got.size() == 2 && p.got.back() == "small", "the frame before it was kept");
          } },
        { "a refused connection",
          [&] {
              p.fresh();
              p.ws->connect_to_url("ws://127.0.0.1:9/");
          },
          [] { return is(State::Closed); },
          [&] {
              check(p.ws->close_code() == -1 && !p.ws->last_error().empty(),
                    "fails without a close status: " + p.ws->last_error());
          } },
        { "given up while connecting",
          [&] {
              p.fresh();
              p.ws->connect_to_url(p.server);
              p.ws->close();
              check(is(State::Closed), "closed at once");
              // Half a second of polling, well inside the step's five second deadline, so ready
              // ends the step before the timeout can.
              p.until = emscripten_get_now() + 500;
          },
          [&] { return emscripten_get_now() >= p.until; }, // nothing of it may follow meanwhile
          [&] { check(is(State::Closed) && p.got.empty(), "nothing of the abandoned connection arrives"); } },
    };
    // A rate of 0 leaves the pace to the browser's animation frames. The last argument makes the
    // call not return, so the steps run from frame() alone.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
