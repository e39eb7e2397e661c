#pragma once
// SidePanel: the column along the right edge of the screen during play. Four collapsible
// sections, in a scroll area: "Mapa" (the minimap and the button that opens the world map),
// "HP / Mana" (health, mana and the absorbing shield), "Inventário" (the worn equipment, the
// carried weight and the row of buffs and status timers) and "Batalha" (the monsters and players
// on screen, with the three attack-mode buttons in its header). A press on a header collapses or
// expands its section; a drag of more than 8 px reorders the sections. Nothing is saved: each
// world's interface layer makes a new panel.
//
// The panel reaches the game through the event bus, the local player node (the first of the
// group "player") and the node groups of monsters and other players; it offers no operations.
// The code is split by section: side_panel.cpp (frame, sections, map, vital bars),
// side_panel_equipment.cpp (equipment, capacity, buffs), side_panel_battle.cpp (battle list,
// attack modes).

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/panel_container.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Button;
class Label;
class Panel;
class PopupMenu;
class ProgressBar;
class ScrollContainer;
class StyleBoxFlat;
class TextureButton;
class TextureRect;
class Timer;
} // namespace engine

namespace vandor {

class MiniMap;
class Player;

// One section of the side panel: its header (the header button, or a row of it and extras) and
// its content box.
class PanelSection : public engine::VBoxContainer {
public:
    explicit PanelSection(std::string title);

    std::string title;
    bool collapsed { false };
    engine::Button* header { nullptr };
    engine::HBoxContainer* header_row { nullptr }; // with extras beside the header button
    engine::VBoxContainer* content { nullptr };
};

class SidePanel : public engine::PanelContainer {
public:
    static constexpr float DRAG_THRESHOLD = 8.0f;
    // The interface layer keeps its chat tabs out of the rightmost 176 px: the panel's width.
    static constexpr float WIDTH = 176.0f;
    static constexpr double BATTLE_REFRESH = 0.5;

    // --- equipment ---
    static constexpr int INV_SLOT_SIZE = 38;
    static constexpr std::array<const char*, 12> INV_BODY_LAYOUT = {
        "amulet", "head", "backpack", "shield", "chest", "weapon", "ring", "legs", "utility", "", "boots", "",
    };
    static constexpr size_t MAX_BUFF_CHIPS = 16;

    // --- battle list ---
    static constexpr float SPRITE_SIZE = 26.0f;
    static constexpr float ATK_MODE_BTN_BASE_W = 26.0f;
    static constexpr float ATK_MODE_BTN_BASE_H = 20.0f;
    static constexpr double ATK_MODE_MAX_SCALE = 1.2;

    SidePanel();

    MiniMap* minimap() const { return _minimap; }
    const std::vector<PanelSection*>& sections() const { return _sections; }
    PanelSection* section(std::string_view title) const;

    // A buff chip of the inventory section and a row of the battle list.
    struct BuffEntry {
        engine::NodeRef<engine::Control> chip;
        engine::NodeRef<engine::Label> time_label;
        double remaining { 0 };
    };
    struct BattleRow {
        engine::NodeRef<engine::Node> node;
        engine::NodeRef<engine::Control> row;
        engine::NodeRef<engine::ProgressBar> bar;
    };

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;
    void unhandled_input(engine::InputEvent& event) override;

private:
    friend struct SidePanelProbe;

    // --- frame ---
    void _toggle_section(PanelSection* s);
    void _on_header_input(PanelSection* s, engine::InputEvent& e);
    void _finish_drag(float screen_y);
    void _on_health_changed(int hp, int max_hp);
    void _on_mana_changed(int mp, int max_mp);
    void _on_shield_changed(double current, double max_value);
    // The bar look of the panel and the battle list: new styles at every application.
    static void apply_bar_style(engine::ProgressBar* bar, engine::Color fill, float radius = 0);

