#pragma once
// GameUI: the interface layer drawn above the world. Each world makes one at its build and adds
// it as its own child, so it lives and ends with the world (a floor change keeps it). For now it
// holds the minimap (whose floor-image preload the game controller waits for on entry), the
// ground-pile inspector (in the group "pile_inspector" for the whole game), the hotkey bar, the
// chat tabs, the death screen and the character-switch overlay, and takes the keys that leave the
// game (Ctrl+L) or open the switch (the char_swap key); the HUD, side panel, windows and touch
// controls are built into this same class later.
//
// The NPC service windows open here, on the event-bus signals an NPC raises when the player talks
// to it; until the windows exist the openers only log which service was asked for.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/render/canvas_layer.hpp"

#include <string>

namespace vandor {

class ChatTabs;
class CharSelectOverlay;
class DeathScreen;
class ExpandedMap;
class HotkeyBar;
class MiniMap;
class MobileControls;
class PartyInvitePanel;
class PartyPanel;
class PileInspector;
class SidePanel;

class GameUI : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 10;

    GameUI();

    MiniMap* minimap() const;
    SidePanel* side_panel() const { return _side_panel; }
    MobileControls* mobile_controls() const { return _mobile_controls; }
    PartyPanel* party_panel() const { return _party_panel; }
    PartyInvitePanel* party_invite_panel() const { return _party_invite_panel; }
    // The open world map; null when none is open.
    ExpandedMap* world_map() const;
    PileInspector* pile_inspector() const { return _pile_inspector; }
    HotkeyBar* hotkey_bar() const { return _hotkey_bar; }
    ChatTabs* chat_tabs() const { return _chat_tabs; }
    DeathScreen* death_screen() const { return _death_screen; }

    // Opens the character-switch overlay, or closes it when it is open.
    void toggle_char_select_overlay();
    // The open overlay; null when none is open.
    CharSelectOverlay* char_select_overlay() const;

    void _open_shop(const engine::Record& npc_cfg, const std::string& npc_type = "");
    void _open_market(const engine::Record& npc_cfg);
    void _open_transport(const engine::Record& npc_cfg);
    void _open_bank(const engine::Record& npc_cfg);
    void _open_quest_dialog(const engine::Record& quests, const std::string& npc_name);

protected:
    void enter_tree() override;
    void exit_tree() override;
    void unhandled_input(engine::InputEvent& event) override;

private:
    // The touch controls, the side panel (with the minimap), the party panels and the world
    // map's toggle, until the interface layer's own layout and keys place them.
    void _add_map_and_party_panels();

    MobileControls* _mobile_controls { nullptr };
    SidePanel* _side_panel { nullptr };
    PartyPanel* _party_panel { nullptr };
    PartyInvitePanel* _party_invite_panel { nullptr };
    engine::NodeRef<ExpandedMap> _world_map;
    PileInspector* _pile_inspector { nullptr };
    HotkeyBar* _hotkey_bar { nullptr };
    ChatTabs* _chat_tabs { nullptr };
    DeathScreen* _death_screen { nullptr };
};

} // namespace vandor
