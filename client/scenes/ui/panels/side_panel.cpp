// The side panel's frame: the scroll area, the sections with collapsing and drag reordering, the
// map section and the health, mana and shield bars.
#include "client/scenes/ui/panels/side_panel.hpp"

#include "client/scenes/kit/compact_button.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/style_box.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

using engine::Color;
using engine::Vec2;

namespace {

constexpr const char* ARROW_DOWN = "res://assets/UI/icons/icon_arrow_down.png";
constexpr const char* ARROW_RIGHT = "res://assets/UI/icons/icon_arrow_right.png";

engine::Label* small_label(engine::Node& parent, const std::string& text, int size) {
    auto* l = parent.add<engine::Label>(text);
    l->add_theme_font_size_override("font_size", size);
    return l;
}

} // namespace

// The parameter is moved from, so the node name has to be set from the title member.
PanelSection::PanelSection(std::string t)
    : title(std::move(t)) {
    set_name(title);
    set_separation(2);
    set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
}

// With processing off the engine doesn't call process, so buff countdowns stand still until
// set_process(true).
SidePanel::SidePanel()
    : PanelContainer("SidePanel") {
    set_process(false);
}

// Compares the whole title, accents included: "Inventário" is found, "Inventario" gives null.
PanelSection* SidePanel::section(std::string_view title) const {
    for (PanelSection* s : _sections)
        if (s->title == title) return s;
    return nullptr;
}

void SidePanel::enter_tree() {
    PanelContainer::enter_tree();
    // Sections are built on the first entry only; a panel that leaves the tree and comes back
    // keeps its sections, their order and their collapsed state. Building must precede
    // connect_signals, since handlers such as _on_health_changed use their labels and bars without
    // a null check.
    if (!_built) {
        _built = true;
        _scroll = add<engine::ScrollContainer>();
        _scroll->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
        _scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
        _scroll->set_focus_mode(engine::FocusMode::None);
        _sections_box = _scroll->add<engine::VBoxContainer>();
        _sections_box->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        build_map_section(add_section("Mapa"));
        build_vitals_section(add_section("HP / Mana"));
        build_equipment_section(add_section("Inventário"));
        // The second argument asks for the header row. Without it header_row isn't set by
        // add_section, and the next line dereferences it.
        PanelSection* battle = add_section("Batalha", true);
        build_attack_mode_buttons(*battle->header_row);
        build_battle_section(battle);
    }
    connect_signals();
    // The world adds the local player after the interface layer.
    if (tree()) tree()->call_deferred(*this, [this] { _refresh_equipment(); });
}

// Must name the same signals as connect_signals. That function runs on every entry, so a signal
// forgotten here would be connected again when the panel returns, and its handler could run while
// the panel is outside the tree.
void SidePanel::exit_tree() {
    Events& ev = events();
    ev.player_health_changed.disconnect(*this);
    ev.player_mana_changed.disconnect(*this);
    ev.shield_value_changed.disconnect(*this);
    ev.player_target_changed.disconnect(*this);
    ev.pvp_target_changed.disconnect(*this);
    ev.attack_mode_changed.disconnect(*this);
    ev.touch_ui_scale_changed.disconnect(*this);
    ev.inventory_updated.disconnect(*this);
    ev.inventory_weight_changed.disconnect(*this);
    ev.keybinds_changed.disconnect(*this);
    ev.buff_applied.disconnect(*this);
    ev.buff_expired_remote.disconnect(*this);
    ev.status_timers_update.disconnect(*this);
    PanelContainer::exit_tree();
}

