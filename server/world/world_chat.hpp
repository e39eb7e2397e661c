#pragma once
// Chat lines: "zone" to the players who see the speaker, "global" to everyone in the world,
// "whisper" to one character by name (and back to the speaker with its `target`). Lines are
// cut to MAX_CHARS characters, control characters become blanks, and a speaker gets a few
// lines at once and then one every so often.

#include "server/world/presence.hpp"

namespace server::world {

class WorldChat {
public:
    static constexpr size_t MAX_CHARS = 200;     // the client cuts its lines there too
    static constexpr size_t MAX_NAME_CHARS = 32; // a character name at most

    WorldChat(WorldState& w, Presence& presence)
        : _w(w)
        , _presence(presence) {}

    void on_chat(Player& p, const Record& msg, TimePoint now);

    // Trimmed, control characters as blanks, at most max_chars characters.
    static std::string clean_line(std::string_view text, size_t max_chars);

private:
    void notice(Player& p, std::string text);

    WorldState& _w;
    Presence& _presence;
};

} // namespace server::world
