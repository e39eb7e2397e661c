#pragma once
// ShopUI: the window of an NPC merchant, a child of the interface layer named "ShopUI" and a
// member of the group "shop_ui" while it exists. Its tabs: "Comprar" (the NPC's list, each row
// merged over the item table, with its affordability), "Vender" (every backpack entry with a sell
// price, whole stacks only) and, for an NPC with quests, a pulsing "Missões" tab of quest cards.
// The server decides every trade: a press sends shop_buy or shop_sell and records it as pending
// (a purchase for at most 5 s); the game controller hands the replies to apply_*.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Label;
class PanelContainer;
class ScrollContainer;
class SpinBox;
class VBoxContainer;
} // namespace engine

namespace vandor {

class Player;

class ShopUI : public engine::Window {
    friend struct ShopProbe;

public:
    static constexpr double REQUEST_TIMEOUT = 5.0;
    static constexpr int MAX_QTY = 100;
    static constexpr float WIDTH = 580;
    static constexpr float HEIGHT = 460;
    static constexpr float HEIGHT_WITH_QUESTS = 520;
    static constexpr engine::Color PRICE_COLOR { 1.0f, 0.85f, 0.3f };
    static constexpr engine::Color CANT_COLOR { 0.55f, 0.2f, 0.2f };
    static constexpr engine::Color SELL_COLOR { 0.85f, 0.6f, 0.15f };
    static constexpr engine::Color TAB_BG { 0.13f, 0.13f, 0.19f };
    static constexpr engine::Color TAB_BG_ACTIVE { 0.2f, 0.2f, 0.3f };
    static constexpr engine::Color TAB_BORDER { 0.28f, 0.32f, 0.44f };
    static constexpr engine::Color TAB_BORDER_ACT { 0.55f, 0.55f, 0.8f };
    static constexpr engine::Color QUEST_BG { 0.72f, 0.52f, 0.06f };
    static constexpr engine::Color QUEST_BG_ACTIVE { 0.82f, 0.62f, 0.1f };
    static constexpr engine::Color QUEST_BORDER_A { 1.0f, 0.96f, 0.45f };
    static constexpr engine::Color QUEST_BORDER_B { 1.0f, 0.42f, 0.04f };
    static constexpr engine::Color COLOR_QUEST_ACTIVE { 0.25f, 0.85f, 0.25f };
    static constexpr engine::Color COLOR_QUEST_DEFAULT { 0.8f, 0.8f, 0.95f };

    ShopUI();
    ~ShopUI() override;

    void setup(const engine::Record& npc_cfg, const std::string& npc_type = "");

    // --- the server's replies, as the controller hands them on ---
    void apply_buy_ok(const engine::Record& item, int qty, int64_t gold_remaining, int64_t unit_price);
    void apply_buy_denied(const std::string& item_name, const std::string& reason);
    void apply_sell_ok(const std::string& item_name, int slot_index, int qty, bool removed_all,
                       int64_t gold_total, int64_t unit_price);
    void apply_sell_denied(const std::string& item_name, const std::string& reason);

    // The log texts of the refusal codes (a code outside the tables gets the general text).
    static std::string buy_reason_text(const std::string& reason);
    static std::string sell_reason_text(const std::string& reason, const std::string& item_name);
    // --- the rows, the tabs and the requests waiting for an answer ---
    struct BuyRow {
        engine::Record cfg;
        std::string name;
        int64_t unit_price { 0 };
        engine::PanelContainer* panel { nullptr };
        engine::Label* price { nullptr };
        engine::SpinBox* qty { nullptr }; // none for a non-stackable item
        engine::Button* button { nullptr };
    };
    struct SellRow {
        int idx { -1 };
        engine::Record entry;
        engine::PanelContainer* panel { nullptr };
        engine::Label* price { nullptr };
        engine::Button* button { nullptr };
    };
    const std::vector<BuyRow>& buy_rows() const { return _buy_rows; }
    const std::vector<SellRow>& sell_rows() const { return _sell_rows; }
    int active_tab() const { return _active_tab; }
    engine::Button* tab_button(int index) const;
    bool has_pending_buy(const std::string& name) const { return _pending_buys.contains(name); }
    size_t pending_sale_count() const { return _pending_sells.size(); }
    std::string gold_text() const;
    engine::PanelContainer* detail_popup() const { return _detail_popup.get(); }
    // Escape: an open detail panel closes first, then the window.
    void close_on_escape();
    engine::VBoxContainer* quests_list() const { return _quests_list; }

protected:
    void enter_tree() override;
    void ready() override;
    void exit_tree() override;
    void process(double delta) override;
    void unhandled_input(engine::InputEvent& event) override;

private:
    // A shop entry laid over the first item-table record of its name (the entry wins).
    static engine::Record _resolve_item_cfg(const engine::Record& entry);
    // The entry's own sell_price when it has the key, else the table's, else 0 (never below 0).
    static int64_t _resolve_sell_price(const engine::Record& entry);

    // The presses of the rows and of the tabs.
    void _on_buy(size_t row);
    void _on_sell(size_t row);
    void _switch_tab(int index);
    void _refresh_quests();

    void _build_ui();
    engine::ScrollContainer* _register_tab(const std::string& title, bool quests);
    void _build_buy_tab(engine::VBoxContainer& list);
    void _refresh_sell_list();
    void _build_quests_tab(engine::VBoxContainer& list);
    std::unique_ptr<engine::Control> _make_quest_card(const engine::Record& quest);
    void _update_gold_label();
    void _evaluate_row(BuyRow& row, int64_t gold);
    void _animate_quest_btn();
    void _style_tabs();
    void _show_item_details(const engine::Record& item, engine::Control& row);
    void _close_details();
    enum class Request { Buy, Sell }; // what a time-out gives up on
    void _start_timer(Request kind, const std::string& key);

    engine::Record _npc_cfg = engine::Record::object();
    std::string _npc_type;
    Player* _player { nullptr };
    bool _built { false };
    engine::Label* _gold_lbl { nullptr };
    engine::VBoxContainer* _sell_list { nullptr };
    engine::VBoxContainer* _quests_list { nullptr };
    std::vector<engine::ScrollContainer*> _tab_panels;
    std::vector<engine::Button*> _tab_btns;
    int _quest_tab { -1 };
    int _active_tab { 0 };
    std::vector<BuyRow> _buy_rows;
    std::vector<SellRow> _sell_rows;
    engine::NodeRef<engine::PanelContainer> _detail_popup;

    struct PendingBuy {
        size_t row { 0 };
        int64_t unit_price { 0 };
    };
    std::map<std::string, PendingBuy> _pending_buys;
    struct PendingSale {
        std::string key; // name "@" backpack index
        std::string name;
        int idx { -1 };
        int64_t qty { 1 };
    };
    std::vector<PendingSale> _pending_sells; // in the order of recording
    struct Timer {
        Request kind;
        std::string key;
        double left { 0 };
    };
    std::vector<Timer> _timers;
};

} // namespace vandor
