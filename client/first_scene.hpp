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
// selection and the game.
void register_screens();
// The update screen, which hands over to the login screen (the screens registered first).
std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree& tree, const AppOptions& options);

} // namespace vandor
