// 200 players walking and chatting at once on the surface for a few seconds, over real
// loopback sockets, each from a loopback address of its own (as 200 players would come from
// 200 places). Every step must be acknowledged and nothing refused, whatever the machine's
// load. The time from player_move to player_move_ack is reported (the aim: a 99th percentile
// under 50 ms, which an idle machine meets by far); the pass bounds leave room for a machine
// busy with other work. The test runs alone (RUN_SERIAL in tests/CMakeLists.txt).
#include "server_world_test_base.hpp"

#include <algorithm>
#include <future>
#include <latch>
#include <random>
#include <thread>

namespace {

using namespace worldnet;
using Clock = std::chrono::steady_clock;

constexpr int PLAYERS = 200;
constexpr int STEPS = 20;          // one every STEP_EVERY: four seconds of walking
constexpr auto STEP_EVERY = 200ms; // a little slower than the client's 180 ms
constexpr int CHAT_EVERY = 5;      // a zone line every fifth step

std::string address_of(int i) {
    return "127.0." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200);
}

// The real clock: the steps come at their real pace.
class WorldLoad : public WorldSocketTest {
protected:
    void SetUp() override { ASSERT_TRUE(fx.start()); }
};

struct Outcome {
    std::vector<double> latencies_ms;
    int acks { 0 };
    int refused { 0 }; // corrections, errors, notices
    int64_t frames { 0 };
    std::string failure;
};