// Each handler is tied to this panel, which is what lets exit_tree disconnect it by passing the
// panel alone. A signal added here needs its counterpart there.
void SidePanel::connect_signals() {
    Events& ev = events();
    ev.player_health_changed.connect(*this, [this](int hp, int max) { _on_health_changed(hp, max); });
    ev.player_mana_changed.connect(*this, [this](int mp, int max) { _on_mana_changed(mp, max); });
    ev.shield_value_changed.connect(*this, [this](double c, double m) { _on_shield_changed(c, m); });
    ev.player_target_changed.connect(*this, [this](engine::Node* n) { _on_target_changed(n); });
    ev.pvp_target_changed.connect(*this, [this](engine::Node* n) { _on_pvp_target_changed(n); });
    ev.attack_mode_changed.connect(*this, [this](int mode) {
        // The mode is stored before the buttons are refreshed, because the refresh takes no
        // argument.
        _attack_mode = mode;
        _update_attack_mode_buttons();
    });
    ev.touch_ui_scale_changed.connect(*this, [this](double s) { _apply_attack_mode_btn_size(s); });
    ev.inventory_updated.connect(*this, [this] { _refresh_equipment(); });
    ev.inventory_weight_changed.connect(*this, [this](int c, int m) { _update_capacity(c, m); });
    ev.keybinds_changed.connect(*this, [this] { _update_bag_key_label(); });
    ev.buff_applied.connect(*this,
                            [this](int target, const std::string& type, double value, double duration) {
                                _on_buff_applied(target, type, value, duration);
                            });
    ev.buff_expired_remote.connect(
        *this, [this](int target, const std::string& type) { _on_buff_expired(target, type); });
    ev.status_timers_update.connect(
        *this, [this](int64_t pz, int64_t white, int64_t red) { _on_status_timers(pz, white, red); });
}

// The header is made without a parent because its place depends on header_extras: directly in the
// section, or in a row that has room for more buttons. add_child takes over ownership, and
// s->header keeps a plain pointer to it. The content box is added after the header and so lies
// beneath it.
PanelSection* SidePanel::add_section(const std::string& title, bool header_extras) {
    auto* s = _sections_box->add<PanelSection>(title);
    auto header = std::make_unique<engine::Button>(title);
    header->set_alignment(engine::HAlign::Left);
    header->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    header->add_theme_font_size_override("font_size", 11);
    header->set_custom_minimum_size({ 0, 18 });
    header->set_focus_mode(engine::FocusMode::None);
    // Its title may be cut, so that the extras beside it (the attack modes at a large touch
    // scale) never widen the panel; narrow margins keep "Batalha" whole beside them at scale 1.
    header->set_clip_text(true);
    tighten_button(*header, 4, 1);
    header->set_icon(engine::load_texture(ARROW_DOWN));
    header->add_theme_constant_override("icon_max_width", 10);
    // Raw input is used instead of the pressed signal, because one gesture on the header may turn
    // out to be a click or a drag. The captured section is an ancestor of the header.
    header->gui_input_event.connect(*this, [this, s](engine::InputEvent& e) { _on_header_input(s, e); });
    if (!header_extras) {
        s->header = static_cast<engine::Button*>(s->add_child(std::move(header)));
    } else {
        s->header_row = s->add<engine::HBoxContainer>();
        s->header_row->set_name("HeaderRow");
        s->header_row->set_separation(2);
        s->header = static_cast<engine::Button*>(s->header_row->add_child(std::move(header)));
    }
    s->content = s->add<engine::VBoxContainer>();
    s->content->set_name("Content");
    s->content->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    // Appending here keeps _sections in the same order as the children of _sections_box, which
    // _finish_drag relies on.
    _sections.push_back(s);
    return s;
}

// Only the content is hidden. The header stays, along with any buttons in its row, so the section
// can still be opened, dragged and used for its extras.
void SidePanel::_toggle_section(PanelSection* s) {
    s->collapsed = !s->collapsed;
    s->content->set_visible(!s->collapsed);
    s->header->set_icon(engine::load_texture(s->collapsed ? ARROW_RIGHT : ARROW_DOWN));
}

