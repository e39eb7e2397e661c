// 100 players fighting monsters at once for a few seconds, over real loopback sockets, each from
// a loopback address of its own: ten bands of ten out in the open, each among rats that come
// back two seconds after they die. Every player hits the nearest rat it knows at the client's
// pace (and opens with a spinning slash); the rats bite back. Nothing may be refused as an error
// or close a connection, kills must happen, and the world's slowest tick must stay within the
// tick's 50 ms.
#include "server_world_test_base.hpp"

#include <future>
#include <latch>
#include <map>
#include <thread>

namespace {

using namespace worldnet;
using Clock = std::chrono::steady_clock;
namespace rec = engine::rec;

constexpr int BANDS = 10;
constexpr int BAND = 10;
constexpr int PLAYERS = BANDS * BAND;
constexpr int RATS_PER_BAND = 8;
constexpr auto FIGHT = 5s;
constexpr auto ATTACK_EVERY = 1050ms; // a little slower than the client's 1 s

std::string address_of(int i) { return "127.0.3." + std::to_string(1 + i); }

class CombatLoad : public WorldSocketTest {
protected:
    void SetUp() override { ASSERT_TRUE(fx.start()); } // the real clock
};

struct Outcome {
    int hits { 0 };   // monster_hp of own attacks
    int kills { 0 };  // xp_gained
    int bitten { 0 }; // monster_attack on this player
    int errors { 0 };
    std::string failure;
};

TEST_F(CombatLoad, AHundredPlayersFightMonstersAtOnce) {
    const auto bands = quiet_spots(BANDS, 4, 24);
    ASSERT_EQ(bands.size(), size_t(BANDS));

    std::vector<Hero> heroes = make_heroes(fx.url(), PLAYERS, "luta", "Luta", address_of);
    std::vector<std::tuple<Hero*, std::string, int, int>> where;
    for (int i = 0; i < PLAYERS; ++i) {
        ASSERT_GT(heroes[size_t(i)].id, 0) << i;
        const auto [bx, by] = bands[size_t(i / BAND)];
        // A row of five on each side of the band's centre line.
        where.push_back(
            { &heroes[size_t(i)], "world_floor0", bx - 2 + (i % BAND) / 2, by - 1 + 2 * (i % 2) });
    }
    place(where);
    for (const auto& [bx, by] : bands)
        for (int r = 0; r < RATS_PER_BAND; ++r)
            ASSERT_NE(spawn_monster(fx, "rat", bx - 3 + r, by + (r % 2 ? 3 : -3), 2.0), 0);

    std::vector<Outcome> out(PLAYERS);
    // The fight begins for all at once, a moment after the last has entered.
    std::latch entered(PLAYERS);
    std::promise<Clock::time_point> start_at;
    std::shared_future<Clock::time_point> start_future = start_at.get_future().share();
    std::vector<std::thread> players;
    for (int i = 0; i < PLAYERS; ++i)
        players.emplace_back([&, i] {
            Hero& h = heroes[size_t(i)];
            Outcome& o = out[size_t(i)];
            auto ws = play_from(address_of(i), fx.url(), h, o.failure);
            entered.count_down();
            if (!o.failure.empty()) return;
            const Record& we = h.we;
            const int px = rec::i(we, "world_x"), py = rec::i(we, "world_y");
            // The living monsters this player knows of, where they stand.
            std::map<int64_t, std::pair<int, int>> seen;
            auto learn = [&](const Record& m) {
                const std::string type = rec::s(m, "type");
                if (type == "monster_spawn" || type == "monster_respawn" || type == "monster_move")
                    seen[rec::i(m, "id")] = { rec::i(m, "x"), rec::i(m, "y") };
                else if (type == "monster_die" || type == "monster_despawn")
                    seen.erase(rec::i(m, "id"));
                else if (type == "monster_hp" && rec::i(m, "attacker") == h.id)
                    ++o.hits;
                else if (type == "xp_gained")
                    ++o.kills;
                else if (type == "monster_attack" && rec::i(m, "target_id") == h.id)
                    ++o.bitten;
                else if (type == "error")
                    ++o.errors;
            };
            for (const Record& m : rec::list(we, "monsters"))
                seen[rec::i(m, "id")] = { rec::i(m, "x"), rec::i(m, "y") };
            const Clock::time_point start = start_future.get();
            while (Clock::now() < start)
                if (auto m = ws->recv(20ms)) learn(*m);
            // Past the arrival's protection the rats come; each player attacks in a phase of its own.
            auto next = start + ATTACK_EVERY * i / PLAYERS;
            bool opened = false;
            while (Clock::now() < start + FIGHT) {
                if (auto m = ws->recv(10ms)) learn(*m);
                if (Clock::now() < next || seen.empty()) continue;
                next += ATTACK_EVERY;
                auto nearest = std::min_element(seen.begin(), seen.end(), [&](const auto& a, const auto& b) {
                    auto d = [&](const auto& e) {
                        return std::max(std::abs(e.second.first - px), std::abs(e.second.second - py));
                    };
                    return d(a) < d(b);
                });
                Record attack { { "type", "monster_attack" },
                                { "monster_id", nearest->first },
                                { "damage", 8 },
                                { "source", "melee" },
                                { "element", "physical" } };
                if (!opened) {
                    opened = true;
                    ws->send(Record { { "type", "spell_cast" }, { "spell_key", "golpe_giratorio" } });
                    attack["source"] = "spell";
                    attack["spell_key"] = "golpe_giratorio";
                    attack["damage"] = 30;
                }
                ws->send(attack);
            }
            // What is on its way is read for a moment (the rats go on biting).
            const auto drained = Clock::now() + 500ms;
            while (Clock::now() < drained)
                if (auto m = ws->recv(50ms)) learn(*m);
            if (!ws->is_open()) o.failure = "closed: " + std::to_string(ws->close_code());
            ws->close();
        });
    entered.wait();
    start_at.set_value(Clock::now() + 5s); // past the five seconds of spawn protection
    for (auto& t : players)
        t.join();

    int hits = 0, kills = 0, bitten = 0, errors = 0;
    for (int i = 0; i < PLAYERS; ++i) {
        EXPECT_EQ(out[size_t(i)].failure, "") << "player " << i;
        hits += out[size_t(i)].hits;
        kills += out[size_t(i)].kills;
        bitten += out[size_t(i)].bitten;
        errors += out[size_t(i)].errors;
    }
    const auto stats = fx.server()->stats();
    std::printf("[combat load] %d players, %d hits, %d kills, %d bites; %llu ticks, slowest %.2f ms\n",
                PLAYERS, hits, kills, bitten, static_cast<unsigned long long>(stats.world_ticks),
                double(stats.longest_world_tick_us) / 1000.0);
    RecordProperty("slowest_tick_ms", std::to_string(double(stats.longest_world_tick_us) / 1000.0));
    EXPECT_EQ(errors, 0);
    EXPECT_GT(hits, PLAYERS);
    EXPECT_GE(kills, BANDS);
    EXPECT_GT(bitten, 0);
    EXPECT_LT(stats.longest_world_tick_us, 50'000);
}

} // namespace
