// The minimap's view: its buttons (follow, zoom, floors), the view parameters, the drawing of the
// image and the marks, the wheel zoom and the click that walks the player.
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/style_box.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

using engine::Color;
using engine::Vec2;
using engine::Vec2i;

namespace {

constexpr int LABEL_FONT_SIZE = 9;
// Yellowish, so that a floor other than the player's own stands out from the grey of the current
// one.
constexpr Color FLOOR_LABEL_OTHER { 1.0f, 1.0f, 0.5f, 0.95f };
constexpr Color FLOOR_LABEL_CURRENT { 0.85f, 0.85f, 0.85f, 0.85f };
constexpr Color ZOOM_LABEL { 1, 1, 0, 0.8f };
constexpr const char* ICONS = "res://assets/UI/icons/";

// Small buttons over the map: a dark, see-through face with room for their 10 px icons.
void compact_look(engine::Button* b) {
    auto face = [](Color bg) {
        auto s = engine::make_flat_style(bg, 2, 1, Color { 0.45f, 0.45f, 0.6f, 0.8f }, 1);
        return s;
    };
    b->add_theme_stylebox_override("normal", face({ 0.08f, 0.08f, 0.12f, 0.7f }));
    b->add_theme_stylebox_override("hover", face({ 0.2f, 0.2f, 0.3f, 0.85f }));
    b->add_theme_stylebox_override("pressed", face({ 0.3f, 0.3f, 0.42f, 0.9f }));
    b->add_theme_stylebox_override("hover_pressed", face({ 0.3f, 0.3f, 0.42f, 0.9f }));
}

} // namespace

MiniMap::MiniMap()
    : Control("MiniMap") {
    // With zoom or follow the map can reach past the control's edges, and it must not spill over
    // the rest of the side panel.
    set_clip_contents(true);
}

engine::Button* MiniMap::make_button(const char* icon, Vec2 size, float icon_width) {
    auto* b = add<engine::Button>();
    b->set_icon(engine::load_texture(std::string(ICONS) + icon));
    b->add_theme_constant_override("icon_max_width", int(icon_width));
    b->set_focus_mode(engine::FocusMode::None);
    // A press on a button stops there; passed on to the map beneath, it would also count as a
    // click on a tile and make the player walk.
    b->set_mouse_filter(engine::MouseFilter::Stop);
    b->set_alignment(engine::HAlign::Center);
    b->set_custom_minimum_size(size);
    compact_look(b);
    return b;
}

void MiniMap::_build_zoom_buttons() {
    // Bottom-right, 14 px wide, 3 px in from the right, 17 px each from 54 px to 3 px above the
    // bottom: follow, zoom in, zoom out.
    const char* icons[] = { "icon_minimap_center.png", "icon_zoom_in.png", "icon_zoom_out.png" };
    engine::Button* made[3] {};
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = make_button(icons[i], { 14, 17 }, 10);
        b->set_anchor(engine::Side::Left, 1);
        b->set_anchor(engine::Side::Right, 1);
        b->set_anchor(engine::Side::Top, 1);
        b->set_anchor(engine::Side::Bottom, 1);
        b->set_offset(engine::Side::Left, -17);
        b->set_offset(engine::Side::Right, -3);
        // With all anchors at 1 the offsets count back from the bottom-right corner. For i = 1 the
        // top is -54 + 17 = -37 and the bottom -37 + 17 = -20, so the buttons touch without
        // overlapping.
        b->set_offset(engine::Side::Top, float(-54 + 17 * i));
        b->set_offset(engine::Side::Bottom, float(-37 + 17 * i));
        made[i] = b;
    }
    _btn_center = made[0];
    _btn_zoom_in = made[1];
    _btn_zoom_out = made[2];
    _btn_center->set_tooltip_text("Seguir personagem");
    _btn_center->pressed.connect(*this, [this] { _toggle_follow_player(); });
    _btn_zoom_in->pressed.connect(*this, [this] { _zoom_step(ZOOM_STEP); });
    _btn_zoom_out->pressed.connect(*this, [this] { _zoom_step(-ZOOM_STEP); });
}

void MiniMap::_build_floor_buttons() {
    _btn_floor_up = make_button("icon_arrow_up.png", { 14, 14 }, 10);
    _btn_floor_down = make_button("icon_arrow_down.png", { 14, 14 }, 10);
    _btn_floor_up->set_rect({ 3, 3, 14, 14 });
    // 20 is the upper button's 3 + 14 plus a gap of 3. Both buttons end at x = 17, which leaves
    // room for the floor label drawn from x = 20.
    _btn_floor_down->set_rect({ 3, 20, 14, 14 });
    _btn_floor_up->pressed.connect(*this, [this] { _change_viewed_floor(1); });
    _btn_floor_down->pressed.connect(*this, [this] { _change_viewed_floor(-1); });
    // Hides both buttons until a first floor change puts the minimap in world mode.
    _update_floor_buttons();
}

