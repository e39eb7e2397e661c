// The hotkey bar's ways of changing a slot: its right-click menu, the spell and item choosers,
// drag and drop between slots and from the backpack, and the rules for usable items.
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/window.hpp"

#include <algorithm>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;

namespace {

enum MenuId { ASSIGN_SPELL = 1, ADD_ITEM = 2, CLEAR_SLOT = 3 };

constexpr Color MUTED { 0.7f, 0.7f, 0.7f };
constexpr Color HEADING { 0.75f, 0.75f, 0.75f };

// The pointer form of any_cast gives null for another type instead of throwing. The result points
// into data and is valid only as long as that is.
const Record* payload_of(const std::any& data) {
    const Record* r = std::any_cast<Record>(&data);
    return r && r->is_object() ? r : nullptr;
}

} // namespace

// --- usable items ---

Record HotkeyBar::_item_full_data(const Record& item) {
    // Merges an item with the game data entry of the same name. An item without an entry comes
    // back unchanged.
    const Record& found = game_data().item_by_name(rec::s(item, "name"));
    if (!found.is_object() || found.empty() || !item.is_object()) return item;
    Record full = found;
    // Game data wins and the item only fills gaps: an item with heal 10 and quantity 3, against an
    // entry with heal 50, gives heal 50 and quantity 3.
    for (const auto& [k, v] : item.items())
        if (!full.contains(k)) full[k] = v;
    return full;
}

// Asks the item's own fields first and merges in the game data only if they settle nothing. An
// item that carries just a name therefore still counts when its entry heals or restores mana.
bool HotkeyBar::_is_usable(const Record& item) {
    if (!item.is_object()) return false;
    const std::string type = rec::s(item, "type");
    if (type == "potion" || type == "food") return true;
    if (rec::b(item, "usable")) return true;
    if (rec::i(item, "heal", 0) > 0 || rec::i(item, "mana", 0) > 0) return true;
    const Record full = _item_full_data(item);
    return rec::i(full, "heal", 0) > 0 || rec::i(full, "mana", 0) > 0;
}

// --- setting a slot ---

void HotkeyBar::_set_slot(int idx, const Record& slot) {
    // Clearing goes through here too: an empty record, or one that is not an object, leaves the
    // slot empty. The timer is not touched, so new contents in a slot that is counting wait out
    // the rest.
    if (idx < 0 || idx >= NUM_SLOTS) return;
    Player* p = player();
    if (!p) return;
    p->hotbar[size_t(idx)] = slot.is_object() ? slot : Record::object();
    _refresh_slot(idx);
    // Tells the listeners that the contents changed. This bar is one of them and refreshes all its
    // slots.
    events().inventory_updated.emit();
}

// --- the slot menu ---

void HotkeyBar::_show_context_menu(int idx) {
    Player* p = player();
    if (!p || idx < 0 || idx >= NUM_SLOTS) return;
    // At most one menu is kept. The handlers below hold their own menu pointer rather than _menu,
    // so a late signal from the old menu cannot close the new one.
    if (engine::PopupMenu* old = _menu.get()) old->queue_free();
    auto* menu = add<engine::PopupMenu>();
    _menu = menu;
    menu->set_name("SlotMenu");
    menu->set_custom_minimum_size({ 200, 0 });
    menu->add_item("Atribuir Magia", ASSIGN_SPELL);
    menu->add_item("Adicionar Item do Inventário", ADD_ITEM);
    // Clearing is offered only for a slot that holds something.
    if (!p->hotbar[size_t(idx)].empty()) {
        menu->add_separator();
        menu->add_item("Limpar Slot", CLEAR_SLOT);
    }
    menu->id_pressed.connect(*this, [this, idx, menu](int id) {
        menu->queue_free();
        if (id == ASSIGN_SPELL) _prompt_assign_spell(idx);
        if (id == ADD_ITEM) _prompt_assign_item(idx);
        if (id == CLEAR_SLOT) _set_slot(idx, Record::object());
    });
    // Covers a menu dismissed without a choice, which would otherwise stay a hidden child of the
    // bar.
    menu->popup_hide.connect(*this, [menu] { menu->queue_free(); });
    menu->popup(engine::viewport().mouse_position());
}

