/*
 * Runs the server program as a child process and watches what it prints. start() spawns it with
 * stdout and stderr joined in one pipe, a reader thread collects the text, and start() waits on
 * that text for the address that gives the port. The exit status is recorded once, by wait() or by
 * the destructor, and from then on the pid is no longer signalled or waited for.
 */
#include "server_process.hpp"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testkit {

struct ServerProcess::Impl {
    std::vector<std::string> args;
    pid_t pid { -1 };
    int out_fd { -1 };
    std::thread reader;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string output;
    bool eof { false };
    uint16_t port { 0 };
    std::optional<int> status;

    // Ends when read returns 0, which needs every write end of the pipe closed; that is why
    // start() closes its own copy after the spawn. The lock is taken only after read returns, so a
    // silent child does not block output().
    void read_all() {
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(out_fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            std::lock_guard lock(mutex);
            if (n <= 0) {
                eof = true;
                changed.notify_all();
                return;
            }
            output.append(buf, static_cast<size_t>(n));
            changed.notify_all();
        }
    }

    void reap_blocking() {
        if (pid <= 0 || status) return;
        int st = 0;
        // An exit code is kept as it is and a signal becomes 128 plus its number, so SIGKILL (9)
        // gives 137.
        if (waitpid(pid, &st, 0) == pid) status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
};

ServerProcess::ServerProcess(std::vector<std::string> args)
    : _impl(std::make_unique<Impl>()) {
    _impl->args = std::move(args);
}

ServerProcess::~ServerProcess() {
    // The kill comes first because the reader's join waits for the pipe to end; the descriptor is
    // closed only after that.
    if (_impl->pid > 0 && !_impl->status) {
        ::kill(_impl->pid, SIGKILL);
        _impl->reap_blocking();
    }
    if (_impl->reader.joinable()) _impl->reader.join();
    if (_impl->out_fd >= 0) ::close(_impl->out_fd);
}

bool ServerProcess::start(std::chrono::milliseconds timeout) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // VANDOR_SERVER_EXE in the environment runs another build of the program (a measurement
    // beside an older one).
    const char* other = std::getenv("VANDOR_SERVER_EXE");
    const std::string exe = other && *other ? other : VANDOR_SERVER_EXE;
    std::vector<std::string> argv_text { exe };
    argv_text.insert(argv_text.end(), _impl->args.begin(), _impl->args.end());
    // These pointers refer into argv_text, so it must not change from here until the spawn.
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawn(&_impl->pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        _impl->pid = -1;
        return false;
    }
    _impl->out_fd = fds[0];
    _impl->reader = std::thread([impl = _impl.get()] { impl->read_all(); });

    std::unique_lock lock(_impl->mutex);
    const std::string marker = "listening on ws://";
    // End of output also ends the wait, so a child that exits early fails without using up the
    // timeout.
    const bool seen = _impl->changed.wait_for(
        lock, timeout, [&] { return _impl->eof || _impl->output.find(marker) != std::string::npos; });
    const size_t at = _impl->output.find(marker);
    if (!seen || at == std::string::npos) return false;
    const size_t colon = _impl->output.find(':', at + marker.size());
    if (colon == std::string::npos) return false;
    _impl->port = static_cast<uint16_t>(std::stoi(_impl->output.substr(colon + 1)));
    return true;
}

int ServerProcess::pid() const { return _impl->pid; }

uint16_t ServerProcess::port() const { return _impl->port; }

std::string ServerProcess::url() const { return "ws://127.0.0.1:" + std::to_string(_impl->port) + "/ws"; }

void ServerProcess::signal(int sig) {
    // Once reaped, the pid may belong to another process.
    if (_impl->pid > 0 && !_impl->status) ::kill(_impl->pid, sig);
}

std::optional<int> ServerProcess::wait(std::chrono::milliseconds timeout) {
    if (_impl->pid <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!_impl->status) {
        int st = 0;
        pid_t r = waitpid(_impl->pid, &st, WNOHANG);
        if (r == _impl->pid) {
            _impl->status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
    // Joining the reader lets output() return everything printed before the exit.
    if (_impl->reader.joinable()) _impl->reader.join();
    return _impl->status;
}

std::string ServerProcess::output() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->output;
}

} // namespace testkit
