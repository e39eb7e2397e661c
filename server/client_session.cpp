#include "server/client_session.hpp"

#include "server/char_save.hpp"
#include "server/name_rules.hpp"
#include "server/password_hash.hpp"
#include "server/server_context.hpp"
#include "server/server_log.hpp"

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <fmt/format.h>
#include <fmt/printf.h>

namespace server {
namespace {

using engine::Record;

constexpr const char* BAD_CREDENTIALS = "Usuário ou senha inválidos.";
constexpr const char* EMPTY_CREDENTIALS = "Preencha usuário e senha.";
constexpr const char* SERVER_FAILURE = "Erro no servidor. Tente novamente.";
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

} // namespace

ClientSession::ClientSession(ServerContext& ctx, boost::asio::thread_pool& workers, SessionOutput out,
                             std::string peer)
    : _ctx(ctx)
    , _strand(boost::asio::make_strand(workers.get_executor()))
    , _timer(_strand)
    , _out(std::move(out))
    , _peer(std::move(peer)) {}

bool ClientSession::deliver(Record msg) {
    if (_queued.fetch_add(1) >= MAX_QUEUED) {
        _queued.fetch_sub(1);
        return false;
    }
    boost::asio::post(_strand, [self = shared_from_this(), msg = std::move(msg)]() mutable {
        if (self->_closed) {
            --self->_queued;
            return;
        }
        self->_queue.push_back(std::move(msg));
        self->pump();
    });
    return true;
}

void ClientSession::kick(std::string message) {
    boost::asio::post(_strand, [self = shared_from_this(), message = std::move(message)] {
        if (self->_closed) return;
        slog::print(fmt::format("[server] account {} logged in elsewhere; ending session of {}",
                                self->_account_id, self->_peer));
        self->send(Record { { "type", "kicked" }, { "message", message } });
        // The account now belongs to the new session: drop it here without releasing the claim.
        self->_account_id = 0;
        self->_character.reset();
        self->_closed = true;
        self->_queued -= self->_queue.size();
        self->_queue.clear();
        self->_timer.cancel();
        self->_out.close(1000, "kicked");
    });
}

void ClientSession::disconnected() {
    boost::asio::post(_strand, [self = shared_from_this()] {
        self->_closed = true;
        self->_queued -= self->_queue.size();
        self->_queue.clear();
        self->_timer.cancel();
        self->leave_account();
    });
}

void ClientSession::pump() {
    while (!_paused && !_closed && !_queue.empty()) {
        Record msg = std::move(_queue.front());
        _queue.pop_front();
        --_queued;
        try {
            handle(msg);
        } catch (const std::exception& e) {
            // Storage trouble or a bug must cost this message, not the server.
            slog::error(fmt::format("[server] message from {} failed: {}", _peer, e.what()));
            send_error("server_error", SERVER_FAILURE);
        }
    }
}

void ClientSession::handle(const Record& msg) {
    const std::string type = engine::rec::s(msg, "type");
    if (type == "ping") {
        Record pong { { "type", "pong" } };
        if (msg.contains("t") && msg["t"].is_number()) pong["t"] = msg["t"];
        send(pong);
        return;
    }
    if (type == "auth_login") return on_login(msg);
    if (type == "auth_register") return on_register(msg);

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
    if (type == "char_create") return on_char_create(msg);
    if (type == "char_select") return on_char_select(msg);
    if (type == "char_save") return on_char_save(msg);
    on_char_deselect();
}

void ClientSession::on_login(const Record& msg) {
    const std::string username = names::trim_blanks(engine::rec::s(msg, "username"));
    const std::string password = engine::rec::s(msg, "password");
    if (username.empty() || password.empty()) return fail_auth(EMPTY_CREDENTIALS);

    std::optional<AccountRow> account;
    if (username.size() <= names::USERNAME_MAX) account = _ctx.db.find_account(username);
    if (!account) {
        password::dummy_verify(password, _ctx.options.pbkdf2_iterations);
        return fail_auth(BAD_CREDENTIALS);
    }
    if (!password::verify(password, account->password_hash)) return fail_auth(BAD_CREDENTIALS);
    login_as(*account);
}

void ClientSession::on_register(const Record& msg) {
    const std::string username = names::trim_blanks(engine::rec::s(msg, "username"));
    const std::string password = engine::rec::s(msg, "password");
    const std::string email = names::trim_blanks(engine::rec::s(msg, "email"));
    if (username.empty() || password.empty()) return fail_auth(EMPTY_CREDENTIALS);
    for (const std::string& problem :
         { names::username_error(username), names::password_error(password), names::email_error(email) })
        if (!problem.empty()) return fail_auth(problem);

    if (_ctx.db.find_account(username)) return fail_auth("Este nome de usuário já está em uso.");
    const std::string origin = engine::to_json(clean_signup_origin(engine::rec::obj(msg, "signup_origin")));
    const std::string hash = password::hash(password, _ctx.options.pbkdf2_iterations);
    int64_t id = 0;
    switch (_ctx.db.create_account(username, hash, email, origin, id)) {
    case StoreResult::Ok:
        break;
    case StoreResult::Taken:
        return fail_auth("Este nome de usuário já está em uso.");
    default:
        return send(Record { { "type", "auth_error" }, { "message", SERVER_FAILURE } });
    }
    slog::print(fmt::format("[server] account {} registered from {}", id, _peer));
    login_as(AccountRow { id, username, hash });
}

void ClientSession::login_as(const AccountRow& account) {
    if (_account_id != account.id) leave_account();
    _character.reset();
    _failed_auth = 0;
    if (auto previous = _ctx.sessions.claim(account.id, shared_from_this())) previous->kick(KICK_MESSAGE);
    _account_id = account.id;
    _ctx.db.record_login(account.id);
    slog::print(fmt::format("[server] account {} logged in from {}", account.id, _peer));
    send(Record { { "type", "auth_ok" }, { "username", account.username } });
    send_char_list();
}

// Failed logins are answered late, and later after each failure, so guessing passwords
// over one connection is slow. Messages behind it wait their turn.
void ClientSession::fail_auth(std::string message) {
    ++_failed_auth;
    slog::print(fmt::format("[server] failed authentication from {} ({} in a row)", _peer, _failed_auth));
    const int base = std::max(0, _ctx.options.login_failure_delay_ms);
    const int cap = std::max(base, _ctx.options.max_login_failure_delay_ms);
    int64_t delay = base;
    for (int i = 1; i < _failed_auth && delay < cap; ++i)
        delay *= 2;
    delay = std::min<int64_t>(delay, cap);
    Record reply { { "type", "auth_error" }, { "message", std::move(message) } };
    if (delay <= 0) return send(reply);
    _paused = true;
    _timer.expires_after(std::chrono::milliseconds(delay));
    _timer.async_wait(boost::asio::bind_executor(
        _strand, [self = shared_from_this(), reply = std::move(reply)](const boost::system::error_code&) {
            self->_paused = false;
            if (self->_closed) return;
            self->send(reply);
            self->pump();
        }));
}

void ClientSession::on_char_create(const Record& msg) {
    const std::string name = names::trim_blanks(engine::rec::s(msg, "name"));
    if (auto problem = names::char_name_error(name); !problem.empty())
        return send_error("invalid_name", problem);
    const ClassInfo* cls = _ctx.classes.find(engine::rec::s(msg, "class"));
    if (!cls) return send_error("invalid_class", "Classe inválida.");

    CharacterRecord c = new_character(_account_id, name, *cls);
    switch (_ctx.db.create_character(c, _ctx.options.max_characters_per_account)) {
    case StoreResult::Ok:
        break;
    case StoreResult::Taken:
        return send_error("name_taken", "Já existe um personagem com esse nome.");
    case StoreResult::Limit:
        return send_error("char_limit", fmt::sprintf("Limite de %d personagens por conta atingido.",
                                                     _ctx.options.max_characters_per_account));
    default:
        return send_error("server_error", SERVER_FAILURE);
    }
    slog::print(fmt::format("[server] account {} created character {} ({})", _account_id, c.id, c.class_key));
    // The list first, so the client's stored list already holds the new character.
    send_char_list();
    enter(std::move(c));
}

void ClientSession::on_char_select(const Record& msg) {
    const int64_t id = engine::rec::i(msg, "character_id", -1);
    auto c = id > 0 ? _ctx.db.load_character(id, _account_id) : std::nullopt;
    if (!c) return send_error("char_not_found", "Personagem não encontrado.");
    enter(std::move(*c));
}

void ClientSession::enter(CharacterRecord c) {
    slog::print(fmt::format("[server] account {} entered the world as character {}", _account_id, c.id));
    send(world_enter_record(c, _ctx.classes.find(c.class_key)));
    _character = std::move(c);
}

void ClientSession::on_char_save(const Record& msg) {
    if (!_character) return send_error("not_in_game", "Nenhum personagem em jogo.");
    CharacterRecord updated = *_character;
    const int refused = apply_char_save(updated, msg, _ctx.classes.find(updated.class_key));
    if (refused > 0)
        slog::warn(fmt::format("[server] char_save of character {}: {} fields refused", updated.id, refused));
    switch (_ctx.db.save_character(updated)) {
    case StoreResult::Ok:
        break;
    case StoreResult::Missing:
        _character.reset();
        return send_error("char_not_found", "Personagem não encontrado.");
    default:
        return send_error("save_failed", "Erro ao salvar o personagem.");
    }
    _character = std::move(updated);
    send(Record { { "type", "save_ack" } });
}

void ClientSession::on_char_deselect() {
    if (_character)
        slog::print(fmt::format("[server] account {} left character {}", _account_id, _character->id));
    _character.reset();
    send_char_list();
}

void ClientSession::leave_account() {
    if (_account_id != 0) _ctx.sessions.release(_account_id, this);
    _account_id = 0;
    _character.reset();
}

void ClientSession::send(const Record& r) {
    if (_out.send_text) _out.send_text(engine::to_json(r));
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
