// The local player's steps: the step timer's cadence and overshoot carry, how a key step is
// resolved against walls and monsters, Ctrl turns, the player_move sequence, the steps that send
// nothing, the suspended states, the keys a text field takes, the timers of the per-frame update
// and the reset before a floor change.
#include "engine/core/timer.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/line_edit.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

// Has no map of its own: each test builds one with the size and walls it needs. Time advances in
// frames of 1/60 s, so the cadence of the steps can be measured in whole frames.
class PlayerMovement : public PlayerFixture {
protected:
    // Frames (1/60 s each) at which the player's tile changed while `key` was held.
    std::vector<int> step_frames_holding(int32_t key, int frames) {
        std::vector<int> at;
        // Taken before the key goes down, so a step in the very first frame is noted as 1. Only
        // changes of tile are recorded; a frame spent waiting or gliding leaves no entry.
        Vec2i last = player->grid_pos;
        hold(key);
        for (int i = 1; i <= frames; ++i) {
            step_frames(1);
            if (player->grid_pos != last) at.push_back(i);
            last = player->grid_pos;
        }
        release(key);
        return at;
    }
};

} // namespace

// A step takes 0.18 s, or 10.8 frames, so the gaps can only be 10 or 11 frames. The long standing
// at the start must not be made up for: two seconds of it would otherwise come out as about eleven
// steps at once.
TEST_F(PlayerMovement, AHeldKeyStepsAtOnceThenKeepsTheCadenceWithoutABurst) {
    map(open_rows(60, 5), { 1, 2 });
    step_frames(120); // two seconds standing: the timer is far behind
    // One frame for the first step and 180 more for the three seconds after it. 3 / 0.18 is 16.67,
    // so 16 further steps fit, 17 in all, which takes the player from column 1 to column 18.
    const std::vector<int> at = step_frames_holding(SDLK_RIGHT, 181);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 1) << "the first step comes in the first frame";
    for (size_t i = 1; i < at.size(); ++i) {
        const int gap = at[i] - at[i - 1];
        EXPECT_TRUE(gap == 10 || gap == 11) << "step " << i << " after " << gap << " frames";
    }
    // The overshoot of each frame is carried: 3 s after the first step, 3 / 0.18 more steps.
    EXPECT_EQ(at.size(), 17u);
    EXPECT_EQ(player->grid_pos, (Vec2i { 18, 2 }));

    // Haste halves the step.
    PlayerProbe::haste_timer(*player) = 10;
    step_frames(30);
    const std::vector<int> fast = step_frames_holding(SDLK_LEFT, 55);
    for (size_t i = 1; i < fast.size(); ++i)
        EXPECT_TRUE(fast[i] - fast[i - 1] == 5 || fast[i] - fast[i - 1] == 6);
    EXPECT_EQ(fast.size(), 10u);
}

TEST_F(PlayerMovement, WithLongFramesAStepComesEveryFrameAndTheTimerStartsOverWhenFarBehind) {
    map(open_rows(20, 5), { 1, 2 });
    hold(SDLK_RIGHT);
    std::vector<double> timers;
    for (int i = 0; i < 4; ++i) {
        // Each frame is longer than a step, yet gives just one. The timer loses 0.25 and gains
        // 0.18: from 0.18 to 0.11, then to 0.04. The fourth frame would end at -0.03, which is
        // below zero, so a full 0.18 is set as in the first.
        frame(0.25);
        timers.push_back(PlayerProbe::move_timer(*player));
    }
    EXPECT_EQ(player->grid_pos, (Vec2i { 5, 2 })) << "one step in each frame";
    ASSERT_EQ(timers.size(), 4u);
    EXPECT_NEAR(timers[0], 0.18, 1e-9) << "0 - 0.25 + 0.18 stays below 0: a full step";
    EXPECT_NEAR(timers[1], 0.11, 1e-9);
    EXPECT_NEAR(timers[2], 0.04, 1e-9);
    EXPECT_NEAR(timers[3], 0.18, 1e-9);
    // A diagonal costs 1.4142 times the base, and 0.18 x 1.4142 is 0.254556. The tolerance is
    // tight enough to tell this from the exact root of two, which would give 0.254558. With haste
    // the same factor applies to 0.09.
    EXPECT_NEAR(PlayerProbe::step_duration(*player, { 1, 1 }), 0.254556, 1e-9);
    PlayerProbe::haste_timer(*player) = 1;
    EXPECT_NEAR(PlayerProbe::step_duration(*player, { -1, 1 }), 0.127278, 1e-9);
    EXPECT_NEAR(PlayerProbe::step_duration(*player, { 0, -1 }), 0.09, 1e-9);
    EXPECT_NEAR(PlayerProbe::step_duration(*player, { 3, 0 }), 0.09, 1e-9) << "a jump takes the base";
}

