#include "server/client_session.hpp"

#include "server/char_save.hpp"
#include "server/name_rules.hpp"
#include "server/password_hash.hpp"
#include "server/server_context.hpp"
#include "server/server_log.hpp"
#include "server/world/world_loop.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <fmt/format.h>
#include <fmt/printf.h>

namespace server {
namespace {

using engine::Record;

constexpr const char* BAD_CREDENTIALS = "Usuário ou senha inválidos.";
constexpr const char* EMPTY_CREDENTIALS = "Preencha usuário e senha.";
constexpr const char* NAME_TAKEN = "Este nome de usuário já está em uso.";
constexpr const char* SERVER_FAILURE = "Erro no servidor. Tente novamente.";
constexpr const char* SERVER_BUSY = "Servidor ocupado, tente novamente em instantes.";
constexpr const char* TOO_MANY_SIGNUPS = "Muitas contas criadas deste endereço. Tente novamente mais tarde.";
constexpr size_t MAX_ORIGIN_ENTRIES = 16;
constexpr size_t MAX_ORIGIN_KEY = 64;
constexpr size_t MAX_ORIGIN_VALUE = 256;

// The sign-up origin as kept with the account: a few short text entries.
Record clean_signup_origin(const Record& origin) {
    Record out = Record::object();
    if (!origin.is_object()) return out;
    for (auto it = origin.begin(); it != origin.end() && out.size() < MAX_ORIGIN_ENTRIES; ++it) {
        if (it.key().empty() || it.key().size() > MAX_ORIGIN_KEY) continue;
        std::string value;
        if (it->is_string())
            value = it->get<std::string>();
        else if (it->is_number() || it->is_boolean())
            value = engine::to_json(*it);
        else
            continue;
        if (value.size() > MAX_ORIGIN_VALUE || names::utf8_length(value) < 0) continue;
        if (names::utf8_length(it.key()) < 0) continue;
        out[it.key()] = value;
    }
    return out;
}

// An account name as the hashing share of one name counts it: case-blind, and short (a name
// longer than any account name cannot exist).
std::string name_key(std::string_view name) {
    std::string key(name.substr(0, 64));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// How the world reaches the session of a player in play; it holds no session alive.
class SessionLink : public world::PlayerLink {
public:
    explicit SessionLink(std::weak_ptr<ClientSession> session)
        : _session(std::move(session)) {}
    void send_frames(std::vector<world::Frame>& frames) override {
        if (auto s = _session.lock()) s->send_frames(frames);
    }

private:
    std::weak_ptr<ClientSession> _session;
};

} // namespace

ClientSession::ClientSession(ServerContext& ctx, boost::asio::thread_pool& workers, SessionOutput out,
                             std::string peer, std::string group)
    : _ctx(ctx)
    , _workers(workers)
    , _out(std::move(out))
    , _peer(std::move(peer))
    , _group(std::move(group)) {}

// ---- The session's own queue ----

bool ClientSession::deliver(Record msg, size_t bytes) {
    std::lock_guard lock(_mutex);
    if (_closed) return true; // the connection is going; nothing more is handled
    // A message for the world with nothing of this session before it (no message, no task, no
    // wait, no turn under way: so the character in play stands still) goes to the world at once,
    // in its order, without the turn of a worker: a step's answer waits for one thread less.
    if (_ticket && !_paused && !_scheduled && _messages.empty() && _tasks.empty() &&
        _ctx.world->handles(engine::rec::s(msg, "type"))) {
        to_world(msg, _ctx.hooks.now ? _ctx.hooks.now() : Clock::now());
        return true;
    }
    if (_messages.size() >= static_cast<size_t>(_ctx.options.recv_queue_messages) ||
        _queued_bytes + bytes > static_cast<size_t>(_ctx.options.recv_queue_bytes))
        return false;
    _messages.push_back(Queued { std::move(msg), bytes, _ctx.hooks.now ? _ctx.hooks.now() : Clock::now() });
    _queued_bytes += bytes;
    _ctx.recv_queue_bytes += static_cast<int64_t>(bytes);
    schedule_locked();
    return true;
}

void ClientSession::disconnected() {
    std::lock_guard lock(_mutex);
    if (_closed.exchange(true)) return;
    _ctx.recv_queue_bytes -= static_cast<int64_t>(_queued_bytes);
    _queued_bytes = 0;
    _messages.clear();
    _tasks.clear();
    // The one task a closed session still runs: giving up its account.
    _tasks.push_back([this] { leave_account(); });
    schedule_locked();
}

void ClientSession::post(std::function<void()> task) {
    std::lock_guard lock(_mutex);
    if (_closed) return;
    _tasks.push_back(std::move(task));
    schedule_locked();
}

void ClientSession::schedule_locked() {
    if (_scheduled) return;
    if (_tasks.empty() && (_paused || _closed || _messages.empty())) return;
    _scheduled = true;
    boost::asio::post(_workers, [self = shared_from_this()] { self->drain(); });
}

void ClientSession::drain() {
    for (int n = 0; n < BATCH; ++n) {
        std::function<void()> task;
        std::optional<Record> msg;
        {
            std::lock_guard lock(_mutex);
            if (!_tasks.empty()) {
                task = std::move(_tasks.front());
                _tasks.pop_front();
            } else if (!_paused && !_closed && !_messages.empty()) {
                Queued q = std::move(_messages.front());
                _messages.pop_front();
                _queued_bytes -= q.bytes;
                _ctx.recv_queue_bytes -= static_cast<int64_t>(q.bytes);
                msg = std::move(q.msg);
                _message_at = q.at;
            } else {
                _scheduled = false;
                return;
            }
        }
        guarded([&] {
            if (task)
                task();
            else
                handle(*msg);
        });
    }
    // A full batch: give the worker back and carry on behind the other sessions.
    std::lock_guard lock(_mutex);
    _scheduled = false;
    schedule_locked();
}

void ClientSession::guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        // Storage trouble or a bug must cost this message, not the server.
        slog::error(fmt::format("[server] message from {} failed: {}", _peer, e.what()));
        send_error("server_error", SERVER_FAILURE);
    }
}

