#include "client/first_scene.hpp"

#include "client/app.hpp"
#include "client/scenes/bootstrap/bootstrap_scene.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/services/bootstrap.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace vandor {

bool start_services(engine::SceneTree& tree, const AppOptions& options) {
    // The pack goes in front of the built-in content before anything reads content.
    Bootstrap::start_step();
    Services::create();
    Services::attach(tree);
    tree.root().add_child(std::make_unique<Bootstrap>());
    if (!options.server_url.empty()) NamedValues(tree).set(named::net_server_url, options.server_url);
    return true;
}

std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree&, const AppOptions&) {
    BootstrapScene::set_login_factory(make_main_menu);
    return std::make_unique<BootstrapScene>();
}

} // namespace vandor
