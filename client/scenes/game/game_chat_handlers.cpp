// The server's chat messages: one chat line for the chat tabs (with the names as links that open
// a whisper) and, for some channels, a speech bubble over the speaker or the receiver.
#include "client/scenes/game/game_chat_handlers.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;
using engine::RichTextLabel;

namespace {

// A name as a link to itself; the sender's in bold. The name is escaped in the link's target as
// in its text, and the chat reports a click with the name as it came.
std::string sender_link(const std::string& name) {
    const std::string e = RichTextLabel::escape(name);
    return fmt::sprintf("[url=%s][b]%s[/b][/url]", e, e);
}

std::string target_link(const std::string& name) {
    const std::string e = RichTextLabel::escape(name);
    return fmt::sprintf("[url=%s]%s[/url]", e, e);
}

} // namespace

void ChatHandlers::register_into(MessageTable& table) {
    table.on("chat_message", *this, &ChatHandlers::_handle_chat_message);
}

void ChatHandlers::_handle_chat_message(const Record& msg) {
    const std::string channel = rec::s(msg, "channel", "zone");
    const std::string sender = rec::s(msg, "sender", "???");
    const int sender_id = read_int(msg, "sender_id", 0);
    const std::string message = rec::s(msg, "message");
    const std::string text = RichTextLabel::escape(message);
    const bool from_self = sender_id == _ctx.own_id();

    std::string line, key;
    Color bubble;
    if (channel == "global") {
        line = fmt::sprintf("[color=#ffcc00][Global][/color] [color=#ffffff]%s[/color]: %s",
                            sender_link(sender), text);
        key = "global";
        bubble = { 1.0f, 0.8f, 0.0f };
    } else if (channel == "whisper" && from_self) {
        const std::string target = rec::s(msg, "target", "???");
        line = fmt::sprintf("[color=#cc77ff][Whisper] Para %s[/color]: %s", target_link(target), text);
        key = "whisper:" + target;
        bubble = { 0.8f, 0.47f, 1.0f };
    } else if (channel == "whisper") {
        line = fmt::sprintf("[color=#cc77ff][Whisper][/color] [color=#ffffff]%s[/color] sussurra: %s",
                            sender_link(sender), text);
        key = "whisper:" + sender;
        bubble = { 0.8f, 0.47f, 1.0f };
        events().chat_whisper_received.emit(sender);
    } else if (channel == "party") {
        line = fmt::sprintf("[color=#66ddaa][Party][/color] [color=#ffffff]%s[/color]: %s",
                            sender_link(sender), text);
        key = "party";
        bubble = { 0.4f, 0.87f, 0.67f };
    } else {
        line = fmt::sprintf("[color=#aaddff][Zona][/color] [color=#ffffff]%s[/color]: %s",
                            sender_link(sender), text);
        key = "zone";
        bubble = { 1.0f, 1.0f, 0.7f };
    }
    events().chat_channel_message.emit(key, line);

    // Whispers and party lines show over the receiver's own character; the others over the
    // speaker.
    if (channel == "whisper" || channel == "party") {
        if (!from_self)
            if (Player* p = _ctx.player()) p->show_chat_bubble(message, bubble);
    } else if (from_self) {
        if (Player* p = _ctx.player()) p->show_chat_bubble(message, bubble);
    } else if (World* w = _ctx.world()) {
        if (RemotePlayer* rp = w->get_remote_player(sender_id)) rp->show_chat_bubble(message, bubble);
    }
}

} // namespace vandor
