/*
 * Keeps a separate line history for each channel and mirrors only the selected one into a single
 * text widget. Tabs are found by key in a map, while a parallel list holds their order of
 * creation, so opening or closing a tab has to change both. Bus events pass through
 * route_chat_line or go straight to append_line, which stores the line and then either shows it or
 * may raise the tab's unread count. select_tab works the other way and refills the widget from the
 * stored history. Button texts and colours are derived from this state by refresh_buttons, which
 * must run after the state changes.
 */
#include "client/scenes/ui/chat_tabs.hpp"

#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/style_box.hpp"

#include <algorithm>

namespace vandor {

using engine::Color;

namespace {

// With position 0 as its limit, rfind can match only at the start, so a mismatch does not scan the
// rest of the string.
bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Scales the colour towards black and keeps alpha: with f = 0.25 a channel of 0.8 becomes 0.6.
Color darkened(Color c, float f) { return { c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a }; }
// Moves each channel the fraction f of its remaining way to 1, so values in range stay in range:
// 0.8 with f = 0.05 becomes 0.81.
Color lightened(Color c, float f) {
    return { c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a };
}

} // namespace

ChatTabs::ChatTabs()
    : PanelContainer("ChatTabs") {
    set_mouse_filter(engine::MouseFilter::Pass);
    // Along the bottom edge, 200 px high, clear of the side panel on the right.
    set_anchor(engine::Side::Left, 0.0f);
    set_anchor(engine::Side::Right, 1.0f);
    // Top and bottom are both anchored to the lower edge, so their offsets count from there: the
    // panel reaches from 200 px to 4 px above it.
    set_anchor(engine::Side::Top, 1.0f);
    set_anchor(engine::Side::Bottom, 1.0f);
    // Only a starting value: GameUI replaces it to make room for the hotkey bar.
    set_offset(engine::Side::Left, 4.0f);
    set_offset(engine::Side::Right, -176.0f);
    set_offset(engine::Side::Top, -200.0f);
    set_offset(engine::Side::Bottom, -4.0f);

    // A dark glass under the lines, so they read over any ground.
    add_theme_stylebox_override("panel", engine::make_flat_style({ 0.04f, 0.05f, 0.08f, 0.72f }, 6));
    auto* column = add<engine::VBoxContainer>();
    column->set_mouse_filter(engine::MouseFilter::Pass);
    _tab_row = column->add<engine::HBoxContainer>();
    _text = column->add<engine::RichTextLabel>();
    _text->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
    _text->set_scroll_following(true);
    _text->set_max_lines(int(MAX_LINES_PER_TAB));
    // The text keeps the theme's size for now: at CONTENT_FONT_SIZE the engine draws a long
    // run wider than it measures it, and a bold word after the run lands on its last letters.
    _text->add_theme_color_override("default_color", Color { 0.95f, 0.95f, 0.98f });
    _text->meta_clicked.connect(*this, [this](const std::string& target) {
        if (!target.empty()) name_clicked.emit(target);
    });

    // The text widget and the tab row must exist by now, and the fixed tabs must precede the calls
    // below: refresh_party_tab uses the party button unchecked, and append_line relies on the log
    // tab as its fallback.
    add_tab(TAB_LOGS, "Logs", { 0.85f, 0.85f, 0.92f }, false, "");
    add_tab(TAB_GLOBAL, "Geral", { 1.0f, 0.8f, 0.0f }, false, "");
    add_tab(TAB_ZONE, "Zona", { 0.67f, 0.87f, 1.0f }, false, "");
    add_tab(TAB_PARTY, "Party", { 0.4f, 0.87f, 0.67f }, false, "");
    refresh_party_tab();
    append_line(
        TAB_LOGS,
        "[color=#ffaa55][SISTEMA][/color] Bem-vindo a Vandor. Combate, drops e mensagens aparecem aqui.",
        false);
    append_line(
        TAB_LOGS,
        "[color=#cccccc]Clique nas abas acima para filtrar por canal. [b]Enter[/b] abre o chat.[/color]",
        false);
    append_line(TAB_LOGS,
                "[color=#cccccc]Comandos: [color=#cc77ff]/w Nome msg[/color] (whisper) · "
                "[color=#aaddff]/templo[/color] "
                "(volta ao templo) · [color=#ffaa55]/bug texto[/color] (reporta bug)[/color]",
                false);

    Events& ev = events();
    ev.battle_log_message.connect(*this,
                                  [this](const std::string& line) { append_line(TAB_LOGS, line, true); });
    ev.chat_channel_message.connect(
        *this, [this](const std::string& key, const std::string& line) { route_chat_line(key, line); });
    ev.party_updated.connect(*this, [this](const engine::Record&) { refresh_party_tab(); });
    ev.party_disbanded.connect(*this, [this] { refresh_party_tab(); });
}

// The key must be new. A repeated one would replace the map entry, leave the earlier button in the
// row without a tab, and list the key twice.
void ChatTabs::add_tab(const std::string& key, const std::string& title, Color color, bool whisper,
                       const std::string& peer) {
    ChatTab tab;
    tab.title = title;
    tab.color = color;
    tab.is_whisper = whisper;
    tab.peer_name = peer;
    tab.btn = _tab_row->add<engine::Button>(title);
    tab.btn->set_focus_mode(engine::FocusMode::None);
    // The key is captured by value because the handler outlives the caller's string. The tab is
    // looked up again on each press, and whisper_tab_activated is raised even when the tab was
    // already selected.
    tab.btn->pressed.connect(*this, [this, key] {
        select_tab(key);
        if (auto it = _tabs.find(key); it != _tabs.end() && it->second.is_whisper)
            whisper_tab_activated.emit(it->second.peer_name);
    });
    // Stored before refresh_buttons runs, since that walks the map and would otherwise miss the
    // new button.
    _tabs[key] = std::move(tab);
    _tab_order.push_back(key);
    refresh_buttons();
}

// Returns the peer's tab, opening it if needed. The reference stays valid while other tabs come
// and go, but not once this tab is closed.
ChatTabs::ChatTab& ChatTabs::whisper_tab_for(const std::string& name) {
    const std::string key = WHISPER_PREFIX + name;
    if (auto it = _tabs.find(key); it != _tabs.end()) return it->second;
    // The keys are copied first because close_whisper_tab erases from _tab_order, which must not
    // happen during a walk over it.
    std::vector<std::string> whispers;
    for (const std::string& k : _tab_order)
        if (starts_with(k, WHISPER_PREFIX)) whispers.push_back(k);
    // Closes the earliest opened whispers, however recently they were used, until one place is
    // free. With 6 open, i = 0 gives 6 >= 6 and closes one, then i = 1 gives 5 >= 6 and stops, so
    // the new tab is the sixth.
    for (size_t i = 0; whispers.size() - i >= size_t(MAX_WHISPER_TABS); ++i)
        close_whisper_tab(whispers[i]);
    add_tab(key, "→" + name, WHISPER_COLOR, true, name);
    return _tabs[key];
}

// A whisper key opens its tab on demand, and any other unknown key falls back to the log. A hidden
// party tab still collects its lines.
void ChatTabs::route_chat_line(const std::string& key, const std::string& line) {
    std::string target = TAB_LOGS;
    if (starts_with(key, WHISPER_PREFIX)) {
        // Cutting off the prefix turns "whisper:abc" into "abc", from which whisper_tab_for builds
        // the same key again, so the append below finds the tab.
        whisper_tab_for(key.substr(std::string_view(WHISPER_PREFIX).size()));
        target = key;
    } else if (_tabs.contains(key)) {
        target = key;
    }
    append_line(target, line, true);
    // The log's copy does not count as unread, and a line already sent to the log is not added
    // twice.
    if (target != TAB_LOGS) append_line(TAB_LOGS, line, false);
}

void ChatTabs::append_line(const std::string& key, const std::string& line, bool count_unread) {
    auto it = _tabs.find(key);
    if (it == _tabs.end()) it = _tabs.find(TAB_LOGS);
    ChatTab& tab = it->second;
    tab.history.push_back(line);
    while (tab.history.size() > MAX_LINES_PER_TAB)
        tab.history.pop_front();
    // Compares the key of the tab found, not the argument, which may have been an unknown key
    // redirected to the log.
    if (it->first == _active_tab) {
        // The text area keeps as many lines as a history, so it drops the same oldest line.
        _text->add_line(line);
    } else if (count_unread) {
        ++tab.unread;
        refresh_buttons();
    }
}

void ChatTabs::select_tab(const std::string& key) {
    auto it = _tabs.find(key);
    if (it == _tabs.end()) return;
    // Must be worked out before _active_tab is overwritten. Selecting the current tab again still
    // rebuilds the text but raises no tab_changed.
    const bool changed = key != _active_tab;
    _active_tab = key;
    it->second.unread = 0;
    _text->clear();
    for (const std::string& line : it->second.history)
        _text->add_line(line);
    refresh_buttons();
    if (changed) tab_changed.emit(key);
}

// Fixed tabs and unknown keys are ignored, so the log tab is always there to fall back on.
void ChatTabs::close_whisper_tab(const std::string& key) {
    auto it = _tabs.find(key);
    if (it == _tabs.end() || !it->second.is_whisper) return;
    it->second.btn->queue_free();
    _tabs.erase(it);
    std::erase(_tab_order, key);
    // Runs after the erase, so the refresh inside select_tab no longer touches the closed tab's
    // button.
    if (_active_tab == key) select_tab(TAB_LOGS);
}

// Only the button is hidden: the history and unread count survive leaving a party. If the tab was
// selected, the log takes over so that no hidden tab stays active.
void ChatTabs::refresh_party_tab() {
    ChatTab& party = _tabs[TAB_PARTY];
    party.btn->set_visible(events().in_party());
    if (!party.btn->visible() && _active_tab == TAB_PARTY) select_tab(TAB_LOGS);
}

void ChatTabs::refresh_buttons() {
    for (auto& [key, tab] : _tabs) {
        std::string text = tab.title;
        if (tab.unread > 0 && key != _active_tab) text += "  •";
        if (tab.is_whisper) text += "    ";
        tab.btn->set_text(text);
        // The selected tab and one with unread lines in their channel's colour, the others dimmed.
        const bool bright = key == _active_tab || tab.unread > 0;
        tab.btn->add_theme_color_override("font_color",
                                          bright ? lightened(tab.color, 0.05f) : darkened(tab.color, 0.25f));
    }
}

const std::deque<std::string>& ChatTabs::history(const std::string& key) const {
    // A shared empty history gives unknown keys something to refer to after the call returns.
    static const std::deque<std::string> none;
    auto it = _tabs.find(key);
    return it == _tabs.end() ? none : it->second.history;
}

int ChatTabs::unread(const std::string& key) const {
    auto it = _tabs.find(key);
    return it == _tabs.end() ? 0 : it->second.unread;
}

// Tells whether the tab's button is visible, not whether the tab is selected; unknown keys give
// false.
bool ChatTabs::tab_shown(const std::string& key) const {
    auto it = _tabs.find(key);
    return it != _tabs.end() && it->second.btn->visible();
}

} // namespace vandor