// Tells a click from a drag. A press notes the section and the height; motion beyond
// DRAG_THRESHOLD turns the gesture into a drag; a release then either drops the section or, if no
// drag began, toggles it. Mouse and touch share this path.
void SidePanel::_on_header_input(PanelSection* s, engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    const bool press = e.is_mouse_press(engine::MouseButton::Left) || (e.type == T::Touch && e.pressed);
    const bool release = e.is_mouse_release(engine::MouseButton::Left) || (e.type == T::Touch && !e.pressed);
    const bool motion = e.type == T::MouseMotion || e.type == T::TouchDrag;
    if (!press && !release && !motion) return;
    // The event position is relative to the header. In screen coordinates the travelled distance
    // stays right even if the header itself moves during the gesture.
    const float screen_y = s->header->screen_transform().xform(e.position).y;
    if (press) {
        _pressed_section = s;
        _press_y = screen_y;
        _dragging = false;
        _dragged_section.reset();
        return;
    }
    if (motion) {
        if (_pressed_section.get() != s) return;
        // Once begun, a drag stays one: moving back to the starting point doesn't turn the release
        // into a click. The distance must exceed the threshold, not just reach it.
        if (!_dragging && std::abs(screen_y - _press_y) > DRAG_THRESHOLD) {
            _dragging = true;
            _dragged_section = s;
        }
        if (_dragging) s->set_modulate({ 1, 1, 1, 0.55f });
        return;
    }
    if (_pressed_section.get() == s) {
        if (_dragging && _dragged_section.get() == s)
            _finish_drag(screen_y);
        else if (!_dragging)
            _toggle_section(s);
    }
    // Any release ends the gesture, even one on a section that wasn't pressed, so no stale state
    // reaches the next press.
    _pressed_section.reset();
    _dragging = false;
    _dragged_section.reset();
}

// Finds the place by midpoints: the first section whose middle lies below y gives the index. With
// three sections 100 high starting at 0, dropping the third at 120 passes the middle at 50, stops
// at 150 and gives index 1.
void SidePanel::_finish_drag(float y) {
    PanelSection* dragged = _dragged_section.get();
    if (!dragged) return;
    // Takes back the fading that _on_header_input applied during the drag.
    dragged->set_modulate(Color::white());
    // If y is below every midpoint, the loop finds nothing and the last place stands. The empty
    // check keeps size() - 1 from wrapping around.
    size_t target = _sections.empty() ? 0 : _sections.size() - 1;
    for (size_t i = 0; i < _sections.size(); ++i) {
        const engine::Rect2 r = _sections[i]->global_rect();
        if (y < r.position.y + r.size.y * 0.5f) {
            target = i;
            break;
        }
    }
    // An index into _sections serves as a child index here, so _sections_box should hold nothing
    // but sections. The list is then read back from the children, so that the next drag and
    // section() see the new order.
    _sections_box->move_child(dragged, target);
    _sections.clear();
    for (const auto& c : _sections_box->children())
        if (auto* s = dynamic_cast<PanelSection*>(c.get())) _sections.push_back(s);
}

void SidePanel::build_map_section(PanelSection* s) {
    _minimap = s->content->add<MiniMap>();
    _minimap->set_custom_minimum_size({ 0, 120 });
    _minimap->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _expand_map_btn = s->content->add<engine::Button>("Expandir Mapa (M)");
    _expand_map_btn->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    _expand_map_btn->set_custom_minimum_size({ 0, 20 });
    _expand_map_btn->add_theme_font_size_override("font_size", 10);
    _expand_map_btn->add_theme_color_override("font_color", { 0.85f, 0.85f, 0.95f });
    _expand_map_btn->add_theme_color_override("font_hover_color", { 0.85f, 0.85f, 0.95f });
    _expand_map_btn->set_focus_mode(engine::FocusMode::None);
    auto face = [](Color fill) {
        return engine::make_flat_style(fill, 3, 1, { 0.4f, 0.4f, 0.55f, 0.7f }, 2);
    };
    _expand_map_btn->add_theme_stylebox_override("normal", face({ 0.15f, 0.15f, 0.22f, 0.9f }));
    _expand_map_btn->add_theme_stylebox_override("hover", face({ 0.25f, 0.25f, 0.35f, 0.95f }));
    // The button only announces the wish on the event bus; the panel keeps no record of whether
    // the large map is open.
    _expand_map_btn->pressed.connect(*this, [] { events().toggle_world_map.emit(); });
}

