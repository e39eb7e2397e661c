/*
 * Draws the column of F1 to F12 shortcut slots and turns a key press or click into a spell event
 * or an item message. build() makes the widgets at _shown, the scale fitted to the screen, and
 * must run again when that changes; _refresh_slot() fills a slot's widgets from the player's
 * hotbar record. Cooldowns are seconds in _cd_timers, set by events, item use or
 * restore_cooldowns() and counted down by process(). show_cooldown() copies a timer to the veil
 * and label, and _activate_slot() refuses a slot whose veil is visible.
 */
#include "client/scenes/ui/hud/hotkey_bar.hpp"

#include "client/net/trade_messages.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/texture_rect.hpp"

#include <SDL2/SDL_keycode.h>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;
using engine::Side;

namespace {

constexpr Color BORDER_EMPTY { 0.35f, 0.35f, 0.45f };
constexpr Color BORDER_SPELL { 0.5f, 0.28f, 0.95f };
constexpr Color BORDER_POTION { 0.2f, 0.65f, 0.3f };
constexpr Color BORDER_ITEM { 0.5f, 0.5f, 0.2f };

// Halves go away from zero: 4.5 gives 5. The size functions and build() must round alike, or the
// computed column height would drift from the widgets.
int round_half_away(double v) { return int(std::lround(v)); }

// Replaces NaN and both infinities, which would otherwise reach lround and the fitting loop;
// negative and zero values pass through.
double finite_or(double v, double def) { return std::isfinite(v) ? v : def; }

// Never under 2 px: at scale 0.5 the gap is 1.5, rounded to 2, and at 0.3 it is 0.9, rounded to 1
// and raised to 2.
int gap_for_scale(double scale) { return std::max(2, round_half_away(3 * scale)); }
// The floor of 7 takes over at small scales: base 8 at 0.8 is 6.4, rounded to 6 and raised to 7.
int font_for_scale(int base, double scale) { return std::max(7, round_half_away(base * scale)); }

// Places a control by fractions of its parent. The offsets are zeroed after the anchors, so the
// rectangle is exactly those fractions and follows the parent's size.
void anchor_to(engine::Control& c, float l, float r, float t, float b) {
    c.set_anchor(Side::Left, l);
    c.set_anchor(Side::Right, r);
    c.set_anchor(Side::Top, t);
    c.set_anchor(Side::Bottom, b);
    for (Side s : { Side::Left, Side::Right, Side::Top, Side::Bottom })
        c.set_offset(s, 0);
}

} // namespace

int HotkeyBar::panel_width_for_scale(double scale) {
    // The 8 is PANEL_MARGIN on both sides, so the inner width equals slot_width_for_scale(): 56 +
    // 8 = 64 at scale 1. A change to the margin or to SLOT_W_BASE has to be made here as well.
    return int(std::lround(56.0 * (std::isfinite(scale) ? scale : 1.0))) + 8;
}

int HotkeyBar::slot_width_for_scale(double scale) {
    return round_half_away(SLOT_W_BASE * finite_or(scale, 1.0));
}

int HotkeyBar::slot_height_for_scale(double scale) {
    return round_half_away(SLOT_H_BASE * finite_or(scale, 1.0));
}

int HotkeyBar::column_height_for_scale(double scale) {
    scale = finite_or(scale, 1.0);
    // Has to match the header label in build(): the same base size of 10, plus 4 px for the height
    // of its line.
    const int header = font_for_scale(10, scale) + 4;
    // Twelve gaps, not eleven, because the header is a child of the column too and has a gap below
    // it. At scale 1: 8 + 14 + 12 × (52 + 3) = 682 px.
    return PANEL_MARGIN * 2 + header + NUM_SLOTS * (slot_height_for_scale(scale) + gap_for_scale(scale));
}

