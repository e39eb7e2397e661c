// The game screen's parts as its handler families see them (game_context.hpp).
#include "client/scenes/game/game_context.hpp"

#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "client/services/named_values.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"

namespace vandor {

engine::Node& GameContext::node() const { return _game; }

engine::SceneTree* GameContext::tree() const { return _game.tree(); }

// Can be null, so callers test it on each use. A world returned here may not be ready yet;
// world_is_ready() tells that apart.
World* GameContext::world() const { return _game._world.get(); }

bool GameContext::world_is_ready() const { return _game._world.valid() && _game._world_ready; }

bool GameContext::map_changing() const { return _game._map_changing; }

Player* GameContext::player() const { return _game._get_player(); }

// Looked up again on each call and not cached, so it follows a change of character. Outside the
// scene tree it is -1.
int GameContext::own_id() const {
    if (!_game.tree()) return -1;
    return NamedValues(*_game.tree()).own_character_id();
}

int GameContext::current_floor() const {
    World* w = world();
    return w ? w->_current_world_floor() : 0;
}

// With the player on floor -1, a message for floor 0 is for another floor. A message without a
// floor is never turned away, and the world is tested first because current_floor() gives 0
// without one.
bool GameContext::is_for_other_floor(const Record& msg) const {
    if (!world() || !engine::rec::has(msg, "floor")) return false;
    return read_int(msg, "floor", 0) != current_floor();
}

template <class T> T* GameContext::service_window(std::string_view group) const {
    engine::SceneTree* t = tree();
    if (!t) return nullptr;
    // The group may hold nodes of other types, which the cast skips. A window already queued for
    // deletion is skipped too, so a caller does not fill one that is about to go.
    for (engine::Node* n : t->nodes_in_group(group))
        if (auto* found = dynamic_cast<T*>(n); found && !found->is_queued_for_deletion()) return found;
    return nullptr;
}

// The template's body is in this source file, so other files can link only to the types listed
// here. A new window type needs its own line.
template ShopUI* GameContext::service_window<ShopUI>(std::string_view) const;
template BankUI* GameContext::service_window<BankUI>(std::string_view) const;
template TransportUI* GameContext::service_window<TransportUI>(std::string_view) const;
template PileInspector* GameContext::service_window<PileInspector>(std::string_view) const;

// This and the calls below pass straight on to the controller's arrival and death parts, which
// must exist by then: the pointers are not tested.
void GameContext::hold_player_spawn(const Record& msg) { _game._arrivals->hold_player_spawn(msg); }

void GameContext::hold_dead_body(const Record& body) { _game._arrivals->hold_dead_body(body); }

void GameContext::hold_ground_item_spawn(const Record& msg) { _game._arrivals->hold_ground_item_spawn(msg); }

void GameContext::hold_ground_item_remove(const Record& msg) {
    _game._arrivals->hold_ground_item_remove(msg);
}

void GameContext::spawn_dead_body_at(const std::string& cls, int tile_x, int tile_y) {
    _game._arrivals->_spawn_dead_body_at(cls, tile_x, tile_y);
}

void GameContext::spawn_player_dead_body(engine::Node* player) {
    _game._arrivals->_spawn_player_dead_body(player);
}

void GameContext::clear_backpack_on_death() { _game._death->_clear_backpack_on_death(); }

void GameContext::clear_all_inventory_on_death() { _game._death->_clear_all_inventory_on_death(); }

void GameContext::player_died() { _game._death->_on_player_died(); }

void GameContext::refuse_awaited_switch(const std::string& reason) {
    // take_answer decides whether a switch was waiting. If none was, nothing is refused and the
    // notice has no further effect here.
    if (_game._saver->take_answer(GameSaver::Awaited::Switch)) _game._on_switch_refused(reason, false);
}

} // namespace vandor
