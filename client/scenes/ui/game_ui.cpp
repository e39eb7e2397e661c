#include "client/scenes/ui/game_ui.hpp"

#include "client/scenes/ui/mini_map.hpp"

namespace vandor {

GameUI::GameUI()
    : CanvasLayer("GameUI") {
    set_layer(LAYER);
    _minimap = add<MiniMap>();
}

} // namespace vandor
