/*
 * Connects the client's start-up to its concrete classes. start_services builds the global
 * services and hangs them on the tree; create_first_scene then fills the screen registry and
 * returns the bootstrap scene. The factories and window makers are callbacks handed to other
 * modules, which can so open screens and windows by key or by call. App::init runs start_services
 * before create_first_scene.
 */
#include "client/first_scene.hpp"

#include "client/app.hpp"
#include "client/scenes/bootstrap/bootstrap_scene.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/windows/outfit_menu.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world_windows.hpp"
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
    // An empty server_url, the default without --server, leaves the value under this name
    // untouched.
    if (!options.server_url.empty()) NamedValues(tree).set(named::net_server_url, options.server_url);
    return true;
}

void register_world_windows() {
    set_game_ui_maker([](engine::Node& world) {
        // The world takes ownership of the new node; the cast back holds because the child was
        // made as a GameUI right here.
        return engine::NodeRef<GameUI>(static_cast<GameUI*>(world.add_child(std::make_unique<GameUI>())));
    });
    set_outfit_menu_opener([](Player& player, OutfitPage page) {
        engine::SceneTree* tree = player.tree();
        // A player outside the tree gives no root to hang the menu on, so the request is dropped.
        if (!tree) return;
        // Every call makes a new menu, and it is already in the tree when one of the open calls
        // below runs.
        auto* menu = static_cast<OutfitMenu*>(tree->root().add_child(std::make_unique<OutfitMenu>()));
        switch (page) {
        case OutfitPage::Examine:
            menu->open_examine(&player);
            break;
        case OutfitPage::Skin:
            menu->open_skin(&player);
            break;
        case OutfitPage::Name:
            menu->open_name(&player);
            break;
        }
    });
}

void register_screens() {
    set_screen_factory(Screen::Login, make_main_menu);
    set_screen_factory(Screen::CharacterSelect, make_class_select);
    set_screen_factory(Screen::Game, make_game_scene);
    register_world_windows(); // the game's world makes them
}

std::unique_ptr<engine::Node> create_first_scene(engine::SceneTree&, const AppOptions&) {
    register_screens();
    return std::make_unique<BootstrapScene>();
}

} // namespace vandor
