// The local character's monster and player targets, as far as pointing at them goes: choosing,
// clearing and announcing them, and finding who stands on a tile. Acting on the targets (attacks,
// chasing, keeping distance), following and another player's menu come with the attack work.
#include "client/scenes/entities/enemy.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/scenes/entities/remote_player.hpp"
#include "client/scenes/game/world.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"

namespace vandor {

using engine::Vec2i;

void Player::_set_target(Enemy* enemy) {
    if (Enemy* old = _target_enemy.get()) old->set_targeted(false);
    _target_enemy.reset(enemy);
    if (enemy) enemy->set_targeted(true);
    events().player_target_changed.emit(enemy);
}

void Player::_try_target_enemy_at(Vec2i tile) {
    _set_target(nullptr);
    const World* w = world_ref.get();
    if (!w) return;
    for (Enemy* e : w->get_enemies()) {
        if (e->grid_pos != tile || e->is_companion) continue;
        _set_target(e);
        _walk_path.clear();
        _drop_pending_interact();
        return;
    }
}

void Player::_set_pvp_target(RemotePlayer* player) {
    if (events().is_in_pz(grid_pos.x, grid_pos.y)) return;
    if (RemotePlayer* followed = _follow_player.get()) followed->set_follow_target(false);
    if (RemotePlayer* old = _target_player.get()) old->set_pvp_target(false);
    _follow_player.reset();
    _target_player.reset(player);
    if (player) player->set_pvp_target(true);
    events().pvp_target_changed.emit(player);
    if (!player) return;
    _walk_path.clear();
    _drop_pending_interact();
}

void Player::_clear_pvp_target_and_follow() {
    if (RemotePlayer* rp = _target_player.get()) rp->set_pvp_target(false);
    if (RemotePlayer* rp = _follow_player.get()) rp->set_follow_target(false);
    _target_player.reset();
    _follow_player.reset();
    events().pvp_target_changed.emit(nullptr);
}

void Player::_open_player_context_menu(Vec2, RemotePlayer*) {
    // The menu of another player (inspect, follow, attack, whisper, party) is the attack work's.
}

RemotePlayer* Player::_get_remote_player_at(Vec2i tile) const {
    if (!tree()) return nullptr;
    for (engine::Node* n : tree()->nodes_in_group("remote_players"))
        if (auto* rp = dynamic_cast<RemotePlayer*>(n); rp && rp->grid_pos == tile) return rp;
    return nullptr;
}

Enemy* Player::_enemy_at(Vec2i tile) const {
    const World* w = world_ref.get();
    if (!w) return nullptr;
    for (Enemy* e : w->get_enemies())
        if (e->grid_pos == tile) return e;
    return nullptr;
}

bool Player::_enemy_stands_on(Vec2i tile) const {
    if (!tree()) return false;
    for (engine::Node* n : tree()->nodes_in_group("enemies"))
        if (auto* e = dynamic_cast<Enemy*>(n); e && e->grid_pos == tile) return true;
    return false;
}

// ---------------------------------------------------------------- the action keys
// Entry points of the attack, spell and item keys (and the touch attack button); their bodies
// come with the attack, spell and item work.

void Player::try_attack() {}
void Player::_cast_spell(const std::string&) {}
void Player::_interact_action() {}
void Player::_use_hotbar_slot(int) {}

} // namespace vandor