void ClientSession::pause() {
    std::lock_guard lock(_mutex);
    _paused = true;
}

void ClientSession::resume() {
    std::lock_guard lock(_mutex);
    _paused = false;
}

template <typename Result>
void ClientSession::hash_then(const std::string& name, bool trusted, std::function<Result()> work,
                              std::function<void(Result)> then) {
    struct Held {
        AddressCounter::Slot address, name;
        void release() {
            address.release();
            name.release();
        }
    };
    auto held = std::make_shared<Held>();
    // What the caller holds for the job (a sign-up's claim) goes before the answer does: the
    // client may try again the moment it reads "busy".
    auto turn_away = [&] {
        then = nullptr;
        send_auth_error(SERVER_BUSY);
    };
    if (!trusted) {
        held->address = _ctx.hashes_per_address.try_acquire(_group, _ctx.options.hash_jobs_per_address);
        if (!held->address) {
            _ctx.log.warn("busy", fmt::format("[server] {} has {} logins being hashed; turned away one more",
                                              _group, _ctx.options.hash_jobs_per_address));
            return turn_away();
        }
    }
    held->name = _ctx.hashes_per_name.try_acquire(name_key(name), _ctx.options.hash_jobs_per_name);
    if (!held->name) {
        _ctx.log.warn("busy", fmt::format("[server] an account name has {} logins being hashed; turned away "
                                          "one more from {}",
                                          _ctx.options.hash_jobs_per_name, _group));
        return turn_away();
    }
    std::weak_ptr<ClientSession> weak = weak_from_this();
    const bool queued = _ctx.hashing.submit(
        [weak, held, work = std::move(work), then = std::move(then)]() mutable {
            auto self = weak.lock();
            if (!self || self->closed()) return; // its connection is gone: no hashing for it
            if (self->_ctx.hooks.before_hash) self->_ctx.hooks.before_hash();
            Result result = work();
            held->release();
            self->post([self, result = std::move(result), then = std::move(then)]() mutable {
                self->resume();
                then(std::move(result));
            });
        },
        trusted);
    if (queued) return pause();
    _ctx.log.warn("busy",
                  fmt::format("[server] password hashing is full ({} waiting); turned away a login from {}",
                              _ctx.options.hash_queue, _peer));
    turn_away();
}

bool ClientSession::write_then(DbWriter::Work work, std::function<void(StoreResult)> then) {
    auto self = shared_from_this();
    const bool queued = _ctx.db.write(std::move(work), [self, then = std::move(then)](StoreResult r) mutable {
        self->post([self, r, then = std::move(then)] {
            self->resume();
            then(r);
        });
    });
    if (queued)
        pause();
    else
        _ctx.log.warn("db-full",
                      fmt::format("[server] the database writer has {} writes waiting; turned away a "
                                  "request from {}",
                                  _ctx.options.db_queue, _peer));
    return queued;
}