void MiniMap::enter_tree() {
    Control::enter_tree();
    Events& ev = events();
    ev.minimap_floor_changed.connect(*this, [this](int floor) { _on_floor_changed(floor); });
    ev.minimap_loaded.connect(*this,
                              [this](const engine::Record& m, int w, int h) { _on_map_loaded(m, w, h); });
    ev.minimap_deco_loaded.connect(*this, [this](const engine::Record& d) { _on_deco_loaded(d); });
    ev.minimap_objects_loaded.connect(*this, [this](const engine::Record& o) { _on_objects_loaded(o); });
    ev.minimap_exits_loaded.connect(*this, [this](const engine::Record& e) { _on_exits_loaded(e); });
    ev.player_grid_moved.connect(*this, [this](Vec2i p) { _on_player_moved(p); });
    ev.minimap_walk_target.connect(*this, [this](Vec2i p) { _target_pos = p; });
    // The signals are connected at each entry, since exit_tree drops them, but the buttons stay as
    // children and must be built only once.
    if (!_btn_center) {
        _build_zoom_buttons();
        _build_floor_buttons();
    }
}

// Mirrors enter_tree: a signal connected there has to be disconnected here, or entering the tree
// again would connect it a second time.
void MiniMap::exit_tree() {
    Events& ev = events();
    ev.minimap_floor_changed.disconnect(*this);
    ev.minimap_loaded.disconnect(*this);
    ev.minimap_deco_loaded.disconnect(*this);
    ev.minimap_objects_loaded.disconnect(*this);
    ev.minimap_exits_loaded.disconnect(*this);
    ev.player_grid_moved.disconnect(*this);
    ev.minimap_walk_target.disconnect(*this);
    Control::exit_tree();
}

// The engine draws every frame, so the 0.5 s redraw and the party's per-frame redraw (its pulse,
// its members' positions) need nothing here.
void MiniMap::process(double) {}

// Only flips the flag and the tint. The view follows at the next draw, through _calc_params, and
// only while the player's own floor is in view.
void MiniMap::_toggle_follow_player() {
    _follow_player = !_follow_player;
    _btn_center->set_icon_modulate(_follow_player ? FOLLOW_TINT : Color::white());
}

void MiniMap::_zoom_step(double delta) { _zoom = map_view::stepped_zoom(_zoom, delta, ZOOM_MIN, ZOOM_MAX); }

void MiniMap::_change_viewed_floor(int delta) {
    const int target = _viewed_floor + delta;
    if (target < _min_known_floor || target > _max_known_floor) return;
    // During the preload the range can already span floors not read yet: with 0 and -2 read, -1
    // lies inside it. Such a floor is read and baked here, within the click.
    if (!_floor_textures->contains(target)) _load_and_bake_floor(target);
    auto it = _floor_textures->find(target);
    // Without an image the view stays where it is, so _viewed_floor and the picture shown do not
    // part ways.
    if (it == _floor_textures->end() || !it->second) return;
    _viewed_floor = target;
    show_floor(target);
}

void MiniMap::_update_floor_buttons() {
    // Floor changes are connected before the buttons are built, so this can be called while there
    // are none.
    if (!_btn_floor_up) return;
    _btn_floor_up->set_visible(_in_world_mode);
    _btn_floor_down->set_visible(_in_world_mode);
}

void MiniMap::_on_player_moved(Vec2i grid_pos) {
    _player_pos = grid_pos;
    // Arriving at the walk target clears its mark; (-1, -1) stands for no target.
    if (grid_pos == _target_pos) _target_pos = { -1, -1 };
}

map_view::Params MiniMap::_calc_params() const {
    const bool current = _viewed_floor == _current_floor;
    const Vec2i ref =
        map_view::reference_size(current, { _map_width, _map_height }, { _max_ref_w, _max_ref_h });
    // The tighter axis decides: a 120 × 120 control and a 60 × 40 reference give min(2, 3) = 2 px
    // per tile, and 3 px at zoom 1.5.
    const float cell = map_view::cell_size(size(), ref, float(_zoom));
    // Puts the centre of the player's tile in the middle of the control. At width 120, cell 4 and
    // player x 10 the left edge is 60 - 10.5 × 4 = 18, so tile 10 covers 58 to 62. Until a
    // position is known x is -1, and the map is centred instead.
    if (_follow_player && current && _player_pos.x >= 0)
        return { cell, size().x * 0.5f - (float(_player_pos.x) + 0.5f) * cell,
                 size().y * 0.5f - (float(_player_pos.y) + 0.5f) * cell };
    return map_view::centred(size(), { _map_width, _map_height }, cell);
}

