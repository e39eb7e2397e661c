/*
 * Builds the world map panel, draws it and turns pointer input into zoom, pan, floor steps and
 * walk requests. The widgets are made once, on the first entry into the tree; the event
 * subscriptions are made at each entry and dropped at exit. _load_floor copies a floor's image and
 * size from the shared static cache, and the rest works on that copy. Drawing and hit testing both
 * take their geometry from _calc_draw_params, so a click finds the tile drawn under it. Walking
 * and closing are only emitted as events, for listeners to carry out.
 */
#include "client/scenes/ui/maps/expanded_map.hpp"

#include "client/scenes/kit/compact_button.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/style_box.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

using engine::Color;
using engine::Vec2;
using engine::Vec2i;

namespace {

constexpr const char* ICONS = "res://assets/UI/icons/";
constexpr Color BACKGROUND { 0.05f, 0.05f, 0.08f };
constexpr Color GRID_LINE { 0.3f, 0.3f, 0.4f, 0.15f };
constexpr Color TITLE_COLOR { 0.95f, 0.9f, 0.65f };
constexpr Color HINT_COLOR { 0.55f, 0.55f, 0.65f };
constexpr Color HOVER_COLOR { 0.7f, 0.7f, 0.8f, 0.8f };
constexpr Color LABEL_OTHER { 1.0f, 1.0f, 0.5f };
constexpr Color LABEL_CURRENT { 0.85f, 0.85f, 0.85f };
// The hover coordinates end 8 px left of the zoom buttons (28 px wide, 6 px from the edge).
constexpr float HOVER_RIGHT = 6 + 28 + 8;
constexpr const char* HINT = "Clique para mover  |  Scroll / +/-: zoom  |  ◎: centrar no personagem  |  "
                             "Arraste: pan  |  M / Esc: fechar";

engine::Button* icon_button(engine::Node& parent, const char* icon, Vec2 size, int icon_width) {
    auto* b = parent.add<engine::Button>();
    b->set_icon(engine::load_texture(std::string(ICONS) + icon));
    b->add_theme_constant_override("icon_max_width", icon_width);
    b->set_focus_mode(engine::FocusMode::None);
    b->set_alignment(engine::HAlign::Center);
    b->set_custom_minimum_size(size);
    tighten_button(*b);
    return b;
}

engine::Control* stretch(engine::Node& parent) {
    auto* s = parent.add<engine::Control>();
    s->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    s->set_mouse_filter(engine::MouseFilter::Ignore);
    return s;
}

} // namespace

// Replaces the maps instead of clearing them, so a holder of the old pointers keeps their
// contents. An open window keeps its copied texture and size until its next _load_floor.
void ExpandedMap::reset_shared_cache() {
    floor_textures = std::make_shared<FloorTextures>();
    floor_map_dims = std::make_shared<FloorDims>();
    max_ref_w = max_ref_h = 0;
    max_known_floor = min_known_floor = current_floor = 0;
    world_floors = true;
}

ExpandedMap::ExpandedMap()
    : PanelContainer("ExpandedMap") {
    set_mouse_filter(engine::MouseFilter::Stop);
    auto panel =
        engine::make_flat_style({ 0.07f, 0.07f, 0.1f, 0.96f }, 8, 2, { 0.45f, 0.45f, 0.62f, 0.95f }, 8);
    add_theme_stylebox_override("panel", panel);
}

// Needs the child named Box, which enter_tree adds first. _header must be set before the floor
// buttons are made, since _make_nav_btn adds them to it; the add calls run from left to right.
void ExpandedMap::_build_header() {
    auto* row = find_child("Box")->add<engine::HBoxContainer>();
    row->set_name("Header");
    row->set_separation(8);
    row->set_custom_minimum_size({ 0, 32 });
    _header = row;
    _btn_floor_up = _make_nav_btn("icon_arrow_up.png", 1);
    _btn_floor_down = _make_nav_btn("icon_arrow_down.png", -1);
    _floor_label = row->add<engine::Label>();
    _floor_label->add_theme_font_size_override("font_size", 12);
    _floor_label->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    stretch(*row);
    _title_label = row->add<engine::Label>("Mapa do Mundo");
    _title_label->add_theme_font_size_override("font_size", 14);
    _title_label->add_theme_color_override("font_color", TITLE_COLOR);
    _title_label->set_v_size_flags(engine::SizeFlags::SHRINK_CENTER);
    stretch(*row);
    _btn_close = icon_button(*row, "icon_close_x.png", { 24, 24 }, 16);
    _btn_close->set_flat(true);
    _btn_close->set_tooltip_text("Fechar");
    // The panel does not remove itself; closing is left to the listener.
    _btn_close->pressed.connect(*this, [] { events().toggle_world_map.emit(); });
}