// ---- From any thread ----

void ClientSession::send(const Record& r) {
    if (!_closed && _out.send_text) _out.send_text(engine::to_json(r));
}

void ClientSession::send_frames(std::vector<Frame>& frames) {
    if (_closed) return;
    if (_out.send_frames) return _out.send_frames(frames);
    if (_out.send_text)
        for (const auto& f : frames)
            _out.send_text(*f);
}

void ClientSession::close(uint16_t code, std::string reason) {
    if (_out.close) _out.close(code, std::move(reason));
}

void ClientSession::kick(std::string message) {
    post([this, message = std::move(message)] {
        slog::print(
            fmt::format("[server] account {} logged in elsewhere; ending session of {}", _account_id, _peer));
        send(Record { { "type", "kicked" }, { "message", message } });
        // The account now belongs to the new session: drop it here without releasing the claim.
        leave_world();
        _account_id = 0;
        _character.reset();
        close(1000, "kicked");
    });
}

// ---- The protocol ----

void ClientSession::handle(const Record& msg) {
    // (ping never gets here: the connection answers it at once.)
    const std::string type = engine::rec::s(msg, "type");
    if (type == "auth_login") return on_login(msg);
    if (type == "auth_register") return on_register(msg);
    if (_ctx.world->handles(type)) return to_world(msg, _message_at);

    const bool account_message = type == "char_list" || type == "char_create" || type == "char_select" ||
                                 type == "char_save" || type == "char_deselect";
    if (!account_message) {
        std::string shown = type.substr(0, 64);
        for (char& ch : shown)
            if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
        slog::debug(fmt::format("[server] ignored message type '{}' from {}", shown, _peer));
        return;
    }
    if (_account_id == 0) return send_error("not_logged_in", "Faça login primeiro.");
    if (type == "char_list") return send_char_list();
    if (type == "char_save") return on_char_save(msg);
    // The rest take the character in play out of the world.
    when_free_to_leave([this, msg, type] {
        if (type == "char_create") return on_char_create(msg);
        if (type == "char_select") return on_char_select(msg);
        on_char_deselect();
    });
}

void ClientSession::to_world(const Record& msg, Clock::time_point at) {
    // Without a character in play there is nobody there to act.
    if (_ticket && !_ctx.world->input(_ticket, msg, at))
        _ctx.log.warn(
            "world-queue",
            fmt::format("[server] the world has too many messages of {} waiting; one dropped", _peer));
}

void ClientSession::when_free_to_leave(std::function<void()> then) {
    if (!_ticket) return then();
    pause();
    auto self = shared_from_this();
    _ctx.world->may_leave(_ticket, [self, then = std::move(then)](bool free) {
        self->post([self, free, then] {
            self->resume();
            if (free) then();
        });
    });
}

void ClientSession::on_login(const Record& msg) {
    const std::string username = names::trim_blanks(engine::rec::s(msg, "username"));
    const std::string password = engine::rec::s(msg, "password");
    if (username.empty() || password.empty()) return refuse_auth(username, EMPTY_CREDENTIALS);
    if (_ctx.auth.locked(_group, username)) return send_auth_error(LOCKED_OUT_TEXT);

    std::optional<AccountRow> account;
    if (username.size() <= names::USERNAME_MAX) account = _ctx.db.find_account(username);
    const int iterations = _ctx.options.pbkdf2_iterations;
    const std::string stored = account ? account->password_hash : std::string();
    // An unknown name costs the same hashing time as a known one, so timing tells nothing.
    auto check = [password, stored, iterations]() -> bool {
        if (stored.empty()) {
            password::dummy_verify(password, iterations);
            return false;
        }
        return password::verify(password, stored);
    };
    auto then = [this, username, account](bool ok) {
        if (!ok) return refuse_auth(username, BAD_CREDENTIALS);
        login_as(*account);
    };
    hash_then<bool>(username, account && _ctx.auth.known(_group, username), check, then);
}

