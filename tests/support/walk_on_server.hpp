#pragma once
// For end-to-end walks: frames paced in real time (the server paces steps by its own clock) and
// the server's answers about the player's position handed on to the player as the game
// controller's dispatch does (taking one twice changes nothing, so this may stand beside it).

#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/services.hpp"
#include "engine/core/record.hpp"
#include "support/game_probe.hpp"
#include "support/running_app.hpp"

#include <chrono>
#include <climits>
#include <string>
#include <thread>

namespace testkit {

inline void paced(RunningApp& run, int frames) {
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        run.app->frame(1.0 / 60.0);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
}

// Connected for as long as `life` lives.
inline void route_position_answers(engine::Lifetime& life, vandor::Game* g) {
    vandor::net().message_received.connect(life, [g](const engine::Record& m) {
        namespace rec = engine::rec;
        const std::string type = rec::s(m, "type");
        auto whole = [&](const char* k, int def) {
            return rec::clamp_int(rec::i(m, k, def), INT32_MIN, INT32_MAX);
        };
        vandor::Player* pl = vandor::GameProbe::get_player(*g);
        if (!pl) return;
        if (type == "player_move_ack") pl->confirm_move_ack(whole("seq", 0));
        if (type == "player_pos_auth")
            pl->apply_authoritative_pos(whole("x", 0), whole("y", 0), whole("floor", 0));
        if (type == "player_correct") pl->snap_to(whole("x", 0), whole("y", 0), whole("seq", -1));
    });
}

} // namespace testkit
