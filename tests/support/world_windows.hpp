#pragma once
// A World built straight, outside the game's screens, gets its interface layer and the player's
// own menu as in the application: call this before making the World.

#include "client/first_scene.hpp"

namespace testkit {

inline void fill_world_windows() { vandor::register_world_windows(); }

} // namespace testkit
