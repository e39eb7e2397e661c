// The interface layer's window openers: the NPC service windows and the quest dialog replace an
// open window of their name; the inventory, settings, character-switch, attributes and spell-book
// windows toggle. All but the bank (closed only by its close button) and the quest dialog go on
// the overlay stack that Escape closes.
#include "client/net/trade_messages.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/attrs_window.hpp"
#include "client/scenes/ui/windows/char_select_overlay.hpp"
#include "client/scenes/ui/windows/esc_closable.hpp"
#include "client/scenes/ui/windows/inventory_ui.hpp"
#include "client/scenes/ui/windows/key_closer.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "client/scenes/ui/windows/spell_book_window.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

namespace {

// Quest lists from an NPC's table are short; a broken one is not laid out past this.
constexpr size_t MAX_QUEST_CARDS = 64;

// What a quest asks for: the count that progress is measured against, taken unchecked from the
// quest record, and the line shown on its card.
struct Requirement {
    int64_t needed;
    std::string text;
};

// A missing or unknown quest type is treated as a kill quest, and exploring counts as a single
// step. A gather quest with gather_needed 5 and target "Ervas" gives 5 and "Reúna: 5 Ervas".
Requirement requirement_of(const Record& q) {
    const std::string type = rec::s(q, "quest_type", "kill");
    if (type == "gather") {
        const int64_t n = rec::i(q, "gather_needed", 1);
        return { n, fmt::sprintf("Reúna: %d %s", n, rec::s(q, "target_name", "?")) };
    }
    if (type == "explore") return { 1, fmt::sprintf("Explore: %s", rec::s(q, "target_name", "destino")) };
    const int64_t n = rec::i(q, "kills_needed", 1);
    return { n, fmt::sprintf("Matar: %d %s", n, rec::s(q, "target_name", "")) };
}

// The parent owns the label; the returned pointer is for further settings, such as its name.
engine::Label* colored_label(engine::Node& parent, const std::string& text, Color c) {
    auto* l = parent.add<engine::Label>(text);
    l->add_theme_color_override("font_color", c);
    return l;
}

} // namespace

// The name is set before the window joins the tree, so it can be found by that name from the
// start. The window is already in the tree on return, so one that needs its setup beforehand, such
// as the shop or the bank, is built by hand instead.
template <class W> W* GameUI::add_window(const std::string& name) {
    auto w = std::make_unique<W>();
    w->set_name(name);
    return static_cast<W*>(add_child(std::move(w)));
}

// --- replace ---

// The shop, market and transport windows go on the Escape stack too, so that Escape closes the
// newest window whichever kind it is.

void GameUI::_open_shop(const Record& npc_cfg, const std::string& npc_type) {
    // The old window goes before the new one is added, so two never share the name.
    close_child_now("ShopUI");
    auto w = std::make_unique<ShopUI>();
    w->set_name("ShopUI");
    w->setup(npc_cfg, npc_type); // the shop reads its configuration when it enters the tree
    auto* shop = static_cast<ShopUI*>(add_child(std::move(w)));
    // Escape runs the shop's own closing routine instead of the plain one. The node reference
    // turns null if the shop is already gone, and the call then does nothing.
    push_overlay(shop, [ref = engine::NodeRef<ShopUI>(shop)] {
        if (ShopUI* s = ref.get()) s->close_on_escape();
    });
}

void GameUI::_open_market(const Record&) {
    close_child_now("MarketUI");
    push_overlay(add_window<MarketUI>("MarketUI"));
    // Sent after the window is added, so it is in place for whatever comes back.
    net().send(msg::market_open());
}

void GameUI::_open_transport(const Record& npc_cfg) {
    close_child_now("TransportUI");
    // The transport window builds and shows itself in setup, which needs it in the tree.
    auto* w = add_window<TransportUI>("TransportUI");
    push_overlay(w);
    w->setup(npc_cfg);
}

void GameUI::_open_bank(const Record& npc_cfg) {
    close_child_now("BankUI");
    auto w = std::make_unique<BankUI>();
    w->set_name("BankUI");
    w->setup(npc_cfg); // the bank reads its banker when it enters the tree
    add_child(std::move(w));
}

