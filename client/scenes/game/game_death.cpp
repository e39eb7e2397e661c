// The local player's death (game_death.hpp).
#include "client/scenes/game/game_death.hpp"

#include "client/scenes/game/game_context.hpp"
#include "client/scenes/game/game_saver.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace vandor {

using engine::Record;

// The wait runs as a task of the host node, so the signal handler returns at once.
void PlayerDeath::_on_player_died() { _host.start_task(_death_wait()); }

engine::Task PlayerDeath::_death_wait() {
    // Cleared before the wait: a respawn from an earlier death would otherwise cancel this freeze.
    // Only a mark_respawned() during the 0.6 seconds now does.
    _player_respawned = false;
    events().death_screen_show.emit();
    co_await engine::seconds(DEATH_FREEZE_DELAY);
    // The world stands still behind the death screen; the interface and the server go on.
    if (!_player_respawned) _host.tree()->set_time_scale(0);
}

void PlayerDeath::_clear_backpack_on_death() {
    _saver.stop_inventory_timer();
    if (Player* p = _ctx.player()) {
        p->backpack = Record::array();
        // Emitted after the change, since the controller passes this signal on to the saver as
        // well.
        events().inventory_updated.emit();
    }
}

void PlayerDeath::_clear_all_inventory_on_death() {
    _saver.stop_inventory_timer();
    if (Player* p = _ctx.player()) {
        p->backpack = Record::array();
        p->equipment = Record::object();
        // Each slot keeps its key with a null value, so an empty slot differs from a missing one.
        for (const char* slot : Player::EQUIPMENT_SLOTS)
            p->equipment[slot] = nullptr;
        events().inventory_updated.emit();
    }
}

} // namespace vandor
