#include "client/scenes/world/entities/skull_icon.hpp"

#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

namespace vandor {

namespace {

// Left edges of the white, yellow, red and black skulls on the sheet's row at y 340.
constexpr float SKULL_X[4] = { 95, 566, 1031, 1506 };
constexpr float SKULL_Y = 340;

} // namespace

std::unique_ptr<engine::Sprite2D> make_skull_icon() {
    // The sheet is read when a skull first shows: every player has the icon, few ever a skull.
    auto icon = std::make_unique<engine::Sprite2D>("SkullTex");
    icon->set_texture_filter(engine::TextureFilter::Nearest);
    const float k = 5.4f / SKULL_DISPLAY_H;
    icon->set_scale({ k, k });
    icon->set_position({ SKULL_DISPLAY_W * k * 0.5f + 4.0f, -16.0f * 0.45f });
    icon->set_z_index(5);
    icon->set_region_enabled(true);
    icon->set_visible(false);
    return icon;
}

void show_skull(engine::Sprite2D& icon, int skull) {
    if (skull < 1 || skull > 4) {
        icon.set_visible(false);
        return;
    }
    if (!icon.texture()) icon.set_texture(engine::load_texture(SKULL_SHEET));
    icon.set_region_rect({ SKULL_X[skull - 1], SKULL_Y, SKULL_DISPLAY_W, SKULL_DISPLAY_H });
    icon.set_visible(true);
}

} // namespace vandor
