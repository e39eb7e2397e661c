#pragma once
// What floats over a character's head, shared by the local player and the other players: the
// nameplate (name, health bar, and for the local player a mana bar), the skull icon, and the zoom
// they are laid out for. World-space labels are laid out in screen pixels at the camera's zoom
// and scaled by 1 / zoom, so their text stays sharp whatever the zoom; the zoom is read once,
// when a label is built.

#include "engine/core/math.hpp"

#include <string>

namespace engine {
class Node;
class Node2D;
class Sprite2D;
class Label;
class ColorRect;
class VBoxContainer;
} // namespace engine

namespace vandor {

constexpr float OVERHEAD_NO_CAMERA_ZOOM = 4.5f;
// Each skull of the sheet is a region of this size.
constexpr int SKULL_DISPLAY_W = 400;
constexpr int SKULL_DISPLAY_H = 393;

// The horizontal zoom of the tree's current camera; OVERHEAD_NO_CAMERA_ZOOM without one.
float overhead_zoom(const engine::Node& n);

// The health share of a bar: hp / max clamped to 0..1, and 1 when the maximum is 0 or less.
float bar_share(int value, int max);
// Green above a half, amber above a quarter, else red.
engine::Color health_color(float share);

struct Nameplate {
    engine::VBoxContainer* box { nullptr };
    engine::Label* name { nullptr };
    engine::ColorRect* hp_bg { nullptr };
    engine::ColorRect* hp_fill { nullptr };
    engine::ColorRect* mp_bg { nullptr }; // null without a mana bar
    engine::ColorRect* mp_fill { nullptr };
};

// Builds "Nameplate" (NameLabel, HpBarBg, and MpBarBg when asked) on the figure, transparent
// until placed; an empty name shows "...".
Nameplate add_nameplate(engine::Node2D& figure, const std::string& name, float zoom, bool with_mana);
// Once the box has its size: centred over the figure, its bottom edge 10 px above its centre,
// and opaque.
void place_nameplate(engine::VBoxContainer& box, float zoom);
// The fill as wide as the share of its background (of its minimum width while it has no size).
void set_bar(engine::ColorRect& bg, engine::ColorRect& fill, float share);

// "SkullTex": hidden, beside and a little above the figure's centre.
engine::Sprite2D* add_skull(engine::Node2D& figure);
// Shows the skull of an id (1 white, 2 yellow, 3 red, 4 black); any other id hides it.
void show_skull(engine::Sprite2D& skull, int id);

} // namespace vandor
