#include "client/scenes/ui/game_ui.hpp"

#include "client/scenes/ui/chat_tabs.hpp"
#include "client/scenes/ui/mini_map.hpp"
#include "client/scenes/ui/pile_inspector.hpp"

namespace vandor {

GameUI::GameUI()
    : CanvasLayer("GameUI") {
    set_layer(LAYER);
    _minimap = add<MiniMap>();
    _chat_tabs = add<ChatTabs>();
    _pile_inspector = add<PileInspector>();
}

} // namespace vandor
