#pragma once
// What the application starts: the global services, the screens, then the first screen.

#include <memory>

namespace engine {
class Node;
class SceneTree;
} // namespace engine

namespace vandor {

struct AppOptions;

// Creates the global services in the order the screens need them; false when one failed.
bool start_services(engine::SceneTree& tree, const AppOptions& options);
// Says which class makes each screen the others ask for: the login screen, the character
// selection and the game (and the world's windows, as the game's world makes them).
void register_screens();
// Says which class makes the windows a world makes above itself: its interface layer and the
// player's own outfit menu.
void register_world_windows();
// The update screen, which hands over to the login screen (the screens registered first).
std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree& tree, const AppOptions& options);

} // namespace vandor
