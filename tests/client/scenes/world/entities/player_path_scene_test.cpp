// Walking by itself: a click walks a plain path around obstacles, the minimap walk plans again as
// it goes (in legs past one search's reach) and gives up when it makes no progress, a held
// pointer steers the walk, and walks to a thing to use or to a pile end with the use or the
// pickup.
#include "client/scenes/world/entities/interactable.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

// A thing of the world that counts how often the player used it.
class Lever : public Interactable {
public:
    explicit Lever(Vec2i tile)
        : Interactable("Lever") {
        // Placed at the centre of the cell, where a thing on that tile stands.
        set_position(cell_center(tile));
    }
    void interact(Player* p) override {
        // Counts the calls instead of setting a flag, so a second use after arrival would show.
        ++uses;
        by = p;
    }
    int uses { 0 };
    Player* by { nullptr };
};

class PlayerPath : public PlayerFixture {
protected:
    // Each target announced to the minimap in order; NO_TILE marks the end of a walk.
    Path markers;
    // Declared after markers and so destroyed before it, which ends the connection while the list
    // it writes to still exists.
    engine::Lifetime owner;
    // Records only what is emitted from here on, so call it just before the walk under test.
    void watch_markers() {
        events().minimap_walk_target.connect(owner, [this](Vec2i t) { markers.push_back(t); });
    }
};

} // namespace

TEST_F(PlayerPath, AClickWalksAPlainPathAroundTheWallSendingEachStep) {
    //      0123456789
    map({ "..........", //
          "....#.....", //
          "....#.....", //
          "....#.....", //
          ".........." },
        { 1, 2 });
    connect();
    click({ 8, 2 });
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    // A walk has either a fixed path with no goal or a goal that it plans towards again; walk_goal
    // tells the two apart.
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE) << "a plain path";
    for (Vec2i t : PlayerProbe::walk_path(*player))
        EXPECT_TRUE(world->is_passable(t.x, t.y));
    // Read before any frame runs, because walking uses the path up.
    const size_t steps = PlayerProbe::walk_path(*player).size();
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == Vec2i { 8, 2 }; }));
    ASSERT_TRUE(wait_sent("player_move", steps));
    const std::vector<Record> moves = sent("player_move");
    // The numbers start at 1 and have no gaps, one for each tile of the path.
    for (size_t i = 0; i < moves.size(); ++i)
        EXPECT_EQ(rec::i(moves[i], "seq"), int(i) + 1);

    // A click on water walks to the first passable tile around it: north, south, west, east.
    click({ 4, 2 });
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    // The player stands at (8, 2), so (5, 2) would be nearer. West still wins because the order of
    // the sides decides, not the distance.
    EXPECT_EQ(PlayerProbe::walk_path(*player).back(), (Vec2i { 3, 2 })) << "(4, 1) and (4, 3) are water too";
}

TEST_F(PlayerPath, APlainPathWaitsForAMonsterAndAGoalWalkGoesAroundIt) {
    map(open_rows(12, 5), { 1, 2 });
    click({ 6, 2 });
    ASSERT_EQ(PlayerProbe::walk_path(*player).front(), (Vec2i { 2, 2 }));
    // Added after the click, so the path already planned leads straight through its tile.
    Enemy* rat = add_monster({ 3, 2 });
    // One second at 60 frames a second, far longer than a step takes.
    step_frames(60);
    EXPECT_EQ(player->grid_pos, (Vec2i { 2, 2 })) << "waits before the monster";
    EXPECT_FALSE(PlayerProbe::walk_path(*player).empty());
    rat->queue_free();
    // The path was kept while waiting, so the walk goes on without another click.
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == Vec2i { 6, 2 }; }));

    watch_markers();
    // On the straight line from (6, 2) to (10, 2), so the goal walk must leave the row to arrive.
    add_monster({ 8, 2 });
    events().minimap_clicked.emit(Vec2i { 10, 2 });
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == Vec2i { 10, 2 }; }));
    // One marker at the start and one at the end: planning again on the way announces nothing.
    EXPECT_EQ(markers, (Path { { 10, 2 }, PlayerProbe::NO_TILE })) << "ended at the goal";
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE);
}

