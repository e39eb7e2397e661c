// The interface layer's chat input: opening and closing the chat (and what that tells the rest of
// the game), the send channel and its link to the selected chat tab, the slash commands, spell
// keys typed as a line, the whisper targets, and the local echo while the server is gone.
#include "client/net/interface_messages.hpp"
#include "client/net/party_messages.hpp"
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/mobile_controls.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/core/utf8.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <SDL2/SDL_keycode.h>
#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;

namespace {

// Turns keyboard, tab, name-click and touch input into chat state, and submitted lines into
// messages, commands or spell casts. The shared state is the open flag, the selected channel index
// and the list of whisper targets, whose front entry is the current one. Opening and closing work
// through the input field's focus: the code grabs or releases focus, and the focus signals change
// the flag and tell the rest of the game. A submitted line is tried as a whisper, a channel
// prefix, a party command and a spell name before it goes to the selected channel. The field, the
// tabs and the battle log must exist before connect_chat runs.
constexpr const char* USAGE_WHISPER = "[color=#ff6655]Uso: /w nome mensagem[/color]";
constexpr const char* NO_WHISPER_TARGET =
    "[color=#ff6655]Nenhum alvo de whisper. Clique num nome no chat ou use /w nome msg.[/color]";
constexpr const char* PARTY_HELP = "[color=#cc77ff]Comandos: /party invite Nome | /party leave | /party kick "
                                   "Nome | /party promote Nome[/color]";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The two ends move towards each other and stop when they meet, so a string of blanks gives an
// empty one.
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b]))
        ++b;
    while (e > b && is_blank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Changes ASCII letters only and copies the bytes of multi-byte UTF-8 characters untouched, so no
// sequence is broken. Accented capitals therefore keep their case: "JOSÉ" becomes "josÉ", which
// does not equal "josé".
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return out;
}

// substr stops at the end of a shorter string, so a line shorter than the prefix simply does not
// match.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Splits at the first space: {before, after}; no space gives {s, ""} and false.
bool split_first_space(const std::string& s, std::string& head, std::string& rest) {
    // Later spaces stay in the rest: "Ana  oi" gives "Ana" and " oi", which is why callers trim
    // it. Since head is written before s is read again, the two must not be the same string.
    const size_t sp = s.find(' ');
    head = s.substr(0, sp);
    rest = sp == std::string::npos ? "" : s.substr(sp + 1);
    return sp != std::string::npos;
}

std::string esc(std::string_view s) { return engine::RichTextLabel::escape(s); }

// The id of the party member of that name (any letter case); 0 when there is none.
int member_id(const std::string& name) {
    // The first member with a matching name decides; if its id is missing or not positive, the
    // result is 0 and the search ends there.
    const std::string want = lower(name);
    for (const Record& m : rec::list(events().party_state, "members"))
        if (lower(rec::s(m, "name")) == want)
            return std::max<int64_t>(0, rec::i(m, "id", 0)) > 0 ? int(rec::i(m, "id", 0)) : 0;
    return 0;
}

} // namespace

// The touch chat bar's preview of a line: its markup runs taken out, trimmed, at most 80
// characters; an empty result keeps the last preview.
std::string GameUI::chat_preview(const std::string& line) {
    std::string plain;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '[') {
            // Any closed, non-empty bracket pair is dropped, whether or not it is a known tag:
            // "[color=#ffcc00][Global][/color] oi" leaves " oi". An empty pair or a bracket that
            // is never closed is kept as plain text.
            const size_t close = line.find(']', i + 1);
            if (close != std::string::npos && close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        plain += line[i++];
    }
    // Dropped tags can leave spaces at the ends, so trimming comes after the removal and before
    // the length is measured.
    plain = trimmed(plain);
    // Length and cut both count characters, not bytes, so an accented letter is never split. The
    // ellipsis is added after the cut and is not counted.
    if (engine::utf8::length(plain) > PREVIEW_MAX_CHARS)
        plain = std::string(engine::utf8::first(plain, PREVIEW_MAX_CHARS)) + "…";
    return plain;
}

