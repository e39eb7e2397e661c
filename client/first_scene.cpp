#include "client/first_scene.hpp"

#include "client/app.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace vandor {

bool start_services(engine::SceneTree& tree, const AppOptions& options) {
    if (!options.server_url.empty()) tree.set_meta("net_server_url", options.server_url);
    return true;
}

std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree&, const AppOptions&) {
    return std::make_unique<engine::Node>("Bootstrap");
}

} // namespace vandor
