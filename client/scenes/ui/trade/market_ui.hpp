#pragma once
// MarketUI: the player market's window, a child of the interface layer under the node name
// "MarketUI" while it is open; the game controller hands it every market reply whole. Three tabs:
// search (listings by name and side, filtered by category, bought or sold to at once), trade (a
// sell offer from a backpack stack, or a buy order for a catalogue item, with the fee preview and
// the catalogue picker) and my offers (the player's own listings, each with its cancel button).
// The client decides no trade: each request carries a fresh request id, and a confirmed result
// mirrors what the server did into the backpack and the gold (see market_trades.hpp).
//
//   market_ui.cpp          the frame, the tab bar, the replies and the shared pieces
//   market_search_tab.cpp  the search tab and the listing row
//   market_trade_tab.cpp   the trade tab and the catalogue picker
//   market_offers_tab.cpp  the offers tab

#include "client/scenes/ui/trade/market_trades.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Control;
class HBoxContainer;
class Label;
class LineEdit;
class OptionButton;
class PanelContainer;
class SpinBox;
class TextureRect;
class VBoxContainer;
class VirtualList;
} // namespace engine

namespace vandor {

class Player;

class MarketUI : public engine::Window {
    friend struct MarketProbe;

public:
    static constexpr int TAB_PROCURAR = 0;
    static constexpr int TAB_TRADE = 1;
    static constexpr int TAB_MINHAS = 2;
    static constexpr int LISTINGS_PER_PAGE = 50; // (PAGE_SIZE is a macro of the browser's C library)
    static constexpr int64_t MAX_QUANTITY = 9999;
    static constexpr int64_t MAX_PRICE = 1000000;
    static constexpr float LISTING_ROW_HEIGHT =
        48; // every listing row is this tall (the search list relies on it)
    static constexpr int CATEGORY_ICON_MAX_WIDTH = 18;
    static constexpr int CANCEL_ICON_MAX_WIDTH = 14;

    static constexpr engine::Color GOLD { 1.0f, 0.82f, 0.28f };
    static constexpr engine::Color GOLD_BRIGHT { 1.0f, 0.95f, 0.55f };
    static constexpr engine::Color GOLD_DIM { 0.72f, 0.55f, 0.14f };
    static constexpr engine::Color PRICE_COLOR { 1.0f, 0.85f, 0.3f };
    static constexpr engine::Color SELL_COLOR { 0.95f, 0.75f, 0.25f };
    static constexpr engine::Color BUY_COLOR { 0.55f, 0.8f, 1.0f };
    static constexpr engine::Color SUCCESS_COLOR { 0.55f, 0.95f, 0.55f };
    static constexpr engine::Color DANGER_COLOR { 0.95f, 0.35f, 0.35f };
    static constexpr engine::Color MUTED_COLOR { 0.7f, 0.7f, 0.78f };
    static constexpr engine::Color ROW_BG_SEL { 0.38f, 0.28f, 0.1f, 0.95f };
    static constexpr engine::Color ROW_BG { 0.14f, 0.14f, 0.22f, 0.9f };
    static constexpr engine::Color ROW_BG_ALT { 0.17f, 0.17f, 0.26f, 0.9f };

    struct Category {
        const char* key;
        const char* label;
        const char* icon;
    };
    static const std::vector<Category>& ITEM_CATEGORIES();
    static std::string category_label(const std::string& key);

    using PendingAction = MarketPendingAction;

    MarketUI();
    ~MarketUI() override;

    void handle_server_message(const engine::Record& msg);

    size_t pending_count() const { return market::pending_count(); }

    // --- shared pieces ---
    static std::string _new_request_id() { return market::new_request_id(); }
    static std::string _format_gold(int64_t n);
    static std::string _translate_error(const std::string& code) { return market::translate_error(code); }
    static std::string _translate_item_type(const std::string& type);
    int current_tab() const { return _current_tab; }
    std::string header_gold_text() const;

    // --- search tab ---
    void set_search_category(const std::string& key);
    engine::LineEdit* search_field() const { return _search_field; }
    engine::OptionButton* side_list() const { return _side_list; }
    engine::VBoxContainer* search_list() const { return _search_list; }
    // The search list's rows (only those near the view exist), or nullptr while it shows an empty text.
    engine::VirtualList* search_rows() const;

    // --- trade tab ---
    engine::SpinBox* quantity_field() const { return _qty_field; }
    engine::SpinBox* price_field() const { return _price_field; }
    engine::LineEdit* buy_name_field() const { return _buy_name; }
    engine::LineEdit* filter_field() const { return _filter; }
    engine::VBoxContainer* left_list() const { return _left_list; }
    std::string fee_text() const;
    std::string chosen_item_text() const;
    std::string avg_hint_text() const;
    std::string state_text() const;
    std::string publish_text() const;
    engine::Window* picker() const { return _picker.get(); }
    engine::VBoxContainer* picker_list() const { return _picker_list; }
    void set_picker_category(const std::string& key);
    void set_catalog_category(const std::string& key);

