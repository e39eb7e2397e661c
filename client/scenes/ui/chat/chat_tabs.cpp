/*
 * Shows chat and battle log lines in tabs, each with its own history and unread count, over a
 * single shared text area. Lines enter through the event hub, route_chat_line picks the tab, and
 * append_line stores the line and either shows it or counts it as unread. Selecting a tab refills
 * the text area from that tab's history. _tabs holds the tab data and _tab_order their order of
 * creation, so both must always hold the same keys. Logs is the fallback for unknown keys and for
 * a selected tab that goes away.
 */
#include "client/scenes/ui/chat/chat_tabs.hpp"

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

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Moves each channel towards black and keeps alpha: 0.8 with f 0.25 gives 0.6. lightened moves
// towards white instead: 0.8 with 0.25 gives 0.85.
Color darkened(Color c, float f) { return { c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a }; }
Color lightened(Color c, float f) {
    return { c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a };
}

} // namespace

// The order of construction matters. add_tab needs _tab_row, append_line needs _text and the Logs
// tab, and refresh_party_tab indexes _tabs directly, so without the Party tab it would insert a
// blank entry.
ChatTabs::ChatTabs()
    : PanelContainer("ChatTabs") {
    set_mouse_filter(engine::MouseFilter::Pass);
    // Along the bottom edge, 200 px high, clear of the side panel on the right.
    set_anchor(engine::Side::Left, 0.0f);
    set_anchor(engine::Side::Right, 1.0f);
    set_anchor(engine::Side::Top, 1.0f);
    set_anchor(engine::Side::Bottom, 1.0f);
    set_offset(engine::Side::Left, 4.0f);
    set_offset(engine::Side::Right, -176.0f);
    // The one offset that changes later: set_minimized moves the top edge while the bottom edge
    // stays in place.
    set_offset(engine::Side::Top, EXPANDED_TOP_OFFSET);
    set_offset(engine::Side::Bottom, -4.0f);

    // A dark glass under the lines, so they read over any ground.
    add_theme_stylebox_override("panel", engine::make_flat_style({ 0.04f, 0.05f, 0.08f, 0.72f }, 6));
    _column = add<engine::VBoxContainer>();
    _column->set_mouse_filter(engine::MouseFilter::Pass);
    _column->set_separation(2);
    _tab_row = _column->add<engine::HBoxContainer>();
    _tab_row->set_separation(2);
    _tab_row->set_mouse_filter(engine::MouseFilter::Pass);
    _text = _column->add<engine::RichTextLabel>();
    _text->set_name("ChatText");
    _text->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
    _text->set_scroll_following(true);
    _text->set_max_lines(int(MAX_LINES_PER_TAB));
    _text->add_theme_font_size_override("font_size", CONTENT_FONT_SIZE);
    _text->add_theme_color_override("default_color", Color { 0.95f, 0.95f, 0.98f });
    _text->meta_clicked.connect(*this, [this](const std::string& target) {
        if (!target.empty()) name_clicked.emit(target);
    });

    // These four are added before TabGap exists, so add_tab simply appends them. Their order here
    // is also the order in which cycle_to_next_sendable_tab visits them.
    add_tab(TAB_LOGS, "Logs", { 0.85f, 0.85f, 0.92f }, false, "");
    add_tab(TAB_GLOBAL, "Geral", { 1.0f, 0.8f, 0.0f }, false, "");
    add_tab(TAB_ZONE, "Zona", { 0.67f, 0.87f, 1.0f }, false, "");
    add_tab(TAB_PARTY, "Party", { 0.4f, 0.87f, 0.67f }, false, "");
    // The minimise button closes the tab row on the right; whisper tabs go in before it.
    auto* gap = _tab_row->add<engine::Control>();
    gap->set_name("TabGap");
    gap->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    gap->set_mouse_filter(engine::MouseFilter::Ignore);
    _min_btn = _tab_row->add<engine::Button>("_");
    _min_btn->set_name("MinimizeButton");
    _min_btn->set_focus_mode(engine::FocusMode::None);
    _min_btn->set_custom_minimum_size({ 20, 20 });
    _min_btn->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _min_btn->add_theme_font_size_override("font_size", 14);
    _min_btn->set_tooltip_text("Minimizar chat");
    _min_btn->pressed.connect(*this, [this] { set_minimized(!_minimized); });
    // Sets the Party tab's first visibility; the party events below only report later changes.
    refresh_party_tab();
    // The greeting passes false for count_unread, so it can never mark Logs as unread.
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
    // The payload is ignored, because refresh_party_tab asks events() for the current state.
    ev.party_updated.connect(*this, [this](const engine::Record&) { refresh_party_tab(); });
    ev.party_disbanded.connect(*this, [this] { refresh_party_tab(); });
}