// A chooser window: its rows in a list that scrolls when the window would be taller than the
// screen (a backpack has no size limit).
engine::Window* HotkeyBar::chooser(const std::string& title, float width, float row_height, size_t rows,
                                   const std::string& heading, engine::VBoxContainer*& list) {
    // Spells and items share this one window name, so opening either chooser replaces the other.
    // The caller gets the empty list through the last parameter and adds its rows after the window
    // is already up.
    if (engine::Node* old = find_child("SlotChooser")) old->queue_free();
    auto* w = add<engine::Window>(title);
    w->set_name("SlotChooser");
    w->set_resizable(false);
    // Closing frees the window through the handler below instead of leaving it hidden under the
    // bar.
    w->set_hide_on_close(false);
    w->close_requested.connect(*w, [w] { w->queue_free(); });
    auto* margin = w->add<engine::MarginContainer>();
    margin->set_margin_all(10);
    auto* column = margin->add<engine::VBoxContainer>();
    column->set_separation(5);
    auto* head = column->add<engine::Label>(heading);
    head->add_theme_color_override("font_color", HEADING);
    auto* scroll = column->add<engine::ScrollContainer>();
    scroll->set_name("ChooserList");
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    scroll->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
    list = scroll->add<engine::VBoxContainer>();
    list->set_separation(5);
    list->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* cancel = column->add<engine::Button>("Cancelar");
    cancel->add_theme_color_override("font_color", MUTED);
    cancel->pressed.connect(*w, [w] { w->queue_free(); });
    // The rows' height plus the window's own title bar, which the row formula leaves out.
    const float wanted = 70 + row_height * float(rows) + w->title_rect().size.y;
    const float screen = engine::viewport().size().y;
    // Twenty items of 48 px want 70 + 960 = 1030 px plus the title bar, which a 720 px screen cuts
    // to 720. A screen height of 0 sets no limit.
    const float height = screen > 0 ? std::min(wanted, screen) : wanted;
    w->popup_centered({ width, height });
    return w;
}

// Offers the spells in the class's list. With none, a line in the battle log takes the place of an
// empty window.
void HotkeyBar::_prompt_assign_spell(int idx) {
    Player* p = player();
    if (!p) return;
    const std::vector<std::string>& spells = game_data().class_config(p->player_class).spells;
    if (spells.empty()) {
        battle_log("Nenhuma magia disponível para sua classe.");
        return;
    }
    engine::VBoxContainer* list = nullptr;
    engine::Window* w = chooser(fmt::sprintf("Atribuir ao Slot F%d", idx + 1), 340, 46, spells.size(),
                                "Magias da sua classe:", list);
    for (const std::string& key : spells) {
        const Record& s = game_data().spell(key);
        auto* b =
            list->add<engine::Button>(fmt::sprintf("%s   (%d mp  cd %.1fs)", rec::s(s, "name", key),
                                                   rec::i(s, "mana_cost", 0), rec::f(s, "cooldown", 0.0)));
        b->set_alignment(engine::HAlign::Left);
        b->set_clip_text(true); // the window keeps its width
        // The key is copied into the handler, which runs long after the loop. Only the key goes
        // into the slot, so name and cost are read from the game data at each refresh.
        b->pressed.connect(*w, [this, w, idx, key] {
            w->queue_free();
            _set_slot(idx, Record { { "type", "spell" }, { "spell_key", key } });
        });
    }
}

