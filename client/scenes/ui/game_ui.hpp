#pragma once
// GameUI: the interface layer drawn above the world. Each world makes one at its build and adds
// it as its own child, so it lives and ends with the world (a floor change keeps it). For now it
// holds the minimap, whose floor-image preload the game controller waits for on entry; the HUD,
// chat, side panel, windows and touch controls are built into this same class later.

#include "engine/render/canvas_layer.hpp"

namespace vandor {

class MiniMap;

class GameUI : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 10;

    GameUI();

    MiniMap* minimap() const { return _minimap; }

private:
    MiniMap* _minimap { nullptr };
};

} // namespace vandor
