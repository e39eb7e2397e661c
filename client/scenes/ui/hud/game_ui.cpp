/*
 * Builds the interface layer's nodes once, in the constructor, and from then on reacts to signals,
 * frames and key presses. build_hud creates the children first and connects to the event bus last,
 * so a handler finds the pointers it uses already set. Bus signals lead to the window openers and
 * to small HUD updates, process refreshes frame rate and ping, and unhandled_input passes fresh
 * key presses to handle_key. Windows that Escape may close sit in _open_overlays with the newest
 * at the back, while the world map is tracked apart in _world_map and closes before them.
 */
#include "client/scenes/ui/hud/game_ui.hpp"

#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/death_screen.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/ui/hud/kill_feed.hpp"
#include "client/scenes/ui/hud/mobile_controls.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/ui/panels/party_invite_panel.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/ui/windows/char_select_overlay.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/touch_screen.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/style_box.hpp"

#include <SDL2/SDL_keycode.h>
#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Side;

namespace {

constexpr Color PING_GOOD { 0.4f, 1.0f, 0.4f };
constexpr Color PING_FAIR { 1.0f, 0.85f, 0.2f };
constexpr Color PING_BAD { 1.0f, 0.35f, 0.35f };
constexpr Color PING_NONE { 0.9f, 0.9f, 0.9f };
constexpr float STATS_MIN_WIDTH = 132;

// The five top buttons: node name, icon, tooltip and the binding it names.
struct TopButton {
    const char* name;
    const char* icon;
    // A printf format; its one %s takes the name of the key bound to the action.
    const char* tooltip;
    const char* action;
};
// build_top_bar looks the buttons up by these node names to connect them, so a name changed here
// must change there too.
constexpr std::array<TopButton, 5> TOP_BUTTONS { {
    { "BookButton", "res://assets/UI/icons/icon_skill_magic.png", "Magias da Classe (%s)", "spells" },
    { "GearButton", "res://assets/UI/icons/icon_settings_gear.png", "Configurações (%s)", "settings" },
    { "CharButton", "res://assets/UI/icons/slot_head.png", "Trocar Personagem (%s)", "char_swap" },
    { "BagButton", "res://assets/UI/icons/icon_bag.png", "Mochila (%s)", "bag" },
    { "AttrsButton", "res://assets/UI/icons/icon_skill_combat.png", "Atributos (%s)", "attrs" },
} };

int master_volume() { return rec::i(settings().audio, "master_volume", 80); }

} // namespace

GameUI::GameUI()
    : CanvasLayer("GameUI") {
    set_layer(LAYER);
    build_hud();
}

