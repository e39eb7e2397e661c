#pragma once
// The tests' way into the members the trade windows and the pile inspector keep to themselves;
// each class names its probe a friend. Each accessor is named after the member it reaches,
// without the underscore.
//
//   BankProbe::on_deposit_all(*bank);
//   EXPECT_FALSE(BankProbe::busy(*bank));

#include "client/scenes/ui/trade/bank_ui.hpp"

#include <cstddef>

namespace vandor {

struct BankProbe {
    // The presses of the buttons and of the rows.
    static void on_deposit(BankUI& b) { b._on_deposit(); }
    static void on_withdraw(BankUI& b) { b._on_withdraw(); }
    static void on_deposit_all(BankUI& b) { b._on_deposit_all(); }
    static void on_withdraw_all(BankUI& b) { b._on_withdraw_all(); }
    static void on_backpack_row(BankUI& b, size_t row) { b._on_backpack_row(row); }
    static void on_bank_row(BankUI& b, size_t row) { b._on_bank_row(row); }
    // The bank's state as the last reply left it, and the request lock.
    template <class B> static auto& bank_gold(B& b) { return b._bank_gold; }
    template <class B> static auto& bank_items(B& b) { return b._bank_items; }
    template <class B> static auto& max_slots(B& b) { return b._max_slots; }
    template <class B> static auto& loaded(B& b) { return b._loaded; }
    template <class B> static auto& busy(B& b) { return b._busy; }
};

} // namespace vandor
