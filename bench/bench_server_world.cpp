// One turn of the world loop with 200 players walking in the town of Vandor (world floor 0,
// walls 236..325 x 206..283) among 2,000 items on the ground: the steps of one tick, the
// tick itself and the hand-over of every frame to the players' links. Everyone sees everyone
// there, so each step goes out to 199 others. Target: under 2 ms per tick.
#include "server/world/world.hpp"

#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace server::world;
using engine::Record;

struct CountingLink : PlayerLink {
    size_t frames { 0 };
    void send_frames(std::vector<Frame> f) override { frames += f.size(); }
};

struct NullStore : WorldStore {
    void add_opened_chest(int64_t, const server::ChestRow&, std::function<void(bool)> done) override {
        done(true);
    }
    void save_position(int64_t, const std::string&, int, int) override {}
};

constexpr int PLAYERS = 200;
constexpr int ITEMS = 2000;
constexpr int TOWN_X0 = 240, TOWN_X1 = 322, TOWN_Y0 = 210, TOWN_Y1 = 280;

struct Town {
    server::ClassTable classes = server::ClassTable::load(VANDOR_SOURCE_DIR);
    NullStore store;
    std::unique_ptr<World> world;
    std::vector<uint64_t> tickets;
    std::vector<std::shared_ptr<CountingLink>> links;
    TimePoint now = TimePoint {} + std::chrono::hours(1);
    int64_t seq { 0 };

    Town() {
        world = std::make_unique<World>(WorldContent::load(VANDOR_SOURCE_DIR), classes, store);
        Zone& z = *world->state().zone("world_floor0");
        std::mt19937 rng(7);
        std::vector<std::pair<int, int>> free;
        for (int y = TOWN_Y0; y < TOWN_Y1; ++y)
            for (int x = TOWN_X0; x < TOWN_X1; ++x)
                if (z.passable(x, y) && z.passable(x + 1, y) && !z.stair_at(x, y) && !z.stair_at(x + 1, y))
                    free.push_back({ x, y });
        std::shuffle(free.begin(), free.end(), rng);
        for (int i = 0; i < PLAYERS; ++i) {
            server::CharacterRecord c;
            c.id = i + 1;
            c.name = "Jogador" + std::to_string(i);
            c.class_key = "knight";
            c.map_id = "world_floor0";
            c.pos_x = free[size_t(i) % free.size()].first;
            c.pos_y = free[size_t(i) % free.size()].second;
            links.push_back(std::make_shared<CountingLink>());
            tickets.push_back(uint64_t(i + 1));
            world->enter(tickets.back(), c, links.back(), now);
        }
        const Record apple { { "name", "Maçã" }, { "type", "food" }, { "item_id", "maca" } };
        for (int i = 0; i < ITEMS; ++i) {
            auto [x, y] = free[size_t(i * 7919) % free.size()];
            world->ground_items().drop(z, x, y, apple);
        }
        world->flush();
    }

    // One tick's worth of time: every player whose turn it is takes one step, back and forth.
    void turn(int stepping, std::chrono::milliseconds dt) {
        now += dt;
        ++seq;
        for (int i = 0; i < stepping; ++i) {
            const size_t who = size_t((seq * stepping + i) % PLAYERS);
            const char* dir = (seq / (PLAYERS / stepping + 1)) % 2 ? "west" : "east";
            world->handle(tickets[who],
                          Record { { "type", "player_move" }, { "direction", dir }, { "seq", seq } }, now);
        }
        world->tick(now);
        world->flush();
    }
};

// At the client's pace (a step per 0.18 s) a 50 ms tick holds the steps of 56 of the 200;
// with 200 every player steps in the same tick.
void BM_WorldTick(benchmark::State& state) {
    Town town;
    const int stepping = int(state.range(0));
    // The time a tick stands for: each player steps once per 0.18 s.
    const auto dt = std::chrono::milliseconds(180 * stepping / PLAYERS);
    for (auto _ : state)
        town.turn(stepping, dt);
    size_t frames = 0;
    for (auto& l : town.links)
        frames += l->frames;
    state.counters["frames_per_tick"] =
        benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WorldTick)->Arg(56)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
