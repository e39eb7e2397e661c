#pragma once
// InventoryUI: the backpack and the worn equipment. The player sorts the view of the backpack
// (never the backpack itself), equips, unequips, uses and discards through ItemActions, by double
// click, by a 500 ms press, by menus and by dragging "bag_item" and "equip_item" payloads between
// the cells, and reads tooltips and detail panels. It follows inventory_updated with at most one
// redraw per frame, reusing its cells. Opened and closed by the interface layer's bag toggle.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class GridContainer;
class Label;
class PanelContainer;
class PopupMenu;
class StyleBoxFlat;
class TextureRect;
} // namespace engine

namespace vandor {

class Player;

class InventoryUI : public engine::Window {
public:
    static constexpr const char* NODE_NAME = "InventoryUI";
    static constexpr int LONG_PRESS_MS = 500;
    static constexpr float WIDTH = 600;
    static constexpr float HEIGHT = 440;
    static constexpr const char* BODY_LAYOUT[12] = { "amulet",  "head",   "backpack", "shield",
                                                     "chest",   "weapon", "ring",     "legs",
                                                     "utility", "",       "boots",    "" };
    static constexpr engine::Color EQUIP_BORDER_EMPTY { 0.3f, 0.3f, 0.4f };
    static constexpr engine::Color EQUIP_BORDER_FILLED { 0.7f, 0.6f, 0.2f };
    static constexpr engine::Color BAG_BORDER_DEFAULT { 0.35f, 0.35f, 0.45f };
    static constexpr engine::Color DRAG_VALID_BORDER { 0.3f, 0.95f, 0.45f };
    static constexpr engine::Color DRAG_DIM_BORDER { 0.18f, 0.18f, 0.22f };

    enum class SortMode { DEFAULT, TYPE, RARITY, WEIGHT, NAME };
    static constexpr const char* SORT_LABELS[5] = { "Ordem original", "Por tipo", "Por raridade", "Por peso",
                                                    "Por nome" };
    static int sort_type_priority(const std::string& type);

    InventoryUI();
    ~InventoryUI() override;

    // Schedules one redraw at the end of the frame; more calls in the frame add nothing.
    void refresh();
    void set_sort_mode(SortMode mode);
    SortMode sort_mode() const { return _sort_mode; }
    // Backpack indices in the order the current view shows them.
    std::vector<int> view_order() const;
    // Redraws at once (what the scheduled redraw runs).
    void redraw_now();
    int redraw_count() const { return _redraw_count; }

    // --- what the tests and the opener reach ---
    struct BagCell {
        engine::PanelContainer* panel { nullptr };
        engine::TextureRect* picture { nullptr };
        engine::Label* label { nullptr };
        engine::Button* button { nullptr };
        std::shared_ptr<engine::StyleBoxFlat> style;
        int idx { -1 };
        engine::Record entry;
    };
    struct EquipCell {
        engine::PanelContainer* panel { nullptr };
        engine::TextureRect* picture { nullptr };
        engine::Button* button { nullptr };
        std::shared_ptr<engine::StyleBoxFlat> style;
    };
    const std::vector<BagCell>& bag_cells() const { return _bag_cells; }
    const EquipCell* equip_cell(const std::string& slot) const;
    engine::Color bag_border(size_t place) const;
    engine::Color equip_border(const std::string& slot) const;
    engine::PanelContainer* detail_popup() const;
    engine::PopupMenu* open_menu() const;
    const engine::Record& active_drag() const { return _active_drag; }

    // The payloads a cell starts a drag with (empty when none), and the drops a cell takes.
    engine::Record bag_drag_payload(int idx) const;
    engine::Record equip_drag_payload(const std::string& slot) const;
    static bool equip_cell_accepts(const std::string& slot, const engine::Record& payload);
    static bool bag_cell_accepts(const engine::Record& payload);
    void drop_on_equip_cell(const std::string& slot, const engine::Record& payload);
    void drop_on_bag_cell(const engine::Record& payload);
    void begin_drag(const engine::Record& payload);

    void open_bag_menu(int idx, engine::Vec2 at);
    void open_equip_menu(const std::string& slot, engine::Vec2 at);
    void show_detail(const engine::Record& item, engine::Vec2 global_at);

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    void build();
    void redraw_backpack();
    void redraw_equipment();
    void apply_highlights();
    BagCell& add_bag_cell();
    void on_bag_input(size_t place, engine::InputEvent& e);
    void on_equip_input(const std::string& slot, engine::InputEvent& e);
    void close_detail();
    void close_menu();
    int64_t now_ms() const;

    Player* _player { nullptr };
    engine::GridContainer* _bag_grid { nullptr };
    std::vector<BagCell> _bag_cells;
    std::map<std::string, EquipCell> _slot_panels;
    engine::NodeRef<engine::PanelContainer> _detail_popup;
    engine::NodeRef<engine::PopupMenu> _menu;
    bool _refresh_pending { false };
    engine::Record _active_drag = engine::Record::object();
    struct Press {
        std::string kind; // "bag" or "equip"; empty when none
        std::string slot;
        int idx { -1 };
        engine::Record entry;
        engine::NodeRef<engine::Button> btn;
        int64_t start_ms { 0 };
    } _press;
    SortMode _sort_mode { SortMode::DEFAULT };
    int _redraw_count { 0 };
};

} // namespace vandor
