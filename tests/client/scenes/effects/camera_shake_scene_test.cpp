// The earthquake's camera shake: its two controllers (the local player's, the world's) move the
// game camera's offset and put it back at rest; a restart keeps the resting offset; the replay
// shakes only within the radius and two tiles; a floor change ends it; overlapping controllers
// end at rest; a stunned player's camera holds still until it can act.
#include "effects_fixture.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

using vandor::PlayerProbe;

using namespace effects_test;
using vandor::WorldProbe;

namespace {

class Shake : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        cam = add_camera(REST);
    }
    // Runs frames while the offset keeps within the magnitude; true when it moved at all.
    bool shakes_within(double seconds, float magnitude) {
        bool moved = false;
        for (int i = 0; i < int(std::lround(seconds / DT)); ++i) {
            frame(DT);
            const Vec2 d = cam->offset() - REST;
            EXPECT_LE(std::abs(d.x), magnitude + 1e-3f);
            EXPECT_LE(std::abs(d.y), magnitude + 1e-3f);
            moved = moved || d != Vec2 {};
        }
        return moved;
    }

    static constexpr Vec2 REST { 29.3f, 0 };
    engine::Camera2D* cam { nullptr };
};

} // namespace

TEST_F(Shake, TheLocalShakeFadesOutAndEndsExactlyAtRest) {
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    EXPECT_TRUE(shakes_within(0.34, 5.5));
    run(0.05);
    EXPECT_EQ(cam->offset(), REST);
    EXPECT_FALSE(PlayerProbe::shake_cam(*me()).valid()) << "idle again";
    // Shrinking: late displacements are small.
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    run(0.32);
    EXPECT_LE((cam->offset() - REST).length(), 5.5f * 0.15f * 1.5f);
}

TEST_F(Shake, ARestartKeepsTheRestingOffsetAndAnInstantShakeEndsAtOnce) {
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    run(0.2);
    EXPECT_NE(cam->offset(), REST);
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    EXPECT_EQ(PlayerProbe::shake_orig_offset(*me()), REST) << "the shaken offset is not taken for the rest";
    EXPECT_TRUE(shakes_within(0.3, 5.5));
    run(0.1);
    EXPECT_EQ(cam->offset(), REST);
    PlayerProbe::shake_camera(*me(), 0.0005, 5.5);
    frame(DT);
    EXPECT_EQ(cam->offset(), REST);
}

TEST_F(Shake, TheReplayShakesOnlyForALocalPlayerWithinTheRadiusAndTwoTiles) {
    // A replayed quake of 6 tiles (96 px): the camera shakes within 128 px, the marker within 96.
    WorldProbe(world)._fx_earthquake(home() + Vec2 { 129, 0 }, 96, 2.0);
    run(0.1);
    EXPECT_EQ(cam->offset(), REST);
    EXPECT_EQ(me()->find_child("StunMarker"), nullptr);
    WorldProbe(world)._fx_earthquake(home() + Vec2 { 128, 0 }, 96, 2.0);
    EXPECT_TRUE(shakes_within(0.3, 4.5));
    EXPECT_EQ(me()->find_child("StunMarker"), nullptr) << "beyond the radius itself";
    run(0.1);
    EXPECT_EQ(cam->offset(), REST);
    WorldProbe(world)._fx_earthquake(home() + Vec2 { 96, 0 }, 96, 2.0);
    EXPECT_NE(me()->find_child("StunMarker"), nullptr) << "on the edge";
}

TEST_F(Shake, AFloorChangePutsTheCameraBackAtRestAtOnce) {
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    vandor::WorldProbe(world)._fx_shake_camera(0.32, 4.5);
    run(0.1);
    world->transition_floor(-1);
    me()->reset_for_floor_transition();
    EXPECT_EQ(cam->offset(), REST);
    for (int i = 0; i < 30; ++i) {
        frame(DT);
        EXPECT_EQ(cam->offset(), REST);
    }
    // A shake started afterwards finds the same rest.
    PlayerProbe::shake_camera(*me(), 0.1, 5.5);
    EXPECT_EQ(PlayerProbe::shake_orig_offset(*me()), REST);
}