// The nodes that the layer's own scene holds, built in code, then the children it adds.
void GameUI::build_hud() {
    // Read before the children are built, because the end of this method uses it to decide on the
    // touch chat bar and on hiding the chat tabs.
    _touch = engine::touch_screen::available();
    // The touch controls come first; they build their controls only on a touch screen.
    _mobile_controls = add<MobileControls>();
    // The right edge of the screen belongs to the side panel with the minimap.
    _side_panel = add<SidePanel>();
    // With both side anchors at 1 the panel hangs on the right screen edge, and the left offset of
    // -WIDTH gives it its width. Top 0 and bottom 1 stretch it over the full height.
    _side_panel->set_anchor(Side::Left, 1);
    _side_panel->set_anchor(Side::Right, 1);
    _side_panel->set_anchor(Side::Top, 0);
    _side_panel->set_anchor(Side::Bottom, 1);
    _side_panel->set_offset(Side::Left, -SidePanel::WIDTH);
    _side_panel->set_offset(Side::Right, 0);
    _side_panel->set_offset(Side::Top, 0);
    _side_panel->set_offset(Side::Bottom, 0);
    _hotkey_bar = add<HotkeyBar>();

    _stats_overlay = add<engine::VBoxContainer>();
    _stats_overlay->set_name("StatsOverlay");
    _stats_overlay->set_mouse_filter(engine::MouseFilter::Ignore);
    // Only the vertical offsets are fixed here; _apply_hotbar_layout sets the left and right ones,
    // since they depend on the hotkey bar's width.
    _stats_overlay->set_offset(Side::Top, 4);
    _stats_overlay->set_offset(Side::Bottom, 40);
    _fps_label = _stats_overlay->add<engine::Label>("FPS: 0");
    _fps_label->set_name("FpsLabel");
    _latency_label = _stats_overlay->add<engine::Label>("Ping: -- ms");
    _latency_label->set_name("LatencyLabel");
    for (engine::Label* l : { _fps_label, _latency_label }) {
        l->add_theme_font_size_override("font_size", 12);
        l->add_theme_color_override("font_outline_color", Color { 0, 0, 0, 0.9f });
        l->add_theme_constant_override("outline_size", 2);
    }

    // The battle log stands over the chat area: the log lines of the scene's own rich text,
    // left to the chat tabs, which show the same lines. Kept for its link clicks.
    _battle_log = add<engine::RichTextLabel>();
    _battle_log->set_name("BattleLog");
    _battle_log->hide();

    _map_name_label = add<engine::Label>();
    _map_name_label->set_name("MapNameLabel");
    _map_name_label->set_anchors_and_offsets_preset(engine::LayoutPreset::CenterTop, 0);
    // The offsets of -200 and 200 around the centre anchor make a strip 400 wide, within which the
    // text is centred.
    _map_name_label->set_offset(Side::Left, -200);
    _map_name_label->set_offset(Side::Right, 200);
    _map_name_label->set_offset(Side::Top, 48);
    _map_name_label->set_offset(Side::Bottom, 80);
    _map_name_label->set_horizontal_alignment(engine::HAlign::Center);
    _map_name_label->add_theme_font_size_override("font_size", 22);
    _map_name_label->add_theme_color_override("font_color", Color { 1.0f, 0.9f, 0.6f });
    _map_name_label->add_theme_color_override("font_outline_color", Color { 0, 0, 0, 0.9f });
    _map_name_label->add_theme_constant_override("outline_size", 3);
    _map_name_label->set_mouse_filter(engine::MouseFilter::Ignore);
    // Transparent rather than hidden: _on_map_name shows the label by raising its alpha and never
    // calls show.
    _map_name_label->set_modulate(Color { 1, 1, 1, 0 });

    // Made before the chat tabs because attach_chat_bar needs the finished bar.
    _chat_bar = add<engine::HBoxContainer>();
    _chat_bar->set_name("ChatBar");
    _chat_prompt = _chat_bar->add<engine::Label>();
    _chat_prompt->set_name("Prompt");
    _chat_prompt->hide();
    _chat_input = _chat_bar->add<engine::LineEdit>();
    _chat_input->set_name("Input");
    _chat_input->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);

    build_top_bar();

    _chat_tabs = add<ChatTabs>();
    _chat_tabs->attach_chat_bar(_chat_bar);
    // Must follow the battle log, the statistics and the chat tabs: the layout skips a pointer
    // that is still null, and that node would keep its old left edge.
    _apply_hotbar_layout(rec::f(settings().ui, "hotbar_scale", 1.0));

    _kill_feed = add<KillFeed>();
    _party_panel = add<PartyPanel>();
    _party_invite_panel = add<PartyInvitePanel>();
    auto inspector = std::make_unique<PileInspector>();
    // Put in the group before it is added, so it is already a member when it joins the layer.
    // add_child takes the ownership and the raw pointer is kept only for access.
    inspector->add_to_group("pile_inspector");
    _pile_inspector = static_cast<PileInspector*>(add_child(std::move(inspector)));
    if (_touch) {
        build_mobile_chat_bar();
        // On a touch screen the chat shows only while it is open.
        _chat_tabs->hide();
    }
    // Last, so that it lies over the rest of the interface.
    _death_screen = add<DeathScreen>();
    connect_events();
    connect_attrs();
    connect_chat();
}

