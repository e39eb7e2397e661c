#pragma once
// GameUI: the interface layer drawn above the world. Each world makes one at its build and adds
// it as its own child, so it lives and ends with the world (a floor change keeps it). It holds the
// HUD (frame rate and ping, the map name, the top button bar with the mute button, the battle log,
// the chat tabs with the chat input, the death screen, the kill feed), the hotkey bar at the left
// edge, the ground-pile inspector (group "pile_inspector"), and every window the player opens
// during play, each under its fixed node name.
//
// Keys: the layer sees a key press after the focused window, a visible pile inspector and the open
// chat input, and before the local player: Escape (world map, else the newest live overlay), M,
// Ctrl+L, the main Enter, then the bound keys of attrs, char_swap, spells and settings. A key it
// acts on goes no further. The overlays that Escape may close are kept as weak references, so a
// window freed by its own buttons or closing nodes is dropped as gone at the next Escape.
//
// The chat input (the line field of ChatBar) opens with Enter or a click on a name; what it sends
// and the slash commands live in game_ui_chat.cpp.

#include "client/scenes/ui/windows/attrs_window.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"
#include "engine/render/canvas_layer.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Control;
class HBoxContainer;
class Label;
class LineEdit;
class RichTextLabel;
class Window;
} // namespace engine

namespace vandor {

class ChatTabs;
class CharSelectOverlay;
class DeathScreen;
class ExpandedMap;
class HotkeyBar;
class KillFeed;
class MiniMap;
class MobileControls;
class PartyInvitePanel;
class PartyPanel;
class PileInspector;
class SidePanel;
class Player;

class GameUI : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 10;
    static constexpr int TOP_BTN_BASE_SIZE = 36;
    static constexpr int TOP_MUTE_BASE_W = 60;
    static constexpr float TOP_BAR_RIGHT_EDGE = -184.0f;
    static constexpr int CHAT_GAP = 4;
    static constexpr double MAP_NAME_FADE = 3.0;
    // A typed line is cut to this many characters (code points, never inside one).
    static constexpr size_t CHAT_MAX_CHARS = 200;
    static constexpr size_t WHISPER_TARGETS_MAX = 10;
    static constexpr size_t PREVIEW_MAX_CHARS = 80;
    static constexpr std::array<const char*, 4> CHAT_CHANNELS { "zone", "global", "party", "whisper" };
    static constexpr std::array<const char*, 4> CHAT_CHANNEL_LABELS { "Zona", "Global", "Party", "Whisper" };
    // Level-up banners alive at once; a gain of many levels pushes the oldest out.
    static constexpr size_t MAX_LEVEL_UP_BANNERS = 5;

    GameUI();

    MiniMap* minimap() const;
    SidePanel* side_panel() const { return _side_panel; }
    MobileControls* mobile_controls() const { return _mobile_controls; }
    PartyPanel* party_panel() const { return _party_panel; }
    PartyInvitePanel* party_invite_panel() const { return _party_invite_panel; }
    // The open world map; null when none is open.
    ExpandedMap* world_map() const;
    // The touch chat bar's preview; null without a touch screen.
    engine::Label* mobile_chat_label() const { return _mobile_chat_label; }
    PileInspector* pile_inspector() const { return _pile_inspector; }
    HotkeyBar* hotkey_bar() const { return _hotkey_bar; }
    ChatTabs* chat_tabs() const { return _chat_tabs; }
    DeathScreen* death_screen() const { return _death_screen; }
    KillFeed* kill_feed() const { return _kill_feed; }
    engine::LineEdit* chat_input() const { return _chat_input; }
    engine::Button* mute_button() const { return _mute_btn; }
    // The live child of that name (one queued for freeing does not count); null when none.
    engine::Node* live_child(const std::string& name) const;
    // The open character-switch overlay; null when none is open.
    CharSelectOverlay* char_select_overlay() const;
    // The open overlays that Escape may close, oldest first, gone ones left out.
    std::vector<engine::Node*> open_overlays() const;
    bool chat_open() const { return _chat_open; }
    const std::string& chat_channel() const;
    const std::vector<std::string>& whisper_targets() const { return _whisper_targets; }
    const CharAttrs& attrs() const { return _attrs; }
    // The level-up banners on screen, oldest first.
    std::vector<engine::Label*> level_up_banners() const;

    // Kept for the game controller's callers.
    void toggle_char_select_overlay() { _open_char_select(); }

protected:
    void process(double delta) override;
    void unhandled_input(engine::InputEvent& event) override;

private:
    friend struct GameUIProbe;