engine::Button* ExpandedMap::_make_nav_btn(const char* icon, int delta) {
    engine::Button* b = icon_button(*_header, icon, { 24, 24 }, 14);
    b->pressed.connect(*this, [this, delta] { _change_floor(delta); });
    return b;
}

void ExpandedMap::_build_footer() {
    auto* footer = find_child("Box")->add<engine::Label>(HINT);
    footer->set_name("Footer");
    footer->add_theme_font_size_override("font_size", 10);
    footer->add_theme_color_override("font_color", HINT_COLOR);
    footer->set_custom_minimum_size({ 0, 24 });
    footer->set_vertical_alignment(engine::VAlign::Center);
    footer->set_text_overrun(engine::TextOverrun::Ellipsis);
}

void ExpandedMap::_build_zoom_buttons() {
    // Bottom-right of the canvas, 28 px wide, 6 px in from the right, 34 px each from 108 px to
    // 6 px above the bottom: centre on the player, zoom in, zoom out.
    const char* icons[] = { "icon_minimap_center.png", "icon_zoom_in.png", "icon_zoom_out.png" };
    engine::Button* made[3] {};
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = icon_button(*_canvas, icons[i], { 28, 34 }, 22);
        // With all four anchors at 1 the offsets count from the canvas's bottom-right corner, so
        // the column stays there when the canvas is resized.
        for (engine::Side s :
             { engine::Side::Left, engine::Side::Right, engine::Side::Top, engine::Side::Bottom })
            b->set_anchor(s, 1);
        b->set_offset(engine::Side::Left, -34);
        b->set_offset(engine::Side::Right, -6);
        b->set_offset(engine::Side::Top, float(-108 + 34 * i));
        b->set_offset(engine::Side::Bottom, float(-74 + 34 * i));
        made[i] = b;
    }
    _btn_centre = made[0];
    _btn_centre->set_tooltip_text("Centrar no personagem");
    made[0]->pressed.connect(*this, [this] { _center_on_player_view(); });
    made[1]->pressed.connect(*this, [this] { _zoom_step(ZOOM_STEP); });
    made[2]->pressed.connect(*this, [this] { _zoom_step(-ZOOM_STEP); });
}

void ExpandedMap::enter_tree() {
    PanelContainer::enter_tree();
    // _canvas also tells that the widgets exist, so a second entry does not build them again. It
    // is set below before _build_zoom_buttons, which adds its buttons to it.
    if (!_canvas) {
        auto* box = add<engine::VBoxContainer>();
        box->set_name("Box");
        box->set_separation(0);
        _build_header();
        auto* canvas = box->add<engine::Control>("Canvas");
        canvas->set_v_size_flags(engine::SizeFlags::EXPAND_FILL);
        canvas->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        canvas->set_clip_contents(true);
        canvas->set_mouse_filter(engine::MouseFilter::Stop);
        canvas->on_draw = [this](engine::Canvas& c) { _on_canvas_draw(c); };
        canvas->gui_input_event.connect(*this, [this](engine::InputEvent& e) { _on_canvas_input(e); });
        _canvas = canvas;
        _build_footer();
        _build_zoom_buttons();
    }
    Events& ev = events();
    ev.player_grid_moved.connect(*this, [this](Vec2i p) { _on_player_moved(p); });
    ev.minimap_walk_target.connect(*this, [this](Vec2i p) { _target_pos = p; });
    ev.minimap_floor_changed.connect(*this, [this](int floor) {
        // Set before _load_floor, whose label update compares the viewed floor with it to choose
        // the colour.
        _current_floor = floor;
        _load_floor(floor);
        _pan_offset = {};
        // By then the player has reported its tile on the new floor.
        centre_after_frame();
    });
    // The signals tell of changes, so the state at opening is read directly. Without a local
    // player _player_pos keeps its value, and at (-1, -1) centring does no more than clear the
    // pan.
    _current_floor = _viewed_floor = current_floor;
    if (Player* player = local_player(*this)) _player_pos = player->grid_pos;
    _load_floor(_current_floor);
}

// These handlers capture this, so they must not stay connected once the panel has left. The canvas
// and button connections are kept, because enter_tree does not make them again.
void ExpandedMap::exit_tree() {
    Events& ev = events();
    ev.player_grid_moved.disconnect(*this);
    ev.minimap_walk_target.disconnect(*this);
    ev.minimap_floor_changed.disconnect(*this);
    PanelContainer::exit_tree();
}

void ExpandedMap::centre_after_frame() {
    if (tree()) tree()->call_deferred(*this, [this] { _center_on_player_view(); });
}

// A step that changes the zoom also gives up the current drag and centres again. At a limit the
// pan is left alone: from 19.9 a step of 0.3 gives 20, and the next one returns early.
void ExpandedMap::_zoom_step(double delta) {
    const double z = map_view::stepped_zoom(_zoom, delta, ZOOM_MIN, ZOOM_MAX);
    if (std::abs(z - _zoom) < 1e-9) return;
    _zoom = z;
    _center_on_player_view();
}