void GameUI::build_mobile_chat_bar() {
    auto* bar = add<engine::PanelContainer>();
    bar->set_name("MobileChatBar");
    // Anchored to the middle of the bottom edge: the offsets make the bar 360 wide and 36 high,
    // ending 10 above the edge.
    bar->set_anchor(engine::Side::Left, 0.5f);
    bar->set_anchor(engine::Side::Right, 0.5f);
    bar->set_anchor(engine::Side::Top, 1);
    bar->set_anchor(engine::Side::Bottom, 1);
    bar->set_offset(engine::Side::Left, -180);
    bar->set_offset(engine::Side::Right, 180);
    bar->set_offset(engine::Side::Top, -46);
    bar->set_offset(engine::Side::Bottom, -10);
    bar->set_clip_contents(true);
    auto* row = bar->add<engine::HBoxContainer>();
    // The row and its labels ignore the pointer so that a press on them reaches the bar, which
    // holds the handler.
    row->set_mouse_filter(engine::MouseFilter::Ignore);
    row->add<engine::Label>("✏")->set_mouse_filter(engine::MouseFilter::Ignore);
    _mobile_chat_label = row->add<engine::Label>("Tocar pra abrir chat...");
    _mobile_chat_label->set_name("Preview");
    _mobile_chat_label->set_clip_text(true);
    _mobile_chat_label->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _mobile_chat_label->set_mouse_filter(engine::MouseFilter::Ignore);
    bar->gui_input_event.connect(*this, [this](engine::InputEvent& e) {
        const bool press =
            e.pressed &&
            ((e.type == engine::InputEvent::Type::MouseButton && e.button == engine::MouseButton::Left) ||
             e.type == engine::InputEvent::Type::Touch);
        if (!press) return;
        e.handled = true;
        _open_chat();
    });
    _mobile_chat_bar = bar;
    // The label must already exist when this runs, so the signals are connected after the row is
    // built.
    auto preview = [this](const std::string& line) {
        if (const std::string p = chat_preview(line); !p.empty()) _mobile_chat_label->set_text(p);
    };
    events().battle_log_message.connect(*this, preview);
    events().chat_channel_message.connect(
        *this, [preview](const std::string&, const std::string& l) { preview(l); });
}

// On a touch screen the chat tabs show only while the chat is open, and the touch controls and
// the chat bar only while it is closed.
void GameUI::set_touch_chat_shown(bool chat_open) {
    if (!_touch) return;
    // The tabs are used without a check, while the bar and the touch controls may be absent.
    _chat_tabs->set_visible(chat_open);
    if (_mobile_chat_bar) _mobile_chat_bar->set_visible(!chat_open);
    // A control that is not found, or is no canvas item, gives null from the cast and is skipped.
    if (_mobile_controls)
        for (const char* name : { "Joystick", "ActionBar" })
            if (auto* c = dynamic_cast<engine::CanvasItem*>(_mobile_controls->find_child(name, true)))
                c->set_visible(!chat_open);
}

const std::string& GameUI::chat_channel() const {
    // Static strings let the method return a reference that outlives the call. The clamp keeps a
    // stray index inside the four channels: -1 reads as the first, 7 as the last.
    static const std::array<std::string, 4> names { CHAT_CHANNELS[0], CHAT_CHANNELS[1], CHAT_CHANNELS[2],
                                                    CHAT_CHANNELS[3] };
    return names[size_t(std::clamp(_chat_channel_idx, 0, 3))];
}

// A name that is no channel leaves the selection as it was; on_tab_changed passes tab keys here
// and relies on that.
void GameUI::set_channel(const std::string& channel) {
    for (size_t i = 0; i < CHAT_CHANNELS.size(); ++i)
        if (channel == CHAT_CHANNELS[i]) _chat_channel_idx = int(i);
}

void GameUI::connect_chat() {
    _chat_input->text_submitted.connect(*this, [this](const std::string& t) { _on_chat_submitted(t); });
    _chat_input->focus_entered.connect(*this, [this] {
        // Focus that returns during the one-frame wait before closing finds the flag still set, so
        // chat_opened is not emitted twice for one opening.
        if (_chat_open) return;
        _chat_open = true;
        refresh_prompt();
        set_touch_chat_shown(true);
        events().chat_opened.emit();
    });
    _chat_input->focus_exited.connect(*this, [this] { on_chat_focus_lost(); });
    // Escape and Tab are the field's own, repeats included.
    _chat_input->gui_input_event.connect(*this, [this](engine::InputEvent& e) {
        if (e.type != engine::InputEvent::Type::Key || !e.pressed) return;
        if (e.keycode == SDLK_ESCAPE) {
            e.handled = true;
            _close_chat();
        } else if (e.keycode == SDLK_TAB) {
            e.handled = true;
            _chat_tabs->cycle_to_next_sendable_tab();
        }
    });
    _chat_tabs->tab_changed.connect(*this, [this](const std::string& key) { on_tab_changed(key); });
    _chat_tabs->whisper_tab_activated.connect(*this, [this](const std::string& name) {
        if (name.empty()) return;
        _add_whisper_target(name);
        set_channel("whisper");
        // A closed chat needs no update here, because _open_chat refreshes the prompt itself.
        if (_chat_open) refresh_prompt();
    });
    _chat_tabs->name_clicked.connect(*this, [this](const std::string& name) { on_name_clicked(name); });
    _battle_log->meta_clicked.connect(*this, [this](const std::string& name) { on_name_clicked(name); });
    refresh_prompt();
}

