// The game controller's dispatch of server messages: 100,000 mixed in-game messages (monster
// moves and hits, other players' moves, attacks on players, chat, chunk loads) into the streamed
// surface around the temple with 500 monsters and 50 other players registered (target: under
// 5 us a message on average, chunk loads excluded). The world's frames run between the messages,
// one every 50 messages, and are not counted; nor are the chunk loads, which are reported apart.
//   Arg 0: the parsed messages straight into the controller's entry point.
//   Arg 1: the frames' text through the transport's frame handling (the parse included).
// Run: build/bench/bench_dispatch
#include "client/scenes/game/game.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "support/game_probe.hpp"
#include "support/world_probe.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };
constexpr int OWN_ID = 1;
constexpr int MONSTERS = 500;
constexpr int PLAYERS = 50;
constexpr int MESSAGES = 100'000;
constexpr int MESSAGES_PER_FRAME = 50;

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_dispatch_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

// The surface's chunks as the server cuts them from the content's floor file.
Record chunk_message(int cx, int cy) {
    static const TileGrid floor0 = [] {
        auto load = [](const std::string& name) {
            return engine::files::read_text("res://data/maps/" + name);
        };
        return read_floor(0, load);
    }();
    return encode_chunk(floor0, cx, cy, 0, nullptr).to_record();
}

struct Scene {
    engine::SceneTree tree;
    Game* game { nullptr };

    void frame() { tree.step(1.0 / 60.0); }

    Scene() {
        start_content();
        NamedValues(tree).set(named::net_world_enter, Record { { "your_id", OWN_ID },
                                                               { "name", "Bancada" },
                                                               { "class", "knight" },
                                                               { "world_x", TEMPLE.x },
                                                               { "world_y", TEMPLE.y },
                                                               { "floor", 0 } });
        tree.set_current_scene(make_game_scene());
        game = static_cast<Game*>(tree.current_scene());
        for (int i = 0;
             i < 3000 && !(vandor::GameProbe::world_ready(*game) && !vandor::GameProbe::loading_shown(*game));
             ++i)
            frame();
        // The 5 x 5 chunks around the temple, then past the entry's sync window, so that later
        // chunk loads take the world's budgeted queue as they do in play.
        for (int cy = TEMPLE.y / 32 - 2; cy <= TEMPLE.y / 32 + 2; ++cy)
            for (int cx = TEMPLE.x / 32 - 2; cx <= TEMPLE.x / 32 + 2; ++cx)
                vandor::GameProbe::on_net_message(*game, chunk_message(cx, cy));
        tree.set_time_scale(0); // five seconds of real time, with the game's standing still
        tree.step(5.0);
        tree.set_time_scale(1);
        for (int i = 0; i < 30; ++i)
            frame();
    }
};

struct Mix {
    std::vector<Record> messages;
    std::vector<std::string> frames;
    std::vector<bool> is_chunk;
    std::vector<Record> population;
};

