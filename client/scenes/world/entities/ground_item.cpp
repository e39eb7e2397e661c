#include "client/scenes/world/entities/ground_item.hpp"

#include "client/scenes/world/entities/pile_requests.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

#include <cmath>

namespace vandor {

using engine::InputEvent;

int GroundItem::_spawn_counter = 0;

namespace {

constexpr float LABEL_Y = 7.0f;
// The name sits in a box of 120 x 14 px drawn at a quarter: 30 px wide, centred under the icon.
constexpr float LABEL_SCALE = 0.25f;
constexpr float LABEL_BOX_H = 14.0f;

} // namespace

// On a pile only the item on top (the last one placed, drawn over the others) shows its name:
// names drawn over each other can be read by no one. `leaving` is an item on its way out.
void GroundItem::label_top_of_pile(const engine::Node* parent, engine::Vec2i tile,
                                   const GroundItem* leaving) {
    if (!parent) return;
    GroundItem* top = nullptr;
    for (const auto& c : parent->children()) {
        auto* g = dynamic_cast<GroundItem*>(c.get());
        if (!g || g == leaving || g->is_queued_for_deletion() || g->grid_pos() != tile) continue;
        if (top && top->_lbl) top->_lbl->set_visible(false);
        top = g;
    }
    if (top && top->_lbl) top->_lbl->set_visible(true);
}

GroundItem::GroundItem()
    : Interactable("GroundItem") {}

void GroundItem::enter_tree() { add_to_group("ground_items"); }

void GroundItem::exit_tree() { label_top_of_pile(parent(), grid_pos(), this); }

engine::Vec2i GroundItem::grid_pos() const { return pixel_to_cell(position()); }

engine::Color GroundItem::_type_color(std::string_view type) {
    if (type == "weapon") return { 1.0f, 0.7f, 0.2f };
    if (type == "shield") return { 0.4f, 0.7f, 1.0f };
    if (type == "potion") return { 0.2f, 0.9f, 0.4f };
    if (type == "armor") return { 0.6f, 0.6f, 1.0f };
    return { 0.92f, 0.92f, 0.92f };
}

void GroundItem::setup(const engine::Record& data, engine::Vec2 spawn_pos) {
    item_data = data;
    set_position(cell_center(pixel_to_cell(spawn_pos)));
    // Items arriving together get their pictures five per frame, over at most 11 frames.
    const int n = _spawn_counter++;
    const int wait = (n / BATCH_SIZE) % 11;
    if (is_inside_tree()) start_task(_build_visual(wait));
}

engine::Task GroundItem::_build_visual(int wait_frames) {
    for (int i = 0; i < wait_frames; ++i)
        co_await engine::next_frame(); // the task ends with the node
    const std::string name = engine::rec::s(item_data, "name");
    const std::string icon = name.empty() ? std::string() : game_data().icon_path(name);
    // The engine's texture cache loads each path once and remembers a path that failed.
    engine::TextureRef tex = icon.empty() ? nullptr : engine::load_texture(icon);
    const engine::Vec2 size =
        tex && tex->width() > 0 && tex->height() > 0 ? tex->size() : engine::Vec2 { 32, 32 };
    const float s = TARGET_WORLD_SIZE / std::max(size.x, size.y);
    _shadow = add<engine::Sprite2D>("Shadow");
    _shadow->set_texture(tex);
    _shadow->set_scale({ s, s });
    _shadow->set_position({ 1.5f, 2.0f });
    _shadow->set_self_modulate({ 0, 0, 0, 0.45f });
    _shadow->set_z_index(0);
    _icon = add<engine::Sprite2D>("Icon");
    _icon->set_texture(std::move(tex));
    _icon->set_scale({ s, s });
    _icon->set_z_index(1);
    if (!name.empty()) {
        _lbl = add<engine::Label2D>("Label");
        _lbl->set_text(name);
        _lbl->set_font_size(8);
        _lbl->set_color(_type_color(engine::rec::s(item_data, "type")));
        _lbl->set_outline_size(3);
        _lbl->set_outline_color({ 0, 0, 0, 1 });
        _lbl->set_h_align(engine::HAlign::Center);
        _lbl->set_v_align(engine::VAlign::Center);
        _lbl->set_scale({ LABEL_SCALE, LABEL_SCALE });
        _lbl->set_z_index(2);
    }
    _built = true;
    label_top_of_pile(parent(), grid_pos(), nullptr);
    process(0.0);
}

void GroundItem::process(double delta) {
    _bob_t += delta * 2.5;
    const float offset = float(std::sin(_bob_t)) * 2.0f;
    if (_icon) _icon->set_position({ 0.0f, offset });
    if (_shadow) _shadow->set_position({ 1.5f, 2.0f + offset * 0.4f });
    if (_lbl) _lbl->set_position({ 0.0f, LABEL_Y + LABEL_BOX_H * LABEL_SCALE * 0.5f + offset });
    // A touch held long enough opens the inspector while the finger is still down.
    if (_press_active && clock_ms(*this) - _press_start_ms >= LONG_PRESS_MS) {
        _press_active = false;
        _open_pile_inspector(_press_screen_pos);
    }
}

bool GroundItem::on_my_tile(engine::Vec2 world) const {
    return pixel_to_cell(to_local(world) + position()) == grid_pos();
}

void GroundItem::input(InputEvent& event) {
    if (event.type == InputEvent::Type::Touch) {
        const std::optional<engine::Vec2> at = world_point(event);
        const bool here = at && on_my_tile(*at);
        if (event.pressed) {
            if (!here) return;
            _press_start_ms = clock_ms(*this);
            _press_active = true;
            _press_screen_pos = event.position;
            _press_finger = event.finger;
            event.handled = true;
            return;
        }
        if (!_press_active || event.finger != _press_finger) return;
        _press_active = false;
        // A touch that ends elsewhere is no press on the item: nothing more, and it goes on.
        if (!here) return;
        event.handled = true;
        if (clock_ms(*this) - _press_start_ms < LONG_PRESS_MS) _handle_tap_pickup();
        return;
    }
    if (event.type == InputEvent::Type::TouchDrag) {
        // The finger leaving the tile ends the long press.
        if (!_press_active || event.finger != _press_finger) return;
        const std::optional<engine::Vec2> at = world_point(event);
        if (!at || !on_my_tile(*at)) _press_active = false;
        return;
    }
    if (event.type != InputEvent::Type::MouseButton || !event.pressed) return;
    if (event.button != engine::MouseButton::Left && event.button != engine::MouseButton::Right) return;
    const std::optional<engine::Vec2> at = world_point(event);
    if (!at || !on_my_tile(*at)) return;
    event.handled = true;
    if (event.button == engine::MouseButton::Right) {
        _open_pile_inspector(event.position);
        return;
    }
    if (Player* p = local_player(*this)) p->_cancel_hold();
    _handle_tap_pickup();
}

void GroundItem::_handle_tap_pickup() {
    if (!take_debounced()) return;
    use_or_walk(local_player(*this));
}

void GroundItem::interact(Player* player) {
    if (player) player->try_pickup();
}

void GroundItem::_open_pile_inspector(engine::Vec2 screen_pos) {
    auto* inspector =
        tree() ? dynamic_cast<PileRequests*>(tree()->first_node_in_group("pile_inspector")) : nullptr;
    if (!inspector) return;
    Player* p = local_player(*this);
    const World* w = p ? p->world_ref.get() : nullptr;
    const engine::Vec2i t = grid_pos();
    inspector->request_pile(t.x, t.y, w ? w->_current_world_floor() : 0, screen_pos);
}

} // namespace vandor
