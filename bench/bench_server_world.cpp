// One turn of the world loop with 200 players walking in the town of Vandor (world floor 0,
// walls 236..325 x 206..283) among 2,000 items on the ground: the steps of one tick, the
// tick itself and the hand-over of every frame to the players' links. Everyone sees everyone
// there, so each step goes out to 199 others. Target: under 2 ms per tick.
#include "server/world/world.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace server::world;
using engine::Record;

struct CountingLink : PlayerLink {
    size_t frames { 0 };
    void send_frames(std::vector<Frame>& f) override { frames += f.size(); }
};

struct NullStore : WorldStore {
    void add_opened_chest(int64_t, const server::ChestRow&, std::function<void(bool)> done) override {
        done(true);
    }
    void save_position(int64_t, const std::string&, int, int) override {}
    void save_pvp_state(int64_t, const server::PvpState&) override {}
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

namespace {

// One tick of a world at war: 200 players in 20 bands of ten out in the open of the surface,
// each band with 15 rats on it (300 chasing and biting), and as many more monsters in areas of
// their own elsewhere as make 2,000 in the world; the players step back and forth, so the
// chasers plan their ways again. The players are of level 200 and healed now and then, so they
// outlive the run.
// Target: under 5 ms per tick.
constexpr int BANDS = 20;
constexpr int BAND = PLAYERS / BANDS;
constexpr int CHASERS_PER_BAND = 15;
constexpr size_t MONSTERS = 2000;

struct Battlefield {
    server::ClassTable classes = server::ClassTable::load(VANDOR_SOURCE_DIR);
    NullStore store;
    std::unique_ptr<World> world;
    std::vector<uint64_t> tickets;
    std::vector<std::shared_ptr<CountingLink>> links;
    TimePoint now = TimePoint {} + std::chrono::hours(1);
    int64_t seq { 0 };

    // A 12 by 6 block of open ground outside protection zones.
    static bool open_block(const Zone& z, int x0, int y0) {
        for (int y = y0; y < y0 + 6; ++y)
            for (int x = x0; x < x0 + 12; ++x)
                if (!z.passable(x, y) || z.in_pz(x, y) || z.stair_at(x, y)) return false;
        return true;
    }

    Battlefield() {
        world = std::make_unique<World>(WorldContent::load(VANDOR_SOURCE_DIR), classes, store);
        Zone& z = *world->state().zone("world_floor0");
        const auto* rat = world->state().content->monster("rat");
        // Bands at least two chunks apart, so each has its own rats.
        std::vector<std::pair<int, int>> bands;
        auto apart = [&](int x, int y) {
            return std::all_of(bands.begin(), bands.end(), [&](auto b) {
                return std::max(std::abs(b.first - x), std::abs(b.second - y)) >= 40;
            });
        };
        for (int y = 8; y + 6 < z.grid().h && int(bands.size()) < BANDS; y += 4)
            for (int x = 8; x + 12 < z.grid().w && int(bands.size()) < BANDS; x += 4)
                if (apart(x, y) && open_block(z, x, y)) bands.push_back({ x, y });
        for (size_t b = 0; b < bands.size(); ++b) {
            const auto [bx, by] = bands[b];
            for (int i = 0; i < BAND; ++i) {
                server::CharacterRecord c;
                c.id = int64_t(b * BAND + size_t(i) + 1);
                c.name = "Guerreiro" + std::to_string(c.id);
                c.class_key = "knight";
                c.level = 200;
                c.hp = 1'000'000;
                c.map_id = "world_floor0";
                c.pos_x = bx + 1 + i;
                c.pos_y = by + 2;
                links.push_back(std::make_shared<CountingLink>());
                tickets.push_back(uint64_t(c.id));
                world->enter(tickets.back(), c, links.back(), now);
            }
            world->monsters().add_spawn(z, { rat, bx, by, 12, 6, CHASERS_PER_BAND, Seconds(30.0) }, now);
        }
        // The rest of the 2,000 in areas of ten wherever there is room, out of the bands' sight.
        auto apart_from_bands = [&](int x, int y) {
            return std::all_of(bands.begin(), bands.end(), [&](auto b) {
                return x + 8 + 12 < b.first || x - 12 > b.first + 12 || y + 8 + 12 < b.second ||
                       y - 12 > b.second + 6;
            });
        };
        size_t total = 0;
        for (auto& [id, zone] : world->state().zones)
            total += zone->monsters.size();
        const auto* wolf = world->state().content->monster("wolf");
        for (int y = 4; y + 8 < z.grid().h && total < MONSTERS; y += 9)
            for (int x = 4; x + 8 < z.grid().w && total < MONSTERS; x += 9)
                if (!z.in_pz(x, y) && apart_from_bands(x, y))
                    total += world->monsters().add_spawn(
                        z, { wolf, x, y, 8, 8, int(std::min<size_t>(10, MONSTERS - total)), Seconds(30.0) },
                        now);
        world->flush();
        for (auto& [id, zone] : world->state().zones)
            monsters += zone->monsters.size();
        // The bands are past their spawn protection and the rats on them.
        for (int i = 0; i < 200; ++i)
            turn();
    }

    // One tick (50 ms): a tenth of the players step, west and east in turn. Now and then every
    // player is healed, so the bands stand for as long as the run lasts.
    void turn() {
        now += std::chrono::milliseconds(50);
        ++seq;
        if (seq % 400 == 0)
            for (auto& [ticket, p] : world->state().players)
                if (!p->dead) p->hp = p->max_hp;
        for (size_t i = 0; i < tickets.size(); i += 10) {
            const size_t who = (i + size_t(seq)) % tickets.size();
            const char* dir = (seq / 10) % 2 ? "west" : "east";
            world->handle(tickets[who],
                          Record { { "type", "player_move" }, { "direction", dir }, { "seq", seq } }, now);
        }
        world->tick(now);
        world->flush();
    }

    size_t chasing() const {
        size_t n = 0;
        for (auto& [id, zone] : world->state().zones)
            for (const auto& m : zone->monsters)
                n += m->alive && m->mode == MonsterMode::Chase;
        return n;
    }
    size_t dead() const {
        size_t n = 0;
        for (auto& [ticket, p] : world->state().players)
            n += p->dead;
        return n;
    }
    size_t monsters { 0 };
};

void BM_WorldTickMonsters(benchmark::State& state) {
    Battlefield field;
    for (auto _ : state)
        field.turn();
    state.counters["monsters"] = double(field.monsters);
    state.counters["chasing"] = double(field.chasing());
    state.counters["players"] = double(field.tickets.size());
    state.counters["players_dead"] = double(field.dead());
    state.counters["paths_last_tick"] = double(field.world->monsters().paths_last_tick());
}
BENCHMARK(BM_WorldTickMonsters)->Unit(benchmark::kMicrosecond);

} // namespace
