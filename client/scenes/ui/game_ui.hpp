#pragma once
// GameUI: the interface layer drawn above the world. Each world makes one at its build and adds
// it as its own child, so it lives and ends with the world (a floor change keeps it). For now it
// holds the minimap, whose floor-image preload the game controller waits for on entry, the chat
// tabs and the ground-pile inspector; the HUD, side panel, window openers and touch controls are
// built into this same class later.

#include "engine/render/canvas_layer.hpp"

namespace vandor {

class MiniMap;
class ChatTabs;
class PileInspector;

class GameUI : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 10;

    GameUI();

    MiniMap* minimap() const { return _minimap; }
    ChatTabs* chat_tabs() const { return _chat_tabs; }
    PileInspector* pile_inspector() const { return _pile_inspector; }

private:
    MiniMap* _minimap { nullptr };
    ChatTabs* _chat_tabs { nullptr };
    PileInspector* _pile_inspector { nullptr };
};

} // namespace vandor