// Does not set the open flag: grabbing focus fires focus_entered, whose handler sets it and emits
// chat_opened. Any text left in the field is discarded.
void GameUI::_open_chat() {
    if (!_chat_input) return;
    if (_touch) _chat_tabs->show();
    if (_chat_tabs->is_minimized()) _chat_tabs->set_minimized(false);
    _chat_input->clear();
    _chat_input->grab_focus();
    // Needed when the chat is already open: the focus handler then returns early, yet a clicked
    // name may just have changed the channel or target.
    refresh_prompt();
}

// Releasing focus starts the delayed close, so _chat_open stays true until the next frame.
void GameUI::_close_chat() {
    _chat_input->clear();
    _chat_input->release_focus();
}

void GameUI::on_chat_focus_lost() {
    // The close waits a frame: a focus that moves away and straight back closes nothing, and
    // the Enter that submits a line does not open the chat again.
    if (tree()) start_task(close_chat_after_frame());
}

engine::Task GameUI::close_chat_after_frame() {
    co_await engine::next_frame();
    // Two focus losses in one frame start two tasks; the first clears the flag and the second
    // stops here, so chat_closed goes out once.
    if (!_chat_open || _chat_input->has_focus()) co_return;
    _chat_open = false;
    set_touch_chat_shown(false);
    events().chat_closed.emit();
}

void GameUI::refresh_prompt() {
    std::string label = CHAT_CHANNEL_LABELS[size_t(std::clamp(_chat_channel_idx, 0, 3))];
    // A whisper prompt names the player who will get the line, such as "Whisper→Ana"; with no
    // target yet it falls back to the channel's own label.
    if (chat_channel() == "whisper" && !_whisper_targets.empty())
        label = fmt::sprintf("Whisper→%s", _whisper_targets.front());
    _chat_prompt->set_text(label);
    _chat_input->set_placeholder(_touch ? fmt::sprintf("Mensagem em %s...", label)
                                        : fmt::sprintf("Mensagem em %s... (Tab = trocar aba)", label));
}

void GameUI::on_tab_changed(const std::string& key) {
    const std::string_view prefix = ChatTabs::WHISPER_PREFIX;
    // A whisper tab's key is the prefix followed by the player's name, the same form send_chat
    // builds for its local echo. Removing the prefix gives the target.
    if (starts_with(key, prefix)) {
        _add_whisper_target(key.substr(prefix.size()));
        set_channel("whisper");
    } else {
        // Selecting the log tab makes the zone channel the place where typed lines go.
        set_channel(key == ChatTabs::TAB_LOGS ? "zone" : key);
    }
    refresh_prompt();
}

void GameUI::on_name_clicked(const std::string& name) {
    if (name.empty()) return;
    // Target and channel are set before the chat opens, so the prompt it shows already names the
    // clicked player.
    _add_whisper_target(name);
    set_channel("whisper");
    _open_chat();
}

void GameUI::_add_whisper_target(const std::string& name) {
    if (name.empty()) return;
    // Removing the name before putting it in front keeps the list free of duplicates, newest
    // first: adding Bia to {Ana, Bia} gives {Bia, Ana}. Past the limit the oldest is dropped. The
    // name must not refer to an element of this list, since erasing shifts them.
    std::erase(_whisper_targets, name);
    _whisper_targets.insert(_whisper_targets.begin(), name);
    if (_whisper_targets.size() > WHISPER_TARGETS_MAX) _whisper_targets.resize(WHISPER_TARGETS_MAX);
}

