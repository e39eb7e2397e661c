// The server's word on the local character's position: step acknowledgements, the server's tile
// and floor, and corrections of a step. A small difference while walking is taken silently (the
// sprite finishes its glide and the next step starts from the server's tile); stale, impossible
// or other-floor corrections are ignored; anything else snaps the character to the server's tile
// and plans a goal walk again from there.
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"

namespace vandor {

using engine::Vec2i;

void Player::confirm_move_ack(int seq) {
    if (seq > _last_ack_seq) _last_ack_seq = seq;
}

void Player::apply_authoritative_pos(int x, int y, int floor_) {
    const World* w = world_ref.get();
    if (!w || floor_ != w->_current_world_floor()) return;
    _last_auth_ms = uint64_t(clock_ms(*this));
    const Vec2i tile { x, y };
    if (tile == grid_pos) return;
    const int64_t unacked = int64_t(_move_seq) - _last_ack_seq;
    if (_manhattan(grid_pos, tile) <= 1 && unacked <= MAX_UNACKED_SILENT && is_walking()) {
        grid_pos = tile;
        events().player_grid_moved.emit(tile);
        return;
    }
    if (!w->is_passable(x, y)) return;
    _hard_snap(tile);
}

void Player::snap_to(int x, int y, int seq) {
    if (seq >= 0 && seq < _move_seq) return; // answers an older step than the last one sent
    const World* w = world_ref.get();
    if (w && !w->is_passable(x, y)) return;
    const Vec2i tile { x, y };
    if (tile == grid_pos) return;
    _hard_snap(tile);
}

void Player::_hard_snap(Vec2i tile) {
    _walk_path.clear();
    grid_pos = tile;
    events().player_grid_moved.emit(tile);
    _move_tween.stop();
    _move_tween.start(position(), cell_center(tile), SNAP_GLIDE);
    _move_timer = 0;
    _walk.replan_after_snap(tile);
}

} // namespace vandor
