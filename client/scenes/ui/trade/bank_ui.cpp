/*
 * Shows the player's wallet and backpack beside the bank's gold and items, and turns presses into
 * server requests. enter_tree builds the widgets once, draws what is known and sends bank_open;
 * apply_bank_state then brings the real contents. Deposits and withdrawals go through request,
 * which sets _busy until a reply or a timeout clears it. Nothing moves on a press: gold, bank rows
 * and backpack change only when a reply is applied, and the labels and lists are then redrawn from
 * the stored values.
 */
#include "client/scenes/ui/trade/bank_ui.hpp"

#include "client/net/trade_messages.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

// Bank rows are the server's; a list longer than any bank is cut.
constexpr size_t MAX_BANK_ROWS = 1000;

// A quantity of 5 gives "name x5"; a quantity of 1, or none at all, gives the bare name.
std::string row_text(const Record& entry) {
    const std::string name = rec::s(entry, "name");
    const int64_t qty = rec::i(entry, "quantity", 1);
    const std::string shown = name.empty() ? "?" : name;
    return qty > 1 ? fmt::sprintf("%s x%d", shown, qty) : shown;
}

} // namespace

BankUI::BankUI()
    : Window("Banco") {
    set_name("BankUI");
    set_resizable(false);
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
}

// Has to run before the window first enters the tree, since enter_tree reads the name for the
// title only once.
void BankUI::setup(const Record& npc_cfg) { _npc_cfg = npc_cfg.is_object() ? npc_cfg : Record::object(); }

void BankUI::enter_tree() {
    Window::enter_tree();
    add_to_group("bank_ui");
    // Entering the tree again keeps the widgets and contents and sends no second bank_open.
    if (_built) return;
    _player = local_player(*this);
    _carried_gold = _player ? _player->player_gold : 0;
    const std::string title = rec::s(_npc_cfg, "name");
    set_title(title.empty() ? "Banco" : title);
    const Vec2 view = viewport().size();
    // Takes 94% of the view's width within 360 to 640, and 92% of its height within 320 to 520. A
    // view 500 wide gives 470; one 360 wide gives 338.4, which is raised to 360, so the minimum
    // wins over fitting a tiny view.
    const Vec2 size { std::max(360.0f, std::min(640.0f, view.x * 0.94f)),
                      std::max(320.0f, std::min(520.0f, view.y * 0.92f)) };
    set_min_size(size);
    set_size(size);
    // The draw calls return early without the widgets, so build comes first. The bank list reads
    // "Carregando..." until the first state arrives.
    build();
    draw_gold();
    draw_lists();
    popup_centered(size);
    net().send(msg::bank_open());
}