TEST_F(PlayerPath, AGoalWalkGivesUpWhenItCannotGetCloser) {
    //      0123456789
    map({ "..........", //
          "......###.", //
          "......#.#.", //
          "......###.", //
          ".........." },
        { 1, 2 });
    watch_markers();
    events().minimap_clicked.emit(Vec2i { 7, 2 });
    // The tile can be walked on, so the goal stays as clicked and is not moved to a neighbour.
    // That it cannot be reached only shows in the search.
    ASSERT_EQ(PlayerProbe::walk_goal(*player), (Vec2i { 7, 2 })) << "passable, though walled in";
    ASSERT_TRUE(frames_until([&] { return PlayerProbe::walk_goal(*player) == PlayerProbe::NO_TILE; }));
    EXPECT_EQ(markers.back(), PlayerProbe::NO_TILE);
    // Other open tiles, such as (7, 0), are also two away from the goal; this one lies on the
    // player's own row.
    EXPECT_EQ(player->grid_pos, (Vec2i { 5, 2 })) << "the closest tile the search found";
    const Vec2i stop = player->grid_pos;
    step_frames(60);
    EXPECT_EQ(player->grid_pos, stop) << "the walk does not resume";
}

TEST_F(PlayerPath, AGoalBeyondOneSearchIsReachedInLegs) {
    std::vector<std::string> rows = open_rows(460, 3);
    map(rows, { 1, 1 });
    // Keeps the haste on for the whole walk: 449 tiles in at most 6000 frames, about 13 frames a
    // tile.
    PlayerProbe::haste_timer(*player) = 1e6;
    events().minimap_clicked.emit(Vec2i { 450, 1 });
    // One frame is enough to plan the first leg.
    step_frames(1);
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    EXPECT_LE(PlayerProbe::manhattan({ 1, 1 }, PlayerProbe::walk_path(*player).back()),
              PlayerProbe::MAX_WALK_TILES)
        << "the first leg ends within the search's reach";
    EXPECT_NE(PlayerProbe::walk_path(*player).back(), (Vec2i { 450, 1 }));
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == Vec2i { 450, 1 }; }, 6000));
    // Going from x = 1 to x = 450 takes 449 steps. The bound of 928 leaves room for a detour but
    // not for wandering back and forth between legs.
    EXPECT_LE(PlayerProbe::walk_steps(*player), 449 * 2 + 30);
}

TEST_F(PlayerPath, EscapeEndsAMinimapWalkForGood) {
    map(open_rows(20, 5), { 1, 2 });
    watch_markers();
    events().minimap_clicked.emit(Vec2i { 15, 2 });
    // Half a second, so the walk is under way and Escape has something to stop.
    step_frames(30);
    ASSERT_GT(player->grid_pos.x, 1);
    press_key(SDLK_ESCAPE);
    // No frame runs after the key, so the end of the walk is announced while the key is handled.
    EXPECT_EQ(markers, (Path { { 15, 2 }, PlayerProbe::NO_TILE }));
    const Vec2i stop = player->grid_pos;
    step_frames(60);
    EXPECT_EQ(player->grid_pos, stop);
}