// The key must be new. A repeated one would replace the entry in _tabs, add a second copy to
// _tab_order and leave the old button in the row.
void ChatTabs::add_tab(const std::string& key, const std::string& title, Color color, bool whisper,
                       const std::string& peer) {
    ChatTab tab;
    tab.title = title;
    tab.color = color;
    tab.is_whisper = whisper;
    tab.peer_name = peer;
    tab.btn = _tab_row->add<engine::Button>(title);
    tab.btn->set_focus_mode(engine::FocusMode::None);
    tab.btn->set_custom_minimum_size({ tab_width(whisper), TAB_HEIGHT });
    tab.btn->add_theme_font_size_override("font_size", TAB_FONT_SIZE);
    // A whisper tab keeps its width: a long peer name is cut (tab_text), not let widen the row.
    tab.btn->set_clip_text(whisper);
    if (Node* gap = _tab_row->find_child("TabGap")) {
        // Whisper tabs join the row left of the gap before the minimise button.
        size_t at = 0;
        // The new button was appended after the gap and the minimise button. With four tabs at 0
        // to 3 the gap is at 4, so the button moves from 6 to 4 and the gap shifts to 5.
        for (size_t i = 0; i < _tab_row->children().size(); ++i)
            if (_tab_row->children()[i].get() == gap) at = i;
        _tab_row->move_child(tab.btn, at);
    }
    if (whisper) {
        tab.close_btn = tab.btn->add<engine::Button>("×");
        tab.close_btn->set_name("CloseButton");
        tab.close_btn->set_focus_mode(engine::FocusMode::None);
        tab.close_btn->set_flat(true);
        // Both side anchors sit on the tab's right edge, so the offsets -16 and -2 give a 14 px
        // wide button that follows that edge.
        tab.close_btn->set_anchor(engine::Side::Left, 1);
        tab.close_btn->set_anchor(engine::Side::Right, 1);
        tab.close_btn->set_offset(engine::Side::Left, -16);
        tab.close_btn->set_offset(engine::Side::Right, -2);
        tab.close_btn->set_offset(engine::Side::Top, 3);
        tab.close_btn->set_offset(engine::Side::Bottom, 17);
        tab.close_btn->add_theme_font_size_override("font_size", 11);
        const Color c = lightened(WHISPER_COLOR, 0.2f);
        tab.close_btn->add_theme_color_override("font_color", c);
        tab.close_btn->add_theme_color_override("font_hover_color", Color { 1, 0.6f, 0.6f });
        tab.close_btn->add_theme_color_override("font_pressed_color", Color { 1, 0.6f, 0.6f });
        const auto none = engine::make_flat_style(Color::transparent(), 0, 0, Color::transparent(), 0);
        for (const char* st : { "normal", "hover", "pressed", "focus" })
            tab.close_btn->add_theme_stylebox_override(st, none);
        tab.close_btn->pressed.connect(*this, [this, key] { close_whisper_tab(key); });
    }
    // Captures the key and looks the tab up again after select_tab, whose tab_changed signal can
    // run other code first.
    tab.btn->pressed.connect(*this, [this, key] {
        select_tab(key);
        if (auto it = _tabs.find(key); it != _tabs.end() && it->second.is_whisper)
            whisper_tab_activated.emit(it->second.peer_name);
    });
    _tabs[key] = std::move(tab);
    _tab_order.push_back(key);
    refresh_buttons();
}

// Finds the peer's tab or creates it, closing the oldest whisper tabs when the limit is reached.
// Oldest means first created, not least recently used.
ChatTabs::ChatTab& ChatTabs::whisper_tab_for(const std::string& name) {
    const std::string key = WHISPER_PREFIX + name;
    if (auto it = _tabs.find(key); it != _tabs.end()) return it->second;
    // Copied out because close_whisper_tab erases from _tab_order, which would upset a loop over
    // it and invalidate a key referring into it.
    std::vector<std::string> whispers;
    for (const std::string& k : _tab_order)
        if (starts_with(k, WHISPER_PREFIX)) whispers.push_back(k);
    // whispers keeps its size while tabs close, so size minus i is the number still open. If the
    // limit were 3 with three open, i = 0 closes one, and i = 1 leaves 2 and stops, making room
    // for the new tab.
    for (size_t i = 0; whispers.size() - i >= size_t(MAX_WHISPER_TABS); ++i)
        close_whisper_tab(whispers[i]);
    add_tab(key, "→" + name, WHISPER_COLOR, true, name);
    return _tabs[key];
}

