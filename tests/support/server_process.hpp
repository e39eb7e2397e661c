#pragma once
// Runs the vandor-server program as a child process, for what only a real process shows:
// kill -9, SIGTERM, everything it prints. Its output (stdout and stderr together) is kept.
// The program is this build's, or the one VANDOR_SERVER_EXE names in the environment.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

using namespace std::chrono_literals;

class ServerProcess {
public:
    // args go to vandor-server as they stand; add --port 0 to have any free port.
    explicit ServerProcess(std::vector<std::string> args);
    ~ServerProcess(); // kills the process if it still runs
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts it and waits for its "listening on" line; false when it does not come in time.
    bool start(std::chrono::milliseconds timeout = 10s);
    uint16_t port() const;
    std::string url() const; // ws://127.0.0.1:PORT/ws
    void signal(int sig);
    int pid() const; // -1 before start
    // Waits for the process to end: its exit status, or 128 + the signal that ended it;
    // nothing when it still runs after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout = 10s);
    std::string output() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace testkit