void HotkeyBar::_prompt_assign_item(int idx) {
    Player* p = player();
    if (!p) return;
    // Copies rather than pointers, because the backpack may change while the window is open.
    std::vector<Record> usable;
    for (const Record& item : p->backpack)
        if (_is_usable(item)) usable.push_back(item);
    if (usable.empty()) {
        battle_log("Nenhum item usável na mochila.");
        return;
    }
    engine::VBoxContainer* list = nullptr;
    engine::Window* w = chooser(fmt::sprintf("Item para Slot F%d", idx + 1), 380, 48, usable.size(),
                                "Itens usáveis na mochila:", list);
    for (const Record& item : usable) {
        const Record full = _item_full_data(item);
        std::string detail;
        // Food shows its taming tag in place of heal and mana. Other items list what is above 0,
        // for example " +50HP +20MP".
        if (rec::s(full, "type") == "food") {
            detail = " [Domesticar]";
        } else {
            if (const int64_t heal = rec::i(full, "heal", 0); heal > 0)
                detail += fmt::sprintf(" +%dHP", heal);
            if (const int64_t mana = rec::i(full, "mana", 0); mana > 0)
                detail += fmt::sprintf(" +%dMP", mana);
        }
        auto* b = list->add<engine::Button>(
            fmt::sprintf("%s x%d%s", rec::s(item, "name", "?"), rec::i(item, "quantity", 1), detail));
        b->set_alignment(engine::HAlign::Left);
        b->set_custom_minimum_size({ 0, 40 });
        if (const std::string path = game_data().icon_path(rec::s(item, "name")); !path.empty())
            if (auto tex = engine::load_texture(path)) {
                b->set_icon(tex);
                b->add_theme_constant_override("icon_max_width", 32);
            }
        // Stores the item as the backpack had it, not the merged record used for the text. Using
        // the slot later needs only its name.
        b->pressed.connect(*w, [this, w, idx, item] {
            w->queue_free();
            _set_slot(idx, Record { { "type", "item" }, { "item", item } });
        });
    }
}

// --- drag and drop ---

std::any HotkeyBar::_get_drag_data_slot(int idx) {
    Player* p = player();
    // An empty result means there is nothing to drag; an empty slot gives the same.
    if (!p || idx < 0 || idx >= NUM_SLOTS) return {};
    const Record& slot = p->hotbar[size_t(idx)];
    if (slot.empty()) return {};
    std::string shown = rec::s(slot, "type") == "item"    ? rec::s(rec::obj(slot, "item"), "name")
                        : rec::s(slot, "type") == "spell" ? rec::s(slot, "spell_key")
                                                          : "";
    // Contents without a name or key still get a preview: the third slot shows "F3".
    if (shown.empty()) shown = fmt::sprintf("F%d", idx + 1);
    auto preview = std::make_unique<engine::Label>(" " + shown + " ");
    if (engine::GuiRoot* gui = tree() ? &engine::GuiRoot::of(*tree()) : nullptr)
        gui->set_drag_preview(std::move(preview));
    return Record { { "type", "hotkey_slot" }, { "idx", idx }, { "data", slot } };
}

bool HotkeyBar::_can_drop_data_slot(int idx, const std::any& data) const {
    const Record* d = payload_of(data);
    if (!d) return false;
    const std::string type = rec::s(*d, "type");
    if (type == "hotkey_slot") {
        // Only a slot of this bar: an index of 0 to 11 that is not this one.
        const Record* at = d->contains("idx") ? &(*d)["idx"] : nullptr;
        // The type is tested first because the payload can hold any value under "idx"; text or a
        // fraction is refused, not converted.
        if (!at || !at->is_number_integer()) return false;
        const int64_t from = rec::as_i(*at, -1);
        return from >= 0 && from < NUM_SLOTS && from != idx;
    }
    if (type == "bag_item") return _is_usable(rec::obj(*d, "item"));
    return false;
}

void HotkeyBar::_drop_data_slot(int idx, const std::any& data) {
    // Tested again here, since the lines below rely on it: the payload is a record, and a slot
    // index in it lies within 0 to 11.
    if (!_can_drop_data_slot(idx, data)) return;
    const Record& d = *payload_of(data);
    if (rec::s(d, "type") == "hotkey_slot") {
        Player* p = player();
        if (!p) return;
        // Only the index is taken from the payload, so the swap uses what the slots hold now, not
        // what they held when the drag began. Dropping F1 on an empty F4 moves the contents and
        // leaves F1 empty.
        const int from = int(rec::i(d, "idx", -1));
        // The contents change places; the timers stay with their slots.
        std::swap(p->hotbar[size_t(from)], p->hotbar[size_t(idx)]);
        _refresh_slot(from);
        _refresh_slot(idx);
        events().inventory_updated.emit();
        return;
    }
    const Record& item = rec::obj(d, "item");
    if (!item.empty()) _set_slot(idx, Record { { "type", "item" }, { "item", item } });
}

} // namespace vandor