void GameUI::build_top_bar() {
    _top_bar = add<engine::HBoxContainer>();
    _top_bar->set_name("TopButtonBar");
    _top_bar->set_separation(4);
    // Both side anchors sit on the right screen edge; the offsets that give the bar its width come
    // from _apply_top_button_scale at the end of this method.
    _top_bar->set_anchor(Side::Left, 1);
    _top_bar->set_anchor(Side::Right, 1);
    _mute_btn = _top_bar->add<engine::Button>();
    _mute_btn->set_name("MuteButton");
    // Without focus, a click on the button leaves the keyboard where it was, so later keys do not
    // go to the button.
    _mute_btn->set_focus_mode(engine::FocusMode::None);
    _mute_btn->add_theme_font_size_override("font_size", 11);
    const auto mute_style =
        engine::make_flat_style({ 0.08f, 0.08f, 0.14f, 0.85f }, 6, 1, { 0.5f, 0.4f, 0.12f, 0.5f }, 0);
    // One style for every state, so the button's box does not change under the pointer; only its
    // text and colour tell the mute state.
    for (const char* state : { "normal", "hover", "pressed", "focus", "disabled" })
        _mute_btn->add_theme_stylebox_override(state, mute_style);
    _mute_btn->pressed.connect(*this, [this] { _toggle_mute(); });
    refresh_mute_look();

    for (const TopButton& b : TOP_BUTTONS) {
        auto* btn = _top_bar->add<engine::Button>();
        btn->set_name(b.name);
        btn->set_focus_mode(engine::FocusMode::None);
        btn->set_icon(engine::load_texture(b.icon));
        btn->set_expand_icon(true);
    }
    // The handler type is generic because each lambda has its own type, with or without a captured
    // this.
    auto press = [this](const char* name, auto fn) {
        _top_bar->find_child_as<engine::Button>(name)->pressed.connect(*this, fn);
    };
    press("BookButton", [this] { _open_spell_book(); });
    press("GearButton", [this] { _open_settings(); });
    press("CharButton", [this] { _open_char_select(); });
    // The bag goes over the event bus and comes back through the bag_toggled handler in
    // connect_events, whereas the other buttons call their openers directly.
    press("BagButton", [] { events().bag_toggled.emit(true); });
    press("AttrsButton", [this] { _open_attrs(); });
    // Tooltips and sizes are applied last, as both work on the buttons already in the bar.
    _refresh_top_button_tooltips();
    _apply_top_button_scale(rec::f(settings().ui, "touch_ui_scale", 1.0));
}

// The layer lives as long as its world, and every connection ends with it.
void GameUI::connect_events() {
    Events& ev = events();
    ev.shop_opened.connect(*this,
                           [this](const Record& cfg, const std::string& type) { _open_shop(cfg, type); });
    ev.market_opened.connect(*this, [this](const Record& cfg) { _open_market(cfg); });
    ev.transport_opened.connect(*this, [this](const Record& cfg) { _open_transport(cfg); });
    ev.bank_opened.connect(*this, [this](const Record& cfg) { _open_bank(cfg); });
    ev.quest_offered.connect(
        *this, [this](const Record& quests, const std::string& name) { _open_quest_dialog(quests, name); });
    ev.bag_toggled.connect(*this, [this](bool open) { _toggle_inventory(open); });
    ev.map_name_changed.connect(*this, [this](const std::string& name) { _on_map_name(name); });
    ev.death_screen_show.connect(*this, [this] { _show_death(); });
    ev.death_screen_hide.connect(*this, [this] { _hide_death(); });
    ev.toggle_world_map.connect(*this, [this] { _toggle_world_map(); });
    // The signal brings the new scale along, while a change of screen size has to read the stored
    // scale again.
    ev.hotbar_scale_changed.connect(*this, [this](double s) { _apply_hotbar_layout(s); });
    // The hotkey bar shrinks to fit a shorter screen (a larger interface scale); the chat follows.
    engine::viewport().size_changed.connect(
        *this, [this] { _apply_hotbar_layout(rec::f(settings().ui, "hotbar_scale", 1.0)); });
    ev.keybinds_changed.connect(*this, [this] { _refresh_top_button_tooltips(); });
    ev.touch_ui_scale_changed.connect(*this, [this](double s) { _apply_top_button_scale(s); });
    ev.pvp_kill_feed.connect(*this,
                             [this](const std::string& k, const std::string& v) { _on_pvp_kill_feed(k, v); });
    ev.chat_whisper_target_set.connect(*this, [this](const std::string& name) { on_name_clicked(name); });
    ev.chat_whisper_received.connect(*this, [this](const std::string& from) {
        _add_whisper_target(from);
        // The sender joins the targets in any case; the prompt is rebuilt only while the input is
        // open on the whisper channel.
        if (_chat_open && chat_channel() == std::string("whisper")) refresh_prompt();
    });
}

// --- statistics ---