    engine::Label* _hp_label { nullptr };
    engine::ProgressBar* _hp_bar { nullptr };
    engine::Label* _mp_label { nullptr };
    engine::ProgressBar* _mp_bar { nullptr };
    engine::Label* _shield_label { nullptr };
    engine::ProgressBar* _shield_bar { nullptr };
    engine::Button* _expand_map_btn { nullptr };

    // --- equipment, capacity, buffs and status timers ---
    void _refresh_equipment();
    void _on_slot_input(const std::string& slot_key, engine::Button* button, engine::InputEvent& e);
    void _show_item_details(const engine::Record& item, engine::Button* button);
    void _update_capacity(int current, int max_cap);
    void _update_bag_key_label();
    void _on_buff_applied(int target_id, const std::string& buff_type, double value, double duration);
    void _on_buff_expired(int target_id, const std::string& buff_type);
    void _on_status_timers(int64_t pz_lock_until, int64_t white_skull_until, int64_t red_skull_until);
    void _remove_buff(const std::string& buff_type);
    static std::string _format_buff_timer(const std::string& buff_type, double remaining);
    static engine::Color buff_color(const std::string& buff_type);
    static std::string buff_icon(const std::string& buff_type);

    std::map<std::string, engine::Panel*> _inv_equip_panels;
    std::map<std::string, BuffEntry> _buff_entries;
    std::vector<std::string> _buff_order; // chips in the order they were made
    engine::Label* _capacity_label { nullptr };
    engine::Label* _bag_key_label { nullptr };
    engine::HBoxContainer* _buff_row { nullptr };
    engine::NodeRef<Player> _current_player;
    engine::NodeRef<engine::Control> _detail_popup;
    engine::NodeRef<engine::PopupMenu> _slot_menu;

    // --- battle list and attack modes ---
    void _refresh_battle_list();
    bool on_screen(const engine::Node* node) const;
    void _on_target_changed(engine::Node* enemy);
    void _on_pvp_target_changed(engine::Node* player);
    void _set_attack_mode(int mode);
    void _update_attack_mode_buttons();
    void _apply_attack_mode_btn_size(double scale);

    std::unordered_map<const engine::Node*, BattleRow> _battle_items;
    std::unordered_map<const engine::Node*, BattleRow> _battle_player_items;
    engine::NodeRef<engine::Node> _selected_enemy;
    engine::NodeRef<engine::Node> _selected_pvp_player;
    engine::VBoxContainer* _battle_box { nullptr };
    int _attack_mode { 1 };
    std::array<engine::TextureButton*, 3> _attack_mode_btns {};

    PanelSection* add_section(const std::string& title, bool header_extras = false);
    void build_map_section(PanelSection* s);
    void build_vitals_section(PanelSection* s);
    void build_equipment_section(PanelSection* s);
    void build_battle_section(PanelSection* s);
    void build_attack_mode_buttons(engine::HBoxContainer& row);
    engine::Panel* make_slot_cell(engine::Node& parent, const std::string& slot_key);
    void make_buff_chip(const std::string& buff_type, double duration);
    void count_buffs_down(double delta);
    void connect_signals();
    engine::Control* make_battle_row(engine::Node* node, bool player, engine::ProgressBar*& bar_out);
    static void update_monster_bar(engine::ProgressBar* bar, int hp, int max_hp);
    static void update_player_bar(engine::ProgressBar* bar, int hp, int max_hp);
    template <class T>
    void refresh_rows(std::unordered_map<const engine::Node*, BattleRow>& rows, const char* group,
                      engine::NodeRef<engine::Node>& selected, bool player);

    engine::ScrollContainer* _scroll { nullptr };
    engine::VBoxContainer* _sections_box { nullptr };
    std::vector<PanelSection*> _sections;
    MiniMap* _minimap { nullptr };
    bool _built { false };

    // Header input: the header last pressed, where, and the drag under way.
    engine::NodeRef<PanelSection> _pressed_section;
    float _press_y { 0 };
    bool _dragging { false };
    engine::NodeRef<PanelSection> _dragged_section;
};

} // namespace vandor
