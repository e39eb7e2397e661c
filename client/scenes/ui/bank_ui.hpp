#pragma once
// BankUI: the banker's window, a child of the interface layer named "BankUI" and a member of the
// group "bank_ui" while it exists. The game controller hands it the server's bank replies. This
// first form keeps the bank's gold, slot limit and rows, the carried gold and the busy lock, and
// applies the replies to the player's gold and backpack; the gold bar, the two lists and the
// requests come with the bank's own work on this same class.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <string>

namespace vandor {

class BankUI : public engine::Window {
public:
    static constexpr int DEFAULT_MAX_SLOTS = 200;

    BankUI();

    void apply_bank_state(int64_t bank_gold, int64_t carried_gold, int max_slots,
                          const engine::Record& items);
    void apply_bank_ok(int64_t bank_gold, int64_t carried_gold);
    void apply_bank_item_ok(const std::string& dir, const engine::Record& item, const std::string& item_name,
                            int qty, int64_t bank_gold, int64_t carried_gold, const engine::Record& items);
    void apply_bank_denied(const std::string& reason);

    // The text after "Banco: " for a refusal code; a code outside the table is shown as it came.
    static std::string reason_text(const std::string& reason);

    int64_t _bank_gold { 0 };
    int64_t _carried_gold { 0 };
    int _max_slots { DEFAULT_MAX_SLOTS };
    engine::Record _bank_items = engine::Record::array();
    bool _loaded { false };
    bool _busy { false };

protected:
    void enter_tree() override;

private:
    void take_amounts(int64_t bank_gold, int64_t carried_gold);
    void take_rows(const engine::Record& items);
};

} // namespace vandor
