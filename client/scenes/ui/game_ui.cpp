/*
 * Assembles the in-game interface as children of one canvas layer and links it to the event bus.
 * The lasting panels are created in the constructor, whereas the world map and the character
 * selection are created on demand and removed again by the same toggle. Keys that reach
 * unhandled_input become a logout request or the character selection toggle. Requests for service
 * windows are listened to only while the layer is in the tree.
 */
#include "client/scenes/ui/game_ui.hpp"

#include "client/scenes/ui/char_select_overlay.hpp"
#include "client/scenes/ui/chat_tabs.hpp"
#include "client/scenes/ui/death_screen.hpp"
#include "client/scenes/ui/expanded_map.hpp"
#include "client/scenes/ui/hotkey_bar.hpp"
#include "client/scenes/ui/mobile_controls.hpp"
#include "client/scenes/ui/party_invite_panel.hpp"
#include "client/scenes/ui/party_panel.hpp"
#include "client/scenes/ui/pile_inspector.hpp"
#include "client/scenes/ui/side_panel.hpp"
#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/viewport.hpp"

#include <SDL2/SDL_keycode.h>
#include <cmath>

namespace vandor {

namespace rec = engine::rec;

GameUI::GameUI()
    : CanvasLayer("GameUI") {
    set_layer(LAYER);
    _add_map_and_party_panels();
    // Built by hand rather than through add, so that it already belongs to its group when it
    // becomes a child. Ownership moves to the layer, and the member is a plain pointer to the
    // child.
    auto inspector = std::make_unique<PileInspector>();
    inspector->add_to_group("pile_inspector");
    _pile_inspector = static_cast<PileInspector*>(add_child(std::move(inspector)));
    _hotkey_bar = add<HotkeyBar>();
    _chat_tabs = add<ChatTabs>();
    // The chat starts right of the hotkey bar (6 px from the edge, one slot wide), 4 px clear.
    _chat_tabs->set_offset(engine::Side::Left, 6.0f + HotkeyBar::SLOT_SIZE + 4.0f);
    // Last, so that it lies over the rest of the interface.
    _death_screen = add<DeathScreen>();
}

// Searches by node name on each call, so no pointer has to be kept in step with the overlay's
// life. One already queued for deletion counts as closed, and the result is then null.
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
    // Ignoring key repeats keeps a held swap key from opening and closing the overlay over and
    // over.
    if (event.type != engine::InputEvent::Type::Key || !event.pressed || event.echo) return;
    if (event.keycode == SDLK_l && event.ctrl()) {
        event.handled = true;
        events().logout_requested.emit();
        return;
    }
    // Read on every press, so a changed binding applies at once. The value 0 never matches, which
    // also keeps key events without a known keycode from triggering the swap. Ctrl and Alt
    // combinations are left alone, but Shift does not block it.
    const int swap = settings().key("char_swap");
    if (swap != 0 && event.keycode == swap && !event.ctrl() && !event.alt()) {
        event.handled = true;
        toggle_char_select_overlay();
    }
}

void GameUI::_add_map_and_party_panels() {
    _mobile_controls = add<MobileControls>();
    _side_panel = add<SidePanel>();
    // Both sides are anchored to the right edge and the left one is pulled in by WIDTH, giving a
    // strip of constant width over the full height.
    _side_panel->set_anchor(engine::Side::Left, 1);
    _side_panel->set_anchor(engine::Side::Right, 1);
    _side_panel->set_anchor(engine::Side::Top, 0);
    _side_panel->set_anchor(engine::Side::Bottom, 1);
    _side_panel->set_offset(engine::Side::Left, -SidePanel::WIDTH);
    _side_panel->set_offset(engine::Side::Right, 0);
    _side_panel->set_offset(engine::Side::Top, 0);
    _side_panel->set_offset(engine::Side::Bottom, 0);
    _party_panel = add<PartyPanel>();
    _party_invite_panel = add<PartyInvitePanel>();
    events().toggle_world_map.connect(*this, [this] {
        if (ExpandedMap* open = _world_map.get()) {
            open->queue_free();
            // Cleared at once, so that world_map() reports no map and the next toggle opens a new
            // one instead of closing this one a second time.
            _world_map.reset();
            return;
        }
        auto* map = add<ExpandedMap>();
        const engine::Vec2 vs = engine::viewport().size();
        // A centred square of nine tenths of the shorter side, floored to whole pixels. At 1024 x
        // 768 the side is 691 (from 691.2), with its corner at 166, 38 (from 166.5 and 38.5). It
        // is computed here only when the map opens.
        const float side = std::floor(0.9f * std::min(vs.x, vs.y));
        map->set_rect({ std::floor((vs.x - side) * 0.5f), std::floor((vs.y - side) * 0.5f), side, side });
        _world_map = map;
    });
}

MiniMap* GameUI::minimap() const { return _side_panel ? _side_panel->minimap() : nullptr; }

// Null while the map is closed, so callers must check.
ExpandedMap* GameUI::world_map() const { return _world_map.get(); }

// Paired with exit_tree, so that leaving and re-entering the tree does not connect an opener
// twice. toggle_world_map is not part of the pair: it is connected once, at construction.
void GameUI::enter_tree() {
    Events& ev = events();
    ev.shop_opened.connect(*this,
                           [this](const Record& cfg, const std::string& type) { _open_shop(cfg, type); });
    ev.market_opened.connect(*this, [this](const Record& cfg) { _open_market(cfg); });
    ev.transport_opened.connect(*this, [this](const Record& cfg) { _open_transport(cfg); });
    ev.bank_opened.connect(*this, [this](const Record& cfg) { _open_bank(cfg); });
    ev.quest_offered.connect(
        *this, [this](const Record& quests, const std::string& name) { _open_quest_dialog(quests, name); });
}

// A signal added to enter_tree needs its disconnect here too, or its opener would run once more
// per event after each re-entry.
void GameUI::exit_tree() {
    Events& ev = events();
    ev.shop_opened.disconnect(*this);
    ev.market_opened.disconnect(*this);
    ev.transport_opened.disconnect(*this);
    ev.bank_opened.disconnect(*this);
    ev.quest_offered.disconnect(*this);
}

// The service windows are not built yet: each opener says what was asked for.
void GameUI::_open_shop(const Record& npc_cfg, const std::string& npc_type) {
    engine::log::print("GameUI: loja pedida (" + rec::s(npc_cfg, "name", "Loja") + ", " + npc_type + ")");
}

void GameUI::_open_market(const Record&) { engine::log::print("GameUI: mercado pedido"); }

void GameUI::_open_transport(const Record& npc_cfg) {
    engine::log::print("GameUI: transporte pedido (" + rec::s(npc_cfg, "name", "Mestre Cartógrafo") + ")");
}

void GameUI::_open_bank(const Record& npc_cfg) {
    engine::log::print("GameUI: banco pedido (" + rec::s(npc_cfg, "name", "Banco") + ")");
}

// Only an array is counted; a record of another kind is logged as 0 quests.
void GameUI::_open_quest_dialog(const Record& quests, const std::string& npc_name) {
    engine::log::print("GameUI: missoes de " + npc_name + " pedidas (" +
                       std::to_string(quests.is_array() ? quests.size() : 0) + ")");
}

} // namespace vandor
