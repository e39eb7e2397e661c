#pragma once
// SpellBookWindow: the spells of the player's class, "Magias da Classe". The interface layer opens
// and closes it (the spells key and the top bar's book button) under the node name
// SpellBookWindow, with an EscClosable and a KeyCloser for "spells"; its close button frees it.

#include "engine/ui/window.hpp"

#include <string>

namespace vandor {

class SpellBookWindow : public engine::Window {
public:
    static constexpr const char* NODE_NAME = "SpellBookWindow";

    SpellBookWindow();
    // The class whose spells it lists (the class last announced by player_class_changed).
    void setup(const std::string& class_key);
};

} // namespace vandor
