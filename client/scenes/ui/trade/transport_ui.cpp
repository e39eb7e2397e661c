/*
 * Builds a list of destinations from the shared region table and turns a press on a row into a
 * travel request to the server. setup() finds the local player, builds the widgets and subscribes
 * to gold and level events, which refresh the labels and the buttons that are not waiting. A press
 * stores the send time in _pending under the region's id. That entry ends with an acceptance,
 * which closes the window, with a refusal, or in process() once the wait is too long. Buttons are
 * looked up by region id in _row_btns, whose pointers last until the next rebuild.
 */
#include "client/scenes/ui/trade/transport_ui.hpp"

#include "client/net/trade_messages.hpp"
#include "client/scenes/kit/screen_kit.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/platform/os.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/style_box.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using namespace engine;

namespace {

// The region table is content; a table longer than any world is cut.
constexpr size_t MAX_REGIONS = 1000;

// A region without min_level asks for level 1 and one without cost is free.
int64_t min_level(const Record& r) { return rec::i(r, "min_level", 1); }
int64_t cost(const Record& r) { return rec::i(r, "cost", 0); }

} // namespace

int64_t TransportUI::now_ms() const { return clock_ms(*this); }

TransportUI::TransportUI()
    : Window("Transporte") {
    set_name("TransportUI");
    set_resizable(false);
    // Closing destroys the window instead of hiding it, so its pending requests go with it.
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
}

void TransportUI::enter_tree() {
    Window::enter_tree();
    add_to_group("transport_ui");
}

// Clearing _subscribed along with the connections lets a later setup() subscribe again.
void TransportUI::exit_tree() {
    events().player_gold_changed.disconnect(*this);
    events().player_level_up.disconnect(*this);
    _subscribed = false;
    Window::exit_tree();
}

// The player must be found before _build_ui(), because the labels and the gates of the rows read
// level and gold through it. A repeated call rebuilds the content but keeps the existing
// subscriptions.
void TransportUI::setup(const Record& npc_cfg) {
    _npc_cfg = npc_cfg.is_object() ? npc_cfg : Record::object();
    _player = local_player(*this);
    const std::string title = rec::s(_npc_cfg, "name", "Mestre Cartógrafo");
    // The default above covers a missing name; this covers one that is present but empty.
    set_title(title.empty() ? "Mestre Cartógrafo" : title);
    set_min_size({ PANEL_W, PANEL_H });
    set_size({ PANEL_W, PANEL_H });
    _build_ui();
    popup_centered({ PANEL_W, PANEL_H });
    if (!_subscribed) {
        _subscribed = true;
        // The handlers ignore the value the event carries and read the player again, so one method
        // serves both events.
        events().player_gold_changed.connect(*this, [this](int64_t) { _on_gold_or_level(); });
        events().player_level_up.connect(*this, [this](int) { _on_gold_or_level(); });
    }
}

// With no player, level and gold count as 0, so a region with the default minimum level of 1 shows
// as locked.
int TransportUI::player_level() const { return _player ? _player->player_level : 0; }
int64_t TransportUI::player_gold() const { return _player ? _player->player_gold : 0; }

std::string TransportUI::gold_text() const { return _gold_lbl ? _gold_lbl->text() : ""; }
std::string TransportUI::level_text() const { return _level_lbl ? _level_lbl->text() : ""; }

void TransportUI::_build_ui() {
    // Each removed child is owned by a pointer that dies at the end of its pass, which destroys
    // the old widgets. The button map must be emptied with them, or it would keep pointers to
    // destroyed buttons.
    while (child_count() > 0)
        std::unique_ptr<Node> gone = remove_child(child(child_count() - 1));
    _row_btns.clear();
    _order.clear();
    auto* margin = add<MarginContainer>();
    margin->set_margins(12, 10, 12, 12);
    auto* box = margin->add<VBoxContainer>();
    box->set_separation(8);
    auto* greeting = screen_kit::add_label(*box, rec::s(_npc_cfg, "greeting", "Para onde deseja viajar?"), 12,
                                           Color { 0.85f, 0.85f, 0.95f });
    greeting->set_autowrap(true);
    auto* status = box->add<HBoxContainer>();
    status->set_separation(12);
    _gold_lbl = screen_kit::add_label(*status, fmt::sprintf("Ouro: %dg", player_gold()), 13,
                                      Color { 1.0f, 0.85f, 0.3f });
    _level_lbl = screen_kit::add_label(*status, fmt::sprintf("Nv %d", player_level()), 13,
                                       Color { 0.55f, 0.85f, 1.0f });
    box->add<HSeparator>();
    auto* scroll = box->add<ScrollContainer>();
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    _list_vbox = scroll->add<VBoxContainer>();
    _list_vbox->set_separation(4);
    _list_vbox->set_h_size_flags(SizeFlags::EXPAND_FILL);
    // The rows are added to _list_vbox, so this has to follow its creation.
    _populate_rows();
}

