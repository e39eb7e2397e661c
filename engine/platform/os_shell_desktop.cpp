#include "engine/core/log.hpp"
#include "engine/platform/os_shell.hpp"

#include <cstdlib>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace engine::os::detail {

bool open_with_system(const std::string& url) {
    // A headless run (tests, servers) has no desktop to show a browser on.
    if (const char* video = std::getenv("SDL_VIDEODRIVER"); video && std::string_view(video) == "dummy") {
        log::print("Headless: not opening " + url);
        return true;
    }
    // posix_spawn rather than fork: safe in a threaded program, and the address is one argv
    // entry, never parsed by a shell.
    std::string program = "xdg-open";
    std::vector<char*> argv { program.data(), const_cast<char*>(url.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        log::warn("Cannot open " + url + ": xdg-open is not available");
        return false;
    }
    // Reap it without blocking the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace engine::os::detail
