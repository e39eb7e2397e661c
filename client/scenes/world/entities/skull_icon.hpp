#pragma once
// The skull icon beside a character's head (the local player, another player): the region of the
// skull sheet for the skull id, 5.4 px high in the world, drawn sharp to the right of the
// character's centre and a little above it. Id 0 hides it; ids outside 1..4 hide it too.

#include <memory>

namespace engine {
class Sprite2D;
}

namespace vandor {

inline constexpr const char* SKULL_SHEET = "res://assets/UI/skull.png";
inline constexpr float SKULL_DISPLAY_W = 400.0f;
inline constexpr float SKULL_DISPLAY_H = 393.0f;

// The icon, hidden, named "SkullTex"; added to the character by the caller.
std::unique_ptr<engine::Sprite2D> make_skull_icon();
void show_skull(engine::Sprite2D& icon, int skull);

} // namespace vandor