// The population and a fixed stream of messages (the same for every run).
const Mix& mix() {
    static const Mix m = [] {
        Mix out;
        engine::Random rng;
        rng.seed(17);
        auto near = [&](int spread) {
            return Vec2i { TEMPLE.x + int(rng.randi_range(-spread, spread)),
                           TEMPLE.y + int(rng.randi_range(-spread, spread)) };
        };
        const char* types[] = { "rat", "wolf", "goblin", "skeleton", "bat", "spider", "orc", "harpia" };
        std::vector<Vec2i> monster_at, player_at;
        for (int i = 0; i < MONSTERS; ++i) {
            monster_at.push_back(near(70));
            out.population.push_back(Record { { "type", "monster_spawn" },
                                              { "id", i },
                                              { "mtype", types[i % 8] },
                                              { "x", monster_at.back().x },
                                              { "y", monster_at.back().y },
                                              { "hp", 100 },
                                              { "max_hp", 100 } });
        }
        for (int i = 0; i < PLAYERS; ++i) {
            player_at.push_back(near(40));
            out.population.push_back(Record { { "type", "player_spawn" },
                                              { "id", 100 + i },
                                              { "name", "Jogador" + std::to_string(i) },
                                              { "class", i % 2 ? "paladin" : "sorcerer" },
                                              { "x", player_at.back().x },
                                              { "y", player_at.back().y },
                                              { "hp", 100 },
                                              { "max_hp", 100 } });
        }
        const char* dirs[] = { "up", "down", "left", "right" };
        const Vec2i steps[] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
        for (int n = 0; n < MESSAGES; ++n) {
            const int roll = int(rng.randi_range(0, 99));
            Record msg;
            bool chunk = false;
            if (roll < 40) { // a monster steps
                const int id = int(rng.randi_range(0, MONSTERS - 1));
                const int d = int(rng.randi_range(0, 3));
                monster_at[size_t(id)] = monster_at[size_t(id)] + steps[d];
                msg = { { "type", "monster_move" },
                        { "id", id },
                        { "x", monster_at[size_t(id)].x },
                        { "y", monster_at[size_t(id)].y },
                        { "dir", dirs[d] } };
            } else if (roll < 55) { // a monster is hit, now and then by the local character
                const int id = int(rng.randi_range(0, MONSTERS - 1));
                msg = { { "type", "monster_hp" },
                        { "id", id },
                        { "hp", int(rng.randi_range(1, 99)) },
                        { "max_hp", 100 },
                        { "dmg", int(rng.randi_range(1, 30)) },
                        { "attacker", rng.randi_range(0, 9) == 0
                                          ? OWN_ID
                                          : 100 + int(rng.randi_range(0, PLAYERS - 1)) } };
            } else if (roll < 80) { // another player steps
                const int i = int(rng.randi_range(0, PLAYERS - 1));
                const int d = int(rng.randi_range(0, 3));
                player_at[size_t(i)] = player_at[size_t(i)] + steps[d];
                msg = { { "type", "player_moved" },
                        { "id", 100 + i },
                        { "x", player_at[size_t(i)].x },
                        { "y", player_at[size_t(i)].y },
                        { "dir", dirs[d] } };
            } else if (roll < 88) { // a monster attacks another player
                msg = { { "type", "monster_attack" },
                        { "monster_id", int(rng.randi_range(0, MONSTERS - 1)) },
                        { "target_id", 100 + int(rng.randi_range(0, PLAYERS - 1)) },
                        { "damage", int(rng.randi_range(1, 9)) },
                        { "hp", int(rng.randi_range(10, 100)) },
                        { "max_hp", 100 } };
            } else if (roll < 95) { // chat in the zone or the world
                msg = { { "type", "chat_message" },
                        { "channel", roll < 92 ? "zone" : "global" },
                        { "sender", "Jogador" },
                        { "sender_id", 100 + int(rng.randi_range(0, PLAYERS - 1)) },
                        { "message", "alguém quer ir para a caverna?" } };
            } else { // a chunk of the view, sent again
                msg = chunk_message(TEMPLE.x / 32 + int(rng.randi_range(-2, 2)),
                                    TEMPLE.y / 32 + int(rng.randi_range(-2, 2)));
                chunk = true;
            }
            out.frames.push_back(engine::to_json(msg));
            out.messages.push_back(std::move(msg));
            out.is_chunk.push_back(chunk);
        }
        return out;
    }();
    return m;
}

void BM_DispatchMixedMessages(benchmark::State& state) {
    const bool through_transport = state.range(0) != 0;
    const Mix& m = mix();
    double other_s = 0, chunk_s = 0;
    size_t others = 0, chunks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene s;
        for (const Record& p : m.population)
            vandor::GameProbe::on_net_message(*s.game, p);
        s.frame();
        state.ResumeTiming();
        double run_other = 0;
        using clock = std::chrono::steady_clock;
        for (size_t begin = 0; begin < m.messages.size(); begin += MESSAGES_PER_FRAME) {
            const size_t end = std::min(m.messages.size(), begin + MESSAGES_PER_FRAME);
            double batch_chunks = 0;
            const auto t0 = clock::now();
            for (size_t i = begin; i < end; ++i) {
                if (m.is_chunk[i]) {
                    const auto c0 = clock::now();
                    if (through_transport)
                        net().handle_frame(m.frames[i]);
                    else
                        vandor::GameProbe::on_net_message(*s.game, m.messages[i]);
                    batch_chunks += std::chrono::duration<double>(clock::now() - c0).count();
                    ++chunks;
                    continue;
                }
                if (through_transport)
                    net().handle_frame(m.frames[i]);
                else
                    vandor::GameProbe::on_net_message(*s.game, m.messages[i]);
                ++others;
            }
            run_other += std::chrono::duration<double>(clock::now() - t0).count() - batch_chunks;
            chunk_s += batch_chunks;
            s.frame();
        }
        other_s += run_other;
        state.SetIterationTime(run_other);
        state.PauseTiming();
        state.counters["monsters"] = double(vandor::WorldProbe(s.game->world()).server_monster_count());
        state.counters["players"] = double(vandor::WorldProbe(s.game->world()).remote_player_count());
        state.ResumeTiming();
    }
    state.counters["us_per_message"] = others ? other_s * 1e6 / double(others) : 0;
    state.counters["us_per_chunk_load"] = chunks ? chunk_s * 1e6 / double(chunks) : 0;
    state.counters["messages"] = double(others) / double(state.iterations());
}
BENCHMARK(BM_DispatchMixedMessages)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
