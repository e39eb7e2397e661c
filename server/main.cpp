// vandor-server: the stand-in game server as a program.
#include "engine/core/log.hpp"
#include "server/game_server.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

void usage() {
    std::puts(
        "usage: vandor-server [options]\n"
        "  --address ADDR          listen address (default 127.0.0.1)\n"
        "  --port PORT             listen port, 0 for any free port (default 8080)\n"
        "  --db FILE               SQLite database file (default vandor-server.db)\n"
        "  --content DIR           content folder holding data/classes.json (default .)\n"
        "  --pbkdf2-iterations N   password hash iterations for new passwords (default 600000)\n"
        "  --login-delay-ms N      delay of the first failed login, doubling per failure (default 1000)\n"
        "  --max-characters N      characters per account (default 8)\n"
        "  --max-connections N     connections at once (default 1024)\n"
        "  --workers N             worker threads, 0 = one per core up to 8 (default 0)\n"
        "  --debug                 log debug lines\n"
        "  --help                  this text");
}

std::optional<long> number(std::string_view text, long lo, long hi) {
    std::string s(text);
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

} // namespace

int main(int argc, char** argv) {
    server::ServerOptions opts;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--debug") {
            engine::log::set_debug(true);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vandor-server: %s needs a value\n", argv[i]);
            return 2;
        }
        std::string_view value = argv[++i];
        bool ok = true;
        auto set_int = [&](long lo, long hi, auto& field) {
            auto v = number(value, lo, hi);
            if (v)
                field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
            else
                ok = false;
        };
        if (arg == "--address")
            opts.address = std::string(value);
        else if (arg == "--port")
            set_int(0, 65535, opts.port);
        else if (arg == "--db")
            opts.db_path = std::string(value);
        else if (arg == "--content")
            opts.content_dir = std::string(value);
        else if (arg == "--pbkdf2-iterations")
            set_int(1, 10'000'000, opts.pbkdf2_iterations);
        else if (arg == "--login-delay-ms")
            set_int(0, 60'000, opts.login_failure_delay_ms);
        else if (arg == "--max-characters")
            set_int(1, 100, opts.max_characters_per_account);
        else if (arg == "--max-connections")
            set_int(1, 100000, opts.max_connections);
        else if (arg == "--workers")
            set_int(0, 64, opts.worker_threads);
        else {
            std::fprintf(stderr, "vandor-server: unknown option %s\n", argv[i - 1]);
            usage();
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "vandor-server: bad value for %s\n", argv[i - 1]);
            return 2;
        }
    }

    // Block the stop signals before any thread starts, then wait for one here.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    server::GameServer game(opts);
    if (!game.start()) return 1;
    int sig = 0;
    sigwait(&stop_signals, &sig);
    engine::log::print(fmt::format("[server] signal {} received; stopping", sig));
    game.stop();
    return 0;
}
