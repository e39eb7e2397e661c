#pragma once
// The screens a player moves between. A screen asks for the next one by its kind, and the
// application says once, at its start, which class makes each kind (register_screens, beside the
// first scene); so no screen includes another, and a test can stand anything in for a screen.

#include <functional>
#include <memory>

namespace engine {
class Node;
class SceneTree;
} // namespace engine

namespace vandor {

enum class Screen { Login, CharacterSelect, Game };

using ScreenFactory = std::function<std::unique_ptr<engine::Node>()>;

// What makes a screen of this kind; an empty factory leaves the kind without one.
void set_screen_factory(Screen screen, ScreenFactory factory);

// A new screen of this kind; nullptr, logged, when nothing makes that kind.
std::unique_ptr<engine::Node> make_screen(Screen screen);

// Hands the tree over to a new screen of this kind at the end of the frame; false, and the
// current screen stays, when nothing makes that kind.
bool change_screen(engine::SceneTree& tree, Screen screen);

} // namespace vandor
