#pragma once
// What the application starts: the global services, then the first screen.

#include <memory>

namespace engine {
class Node;
class SceneTree;
} // namespace engine

namespace vandor {

struct AppOptions;

// Creates the global services in the order the screens need them; false when one failed.
bool start_services(engine::SceneTree& tree, const AppOptions& options);
std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree& tree, const AppOptions& options);

} // namespace vandor