double HotkeyBar::fitted_scale(double scale, float screen_height) {
    constexpr int SMALLEST = 30; // hundredths: below this the slots are no longer readable anyway
    scale = finite_or(scale, 1.0);
    const auto fits = [&](double s) { return float(column_height_for_scale(s)) <= screen_height; };
    // A setting that fits is returned unrounded, so the steps of a hundredth apply only to a bar
    // that has to shrink.
    if (fits(scale)) return scale;
    // The largest whole hundredth below the setting that fits.
    for (int c = std::min(int(std::floor(scale * 100)), 1000); c > SMALLEST; --c)
        if (fits(c / 100.0)) return c / 100.0;
    // Returned without a test, so the result is 0.30 even on a screen lower than the 235 px the
    // column takes there. For a 600 px screen and a setting of 1.0 the loop ends earlier, at 0.87
    // (597 px), since 0.88 needs 609.
    return SMALLEST / 100.0;
}

int HotkeyBar::panel_width_on_screen(double scale) {
    return panel_width_for_scale(fitted_scale(scale, engine::viewport().size().y));
}

// The anchors put the bar at the left edge around the middle of the screen's height. _shown must
// be set before build(), which takes its sizes from it. No player is needed yet: slots stay empty
// until the refresh asked for in enter_tree().
HotkeyBar::HotkeyBar() {
    set_name("LeftHotkeyBar");
    set_mouse_filter(engine::MouseFilter::Ignore);
    add_theme_stylebox_override("panel",
                                engine::make_flat_style({ 0.04f, 0.05f, 0.08f, 0.55f }, 6, 0, {}, 0));
    // _scale keeps the setting itself and _shown what fits, so the bar can grow back when the
    // window does.
    _scale = finite_or(rec::f(settings().ui, "hotbar_scale", 1.0), 1.0);
    _shown = fitted_scale(_scale, engine::viewport().size().y);
    set_anchor(Side::Left, 0);
    set_anchor(Side::Right, 0);
    set_anchor(Side::Top, 0.5f);
    set_anchor(Side::Bottom, 0.5f);
    build();
}

int HotkeyBar::font(int base) const { return font_for_scale(base, _shown); }

