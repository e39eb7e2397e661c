// The server's acknowledgements and corrections of the local player's position: the silent
// acceptance while walking, the hard snap and its replanning, and the corrections that are
// ignored (stale, another floor, a tile the client cannot stand on, the tile it stands on).
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

class PlayerCorrection : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        //            0123456789
        map({ "..........", //
              "..........", //
              ".....#....", //
              "..........", //
              ".........." },
            { 2, 2 });
        events().player_grid_moved.connect(owner, [this](Vec2i t) { moved.push_back(t); });
    }
    engine::Lifetime owner;
    Path moved;
};

} // namespace

TEST_F(PlayerCorrection, AcknowledgementsOnlyRise) {
    player->confirm_move_ack(5);
    player->confirm_move_ack(3);
    EXPECT_EQ(PlayerProbe::last_ack_seq(*player), 5);
    player->confirm_move_ack(6);
    EXPECT_EQ(PlayerProbe::last_ack_seq(*player), 6);
}

TEST_F(PlayerCorrection, TheSilentAcceptanceAndWhatBreaksIt) {
    struct Case {
        const char* what;
        bool path_walk;
        int unacked;
        Vec2i server;
        bool silent; // else a snap
    };
    const Case cases[] = {
        { "one tile, two unacknowledged, on a path", true, 2, { 3, 2 }, true },
        { "three unacknowledged", true, 3, { 3, 2 }, false },
        { "a diagonal is two tiles", true, 0, { 3, 3 }, false },
        { "walking by keys", false, 0, { 2, 3 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->set_grid_pos({ 2, 2 }, true);
        PlayerProbe::walk_path(*player) = c.path_walk ? Path { { 3, 2 }, { 4, 2 } } : Path {};
        PlayerProbe::move_seq(*player) = 10 + c.unacked;
        PlayerProbe::last_ack_seq(*player) = 10;
        PlayerProbe::move_timer(*player) = 0.1;
        PlayerProbe::move_tween(*player).start(player->position(), cell_center({ 3, 2 }), 0.21);
        moved.clear();
        player->apply_authoritative_pos(c.server.x, c.server.y, 0);
        EXPECT_EQ(player->grid_pos, c.server);
        EXPECT_EQ(moved, (Path { c.server }));
        if (c.silent) {
            EXPECT_EQ(PlayerProbe::walk_path(*player).size(), 2u) << "the path is left alone";
            EXPECT_EQ(PlayerProbe::move_tween(*player).to, cell_center({ 3, 2 })) << "the glide goes on";
            EXPECT_DOUBLE_EQ(PlayerProbe::move_timer(*player), 0.1);
        } else {
            EXPECT_TRUE(PlayerProbe::walk_path(*player).empty());
            EXPECT_EQ(PlayerProbe::move_tween(*player).to, cell_center(c.server));
            EXPECT_DOUBLE_EQ(PlayerProbe::move_tween(*player).duration, 0.06);
            EXPECT_DOUBLE_EQ(PlayerProbe::move_timer(*player), 0.0) << "the next step may come at once";
        }
    }
}

TEST_F(PlayerCorrection, IgnoredCorrections) {
    PlayerProbe::walk_path(*player) = { { 3, 2 } };
    PlayerProbe::move_seq(*player) = 4;
    moved.clear();
    player->apply_authoritative_pos(7, 4, 1);
    player->apply_authoritative_pos(5, 2, 0); // a wall, outside the silent case (Manhattan 3)
    player->apply_authoritative_pos(2, 2, 0); // where it stands
    player->snap_to(7, 4, 3);                 // answers an older step
    player->snap_to(5, 2, 4);                 // a wall
    player->snap_to(2, 2, 4);
    player->apply_authoritative_pos(40, 40, 0); // beyond the map
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 2 }));
    EXPECT_TRUE(moved.empty()) << "nothing is announced";
    EXPECT_EQ(PlayerProbe::walk_path(*player).size(), 1u);

    // A silent acceptance takes even a tile the client holds for a wall.
    player->set_grid_pos({ 4, 2 }, true);
    PlayerProbe::last_ack_seq(*player) = 3;
    player->apply_authoritative_pos(5, 2, 0);
    EXPECT_EQ(player->grid_pos, (Vec2i { 5, 2 }));

    // seq -1 and the last step's own number apply.
    player->snap_to(7, 4, -1);
    EXPECT_EQ(player->grid_pos, (Vec2i { 7, 4 }));
    player->snap_to(8, 4, 4);
    EXPECT_EQ(player->grid_pos, (Vec2i { 8, 4 }));
}

TEST_F(PlayerCorrection, AHardSnapReplansAGoalWalkAndEndsAPlainOne) {
    events().minimap_clicked.emit(Vec2i { 9, 2 });
    step_frames(1);
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    player->snap_to(2, 4, -1);
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 4 }));
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty()) << "planned again at once";
    EXPECT_EQ(PlayerProbe::walk_path(*player).back(), (Vec2i { 9, 2 }));
    EXPECT_EQ(PlayerProbe::walk_last_replan_pos(*player), (Vec2i { 2, 4 }));
    EXPECT_EQ(PlayerProbe::walk_goal(*player), (Vec2i { 9, 2 }));
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == Vec2i { 9, 2 }; }));

    // A plain path (a click) ends with the snap.
    click({ 2, 0 });
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    player->snap_to(8, 4, -1);
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty());
    step_frames(60);
    EXPECT_EQ(player->grid_pos, (Vec2i { 8, 4 }));
}

TEST_F(PlayerCorrection, AfterTheNumberingRestartsUnacknowledgedStepsCountAgain) {
    PlayerProbe::move_seq(*player) = 50;
    PlayerProbe::last_ack_seq(*player) = 50;
    // The controller's online respawn restarts the numbering.
    PlayerProbe::move_seq(*player) = 0;
    PlayerProbe::last_ack_seq(*player) = 0;
    click({ 8, 0 });
    step_frames(40); // three steps go out, none acknowledged
    ASSERT_EQ(PlayerProbe::move_seq(*player), 3);
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    const Vec2i at = player->grid_pos;
    player->apply_authoritative_pos(at.x - 1, at.y, 0);
    EXPECT_EQ(player->grid_pos, (Vec2i { at.x - 1, at.y }));
    EXPECT_TRUE(PlayerProbe::walk_path(*player).empty()) << "a snap, not a silent acceptance";
}