void GameUI::process(double) {
    engine::SceneTree* t = tree();
    if (t) {
        ++_fps_frames;
        // Counts real time instead of the delta passed in, so the rate does not depend on how game
        // time runs.
        _fps_window += t->last_real_delta();
        if (_fps_window >= 1.0) {
            // Divides by the time really elapsed, since the window seldom ends on exactly one
            // second: 60 frames in 1.02 s give 58.8, shown as 59.
            _fps = int(std::lround(_fps_frames / _fps_window));
            _fps_frames = 0;
            _fps_window = 0;
        }
    }
    // Runs each frame, so the ping follows at once while the FPS figure changes about once a
    // second.
    refresh_stats();
}

void GameUI::refresh_stats() {
    _fps_label->set_text(fmt::sprintf("FPS: %d", _fps));
    NetworkManager& n = net();
    if (n.is_connected_to_server()) {
        const int ms = n.latency_ms();
        _latency_label->set_text(fmt::sprintf("Ping: %d ms", ms));
        // The limits belong to the worse class: 79 ms is good, 80 and 149 are fair, 150 is bad.
        _latency_label->add_theme_color_override("font_color", ms < 80    ? PING_GOOD
                                                               : ms < 150 ? PING_FAIR
                                                                          : PING_BAD);
    } else {
        _latency_label->set_text("Ping: -- ms");
        _latency_label->add_theme_color_override("font_color", PING_NONE);
    }
}

// --- layout ---

void GameUI::_apply_hotbar_layout(double scale) {
    // The chat and the statistics begin CHAT_GAP to the right of the hotkey bar; a bar 64 wide
    // puts them at 68.
    const float left = float(HotkeyBar::panel_width_on_screen(scale) + CHAT_GAP);
    if (_battle_log) _battle_log->set_offset(Side::Left, left);
    if (_chat_tabs) _chat_tabs->set_offset(Side::Left, left);
    if (_stats_overlay) {
        // Measured before either offset moves, so that the block is shifted and not stretched.
        // Standing at 68 to 200 it is 132 wide, and a new left edge of 80 moves its right edge to
        // 212.
        const float width = std::max(STATS_MIN_WIDTH, _stats_overlay->offset(Side::Right) -
                                                          _stats_overlay->offset(Side::Left));
        _stats_overlay->set_offset(Side::Left, left);
        _stats_overlay->set_offset(Side::Right, left + width);
    }
}

void GameUI::_apply_top_button_scale(double scale) {
    if (!_top_bar) return;
    // A NaN or infinite scale counts as 1, and this check must come before the clamp because clamp
    // does not catch NaN.
    const double s = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.8, 2.0);
    const float b = float(std::lround(TOP_BTN_BASE_SIZE * s));
    const float m = float(std::lround(TOP_MUTE_BASE_W * s));
    const int sep = _top_bar->separation() > 0 ? _top_bar->separation() : 4;
    // The width is summed from the children, so a button added to the bar is counted by itself. At
    // scale 1 the mute button's 60, five buttons of 36 and five gaps of 4 make 260.
    float total = 0;
    int controls = 0;
    for (auto& child : _top_bar->children()) {
        auto* c = dynamic_cast<engine::Control*>(child.get());
        if (!c) continue;
        c->set_h_size_flags(engine::SizeFlags::FILL);
        c->set_v_size_flags(engine::SizeFlags::FILL);
        // The mute button carries text and gets its own width; the icon buttons are square.
        const engine::Vec2 size = c == _mute_btn ? engine::Vec2 { m, b } : engine::Vec2 { b, b };
        c->set_custom_minimum_size(size);
        total += size.x;
        ++controls;
    }
    if (controls > 1) total += float(sep * (controls - 1));
    // The right edge stays fixed and the bar grows to the left: a total of 260 gives a left offset
    // of -184 - 260 = -444.
    _top_bar->set_offset(Side::Right, TOP_BAR_RIGHT_EDGE);
    _top_bar->set_offset(Side::Left, TOP_BAR_RIGHT_EDGE - total);
    _top_bar->set_offset(Side::Top, 2);
    _top_bar->set_offset(Side::Bottom, 2 + b);
}

// Runs at build and on each keybinds_changed, so a tooltip names the key that is bound now.
void GameUI::_refresh_top_button_tooltips() {
    if (!_top_bar) return;
    for (const TopButton& b : TOP_BUTTONS)
        if (auto* btn = _top_bar->find_child_as<engine::Button>(b.name))
            btn->set_tooltip_text(fmt::sprintf(b.tooltip, engine::keys::name(settings().key(b.action))));
}