// Adds a fresh set of widgets and does not remove earlier ones, so the bar must have no children
// when it is called. The child names given here are the ones _refresh_slot() and slot_label() look
// up; renaming one breaks those lookups.
void HotkeyBar::build() {
    const float w = float(panel_width_for_scale(_shown));
    const float sw = float(slot_width_for_scale(_shown));
    const float sh = float(slot_height_for_scale(_shown));
    const int gap = gap_for_scale(_shown);
    set_offset(Side::Left, 0);
    set_offset(Side::Right, w);
    // Centred on the screen's height: as tall as the column is.
    const float height = float(column_height_for_scale(_shown));
    // Offsets count from the anchor at half the screen height: a column of 682 px runs from -341
    // to +341.
    set_offset(Side::Top, -height * 0.5f);
    set_offset(Side::Bottom, height * 0.5f);

    auto* margin = add<engine::MarginContainer>();
    margin->set_margin_all(PANEL_MARGIN);
    margin->set_mouse_filter(engine::MouseFilter::Ignore);
    _column = margin->add<engine::VBoxContainer>();
    _column->set_separation(gap);
    _column->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* header = _column->add<engine::Label>("Atalhos");
    header->set_horizontal_alignment(engine::HAlign::Center);
    header->add_theme_font_size_override("font_size", font(10));
    header->add_theme_color_override("font_color", Color { 0.55f, 0.55f, 0.55f });

    auto label = [this](engine::Panel& slot, const char* name, int base, Color c) {
        auto* l = slot.add<engine::Label>();
        l->set_name(name);
        l->set_horizontal_alignment(engine::HAlign::Center);
        l->set_vertical_alignment(engine::VAlign::Center);
        l->add_theme_font_size_override("font_size", font(base));
        l->add_theme_color_override("font_color", c);
        l->set_mouse_filter(engine::MouseFilter::Ignore);
        return l;
    };
    auto shadow = [](engine::Label& l) {
        l.add_theme_color_override("font_shadow_color", Color { 0, 0, 0, 0.9f });
        l.add_theme_constant_override("shadow_offset_x", 1);
        l.add_theme_constant_override("shadow_offset_y", 1);
    };
    // The raw pointers of an earlier build belong to removed widgets, so the lists are emptied
    // before new ones are added. Afterwards the index in each list is the slot index.
    _slots.clear();
    _overlays.clear();
    _labels.clear();
    for (int i = 0; i < NUM_SLOTS; ++i) {
        auto* slot = _column->add<engine::Panel>();
        slot->set_name("Slot" + std::to_string(i + 1));
        slot->set_custom_minimum_size({ sw, sh });
        // Panel, veil, icon and labels let the mouse through, so the button over the whole slot
        // gets clicks, right presses and drags.
        slot->set_mouse_filter(engine::MouseFilter::Ignore);
        slot->add_theme_stylebox_override(
            "panel", engine::make_flat_style({ 0.1f, 0.1f, 0.14f, 0.95f }, 3, 1, BORDER_EMPTY, 0));
        auto* veil = slot->add<engine::ColorRect>(Color { 0, 0, 0, 0.55f });
        veil->set_name("CDOverlay");
        veil->set_full_rect();
        veil->set_mouse_filter(engine::MouseFilter::Ignore);
        veil->hide();
        auto* icon = slot->add<engine::TextureRect>();
        icon->set_name("Icon");
        // The slot is split by height: the icon takes 4 to 72 percent and the key name the rest.
        // Spell name and mana cost share the icon's area, which works because a slot holds either
        // a spell or an item.
        anchor_to(*icon, 0.05f, 0.95f, 0.04f, 0.72f);
        icon->set_expand(true);
        icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        icon->set_mouse_filter(engine::MouseFilter::Ignore);
        icon->hide();
        auto* spell = label(*slot, "SpellLabel", 9, { 0.55f, 0.8f, 1.0f });
        anchor_to(*spell, 0, 1, 0.04f, 0.55f);
        spell->set_autowrap(true);
        spell->hide();
        auto* mana = label(*slot, "ManaLabel", 8, { 0.4f, 0.75f, 1.0f });
        anchor_to(*mana, 0, 1, 0.55f, 0.72f);
        mana->hide();
        auto* keyl = label(*slot, "KeyLabel", 8, { 0.45f, 0.45f, 0.45f });
        anchor_to(*keyl, 0, 1, 0.72f, 1);
        keyl->set_text(fmt::sprintf("F%d", i + 1));
        auto* qty = label(*slot, "QtyLabel", 9, { 1.0f, 1.0f, 0.6f });
        anchor_to(*qty, 0, 1, 0.55f, 1);
        qty->set_horizontal_alignment(engine::HAlign::Right);
        qty->set_vertical_alignment(engine::VAlign::Bottom);
        shadow(*qty);
        qty->hide();
        auto* cd = label(*slot, "CDLabel", 13, { 1, 1, 1 });
        cd->set_full_rect();
        shadow(*cd);
        cd->hide();
        auto* btn = slot->add<engine::Button>();
        btn->set_name("SlotButton");
        btn->set_flat(true);
        btn->set_focus_mode(engine::FocusMode::None);
        btn->set_full_rect();
        // i is captured by value; a reference to the loop variable would dangle once the loop is
        // over.
        btn->pressed.connect(*this, [this, i] { _activate_slot(i); });
        btn->gui_input_event.connect(*this, [this, i](engine::InputEvent& e) {
            if (e.type == engine::InputEvent::Type::MouseButton && e.pressed &&
                e.button == engine::MouseButton::Right) {
                e.handled = true;
                _show_context_menu(i);
            }
        });
        // The three hooks forward to the drag and drop methods with the slot's own index, so a
        // drop knows its target without looking at the mouse position.
        btn->on_get_drag_data = [this, i](engine::Vec2) { return _get_drag_data_slot(i); };
        btn->on_can_drop_data = [this, i](engine::Vec2, const std::any& d) {
            return _can_drop_data_slot(i, d);
        };
        btn->on_drop_data = [this, i](engine::Vec2, const std::any& d) { _drop_data_slot(i, d); };
        _slots.push_back(slot);
        _overlays.push_back(veil);
        _labels.push_back(cd);
    }
}