// Builds one card per quest, with a progress bar and an abandon button for active quests and an
// accept button for the rest. The cards are filled once from the records as they stand at opening.
void GameUI::_open_quest_dialog(const Record& quests, const std::string& npc_name) {
    // Runs before the list is checked, so an empty or malformed list still closes a dialog left
    // from before.
    close_child_now("QuestDialog");
    if (!quests.is_array() || quests.empty()) return;
    auto* dlg = add_window<engine::Window>("QuestDialog");
    dlg->set_title("Missões — " + npc_name);
    dlg->set_resizable(false);
    // With hiding turned off, the close button's work falls to the handler below, which frees the
    // dialog.
    dlg->set_hide_on_close(false);
    dlg->close_requested.connect(*dlg, [dlg] { dlg->queue_free(); });
    auto* margin = dlg->add<engine::MarginContainer>();
    margin->set_margins(10, 8, 10, 10);
    auto* scroll = margin->add<engine::ScrollContainer>();
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    auto* column = scroll->add<engine::VBoxContainer>();
    column->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    column->set_separation(6);

    const Record& active = events().active_quests;
    size_t cards = 0;
    for (const Record& q : quests) {
        // Entries that are not objects are skipped before counting, so they do not use up the card
        // limit.
        if (!q.is_object()) continue;
        if (++cards > MAX_QUEST_CARDS) break;
        const std::string id = rec::s(q, "id");
        // A quest counts as active when its id is a key in the active-quest record; this one flag
        // picks the colours, the title mark and the buttons.
        const bool is_active = active.is_object() && active.contains(id);
        auto* card = column->add<engine::PanelContainer>();
        card->set_name("QuestCard");
        auto style = engine::make_flat_style(
            is_active ? Color { 0.1f, 0.22f, 0.1f } : Color { 0.13f, 0.13f, 0.2f }, 4, 0,
            is_active ? Color { 0.25f, 0.75f, 0.25f } : Color { 0.45f, 0.45f, 0.65f, 0.7f }, 8);
        style->border_width = { 2, 0, 0, 0 };
        card->add_theme_stylebox_override("panel", style);
        auto* box = card->add<engine::VBoxContainer>();
        box->set_separation(4);
        colored_label(*box, (is_active ? "[ATIVA] " : "") + rec::s(q, "title", "Missão"),
                      is_active ? Color { 0.35f, 1.0f, 0.35f } : Color { 1.0f, 0.85f, 0.25f })
            ->set_name("QuestTitle");
        auto* desc = box->add<engine::Label>(rec::s(q, "description", ""));
        desc->set_autowrap(true);
        const Requirement req = requirement_of(q);
        auto* row = box->add<engine::HBoxContainer>();
        row->set_separation(18);
        row->add<engine::Label>(fmt::sprintf("%d Gold", rec::i(q, "reward_gold", 0)));
        row->add<engine::Label>(fmt::sprintf("+%d XP", rec::i(q, "reward_xp", 0)));
        row->add<engine::Label>(req.text)->set_name("Requirement");
        if (is_active) {
            // Reading by key is valid here because is_active has already proved that the entry
            // exists.
            const Record& progress = active[id];
            // The count comes from "progress" if present, otherwise from "kills", otherwise it is
            // 0: an entry with only kills 3 shows 3.
            const int64_t done = rec::i(progress, "progress", rec::i(progress, "kills", 0));
            // The bar's maximum is kept at 1 or more, so a needed count of 0 gives no empty range.
            // The text below shows the count as it was given.
            const int64_t needed = std::max<int64_t>(1, req.needed);
            auto* bar = box->add<engine::ProgressBar>();
            bar->set_name("QuestProgress");
            bar->set_max(double(needed));
            bar->set_value(double(done));
            bar->set_show_percentage(false);
            bar->set_custom_minimum_size({ 0, 14 });
            box->add<engine::Label>(
                fmt::sprintf("Progresso: %d / %d  %s", done, req.needed, rec::s(q, "target_name", "")));
            auto* abandon = box->add<engine::Button>("Abandonar Quest");
            abandon->add_theme_color_override("font_color", Color { 1.0f, 0.4f, 0.4f });
            // The id is captured by value because the button outlives this loop. Freeing is
            // deferred, so the handler and its captures still exist when the event goes out.
            abandon->pressed.connect(*dlg, [dlg, id] {
                dlg->queue_free();
                events().quest_cancelled.emit(id);
            });
        } else {
            auto* accept = box->add<engine::Button>("Aceitar");
            // The button is pressed long after this method returns, when the caller's list may be
            // gone, so the handler keeps its own copy of the quest.
            const Record copy = q;
            accept->pressed.connect(*dlg, [dlg, copy] {
                dlg->queue_free();
                events().quest_accepted.emit(copy);
            });
        }
    }
    dlg->popup_centered({ 420, 500 });
}