// A whisper key opens its tab if needed, a known key goes to its own tab, and any other key falls
// back to Logs.
void ChatTabs::route_chat_line(const std::string& key, const std::string& line) {
    std::string target = TAB_LOGS;
    if (starts_with(key, WHISPER_PREFIX)) {
        whisper_tab_for(key.substr(std::string_view(WHISPER_PREFIX).size()));
        target = key;
    } else if (_tabs.contains(key)) {
        target = key;
    }
    append_line(target, line, true);
    // Logs also keeps a copy of each channel line, but without counting it, so a zone message
    // marks Zona and not Logs as well. The test avoids storing a line twice when Logs was the
    // target.
    if (target != TAB_LOGS) append_line(TAB_LOGS, line, false);
}

void ChatTabs::append_line(const std::string& key, const std::string& line, bool count_unread) {
    auto it = _tabs.find(key);
    // Logs is sure to be found, since close_whisper_tab refuses to remove a tab that is not a
    // whisper.
    if (it == _tabs.end()) it = _tabs.find(TAB_LOGS);
    ChatTab& tab = it->second;
    tab.history.push_back(line);
    while (tab.history.size() > MAX_LINES_PER_TAB)
        tab.history.pop_front();
    // Compares the key of the tab found, not the one passed in, so a line that fell back to Logs
    // appears at once when Logs is open.
    if (it->first == _active_tab) {
        // The text area keeps as many lines as a history, so it drops the same oldest line.
        _text->add_line(line);
    } else if (count_unread) {
        ++tab.unread;
        refresh_buttons();
    }
}

// Selecting the open tab again refills the text but emits nothing. An unknown key changes nothing.
void ChatTabs::select_tab(const std::string& key) {
    auto it = _tabs.find(key);
    if (it == _tabs.end()) return;
    // Must be worked out before _active_tab is overwritten, or tab_changed would never be emitted.
    const bool changed = key != _active_tab;
    _active_tab = key;
    it->second.unread = 0;
    _text->clear();
    for (const std::string& line : it->second.history)
        _text->add_line(line);
    refresh_buttons();
    // Emitted last, so listeners see the new tab, its text and its cleared count already in place.
    if (changed) tab_changed.emit(key);
}

void ChatTabs::close_whisper_tab(const std::string& key) {
    auto it = _tabs.find(key);
    if (it == _tabs.end() || !it->second.is_whisper) return;
    // Queued because this can run inside the pressed handler of the close button, a child of btn.
    // That handler also owns the string key refers to, which is still read after the erase below.
    it->second.btn->queue_free();
    _tabs.erase(it);
    std::erase(_tab_order, key);
    // Without this _active_tab would name a tab that no longer exists.
    if (_active_tab == key) select_tab(TAB_LOGS);
}

void ChatTabs::refresh_party_tab() {
    ChatTab& party = _tabs[TAB_PARTY];
    party.btn->set_visible(events().in_party());
    // Leaving the party while its tab is open would otherwise keep its text on show with no
    // visible tab selected.
    if (!party.btn->visible() && _active_tab == TAB_PARTY) select_tab(TAB_LOGS);
}

void ChatTabs::refresh_buttons() {
    for (auto& [key, tab] : _tabs) {
        const bool selected = key == _active_tab;
        // A selected tab is never marked, so the three looks are exclusive: selected, unread,
        // plain.
        const bool marked = tab.unread > 0 && !selected;
        tab.btn->set_text(tab_text(tab, marked));
        auto style = engine::make_flat_style(
            selected ? darkened(tab.color, 0.55f)
            : marked ? Color { 0.16f, 0.13f, 0.08f, 0.95f }
                     : Color { 0.1f, 0.11f, 0.16f, 0.95f },
            0, 0, selected || marked ? tab.color : Color { 0.22f, 0.24f, 0.32f, 0.85f }, 0);
        // The bottom edge has no border and square corners, so the tab stands on the text area;
        // the selected one gets a thicker top line.
        style->border_width = { 1, selected ? 2.0f : 1.0f, 1, 0 };
        style->corner_radius = { 5, 5, 0, 0 };
        style->set_content_margins(TAB_MARGIN_X, 2, TAB_MARGIN_X, 2);
        // One style serves all four states, so hovering or pressing changes only the font colour.
        for (const char* st : { "normal", "hover", "pressed", "focus" })
            tab.btn->add_theme_stylebox_override(st, style);
        const Color text_c = selected || marked ? lightened(tab.color, 0.05f) : darkened(tab.color, 0.25f);
        const Color hover_c = selected ? lightened(tab.color, 0.15f) : lightened(tab.color, 0.1f);
        tab.btn->add_theme_color_override("font_color", text_c);
        tab.btn->add_theme_color_override("font_focus_color", text_c);
        tab.btn->add_theme_color_override("font_hover_color", hover_c);
        tab.btn->add_theme_color_override("font_pressed_color", tab.color);
        tab.btn->add_theme_color_override("font_hover_pressed_color", tab.color);
    }
}

