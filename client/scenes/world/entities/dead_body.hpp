#pragma once
// A dead player's body: the picture of its class scaled so that its longer side is 32.57 px,
// drawn sharp at draw order 0. The controller places bodies the server reports (one per tile, in
// the group "dead_bodies"); another player that dies in view leaves one where it stood.

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Sprite2D;
}

namespace vandor {

// The node name of every body, by which a floor change finds them.
inline constexpr const char* DEAD_BODY_NODE = "DeadBody";

// "paladin" the archer's body, "sorcerer" the mage's, anything else (and none) the gladiator's.
std::string dead_body_path(std::string_view cls);
// nullptr when the picture does not load.
std::unique_ptr<engine::Sprite2D> make_dead_body(std::string_view cls);

} // namespace vandor
