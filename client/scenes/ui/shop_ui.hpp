#pragma once
// ShopUI: the shop window of a merchant NPC, a child of the interface layer named "ShopUI" and a
// member of the group "shop_ui" while it exists. The game controller hands it the server's
// replies to its purchases and sales. This first form keeps the pending purchases and sales and
// applies the replies to the player's gold and backpack with their battle-log lines; the buy and
// sell lists, their buttons and the quests tab come with the shop's own work on this same class.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vandor {

class ShopUI : public engine::Window {
public:
    ShopUI();

    void setup(const engine::Record& npc_cfg, const std::string& npc_type = "");

    // --- the server's replies, as the controller hands them on ---
    void apply_buy_ok(const engine::Record& item, int qty, int64_t gold_remaining, int unit_price);
    void apply_buy_denied(const std::string& item_name, const std::string& reason);
    void apply_sell_ok(const std::string& item_name, int slot_index, int qty, bool removed_all,
                       int64_t gold_total, int unit_price);
    void apply_sell_denied(const std::string& item_name, const std::string& reason);

    // --- what a buy or sell press records before it sends its request ---
    void note_pending_buy(const std::string& item_name) { _pending_buys.insert(item_name); }
    void note_pending_sale(const std::string& item_name, int backpack_index, int qty);
    bool has_pending_buy(const std::string& item_name) const { return _pending_buys.contains(item_name); }
    size_t pending_sale_count() const { return _pending_sales.size(); }

    // The log texts of the refusal codes (a code outside the tables gets the general text).
    static std::string buy_reason_text(const std::string& reason);
    static std::string sell_reason_text(const std::string& reason, const std::string& item_name);

    engine::Record _npc_cfg = engine::Record::object();
    std::string _npc_type;

protected:
    void enter_tree() override;

private:
    struct PendingSale {
        std::string name;
        int index { -1 };
        int qty { 1 };
    };
    std::set<std::string> _pending_buys;
    std::vector<PendingSale> _pending_sales; // in the order of recording
};

} // namespace vandor