void ExpandedMap::_center_on_player_view() {
    // _calc_draw_params adds the pan to the origin, so it must be zero first or the old drag would
    // distort the new offset. When the player can't be centred, the zero pan stays and the map
    // sits in the middle.
    _pan_offset = {};
    if (_map_width <= 0 || _map_height <= 0 || _viewed_floor != _current_floor || _player_pos.x < 0 ||
        !_canvas)
        return;
    const map_view::Params p = _calc_draw_params();
    // In a canvas 600 px wide, a tile centre at x 450 gives a pan of -150.
    _pan_offset = _canvas->size() * 0.5f - p.tile_centre(_player_pos);
}

// A floor missing from the cache gives no texture and size 0, which drawing, input and centring
// treat as no map. The pan is not touched; callers that want a fresh view reset it.
void ExpandedMap::_load_floor(int floor) {
    _viewed_floor = floor;
    auto t = floor_textures->find(floor);
    _map_texture = t == floor_textures->end() ? nullptr : t->second;
    auto d = floor_map_dims->find(floor);
    _map_width = d == floor_map_dims->end() ? 0 : d->second.x;
    _map_height = d == floor_map_dims->end() ? 0 : d->second.y;
    _update_floor_label();
}

void ExpandedMap::_change_floor(int delta) {
    const int target = _viewed_floor + delta;
    // The range knows only its ends, so the lookup is needed too: with floors 0 and 2 cached but
    // not 1, a step up from 0 stops here.
    if (target < min_known_floor || target > max_known_floor || !floor_textures->contains(target)) return;
    _load_floor(target);
    _pan_offset = {};
    if (target == _current_floor) centre_after_frame();
}

void ExpandedMap::_update_floor_label() {
    // _build_header makes both arrows before the label, so once the label exists the arrows do
    // too.
    if (!_floor_label) return;
    _floor_label->set_text(map_view::world_map_floor_name(_viewed_floor));
    _floor_label->add_theme_color_override("font_color",
                                           _viewed_floor != _current_floor ? LABEL_OTHER : LABEL_CURRENT);
    const bool range = max_known_floor > min_known_floor;
    _btn_floor_up->set_visible(range && _viewed_floor < max_known_floor);
    _btn_floor_down->set_visible(range && _viewed_floor > min_known_floor);
}

// Reaching the target clears it; gather leaves out a target with a negative x. The view does not
// follow the player.
void ExpandedMap::_on_player_moved(Vec2i grid_pos) {
    _player_pos = grid_pos;
    if (grid_pos == _target_pos) _target_pos = { -1, -1 };
}

// The reference size sets the scale, but the map is centred by its own size. On the player's
// floor, a 600 by 600 canvas, a 100 by 100 map and a largest size of 200 by 150 give, at zoom 1,
// cells of min(3, 4) = 3 px, a map 300 px wide and ox 150 before the pan.
map_view::Params ExpandedMap::_calc_draw_params() const {
    if (!_canvas || _map_width <= 0 || _map_height <= 0) return {};
    const Vec2 area = _canvas->size();
    const Vec2i ref = map_view::reference_size(_viewed_floor == _current_floor, { _map_width, _map_height },
                                               { max_ref_w, max_ref_h });
    map_view::Params p =
        map_view::centred(area, { _map_width, _map_height }, map_view::cell_size(area, ref, float(_zoom)));
    p.ox += _pan_offset.x;
    p.oy += _pan_offset.y;
    return p;
}

std::optional<Vec2i> ExpandedMap::tile_at(Vec2 point) const {
    if (_map_width <= 0 || _map_height <= 0) return std::nullopt;
    return map_view::tile_at(point, _calc_draw_params(), { _map_width, _map_height });
}

