#include "client/scenes/ui/game_ui.hpp"

#include "client/scenes/ui/char_select_overlay.hpp"
#include "client/scenes/ui/chat_tabs.hpp"
#include "client/scenes/ui/death_screen.hpp"
#include "client/scenes/ui/hotkey_bar.hpp"
#include "client/scenes/ui/mini_map.hpp"
#include "client/scenes/ui/pile_inspector.hpp"
#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"

#include <SDL2/SDL_keycode.h>

namespace vandor {

GameUI::GameUI()
    : CanvasLayer("GameUI") {
    set_layer(LAYER);
    _minimap = add<MiniMap>();
    _hotkey_bar = add<HotkeyBar>();
    _chat_tabs = add<ChatTabs>();
    _pile_inspector = add<PileInspector>();
    // Last, so that it lies over the rest of the interface.
    _death_screen = add<DeathScreen>();
}

CharSelectOverlay* GameUI::char_select_overlay() const {
    auto* o = dynamic_cast<CharSelectOverlay*>(find_child(CharSelectOverlay::NODE_NAME));
    return o && !o->is_queued_for_deletion() ? o : nullptr;
}

void GameUI::toggle_char_select_overlay() {
    if (CharSelectOverlay* open = char_select_overlay()) {
        open->close();
        return;
    }
    add<CharSelectOverlay>();
}

void GameUI::unhandled_input(engine::InputEvent& event) {
    if (event.type != engine::InputEvent::Type::Key || !event.pressed || event.echo) return;
    if (event.keycode == SDLK_l && event.ctrl()) {
        event.handled = true;
        events().logout_requested.emit();
        return;
    }
    const int swap = settings().key("char_swap");
    if (swap != 0 && event.keycode == swap && !event.ctrl() && !event.alt()) {
        event.handled = true;
        toggle_char_select_overlay();
    }
}

} // namespace vandor
