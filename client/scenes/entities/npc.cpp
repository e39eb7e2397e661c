/*
 * Sets up a standing character from its configuration, then builds its picture one frame later in
 * a coroutine. setup stores the type and configuration first, because build_visual reads them from
 * the members after its wait. The node has to be in the tree when setup is called for that task to
 * start.
 */
#include "client/scenes/entities/npc.hpp"

#include "common/tile_rules.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

namespace vandor {

NPC::NPC()
    : Node2D("NPC") {}

engine::Color NPC::type_color(std::string_view t) {
    if (t == "merchant" || t == "shopkeeper") return { 0.3f, 0.55f, 0.95f };
    if (t == "blacksmith") return { 0.85f, 0.5f, 0.15f };
    if (t == "innkeeper") return { 0.7f, 0.3f, 0.8f };
    if (t == "guard") return { 0.55f, 0.62f, 0.65f };
    if (t == "quest_giver") return { 0.95f, 0.8f, 0.1f };
    if (t == "auctioneer") return { 0.95f, 0.7f, 0.25f };
    if (t == "transporter") return { 0.4f, 0.85f, 0.95f };
    if (t == "banqueiro") return { 0.95f, 0.82f, 0.3f };
    // Types without a colour of their own, the empty one included, get this blue.
    return { 0.5f, 0.5f, 0.9f };
}

void NPC::setup(const std::string& ptype, const NpcConfig& cfg, engine::Vec2i gpos) {
    npc_type = ptype;
    npc_cfg = cfg;
    npc_name = cfg.name.value_or(NpcConfig::name_from_type(ptype.empty() ? std::string_view("NPC") : ptype));
    grid_pos = gpos;
    set_position(cell_center(gpos));
    set_z_index(2);
    add_to_group("interactables");
    if (is_inside_tree()) start_task(build_visual());
}

engine::Task NPC::build_visual() {
    co_await engine::next_frame();
    const std::string path =
        !npc_cfg.sprite.empty() ? npc_cfg.sprite : "res://assets/npcs/" + npc_type + ".png";
    // A configured sprite is used before the path made from the type; with neither, no load is
    // tried and the coloured square is drawn.
    if (engine::TextureRef tex =
            npc_type.empty() && npc_cfg.sprite.empty() ? nullptr : engine::load_texture(path);
        tex && tex->height() > 0) {
        constexpr float HEIGHT = 16.0f * 1.306f;
        const float scale = float(npc_cfg.scale);
        const float s = HEIGHT / float(tex->height()) * scale;
        // Half the height added by the scale, used to lift the picture so its lower edge stays
        // put. At scale 1.5 the height grows from 20.896 to 31.344, and e is 5.224.
        const float e = HEIGHT * (scale - 1.0f) * 0.5f;
        auto* sprite = add<engine::Sprite2D>("Sprite");
        sprite->set_texture(std::move(tex));
        sprite->set_scale({ s, s });
        sprite->set_position({ 0, -1.6f - e + float(npc_cfg.offset_y) });
    } else {
        auto* square = add<engine::ColorRect2D>("Square");
        square->set_size({ 14, 14 });
        square->set_position({ -7, -7 });
        square->set_color(type_color(npc_type));
    }
}

} // namespace vandor