TEST_F(Shake, OverlappingControllersEndAtRestWhicheverEndsLast) {
    for (bool local_first : { true, false }) {
        SCOPED_TRACE(local_first);
        if (local_first) {
            PlayerProbe::shake_camera(*me(), 0.35, 5.5);
            run(0.1);
            vandor::WorldProbe(world)._fx_shake_camera(0.32, 4.5); // ends 0.07 s after the local one
        } else {
            vandor::WorldProbe(world)._fx_shake_camera(0.32, 4.5);
            run(0.1);
            PlayerProbe::shake_camera(*me(), 0.35, 5.5);
        }
        EXPECT_EQ(vandor::WorldProbe(world)._shake_orig_offset, REST);
        EXPECT_EQ(PlayerProbe::shake_orig_offset(*me()), REST);
        run(0.6);
        EXPECT_EQ(cam->offset(), REST);
    }
}

TEST_F(Shake, AStunnedPlayersCameraHoldsItsOffsetUntilItCanActAgain) {
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    run(0.1);
    me()->apply_pvp_stun(2.0);
    frame(DT);
    const Vec2 held_offset = cam->offset();
    ASSERT_NE(held_offset, REST);
    for (int i = 0; i < 110; ++i) {
        frame(DT);
        EXPECT_EQ(cam->offset(), held_offset);
    }
    run(0.25); // the stun ends; the shake's end has long passed
    EXPECT_EQ(cam->offset(), REST);
}

TEST_F(Shake, AFrozenLocalShakeAndAReplayStartedAfterItsEndStillEndAtRest) {
    // The local shake stands still while the player is stunned or chatting, past its end time,
    // with the camera shaken; a replayed quake starts then. Whichever of the two lets go last,
    // the camera comes back to rest.
    struct Case {
        const char* name;
        std::function<void()> freeze, thaw;
        double frozen_for; // the replay (0.32 s) ends within it, or after it
    };
    const std::vector<Case> cases {
        { "stunned, the replay ending first", [&] { me()->apply_pvp_stun(1.0); }, {}, 1.0 },
        { "stunned, the replay ending last", [&] { me()->apply_pvp_stun(0.5); }, {}, 0.5 },
        { "chatting, the replay ending first", [] { vandor::events().chat_opened.emit(); },
          [] { vandor::events().chat_closed.emit(); }, 1.0 },
        { "chatting, the replay ending last", [] { vandor::events().chat_opened.emit(); },
          [] { vandor::events().chat_closed.emit(); }, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerProbe::shake_camera(*me(), 0.35, 5.5);
        run(0.1);
        c.freeze();
        frame(DT);
        ASSERT_NE(cam->offset(), REST);
        run(0.3); // the local shake's end has passed; its step has not run since
        vandor::WorldProbe(world)._fx_shake_camera(0.32, 4.5);
        EXPECT_EQ(vandor::WorldProbe(world)._shake_orig_offset, REST) << "the frozen shake lends its rest";
        run(c.frozen_for - 0.3);
        if (c.thaw) c.thaw();
        run(0.6);
        EXPECT_EQ(cam->offset(), REST);
        EXPECT_FALSE(PlayerProbe::shake_cam(*me()).valid());
        EXPECT_FALSE(vandor::WorldProbe(world)._shake_cam.valid());
    }
}

TEST_F(Shake, ACameraFreedDuringAShakeIsForgotten) {
    PlayerProbe::shake_camera(*me(), 0.35, 5.5);
    run(0.05);
    cam->queue_free();
    frame(DT);
    frame(DT);
    EXPECT_FALSE(PlayerProbe::shake_cam(*me()).valid());
    PlayerProbe::shake_camera(*me(), 0.35, 5.5); // no camera: nothing happens
    EXPECT_FALSE(PlayerProbe::shake_cam(*me()).valid());
}