TEST_F(PlayerMovement, KeyStepsResolveAgainstWallsAndMonstersAndFaceWhenBlocked) {
    struct Case {
        const char* what;
        // An 'M' becomes plain floor before the map is built and a monster is put there
        // afterwards, so the step is stopped by the monster and not by a wall.
        std::vector<std::string> rows; // the player at (1, 1), 'M' a monster
        std::vector<int32_t> keys;
        Vec2i end;
        int row; // the sheet row faced
    };
    const Case cases[] = {
        { "no corner test for keys", { "...", ".#.", "..." }, { SDLK_RIGHT, SDLK_DOWN }, { 2, 2 }, 2 },
        { "diagonal blocked: the valid side",
          { "...", "...", "..#" },
          { SDLK_RIGHT, SDLK_DOWN },
          { 2, 1 },
          3 },
        { "diagonal and east blocked: south", { "...", "..#", "..#" }, { SDLK_d, SDLK_s }, { 1, 2 }, 2 },
        { "nothing valid: only faces", { "...", "..#", ".##" }, { SDLK_RIGHT, SDLK_DOWN }, { 1, 1 }, 2 },
        { "a monster stops the step", { "...", "..M", "..." }, { SDLK_RIGHT }, { 1, 1 }, 3 },
        { "left and right cancel", { "...", "...", "..." }, { SDLK_LEFT, SDLK_RIGHT, SDLK_UP }, { 1, 0 }, 0 },
        { "W is up", { "...", "...", "..." }, { SDLK_w }, { 1, 0 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = c.rows;
        Vec2i monster { -1, -1 };
        for (size_t y = 0; y < rows.size(); ++y)
            if (size_t x = rows[y].find('M'); x != std::string::npos) {
                monster = { int(x), int(y) };
                rows[y][x] = '.';
            }
        // The old world goes, and one frame lets it be freed, before the next map is built; so
        // each case starts with a new player at (1, 1).
        if (world) world->queue_free();
        frame();
        map(rows, { 1, 1 });
        if (monster.x >= 0) add_monster(monster);
        // All keys go down before the single frame runs, so they are read together as one
        // direction. Pressed with frames between them, the first key would already have made a
        // step of its own.
        for (int32_t k : c.keys)
            hold(k);
        step_frames(1);
        for (int32_t k : c.keys)
            release(k);
        EXPECT_EQ(player->grid_pos, c.end);
        EXPECT_EQ(PlayerProbe::anim_row(*player), c.row);
        // The sprite must show the same row as the animation state, also in the cases where the
        // player only turns.
        EXPECT_EQ(player->sprite()->frame_coords().y, c.row);
    }
}

TEST_F(PlayerMovement, StepsGoOutAsPlayerMoveWithARisingSeqAndCtrlOnlyTurns) {
    map(open_rows(20, 8), { 2, 2 });
    connect();
    hold(SDLK_RIGHT);
    step_frames(1);
    hold(SDLK_DOWN);
    // A quarter of a second: long enough for the diagonal at 0.18 s but too short for a third
    // step, because a diagonal takes about 0.25 s itself. The player goes from (2, 2) to (3, 2)
    // and then to (4, 3).
    step_frames(15); // the diagonal follows 0.18 s later
    release(SDLK_RIGHT);
    release(SDLK_DOWN);
    step_frames(30);
    ASSERT_TRUE(wait_sent("player_move", 2));
    const std::vector<Record> moves = sent("player_move");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(rec::s(moves[0], "direction"), "east");
    EXPECT_EQ(rec::i(moves[0], "seq"), 1);
    EXPECT_EQ(rec::s(moves[1], "direction"), "se");
    EXPECT_EQ(rec::i(moves[1], "seq"), 2);
    EXPECT_EQ(PlayerProbe::move_seq(*player), 2);

    // Ctrl with a direction: a turn at every step interval, never a step.
    hold(SDLK_LCTRL, engine::Mod::CTRL);
    hold(SDLK_UP, engine::Mod::CTRL);
    // 40 frames are about 0.67 s, so a fifth turn at 0.72 s does not fit. Turns take no number
    // from the step sequence, which therefore still reads 2 afterwards.
    step_frames(40);
    release(SDLK_UP);
    release(SDLK_LCTRL);
    flush_sent();
    const std::vector<Record> turns = sent("player_turn");
    EXPECT_EQ(turns.size(), 4u) << "at 0, 0.18, 0.36 and 0.54 s";
    for (const Record& t : turns)
        EXPECT_EQ(rec::s(t, "direction"), "north");
    EXPECT_EQ(PlayerProbe::move_seq(*player), 2);
    EXPECT_EQ(player->grid_pos, (Vec2i { 4, 3 }));
    EXPECT_EQ(PlayerProbe::anim_row(*player), 0);
}

TEST_F(PlayerMovement, AStepOntoAMapExitSendsNoMoveAndTheWalkAnimationEndsOnColumnZero) {
    // The map is six columns wide, so column 5 is its eastern edge and a single step from (4, 2)
    // lands on the exit.
    map(open_rows(6, 5), { 4, 2 }, R"("connections": {"east_border": {"map": "mapa_leste"}})");
    connect();
    std::vector<std::string> requested;
    events().map_transition_requested.connect([&](const std::string& m, Vec2i) { requested.push_back(m); });
    hold(SDLK_RIGHT);
    step_frames(1);
    release(SDLK_RIGHT);
    EXPECT_EQ(player->grid_pos, (Vec2i { 5, 2 }));
    EXPECT_EQ(requested, (std::vector<std::string> { "mapa_leste" }));
    // The step happens on screen and asks for the next map, but it takes no sequence number, in
    // line with no player_move being sent for it.
    EXPECT_EQ(PlayerProbe::move_seq(*player), 0);
    EXPECT_EQ(PlayerProbe::anim_frame(*player), 1);
    EXPECT_FALSE(PlayerProbe::anim_timer(*player)->is_stopped());
    // One second, more than the step and its animation need. By then the figure stands on column
    // 0, the timer has stopped and the position is exactly the centre of the tile.
    step_frames(60);
    flush_sent();
    EXPECT_TRUE(sent("player_move").empty());
    EXPECT_EQ(PlayerProbe::anim_frame(*player), 0);
    EXPECT_TRUE(PlayerProbe::anim_timer(*player)->is_stopped());
    EXPECT_EQ(player->position(), cell_center({ 5, 2 }));

    std::vector<Vec2i> moved;
    events().player_grid_moved.connect([&](Vec2i t) { moved.push_back(t); });
    player->set_grid_pos({ 5, 2 });
    EXPECT_EQ(moved, (std::vector<Vec2i> { { 5, 2 } })) << "also when the tile does not change";
}

TEST_F(PlayerMovement, ChatStunAndDeathHoldEverythingButTheStunCountdown) {
    map(open_rows(20, 5), { 2, 2 });
    // Each countdown is set to one second and the chat stays open for 60 frames, also one second.
    // Anything still counting would be down to about 0, so the exact 1.0 below shows that they
    // were held.
    PlayerProbe::potion_cooldown(*player) = 1.0;
    PlayerProbe::haste_timer(*player) = 1.0;
    PlayerProbe::active_buffs(*player)["armor"] = Record { { "value", 5 }, { "remain", 1.0 } };
    events().chat_opened.emit();
    hold(SDLK_RIGHT);
    step_frames(60);
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 2 }));
    EXPECT_DOUBLE_EQ(PlayerProbe::potion_cooldown(*player), 1.0);
    EXPECT_DOUBLE_EQ(PlayerProbe::haste_timer(*player), 1.0);
    EXPECT_DOUBLE_EQ(rec::f(PlayerProbe::active_buffs(*player)["armor"], "remain"), 1.0);
    events().chat_closed.emit();
    // The key was never released, so the first frame after the chat closes already makes the step.
    step_frames(1);
    EXPECT_EQ(player->grid_pos, (Vec2i { 3, 2 }));
    release(SDLK_RIGHT);

    std::vector<std::string> log;
    events().battle_log_message.connect([&](const std::string& l) { log.push_back(l); });
    std::vector<std::string> expired;
    events().buff_expired_remote.connect([&](int who, const std::string& t) {
        EXPECT_EQ(who, 0);
        expired.push_back(t);
    });
    player->apply_pvp_stun(0.5);
    hold(SDLK_RIGHT);
    // The stun lasts 30 frames. After 20 the player must still stand, and after 25 more, 45 in
    // all, it must have moved, without the key being pressed again.
    step_frames(20);
    EXPECT_EQ(player->grid_pos, (Vec2i { 3, 2 })) << "stunned";
    step_frames(25);
    EXPECT_GT(player->grid_pos.x, 3) << "moves again once the stun ended";
    release(SDLK_RIGHT);
    // 1.5 s, enough for the countdowns of one second to run out. The haste is reported before the
    // buff, and the potion cooldown is only required to be at or below 0, so it may end slightly
    // under it.
    step_frames(90);
    EXPECT_EQ(log, (std::vector<std::string> { "[color=#ff4444]Voce foi atordoado por 0.5s![/color]",
                                               "[color=#aaddff]Voce nao esta mais atordoado.[/color]",
                                               "Haste terminou.", "Buff armor expirou." }));
    EXPECT_EQ(expired, (std::vector<std::string> { "haste", "armor" }));
    EXPECT_TRUE(PlayerProbe::active_buffs(*player).empty());
    EXPECT_LE(PlayerProbe::potion_cooldown(*player), 0.0);
}

