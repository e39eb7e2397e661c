#pragma once
// ChatTabs: the game's message area along the bottom of the screen, one tab per channel (the log,
// global, zone, party and one per whisper peer) above the selected tab's text. Battle-log lines
// land in the log tab; each chat line lands in its channel's tab and is copied into the log tab.
// Lines arrive only through the event bus, as rich text that their makers have escaped. A click
// on a name link is reported through name_clicked, which the chat input turns into a whisper to
// that name. The interface layer attaches its chat bar as the last row; minimising leaves only
// the tab row. New lines on the shown tab go straight to the bottom of the text; the text is
// rebuilt from a history only when a tab is selected.

#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"
#include "engine/ui/panel_container.hpp"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Button;
class Control;
class HBoxContainer;
class RichTextLabel;
class VBoxContainer;
} // namespace engine

namespace vandor {

class ChatTabs : public engine::PanelContainer {
public:
    static constexpr const char* TAB_LOGS = "logs";
    static constexpr const char* TAB_GLOBAL = "global";
    static constexpr const char* TAB_ZONE = "zone";
    static constexpr const char* TAB_PARTY = "party";
    static constexpr const char* WHISPER_PREFIX = "whisper:";
    static constexpr engine::Color WHISPER_COLOR { 0.8f, 0.47f, 1.0f };
    static constexpr int MAX_WHISPER_TABS = 6;
    static constexpr size_t MAX_LINES_PER_TAB = 200;
    static constexpr int CONTENT_FONT_SIZE = 12;
    static constexpr std::array<const char*, 4> FIXED_TABS { TAB_LOGS, TAB_GLOBAL, TAB_ZONE, TAB_PARTY };
    static constexpr float TAB_MIN_WIDTH = 62;
    static constexpr float WHISPER_EXTRA_WIDTH = 18; // room for the "×"
    static constexpr float TAB_MARGIN_X = 8;
    static constexpr float CLOSE_CLEARANCE = 18; // the "×" (14 px, 2 px from the edge) and a gap
    // A tab button's width: titles that do not fit are cut.
    static constexpr float tab_width(bool whisper) {
        return TAB_MIN_WIDTH + (whisper ? WHISPER_EXTRA_WIDTH : 0);
    }
    static constexpr float TAB_HEIGHT = 22;
    static constexpr int TAB_FONT_SIZE = 12;
    static constexpr float EXPANDED_TOP_OFFSET = -200;
    static constexpr float COLLAPSED_TOP_OFFSET = -28;

    ChatTabs();

    void select_tab(const std::string& key);
    void close_whisper_tab(const std::string& key);
    // Moves the bar in as the last row, below the text; nothing without a bar.
    void attach_chat_bar(engine::Control* bar);
    // Selects the next tab the player can write to (not the log, not a hidden party tab).
    void cycle_to_next_sendable_tab();
    bool is_minimized() const { return _minimized; }
    void set_minimized(bool value);

    // --- for the interface and its tests ---
    const std::string& active_tab() const { return _active_tab; }
    bool has_tab(const std::string& key) const { return _tabs.contains(key); }
    const std::deque<std::string>& history(const std::string& key) const;
    int unread(const std::string& key) const;
    bool tab_shown(const std::string& key) const;
    const std::vector<std::string>& tab_order() const { return _tab_order; }
    engine::RichTextLabel* text_area() const { return _text; }
    engine::Button* tab_button(const std::string& key) const;
    engine::Button* close_button(const std::string& key) const;
    engine::Button* minimize_button() const { return _min_btn; }

    engine::Signal<std::string> name_clicked;
    engine::Signal<std::string> whisper_tab_activated;
    engine::Signal<std::string> tab_changed;

private:
    struct ChatTab {
        engine::Button* btn { nullptr };
        engine::Button* close_btn { nullptr };
        engine::Color color;
        int unread { 0 };
        bool is_whisper { false };
        std::string title;
        std::string peer_name;
        std::deque<std::string> history;
    };

    void add_tab(const std::string& key, const std::string& title, engine::Color color, bool whisper,
                 const std::string& peer);
    ChatTab& whisper_tab_for(const std::string& name);
    void route_chat_line(const std::string& key, const std::string& line);
    void append_line(const std::string& key, const std::string& line, bool count_unread);
    void refresh_party_tab();
    void refresh_buttons();
    std::string tab_text(const ChatTab& tab, bool marked) const;

    std::map<std::string, ChatTab> _tabs;
    std::vector<std::string> _tab_order;
    std::string _active_tab { TAB_LOGS };
    engine::VBoxContainer* _column { nullptr };
    engine::HBoxContainer* _tab_row { nullptr };
    engine::RichTextLabel* _text { nullptr };
    engine::Button* _min_btn { nullptr };
    engine::Control* _attached_chat_bar { nullptr };
    bool _minimized { false };
};

} // namespace vandor