void HotkeyBar::enter_tree() {
    PanelContainer::enter_tree();
    // The bar may enter the tree more than once; connecting again would run every handler twice.
    // The refresh below stands outside the guard and is asked for on each entry.
    if (!_built) {
        _built = true;
        Events& ev = events();
        ev.inventory_updated.connect(*this, [this] { _refresh_all(); });
        ev.spell_global_cooldown_started.connect(*this, [this](double duration) {
            Player* p = player();
            // Written as a negation so that NaN is refused along with zero and negative durations.
            if (!p || !(duration > 0)) return;
            for (int i = 0; i < NUM_SLOTS; ++i) {
                // The global cooldown only lengthens a wait. With a duration of 1.0, a spell slot
                // with 0.4 s left goes to 1.0 and one with 5.0 s keeps them; item slots are passed
                // over.
                if (rec::s(p->hotbar[size_t(i)], "type") != "spell" || _cd_timers[size_t(i)] >= duration)
                    continue;
                _cd_timers[size_t(i)] = duration;
                show_cooldown(i);
            }
        });
        ev.spell_cast_success.connect(*this, [this](const std::string& key) {
            Player* p = player();
            if (!p) return;
            // Goes through all slots because the same spell may sit in several, and each copy has
            // to wait.
            for (int i = 0; i < NUM_SLOTS; ++i) {
                const Record& s = p->hotbar[size_t(i)];
                if (rec::s(s, "type") == "spell" && rec::s(s, "spell_key") == key) _start_cooldown(i, key);
            }
        });
        ev.hotbar_scale_changed.connect(*this, [this](double s) { _on_scale_changed(s); });
        engine::viewport().size_changed.connect(*this, [this] { rebuild_if_refitted(); });
    }
    tree()->call_deferred(*this, [this] { _refresh_all(); });
}

// Finds the local player again when the kept reference is empty and returns null if there is none.
// It also repairs the hotbar on every call, so a caller with a non-null result may index 0 to 11
// directly. Entries past the twelfth are left in place.
Player* HotkeyBar::player() {
    Player* p = _player.get();
    if (!p) _player = p = local_player(*this);
    if (!p) return nullptr;
    // Twelve records, whatever the list held.
    if (!p->hotbar.is_array()) p->hotbar = Record::array();
    for (Record& e : p->hotbar)
        if (!e.is_object()) e = Record::object();
    while (p->hotbar.size() < size_t(NUM_SLOTS))
        p->hotbar.push_back(Record::object());
    return p;
}

// --- showing the slots ---

void HotkeyBar::_refresh_all() {
    for (int i = 0; i < NUM_SLOTS; ++i)
        _refresh_slot(i);
}

void HotkeyBar::_refresh_slot(int idx) {
    if (idx < 0 || idx >= int(_slots.size())) return;
    Player* p = player();
    if (!p) return;
    engine::Panel* panel = _slots[size_t(idx)];
    auto* icon = panel->find_child_as<engine::TextureRect>("Icon");
    auto* spell = panel->find_child_as<engine::Label>("SpellLabel");
    auto* mana = panel->find_child_as<engine::Label>("ManaLabel");
    auto* qty = panel->find_child_as<engine::Label>("QtyLabel");
    // Everything is hidden first and only what the contents need is shown again, so nothing of a
    // former spell or item stays behind.
    for (engine::Control* c : std::initializer_list<engine::Control*> { icon, spell, mana, qty })
        c->hide();
    const Record& slot = p->hotbar[size_t(idx)];
    const std::string type = rec::s(slot, "type");
    Color border = BORDER_EMPTY;
    if (type == "spell") {
        const std::string key = rec::s(slot, "spell_key");
        const Record& rec_ = game_data().spell(key);
        // The spell key stands in for a name that is missing or empty.
        spell->set_text(rec::s(rec_, "name", key).empty() ? key : rec::s(rec_, "name", key));
        spell->show();
        if (const int64_t cost = rec::i(rec_, "mana_cost", 0); cost > 0) {
            mana->set_text(fmt::sprintf("%d mp", cost));
            mana->show();
        }
        border = BORDER_SPELL;
    } else if (type == "item") {
        const Record& item = rec::obj(slot, "item");
        const std::string name = rec::s(item, "name");
        if (const std::string path = game_data().icon_path(name); !path.empty())
            if (auto tex = engine::load_texture(path)) {
                icon->set_texture(tex);
                icon->show();
            }
        border = rec::s(item, "type") == "potion" ? BORDER_POTION : BORDER_ITEM;
        // The count comes from the backpack, not from the quantity stored in the slot, which dates
        // from when it was assigned. It is that of the first entry with the name, or 1 if that has
        // no quantity. No entry leaves 0, shown as a red "x0".
        int64_t count = 0;
        for (const Record& b : p->backpack)
            if (rec::s(b, "name") == name) {
                count = rec::i(b, "quantity", 1);
                break;
            }
        qty->set_text(fmt::sprintf("x%d", count));
        qty->add_theme_color_override("font_color",
                                      count == 0 ? Color { 1.0f, 0.3f, 0.3f } : Color { 1.0f, 1.0f, 0.6f });
        qty->show();
    }
    panel->add_theme_stylebox_override(
        "panel", engine::make_flat_style({ 0.1f, 0.1f, 0.14f, 0.95f }, 3, 1, border, 0));
}