    // --- offers tab ---
    void set_my_category(const std::string& key);
    engine::VBoxContainer* offers_list() const { return _offers_list; }

protected:
    void enter_tree() override;
    void exit_tree() override;

private:
    // The tabs' own steps and the state they keep.
    bool _item_matches_category(const std::string& item_name, const std::string& cat);
    void _switch_tab(int idx);
    void _refresh_current_tab();
    void _do_search();
    void _render_search_results();
    std::unique_ptr<engine::Control> _make_listing_row(const engine::Record& listing, bool can_interact,
                                                       int idx_for_color = 0);
    void _instant_buy_qty(const engine::Record& listing, int64_t qty);
    void _instant_sell_prompt_qty(const engine::Record& listing, int64_t requested_qty);
    void _set_sell_mode(const std::string& mode);
    void _refresh_inventory_list();
    void _refresh_sell_form();
    void _select_inventory_item(const engine::Record& item, int slot_index);
    void _update_avg_hint();
    void _use_avg_price();
    void _update_fee_preview();
    void _publish_listing();
    void _show_item_picker(std::function<void(const std::string&)> on_select);
    void _refresh_picker_list();
    void _close_item_picker();
    void _render_catalog_into_list();
    std::unique_ptr<engine::Control> _make_catalog_row(const std::string& item_name,
                                                       const engine::Record& item_data);
    void _on_catalog_item_picked(const std::string& item_name);
    void _request_my_listings();
    void _render_my_listings();
    void _cancel_listing(int64_t listing_id);
    int _current_tab { TAB_PROCURAR };
    int64_t _current_gold { 0 };
    engine::Record _search_results = engine::Record::array();
    engine::Record _price_stats = engine::Record::object();
    engine::Record _my_listings = engine::Record::array();
    std::string _search_category { "all" };
    std::string _my_category { "all" };
    std::string _item_picker_category { "all" };
    std::map<std::string, std::string> _item_name_to_type;
    std::string _sell_mode { "sell" };
    engine::Record _sell_slot_ref = engine::Record::object();

    enum class Look { Primary, Secondary, Danger };
    static void style_button(engine::Button& b, Look look);
    static std::unique_ptr<engine::Control> _make_item_icon(const std::string& item_name);
    static engine::TextureRef _try_load_item_icon(const std::string& item_name);
    static std::unique_ptr<engine::Control> _empty_state(const std::string& text);
    engine::HBoxContainer* category_bar(engine::VBoxContainer& parent, float height, float button_height,
                                        std::vector<engine::Button*>& buttons,
                                        std::function<void(const std::string&)> on_pick);
    static void highlight_categories(std::vector<engine::Button*>& buttons, const std::string& key);
    static void clear(engine::Control& list);
    void take_gold(int64_t gold);
    void handle_result(const engine::Record& msg);
    void build_header(engine::VBoxContainer& box);
    void build_search_tab(engine::VBoxContainer& page);
    void build_trade_tab(engine::VBoxContainer& page);
    void build_offers_tab(engine::VBoxContainer& page);
    int64_t avg_of(const std::string& item) const;
    int64_t field_value(const engine::SpinBox* box) const;

    Player* _player { nullptr };
    bool _built { false };
    engine::Label* _gold_label { nullptr };
    std::vector<engine::Button*> _tab_buttons;
    std::vector<engine::Control*> _tab_pages;

    // search tab
    engine::LineEdit* _search_field { nullptr };
    engine::OptionButton* _side_list { nullptr };
    engine::VBoxContainer* _search_list { nullptr };
    std::vector<size_t> _search_shown; // the indices in _search_results of the rows shown, in order
    std::vector<engine::Button*> _search_cat_buttons;

    // trade tab
    std::vector<engine::Button*> _mode_buttons;
    engine::Label* _left_title { nullptr };
    engine::TextureRect* _left_icon { nullptr };
    engine::LineEdit* _filter { nullptr };
    engine::Control* _catalog_bar { nullptr };
    std::vector<engine::Button*> _catalog_cat_buttons;
    engine::Label* _state_label { nullptr };
    engine::VBoxContainer* _left_list { nullptr };
    engine::Label* _form_title { nullptr };
    engine::TextureRect* _form_icon { nullptr };
    engine::Label* _chosen_line { nullptr };
    engine::HBoxContainer* _buy_name_row { nullptr };
    engine::LineEdit* _buy_name { nullptr };
    engine::SpinBox* _qty_field { nullptr };
    engine::SpinBox* _price_field { nullptr };
    engine::Label* _avg_hint { nullptr };
    engine::Button* _avg_button { nullptr };
    engine::Label* _fee_label { nullptr };
    engine::Button* _publish { nullptr };
    bool _mode_switched { false };
    engine::NodeRef<engine::Window> _picker;
    engine::VBoxContainer* _picker_list { nullptr };
    engine::LineEdit* _picker_search { nullptr };
    std::vector<engine::Button*> _picker_cat_buttons;
    std::function<void(const std::string&)> _picker_on_select;

    // offers tab
    engine::VBoxContainer* _offers_list { nullptr };
    std::vector<engine::Button*> _my_cat_buttons;
};

} // namespace vandor
