#pragma once
// Runs the stand-in server in-process for a test: a temp database of its own, port 0,
// cheap password hashing, and limits per address and per account out of the way (the tests
// of those limits set them back). The content folder defaults to the repo's.

#include "engine/core/record.hpp"
#include "server/game_server.hpp"
#include "server/world/world.hpp"
#include "ws_test_client.hpp"

#include <future>
#include <memory>
#include <optional>
#include <string>

namespace testkit {

// A fresh directory under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

class ServerFixture {
public:
    explicit ServerFixture(std::string content_dir = VANDOR_SOURCE_DIR);
    ~ServerFixture();

    // Change before start(); port stays 0 unless set.
    server::ServerOptions& options() { return _options; }
    server::ServerHooks& hooks() { return _hooks; }
    bool start();
    void stop();
    // Stops and starts again on the same database (the port changes).
    bool restart();

    server::GameServer* server() { return _server.get(); }
    std::string url() const; // ws://127.0.0.1:PORT/ws
    const std::string& db_path() const { return _options.db_path; }

private:
    TempDir _dir;
    server::ServerOptions _options;
    server::ServerHooks _hooks;
    std::unique_ptr<server::GameServer> _server;
};

struct AuthResult {
    bool ok { false };
    std::string message;                                 // auth_error's text
    engine::Record characters = engine::Record::array(); // char_list's list after auth_ok
};

// One registration or login exchange: sends it and waits for auth_ok + char_list or auth_error.
AuthResult register_account(WsTestClient& c, const std::string& user, const std::string& password,
                            const std::string& email = "", std::chrono::milliseconds timeout = 10s);
AuthResult login(WsTestClient& c, const std::string& user, const std::string& password,
                 std::chrono::milliseconds timeout = 10s);

// Sends char_create and returns its answer: world_enter or error (nothing on timeout).
std::optional<engine::Record> create_character(WsTestClient& c, const std::string& name,
                                               const std::string& cls,
                                               std::chrono::milliseconds timeout = 5s);

// Marks the character dead in the server's world, as a fatal hit would; true once done.
inline bool kill_in_world(ServerFixture& server, int64_t character_id) {
    auto done = std::make_shared<std::promise<bool>>();
    auto killed = done->get_future();
    const bool posted = server.server() && server.server()->post_to_world([=](server::world::World& w) {
        auto it = w.state().by_character.find(character_id);
        if (it == w.state().by_character.end()) return done->set_value(false);
        it->second->hp = 0;
        it->second->dead = true;
        done->set_value(true);
    });
    return posted && killed.wait_for(std::chrono::seconds(5)) == std::future_status::ready && killed.get();
}

} // namespace testkit