// Uses the same parameters as the drawing, so a point gives the tile seen under it at the present
// zoom and follow state.
std::optional<Vec2i> MiniMap::tile_at(Vec2 local) const {
    if (_map_width <= 0 || _map_height <= 0) return std::nullopt;
    return map_view::tile_at(local, _calc_params(), { _map_width, _map_height });
}

void MiniMap::gui_input(engine::InputEvent& e) {
    if (e.type == engine::InputEvent::Type::MouseWheel) {
        if (e.wheel.y > 0)
            _zoom_step(ZOOM_STEP);
        else if (e.wheel.y < 0)
            _zoom_step(-ZOOM_STEP);
        else
            return;
        // Reached only when the wheel moved up or down; a purely sideways movement returns above
        // without being marked as handled.
        e.handled = true;
        return;
    }
    // A left press, or a tap on a touch screen, on a tile of the player's own floor walks there.
    using T = engine::InputEvent::Type;
    std::optional<Vec2> chosen;
    if (e.is_mouse_press(engine::MouseButton::Left)) {
        chosen = e.position;
    } else if (e.type == T::Touch && e.pressed) {
        // The touch is claimed only on a tile of the player's floor; elsewhere it stays unhandled
        // and no tap begins. Nothing walks yet, as the finger may still turn out to be scrolling.
        if (_viewed_floor == _current_floor && tile_at(e.position)) {
            _tap.press(e.finger, e.position);
            e.handled = true;
        }
        return;
    } else if (e.type == T::TouchDrag) {
        // Past the slop this ends the tap, so the later release chooses nothing. The drag itself
        // is left unhandled.
        _tap.moved(e.finger, e.position);
        return;
    } else if (e.type == T::Touch && _tap.released(e.finger)) {
        // The tile is taken from where the finger went down, not from where it came up a few
        // pixels away.
        chosen = _tap.at();
        e.handled = true;
    }
    // Tested again for taps because the floor in view may have changed between press and release.
    // For a mouse press this is the only floor test.
    if (!chosen || _viewed_floor != _current_floor) return;
    if (auto tile = tile_at(*chosen)) {
        events().minimap_clicked.emit(*tile);
        e.handled = true;
    }
}

void MiniMap::capture_lost() {
    // The side panel's list took the finger over: it scrolls, nothing is chosen.
    _tap.cancel();
}

std::string MiniMap::floor_label() const {
    // With just one floor known there is nothing to tell apart. On a fixed map in a fresh minimap
    // the range is still 0..0, so no label shows.
    if (_max_known_floor <= _min_known_floor) return {};
    return map_view::minimap_floor_name(_viewed_floor);
}

std::string MiniMap::zoom_label() const {
    // The tolerance takes in rounding around 1: zoom 1.0 shows nothing, 1.5 shows "1.5x".
    if (std::abs(_zoom - 1.0) <= 0.01) return {};
    return fmt::sprintf("%.1fx", _zoom);
}

void MiniMap::draw_control(engine::Canvas& canvas) {
    // A grid without a texture still goes on, so the marks are drawn even when the bake gave no
    // image.
    if (!_map_texture && _map_data.empty()) return;
    canvas.push_clip_rect({ {}, size() });
    const map_view::Params p = _calc_params();
    map_view::draw_image(canvas, _map_texture, p, size());
    map_view::Scene scene;
    // A fixed map has no world floor number, so it is gathered as floor 0, the same number it has
    // on the world map.
    scene.viewed_floor = _in_world_mode ? _viewed_floor : 0;
    scene.on_current_floor = _viewed_floor == _current_floor;
    scene.world_floors = _in_world_mode;
    scene.player_pos = _player_pos;
    scene.target_pos = _target_pos;
    scene.exits = &_exit_positions;
    // _marks is a member so that its lists keep their memory from draw to draw. No names are asked
    // for here.
    map_view::gather(_marks, tree(), scene, false);
    map_view::draw_marks(canvas, _marks, map_view::MINIMAP_STYLE, p, size(),
                         _marks.party.empty() ? 0.0f : map_view::party_pulse(engine::os::ticks_msec()));
    const engine::Font& font = engine::Font::get(LABEL_FONT_SIZE);
    if (std::string label = floor_label(); !label.empty())
        canvas.draw_string(font, { 20, 22 - font.ascent() }, label,
                           _viewed_floor == _current_floor ? FLOOR_LABEL_CURRENT : FLOOR_LABEL_OTHER);
    if (std::string label = zoom_label(); !label.empty())
        canvas.draw_string(font, { 4, size().y - 4 - font.ascent() }, label, ZOOM_LABEL);
    // Pairs with the push above: a return added between the two would leave the clip in force for
    // whatever is drawn next.
    canvas.pop_clip_rect();
}

} // namespace vandor
