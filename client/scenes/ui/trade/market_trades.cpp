/*
 * Matches a server's market answer to the trade that asked for it and carries the outcome over to
 * the local player. A request is remembered under its id in a Record held by Events, and
 * apply_result later looks the id up, takes the entry out, and changes backpack and gold only on
 * success. The add_pending call must therefore come before the answer is applied, or the backpack
 * step is skipped. Refusals end as a translated line in the battle log.
 */
#include "client/scenes/ui/trade/market_trades.hpp"

#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>
#include <random>
#include <string_view>
#include <utility>

namespace vandor::market {

namespace rec = engine::rec;
using engine::Record;

namespace {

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

// A value that is not an object is replaced by an empty one here, so the callers can index, count
// and erase by key without checking first.
Record& store() {
    Record& r = events().market_pending_trades;
    if (!r.is_object()) r = Record::object();
    return r;
}

// The delivery of an instant buy: "inventory" unless the result's transaction names another.
std::string delivery_of(const Record& data) {
    const Record& tx = rec::obj(data, "transaction");
    if (rec::has(tx, "Delivery")) return rec::s(tx, "Delivery");
    if (rec::has(tx, "delivery")) return rec::s(tx, "delivery");
    return "inventory";
}

} // namespace

std::string new_request_id() {
    // Seeded once from the system's entropy: two runs never draw the same ids.
    static std::mt19937 gen([] {
        std::random_device rd;
        std::seed_seq seq { rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd() };
        return std::mt19937(seq);
    }());
    unsigned char b[16];
    // Each byte takes the low 8 bits of a separate draw.
    for (unsigned char& byte : b)
        byte = static_cast<unsigned char>(gen() & 0xFF);
    // The high half of byte 6 becomes 4, the UUID version: 0xAB turns into 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the variant: 0xFF turns into 0xBF.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    std::string out;
    static constexpr char HEX[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += HEX[b[i] >> 4];
        out += HEX[b[i] & 0x0F];
    }
    return out;
}

void add_pending(const std::string& request_id, const MarketPendingAction& action) {
    Record& s = store();
    // Room is made before the insert: at 1000 entries one leaves, and the new one brings the count
    // back to 1000.
    if (s.size() >= MAX_PENDING) s.erase(s.begin());
    s[request_id] =
        Record { { "kind", action.kind }, { "name", action.name }, { "quantity", action.quantity } };
}

bool has_pending(const std::string& request_id) {
    return !request_id.empty() && store().contains(request_id);
}

size_t pending_count() { return store().size(); }

std::string translate_error(const std::string& code) {
    for (const auto& [key, text] : ERROR_TEXTS)
        if (code == key) return std::string(text);
    // The code ends up inside a [color] line of the battle log, so brackets in it must not be read
    // as markup.
    return engine::RichTextLabel::escape(code);
}

ResultOutcome apply_result(Player* player, const Record& msg) {
    ResultOutcome out;
    out.ok = rec::b(msg, "ok");
    const std::string request_id = rec::s(msg, "request_id");
    const Record& data = rec::obj(msg, "data");
    if (has_pending(request_id)) {
        // This has to be a copy, because the erase below destroys the stored entry.
        const Record entry = store()[request_id];
        // Erased before any effect and also on refusal, so a repeated answer with the same id
        // finds nothing and cannot change the backpack twice.
        store().erase(request_id);
        MarketPendingAction action { rec::s(entry, "kind"), rec::s(entry, "name"),
                                     rec::i(entry, "quantity", 0) };
        if (out.ok && player) {
            if (action.kind == "instant_buy") {
                if (delivery_of(data) == "inventory")
                    add_catalogue_item(*player, action.name, action.quantity);
            } else if (action.kind == "instant_sell" || action.kind == "sell_list") {
                remove_from_backpack_by_name(*player, action.name, action.quantity);
            }
        }
        out.action = action;
    }
    if (!out.ok) {
        battle_log(fmt::sprintf("[color=#ff8888]Market: %s[/color]", translate_error(rec::s(msg, "error"))));
        return out;
    }
    // The default of -1 marks a missing amount, while 0 is a valid balance and is applied. This
    // runs even when no pending trade matched.
    if (rec::has(data, "current_gold"))
        if (const int64_t gold = rec::i(data, "current_gold", -1); gold >= 0) {
            out.gold = gold;
            if (player) set_player_gold(*player, gold);
        }
    if (player) add_claim_items(*player, rec::obj(data, "claim"));
    battle_log("[color=#aaffaa]Market: ação concluída[/color]");
    return out;
}

} // namespace vandor::market
