/*
 * Turns one chat message into a frame and sends it to the listeners its channel picks. on_chat
 * cleans the text, then asks the speaker's rate limit, then chooses the channel, and a message
 * that fails on the way ends in a notice, a refusal or both. Cleaning steps through whole UTF-8
 * sequences, so the length limit cannot cut a character in half.
 */
#include "server/world/world_chat.hpp"

#include <fmt/printf.h>

namespace server::world {
namespace {

namespace rec = engine::rec;

// The byte length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t utf8_run(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray
    // continuation byte such as 0x80 fits no pattern and gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

std::string WorldChat::clean_line(std::string_view text, size_t max_chars) {
    std::string out;
    size_t chars = 0;
    size_t kept = 0; // length of out up to its last non-blank character
    for (size_t i = 0; i < text.size() && chars < max_chars;) {
        size_t n = utf8_run(text, i);
        // A byte that starts no valid sequence becomes one "?" and the scan moves on by that byte
        // alone, so a good sequence right after it is still read whole.
        std::string_view piece = n ? text.substr(i, n) : std::string_view("?");
        i += n ? n : 1;
        const auto b0 = static_cast<unsigned char>(piece[0]);
        // The second case is U+0080 to U+009F, encoded as C2 80 to C2 9F; C2 A0 lies just past it
        // and is kept.
        const bool control = (n == 1 && (b0 < 0x20 || b0 == 0x7f)) ||
                             (n == 2 && b0 == 0xC2 && static_cast<unsigned char>(piece[1]) < 0xA0);
        if (control) piece = " ";
        if (piece == " " && out.empty()) continue; // leading blanks
        out += piece;
        ++chars;
        if (piece != " ") kept = out.size();
    }
    // Drops trailing blanks: for "a b  " out holds 5 bytes but kept is 3. A text of blanks alone
    // gives an empty string.
    out.resize(kept);
    return out;
}

void WorldChat::notice(Player& p, std::string text) {
    _w.send(p, Record { { "type", "server_notice" }, { "message", std::move(text) } });
}

void WorldChat::on_chat(Player& p, const Record& msg, TimePoint now) {
    const std::string line = clean_line(rec::s(msg, "message"), MAX_CHARS);
    if (line.empty()) return _w.refuse(p, "chat", "empty line");
    // Asked after the empty check, so a blank line never reaches the rate limit.
    if (!p.chat.take(now)) {
        notice(p, "Você está enviando mensagens rápido demais.");
        return _w.refuse(p, "chat", "too many lines");
    }
    std::string channel = rec::s(msg, "channel", "zone");
    // An unknown channel falls back to zone. "party" must stay in this list, or its lines would be
    // shown to everyone nearby.
    if (channel != "global" && channel != "whisper" && channel != "party") channel = "zone";
    Record out { { "type", "chat_message" },
                 { "channel", channel },
                 { "sender", p.name() },
                 { "sender_id", p.id },
                 { "message", line } };

    // A line says nothing of where anyone stands: it holds no state back.
    if (channel == "zone") return _presence.to_watchers(*p.zone, p.x, p.y, independent_frame(out));
    if (channel == "global") {
        const Frame f = independent_frame(out);
        for (auto& [ticket, q] : _w.players)
            _w.send(*q, f);
        return;
    }
    if (channel == "party") {
        // Parties come with their own system; until then nobody shares one.
        return notice(p, "Você não está em uma party.");
    }
    const std::string target = clean_line(rec::s(msg, "target"), MAX_NAME_CHARS);
    auto it = _w.by_name.find(fold_name(target));
    if (target.empty() || it == _w.by_name.end()) {
        notice(p, fmt::sprintf("%s não está online.", target.empty() ? std::string("?") : target));
        return _w.refuse(p, "chat", "whisper to nobody");
    }
    Player& to = *it->second;
    out["target"] = to.name();
    const Frame f = independent_frame(out);
    _w.send(to, f);
    // A whisper to oneself is delivered once, not twice.
    if (&to != &p) _w.send(p, f);
}

} // namespace server::world
