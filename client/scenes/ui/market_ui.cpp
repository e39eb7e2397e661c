/*
 * Applies the market's server replies to the window's lists and shown gold, and to the local
 * player's gold and backpack. handle_server_message sorts messages by type; a trade's result goes
 * on to handle_market_result, which pairs it by request id with the action stored earlier through
 * note_pending. That stored action matters because the name and quantity to add or remove come
 * from it, not from the reply. A result ends as a coloured battle log line, whether it succeeded
 * or failed.
 */
#include "client/scenes/ui/market_ui.hpp"

#include "client/scenes/entities/player.hpp"
#include "client/scenes/ui/backpack_changes.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>
#include <string_view>
#include <utility>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

namespace {

// Searched from the top by exact code, so the first of two equal codes would win. The texts enter
// a battle log line with colour tags and are not escaped, so a square bracket in one could be read
// as markup.
constexpr std::pair<std::string_view, std::string_view> ERROR_TEXTS[] = {
    { "insufficient_gold", "Gold insuficiente" },
    { "insufficient_qty", "Quantidade insuficiente" },
    { "listing_gone", "Esta oferta não está mais disponível" },
    { "rate_limited", "Aguarde um momento antes de tentar novamente" },
    { "quarantine", "Seu personagem ainda não pode usar o mercado (level 5 ou 2h de jogo)" },
    { "too_many_active", "Você atingiu o limite de 10 ofertas ativas" },
    { "price_out_of_range", "Preço fora da faixa permitida" },
    { "buy_own_listing", "Você não pode comprar da sua própria oferta" },
    { "item_equipped", "Não é possível listar itens equipados" },
    { "item_mismatch", "O item no slot selecionado mudou" },
    { "not_found", "Item não encontrado no inventário — feche e reabra o mercado" },
    { "not_owner", "Esta oferta não é sua" },
    { "item_not_listable", "Este item não pode ser listado" },
    { "item_not_generic", "Não é possível criar ordem de compra para este tipo de item" },
    { "quantity_invalid", "Quantidade inválida" },
    { "no_character", "Personagem não selecionado" },
    { "duplicate_request", "Requisição duplicada" },
    { "bad_request", "Requisição inválida" },
    { "already_claimed", "Já coletado" },
    { "mailbox_held", "Item em quarentena (suspeita) — aguarde liberação do GM" },
};

// Listing lists are the server's; one longer than any page is cut.
constexpr size_t MAX_LISTINGS = 1000;

// Copies rows from the start until MAX_LISTINGS are held: of 1200 rows the first 1000 stay, in the
// server's order.
Record bounded_list(const Record& msg, std::string_view key) {
    Record out = Record::array();
    for (const Record& row : rec::list(msg, key)) {
        if (out.size() >= MAX_LISTINGS) break;
        out.push_back(row);
    }
    return out;
}

// The delivery of an instant buy: "inventory" unless the result's transaction names another.
std::string delivery_of(const Record& data) {
    const Record& tx = rec::obj(data, "transaction");
    // The capitalised key is tried first, so it wins when a transaction carries both.
    if (rec::has(tx, "Delivery")) return rec::s(tx, "Delivery");
    if (rec::has(tx, "delivery")) return rec::s(tx, "delivery");
    return "inventory";
}

} // namespace

MarketUI::MarketUI()
    : Window("Mercado — Mestre Aldric") {
    set_name("MarketUI");
}

std::string MarketUI::_translate_error(const std::string& code) {
    for (const auto& [key, text] : ERROR_TEXTS)
        if (code == key) return std::string(text);
    // An unknown code is the server's own text, so it is escaped before it enters the tagged log
    // line.
    return engine::RichTextLabel::escape(code);
}

void MarketUI::take_gold(int64_t gold) {
    _current_gold = gold;
    if (Player* player = local_player(*this)) set_player_gold(*player, gold);
}

void MarketUI::handle_server_message(const Record& msg) {
    const std::string type = rec::s(msg, "type");
    if (type == "market_open_result") {
        _my_listings = bounded_list(msg, "my_listings");
        // The default -1 marks a missing value, so a reply without gold keeps the shown amount
        // while a real 0 is still taken.
        if (const int64_t gold = rec::i(msg, "current_gold", -1); gold >= 0) _current_gold = gold;
    } else if (type == "market_search_result") {
        _search_results = bounded_list(msg, "listings");
        _price_stats = rec::obj(msg, "price_stats");
    } else if (type == "market_my_listings_result") {
        _my_listings = bounded_list(msg, "listings");
    } else if (type == "market_auto_deliver") {
        // The same delivery as the controller's when the window is closed, plus the shown gold.
        if (Player* player = local_player(*this)) apply_market_delivery(*player, msg);
        if (const int64_t gold = rec::i(msg, "current_gold", -1); gold >= 0) _current_gold = gold;
    } else if (type == "market_result") {
        handle_market_result(msg);
    }
}

void MarketUI::handle_market_result(const Record& msg) {
    const bool ok = rec::b(msg, "ok");
    const std::string error = rec::s(msg, "error");
    const std::string request_id = rec::s(msg, "request_id");
    const Record& data = rec::obj(msg, "data");
    Player* player = local_player(*this);
    // An empty id is not looked up and an unknown one matches nothing; in both cases no trade
    // touches the backpack, while the gold and claim below still apply.
    if (auto it = request_id.empty() ? _pending.end() : _pending.find(request_id); it != _pending.end()) {
        // Moved out first, since erase destroys the map's entry. The entry goes on failure too, so
        // a repeated reply cannot apply the trade twice.
        const PendingAction action = std::move(it->second);
        _pending.erase(it);
        if (ok && player) {
            if (action.kind == "instant_buy") {
                // A purchase delivered elsewhere must not show up in the backpack now.
                if (delivery_of(data) == "inventory")
                    add_catalogue_item(*player, action.name, action.quantity);
            } else if (action.kind == "instant_sell" || action.kind == "sell_list") {
                remove_from_backpack_by_name(*player, action.name, action.quantity);
            }
        }
    }
    if (!ok) {
        events().battle_log_message.emit(
            fmt::sprintf("[color=#ff8888]Market: %s[/color]", _translate_error(error)));
        return;
    }
    if (const int64_t gold = rec::i(data, "current_gold", -1); rec::has(data, "current_gold") && gold >= 0)
        take_gold(gold);
    // Runs without a pending action too, as the claim comes with the reply itself.
    if (player) add_claim_items(*player, rec::obj(data, "claim"));
    events().battle_log_message.emit("[color=#aaffaa]Market: ação concluída[/color]");
}

} // namespace vandor
