/*
 * Keeps one factory per screen kind in a table indexed by the enum's value, and builds screens
 * from it on request. A kind whose slot is empty ends in a logged error and leaves the scene tree
 * untouched.
 */
#include "client/services/screens.hpp"

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace vandor {
namespace {

// Same order as the Screen enumerators, since the enum's value indexes this list. Its length also
// sizes the factory table.
constexpr const char* SCREEN_NAMES[] = { "Login", "CharacterSelect", "Game" };

// Built on the first call, so a registration made during static initialisation finds the table
// ready.
std::array<ScreenFactory, std::size(SCREEN_NAMES)>& factories() {
    static std::array<ScreenFactory, std::size(SCREEN_NAMES)> made_by;
    return made_by;
}

} // namespace

void set_screen_factory(Screen screen, ScreenFactory factory) {
    factories()[static_cast<size_t>(screen)] = std::move(factory);
}

std::unique_ptr<engine::Node> make_screen(Screen screen) {
    const ScreenFactory& make = factories()[static_cast<size_t>(screen)];
    if (!make) {
        engine::log::error(std::string("Telas: nenhuma tela registrada para ") +
                           SCREEN_NAMES[static_cast<size_t>(screen)]);
        return nullptr;
    }
    return make();
}

bool change_screen(engine::SceneTree& tree, Screen screen) {
    // Made before the tree is touched, so a failure keeps the current screen.
    std::unique_ptr<engine::Node> next = make_screen(screen);
    if (!next) return false;
    tree.change_scene(std::move(next));
    return true;
}

} // namespace vandor
