#pragma once
// Settings of one server instance; main.cpp fills them from the command line through
// parse_options, tests fill them directly (port 0, a temp database, cheap hashing).
// Every limit the server applies is here, with its default.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct ServerOptions {
    std::string address { "127.0.0.1" };
    int port { 8080 }; // 0 picks a free port; GameServer::port() tells which
    std::string db_path { "vandor-server.db" };
    std::string content_dir { "." }; // holds data/classes.json
    int max_characters_per_account { 8 };
    int first_purse { 100 }; // gold a new character starts with
    // Character names (any case) whose characters are game masters, and creators.
    std::string gm_names;
    std::string creator_names;

    // Threads. 0 chooses from the number of cores.
    int io_threads { 0 };     // sockets and frames (JSON parsed here): half the cores, 1 to 8
    int worker_threads { 0 }; // protocol work and storage reads: one per core, 2 to 8
    int hash_threads { 0 };   // password hashing: one per core
    int hash_nice { 10 };     // their nice level: busy hashing leaves the cores to the game

    // Passwords and the limits on trying them.
    int pbkdf2_iterations { 600000 };
    int hash_queue { 256 };          // logins and sign-ups waiting for a hash thread
    int hash_jobs_per_address { 4 }; // of those, queued or running for one address
    int hash_jobs_per_name { 4 };    // ...and for one account name
    int hash_reserve { 64 };         // beyond those, kept for logins from an account's known addresses
    int auth_failures { 5 };         // refused attempts per address or account name...
    int auth_window_s { 300 };       // ...within this window start a lockout
    int auth_lockout_s { 60 };
    int signups_per_address { 5 }; // registrations per address...
    int signup_window_s { 3600 };  // ...within this window
    int limiter_entries { 65536 }; // addresses and names the limits remember

    // Connections.
    int max_connections { 1024 }; // all at once, handshakes included
    int max_connections_per_address { 32 };
    int max_handshakes_per_address { 8 };   // accepted but not yet upgraded to WebSocket
    int handshake_timeout_ms { 10000 };     // from accept to the finished upgrade
    int first_message_timeout_ms { 15000 }; // from the upgrade to the first message
    int login_timeout_ms { 300000 };        // from the upgrade to a login
    int idle_timeout_ms { 120000 };         // no frames and no answers to WebSocket pings
    int write_timeout_ms { 20000 };         // one write to the client
    int close_timeout_ms { 5000 };          // from asking to close to the socket closed

    // Frames and queues of one connection.
    int max_frame_bytes { 1 << 20 };
    int max_fragments { 1024 };       // WebSocket frames of one message (some clients send 4 KiB frames)
    int max_json_depth { 32 };        // nesting of arrays and objects
    int recv_queue_messages { 1024 }; // messages waiting to be handled
    int recv_queue_bytes { 8 << 20 };
    // A client is not reading when a frame for it waits longer than this, or when more than
    // these bytes wait for it.
    int send_backlog_ms { 10000 };
    int send_queue_bytes { 8 << 20 };
    int messages_per_second { 200 }; // per address, over all its connections
    int message_burst { 400 };

    int db_queue { 4096 };          // writes waiting for the database writer
    int warnings_per_minute { 60 }; // of each kind; the rest are counted
};

using Clock = std::chrono::steady_clock;

// Test hooks; empty ones are not used.
struct ServerHooks {
    // The clock of the attempt counters, rate limits and warning limits (steady_clock).
    std::function<Clock::time_point()> now;
    // Runs on a hash thread before each password hash (a test can hold hashing here).
    std::function<void()> before_hash;
    // Runs on the database writer before each write; false fails that write (a test can hold
    // the writes here, or make them fail).
    std::function<bool()> before_write;
    // Asked before each write to a client ("address:port"); true holds the write back a while
    // (a test can make a client's frames pile up in its queue).
    std::function<bool(std::string_view peer)> hold_writes;
};

// One command-line option: its flag, what it sets and its allowed range.
struct OptionInfo {
    const char* flag;
    const char* value_name;
    const char* help;
    std::string (*get)(const ServerOptions&);
    bool (*set)(ServerOptions&, const std::string&);
};

// Every option that takes a value, in the order usage lists them.
const std::vector<OptionInfo>& option_table();

// Reads "--flag value" pairs (and --debug, --help). False with a message in error on a bad
// argument; help is set when --help was given.
bool parse_options(const std::vector<std::string>& args, ServerOptions& out, bool& debug, bool& help,
                   std::string& error);
std::string usage_text();

} // namespace server
