#pragma once
// The protocol of one connection: accounts, the character list, creation, selection, saving
// and leaving a character. The character in play is the world's (server/world/): the session
// enters it there and hands the world every message of the world's own types. It knows
// nothing of WebSockets; the connection hands it parsed messages and gives it a way to send
// and to close.
//
// Its work runs in order on the worker pool, a bounded batch at a time, so a busy client
// cannot hold a worker for long. A message that needs a password hash or a database write
// hands that to the hash pool or the writer and pauses the session's messages until the
// answer comes back as a task (tasks run while paused). Once the connection closes, whatever
// is still queued is dropped, and a queued hash is not computed.
//
// send(), close(), kick() and closed() may be called from any thread, so another owner of a
// player's messages (the world loop) can answer it directly.

#include "engine/core/record.hpp"
#include "server/character_record.hpp"
#include "server/db_writer.hpp"
#include "server/frame.hpp"
#include "server/server_options.hpp"

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerContext;
struct AccountRow;

struct SessionOutput {
    std::function<void(std::string)> send_text;
    // Several frames in order at once (the world's turn); send_text for each when empty.
    // They may be moved out of the vector.
    std::function<void(std::vector<Frame>&)> send_frames;
    std::function<void(uint16_t code, std::string reason)> close;
};

class ClientSession : public std::enable_shared_from_this<ClientSession> {
public:
    static constexpr const char* KICK_MESSAGE = "Sua conta foi conectada em outro lugar.";
    // Messages handled in one turn on a worker before it goes to other sessions.
    static constexpr int BATCH = 16;

    // peer: "address:port" for the log; group: the address group the limits count against.
    ClientSession(ServerContext& ctx, boost::asio::thread_pool& workers, SessionOutput out, std::string peer,
                  std::string group);

    // From the connection: queues a message. False when too much of this client's input
    // waits already (the connection then closes).
    bool deliver(engine::Record msg, size_t bytes);
    // From the connection: it is closing. Queued work is dropped and the account is left.
    void disconnected();

    // From any thread.
    void send(const engine::Record& r);
    // The frames may be moved out of the vector.
    void send_frames(std::vector<Frame>& frames);
    void close(uint16_t code, std::string reason);
    // Another login took the account: tell the client and close.
    void kick(std::string message);
    bool closed() const { return _closed; }
    bool logged_in() const { return _logged_in; }

private:
    struct Queued {
        engine::Record msg;
        size_t bytes;
        Clock::time_point at; // when it came: the world times steps by it
    };

    // Runs task in order with the messages, also while they are paused. Dropped once closed.
    void post(std::function<void()> task);
    void schedule_locked();
    void drain();
    // Runs a message's or a task's step; a throw costs that step an error answer, not the server.
    void guarded(const std::function<void()>& step);
    void pause();
    void resume();

    // Hands work for the account name to the hash pool and goes on with then. When the address
    // or the name already has its share of hashing, or the pool's queue is full, it answers
    // "busy" at once instead. A login from an address that has logged in to the account before
    // (trusted) is not held by its address's share and may take the places kept for such logins.
    template <typename Result>
    void hash_then(const std::string& name, bool trusted, std::function<Result()> work,
                   std::function<void(Result)> then);
    // Hands a write to the database writer and goes on with then after the commit. False when
    // the writer's queue is full; then nothing runs.
    bool write_then(DbWriter::Work work, std::function<void(StoreResult)> then);

    void handle(const engine::Record& msg);
    // A message of the world's own types goes to it, in order.
    void to_world(const engine::Record& msg, Clock::time_point at);
    void on_login(const engine::Record& msg);
    void on_register(const engine::Record& msg);
    void on_char_create(const engine::Record& msg);
    void on_char_select(const engine::Record& msg);
    void on_char_save(const engine::Record& msg);
    void on_char_deselect();

    void login_as(const AccountRow& account);
    // A refused login or registration: counted against the address and the name.
    void refuse_auth(const std::string& username, const std::string& message);
    void send_auth_error(const std::string& message);
    void enter(CharacterRecord c);
    // The character in play leaves the world (deselect, switch, logout, lost connection).
    void leave_world();
    // Runs then once the world lets the character in play leave by its own choice (at once
    // without one); a character locked by a fight stays, and the world has told it why.
    void when_free_to_leave(std::function<void()> then);
    // Writes a save the world has checked.
    void store_save(std::shared_ptr<CharacterRecord> updated);
    void leave_account();
    void send_error(const std::string& code, const std::string& message);
    void send_char_list();

    ServerContext& _ctx;
    boost::asio::thread_pool& _workers;
    SessionOutput _out;
    std::string _peer;
    std::string _group;
    std::atomic<bool> _closed { false };
    std::atomic<bool> _logged_in { false };

    // Guarded by _mutex.
    std::mutex _mutex;
    std::deque<Queued> _messages;
    size_t _queued_bytes { 0 };
    std::deque<std::function<void()>> _tasks;
    bool _paused { false };
    bool _scheduled { false };

    // Owned by the drain (one at a time); deliver() reads _ticket under _mutex while no drain
    // is scheduled, which is when the drain cannot be changing it.
    int64_t _account_id { 0 };
    // The character in play as the database holds it (shared with the write under way).
    std::shared_ptr<const CharacterRecord> _character;
    // Its entry into the world; 0 when none.
    uint64_t _ticket { 0 };
    // When the message being handled came.
    Clock::time_point _message_at {};
};

} // namespace server
