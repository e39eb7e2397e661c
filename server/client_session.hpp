#pragma once
// The protocol of one connection, from login to world entry: accounts, the character
// list, creation, selection, saving and leaving a character. It knows nothing of
// WebSockets; the connection hands it parsed messages and gives it a way to send and
// to close. Its work runs in order on a strand of the worker pool, so a slow password
// hash or database write never holds up the network thread or another client.

#include "engine/core/record.hpp"
#include "server/character_record.hpp"

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace server {

struct ServerContext;
struct AccountRow;

struct SessionOutput {
    std::function<void(std::string)> send_text;
    std::function<void(uint16_t code, std::string reason)> close;
};

class ClientSession : public std::enable_shared_from_this<ClientSession> {
public:
    using Strand = boost::asio::strand<boost::asio::thread_pool::executor_type>;
    static constexpr size_t MAX_QUEUED = 4096;
    static constexpr const char* KICK_MESSAGE = "Sua conta foi conectada em outro lugar.";

    ClientSession(ServerContext& ctx, boost::asio::thread_pool& workers, SessionOutput out, std::string peer);

    // From any thread. False when the client has flooded the queue.
    bool deliver(engine::Record msg);
    // From any thread: another login took the account.
    void kick(std::string message);
    // From any thread: the connection is gone.
    void disconnected();

private:
    void pump();
    void handle(const engine::Record& msg);
    void on_login(const engine::Record& msg);
    void on_register(const engine::Record& msg);
    void on_char_create(const engine::Record& msg);
    void on_char_select(const engine::Record& msg);
    void on_char_save(const engine::Record& msg);
    void on_char_deselect();

    void login_as(const AccountRow& account);
    void fail_auth(std::string message);
    void enter(CharacterRecord c);
    void leave_account();
    void send(const engine::Record& r);
    void send_error(const std::string& code, const std::string& message);
    void send_char_list();

    ServerContext& _ctx;
    Strand _strand;
    boost::asio::steady_timer _timer;
    SessionOutput _out;
    std::string _peer;
    std::atomic<size_t> _queued { 0 };

    // Owned by the strand.
    std::deque<engine::Record> _queue;
    bool _paused { false }; // a failed login's delay is running
    bool _closed { false };
    int _failed_auth { 0 };
    int64_t _account_id { 0 };
    std::optional<CharacterRecord> _character;
};

} // namespace server