void ClientSession::on_register(const Record& msg) {
    const std::string username = names::trim_blanks(engine::rec::s(msg, "username"));
    const std::string password = engine::rec::s(msg, "password");
    const std::string email = names::trim_blanks(engine::rec::s(msg, "email"));
    if (username.empty() || password.empty()) return refuse_auth(username, EMPTY_CREDENTIALS);
    if (_ctx.auth.locked(_group, username)) return send_auth_error(LOCKED_OUT_TEXT);
    for (const std::string& problem :
         { names::username_error(username), names::password_error(password), names::email_error(email) })
        if (!problem.empty()) return refuse_auth(username, problem);
    if (_ctx.db.find_account(username)) return refuse_auth(username, NAME_TAKEN);

    // The allowance counts accounts made: the claim holds a place while the sign-up is under way
    // and gives it back unless the account is stored.
    auto claim = _ctx.auth.claim_signup(_group);
    if (!claim) {
        _ctx.log.warn("signup", fmt::format("[server] sign-up limit reached for {}", _group));
        return send_auth_error(TOO_MANY_SIGNUPS);
    }
    const std::string origin = engine::to_json(clean_signup_origin(engine::rec::obj(msg, "signup_origin")));
    const int iterations = _ctx.options.pbkdf2_iterations;
    auto make_hash = [password, iterations] { return password::hash(password, iterations); };
    auto then = [this, username, email, origin, claim = std::move(claim)](std::string hash) {
        auto id = std::make_shared<int64_t>(0);
        auto store = [=](WriteTxn& tx) {
            return store::create_account(tx, username, hash, email, origin, *id);
        };
        auto stored = [this, id, username, hash, claim](StoreResult r) {
            if (r == StoreResult::Taken) return refuse_auth(username, NAME_TAKEN);
            if (r != StoreResult::Ok) return send_auth_error(SERVER_FAILURE);
            claim->keep();
            slog::print(fmt::format("[server] account {} registered from {}", *id, _peer));
            login_as(AccountRow { *id, username, hash });
        };
        if (!write_then(store, stored)) send_auth_error(SERVER_BUSY);
    };
    // The claim lives in `then` alone, so a sign-up turned away gives it back before its answer.
    hash_then<std::string>(username, false, make_hash, std::move(then));
}

void ClientSession::login_as(const AccountRow& account) {
    if (_account_id != account.id) leave_account();
    leave_world(); // logging in again on the same connection starts from the character list
    _character.reset();
    _ctx.auth.succeeded(_group, account.username);
    if (auto previous = _ctx.sessions.claim(account.id, shared_from_this())) previous->kick(KICK_MESSAGE);
    _account_id = account.id;
    _logged_in = true;
    // Nobody waits for this one; a full writer queue only loses the time stamp.
    _ctx.db.write([id = account.id](WriteTxn& tx) { return store::record_login(tx, id); });
    slog::print(fmt::format("[server] account {} logged in from {}", account.id, _peer));
    send(Record { { "type", "auth_ok" }, { "username", account.username } });
    send_char_list();
}

void ClientSession::refuse_auth(const std::string& username, const std::string& message) {
    const auto started = _ctx.auth.failed(_group, username);
    _ctx.log.print("auth", fmt::format("[server] refused authentication from {}", _peer));
    const auto& o = _ctx.options;
    if (started.address)
        _ctx.log.warn("lockout", fmt::format("[server] {} locked out for {} s after {} refused attempts",
                                             _group, o.auth_lockout_s, o.auth_failures));
    if (started.name)
        _ctx.log.warn("lockout",
                      fmt::format("[server] an account name is locked out for {} s after {} refused "
                                  "attempts (the last from {})",
                                  o.auth_lockout_s, o.auth_failures, _group));
    send_auth_error(message);
}

void ClientSession::send_auth_error(const std::string& message) {
    send(Record { { "type", "auth_error" }, { "message", message } });
}

void ClientSession::on_char_create(const Record& msg) {
    const std::string name = names::trim_blanks(engine::rec::s(msg, "name"));
    if (auto problem = names::char_name_error(name); !problem.empty())
        return send_error("invalid_name", problem);
    const ClassInfo* cls = _ctx.classes.find(engine::rec::s(msg, "class"));
    if (!cls) return send_error("invalid_class", "Classe inválida.");

    auto c = std::make_shared<CharacterRecord>(new_character(_account_id, name, *cls));
    c->gold = _ctx.options.first_purse;
    const int max = _ctx.options.max_characters_per_account;
    auto store = [c, max](WriteTxn& tx) { return store::create_character(tx, *c, max); };
    auto stored = [this, c, max](StoreResult r) {
        switch (r) {
        case StoreResult::Ok:
            break;
        case StoreResult::Taken:
            return send_error("name_taken", "Já existe um personagem com esse nome.");
        case StoreResult::Limit:
            return send_error("char_limit",
                              fmt::sprintf("Limite de %d personagens por conta atingido.", max));
        default:
            return send_error("server_error", SERVER_FAILURE);
        }
        slog::print(
            fmt::format("[server] account {} created character {} ({})", _account_id, c->id, c->class_key));
        // The list first, so the client's stored list already holds the new character.
        send_char_list();
        enter(std::move(*c));
    };
    if (!write_then(store, stored)) send_error("server_busy", SERVER_BUSY);
}

