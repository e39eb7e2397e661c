/*
 * Shows a door and passes its state on to the world. Interact only sends a request; is_open
 * changes through setup and set_state, and both end by redrawing the sprite.
 */
#include "client/scenes/world/entities/door.hpp"

#include "client/net/entity_messages.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

#include <numbers>

namespace vandor {

Door::Door()
    : Interactable("Door") {}

void Door::setup(int gx, int gy, bool open, World* wr, const std::string& direction) {
    grid_pos = { gx, gy };
    is_open = open;
    world_ref.reset(wr);
    dir = direction;
    set_position(cell_center(grid_pos));
    set_z_index(2);
    add_to_group("interactables");
    add_to_group("doors");
    // Setup draws the door but does not report its state to the world; only set_state does that.
    draw_state();
}

void Door::interact(Player*) { net().send(msg::door_toggle(grid_pos.x, grid_pos.y)); }

void Door::set_state(bool open, Player*) {
    is_open = open;
    if (World* w = world_ref.get()) w->set_door_state(grid_pos, open);
    draw_state();
}

void Door::draw_state() {
    // The sprite is made on the first draw and reused for later states.
    if (!_sprite) {
        _sprite = add<engine::Sprite2D>("Sprite");
        _sprite->set_texture_filter(engine::TextureFilter::Linear);
    }
    engine::TextureRef tex = engine::load_texture(is_open ? TEX_OPEN : TEX_CLOSED);
    // The open picture keeps its proportions at a fixed height, while the closed one is stretched
    // to a fixed width and height. The size tests avoid dividing by 0.
    if (tex && is_open && tex->height() > 0) {
        const float s = TARGET_H_PX / float(tex->height());
        _sprite->set_scale({ s, s });
    } else if (tex && !is_open && tex->width() > 0 && tex->height() > 0) {
        _sprite->set_scale({ CLOSED_W_PX / float(tex->width()), CLOSED_H_PX / float(tex->height()) });
    }
    _sprite->set_texture(std::move(tex));
    _sprite->set_rotation(dir == "h" ? -float(std::numbers::pi) / 2.0f : 0.0f);
}

} // namespace vandor