// --- mute ---

void GameUI::_toggle_mute() {
    const int volume = master_volume();
    if (volume > 0) {
        // Remembered so that the next press can return to it: muting at 35 stores 35, and unmuting
        // sets 35 again.
        _pre_mute_volume = volume;
        settings().set_volume("master_volume", 0);
    } else {
        // If the volume was already 0 before any mute here, the member still has its initial 80
        // and the sound comes back at that level.
        settings().set_volume("master_volume", _pre_mute_volume > 0 ? _pre_mute_volume : 80);
    }
    refresh_mute_look();
}

void GameUI::refresh_mute_look() {
    // There is no separate mute flag; a master volume of 0 is what counts as muted.
    const bool muted = master_volume() <= 0;
    _mute_btn->set_text(muted ? "Som OFF" : "Som ON");
    _mute_btn->set_tooltip_text(muted ? "Ativar áudio" : "Silenciar áudio");
    const Color c = muted ? Color { 0.85f, 0.45f, 0.3f } : Color { 0.4f, 0.85f, 0.55f };
    for (const char* key : { "font_color", "font_hover_color", "font_pressed_color", "font_focus_color" })
        _mute_btn->add_theme_color_override(key, c);
}

// --- map name, death screen, kill feed ---

void GameUI::_on_map_name(const std::string& name) {
    _map_name_label->set_text(name);
    // Full opacity is set first because the tween reads its starting value from the label and runs
    // from there down to 0 over MAP_NAME_FADE.
    _map_name_label->set_modulate(Color { 1, 1, 1, 1 });
    // The setter and getter capture the label, which also owns the tween, and not the layer.
    engine::Label* label = _map_name_label;
    label->create_tween().tween_property<float>([label] { return label->modulate().a; },
                                                [label](const float& a) {
                                                    label->set_modulate(Color { 1, 1, 1, a });
                                                },
                                                0.0f, MAP_NAME_FADE);
}

MiniMap* GameUI::minimap() const { return _side_panel ? _side_panel->minimap() : nullptr; }

ExpandedMap* GameUI::world_map() const { return _world_map.get(); }

void GameUI::_toggle_world_map() {
    if (ExpandedMap* open = _world_map.get()) {
        open->queue_free();
        // queue_free leaves the node alive for a while, so the reference is cleared at once;
        // otherwise the next toggle would find the closing map and not open a new one.
        _world_map.reset();
        return;
    }
    // A square of 0.9 times the screen's shorter side, centred; it keeps that size while open.
    auto* map = add<ExpandedMap>();
    const engine::Vec2 vs = engine::viewport().size();
    // On a 1366 × 768 screen the side is 691 (0.9 × 768 = 691.2), placed at x 337 and y 38.
    // Flooring keeps the map on whole pixels.
    const float side = std::floor(0.9f * std::min(vs.x, vs.y));
    map->set_rect({ std::floor((vs.x - side) * 0.5f), std::floor((vs.y - side) * 0.5f), side, side });
    _world_map = map;
}

void GameUI::_show_death() { _death_screen->show(); }

void GameUI::_hide_death() { _death_screen->hide(); }

void GameUI::_on_pvp_kill_feed(const std::string& killer, const std::string& victim) {
    _kill_feed->push(killer, victim);
}

// --- keys ---

void GameUI::unhandled_input(engine::InputEvent& event) {
    // Releases and auto-repeats are dropped, so a held key toggles a window once and does not make
    // it flicker.
    if (event.type != engine::InputEvent::Type::Key || !event.pressed || event.echo) return;
    // The event is marked only when a key was acted on; any other stays free for the nodes that
    // get input after this layer.
    if (handle_key(event)) event.handled = true;
}

