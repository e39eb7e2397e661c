/*
 * Applies the server's replies on purchases and sales to the local player and writes the matching
 * battle-log line. Gold is set to the total the server sends, not worked out here. A sale is noted
 * with its backpack index before the reply comes; apply_sell_ok looks that record up by item name
 * to learn which entry was sold, and both sell replies consume one record. Pending purchases are a
 * plain set of names.
 */
#include "client/scenes/ui/shop_ui.hpp"

#include "client/scenes/entities/player.hpp"
#include "client/scenes/ui/backpack_changes.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::RichTextLabel;

ShopUI::ShopUI()
    : Window("Loja") {
    set_name("ShopUI");
}

void ShopUI::enter_tree() {
    Window::enter_tree();
    add_to_group("shop_ui");
}

void ShopUI::setup(const engine::Record& npc_cfg, const std::string& npc_type) {
    // Anything but an object becomes an empty object, so _npc_cfg can be read by key without a
    // type check.
    _npc_cfg = npc_cfg.is_object() ? npc_cfg : engine::Record::object();
    _npc_type = npc_type;
}

void ShopUI::note_pending_sale(const std::string& item_name, int backpack_index, int qty) {
    // Another press on the same row replaces its record.
    for (PendingSale& s : _pending_sales)
        if (s.name == item_name && s.index == backpack_index) {
            // The record keeps its place in the list, which matters because replies take the first
            // record of a name.
            s.qty = qty;
            return;
        }
    _pending_sales.push_back({ item_name, backpack_index, qty });
}

std::string ShopUI::buy_reason_text(const std::string& reason) {
    if (reason == "insufficient_gold") return "Ouro insuficiente.";
    if (reason == "no_npc_in_range") return "Você precisa estar perto do NPC.";
    if (reason == "item_not_in_shop") return "Este NPC não vende esse item.";
    if (reason == "not_stackable") return "Este item não pode ser comprado em quantidade.";
    if (reason == "dead") return "Você não pode comprar enquanto morto.";
    if (reason == "no_save_state") return "Estado do personagem indisponível. Tente novamente.";
    if (reason == "invalid_price") return "Preço inválido (reporte como bug).";
    return "Compra recusada";
}

std::string ShopUI::sell_reason_text(const std::string& reason, const std::string& item_name) {
    if (reason == "no_npc_in_range") return "Afaste-se? — chegue mais perto do NPC pra vender";
    if (reason == "not_sellable") return fmt::sprintf("%s não é vendável aqui", item_name);
    if (reason == "item_not_found")
        return fmt::sprintf("%s não está no seu inventário (sync atrasado?)", item_name);
    if (reason == "unknown_item") return fmt::sprintf("%s desconhecido pelo servidor", item_name);
    if (reason == "dead") return "Você está morto — não pode vender";
    if (reason == "timeout") return "Servidor não respondeu — tente de novo";
    return fmt::sprintf("Não foi possível vender %s", item_name);
}

void ShopUI::apply_buy_ok(const engine::Record& item, int qty, int64_t gold_remaining, int unit_price) {
    Player* player = local_player(*this);
    if (!player) return;
    set_player_gold(*player, gold_remaining);
    // Works on a copy because the quantity bought is written into it, while the reply's record is
    // const.
    engine::Record copy = item.is_object() ? item : engine::Record::object();
    // Only stackable items get the quantity from the reply; others enter the backpack with the
    // fields they came with.
    if (rec::b(copy, "stackable")) copy["quantity"] = qty;
    player->_add_to_backpack(copy);
    const std::string name = rec::s(copy, "name", "?");
    // Names are escaped because the log line can carry markup. The quantity is widened before
    // multiplying: 3,000,000 x 1,000 is 3,000,000,000, which does not fit a 32-bit int.
    events().battle_log_message.emit(fmt::sprintf("Comprou: %s x%d por %dg.", RichTextLabel::escape(name),
                                                  qty, unit_price * int64_t(qty)));
    _pending_buys.erase(name);
}

void ShopUI::apply_buy_denied(const std::string& item_name, const std::string& reason) {
    events().battle_log_message.emit(
        fmt::sprintf("[%s] %s", RichTextLabel::escape(item_name), buy_reason_text(reason)));
    _pending_buys.erase(item_name);
}

void ShopUI::apply_sell_ok(const std::string& item_name, int /*slot_index*/, int qty, bool removed_all,
                           int64_t gold_total, int unit_price) {
    Player* player = local_player(*this);
    if (!player) return;
    // Stays -1 when no pending record has this name; the sale is still applied, with the name and
    // quantity from the reply.
    int index = -1;
    // Finds the oldest record of that name. With one item noted at index 2 and then at index 5,
    // the first reply uses 2 and the next uses 5.
    auto it = std::find_if(_pending_sales.begin(), _pending_sales.end(),
                           [&](const PendingSale& s) { return s.name == item_name; });
    if (it != _pending_sales.end()) {
        // Must be read before the erase, which invalidates the iterator.
        index = it->index;
        _pending_sales.erase(it);
    }
    set_player_gold(*player, gold_total);
    apply_sale_to_entry(*player, index, item_name, qty, removed_all);
    // The count appears only above one: 3 pieces at 20 give " x3 por 60g", a single piece gives
    // just "por 20g".
    events().battle_log_message.emit(fmt::sprintf("Vendeu: %s%s por %dg.", RichTextLabel::escape(item_name),
                                                  qty > 1 ? fmt::sprintf(" x%d", qty) : std::string(),
                                                  unit_price * int64_t(qty)));
}

void ShopUI::apply_sell_denied(const std::string& item_name, const std::string& reason) {
    auto it = std::find_if(_pending_sales.begin(), _pending_sales.end(),
                           [&](const PendingSale& s) { return s.name == item_name; });
    // Erasing end() is undefined, so a denial without a pending record only writes its log line.
    if (it != _pending_sales.end()) _pending_sales.erase(it);
    // The name is escaped here because sell_reason_text inserts it as it receives it.
    events().battle_log_message.emit(sell_reason_text(reason, RichTextLabel::escape(item_name)));
}

} // namespace vandor
