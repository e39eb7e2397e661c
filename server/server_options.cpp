/*
 * Turns command-line arguments into ServerOptions and writes the usage text, both from one table.
 * Each row of the table pairs a flag with a getter and a setter for one field; the setter checks
 * the text and leaves the field alone when it refuses it. parse_options looks up the row for each
 * argument and calls its setter, while usage_text calls the getters on a default-built
 * ServerOptions. An option that takes a value therefore needs only its field and its row.
 */
#include "server/server_options.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace server {
namespace {

// Reads a whole decimal number between lo and hi, both included. Text left over after the digits
// fails ("80x"), as does an empty string.
std::optional<long> number(const std::string& text, long lo, long hi) {
    char* end = nullptr;
    // strtol reports a number too large for long only through errno and never clears it, so an old
    // error would otherwise refuse a good value.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return std::nullopt;
    return v;
}

// The field and its range are template arguments because OptionInfo holds plain function pointers:
// a lambda converts to one only when it captures nothing.
template <auto Field, long Lo, long Hi> OptionInfo int_option(const char* flag, const char* help) {
    return { flag, "N", help, [](const ServerOptions& o) { return std::to_string(o.*Field); },
             [](ServerOptions& o, const std::string& v) {
                 auto n = number(v, Lo, Hi);
                 // The cast loses nothing as long as Hi fits an int, which holds for each row of
                 // the table. A new row must keep to that.
                 if (n) o.*Field = static_cast<int>(*n);
                 return n.has_value();
             } };
}

// For a text that must not be empty: an empty value is refused and the field keeps what it had.
template <auto Field> OptionInfo text_option(const char* flag, const char* value_name, const char* help) {
    return { flag, value_name, help, [](const ServerOptions& o) { return o.*Field; },
             [](ServerOptions& o, const std::string& v) {
                 if (v.empty()) return false;
                 o.*Field = v;
                 return true;
             } };
}

// A list of character names, comma-separated; "none" for the empty list.
template <auto Field> OptionInfo names_option(const char* flag, const char* help) {
    // The getter and setter mirror each other: an empty field is shown as "none", and "none" is
    // stored as empty. The word must be in lower case, and the names themselves are stored
    // unchecked.
    return { flag, "NAMES", help,
             [](const ServerOptions& o) { return (o.*Field).empty() ? std::string("none") : o.*Field; },
             [](ServerOptions& o, const std::string& v) {
                 o.*Field = v == "none" ? std::string() : v;
                 return true;
             } };
}

// The upper bound for options with no natural limit of their own. It still fits a 32-bit int (at
// most 2,147,483,647), which int_option's cast relies on.
constexpr long BIG = 1'000'000'000;

} // namespace

