#pragma once
// SpellBookWindow: "Grimório", every spell of the character's class in the class's order with the
// level it needs, its mana cost, its cooldown and its description; spells above the character's
// level are dimmed and say from which level they unlock. It only informs. The interface layer
// opens and closes it (the spells key and the top bar's book button) under the node name
// SpellBookWindow, with an EscClosable and a KeyCloser for "spells"; it is drawn once, on opening.

#include "engine/ui/window.hpp"

#include <cstdint>
#include <string>

namespace vandor {

class SpellBookWindow : public engine::Window {
public:
    static constexpr const char* NODE_NAME = "SpellBookWindow";
    static constexpr float WIDTH = 460;
    static constexpr float HEIGHT = 420;

    SpellBookWindow();
    // Lists the spells of that class for a character of that level.
    void setup(const std::string& class_key, int64_t level);
};

} // namespace vandor