void TransportUI::_populate_rows() {
    // Pointers into the table avoid copying the records; they are used only within this call.
    std::vector<const Record*> regions;
    for (const Record& r : game_data().region_tiers) {
        // The cut comes before the sort, so a longer table keeps its first entries in table order,
        // not those with the lowest display_order.
        if (regions.size() >= MAX_REGIONS) break;
        if (r.is_object()) regions.push_back(&r);
    }
    // A copy sorted by display_order; the table keeps its order.
    std::stable_sort(regions.begin(), regions.end(), [](const Record* a, const Record* b) {
        // A missing display_order counts as 0. The sort is stable, so orders 2, 0, 2 give the
        // second region first, then the first and third as they stood.
        return rec::i(*a, "display_order", 0) < rec::i(*b, "display_order", 0);
    });
    for (const Record* r : regions)
        _make_row(*r);
}

void TransportUI::_make_row(const Record& region) {
    const std::string id = rec::s(region, "id");
    std::string title = rec::s(region, "display_name", id);
    // A missing display_name has already become the id; an empty one falls back here to the id, or
    // to "?" when that is empty too.
    if (title.empty()) title = id.empty() ? "?" : id;
    const std::string monster = rec::s(region, "primary_monster");
    // A monster with no configured name is shown by its raw id.
    const std::string monster_name = game_data().monster_config(monster).name.value_or(monster);
    auto* panel = _list_vbox->add<PanelContainer>();
    panel->set_custom_minimum_size({ 0, ROW_H });
    auto style = make_flat_style({ 0.13f, 0.13f, 0.19f, 0.95f }, 4, 1, { 0.3f, 0.3f, 0.45f }, 6);
    panel->add_theme_stylebox_override("panel", style);
    auto* h = panel->add<HBoxContainer>();
    h->set_separation(10);
    auto* col = h->add<VBoxContainer>();
    col->set_separation(2);
    col->set_h_size_flags(SizeFlags::EXPAND_FILL);
    screen_kit::add_label(*col, title, 14, Color::white());
    screen_kit::add_label(*col, "Monstros: " + monster_name, 11, Color { 0.7f, 0.7f, 0.8f });
    const bool level_ok = player_level() >= min_level(region);
    const bool gold_ok = player_gold() >= cost(region);
    auto* lv = screen_kit::add_label(*h, fmt::sprintf("Nv %d", min_level(region)), 13,
                                     level_ok ? Color { 0.55f, 0.85f, 1.0f } : Color { 0.85f, 0.4f, 0.4f });
    lv->set_custom_minimum_size({ 50, 0 });
    lv->set_horizontal_alignment(HAlign::Center);
    lv->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    auto* price = screen_kit::add_label(*h, fmt::sprintf("%dg", cost(region)), 13,
                                        gold_ok ? Color { 1.0f, 0.85f, 0.3f } : Color { 0.55f, 0.2f, 0.2f });
    price->set_custom_minimum_size({ 70, 0 });
    price->set_horizontal_alignment(HAlign::Right);
    price->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    auto* btn = h->add<Button>("Viajar");
    btn->set_custom_minimum_size({ 80, 0 });
    btn->set_focus_mode(FocusMode::None);
    btn->set_v_size_flags(SizeFlags::SHRINK_CENTER);
    // The id is captured by value because the press comes long after this local string is gone.
    btn->pressed.connect(*this, [this, id] { _on_travel(id); });
    _row_btns[id] = btn;
    _order.push_back(id);
    // The button must already be in _row_btns, since the refresh finds it there by id. It replaces
    // the initial text with the state the gates give.
    _refresh_button_state(id);
}