TEST_F(PlayerMovement, KeysTypedIntoATextFieldDoNotWalk) {
    map(open_rows(20, 5), { 2, 2 });
    auto* layer = tree->current_scene()->add<engine::CanvasLayer>();
    auto* field = layer->add<engine::LineEdit>();
    field->set_size({ 200, 30 });
    frame();
    // The focus is what keeps the keys from the player; the field merely being there would not.
    // Each key is then held for 12 frames, longer than one step, so a key that got through would
    // have time to move the player.
    field->grab_focus();
    for (int32_t k : { SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_RIGHT, SDLK_UP }) {
        hold(k);
        step_frames(12);
        release(k);
    }
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 2 }));
    // The joystick is not the keyboard.
    events().mobile_move_dir.emit(Vec2i { 0, 1 });
    step_frames(1);
    events().mobile_move_dir.emit(Vec2i { 0, 0 });
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 3 }));
    field->release_focus();
    step_frames(20);
    hold(SDLK_d);
    // 12 frames hold two steps, one at once and one after 0.18 s, which takes the player from
    // column 2 to column 4.
    step_frames(12);
    release(SDLK_d);
    EXPECT_EQ(player->grid_pos.x, 4) << "without the focus the same key walks";
}

// A key step means that the player takes over: it ends the walk, and with a target it also ends
// the chase. Both presses of Up are blocked by the edge, so it is the wish to step that counts and
// not whether the tile changed.
TEST_F(PlayerMovement, AKeyStepEndsTheChaseAndAnyWalk) {
    map(open_rows(20, 8), { 2, 0 });
    Enemy* rat = add_monster({ 3, 1 }); // within reach: the chase attacks it and does not walk
    // The mode is set in both places that hold it, the shared events() and the player, and both
    // must read 0 at the end.
    events().attack_mode = 1;
    player->attack_mode = 1;
    PlayerProbe::set_target(*player, rat);
    std::vector<int> modes;
    events().attack_mode_changed.connect([&](int m) { modes.push_back(m); });
    std::vector<Vec2i> markers;
    events().minimap_walk_target.connect([&](Vec2i t) { markers.push_back(t); });
    events().minimap_clicked.emit(Vec2i { 15, 6 });
    ASSERT_EQ(markers, (Path { { 15, 6 } }));
    hold(SDLK_UP); // blocked by the map's edge
    step_frames(1);
    release(SDLK_UP);
    EXPECT_EQ(modes, (std::vector<int> {})) << "the minimap walk had cleared the target";
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 0 }));
    PlayerProbe::set_target(*player, rat);
    // Lets the interval of the previous key step pass, so the next press is acted on in its single
    // frame.
    step_frames(20);
    hold(SDLK_UP); // blocked again: the mode changes all the same
    step_frames(1);
    release(SDLK_UP);
    EXPECT_EQ(modes, (std::vector<int> { 0 }));
    EXPECT_EQ(player->attack_mode, 0);
    EXPECT_EQ(events().attack_mode, 0);
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE);
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty());
    // The minimap is told as well: NO_TILE as the walk target takes back the marker set by the
    // click.
    EXPECT_EQ(markers.back(), PlayerProbe::NO_TILE);
}