void ExpandedMap::_on_canvas_input(engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    // Placed before the motion branch so that the event which ends the tap already moves the map,
    // by the whole distance since the press.
    if (e.type == T::TouchDrag && _tap.pending()) {
        // A finger walks on a tap; once it moves past the slop it drags the map instead.
        _tap.moved(e.finger, e.position);
        if (!_tap.pending()) _panning = true;
    }
    if (e.type == T::MouseMotion || e.type == T::TouchDrag) {
        // Measured from the press, not summed event by event: a start offset of (5, 5) and a
        // pointer moved by (30, -10) give (35, -5).
        if (_panning) _pan_offset = _pan_start_offset + (e.position - _pan_start);
        _hover_tile = tile_at(e.position).value_or(Vec2i { -1, -1 });
        return;
    }
    if (e.type == T::Touch) {
        e.handled = true;
        if (e.pressed) {
            _tap.press(e.finger, e.position);
            _pan_start = e.position;
            _pan_start_offset = _pan_offset;
            return;
        }
        _panning = false;
        // A finger that has dragged is no longer pending, so lifting it does not walk.
        if (!_tap.released(e.finger)) return;
        if (_map_width <= 0 || _map_height <= 0 || _viewed_floor != _current_floor) return;
        if (auto tile = tile_at(_tap.at())) events().minimap_clicked.emit(*tile);
        return;
    }
    if (e.type == T::MouseWheel) {
        if (e.wheel.y > 0)
            _zoom_step(ZOOM_STEP);
        else if (e.wheel.y < 0)
            _zoom_step(-ZOOM_STEP);
        e.handled = true;
        return;
    }
    const bool drag_button =
        e.button == engine::MouseButton::Middle || e.button == engine::MouseButton::Right;
    if (e.type == T::MouseButton && !e.pressed) {
        if (drag_button) _panning = false;
        return;
    }
    if (e.type == T::MouseButton && drag_button) {
        _panning = true;
        _pan_start = e.position;
        _pan_start_offset = _pan_offset;
        e.handled = true;
        return;
    }
    if (!e.is_mouse_press(engine::MouseButton::Left)) return;
    e.handled = true;
    // Walking works only on the player's own floor. The click is already marked handled, even if
    // it hits no tile.
    if (_map_width <= 0 || _map_height <= 0 || _viewed_floor != _current_floor) return;
    if (auto tile = tile_at(e.position)) events().minimap_clicked.emit(*tile);
}

std::string ExpandedMap::hover_label() const {
    if (_hover_tile.x < 0) return {};
    return fmt::sprintf("W(%d, %d)", _hover_tile.x, _hover_tile.y);
}

// Paints from back to front: background, floor image, grid, marks, hover text. Without a texture
// nothing is drawn, marks included; that return comes before push_clip_rect, so each push has its
// pop.
void ExpandedMap::_on_canvas_draw(engine::Canvas& canvas) {
    if (!_map_texture || !_canvas) return;
    const Vec2 area = _canvas->size();
    canvas.push_clip_rect({ {}, area });
    canvas.draw_rect({ {}, area }, BACKGROUND);
    const map_view::Params p = _calc_draw_params();
    map_view::draw_image(canvas, _map_texture, p, area);
    if (p.cell >= GRID_MIN_CELL) {
        const map_view::Region r = map_view::visible_region(p, area, { _map_width, _map_height });
        // Either direction reaching the limit drops the whole grid: 125 columns pass, 200 do not.
        if (r.x1 - r.x0 < GRID_MAX_LINES && r.y1 - r.y0 < GRID_MAX_LINES) {
            const float top = std::max(0.0f, p.oy + float(r.y0) * p.cell);
            const float bottom = std::min(area.y, p.oy + float(r.y1) * p.cell);
            // x1 is one past the last visible column; its line is drawn too, to close the far
            // edge. Lines that fall outside the canvas are skipped.
            for (int x = r.x0; x <= r.x1; ++x)
                if (const float lx = p.ox + float(x) * p.cell; lx >= 0 && lx <= area.x)
                    canvas.draw_line({ lx, top }, { lx, bottom }, GRID_LINE);
            const float left = std::max(0.0f, p.ox + float(r.x0) * p.cell);
            const float right = std::min(area.x, p.ox + float(r.x1) * p.cell);
            for (int y = r.y0; y <= r.y1; ++y)
                if (const float ly = p.oy + float(y) * p.cell; ly >= 0 && ly <= area.y)
                    canvas.draw_line({ left, ly }, { right, ly }, GRID_LINE);
        }
    }
    map_view::Scene scene;
    scene.viewed_floor = _viewed_floor;
    scene.on_current_floor = _viewed_floor == _current_floor;
    scene.world_floors = world_floors;
    scene.player_pos = _player_pos;
    scene.target_pos = _target_pos;
    map_view::gather(_marks, tree(), scene, true);
    map_view::draw_marks(canvas, _marks, map_view::WORLD_MAP_STYLE, p, area,
                         _marks.party.empty() ? 0.0f : map_view::party_pulse(engine::os::ticks_msec()));
    if (std::string hover = hover_label(); !hover.empty()) {
        const engine::Font& font = engine::Font::get(11);
        // The measured width right-aligns the text: in a canvas 600 px wide, 50 px of text starts
        // at 600 - 42 - 50 = 508.
        const float w = font.measure(hover).x;
        // Left of the zoom buttons' column, which covers the canvas's bottom-right corner.
        canvas.draw_string(font, { area.x - HOVER_RIGHT - w, area.y - 8 - font.ascent() }, hover,
                           HOVER_COLOR);
    }
    canvas.pop_clip_rect();
}

} // namespace vandor
