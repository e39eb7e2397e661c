#pragma once
// The named values that the application keeps across screen changes, in the tree's store, each
// declared once here with its type and its default. Screens read and write them only through
// NamedValues, so no screen spells a key or a default of its own:
//
//     NamedValues values(*tree());
//     values.set(named::net_char_list, rec::list(msg, "characters"));
//     const std::string url = values.get(named::net_server_url);
//
// Reads never fail: an absent value, or one of the wrong type, gives the default.

#include "client/net/server_address.hpp"
#include "engine/core/record.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SceneTree;
}

namespace vandor {

// A text; an empty text reads as absent.
struct TextValue {
    std::string_view key;
    std::string_view def;
};
// A whole number, read into the int range.
struct IntValue {
    std::string_view key;
    int def;
};
struct FlagValue {
    std::string_view key;
    bool def;
};
// A list; absent, it is an empty list.
struct ListValue {
    std::string_view key;
};
// A record; absent, it is an empty record.
struct RecordValue {
    std::string_view key;
};

namespace named {

// The game server address in use: written by the login screen (and the command line's --server),
// read by character selection's silent re-login.
inline constexpr TextValue net_server_url { "net_server_url", server_address::FALLBACK };
// The account of the last login, for the silent re-login only: kept in memory, never written to a
// file, logged or shown.
inline constexpr TextValue net_username { "net_username", "" };
inline constexpr TextValue net_password { "net_password", "" };
// The server's last character list (CharacterSummary records).
inline constexpr ListValue net_char_list { "net_char_list" };
inline constexpr IntValue net_selected_char_id { "net_selected_char_id", -1 };
// The whole world_enter record (later the local player's snapshot across a map reload).
inline constexpr RecordValue net_world_enter { "net_world_enter" };
// Written by the game when it drops back to character selection; read and removed there (or by
// the login screen).
inline constexpr TextValue kick_message { "kick_message", "" };
inline constexpr FlagValue disconnected_from_game { "disconnected_from_game", false };
// The save slot a world build is given; -1 means the character comes from the server, the only
// value online play has.
inline constexpr IntValue save_slot { "save_slot", -1 };

} // namespace named

class NamedValues {
public:
    explicit NamedValues(engine::SceneTree& tree)
        : _tree(tree) {}

    std::string get(const TextValue& v) const;
    // The text when one is kept (not empty); nullopt otherwise.
    std::optional<std::string> find(const TextValue& v) const;
    int get(const IntValue& v) const;
    bool get(const FlagValue& v) const;
    const engine::Record& get(const ListValue& v) const;
    const engine::Record& get(const RecordValue& v) const;

    void set(const TextValue& v, std::string text);
    void set(const IntValue& v, int64_t value);
    void set(const FlagValue& v, bool value);
    void set(const ListValue& v, engine::Record list); // anything but a list keeps an empty list
    void set(const RecordValue& v, engine::Record record);

    // The local character's id: your_id of the world_enter record, -1 without one.
    int own_character_id() const;

    template <class V> bool has(const V& v) const { return has_key(v.key); }
    template <class V> void remove(const V& v) { remove_key(v.key); }

private:
    const engine::Record* stored(std::string_view key) const;
    bool has_key(std::string_view key) const;
    void remove_key(std::string_view key);
    void put(std::string_view key, engine::Record value);

    engine::SceneTree& _tree;
};

} // namespace vandor
