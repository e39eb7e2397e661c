#pragma once
// DeathScreen: what the interface shows over the world when the local character has died: the
// title "Fim de Jogo" and the button "Renascer no Templo", which raises respawn_requested.
// The interface layer shows it on death_screen_show of the event bus and hides it on
// death_screen_hide; it takes clicks while the game's time stands still behind it.

#include "engine/ui/control.hpp"

namespace vandor {

class DeathScreen : public engine::Control {
public:
    DeathScreen();
};

} // namespace vandor