    // --- openers (game_ui_openers.cpp) ---
    void _open_shop(const engine::Record& npc_cfg, const std::string& npc_type = "");
    void _open_market(const engine::Record& npc_cfg);
    void _open_transport(const engine::Record& npc_cfg);
    void _open_bank(const engine::Record& npc_cfg);
    void _open_quest_dialog(const engine::Record& quests, const std::string& npc_name);
    void _toggle_inventory(bool open);
    void _open_settings();
    void _open_char_select();
    void _open_attrs();
    void _open_spell_book();

    // --- HUD ---
    void _apply_hotbar_layout(double scale);
    void _apply_top_button_scale(double scale);
    void _refresh_top_button_tooltips();
    void _toggle_mute();
    void _on_map_name(const std::string& name);
    void _show_death();
    void _hide_death();
    void _on_pvp_kill_feed(const std::string& killer, const std::string& victim);
    void _toggle_world_map();

    // --- attributes record, spell book, level-up banner (game_ui_attrs.cpp) ---
    void _sync_attrs_from_player();
    void _refresh_attrs_equip_live();
    void _on_attrs_level_up(int level);
    void _on_class_changed(const std::string& class_key, int level);
    void _show_level_up_message(int level);

    // --- chat input (game_ui_chat.cpp) ---
    void _open_chat();
    void _close_chat();
    void _on_chat_submitted(const std::string& text);
    void _add_whisper_target(const std::string& name);
    static std::string chat_preview(const std::string& line);

    void build_hud();
    void build_top_bar();
    void build_mobile_chat_bar();
    void set_touch_chat_shown(bool chat_open);
    void connect_events();
    void connect_attrs();
    void connect_chat();
    void refresh_mute_look();
    void refresh_stats();
    bool handle_key(const engine::InputEvent& event);
    bool close_newest_overlay();

    // Replace: an open window of that name leaves the layer at once and is freed.
    void close_child_now(const std::string& name);
    // Toggle: closes the live overlay of that name (true), or returns false.
    bool close_overlay(const std::string& name);
    // `on_escape` is what the layer's Escape does to it; by default the overlay is freed. One that
    // is still there afterwards (a shop that only closed its detail panel) stays the newest.
    void push_overlay(engine::Node* overlay, std::function<void()> on_escape = {});
    void forget_overlay(engine::Node* overlay);
    template <class W> W* add_window(const std::string& name);

    // --- chat input ---
    void refresh_prompt();
    void on_chat_focus_lost();
    engine::Task close_chat_after_frame();
    void on_tab_changed(const std::string& key);
    void on_name_clicked(const std::string& name);
    void send_chat(const std::string& channel, const std::string& text, const std::string& target);
    void run_party_command(const std::string& rest);
    void set_channel(const std::string& channel);

    MobileControls* _mobile_controls { nullptr };
    SidePanel* _side_panel { nullptr };
    PartyPanel* _party_panel { nullptr };
    PartyInvitePanel* _party_invite_panel { nullptr };
    engine::Control* _mobile_chat_bar { nullptr };
    engine::Label* _mobile_chat_label { nullptr };
    bool _touch { false };
    PileInspector* _pile_inspector { nullptr };
    HotkeyBar* _hotkey_bar { nullptr };
    ChatTabs* _chat_tabs { nullptr };
    DeathScreen* _death_screen { nullptr };
    KillFeed* _kill_feed { nullptr };
    engine::Control* _stats_overlay { nullptr };
    engine::Label* _fps_label { nullptr };
    engine::Label* _latency_label { nullptr };
    engine::HBoxContainer* _chat_bar { nullptr };
    engine::LineEdit* _chat_input { nullptr };
    engine::Label* _chat_prompt { nullptr };
    engine::RichTextLabel* _battle_log { nullptr };
    engine::HBoxContainer* _top_bar { nullptr };
    engine::Label* _map_name_label { nullptr };
    engine::Button* _mute_btn { nullptr };

    struct Overlay {
        engine::NodeRef<engine::Node> node;
        std::function<void()> on_escape;
    };
    std::vector<Overlay> _open_overlays;
    engine::NodeRef<ExpandedMap> _world_map;
    int _pre_mute_volume { 80 };
    bool _chat_open { false };
    int _chat_channel_idx { 0 };
    std::vector<std::string> _whisper_targets;
    std::string _current_class;
    CharAttrs _attrs;
    std::vector<engine::NodeRef<engine::Label>> _banners;

    // Frames counted over the last whole second of real time.
    double _fps_window { 0 };
    int _fps_frames { 0 };
    int _fps { 0 };
};

} // namespace vandor