TEST_F(WorldLoad, TwoHundredPlayersWalkAndChatAtOnce) {
    // Spots on the surface in clusters four chunks apart (about a dozen players see each other),
    // each a tile with a free tile east of it, to walk back and forth.
    std::vector<std::pair<int, int>> spots;
    for (int cy = 64; cy < 384 && int(spots.size()) < PLAYERS; cy += 128)
        for (int cx = 64; cx < 512 && int(spots.size()) < PLAYERS; cx += 128) {
            int found = 0;
            for (int r = 0; r < 40 && found < 18; ++r)
                for (int y = cy - r; y <= cy + r && found < 18; ++y)
                    for (int x = cx - r; x <= cx + r && found < 18; ++x)
                        if (std::max(std::abs(x - cx), std::abs(y - cy)) == r &&
                            free_tile("world_floor0", x, y) && free_tile("world_floor0", x + 1, y)) {
                            spots.push_back({ x, y });
                            ++found;
                        }
        }
    while (int(spots.size()) < PLAYERS)
        spots.push_back(free_run("world_floor0", 1, 280, 251));

    std::vector<Hero> heroes(PLAYERS);
    {
        std::vector<std::thread> makers;
        for (int t = 0; t < 8; ++t)
            makers.emplace_back([&, t] {
                for (int i = t; i < PLAYERS; i += 8) {
                    Hero& h = heroes[size_t(i)];
                    h.user = "carga" + std::to_string(i);
                    auto c = connect_from(address_of(i), fx.url());
                    if (!testkit::register_account(*c, h.user, "segredo1", "", 30s).ok) continue;
                    auto we = testkit::create_character(*c, "Carga " + std::to_string(i), "knight", 30s);
                    if (we) h.id = engine::rec::i(*we, "your_id");
                    c->close();
                }
            });
        for (auto& t : makers)
            t.join();
    }
    std::vector<std::tuple<Hero*, std::string, int, int>> where;
    for (int i = 0; i < PLAYERS; ++i) {
        ASSERT_GT(heroes[size_t(i)].id, 0) << i;
        where.push_back(
            { &heroes[size_t(i)], "world_floor0", spots[size_t(i)].first, spots[size_t(i)].second });
    }
    place(where);

    // Everyone logs in and enters; then all walk at once from the same moment, once the last
    // one is in (however long the logins take on a busy machine).
    std::vector<Outcome> out(PLAYERS);
    std::latch entered(PLAYERS);
    std::promise<Clock::time_point> start_at;
    std::shared_future<Clock::time_point> start_future = start_at.get_future().share();
    std::vector<std::thread> players;
    for (int i = 0; i < PLAYERS; ++i)
        players.emplace_back([&, i] {
            Hero& h = heroes[size_t(i)];
            Outcome& o = out[size_t(i)];
            auto ws = connect_from(address_of(i), fx.url());
            if (!testkit::login(*ws, h.user, "segredo1", 30s).ok) {
                o.failure = "login";
                entered.count_down();
                return;
            }
            ws->send(Record { { "type", "char_select" }, { "character_id", h.id } });
            if (!ws->recv_type("world_enter", 30s)) o.failure = "world_enter";
            ws->send(Record { { "type", "client_ready" } });
            entered.count_down();
            const Clock::time_point start = start_future.get();
            std::this_thread::sleep_until(start);
            std::mt19937 rng { uint32_t(i) };
            const int global_at = int(rng() % STEPS);
            Clock::time_point answered = start;
            for (int s = 1; s <= STEPS && o.failure.empty(); ++s) {
                // Players' steps are not in step with each other: each keeps its own phase. A
                // step never leaves sooner than STEP_EVERY after the answer to the last one, so
                // the server never gets two steps closer than that, however late that answer
                // was: a player held up by a busy machine walks on at its pace instead of
                // sending a burst of steps that the server rightly refuses as too fast.
                std::this_thread::sleep_until(
                    std::max(start + STEP_EVERY * s + STEP_EVERY * i / PLAYERS, answered + STEP_EVERY));
                const auto sent = Clock::now();
                ws->send(Record {
                    { "type", "player_move" }, { "direction", s % 2 ? "east" : "west" }, { "seq", s } });
                for (;;) {
                    auto m = ws->recv(10s);
                    if (!m) {
                        o.failure = "no answer to step " + std::to_string(s);
                        break;
                    }
                    ++o.frames;
                    const std::string type = engine::rec::s(*m, "type");
                    if (type == "player_correct" || type == "error" || type == "server_notice") ++o.refused;
                    if (type == "player_correct") break;
                    if (type == "player_move_ack" && engine::rec::i(*m, "seq") == s) {
                        ++o.acks;
                        o.latencies_ms.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                        break;
                    }
                }
                answered = Clock::now();
                ws->clear_skipped();
                if (s % CHAT_EVERY == 0)
                    ws->send(Record { { "type", "chat_message" },
                                      { "channel", "zone" },
                                      { "message", "andando " + std::to_string(s) } });
                if (s == global_at)
                    ws->send(Record { { "type", "chat_message" },
                                      { "channel", "global" },
                                      { "message", "oi de " + h.user } });
            }
            // What is still on its way (chat lines, moves of others) is read to the end.
            while (auto m = ws->recv(300ms)) {
                ++o.frames;
                const std::string type = engine::rec::s(*m, "type");
                if (type == "error" || type == "server_notice") ++o.refused;
            }
            if (!ws->is_open()) o.failure = "closed: " + std::to_string(ws->close_code());
            ws->close();
        });
    entered.wait();
    start_at.set_value(Clock::now() + 200ms);
    for (auto& t : players)
        t.join();

    std::vector<double> all;
    int acks = 0, refused = 0;
    int64_t frames = 0;
    for (int i = 0; i < PLAYERS; ++i) {
        EXPECT_EQ(out[size_t(i)].failure, "") << "player " << i;
        acks += out[size_t(i)].acks;
        refused += out[size_t(i)].refused;
        frames += out[size_t(i)].frames;
        all.insert(all.end(), out[size_t(i)].latencies_ms.begin(), out[size_t(i)].latencies_ms.end());
    }
    EXPECT_EQ(acks, PLAYERS * STEPS);
    EXPECT_EQ(refused, 0);
    ASSERT_FALSE(all.empty());
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) { return all[std::min(all.size() - 1, size_t(p * double(all.size())))]; };
    const double p50 = pct(0.50), p99 = pct(0.99), worst = all.back();
    std::printf(
        "[load] %d players, %d acks, %lld frames received; move->ack p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        PLAYERS, acks, static_cast<long long>(frames), p50, p99, worst);
    RecordProperty("p50_ms", std::to_string(p50));
    RecordProperty("p99_ms", std::to_string(p99));
    // The typical step answered within the aim, and nearly every one before the next is due.
    const double step_ms = std::chrono::duration<double, std::milli>(STEP_EVERY).count();
    EXPECT_LT(p50, 50.0);
    EXPECT_LT(p99, step_ms);
}

} // namespace
