// Server messages of the account and notices in the game screen: login replies (nothing to do
// here), highlights for the web page's recorder, notices, the online count and the game
// masters' view of players.
#include "client/scenes/game/game_notices_handlers.hpp"

#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/platform/web_bridge.hpp"
#include "engine/ui/rich_text_label.hpp"

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void NoticesHandlers::register_into(MessageTable& table) {
    table.on("auth_ok", *this, &NoticesHandlers::_on_auth_reply);
    table.on("auth_error", *this, &NoticesHandlers::_on_auth_reply);
    table.on("record_highlight", *this, &NoticesHandlers::_on_record_highlight);
    table.on("server_notice", *this, &NoticesHandlers::_on_server_notice);
    table.on("player_count", *this, &NoticesHandlers::_on_player_count);
    table.on("gm_players", *this, &NoticesHandlers::_on_gm_players);
}

// A login reply belongs to the login screen; in the game it is recognised and changes nothing.
void NoticesHandlers::_on_auth_reply(const Record&) {}

void NoticesHandlers::_on_record_highlight(const Record& msg) {
    engine::WebBridge& page = engine::web_bridge();
    if (!page.available() || !page.has_function("gdRecorderSave")) return;
    // The texts go to the page as call arguments, never as script text, so nothing in them can
    // run on the page.
    page.call("gdRecorderSave", { Record(rec::i(msg, "event_ts", 0)), Record(rec::s(msg, "event")),
                                  Record(rec::i(msg, "pre_ms", 5000)), Record(rec::i(msg, "post_ms", 5000)),
                                  Record(engine::to_json(rec::obj(msg, "context"))) });
}

void NoticesHandlers::_on_server_notice(const Record& msg) {
    battle_log(engine::RichTextLabel::escape(rec::s(msg, "message")));
}

void NoticesHandlers::_on_player_count(const Record& msg) {
    events().online_player_count = read_int(msg, "count", 0);
}

void NoticesHandlers::_on_gm_players(const Record& msg) {
    Events& ev = events();
    ev.gm_players = rec::list(msg, "players");
    ev.gm_players_updated.emit(ev.gm_players);
}

} // namespace vandor
