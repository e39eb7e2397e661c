// Doors pressed by the player, which only asks the server, and the server's door_state as the
// dispatcher hands it to the world.
#include "client/scenes/world/entities/door.hpp"
#include "engine/render/sprite_2d.hpp"
#include "entity_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace entity_test;

namespace {

class Doors : public EntityFixture {
protected:
    void SetUp() override {
        EntityFixture::SetUp();
        grass(R"("objects": [{"type": "door", "x": 3, "y": 2},
                             {"type": "door", "x": 4, "y": 2, "dir": "h", "open": true},
                             {"type": "door", "x": 9, "y": 6}])");
        connect();
        std::vector<Door*> doors = children_of<Door>(world->entities());
        ASSERT_EQ(doors.size(), 3u);
        beside = doors[0];
        open_h = doors[1];
        far = doors[2];
    }
    // The drawn rectangle in the door's own pixels, after its scale and turn.
    static engine::Rect2 drawn(const Door* d) {
        const engine::Sprite2D* s = d->sprite();
        const engine::Rect2 r = s->get_rect();
        const engine::Transform2D xf = s->transform();
        const Vec2 a = xf.xform(r.position), b = xf.xform(r.position + r.size);
        return { { std::min(a.x, b.x), std::min(a.y, b.y) }, { std::abs(b.x - a.x), std::abs(b.y - a.y) } };
    }
    Door* beside { nullptr };
    Door* open_h { nullptr };
    Door* far { nullptr };
};

} // namespace

TEST_F(Doors, PressesAskTheServerToToggleAndChangeNothingHere) {
    EXPECT_FALSE(click(cell_center({ 3, 2 }) + Vec2 { 0, 13 })) << "13 px from the centre is not the door's";
    EXPECT_TRUE(click(cell_center({ 3, 2 })));
    advance_ms(100);
    EXPECT_TRUE(click(cell_center({ 3, 2 })));
    EXPECT_EQ(sent("door_toggle").size(), 1u) << "two presses 100 ms apart send one toggle";
    advance_ms(300);
    EXPECT_TRUE(click(cell_center({ 3, 2 })));
    const std::vector<Record> toggles = sent("door_toggle");
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[1], (Record { { "type", "door_toggle" }, { "x", 3 }, { "y", 2 } }));
    EXPECT_FALSE(beside->is_open) << "nothing changes before the server's door_state";
    EXPECT_FALSE(world->is_passable(3, 2));

    // An open door diagonally beside the player is used the same way; a far one walks the
    // player there first.
    player()->set_grid_pos({ 3, 3 }, true);
    advance_ms(300);
    EXPECT_TRUE(click(cell_center({ 4, 2 })));
    EXPECT_TRUE(click(cell_center({ 9, 6 })));
    EXPECT_EQ(PlayerProbe::pending_interact(*player()).get(), far);
    EXPECT_EQ(sent("door_toggle").size(), 3u);
}

TEST_F(Doors, TheServersStateOpensAndClosesTheDoorWhoeverStandsInIt) {
    world->apply_door_state(3, 2, true);
    EXPECT_TRUE(beside->is_open);
    EXPECT_TRUE(world->is_passable(3, 2));
    // Closing on the player's tile leaves the player there; the tile is closed to steps onto it.
    player()->set_grid_pos({ 3, 2 }, true);
    world->apply_door_state(3, 2, false);
    EXPECT_FALSE(beside->is_open);
    EXPECT_EQ(player()->grid_pos, (Vec2i { 3, 2 }));
    EXPECT_FALSE(world->is_passable(3, 2));
    // The same state again draws it again and changes nothing else.
    world->apply_door_state(3, 2, false);
    EXPECT_FALSE(world->is_passable(3, 2));
    EXPECT_NEAR(drawn(beside).size.x, 16.0f, 1e-3f);
    EXPECT_NEAR(drawn(beside).size.y, 16.0f, 1e-3f);
}

TEST_F(Doors, OpenDoorsReachBeyondTheirTileAlongTheirLength) {
    // A closed door: exactly one tile. An open "v" door: 19 px high, 1.5 px past the tile above
    // and below; an open "h" door, turned anticlockwise, 1.5 px past it left and right.
    EXPECT_NEAR(drawn(beside).size.y, 16.0f, 1e-3f);
    world->apply_door_state(3, 2, true);
    EXPECT_NEAR(drawn(beside).size.y, 19.0f, 1e-3f);
    EXPECT_NEAR(drawn(beside).position.y, -9.5f, 1e-3f);
    EXPECT_NEAR(drawn(open_h).size.x, 19.0f, 1e-3f);
    EXPECT_NEAR(drawn(open_h).position.x, -9.5f, 1e-3f);
    EXPECT_NEAR(open_h->sprite()->rotation(), -1.5707963f, 1e-5f);

    world->apply_door_state(4, 2, false);
    player()->set_grid_pos({ 2, 4 }, true);
    camera_at(cell_center({ 3, 2 }) + Vec2 { 8, 0 }, 6.0f);
    shoot("entities_door_v_open_h_closed.png");
    world->apply_door_state(3, 2, false);
    world->apply_door_state(4, 2, true);
    shoot("entities_door_v_closed_h_open.png");
}
