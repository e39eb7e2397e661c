/*
 * Keeps the client's copy of the bank and applies server replies to it and to the local player.
 * Replies with amounts end in take_amounts, which stores both gold totals and releases the busy
 * lock; a refusal releases the lock itself and writes to the battle log. Totals are taken as sent,
 * never computed here.
 */
#include "client/scenes/ui/bank_ui.hpp"

#include "client/scenes/entities/player.hpp"
#include "client/scenes/ui/backpack_changes.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;

namespace {

// Bank rows are the server's; a list longer than any bank is cut.
constexpr size_t MAX_BANK_ROWS = 1000;

} // namespace

BankUI::BankUI()
    : Window("Banco") {
    set_name("BankUI");
}

void BankUI::enter_tree() {
    Window::enter_tree();
    add_to_group("bank_ui");
}

std::string BankUI::reason_text(const std::string& reason) {
    if (reason == "dead") return "você está morto.";
    if (reason == "no_npc_in_range") return "aproxime-se do banqueiro.";
    if (reason == "no_save_state") return "estado inválido, reabra o banco.";
    if (reason == "insufficient_gold") return "ouro insuficiente na carteira.";
    if (reason == "insufficient_bank_gold") return "ouro insuficiente no banco.";
    if (reason == "invalid_amount") return "quantia inválida.";
    if (reason == "item_not_found") return "item não encontrado.";
    if (reason == "bank_full") return "banco cheio (limite de slots).";
    if (reason == "overweight") return "sem capacidade na mochila para sacar.";
    // An unknown code comes from outside the table, so its markup is escaped before it reaches a
    // rich text line.
    return engine::RichTextLabel::escape(reason);
}

void BankUI::take_amounts(int64_t bank_gold, int64_t carried_gold) {
    _busy = false;
    _bank_gold = bank_gold;
    _carried_gold = carried_gold;
    // With no local player the window still takes the amounts and unlocks.
    if (Player* player = local_player(*this)) set_player_gold(*player, carried_gold);
}

void BankUI::take_rows(const engine::Record& items) {
    // Emptied first, so a reply without an array clears the list. For the same reason items must
    // not refer to _bank_items itself.
    _bank_items = engine::Record::array();
    if (!items.is_array()) return;
    for (const engine::Record& row : items) {
        if (_bank_items.size() >= MAX_BANK_ROWS) break;
        _bank_items.push_back(row);
    }
}

void BankUI::apply_bank_state(int64_t bank_gold, int64_t carried_gold, int max_slots,
                              const engine::Record& items) {
    _loaded = true;
    // Zero or less keeps the previous limit.
    if (max_slots > 0) _max_slots = max_slots;
    take_rows(items);
    take_amounts(bank_gold, carried_gold);
}

void BankUI::apply_bank_ok(int64_t bank_gold, int64_t carried_gold) { take_amounts(bank_gold, carried_gold); }

void BankUI::apply_bank_item_ok(const std::string& dir, const engine::Record& item,
                                const std::string& item_name, int qty, int64_t bank_gold,
                                int64_t carried_gold, const engine::Record& items) {
    take_rows(items);
    if (Player* player = local_player(*this)) {
        if (dir == "withdraw") {
            engine::Record copy = item.is_object() ? item : engine::Record::object();
            // The backpack row needs its count: an item without "quantity" and a qty of 3 gets
            // quantity 3, while a qty of 1 adds no key. An existing quantity wins over qty.
            if (!rec::has(copy, "quantity") && qty > 1) copy["quantity"] = qty;
            player->_add_to_backpack(copy);
        } else if (dir == "deposit") {
            take_from_backpack_back(*player, item_name, qty);
        }
    }
    take_amounts(bank_gold, carried_gold);
}

void BankUI::apply_bank_denied(const std::string& reason) {
    _busy = false;
    events().battle_log_message.emit(fmt::sprintf("Banco: %s", reason_text(reason)));
}

} // namespace vandor
