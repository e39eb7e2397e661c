#include "client/first_scene.hpp"

#include "client/app.hpp"
#include "client/scenes/bootstrap/bootstrap_scene.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/services/bootstrap.hpp"
#include "client/services/named_values.hpp"
#include "client/services/screens.hpp"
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

void register_screens() {
    set_screen_factory(Screen::Login, make_main_menu);
    set_screen_factory(Screen::CharacterSelect, make_class_select);
    set_screen_factory(Screen::Game, make_game_scene);
}

std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree&, const AppOptions&) {
    register_screens();
    return std::make_unique<BootstrapScene>();
}

} // namespace vandor