std::string ChatTabs::tab_text(const ChatTab& tab, bool marked) const {
    const std::string marker = marked ? "  •" : "";
    // The fixed tabs have no close button and are not clipped, so their text needs no fitting.
    if (!tab.is_whisper) return tab.title + marker;
    // The title and the marker end clear of the "×"; a longer name is cut to leave the marker
    // room. Then up to four blanks, as many as the button holds, keep a centred title to the left.
    const engine::Font& font = tab.btn->theme_font();
    const float clear_of_close = tab_width(true) - TAB_MARGIN_X - CLOSE_CLEARANCE;
    std::string text = tab.title + marker;
    if (font.measure(text).x > clear_of_close)
        text = font.ellipsize(tab.title, clear_of_close - font.measure(marker).x) + marker;
    // Measured to the right margin and not to the "×", because trailing blanks may run under it
    // unseen.
    const float room = tab_width(true) - 2 * TAB_MARGIN_X;
    for (int i = 0; i < 4 && font.measure(text + " ").x <= room; ++i)
        text += ' ';
    return text;
}

// Moves a bar out of its present parent and places it below the text. A null bar, or one without a
// parent to hand over its ownership, is ignored.
void ChatTabs::attach_chat_bar(engine::Control* bar) {
    if (!bar) return;
    if (Node* from = bar->parent()) {
        std::unique_ptr<Node> owned = from->remove_child(bar);
        _column->add_child(std::move(owned));
    } else {
        return;
    }
    bar->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    bar->set_v_size_flags(engine::SizeFlags::SHRINK_END);
    bar->set_custom_minimum_size({ 0, 26 });
    // The bar may arrive while the chat is minimised, so it takes on the current state.
    bar->set_visible(!_minimized);
    // A plain pointer that set_minimized uses later; _column owns the bar, so it must not be freed
    // elsewhere while the chat lives.
    _attached_chat_bar = bar;
}

// Steps through the visible tabs except Logs and wraps round. With Party hidden and one whisper
// open, Zona leads to the whisper and the whisper to Geral; from Logs, which is not a candidate,
// it starts at the first.
void ChatTabs::cycle_to_next_sendable_tab() {
    std::vector<std::string> candidates;
    for (const std::string& key : _tab_order)
        if (key != TAB_LOGS && _tabs.at(key).btn->visible()) candidates.push_back(key);
    if (candidates.empty()) return;
    auto it = std::find(candidates.begin(), candidates.end(), _active_tab);
    const std::string next =
        it == candidates.end() || it + 1 == candidates.end() ? candidates.front() : *(it + 1);
    select_tab(next);
    if (const ChatTab& t = _tabs.at(next); t.is_whisper) whisper_tab_activated.emit(t.peer_name);
}

// Only the text and the chat bar are hidden; the tab row stays usable. Lines for the active tab
// still go into the hidden text area, so expanding needs no refill, and they are not counted as
// unread.
void ChatTabs::set_minimized(bool value) {
    if (value == _minimized) return;
    _minimized = value;
    _text->set_visible(!value);
    if (_attached_chat_bar) _attached_chat_bar->set_visible(!value);
    set_offset(engine::Side::Top, value ? COLLAPSED_TOP_OFFSET : EXPANDED_TOP_OFFSET);
    _min_btn->set_text(value ? "+" : "_");
    _min_btn->set_tooltip_text(value ? "Expandir chat" : "Minimizar chat");
}

// Null for an unknown key. The button goes away when its tab is closed, so look it up again rather
// than keeping the pointer.
engine::Button* ChatTabs::tab_button(const std::string& key) const {
    auto it = _tabs.find(key);
    return it == _tabs.end() ? nullptr : it->second.btn;
}

engine::Button* ChatTabs::close_button(const std::string& key) const {
    auto it = _tabs.find(key);
    return it == _tabs.end() ? nullptr : it->second.close_btn;
}

const std::deque<std::string>& ChatTabs::history(const std::string& key) const {
    // Gives an unknown key an empty history that outlives the call, since the method returns a
    // reference.
    static const std::deque<std::string> none;
    auto it = _tabs.find(key);
    return it == _tabs.end() ? none : it->second.history;
}

int ChatTabs::unread(const std::string& key) const {
    auto it = _tabs.find(key);
    return it == _tabs.end() ? 0 : it->second.unread;
}

// False both for an unknown key and for a hidden tab, such as Party outside a party.
bool ChatTabs::tab_shown(const std::string& key) const {
    auto it = _tabs.find(key);
    return it != _tabs.end() && it->second.btn->visible();
}

} // namespace vandor
