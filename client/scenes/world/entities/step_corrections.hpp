#pragma once
// StepCorrections: the server's word on the local character's steps. It keeps the steps'
// numbering (the last step sent and the last one the server acknowledged) and the time of the
// server's last word on the tile, takes acknowledgements, and weighs the server's tile and its
// corrections against the step on screen: a small difference while walking is taken silently,
// stale, impossible or other-floor corrections are ignored, anything else snaps the character to
// the server's tile. It is given the Player it serves, whose tile, glide and walk it sets; the
// Player keeps its own names for these operations as one-line forwarders.

#include "engine/core/math.hpp"

#include <cstdint>

namespace vandor {

class Player;

class StepCorrections {
public:
    using Vec2i = engine::Vec2i;

    explicit StepCorrections(Player& player)
        : _player(player) {}
    StepCorrections(const StepCorrections&) = delete;
    StepCorrections& operator=(const StepCorrections&) = delete;

    int move_seq { 0 };          // the number of the last step sent
    int last_ack_seq { 0 };      // the highest step number the server acknowledged
    uint64_t last_auth_ms { 0 }; // when the server last told the tile (the tree's clock)

    void confirm_move_ack(int seq);
    void apply_authoritative_pos(int x, int y, int floor_);
    void snap_to(int x, int y, int seq);

private:
    // The character put on `tile` at once: the path dropped, a short glide, a goal walk planned
    // again from there.
    void hard_snap(Vec2i tile);

    Player& _player;
};

} // namespace vandor
