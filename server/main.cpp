// vandor-server: the stand-in game server as a program.
#include "engine/core/log.hpp"
#include "server/game_server.hpp"

#include <csignal>
#include <cstdio>
#include <fmt/format.h>
#include <string>
#include <vector>

// Exits with 2 for bad options, 1 when the server fails to start, and 0 after the help text or a
// normal stop.
int main(int argc, char** argv) {
    server::ServerOptions opts;
    bool debug = false, help = false;
    std::string error;
    if (!server::parse_options(std::vector<std::string>(argv + 1, argv + argc), opts, debug, help, error)) {
        std::fprintf(stderr, "vandor-server: %s\n%s", error.c_str(), server::usage_text().c_str());
        return 2;
    }
    if (help) {
        std::fputs(server::usage_text().c_str(), stdout);
        return 0;
    }
    engine::log::set_debug(debug);

    // Block the stop signals before any thread starts, then wait for one here.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // New threads inherit this mask, so a stop signal stays pending until sigwait takes it,
    // instead of ending the process at once.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the peer has closed would otherwise kill the process; now the write
    // just returns an error.
    std::signal(SIGPIPE, SIG_IGN);

    server::GameServer game(opts);
    if (!game.start()) return 1;
    int sig = 0;
    sigwait(&stop_signals, &sig);
    engine::log::print(fmt::format("[server] signal {} received; stopping", sig));
    game.stop();
    return 0;
}