void BankUI::build() {
    _built = true;
    auto* margin = add<MarginContainer>();
    margin->set_margin_all(10);
    auto* box = margin->add<VBoxContainer>();
    box->set_separation(8);

    auto* bar = box->add<PanelContainer>();
    bar->set_name("GoldBar");
    auto* bar_box = bar->add<VBoxContainer>();
    auto* amounts = bar_box->add<HBoxContainer>();
    amounts->set_separation(24);
    _wallet_lbl = amounts->add<Label>();
    _wallet_lbl->add_theme_color_override("font_color", { 1.0f, 0.85f, 0.3f });
    _bank_lbl = amounts->add<Label>();
    _bank_lbl->add_theme_color_override("font_color", { 0.55f, 0.8f, 1.0f });
    auto* controls = bar_box->add<HBoxContainer>();
    controls->set_separation(6);
    _amount = controls->add<LineEdit>();
    _amount->set_name("Amount");
    _amount->set_placeholder("Quantia");
    _amount->set_alignment(HAlign::Right);
    _amount->set_custom_minimum_size({ 110, 0 });
    _amount->text_changed.connect(*this, [this](const std::string& text) {
        // Only the digits stay; the caret keeps its column, or goes to the end of a shorter text.
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9') digits += c;
        // Text that is already clean is not rewritten, so ordinary typing leaves the caret alone.
        // For "12a4" with the caret at 3 the text becomes "124" and the caret stays at 3; the
        // column is read before set_text so that the old position is the one restored.
        if (digits == text) return;
        const int caret = _amount->caret_column();
        _amount->set_text(digits);
        _amount->set_caret_column(std::min(caret, int(digits.size())));
    });
    const auto button = [&](const char* text, void (BankUI::*fn)()) {
        auto* b = controls->add<Button>(text);
        // The member pointer is captured by value because fn is a parameter that is gone once this
        // lambda returns, while the connection lives on.
        b->pressed.connect(*this, [this, fn] { (this->*fn)(); });
        return b;
    };
    button("Depositar", &BankUI::_on_deposit);
    button("Sacar", &BankUI::_on_withdraw);
    // An empty expanding control takes up the spare width and pushes the two "tudo" buttons to the
    // right edge.
    controls->add<Control>()->set_h_size_flags(SizeFlags::EXPAND_FILL);
    button("Depositar tudo", &BankUI::_on_deposit_all);
    button("Sacar tudo", &BankUI::_on_withdraw_all);

    auto* hint = box->add<Label>("Toque num item para movê-lo  •  Mochila → Banco  |  Banco → Mochila");
    hint->add_theme_font_size_override("font_size", 11);
    hint->add_theme_color_override("font_color", { 0.6f, 0.6f, 0.65f });
    hint->set_horizontal_alignment(HAlign::Center);
    hint->set_autowrap(true);

    auto* columns = box->add<HBoxContainer>();
    columns->set_v_size_flags(SizeFlags::EXPAND_FILL);
    columns->set_separation(10);
    const auto column = [&](const std::string& title, Label** title_out) {
        auto* col = columns->add<VBoxContainer>();
        col->set_h_size_flags(SizeFlags::EXPAND_FILL);
        auto* t = col->add<Label>(title);
        // Only the bank column hands out its title label, as draw_lists rewrites that one with the
        // slot count; the backpack's title is fixed.
        if (title_out) *title_out = t;
        auto* scroll = col->add<ScrollContainer>();
        scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
        scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
        auto* list = scroll->add<VBoxContainer>();
        list->set_h_size_flags(SizeFlags::EXPAND_FILL);
        list->set_separation(4);
        return list;
    };
    _bag_list = column("Mochila", nullptr);
    _bank_list = column("Banco", &_bank_title);
}

// ---------------------------------------------------------------- drawing

std::string BankUI::wallet_text() const { return _wallet_lbl ? _wallet_lbl->text() : ""; }
std::string BankUI::bank_text() const { return _bank_lbl ? _bank_lbl->text() : ""; }
std::string BankUI::bank_title() const { return _bank_title ? _bank_title->text() : ""; }

void BankUI::draw_gold() {
    // build creates both gold labels together, so one check covers the two.
    if (!_wallet_lbl) return;
    _wallet_lbl->set_text("Carteira: " + ItemActions::format_money(_carried_gold));
    _bank_lbl->set_text("Banco: " + ItemActions::format_money(_bank_gold));
}

