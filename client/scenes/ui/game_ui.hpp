#pragma once
// GameUI: the interface layer drawn above the world. Each world makes one at its build and adds
// it as its own child, so it lives and ends with the world (a floor change keeps it). For now it
// holds the minimap, whose floor-image preload the game controller waits for on entry, and the
// ground-pile inspector (in the group "pile_inspector" for the whole game); the HUD, chat, side
// panel, windows and touch controls are built into this same class later.
//
// The NPC service windows open here, on the event-bus signals an NPC raises when the player talks
// to it; until the windows exist the openers only log which service was asked for.

#include "engine/core/record.hpp"
#include "engine/render/canvas_layer.hpp"

#include <string>

namespace vandor {

class MiniMap;
class PileInspector;

class GameUI : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 10;

    GameUI();

    MiniMap* minimap() const { return _minimap; }
    PileInspector* pile_inspector() const { return _pile_inspector; }

    void _open_shop(const engine::Record& npc_cfg, const std::string& npc_type = "");
    void _open_market(const engine::Record& npc_cfg);
    void _open_transport(const engine::Record& npc_cfg);
    void _open_bank(const engine::Record& npc_cfg);
    void _open_quest_dialog(const engine::Record& quests, const std::string& npc_name);

protected:
    void enter_tree() override;
    void exit_tree() override;

private:
    MiniMap* _minimap { nullptr };
    PileInspector* _pile_inspector { nullptr };
};

} // namespace vandor