void GameUI::_on_chat_submitted(const std::string& typed) {
    // Cut by characters, never inside a UTF-8 sequence.
    const std::string line(engine::utf8::first(trimmed(typed), CHAT_MAX_CHARS));
    // The line is copied out before this clears the field, and closing here covers every return
    // below. Enter on an empty line therefore just closes the chat.
    _close_chat();
    if (line.empty()) return;

    if (starts_with(line, "/w ") || starts_with(line, "/W ")) {
        std::string name, text;
        // The name ends at the first space: "/w Ana  oi lá" gives "Ana" and "oi lá". With "/w Ana"
        // there is no text, so the usage line is shown.
        const bool spaced = split_first_space(trimmed(line.substr(3)), name, text);
        text = trimmed(text);
        if (!spaced || text.empty()) {
            battle_log(USAGE_WHISPER);
            return;
        }
        // The player becomes the front target for later whispers, but the selected channel does
        // not change.
        _add_whisper_target(name);
        send_chat("whisper", text, name);
        return;
    }
    // These prefixes send one line to another channel without changing the selected one. The space
    // in "/p " keeps "/party" from matching here.
    for (const auto& [prefix, channel] : { std::pair { "/g ", "global" }, std::pair { "/G ", "global" },
                                           std::pair { "/p ", "party" }, std::pair { "/P ", "party" } })
        if (starts_with(line, prefix)) {
            const std::string text = trimmed(line.substr(3));
            if (!text.empty()) send_chat(channel, text, "");
            return;
        }
    if (starts_with(line, "/party") || starts_with(line, "/PARTY")) {
        // Six is the length of "/party", so "/party invite Ana" passes on "invite Ana"; the bare
        // command passes an empty string and gets the help text.
        run_party_command(trimmed(line.substr(6)));
        return;
    }
    // The whole line must equal a spell's key apart from ASCII letter case. Once it does, it is
    // not sent as chat, even when the class does not know the spell.
    const std::string key = lower(line);
    if (game_data().spells.is_object() && game_data().spells.contains(key)) {
        const auto& known = game_data().class_config(_current_class).spells;
        if (std::find(known.begin(), known.end(), key) != known.end())
            events().spell_cast_by_name.emit(key);
        else
            battle_log(fmt::sprintf("Sua classe não conhece '%s'.", esc(key)));
        return;
    }
    const std::string channel = chat_channel();
    if (channel == "whisper") {
        if (_whisper_targets.empty()) {
            battle_log(NO_WHISPER_TARGET);
            return;
        }
        send_chat("whisper", line, _whisper_targets.front());
        return;
    }
    send_chat(channel, line, "");
}

// The subcommand may be in any letter case; the argument is kept as typed, inner spaces included.
void GameUI::run_party_command(const std::string& rest) {
    std::string sub, arg;
    split_first_space(rest, sub, arg);
    sub = lower(sub);
    arg = trimmed(arg);
    NetworkManager& n = net();
    if (sub == "invite") {
        if (arg.empty())
            battle_log("[color=#ff6655]Uso: /party invite Nome[/color]");
        else
            n.send(msg::party_invite(arg));
    } else if (sub == "leave") {
        n.send(msg::party_leave());
    } else if (sub == "kick" || sub == "promote") {
        if (arg.empty()) {
            battle_log(fmt::sprintf("[color=#ff6655]Uso: /party %s Nome[/color]", sub));
            return;
        }
        // Invite sends a name, but kick and promote send an id, so the name is looked up in the
        // party state held on the event bus. A name not found there sends nothing.
        const int id = member_id(arg);
        if (id <= 0) {
            // The name as typed, shown literally.
            battle_log(fmt::sprintf("[color=#ff6655]%s nao esta na sua party.[/color]", esc(arg)));
            return;
        }
        n.send(sub == "kick" ? msg::party_kick(id) : msg::party_promote(id));
    } else {
        battle_log(PARTY_HELP);
    }
}

// The target matters for whispers only. While connected, the line goes to the server and nothing
// is shown from here.
void GameUI::send_chat(const std::string& channel, const std::string& text, const std::string& target) {
    NetworkManager& n = net();
    if (n.is_connected_to_server()) {
        n.send(msg::chat_message(channel, text, target));
        return;
    }
    // Shown to the player alone; what was typed is escaped so it shows as typed.
    const std::string t = esc(text);
    // The echo uses the same event as chat_channel_message listeners such as the touch bar's
    // preview, so it appears there too. A channel not named below is shown as zone.
    if (channel == "global")
        events().chat_channel_message.emit(
            "global", "[color=#ffcc00][Global][/color] [color=#ffffff]Você[/color]: " + t);
    else if (channel == "party")
        events().chat_channel_message.emit(
            "party", "[color=#66ddaa][Party][/color] [color=#ffffff]Você[/color]: " + t);
    else if (channel == "whisper")
        events().chat_channel_message.emit(
            std::string(ChatTabs::WHISPER_PREFIX) + target,
            fmt::sprintf("[color=#cc77ff][Whisper] Para %s[/color]: %s", esc(target), t));
    else
        events().chat_channel_message.emit("zone",
                                           "[color=#aaddff][Zona][/color] [color=#ffffff]Você[/color]: " + t);
}

} // namespace vandor