void BankUI::fill_list(VBoxContainer& list, const std::vector<Record>& rows, bool backpack) {
    while (list.child_count() > 0)
        std::unique_ptr<Node> gone = list.remove_child(list.child(list.child_count() - 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* b = list.add<Button>(row_text(rows[i]));
        b->set_custom_minimum_size({ 0, 40 });
        b->set_h_size_flags(SizeFlags::EXPAND_FILL);
        b->set_alignment(HAlign::Left);
        b->set_icon(ItemActions::load_tex(game_data().icon_path(rec::s(rows[i], "name"))));
        b->set_expand_icon(true); // 26 px in a 40 px row, less the style's margins
        // The row number is captured by value and is valid only for the list as drawn now. The
        // rows must therefore be passed in the same order as _bag_rows or _bank_items, which the
        // handlers index with it.
        b->pressed.connect(*this, [this, i, backpack] { backpack ? _on_backpack_row(i) : _on_bank_row(i); });
    }
}

void BankUI::draw_lists() {
    if (!_bag_list) return;
    // _bag_rows is rebuilt along with the buttons, so that button i and _bag_rows[i] describe the
    // same entry.
    _bag_rows.clear();
    std::vector<Record> bag_rows;
    if (_player && _player->backpack.is_array())
        for (size_t i = 0; i < _player->backpack.size() && bag_rows.size() < MAX_BANK_ROWS; ++i) {
            const Record& e = _player->backpack[i];
            // Empty slots and nameless entries get no button, so a row number can differ from a
            // backpack index. With items in slots 0 and 2 and slot 1 empty, row 1 stores idx 2.
            if (!e.is_object() || e.empty() || rec::s(e, "name").empty()) continue;
            _bag_rows.push_back({ int(i), e });
            bag_rows.push_back(e);
        }
    fill_list(*_bag_list, bag_rows, true);
    if (bag_rows.empty()) _bag_list->add<Label>("Mochila vazia.");

    _bank_title->set_text(fmt::sprintf("Banco (%d/%d)", int(_bank_items.size()), _max_slots));
    std::vector<Record> bank_rows(_bank_items.begin(), _bank_items.end());
    fill_list(*_bank_list, bank_rows, false);
    // An empty list has two meanings: the bank is known to be empty, or its state has not arrived
    // yet. _loaded tells them apart.
    if (bank_rows.empty()) _bank_list->add<Label>(_loaded ? "Banco vazio." : "Carregando...");
}

std::vector<std::string> BankUI::backpack_rows() const {
    std::vector<std::string> out;
    // Labels are read as well as buttons, so an empty backpack yields one string, the placeholder
    // text, rather than an empty vector.
    for (auto& c : _bag_list->children())
        if (auto* b = dynamic_cast<Button*>(c.get()))
            out.push_back(b->text());
        else if (auto* l = dynamic_cast<Label*>(c.get()))
            out.push_back(l->text());
    return out;
}

std::vector<std::string> BankUI::bank_rows() const {
    std::vector<std::string> out;
    for (auto& c : _bank_list->children())
        if (auto* b = dynamic_cast<Button*>(c.get()))
            out.push_back(b->text());
        else if (auto* l = dynamic_cast<Label*>(c.get()))
            out.push_back(l->text());
    return out;
}

// ---------------------------------------------------------------- requests

std::optional<int64_t> BankUI::amount() const {
    // A missing field or an empty text gives 0, which the callers refuse together with nullopt.
    const std::string text = _amount ? _amount->text() : "";
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        // Checks each step, since the field accepts any number of digits. 9223372036854775807
        // still fits; with a final 8 instead, the multiplication fits but the addition overflows
        // and the result is nullopt.
        if (__builtin_mul_overflow(n, int64_t(10), &n) || __builtin_add_overflow(n, int64_t(c - '0'), &n))
            return std::nullopt;
    }
    return n;
}

void BankUI::request(const Record& msg) {
    if (_busy) return;
    _busy = true;
    // The timer remembers the serial of its own request, and process lets it unlock only while
    // that serial is still current.
    _lock_serial += 1;
    _lock_timers.push_back({ _lock_serial, LOCK_SECONDS });
    net().send(msg);
}

void BankUI::release_lock() {
    _busy = false;
    // Trace: the first request takes serial 1 and its reply moves it to 2; the next request takes
    // 3. When timer 1 runs out it sees 3 and leaves the newer lock in place. Without this step an
    // old timer could end the wait of a later request.
    _lock_serial += 1; // a running timer belongs to a request whose lock is over
}

void BankUI::process(double delta) {
    Window::process(delta);
    for (LockTimer& t : _lock_timers)
        if ((t.left -= delta) <= 0 && t.serial == _lock_serial) _busy = false;
    // Erased after the loop, because removing elements inside it would invalidate the iteration.
    std::erase_if(_lock_timers, [](const LockTimer& t) { return t.left <= 0; });
}

void BankUI::_on_deposit() {
    if (_busy) return;
    const std::optional<int64_t> n = amount();
    // Covers an empty field, zero and a number too large for 64 bits with the same message.
    if (!n || *n <= 0) return battle_log("Digite uma quantia válida.");
    // Compares with the last amount known here, which spares a request that would exceed it; the
    // reply still decides the new totals.
    if (*n > _carried_gold) return battle_log("Você não tem esse ouro na carteira.");
    request(msg::bank_deposit_gold(*n));
}

void BankUI::_on_withdraw() {
    if (_busy) return;
    const std::optional<int64_t> n = amount();
    if (!n || *n <= 0) return battle_log("Digite uma quantia válida.");
    if (*n > _bank_gold) return battle_log("Você não tem esse ouro no banco.");
    request(msg::bank_withdraw_gold(*n));
}

void BankUI::_on_deposit_all() {
    if (_busy || _carried_gold <= 0) return;
    request(msg::bank_deposit_gold(_carried_gold));
}