bool GameUI::handle_key(const engine::InputEvent& event) {
    const int32_t k = event.keycode;
    if (k == SDLK_ESCAPE) {
        // The map is not in _open_overlays, so it is asked for first, and one Escape closes either
        // the map or one overlay.
        if (_world_map.get()) {
            _toggle_world_map();
            return true;
        }
        return close_newest_overlay();
    }
    // Goes over the bus, so the key and any other sender of the signal end in the same
    // _toggle_world_map. While the chat is open M is left to the typed text.
    if (k == SDLK_m && !_chat_open) {
        events().toggle_world_map.emit();
        return true;
    }
    // Tested without regard to _chat_open, unlike the keys around it.
    if (k == SDLK_l && event.ctrl()) {
        events().logout_requested.emit();
        return true;
    }
    // The main Enter only; SDL gives the keypad's Enter a keycode of its own.
    if (k == SDLK_RETURN && !_chat_open) {
        _open_chat();
        return true;
    }
    // Bound keys are plain presses, so Ctrl and Alt combinations are left alone. Keycode 0 is
    // SDL's unknown key and would match any action whose stored key is 0.
    if (_chat_open || event.ctrl() || event.alt() || k == 0) return false;
    // A key bound to two of these acts for the first.
    const std::array<std::pair<const char*, void (GameUI::*)()>, 4> bound { {
        { "attrs", &GameUI::_open_attrs },
        { "char_swap", &GameUI::_open_char_select },
        { "spells", &GameUI::_open_spell_book },
        { "settings", &GameUI::_open_settings },
    } };
    // An action bound to Escape, M or the main Enter is never reached here, as those have been
    // answered above.
    for (const auto& [action, open] : bound)
        if (settings().key(action) == k) {
            (this->*open)();
            return true;
        }
    return false;
}

// --- the overlay stack ---

engine::Node* GameUI::live_child(const std::string& name) const {
    for (const auto& c : children())
        if (c->name() == name && !c->is_queued_for_deletion()) return c.get();
    return nullptr;
}

CharSelectOverlay* GameUI::char_select_overlay() const {
    return dynamic_cast<CharSelectOverlay*>(live_child(CharSelectOverlay::NODE_NAME));
}

std::vector<engine::Node*> GameUI::open_overlays() const {
    // Entries that are gone are skipped but stay in the list; close_newest_overlay is what prunes
    // them.
    std::vector<engine::Node*> out;
    for (const Overlay& o : _open_overlays)
        if (engine::Node* n = o.node.get(); n && !n->is_queued_for_deletion()) out.push_back(n);
    return out;
}

namespace {

// A node queued for freeing still exists, yet counts as closed just like one already freed.
bool gone(const engine::Node* n) { return !n || n->is_queued_for_deletion(); }

} // namespace

bool GameUI::close_newest_overlay() {
    // Pruned first, so the entry at the back is a live window and an Escape is not spent on one
    // that has already closed.
    std::erase_if(_open_overlays, [](const Overlay& o) { return gone(o.node.get()); });
    if (_open_overlays.empty()) return false;
    // Taken off first: what the window does on Escape may open or close others.
    Overlay newest = std::move(_open_overlays.back());
    _open_overlays.pop_back();
    engine::Node* n = newest.node.get();
    if (newest.on_escape)
        newest.on_escape();
    else
        n->queue_free();
    // Asked again through the weak reference, because on_escape may have freed the node and left n
    // dangling. A window that survived goes back on top, even above one that its handler has just
    // opened.
    if (!gone(newest.node.get())) _open_overlays.push_back(std::move(newest));
    return true;
}

void GameUI::push_overlay(engine::Node* overlay, std::function<void()> on_escape) {
    _open_overlays.push_back({ engine::NodeRef<engine::Node>(overlay), std::move(on_escape) });
}

void GameUI::forget_overlay(engine::Node* overlay) {
    // Compares the node itself and not its name, so another window of the same name keeps its
    // entry.
    std::erase_if(_open_overlays, [overlay](const Overlay& o) { return o.node.get() == overlay; });
}

void GameUI::close_child_now(const std::string& name) {
    // The old window leaves before the new one comes, so the new one is found by the name.
    while (engine::Node* old = live_child(name)) {
        // The entry is dropped while the pointer is still valid; after remove_child the old window
        // must not be touched.
        forget_overlay(old);
        remove_child(old);
    }
}

bool GameUI::close_overlay(const std::string& name) {
    engine::Node* open = live_child(name);
    // False tells the caller that nothing was open, so a toggle can go on to open the window.
    if (!open) return false;
    forget_overlay(open);
    // The node lingers until the queue is worked off, but live_child already passes over it, so
    // the same name can be opened again straight away.
    open->queue_free();
    return true;
}

} // namespace vandor
