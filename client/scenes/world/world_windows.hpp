#pragma once
// The windows the world makes although they sit in the interface above it: the interface layer
// each World takes as its child (GameUI) and the menu the local player opens on itself
// (OutfitMenu, at the root). The application says once, at its start, which class makes each
// (register_world_windows, beside register_screens); so nothing of the world includes a window,
// and a World built without them (a bench, a test of the map alone) simply has none.

#include "engine/core/node.hpp"

#include <functional>

namespace vandor {

class GameUI;
class Player;

// Adds the interface layer as a child of the world given and answers it.
using GameUiMaker = std::function<engine::NodeRef<GameUI>(engine::Node& world)>;

// The three forms of the player's own menu.
enum class OutfitPage { Examine, Skin, Name };
using OutfitMenuOpener = std::function<void(Player& player, OutfitPage page)>;

// What makes each; an empty function leaves the world without it.
void set_game_ui_maker(GameUiMaker maker);
void set_outfit_menu_opener(OutfitMenuOpener opener);

// The interface layer, made a child of this world; an empty ref when nothing makes it.
engine::NodeRef<GameUI> add_game_ui(engine::Node& world);
// Opens the player's own menu on this form; false, logged, when nothing opens it.
bool open_outfit_menu(Player& player, OutfitPage page);

} // namespace vandor
