#pragma once
// DeathScreen: what the interface shows over the world when the local character has died: the
// title "Fim de Jogo" and the button "Renascer no Templo", which raises respawn_requested.
// death_screen_show of the event bus shows it and death_screen_hide hides it; it takes clicks
// while the game's time stands still behind it.

#include "engine/ui/control.hpp"

namespace vandor {

class DeathScreen : public engine::Control {
public:
    DeathScreen();

protected:
    void ready() override;
};

} // namespace vandor