TEST_F(PlayerPath, HoldingTheButtonSteersTheWalkAfter150Ms) {
    map(open_rows(20, 9), { 2, 4 });
    watch_markers();
    // A short press is only the click's plain walk.
    mouse({ 6, 4 }, MouseButton::Left, true);
    step_frames(6); // 100 ms
    mouse({ 6, 4 }, MouseButton::Left, false);
    EXPECT_TRUE(markers.empty());
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE);
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == Vec2i { 6, 4 }; }));

    // Held: after 150 ms the walk follows the tile under the pointer, updated every 100 ms.
    mouse({ 10, 4 }, MouseButton::Left, true);
    // 8 frames are about 133 ms and the 2 after them make about 167 ms, so the two checks stand on
    // either side of the 150 ms limit.
    step_frames(8);
    EXPECT_TRUE(markers.empty()) << "not yet 150 ms";
    step_frames(2);
    ASSERT_EQ(markers, (Path { { 10, 4 } }));
    EXPECT_TRUE(PlayerProbe::hold_active(*player));
    auto motion = InputEvent::mouse_motion(screen_of({ 10, 8 }), {}, 1);
    // The motion alone changes nothing yet; the new tile is taken up by a later frame, once 100 ms
    // have passed since the last update.
    engine::deliver(*tree, motion);
    EXPECT_EQ(markers.size(), 1u) << "within 100 ms of the last update";
    // About 117 ms, just past one update.
    step_frames(7);
    EXPECT_EQ(markers.back(), (Vec2i { 10, 8 }));
    EXPECT_EQ(PlayerProbe::walk_goal(*player), (Vec2i { 10, 8 }));
    mouse({ 10, 8 }, MouseButton::Left, false);
    // The release clears the press time at once but leaves the goal alone, so the walk still gets
    // there.
    EXPECT_EQ(PlayerProbe::hold_press_ms(*player), 0);
    ASSERT_TRUE(frames_until([&] {
        return player->grid_pos == Vec2i { 10, 8 };
    })) << "the last goal walk goes on after the release";
}

