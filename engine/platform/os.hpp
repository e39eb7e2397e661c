#pragma once
// The operating system: its name, clocks, the application version, opening addresses and quitting.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::os {

// "Linux" on a Linux desktop. Tests set another name to run as "Android" or "Web".
std::string os_name();
void set_os_name_override(std::optional<std::string> name);
bool is_android();
bool is_web();

uint64_t ticks_msec(); // since the program started, monotonic
uint64_t ticks_usec();
int64_t unix_time(); // whole seconds since 1970
double unix_time_precise();

// The dotted version the build declares ("0.0.0" when it declares none).
std::string app_version();

// Opens an http(s) address with the desktop's handler (a browser). Other schemes, control
// characters and overlong addresses are refused. Never goes through a shell. Headless runs
// (SDL_VIDEODRIVER=dummy) launch nothing.
bool shell_open(std::string_view url);
// Replaces the launcher (tests record the address instead); an empty hook restores it.
using ShellOpenHook = std::function<bool(const std::string& url)>;
void set_shell_open_hook(ShellOpenHook hook);
// The last address that passed the checks (empty when none), whatever the launcher did with it.
const std::string& last_shell_open();
bool is_openable_url(std::string_view url);

// The main loop ends at the end of the frame once quit has been requested.
void request_quit(int exit_code = 0);
bool quit_requested();
int exit_code();
void clear_quit_request(); // tests

} // namespace engine::os