// Children are stacked in the order of these calls, so each label must be made just before its
// bar. The 100/100 figures are placeholders until the first health and mana signals. The shield
// pair starts hidden and is shown by _on_shield_changed.
void SidePanel::build_vitals_section(PanelSection* s) {
    auto* box = s->content->add<engine::VBoxContainer>();
    box->set_separation(2);
    box->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto bar = [&](Color fill, bool text) {
        auto* b = box->add<engine::ProgressBar>();
        b->set_custom_minimum_size({ 0, 14 });
        b->set_max(100);
        b->set_value(100);
        b->set_show_percentage(text);
        b->add_theme_font_size_override("font_size", 9);
        // A radius of 7 is half the minimum height of 14, which rounds the ends of the bar fully.
        apply_bar_style(b, fill, 7);
        return b;
    };
    _hp_label = small_label(*box, "HP: 100/100", 11);
    _hp_bar = bar({ 0.75f, 0.1f, 0.1f }, true);
    _mp_label = small_label(*box, "MP: 100/100", 11);
    _mp_bar = bar({ 0.1f, 0.2f, 0.85f }, true);
    _shield_label = small_label(*box, "", 11);
    _shield_label->add_theme_color_override("font_color", { 0.4f, 0.75f, 1.0f });
    _shield_label->hide();
    _shield_bar = bar({ 0.3f, 0.65f, 1.0f }, false);
    _shield_bar->hide();
}

// Makes new style objects on each call, so changing the look of one bar doesn't affect the others.
void SidePanel::apply_bar_style(engine::ProgressBar* bar, Color fill, float radius) {
    auto f = engine::make_flat_style(fill, radius, 0, Color::transparent(), 0);
    f->set_content_margins(2, 1, 2, 1);
    auto bg = engine::make_flat_style({ 0.1f, 0.1f, 0.1f, 0.6f }, radius, 0, Color::transparent(), 0);
    bar->add_theme_stylebox_override("fill", f);
    bar->add_theme_stylebox_override("background", bg);
}

void SidePanel::_on_health_changed(int hp, int max_hp) {
    _hp_label->set_text(fmt::sprintf("HP: %d/%d", hp, max_hp));
    // The maximum is set first so that the new value never meets the old range: going from 100/100
    // to 150/150, 150 would otherwise arrive while the maximum is still 100. Mana and shield keep
    // the same order.
    _hp_bar->set_max(max_hp);
    _hp_bar->set_value(hp);
}

void SidePanel::_on_mana_changed(int mp, int max_mp) {
    _mp_label->set_text(fmt::sprintf("MP: %d/%d", mp, max_mp));
    _mp_bar->set_max(max_mp);
    _mp_bar->set_value(mp);
}

// The label and the bar are shown and hidden together. A current value or a maximum of zero or
// less hides both, so the bar is never given an empty range.
void SidePanel::_on_shield_changed(double current, double max_value) {
    // NaN compares false everywhere: it counts as no shield.
    if (!(current > 0) || !(max_value > 0)) {
        _shield_label->hide();
        _shield_bar->hide();
        return;
    }
    // Converting a double beyond the range of int is undefined, so values are capped at 2e9, just
    // under the int limit of 2147483647. The fraction is cut off, not rounded: 37.9 reads 37. The
    // bar itself gets the uncapped values.
    auto whole = [](double v) { return int(std::min(v, 2e9)); };
    _shield_label->set_text(fmt::sprintf("Escudo: %d/%d", whole(current), whole(max_value)));
    _shield_label->show();
    _shield_bar->set_max(max_value);
    _shield_bar->set_value(current);
    _shield_bar->show();
}

// The countdown is the only work done per frame; the bars change by signal alone.
void SidePanel::process(double delta) { count_buffs_down(delta); }

} // namespace vandor
