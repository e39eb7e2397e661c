/*
 * Holds one replaceable function for each window and calls it on request, so the world reaches
 * them without knowing their classes.
 */
#include "client/scenes/world/world_windows.hpp"

#include "engine/core/log.hpp"

#include <utility>

namespace vandor {
namespace {

// A static inside the function is built on first use, so setting it during another file's static
// initialisation still works.
GameUiMaker& game_ui_maker() {
    static GameUiMaker maker;
    return maker;
}

OutfitMenuOpener& outfit_menu_opener() {
    static OutfitMenuOpener opener;
    return opener;
}

} // namespace

void set_game_ui_maker(GameUiMaker maker) { game_ui_maker() = std::move(maker); }

void set_outfit_menu_opener(OutfitMenuOpener opener) { outfit_menu_opener() = std::move(opener); }

engine::NodeRef<GameUI> add_game_ui(engine::Node& world) {
    const GameUiMaker& make = game_ui_maker();
    // Calling an empty std::function throws, hence the test.
    return make ? make(world) : engine::NodeRef<GameUI> {};
}

bool open_outfit_menu(Player& player, OutfitPage page) {
    const OutfitMenuOpener& open = outfit_menu_opener();
    if (!open) {
        engine::log::error("Mundo: nenhum menu de aparencia registrado");
        return false;
    }
    open(player, page);
    return true;
}

} // namespace vandor