TEST_F(PlayerMovement, TheFloorChangeResetClearsWalkTargetsAndShakeButNotTheNumbering) {
    map(open_rows(20, 8), { 2, 2 });
    auto* cam = player->add<engine::Camera2D>("Camera"); // the game camera's name, which the shake looks for
    // Not zero on purpose, so that putting back the saved offset can be told from merely clearing
    // it.
    cam->set_offset({ 3, 4 });
    cam->make_current();
    Enemy* rat = add_monster({ 9, 2 });
    PlayerProbe::set_target(*player, rat);
    PlayerProbe::move_seq(*player) = 7;
    PlayerProbe::walk_path(*player) = { { 3, 2 }, { 4, 2 } };
    PlayerProbe::walk_goal(*player) = { 4, 2 };
    player->walk_to_pile_and_pickup(8, 6, "Poção");
    PlayerProbe::shake_camera(*player, 1.0, 5.0);
    // The shake lasts one second and only five frames pass, so it is still in progress when the
    // reset comes.
    step_frames(5);
    EXPECT_NE(cam->offset(), (engine::Vec2 { 3, 4 }));
    // Only announcements of no target are counted. Each must come exactly once, although there was
    // no player target to drop, because listeners of both kinds are told to let go.
    int target_none = 0, pvp_none = 0;
    events().player_target_changed.connect([&](engine::Node* n) { target_none += n == nullptr; });
    events().pvp_target_changed.connect([&](engine::Node* n) { pvp_none += n == nullptr; });
    // Read after the frames above, since the prepared path may already have led to steps that
    // raised it beyond 7. What matters is that the reset leaves the number as it is.
    const int seq = PlayerProbe::move_seq(*player);
    EXPECT_GE(seq, 7);
    player->reset_for_floor_transition();
    EXPECT_EQ(cam->offset(), (engine::Vec2 { 3, 4 })) << "the offset saved when the shake began";
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty());
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE);
    EXPECT_TRUE(PlayerProbe::pending_pile_pickups(*player).empty());
    EXPECT_EQ(PlayerProbe::target_enemy(*player).get(), nullptr);
    EXPECT_EQ(target_none, 1);
    EXPECT_EQ(pvp_none, 1);
    EXPECT_EQ(PlayerProbe::move_seq(*player), seq);
    // A few more frames show that the shake has really ended and does not move the camera away
    // from its offset again.
    step_frames(5);
    EXPECT_EQ(cam->offset(), (engine::Vec2 { 3, 4 }));
}
