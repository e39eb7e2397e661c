#pragma once
// The messages of the account and its characters: login, registration, creation and selection.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>

namespace vandor::msg {

// auth_login {username, password}
engine::Record auth_login(const std::string& username, const std::string& password);
// auth_register {username, password, email, signup_origin}; signup_origin only when it holds a key.
engine::Record auth_register(const std::string& username, const std::string& password,
                             const std::string& email,
                             const engine::Record& signup_origin = engine::Record::object());
// char_create {name, class}
engine::Record char_create(const std::string& name, const std::string& class_key);
// char_select {character_id}
engine::Record char_select(int64_t character_id);

// Whether a message carries a password: its content must never reach a log.
bool carries_secret(const engine::Record& msg);

} // namespace vandor::msg
