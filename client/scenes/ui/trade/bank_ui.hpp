#pragma once
// BankUI: the banker's window, a child of the interface layer named "BankUI" and a member of the
// group "bank_ui" while it exists. It shows the carried gold beside the bank's, moves gold by an
// amount or all at once, and moves whole stacks between the backpack and the bank by a tap on a
// row. One request at a time: a request holds a busy lock that its reply or its own 1.5 s timer
// ends. The game controller hands it the server's bank replies.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Label;
class LineEdit;
class VBoxContainer;
} // namespace engine

namespace vandor {

class Player;

class BankUI : public engine::Window {
    friend struct BankProbe;

public:
    static constexpr int DEFAULT_MAX_SLOTS = 200;
    static constexpr double LOCK_SECONDS = 1.5;

    BankUI();

    void setup(const engine::Record& npc_cfg);

    void apply_bank_state(int64_t bank_gold, int64_t carried_gold, int max_slots,
                          const engine::Record& items);
    void apply_bank_ok(int64_t bank_gold, int64_t carried_gold);
    void apply_bank_item_ok(const std::string& dir, const engine::Record& item, const std::string& item_name,
                            int qty, int64_t bank_gold, int64_t carried_gold, const engine::Record& items);
    void apply_bank_denied(const std::string& reason);

    // The text after "Banco: " for a refusal code; a code outside the table is shown as it came.
    static std::string reason_text(const std::string& reason);
    // The amount typed: the field's number, 0 when empty, nothing when it does not fit 64 bits.
    std::optional<int64_t> amount() const;

    engine::LineEdit* amount_field() const { return _amount; }
    std::string wallet_text() const;
    std::string bank_text() const;
    std::string bank_title() const;
    std::vector<std::string> backpack_rows() const;
    std::vector<std::string> bank_rows() const;

protected:
    void enter_tree() override;
    void process(double delta) override;

private:
    // The buttons and rows, as a press reaches them.
    void _on_deposit();
    void _on_withdraw();
    void _on_deposit_all();
    void _on_withdraw_all();
    void _on_backpack_row(size_t row);
    void _on_bank_row(size_t row);

    void build();
    void draw_gold();
    void draw_lists();
    void fill_list(engine::VBoxContainer& list, const std::vector<engine::Record>& rows, bool backpack);
    void take_amounts(int64_t bank_gold, int64_t carried_gold);
    void take_rows(const engine::Record& items);
    // Sends when no request holds the lock, and takes the lock with its own timer.
    void request(const engine::Record& msg);
    void release_lock();

    engine::Record _npc_cfg = engine::Record::object();
    int64_t _bank_gold { 0 };
    int64_t _carried_gold { 0 };
    int _max_slots { DEFAULT_MAX_SLOTS };
    engine::Record _bank_items = engine::Record::array();
    bool _loaded { false };
    bool _busy { false };
    Player* _player { nullptr };
    bool _built { false };
    engine::Label* _wallet_lbl { nullptr };
    engine::Label* _bank_lbl { nullptr };
    engine::Label* _bank_title { nullptr };
    engine::LineEdit* _amount { nullptr };
    engine::VBoxContainer* _bag_list { nullptr };
    engine::VBoxContainer* _bank_list { nullptr };
    struct BagRow {
        int idx;
        engine::Record entry;
    };
    std::vector<BagRow> _bag_rows;
    struct LockTimer {
        uint64_t serial;
        double left;
    };
    std::vector<LockTimer> _lock_timers;
    uint64_t _lock_serial { 0 }; // the request that holds the lock
};

} // namespace vandor
