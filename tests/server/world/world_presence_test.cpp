#include "common/chunk_codec.hpp"
#include "world_test_kit.hpp"

namespace {

using namespace worldkit;

class Presence : public WorldTest {
protected:
    void walk(const Client& c, const char* dir, int steps) {
        for (int i = 0; i < steps; ++i) {
            move(c, dir, ++_seq);
            wait(0.18);
        }
    }
    int64_t _seq { 0 };
};

TEST_F(Presence, PlayersComeIntoViewMoveTurnAndLeaveItWithHysteresis) {
    // Chunks are 32 tiles: Bia stands in chunk 6 (x 200), Ana starts in chunk 4 (x 150).
    auto bia = join("Bia", "world_floor0", 200, 40);
    auto ana = join("Ana", "world_floor0", 150, 40);
    ASSERT_EQ(ana->last("world_enter").value()["players"].size(), 1u);
    EXPECT_EQ(ana->last("world_enter").value()["players"][0]["name"], "Bia");
    auto spawn = bia->last("player_spawn");
    ASSERT_TRUE(spawn);
    EXPECT_EQ((*spawn)["id"], ana.id);
    EXPECT_EQ((*spawn)["x"], 150);
    EXPECT_EQ((*spawn)["max_hp"], 150);

    walk(ana, "west", 1);
    EXPECT_EQ(
        bia->last("player_moved").value(),
        (Record {
            { "type", "player_moved" }, { "id", ana.id }, { "x", 149 }, { "y", 40 }, { "dir", "west" } }));
    send(ana, Record { { "type", "player_turn" }, { "direction", "north" } });
    EXPECT_EQ(bia->last("player_turned").value()["dir"], "north");
    bia->got.clear();

    // Into chunk 3: out of Bia's view (she watches two chunks around her own), while Ana, who
    // walks away, keeps seeing Bia until she is more than three chunks off.
    walk(ana, "west", 149 - 127);
    EXPECT_EQ(bia->last("player_despawn").value()["id"], ana.id);
    EXPECT_TRUE(ana->of("player_despawn").empty());
    walk(ana, "west", 127 - 95); // chunk 2
    EXPECT_EQ(ana->last("player_despawn").value()["id"], bia.id);
    bia->got.clear();
    // Back into chunk 4: in view of each other again, spawned where they stand.
    walk(ana, "east", 128 - 95);
    ASSERT_EQ(bia->of("player_spawn").size(), 1u);
    EXPECT_EQ(bia->last("player_spawn").value()["x"], 128);
    EXPECT_EQ(ana->last("player_spawn").value()["id"], bia.id);

    // Leaving the game: despawned for those who see her, and the count goes down for all.
    world->leave(ana.ticket, now);
    world->flush();
    EXPECT_EQ(bia->last("player_despawn").value()["id"], ana.id);
    EXPECT_EQ(bia->last("player_count").value()["count"], 1);
}

TEST_F(Presence, TheCountGoesToEveryoneWhenItChanges) {
    auto a = join("Ana", "world_floor0", 100, 40);
    EXPECT_EQ(a->last("player_count").value()["count"], 1);
    auto b = join("Bia", "mapa_teste", 5, 5); // elsewhere, still counted
    EXPECT_EQ(a->last("player_count").value()["count"], 2);
    EXPECT_EQ(b->last("player_count").value()["count"], 2);
    const size_t before = a->of("player_count").size();
    move(a, "east", 1);
    EXPECT_EQ(a->of("player_count").size(), before);
    // The same character entering again replaces its old entry: still two.
    auto again = character("Bia", "mapa_teste", 5, 5);
    again.id = b.id;
    auto b2 = enter(again);
    EXPECT_TRUE(b2->last("world_enter"));
    EXPECT_EQ(world->player_count(), 2u);
    EXPECT_EQ(a->of("player_count").size(), before);
}

TEST_F(Presence, ChunksAreCutFromTheFloorAndUnloadedWhenFarBehind) {
    auto c = join("Ana", "world_floor0", 60, 40); // chunk (1, 1)
    auto request = [&](Record r) {
        r["type"] = "chunk_request";
        send(c, r);
    };
    request(Record { { "cx", 1 }, { "cy", 0 }, { "floor", 0 } });
    auto chunk = c->last("chunk_load");
    ASSERT_TRUE(chunk);
    const vandor::ChunkData data = vandor::ChunkData::read(*chunk);
    EXPECT_TRUE(data.is_valid());
    EXPECT_EQ(data.ox, 32);
    const vandor::DecodedChunk cells = vandor::decode_chunk(data);
    const auto& grid = content()->floors.at(0).grid;
    for (int i = 0; i < vandor::CHUNK_CELLS; ++i)
        ASSERT_EQ(cells.tiles[size_t(i)], grid.at(32 + i % 32, i / 32)) << i;
    EXPECT_EQ(cells.tiles[50 - 32], vandor::T_BRICK_WALL);
    EXPECT_TRUE(cells.has_deco);

    // The floor below, void beyond the floor's edge, nothing for far chunks or other floors.
    request(Record { { "cx", 0 }, { "cy", 0 }, { "floor", -1 } });
    const vandor::DecodedChunk below = vandor::decode_chunk(vandor::ChunkData::read(*c->last("chunk_load")));
    EXPECT_EQ(below.tiles[10 * 32 + 10], vandor::T_STAIR_UP);
    request(Record { { "cx", 1 }, { "cy", 3 }, { "floor", 0 } });
    const vandor::DecodedChunk edge = vandor::decode_chunk(vandor::ChunkData::read(*c->last("chunk_load")));
    EXPECT_EQ(edge.tiles[0], vandor::T_VOID); // y 96: past the floor's 96 rows
    request(Record { { "cx", 3 }, { "cy", 1 }, { "floor", 0 } });
    const size_t answered = c->of("chunk_load").size();
    request(Record { { "cx", 5 }, { "cy", 1 }, { "floor", 0 } });
    request(Record { { "cx", 1 }, { "cy", 1 }, { "floor", 1 } });
    request(Record { { "cx", 1 }, { "cy", 1 }, { "floor", -2 } });
    request(
        Record { { "cx", "1" }, { "cy", Record::array() }, { "floor", nullptr } }); // reads as 0, 0, 0: near
    EXPECT_EQ(c->of("chunk_load").size(), answered + 1);
    // A bounded number per second.
    for (int i = 0; i < 100; ++i)
        request(Record { { "cx", 0 }, { "cy", 0 }, { "floor", 0 } });
    EXPECT_LT(c->of("chunk_load").size(), answered + 1 + 40);

    // In chunk 6 the chunks of columns 0 and 1 are far behind; column 3 is still near.
    c->got.clear();
    for (int seq = 1; seq <= 192 - 60; ++seq) {
        move(c, "east", seq);
        wait(0.18);
    }
    EXPECT_EQ(player(c).cx, 6);
    auto unloads = c->of("chunk_unload");
    EXPECT_EQ(unloads.size(), 4u);
    for (const Record& u : unloads)
        EXPECT_LT(u["cx"].get<int>(), 2) << u.dump();
}

} // namespace