// --- toggle ---

void GameUI::_toggle_inventory(bool) {
    // If the window was open, this call closes it and that is the whole toggle; the rest runs only
    // when there was nothing to close.
    if (close_overlay(InventoryUI::NODE_NAME)) return;
    auto* w = add_window<InventoryUI>(InventoryUI::NODE_NAME);
    push_overlay(w);
    w->set_hide_on_close(false);
    // The window leaves the overlay stack before it is freed, so the stack is not left with a node
    // about to go. The reference covers a window that has already gone.
    w->close_requested.connect(*this, [this, ref = engine::NodeRef<engine::Node>(w)] {
        if (engine::Node* n = ref.get()) {
            forget_overlay(n);
            n->queue_free();
        }
    });
    w->popup_centered();
}

void GameUI::_open_settings() {
    if (close_overlay("SettingsWindow")) return;
    auto* w = add_window<SettingsWindow>("SettingsWindow");
    push_overlay(w);
    // The closer is a child of the window and goes away with it.
    auto closer = std::make_unique<KeyCloser>();
    closer->action_name = "settings";
    w->add_child(std::move(closer));
    // The window frees itself on its close button; the stack lets it go first.
    w->close_requested.connect(*this, [this, ref = engine::NodeRef<engine::Node>(w)] {
        if (engine::Node* n = ref.get()) forget_overlay(n);
    });
    w->popup_centered();
}

void GameUI::_open_char_select() {
    if (close_overlay(CharSelectOverlay::NODE_NAME)) return;
    push_overlay(add<CharSelectOverlay>());
}

// The record is brought up to date from the player before the window gets it, and the window
// receives the same sync as a callback for later use.
void GameUI::_open_attrs() {
    if (close_overlay(AttrsWindow::NODE_NAME)) return;
    _sync_attrs_from_player();
    auto* w = add_window<AttrsWindow>(AttrsWindow::NODE_NAME);
    w->setup(_attrs, [this] { _sync_attrs_from_player(); });
    push_overlay(w);
    w->add<EscClosable>();
    w->add<KeyCloser>()->action_name = "attrs";
    // This handler only takes the window off the overlay stack; unlike the inventory's, it does
    // not free it.
    w->close_requested.connect(*this, [this, ref = engine::NodeRef<engine::Node>(w)] {
        if (engine::Node* n = ref.get()) forget_overlay(n);
    });
    w->popup_centered(w->size());
}

void GameUI::_open_spell_book() {
    if (close_overlay(SpellBookWindow::NODE_NAME)) return;
    // The class and level kept from events come first. If no class has arrived, both are taken
    // from the player node, so the pair comes from one source.
    std::string cls = _current_class;
    int64_t level = _attrs.level;
    if (cls.empty())
        if (Player* p = local_player(*this)) {
            cls = p->player_class;
            level = p->player_level;
        }
    // With no class from either source there is no book to show, so the player gets a message and
    // no window is made.
    if (cls.empty()) {
        battle_log("Classe não carregada ainda.");
        return;
    }
    auto* w = add_window<SpellBookWindow>(SpellBookWindow::NODE_NAME);
    w->setup(cls, level);
    push_overlay(w);
    w->add<EscClosable>();
    w->add<KeyCloser>()->action_name = "spells";
    w->close_requested.connect(*this, [this, ref = engine::NodeRef<engine::Node>(w)] {
        if (engine::Node* n = ref.get()) forget_overlay(n);
    });
}

} // namespace vandor