// Returns the first object with this id, or null. The pointer leads into the shared table, so
// callers use it at once and do not store it.
const Record* TransportUI::region(const std::string& id) const {
    for (const Record& r : game_data().region_tiers)
        if (r.is_object() && rec::s(r, "id") == id) return &r;
    return nullptr;
}

Button* TransportUI::row_button(const std::string& id) const {
    auto it = _row_btns.find(id);
    return it == _row_btns.end() ? nullptr : it->second;
}

// Example: a region asks for level 10 and 100 gold. A player at level 5 with 30 gold sees
// "Travado", at level 10 "Sem ouro", and with 100 gold "Viajar", as meeting a limit exactly is
// enough.
void TransportUI::_refresh_button_state(const std::string& id) {
    Button* btn = row_button(id);
    if (!btn) return;
    const Record* r = region(id);
    if (!r) {
        btn->set_text("?");
        btn->set_disabled(true);
    } else if (player_level() < min_level(*r)) {
        btn->set_text("Travado");
        btn->set_disabled(true);
    } else if (player_gold() < cost(*r)) {
        btn->set_text("Sem ouro");
        btn->set_disabled(true);
    } else {
        btn->set_text("Viajar");
        btn->set_disabled(false);
    }
}

void TransportUI::_on_travel(const std::string& id) {
    // A row without an id does nothing when pressed, and a destination already waiting is not
    // requested twice. Other destinations can still be requested meanwhile.
    if (id.empty() || _pending.contains(id)) return;
    if (Button* btn = row_button(id)) {
        btn->set_disabled(true);
        btn->set_text("...");
    }
    _pending[id] = now_ms();
    net().send(msg::npc_teleport(id));
}

void TransportUI::process(double delta) {
    Window::process(delta);
    if (_pending.empty()) return;
    const int64_t now = now_ms();
    // Ids are collected first because erasing from the map inside the loop over it would
    // invalidate the loop's iterator.
    std::vector<std::string> expired;
    // A request stamped 12000 expires on the first frame whose clock reads 17000 or more.
    for (const auto& [id, at] : _pending)
        if (now - at >= PENDING_TIMEOUT_MS) expired.push_back(id);
    for (const std::string& id : expired) {
        _pending.erase(id);
        // Replaces the "..." with the state that level and gold give now, which may differ from
        // that at the press.
        _refresh_button_state(id);
        battle_log("[color=#ff8866]Sem resposta do servidor.[/color]");
    }
}

void TransportUI::_on_gold_or_level() {
    if (_gold_lbl) _gold_lbl->set_text(fmt::sprintf("Ouro: %dg", player_gold()));
    if (_level_lbl) _level_lbl->set_text(fmt::sprintf("Nv %d", player_level()));
    for (const auto& [id, btn] : _row_btns)
        if (!_pending.contains(id)) _refresh_button_state(id);
}

std::string TransportUI::_reason_pt(const std::string& reason) {
    if (reason == "dead") return "voce esta morto";
    if (reason == "combat_block") return "voce esta em combate";
    if (reason == "no_npc_in_range") return "afaste-se do NPC e tente de novo";
    if (reason == "unknown_region") return "regiao desconhecida";
    if (reason == "level_too_low") return "nivel insuficiente";
    if (reason == "insufficient_gold") return "ouro insuficiente";
    if (reason == "invalid_destination") return "destino invalido";
    if (reason == "no_passable_tile") return "destino bloqueado";
    if (reason == "no_save_state") return "erro de sessao";
    // The result is placed inside colour markup, so an unknown code is escaped to keep its
    // brackets from being read as tags.
    return engine::RichTextLabel::escape(reason);
}

// Closes the window even if the request has already timed out here, since erasing an absent id
// does nothing.
void TransportUI::apply_teleport_ok(const std::string& region_id, int /*cost*/) {
    _pending.erase(region_id);
    queue_free();
}

// The window stays open so that the player can choose again; "level_too_low", for example, logs
// "Teleporte recusado: nivel insuficiente".
void TransportUI::apply_teleport_denied(const std::string& region_id, const std::string& reason) {
    _pending.erase(region_id);
    _refresh_button_state(region_id);
    battle_log(fmt::sprintf("[color=#ff8866]Teleporte recusado: %s[/color]", _reason_pt(reason)));
}

} // namespace vandor
