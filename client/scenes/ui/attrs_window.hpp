#pragma once
// AttrsWindow: the character's attributes, "Atributos". The interface layer opens and closes it
// (the attrs key and the top bar's button) under the node name AttrsWindow, with an EscClosable
// and a KeyCloser for "attrs"; its close button frees it.

#include "engine/ui/window.hpp"

namespace vandor {

class AttrsWindow : public engine::Window {
public:
    static constexpr const char* NODE_NAME = "AttrsWindow";

    AttrsWindow();
};

} // namespace vandor
