/*
 * Builds the account messages as records: each builder starts from with_type and adds its fields.
 * carries_secret goes the other way and inspects a finished message before anything about it is
 * logged.
 */
#include "client/net/account_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

using engine::Record;

Record auth_login(const std::string& username, const std::string& password) {
    Record m = with_type("auth_login");
    m["username"] = username;
    m["password"] = password;
    return m;
}

Record auth_register(const std::string& username, const std::string& password, const std::string& email,
                     const Record& signup_origin) {
    Record m = with_type("auth_register");
    m["username"] = username;
    m["password"] = password;
    m["email"] = email;
    // Anything but an object with at least one key leaves the field out altogether.
    if (signup_origin.is_object() && !signup_origin.empty()) m["signup_origin"] = signup_origin;
    return m;
}

Record char_create(const std::string& name, const std::string& class_key) {
    Record m = with_type("char_create");
    m["name"] = name;
    m["class"] = class_key;
    return m;
}

Record char_select(int64_t character_id) {
    Record m = with_type("char_select");
    m["character_id"] = character_id;
    return m;
}

bool carries_secret(const Record& msg) {
    const std::string type = engine::rec::s(msg, "type");
    // The two types count even when the password field is missing; the key test catches a password
    // in a message of another type.
    return type == "auth_login" || type == "auth_register" || engine::rec::has(msg, "password");
}

} // namespace vandor::msg
