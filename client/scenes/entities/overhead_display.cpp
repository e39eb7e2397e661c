/*
 * Builds and updates the nameplate, bars and skull that hang on a figure as child nodes.
 * add_nameplate creates the box invisible, place_nameplate centres and reveals it once layout has
 * given it a size, and set_bar then sizes the fills. The same zoom has to be passed to both
 * nameplate calls, because sizes are multiplied by it when built and the box is scaled back by its
 * inverse.
 */
#include "client/scenes/entities/overhead_display.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"

#include <algorithm>

namespace vandor {

namespace {

constexpr const char* SKULL_SHEET = "res://assets/UI/skull.png";
// The left edges of the four skulls on the sheet, white to black; all at y 340.
constexpr float SKULL_X[4] = { 95, 566, 1031, 1506 };
constexpr float SKULL_Y = 340;

constexpr engine::Color NAME_GREEN { 0.0f, 0.75f, 0.0f };

engine::ColorRect* add_bar(engine::VBoxContainer& box, const char* name, const char* fill_name, float zoom,
                           engine::Color bg, engine::Color fill_colour, engine::ColorRect*& fill) {
    auto* b = box.add<engine::ColorRect>(bg);
    b->set_name(name);
    b->set_custom_minimum_size({ 20.0f * zoom, 1.5f * zoom });
    b->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    // Ignoring the mouse keeps the floating parts from taking clicks meant for the world beneath
    // them.
    b->set_mouse_filter(engine::MouseFilter::Ignore);
    fill = b->add<engine::ColorRect>(fill_colour);
    fill->set_name(fill_name);
    fill->set_mouse_filter(engine::MouseFilter::Ignore);
    return b;
}

} // namespace

float overhead_zoom(const engine::Node& n) {
    const engine::Camera2D* cam = n.tree() ? engine::Camera2D::current(n.tree()) : nullptr;
    return cam ? cam->zoom().x : OVERHEAD_NO_CAMERA_ZOOM;
}

float bar_share(int value, int max) {
    if (max <= 0) return 1.0f;
    return std::clamp(float(double(value) / double(max)), 0.0f, 1.0f);
}

engine::Color health_color(float share) {
    // The bounds are strict: exactly 0.5 is already amber and exactly 0.25 is red, so 30 of 120
    // health shows red.
    if (share > 0.5f) return NAME_GREEN;
    if (share > 0.25f) return { 0.75f, 0.55f, 0.0f };
    return { 0.75f, 0.0f, 0.0f };
}

Nameplate add_nameplate(engine::Node2D& figure, const std::string& name, float zoom, bool with_mana) {
    const float s = 1.0f / zoom;
    Nameplate np;
    np.box = figure.add<engine::VBoxContainer>();
    np.box->set_name("Nameplate");
    np.box->set_separation(1);
    np.box->set_mouse_filter(engine::MouseFilter::Ignore);
    np.box->set_z_index(5);
    // The box has no final size yet, so it stays transparent at an estimated position instead of
    // visibly jumping when place_nameplate centres it.
    np.box->set_modulate({ 1, 1, 1, 0 });
    np.box->set_scale({ s, s });
    np.box->set_position({ -45.0f * s, -10.0f - 25.0f * s });

    np.name = np.box->add<engine::Label>(name.empty() ? std::string("...") : name);
    np.name->set_name("NameLabel");
    np.name->add_theme_font_size_override("font_size", int(4.0f * zoom));
    np.name->add_theme_color_override("font_color", NAME_GREEN);
    np.name->add_theme_color_override("font_outline_color", { 0, 0, 0, 1 });
    np.name->add_theme_constant_override("outline_size", std::max(int(1.2f * zoom), 4));
    np.name->set_horizontal_alignment(engine::HAlign::Center);
    np.name->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    np.name->set_mouse_filter(engine::MouseFilter::Ignore);

    np.hp_bg = add_bar(*np.box, "HpBarBg", "HpBarFill", zoom, { 0.15f, 0.0f, 0.0f, 0.85f }, NAME_GREEN, np.hp_fill);
    if (with_mana)
        np.mp_bg = add_bar(*np.box, "MpBarBg", "MpBarFill", zoom, { 0.0f, 0.0f, 0.2f, 0.85f }, { 0.0f, 0.3f, 0.9f }, np.mp_fill);
    return np;
}

void place_nameplate(engine::VBoxContainer& box, float zoom) {
    const float s = 1.0f / zoom;
    const engine::Vec2 size = box.size();
    // A box of 90 by 45 at zoom 4.5 measures 20 by 10 in the world, so it goes to -10, -20 and its
    // bottom edge lies at -10.
    box.set_position({ -size.x * 0.5f * s, -10.0f - size.y * s });
    box.set_modulate({ 1, 1, 1, 1 });
}

void set_bar(engine::ColorRect& bg, engine::ColorRect& fill, float share) {
    // Before the first layout the background has no width, and a fill sized from it would vanish.
    const engine::Vec2 size = bg.size().x > 0 ? bg.size() : bg.custom_minimum_size();
    fill.set_position({ 0, 0 });
    fill.set_size({ size.x * std::clamp(share, 0.0f, 1.0f), size.y });
}

engine::Sprite2D* add_skull(engine::Node2D& figure) {
    auto* skull = figure.add<engine::Sprite2D>();
    skull->set_name("SkullTex");
    skull->set_texture(engine::load_texture(SKULL_SHEET));
    skull->set_texture_filter(engine::TextureFilter::Nearest);
    // Scales the 393 pixel high region to 5.4 world units, which makes it about 5.5 wide. The
    // position below adds half that width to 4, leaving a gap of 4 beside the figure's centre.
    const float k = 5.4f / float(SKULL_DISPLAY_H);
    skull->set_scale({ k, k });
    skull->set_z_index(5);
    skull->hide();
    skull->set_position({ float(SKULL_DISPLAY_W) * k * 0.5f + 4.0f, -16.0f * 0.45f });
    return skull;
}

void show_skull(engine::Sprite2D& skull, int id) {
    // This check also guards the index below, since SKULL_X holds entries 0 to 3 for ids 1 to 4.
    if (id < 1 || id > 4) {
        // Only the four skulls of the sheet exist; anything else shows none.
        skull.hide();
        return;
    }
    skull.set_region_enabled(true);
    skull.set_region_rect({ { SKULL_X[id - 1], SKULL_Y }, { float(SKULL_DISPLAY_W), float(SKULL_DISPLAY_H) } });
    skull.show();
}

} // namespace vandor
