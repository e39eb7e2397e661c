// On each arrival the server pushes the chunks around the player on both floors the client
// draws, so the view is whole without waiting on the client's rate-limited chunk requests.
#include "server_world_test_base.hpp"

#include <algorithm>
#include <set>

using namespace worldnet;

namespace {

std::set<std::string> square(int floor, int tx, int ty) {
    std::set<std::string> out;
    const int cx = tx / 32, cy = ty / 32;
    for (int f : { floor, floor - 1 })
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                out.insert(fmt::format("{},{},{}", f, cx + dx, cy + dy));
    return out;
}

} // namespace

TEST_F(WorldSocketTest, ArrivalsPushTheFiveByFiveSquareOnBothFloors) {
    const vandor::WorldConnection* stair = nullptr;
    for (const auto& c : content().world.connections)
        if (c.kind == "stair_up" && c.entry_floor == 0 && c.target_floor == 1) {
            stair = &c;
            break;
        }
    ASSERT_TRUE(stair);
    Hero a = create("ana"), b = create("bia");
    const int sx = stair->entry_x, sy = stair->entry_y;
    // The stair's neighbour from which the step onto it is straight.
    std::pair<int, int> from { -1, -1 };
    const char* dir = nullptr;
    for (auto [dx, dy, d] :
         { std::tuple { -1, 0, "east" }, { 1, 0, "west" }, { 0, -1, "south" }, { 0, 1, "north" } })
        if (!dir && free_tile("world_floor0", sx + dx, sy + dy)) {
            from = { sx + dx, sy + dy };
            dir = d;
        }
    ASSERT_TRUE(dir);
    place({ { &a, "world_floor0", from.first, from.second }, { &b, "mapa_vandor", 15, 18 } });

    // Entry: nothing before client_ready (the client is not drawing yet), then the square.
    play(a);
    auto first = arrival_chunks(a, from.first, from.second, 0);
    std::set<std::string> got(first.begin(), first.end());
    EXPECT_EQ(got.size(), first.size()) << "each chunk once";
    EXPECT_EQ(got, square(0, from.first, from.second));
    // A second client_ready pushes nothing more.
    a->send(Record { { "type", "client_ready" } });
    EXPECT_TRUE(arrival_chunks(a, from.first, from.second, 0).empty());

    // A floor change: the square of floor 1 and the floor below it, after zone_enter.
    step(a, dir);
    EXPECT_EQ((*answer(a))["type"], "player_move_ack");
    ASSERT_TRUE(expect(a, "zone_enter"));
    auto up = arrival_chunks(a, *stair->target_x, *stair->target_y, 1);
    EXPECT_EQ(std::set<std::string>(up.begin(), up.end()), square(1, *stair->target_x, *stair->target_y));

    // The respawn (only the dead respawn): the temple's square.
    ASSERT_TRUE(testkit::kill_in_world(fx, a.id));
    a->send(Record { { "type", "map_change" }, { "is_respawn", true } });
    auto ze = expect(a, "zone_enter");
    ASSERT_TRUE(ze);
    const int tx = engine::rec::i(*ze, "world_x"), ty = engine::rec::i(*ze, "world_y");
    const int tf = engine::rec::i(*ze, "floor");
    auto temple = arrival_chunks(a, tx, ty, tf);
    EXPECT_EQ(std::set<std::string>(temple.begin(), temple.end()), square(tf, tx, ty));

    // A fixed map has no chunks to push.
    play(b);
    EXPECT_TRUE(arrival_chunks(b, 15, 18, 0).empty());
}
