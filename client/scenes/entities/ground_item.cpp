/*
 * Places an item on the map and draws its icon over a darkened copy of itself. The tile is not
 * stored: setup snaps the position to a cell centre and grid_pos works it back out from there.
 */
#include "client/scenes/entities/ground_item.hpp"

#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

namespace vandor {

GroundItem::GroundItem()
    : Node2D("GroundItem") {}

void GroundItem::enter_tree() { add_to_group("ground_items"); }

engine::Vec2i GroundItem::grid_pos() const { return pixel_to_cell(position()); }

void GroundItem::setup(const engine::Record& data, engine::Vec2 spawn_pos) {
    item_data = data;
    set_position(cell_center(pixel_to_cell(spawn_pos)));
    const std::string icon = game_data().icon_path(engine::rec::s(data, "name"));
    engine::TextureRef tex = icon.empty() ? nullptr : engine::load_texture(icon);
    // An item without a usable picture keeps its data and tile but gets no sprites.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    // The longer side becomes TARGET_WORLD_SIZE: a 32 by 16 icon is scaled by 11 / 32 and shows as
    // 11 by 5.5.
    const float s = TARGET_WORLD_SIZE / float(std::max(tex->width(), tex->height()));
    auto* shadow = add<engine::Sprite2D>("Shadow");
    shadow->set_texture(tex);
    shadow->set_scale({ s, s });
    shadow->set_position({ 1.5f, 2.0f });
    shadow->set_self_modulate({ 0, 0, 0, 0.45f });
    auto* sprite = add<engine::Sprite2D>("Icon");
    sprite->set_texture(std::move(tex));
    sprite->set_scale({ s, s });
    sprite->set_z_index(1);
}

} // namespace vandor