TEST_F(PlayerPath, AHoldEndsWithTheButtonReallyUpAndWheneverThePlayerCannotSteer) {
    map(open_rows(24, 12), { 2, 4 });
    const Vec2i away { 10, 9 };
    // The steps run in this order: hold, end, after, and then a pointer move that must not steer.
    // An empty after is skipped, since calling an empty std::function throws.
    struct Case {
        const char* name;
        // Also sets the button mask of the later motion event and whether the case must release
        // the button itself.
        bool button_still_down;
        std::function<void()> end;   // what ends the hold
        std::function<void()> after; // and puts the player back in its hands
    };
    const std::vector<Case> cases {
        { "a release that a control took",
          false,
          [&] {
              auto up = InputEvent::mouse_button(screen_of({ 10, 4 }), MouseButton::Left, false);
              // Because no event reaches the player, it can learn of the release only by asking
              // the input state.
              engine::input_state().feed(up); // held state only: the character never hears it
          },
          {} },
        { "the window lost the focus", false, [] { engine::input_state().release_all(); }, {} },
        { "a stun", true, [&] { player->apply_pvp_stun(0.3); }, [&] { step_frames(30); } },
        { "the chat opened", true, [] { events().chat_opened.emit(); }, [] { events().chat_closed.emit(); } },
        { "death, then the respawn", true, [&] { player->apply_pvp_hit(0); },
          [&] {
              // Back on the tile where every case starts.
              player->respawn({ 2, 4 });
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: no button held, no walk left over, and the player
        // back on its first tile.
        engine::input_state().release_all();
        PlayerProbe::cancel_walk(*player);
        player->set_grid_pos({ 2, 4 }, true);
        mouse({ 10, 4 }, MouseButton::Left, true);
        step_frames(12); // 200 ms: the hold steers
        ASSERT_TRUE(PlayerProbe::hold_active(*player));
        c.end();
        // Control comes back before the pointer moves, so a hold that merely paused and then
        // resumed would be caught, even with the button still down.
        if (c.after) c.after();
        // The pointer goes elsewhere: the walk does not follow it.
        auto motion = InputEvent::mouse_motion(screen_of(away), {}, c.button_still_down ? 1u : 0u);
        engine::deliver(*tree, motion);
        // A third of a second, long enough for three updates of a hold that was still alive.
        step_frames(20);
        EXPECT_EQ(PlayerProbe::hold_press_ms(*player), 0);
        EXPECT_NE(PlayerProbe::walk_goal(*player), away);
        // The tile the player is heading for, or the one it stands on when no path is left. A
        // plain path has no goal, so the check on walk_goal alone would miss it.
        EXPECT_NE(PlayerProbe::walk_path(*player).empty() ? player->grid_pos
                                                          : PlayerProbe::walk_path(*player).back(),
                  away);
        // Leaves the button up before the next case presses it.
        if (c.button_still_down) mouse(away, MouseButton::Left, false);
    }
}

TEST_F(PlayerPath, WalkingToAThingUsesItOnArrival) {
    map({ "..........", //
          "..........", //
          "......#...", //
          ".....#L#..", //
          ".........." },
        { 1, 1 });
    // The lever has obstacles to the north, west and east, which leaves (6, 4) as the only tile to
    // use it from.
    auto* lever = world->entities()->add<Lever>(Vec2i { 6, 3 });
    player->walk_to_and_interact(lever);
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    EXPECT_EQ(PlayerProbe::walk_path(*player).back(), (Vec2i { 6, 4 })) << "its only passable side";
    ASSERT_TRUE(frames_until([&] { return lever->uses > 0; }));
    EXPECT_EQ(lever->uses, 1);
    EXPECT_EQ(lever->by, player);
    EXPECT_EQ(player->grid_pos, (Vec2i { 6, 4 }));
    // Half a second of standing beside it: the pending use was cleared on arrival and does not
    // fire again.
    step_frames(30);
    EXPECT_EQ(lever->uses, 1);

    // Walled in on every side: nothing happens.
    auto* shut = world->entities()->add<Lever>(Vec2i { 6, 2 });
    // map_data is indexed by row first, so [1][6] is the tile (6, 1). The four writes close the
    // neighbours of (6, 2).
    world->map_data[1][6] = 26;
    world->map_data[2][5] = 26;
    world->map_data[2][7] = 26;
    world->map_data[3][6] = 26;
    player->walk_to_and_interact(shut);
    // Nothing stays pending, so a later walk that happens to end nearby cannot set off this use.
    EXPECT_EQ(PlayerProbe::pending_interact(*player).get(), nullptr);
}

TEST_F(PlayerPath, PickingFromAPileWalksNextToItAndPicksOnArrival) {
    map(open_rows(12, 6), { 1, 1 });
    connect();
    // From (1, 1) the pile at (2, 2) is a diagonal neighbour, and that counts as next to it.
    player->walk_to_pile_and_pickup(2, 2, "Poção");
    flush_sent();
    ASSERT_EQ(sent("pickup_item").size(), 1u) << "next to the pile: at once";
    EXPECT_EQ(rec::s(sent("pickup_item")[0], "item_name"), "Poção");

    player->walk_to_pile_and_pickup(7, 3, "Espada");
    const Vec2i beside = PlayerProbe::walk_goal(*player);
    // From (1, 1), the tile (6, 2) is 5 + 1 = 6 steps away, while (6, 3) and (7, 2) are 7.
    EXPECT_EQ(beside, (Vec2i { 6, 2 })) << "the neighbour nearest to the player";
    step_frames(12);
    // The same pile in the middle of the walk: the item joins the queue and the player keeps its
    // goal.
    player->walk_to_pile_and_pickup(7, 3, "Escudo");
    EXPECT_EQ(PlayerProbe::walk_goal(*player), beside) << "only queued";
    ASSERT_TRUE(frames_until([&] { return player->grid_pos == beside; }));
    step_frames(2);
    flush_sent();
    const std::vector<Record> picks = sent("pickup_item");
    // sent() still holds the first pickup, "Poção", so the two from this pile are at 1 and 2, in
    // the order they were asked for.
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(rec::s(picks[1], "item_name"), "Espada");
    EXPECT_EQ(rec::s(picks[2], "item_name"), "Escudo");
    EXPECT_EQ(rec::i(picks[2], "x"), 7);
    EXPECT_EQ(rec::i(picks[2], "y"), 3);
    // The queue is emptied on arrival, so later frames do not send the same pickups again.
    EXPECT_TRUE(PlayerProbe::pending_pile_pickups(*player).empty());
}