void ClientSession::on_char_select(const Record& msg) {
    const int64_t id = engine::rec::i(msg, "character_id", -1);
    auto c = id > 0 ? _ctx.db.load_character(id, _account_id) : std::nullopt;
    if (!c) return send_error("char_not_found", "Personagem não encontrado.");
    if (!_ticket || !_character || _character->id != id) return enter(std::move(*c));
    // The character in play again: what the world writes as it leaves (its last acts, its
    // place) is not in the row just read. It leaves first and is read again once that is on disk.
    pause();
    auto self = shared_from_this();
    _ctx.world->leave(_ticket, [self, id] {
        self->post([self, id] {
            self->resume();
            auto again = self->_ctx.db.load_character(id, self->_account_id);
            if (!again) return self->send_error("char_not_found", "Personagem não encontrado.");
            self->enter(std::move(*again));
        });
    });
    _ticket = 0;
}

void ClientSession::enter(CharacterRecord c) {
    slog::print(fmt::format("[server] account {} entered the world as character {}", _account_id, c.id));
    leave_world();
    // The world answers with world_enter, from where it holds the character. The messages
    // behind wait until it has, so a client cannot heap entries on the world faster than it
    // takes them.
    pause();
    auto self = shared_from_this();
    _ticket = _ctx.world->enter(c, std::make_shared<SessionLink>(weak_from_this()),
                                [self] { self->post([self] { self->resume(); }); });
    _character = std::make_shared<const CharacterRecord>(std::move(c));
}

void ClientSession::leave_world() {
    if (_ticket) _ctx.world->leave(_ticket);
    _ticket = 0;
}

void ClientSession::on_char_save(const Record& msg) {
    if (!_character || !_ticket) return send_error("not_in_game", "Nenhum personagem em jogo.");
    auto updated = std::make_shared<CharacterRecord>(*_character);
    const int refused = apply_char_save(*updated, msg, _ctx.classes.find(updated->class_key));
    if (refused > 0)
        _ctx.log.warn("save", fmt::format("[server] char_save of character {}: {} fields refused",
                                          updated->id, refused));
    // The world puts in what it holds (the position it has checked, the chests it gave) and
    // takes the rest; the messages behind wait for it.
    pause();
    auto self = shared_from_this();
    _ctx.world->save(_ticket, *updated, [self](std::optional<CharacterRecord> checked) {
        self->post([self, checked = std::move(checked)]() mutable {
            self->resume();
            if (!checked) return self->send_error("not_in_game", "Nenhum personagem em jogo.");
            self->store_save(std::make_shared<CharacterRecord>(std::move(*checked)));
        });
    });
}

void ClientSession::store_save(std::shared_ptr<CharacterRecord> updated) {
    // The writer is given what is stored too, so it writes only the rows that changed.
    auto store = [updated, stored = _character](WriteTxn& tx) {
        return store::save_character(tx, *updated, stored.get());
    };
    auto done = [this, updated](StoreResult r) {
        if (!_character || _character->id != updated->id) return; // left meanwhile (a kick)
        switch (r) {
        case StoreResult::Ok:
            _character = updated;
            return send(Record { { "type", "save_ack" } });
        case StoreResult::Missing:
            _character.reset();
            return send_error("char_not_found", "Personagem não encontrado.");
        default:
            return send_error("save_failed", "Erro ao salvar o personagem.");
        }
    };
    if (!write_then(store, done)) send_error("server_busy", SERVER_BUSY);
}

void ClientSession::on_char_deselect() {
    if (_character)
        slog::print(fmt::format("[server] account {} left character {}", _account_id, _character->id));
    leave_world();
    _character.reset();
    send_char_list();
}

void ClientSession::leave_account() {
    leave_world();
    if (_account_id != 0) _ctx.sessions.release(_account_id, this);
    _account_id = 0;
    _character.reset();
}

void ClientSession::send_error(const std::string& code, const std::string& message) {
    send(Record { { "type", "error" }, { "code", code }, { "message", message } });
}

void ClientSession::send_char_list() {
    Record list = Record::array();
    for (const auto& c : _ctx.db.list_characters(_account_id))
        list.push_back(summary_record(c));
    send(Record { { "type", "char_list" }, { "characters", std::move(list) } });
}

} // namespace server