// --- using a slot ---

void HotkeyBar::unhandled_input(engine::InputEvent& event) {
    if (event.type != engine::InputEvent::Type::Key || !event.pressed || event.echo) return;
    // SDL numbers F1 to F12 without a gap, so the difference below is the slot index: F1 gives 0,
    // F12 gives 11.
    if (event.keycode < SDLK_F1 || event.keycode > SDLK_F12) return;
    // Claimed before the slot is looked at, so the key goes no further even if the slot is empty
    // or still counting.
    event.handled = true;
    _activate_slot(int(event.keycode - SDLK_F1));
}

void HotkeyBar::_activate_slot(int idx) {
    if (idx < 0 || idx >= NUM_SLOTS) return;
    Player* p = player();
    if (!p || overlay_shown(idx)) return;
    // A copy, so the record stays as it was even if the hotbar is changed while the slot is being
    // used.
    const Record slot = p->hotbar[size_t(idx)];
    const std::string type = rec::s(slot, "type");
    if (type == "spell") {
        // No timer starts here: the slot waits only once the global cooldown or cast success event
        // arrives.
        if (const std::string key = rec::s(slot, "spell_key"); !key.empty())
            events().spell_cast_by_name.emit(key);
    } else if (type == "item") {
        _use_hotbar_item(idx, *p, slot);
    }
}

// Looks the item up by name in the backpack as it is now and stops at the first reason not to use
// it. The order counts: food is turned away before the potion wait is tested, so it gives its own
// notice even during that wait.
void HotkeyBar::_use_hotbar_item(int idx, Player& p, const Record& slot) {
    // Dead or stunned, the character uses nothing, whichever way it was asked.
    if (p.is_dead || p._stun_timer > 0) return;
    const std::string name = rec::s(rec::obj(slot, "item"), "name");
    size_t at = 0;
    while (at < p.backpack.size() && rec::s(p.backpack[at], "name") != name)
        ++at;
    if (at == p.backpack.size()) {
        battle_log(fmt::sprintf("Sem %s na mochila.", engine::RichTextLabel::escape(name)));
        return;
    }
    if (rec::s(p.backpack[at], "type") == "food") {
        // Taming is switched off: feeding only brings its notice.
        battle_log("[color=#aaaaaa]Sistema de domesticação está temporariamente desativado.[/color]");
        return;
    }
    // This wait belongs to the player, so it also holds back items in other slots, whose own
    // timers do not run.
    if (p._potion_cooldown > 0) {
        battle_log(fmt::sprintf("Aguarde %.1fs para usar outra poção.", p._potion_cooldown));
        return;
    }
    net().send(msg::player_use_item(name));
    // Both waits begin at once, without an answer to the message: the player's for items in any
    // slot, the slot's own for its veil and seconds.
    p._potion_cooldown = ITEM_COOLDOWN;
    _start_cooldown(idx, "", ITEM_COOLDOWN);
}