void BankUI::_on_withdraw_all() {
    if (_busy || _bank_gold <= 0) return;
    request(msg::bank_withdraw_gold(_bank_gold));
}

void BankUI::_on_backpack_row(size_t row) {
    if (_busy || row >= _bag_rows.size() || !_player) return;
    // A reference into _bag_rows, which draw_lists clears, so r must not be used after a redraw;
    // the branch below returns at once.
    const BagRow& r = _bag_rows[row];
    // The row moves only the entry it was made for; the backpack changed under it otherwise.
    if (!ItemActions::entry_still_at(*_player, r.idx, r.entry)) return draw_lists();
    // Moves the entry's whole quantity. A missing quantity counts as 1, and zero or a negative one
    // is raised to 1.
    request(msg::bank_deposit_item(rec::s(r.entry, "name"),
                                   std::max<int64_t>(1, rec::i(r.entry, "quantity", 1))));
}

void BankUI::_on_bank_row(size_t row) {
    if (_busy || row >= _bank_items.size()) return;
    const Record& e = _bank_items[row];
    // Names the slot by the record's own bank_index, not by the row number, since take_rows may
    // have skipped entries. A record without that field sends -1.
    request(msg::bank_withdraw_item(rec::i(e, "bank_index", -1), rec::s(e, "name"),
                                    std::max<int64_t>(1, rec::i(e, "quantity", 1))));
}

// ---------------------------------------------------------------- replies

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
    // A code outside the table is shown as received, escaped because it goes into a log line that
    // may carry markup.
    return engine::RichTextLabel::escape(reason);
}

void BankUI::take_amounts(int64_t bank_gold, int64_t carried_gold) {
    // Each reply that carries amounts passes through here, so this is where a successful request
    // ends its lock.
    release_lock();
    _bank_gold = bank_gold;
    _carried_gold = carried_gold;
    // Writes the wallet through to the player, so the gold shown here and the player's own agree.
    if (_player) set_player_gold(*_player, carried_gold);
}

void BankUI::take_rows(const Record& items) {
    // The reply replaces the whole list; anything but an array leaves the bank empty.
    _bank_items = Record::array();
    if (!items.is_array()) return;
    for (const Record& row : items) {
        if (_bank_items.size() >= MAX_BANK_ROWS) break;
        if (row.is_object()) _bank_items.push_back(row);
    }
}

void BankUI::apply_bank_state(int64_t bank_gold, int64_t carried_gold, int max_slots, const Record& items) {
    // Set before draw_lists, or an empty bank would still read "Carregando...".
    _loaded = true;
    // A zero or negative limit keeps the earlier one, which the title shows.
    if (max_slots > 0) _max_slots = max_slots;
    take_rows(items);
    take_amounts(bank_gold, carried_gold);
    draw_gold();
    draw_lists();
}

void BankUI::apply_bank_ok(int64_t bank_gold, int64_t carried_gold) {
    // This reply carries gold only, so the item lists are left as drawn.
    take_amounts(bank_gold, carried_gold);
    draw_gold();
}

void BankUI::apply_bank_item_ok(const std::string& dir, const Record& item, const std::string& item_name,
                                int qty, int64_t bank_gold, int64_t carried_gold, const Record& items) {
    // The bank side comes whole from the reply, while the backpack is adjusted below by the one
    // item moved.
    take_rows(items);
    if (_player) {
        if (dir == "withdraw" && is_handed_item(item)) {
            Record copy = item;
            // Fills in the quantity only when the record has none: with qty 5 the copy gets 5,
            // while a record that already says 3 keeps 3.
            if (!rec::has(copy, "quantity") && qty > 1) copy["quantity"] = qty;
            _player->_add_to_backpack(copy);
        } else if (dir == "deposit") {
            // The deposit is matched by name and quantity, because this reply gives no backpack
            // index.
            remove_from_backpack_by_name(*_player, item_name, qty, WalkFrom::Last);
        }
    }
    take_amounts(bank_gold, carried_gold);
    draw_gold();
    // Comes after the backpack change so that _bag_rows holds the new indices and entries.
    draw_lists();
}

void BankUI::apply_bank_denied(const std::string& reason) {
    // A refusal also ends the wait, so the player can try again without waiting for the timer;
    // amounts and rows stay as they were.
    release_lock();
    battle_log(fmt::sprintf("Banco: %s", reason_text(reason)));
}

} // namespace vandor
