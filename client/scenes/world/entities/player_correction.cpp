// The StepCorrections part (step_corrections.hpp): the server's word on the local character's
// position: step acknowledgements, the server's tile and floor, and corrections of a step. A
// small difference while walking is taken silently (the sprite finishes its glide and the next
// step starts from the server's tile); stale, impossible or other-floor corrections are ignored;
// anything else snaps the character to the server's tile and plans a goal walk again from there.
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/step_corrections.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"

namespace vandor {

using engine::Vec2i;

void StepCorrections::confirm_move_ack(int seq) {
    if (seq > last_ack_seq) last_ack_seq = seq;
}

void StepCorrections::apply_authoritative_pos(int x, int y, int floor_) {
    Player& p = _player;
    const World* w = p.world_ref.get();
    if (!w || floor_ != w->_current_world_floor()) return;
    last_auth_ms = uint64_t(clock_ms(p));
    const Vec2i tile { x, y };
    if (tile == p.grid_pos) return;
    const int64_t unacked = int64_t(move_seq) - last_ack_seq;
    if (Player::_manhattan(p.grid_pos, tile) <= 1 && unacked <= Player::MAX_UNACKED_SILENT &&
        p.is_walking()) {
        p.grid_pos = tile;
        events().player_grid_moved.emit(tile);
        return;
    }
    if (!w->is_passable(x, y)) return;
    hard_snap(tile);
}

void StepCorrections::snap_to(int x, int y, int seq) {
    if (seq >= 0 && seq < move_seq) return; // answers an older step than the last one sent
    const World* w = _player.world_ref.get();
    if (w && !w->is_passable(x, y)) return;
    const Vec2i tile { x, y };
    if (tile == _player.grid_pos) return;
    hard_snap(tile);
}

void StepCorrections::hard_snap(Vec2i tile) {
    Player& p = _player;
    p._walk_path.clear();
    p.grid_pos = tile;
    events().player_grid_moved.emit(tile);
    p._move_tween.stop();
    p._move_tween.start(p.position(), cell_center(tile), Player::SNAP_GLIDE);
    p._move_timer = 0;
    p._walk.replan_after_snap(tile);
}

} // namespace vandor