const std::vector<OptionInfo>& option_table() {
    using O = ServerOptions;
    // Built once, at the first call, and shared from then on; callers get a reference that stays
    // valid. Where 0 means "choose for me", as with the thread counts, the lower bound is 0, so
    // that the setter lets it through.
    static const std::vector<OptionInfo> table = {
        text_option<&O::address>("--address", "ADDR", "listen address"),
        int_option<&O::port, 0, 65535>("--port", "listen port; 0 takes any free port"),
        text_option<&O::db_path>("--db", "FILE", "SQLite database, created when missing"),
        text_option<&O::content_dir>("--content", "DIR", "content folder holding data/classes.json"),
        int_option<&O::max_characters_per_account, 1, 100>("--max-characters", "characters per account"),
        int_option<&O::first_purse, 0, 1'000'000>("--first-purse", "gold a new character starts with"),
        names_option<&O::gm_names>("--gm-names",
                                   "characters (comma-separated, any case) who are game masters"),
        names_option<&O::creator_names>("--creator-names",
                                        "characters (comma-separated, any case) who may record highlights"),
        int_option<&O::io_threads, 0, 64>("--io-threads", "socket threads; 0: half the cores, 1 to 8"),
        int_option<&O::worker_threads, 0, 64>("--workers", "protocol threads; 0: one per core, 2 to 8"),
        int_option<&O::hash_threads, 0, 256>("--hash-threads", "password hashing threads; 0: one per core"),
        int_option<&O::hash_nice, 0, 19>("--hash-nice",
                                         "nice level of the hash threads; higher leaves more to the game"),
        int_option<&O::pbkdf2_iterations, 1, 10'000'000>(
            "--pbkdf2-iterations", "PBKDF2-HMAC-SHA256 iterations for new password hashes"),
        int_option<&O::hash_queue, 1, 1'000'000>(
            "--hash-queue", "logins and sign-ups waiting for a hash thread; past it: busy"),
        int_option<&O::hash_jobs_per_address, 1, 10'000>("--hash-per-address",
                                                         "of those, queued or running for one address"),
        int_option<&O::hash_jobs_per_name, 1, 10'000>("--hash-per-name",
                                                      "of those, queued or running for one account name"),
        int_option<&O::hash_reserve, 0, 1'000'000>(
            "--hash-reserve",
            "places beyond those kept for logins from an address that logged in to the account before"),
        int_option<&O::auth_failures, 1, 1'000'000>(
            "--auth-failures", "refused logins or sign-ups per address or account name..."),
        int_option<&O::auth_window_s, 1, BIG>("--auth-window-s",
                                              "...within this many seconds start a lockout"),
        int_option<&O::auth_lockout_s, 1, BIG>("--auth-lockout-s", "seconds a lockout lasts"),
        int_option<&O::signups_per_address, 1, 1'000'000>("--signups-per-address",
                                                          "registrations per address..."),
        int_option<&O::signup_window_s, 1, BIG>("--signup-window-s", "...within this many seconds"),
        int_option<&O::limiter_entries, 16, 100'000'000>("--limiter-entries",
                                                         "addresses and names the limits remember"),
        int_option<&O::max_connections, 1, 1'000'000>("--max-connections",
                                                      "connections at once, handshakes included"),
        int_option<&O::max_connections_per_address, 1, 1'000'000>("--max-connections-per-address",
                                                                  "connections at once from one address"),
        int_option<&O::max_handshakes_per_address, 1, 1'000'000>(
            "--max-handshakes-per-address", "connections from one address not yet upgraded to WebSocket"),
        int_option<&O::handshake_timeout_ms, 10, BIG>("--handshake-timeout-ms",
                                                      "from accept to the finished WebSocket upgrade"),
        int_option<&O::first_message_timeout_ms, 10, BIG>("--first-message-timeout-ms",
                                                          "from the upgrade to the first message"),
        int_option<&O::login_timeout_ms, 10, BIG>("--login-timeout-ms", "from the upgrade to a login"),
        int_option<&O::idle_timeout_ms, 10, BIG>("--idle-timeout-ms",
                                                 "no frames and no answers to the server's WebSocket pings"),
        int_option<&O::write_timeout_ms, 10, BIG>(
            "--write-timeout-ms", "one write to the client (all the frames waiting go in one)"),
        int_option<&O::close_timeout_ms, 10, BIG>("--close-timeout-ms",
                                                  "from asking a connection to close to its socket closed"),
        int_option<&O::max_frame_bytes, 1024, 64 << 20>("--max-frame-bytes", "bytes of one message"),
        int_option<&O::max_fragments, 1, 1'000'000>("--max-fragments", "WebSocket frames of one message"),
        int_option<&O::max_json_depth, 1, 1000>("--max-json-depth",
                                                "nesting of arrays and objects in a message"),
        int_option<&O::recv_queue_messages, 1, 1'000'000>("--recv-queue-messages",
                                                          "messages of one connection waiting to be handled"),
        int_option<&O::recv_queue_bytes, 1024, BIG>("--recv-queue-bytes", "bytes of those"),
        int_option<&O::send_backlog_ms, 10, BIG>(
            "--send-backlog-ms",
            "how long a frame may wait to be sent to one connection; longer: the client is not reading"),
        int_option<&O::send_queue_bytes, 1024, BIG>(
            "--send-queue-bytes", "bytes waiting to be sent to one connection; more: not reading"),
        int_option<&O::messages_per_second, 1, BIG>(
            "--messages-per-second", "messages per second from one address, all its connections"),
        int_option<&O::message_burst, 1, BIG>("--message-burst", "messages one address may send at once"),
        int_option<&O::db_queue, 1, 10'000'000>("--db-queue", "writes waiting for the database writer"),
        int_option<&O::warnings_per_minute, 1, 1'000'000>("--warnings-per-minute",
                                                          "log lines of each kind of warning per minute"),
    };
    return table;
}

// Works from left to right and writes into out as it goes, so after a false return the options
// before the bad one are already set. A flag given twice keeps its last value. debug and help are
// only ever set to true here; the caller gives them their starting values.
bool parse_options(const std::vector<std::string>& args, ServerOptions& out, bool& debug, bool& help,
                   std::string& error) {
    const auto& table = option_table();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Reading goes on after --help, so a bad argument further on still makes the call fail,
        // with help already set.
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--debug") {
            debug = true;
            continue;
        }
        // The flag must match exactly: "--port=80" is an unknown option, "--port" followed by "80"
        // is not.
        const OptionInfo* option = nullptr;
        for (const auto& o : table)
            if (arg == o.flag) option = &o;
        if (!option) {
            error = "unknown option " + arg;
            return false;
        }
        // Checked before the value is read, since a flag at the very end has nothing after it.
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The ++i steps over the value, so the loop goes on with the next flag. The value is taken
        // whatever it looks like: after "--db", even "--debug" is a file name.
        if (!option->set(out, args[++i])) {
            error = "bad value for " + arg;
            return false;
        }
    }
    return true;
}

std::string usage_text() {
    // Defaults are read from a fresh object through the getters, so the text follows the
    // initialisers in ServerOptions without being kept in step by hand.
    const ServerOptions defaults;
    std::string out = "usage: vandor-server [options]\n";
    auto row = [&out](std::string left, const std::string& help) {
        // Pads the left column to 34 characters: "  --port N" has 10 and gets 24 spaces. The max
        // keeps resize from cutting off a longer flag.
        left.resize(std::max<size_t>(left.size(), 34), ' ');
        out += left + " " + help + "\n";
    };
    for (const auto& o : option_table())
        row(std::string("  ") + o.flag + " " + o.value_name,
            std::string(o.help) + " (default " + o.get(defaults) + ")");
    // These two take no value, so they are not in the table and parse_options handles them by
    // name.
    row("  --debug", "log debug lines");
    row("  --help", "this text");
    return out;
}

} // namespace server
