/*
 * Picks a body picture by class and builds an unattached sprite from it, which the caller owns and
 * places.
 */
#include "client/scenes/world/entities/dead_body.hpp"

#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

namespace vandor {

std::string dead_body_path(std::string_view cls) {
    if (cls == "paladin") return "res://assets/dead-body-arqueiro.png";
    if (cls == "sorcerer") return "res://assets/dead-body-mago.png";
    return "res://assets/dead-body-gladiador.png";
}

std::unique_ptr<engine::Sprite2D> make_dead_body(std::string_view cls) {
    engine::TextureRef tex = engine::load_texture(dead_body_path(cls));
    if (!tex) return nullptr;
    auto body = std::make_unique<engine::Sprite2D>(DEAD_BODY_NODE);
    const float longer = float(std::max(tex->width(), tex->height()));
    // One factor for both axes keeps the proportions: a 64 x 128 picture is scaled by about 0.254
    // to 16.3 x 32.57. The size is read before the texture is moved into the sprite.
    const float s = longer > 0 ? 32.57f / longer : 1.0f;
    body->set_texture(std::move(tex));
    body->set_scale({ s, s });
    body->set_texture_filter(engine::TextureFilter::Nearest);
    body->set_z_index(0);
    return body;
}

} // namespace vandor
