/*
 * Gives a test an in-process server in a folder of its own and drives the first messages a client
 * exchanges with it. The constructor only fills in options; start() builds the server from them,
 * and stop() destroys it while the database file stays, which is what restart() relies on. The
 * helpers each send one request, then read messages until a deciding one arrives or a fixed
 * deadline passes.
 */
#include "server_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testkit {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vandor-test-XXXXXX").string();
    // mkdtemp rewrites the six X characters in place, so it gets a writable copy ending in a NUL;
    // the result might be /tmp/vandor-test-a1B2c3.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    _path = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor; what
    // could not be removed stays behind.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

ServerFixture::ServerFixture(std::string content_dir) {
    _options.address = "127.0.0.1";
    _options.port = 0;
    _options.db_path = _dir.path() + "/server.db";
    _options.content_dir = std::move(content_dir);
    _options.pbkdf2_iterations = 1000;
    _options.worker_threads = 4;
    _options.hash_threads = 4;
    // Tests run many clients from one address in quick succession; the tests of these limits
    // set them back to what the server ships with.
    _options.auth_failures = 1'000'000;
    _options.signups_per_address = 1'000'000;
    _options.hash_jobs_per_address = 1'000'000;
    _options.max_connections_per_address = 100'000;
    _options.max_handshakes_per_address = 100'000;
    _options.messages_per_second = 1'000'000;
    _options.message_burst = 1'000'000;
}

// Members are destroyed in reverse order of declaration, so the folder with the database goes
// last, after the server has stopped.
ServerFixture::~ServerFixture() { stop(); }

bool ServerFixture::start() {
    _server = std::make_unique<server::GameServer>(_options, _hooks);
    return _server->start();
}

void ServerFixture::stop() {
    // Null before the first start and after a stop, so a second stop does nothing.
    if (_server) _server->stop();
    _server.reset();
}

bool ServerFixture::restart() {
    stop();
    return start();
}

std::string ServerFixture::url() const { return _server ? _server->url() : std::string(); }

namespace {

// Skips messages of other types, auth_ok among them: ok becomes true only when char_list arrives.
// The deadline is set once, so unrelated traffic cannot extend the wait.
AuthResult await_auth(WsTestClient& c, std::chrono::milliseconds timeout) {
    AuthResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        auto msg = left.count() > 0 ? c.recv(left) : std::nullopt;
        if (!msg) {
            result.message = "no reply";
            return result;
        }
        const std::string type = engine::rec::s(*msg, "type");
        if (type == "auth_error" || type == "error") {
            result.message = engine::rec::s(*msg, "message");
            return result;
        }
        if (type == "char_list") {
            result.ok = true;
            result.characters = engine::rec::list(*msg, "characters");
            return result;
        }
    }
}

} // namespace

AuthResult register_account(WsTestClient& c, const std::string& user, const std::string& password,
                            const std::string& email, std::chrono::milliseconds timeout) {
    c.send(engine::Record {
        { "type", "auth_register" }, { "username", user }, { "password", password }, { "email", email } });
    return await_auth(c, timeout);
}

AuthResult login(WsTestClient& c, const std::string& user, const std::string& password,
                 std::chrono::milliseconds timeout) {
    c.send(engine::Record { { "type", "auth_login" }, { "username", user }, { "password", password } });
    return await_auth(c, timeout);
}

std::optional<engine::Record> create_character(WsTestClient& c, const std::string& name,
                                               const std::string& cls, std::chrono::milliseconds timeout) {
    c.send(engine::Record { { "type", "char_create" }, { "name", name }, { "class", cls } });
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        auto msg = left.count() > 0 ? c.recv(left) : std::nullopt;
        if (!msg) return std::nullopt;
        const std::string type = engine::rec::s(*msg, "type");
        if (type == "world_enter") return msg;
        // An error is returned just as a success is, so the caller must look at the type; an empty
        // result means no answer came.
        if (type == "error") return msg;
    }
}

} // namespace testkit