// --- cooldowns ---

void HotkeyBar::_start_cooldown(int idx, const std::string& spell_key, double fixed_duration) {
    if (idx < 0 || idx >= NUM_SLOTS) return;
    double d = fixed_duration > 0 ? fixed_duration : rec::f(game_data().spell(spell_key), "cooldown", 0.0);
    if (!(d > 0)) return;
    _cd_timers[size_t(idx)] = d;
    show_cooldown(idx);
}

// Slots past the end of the list keep their timers. { 2.5, -1 } sets the first slot to 2.5, clears
// the second and leaves the other ten alone.
void HotkeyBar::restore_cooldowns(const std::vector<double>& seconds_left) {
    const size_t n = std::min(seconds_left.size(), size_t(SLOTS));
    for (size_t i = 0; i < n; ++i) {
        const double s = seconds_left[i];
        _cd_timers[i] = std::isfinite(s) && s > 0 ? s : 0.0;
        show_cooldown(int(i));
    }
}

void HotkeyBar::process(double delta) {
    if (!(delta > 0)) return;
    for (int i = 0; i < SLOTS; ++i) {
        double& t = _cd_timers[size_t(i)];
        // Idle slots are skipped, so the end of a cooldown is handled once. With 0.5 s left and
        // steps of 0.2, the timer reads 0.3, then 0.1, then is set to 0.
        if (t <= 0) continue;
        t -= delta;
        if (t <= 0) {
            t = 0;
            show_cooldown(i);
            _refresh_slot(i);
            continue;
        }
        show_cooldown(i);
    }
}

// The one place where veil and seconds are switched. Code that writes a timer must call it,
// because the veil decides whether the slot can be used.
void HotkeyBar::show_cooldown(int slot) {
    if (slot < 0 || slot >= int(_overlays.size())) return;
    const double left = _cd_timers[size_t(slot)];
    const bool on = left > 0;
    _overlays[size_t(slot)]->set_visible(on);
    _labels[size_t(slot)]->set_visible(on);
    if (on) _labels[size_t(slot)]->set_text(fmt::sprintf("%.1f", left));
}

void HotkeyBar::_on_scale_changed(double scale) {
    // Changes under a thousandth are ignored. Otherwise the new setting is stored even if the
    // fitted scale, and so the bar, stays the same.
    if (!std::isfinite(scale) || std::abs(scale - _scale) < 0.001) return;
    _scale = scale;
    rebuild_if_refitted();
}

void HotkeyBar::rebuild_if_refitted() {
    const double shown = fitted_scale(_scale, engine::viewport().size().y);
    if (std::abs(shown - _shown) < 0.001) return;
    _shown = shown;
    const std::vector<double> timers = _cd_timers;
    // Removes every child, so an open slot menu or chooser goes with the old slots.
    while (!children().empty())
        remove_child(children().back().get());
    build();
    _cd_timers = timers;
    // New veils and labels start hidden; without this, a slot still counting could be used after a
    // rebuild.
    for (int i = 0; i < NUM_SLOTS; ++i)
        show_cooldown(i);
    // Outside the tree there is nothing to defer to; the next enter_tree() asks for the refresh
    // instead.
    if (tree()) tree()->call_deferred(*this, [this] { _refresh_all(); });
}

// --- for the interface and its tests ---

engine::Panel* HotkeyBar::slot_panel(int idx) const {
    return idx >= 0 && idx < int(_slots.size()) ? _slots[size_t(idx)] : nullptr;
}

engine::Label* HotkeyBar::slot_label(int idx, const std::string& name) const {
    engine::Panel* p = slot_panel(idx);
    return p ? p->find_child_as<engine::Label>(name) : nullptr;
}

bool HotkeyBar::overlay_shown(int slot) const {
    return slot >= 0 && slot < int(_overlays.size()) && _overlays[size_t(slot)]->visible();
}

std::string HotkeyBar::cooldown_text(int slot) const {
    return slot >= 0 && slot < int(_labels.size()) && _labels[size_t(slot)]->visible()
               ? _labels[size_t(slot)]->text()
               : "";
}

} // namespace vandor
