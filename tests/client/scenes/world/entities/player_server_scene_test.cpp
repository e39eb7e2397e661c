// The local player against the real stand-in server on loopback, in the village where a new
// character starts: steps by key go out as player_move with a rising seq and each is
// acknowledged, a step into a wall is refused by the client itself, a correction from the server
// snaps the player and the minimap walk plans again to its goal, and a click on a far tile walks
// around the houses. The server's answers reach the player as the game controller hands them on;
// frames are paced in real time, since the server paces steps by its own clock.
#include "client/net/account_messages.hpp"
#include "client/net/transport_messages.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"
#include "support/server_fixture.hpp"

#include <chrono>
#include <thread>

using namespace vandor;
using namespace player_test;

namespace {

// The village: a new character stands at (15, 18), under the houses' south wall (row 17).
constexpr Vec2i START { 15, 18 };

class PlayerOnServer : public PlayerFixture {
protected:
    PlayerOnServer() { real_content = true; }

    void SetUp() override {
        PlayerFixture::SetUp();
        ASSERT_TRUE(game_server.start());
        testkit::WsTestClient seeder;
        ASSERT_TRUE(seeder.connect(game_server.url()));
        ASSERT_TRUE(testkit::register_account(seeder, "andarilho", "segredo123").ok);
        const auto entered = testkit::create_character(seeder, "Andarilho", "knight");
        ASSERT_TRUE(entered && rec::s(*entered, "type") == "world_enter");
        const int64_t id = rec::i(*entered, "your_id", -1);
        seeder.close();

        net().message_received.connect(owner, [this](const Record& m) { on_message(m); });
        net().connect_to_server(game_server.url());
        ASSERT_TRUE(wait([] { return net().is_connected_to_server(); }));
        net().send(msg::auth_login("andarilho", "segredo123"));
        ASSERT_TRUE(wait([&] { return count("char_list") > 0; }));
        net().send(msg::char_select(id));
        ASSERT_TRUE(wait([&] { return count("world_enter") > 0; }));
        const Record enter = last("world_enter");
        tree->set_meta("net_world_enter", enter);
        const Vec2i at { int(rec::i(rec::obj(enter, "pos"), "x")), int(rec::i(rec::obj(enter, "pos"), "y")) };
        ASSERT_EQ(at, START);
        World* w = build_fixed(rec::s(enter, "map_id"), at);
        player = w->player();
        ASSERT_NE(player, nullptr);
        net().send(msg::with_type("client_ready"));
    }
    void TearDown() override {
        net().disconnect_from_server();
        PlayerFixture::TearDown();
    }

    // What the game controller does with the three answers about the player's position.
    void on_message(const Record& m) {
        received.push_back(m);
        const std::string type = rec::s(m, "type");
        auto whole = [&](const char* key, int def) {
            return rec::clamp_int(rec::i(m, key, def), INT32_MIN, INT32_MAX);
        };
        if (!player) return;
        if (type == "player_move_ack") player->confirm_move_ack(whole("seq", 0));
        if (type == "player_pos_auth")
            player->apply_authoritative_pos(whole("x", 0), whole("y", 0), whole("floor", 0));
        if (type == "player_correct") {
            corrections.push_back(m);
            const Vec2i to { whole("x", 0), whole("y", 0) };
            player->snap_to(to.x, to.y, whole("seq", -1));
            if (player->grid_pos == to && !PlayerProbe::walk_path(*player).empty())
                snaps.push_back({ to, PlayerProbe::walk_last_replan_pos(*player),
                                  PlayerProbe::walk_path(*player).back() });
        }
    }
    int count(const std::string& type) const {
        int n = 0;
        for (const Record& m : received)
            n += rec::s(m, "type") == type;
        return n;
    }
    Record last(const std::string& type) const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (rec::s(*it, "type") == type) return *it;
        return Record::object();
    }
    // Frames of 1/60 s, each taking 1/60 s of real time too.
    void paced(int n) {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            step_frames(1);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    bool paced_until(const std::function<bool()>& done, int max) {
        for (int i = 0; i < max && !done(); ++i)
            paced(1);
        return done();
    }
    bool wait(const std::function<bool()>& done) {
        return testkit::wait_until([&] {
            tree->step(0);
            return done();
        });
    }
    // Everything the server answered to what was sent so far.
    void settle() { paced(30); }

    testkit::ServerFixture game_server;
    engine::Lifetime owner;
    std::vector<Record> received;
    std::vector<Record> corrections;
    // A correction taken during a walk: the server's tile, where the walk was planned again
    // right after, and where the new path leads.
    struct Snap {
        Vec2i to, replanned_at, path_end;
    };
    std::vector<Snap> snaps;
};

} // namespace

TEST_F(PlayerOnServer, KeyStepsAreNumberedAndEachAcknowledgedAndAWallStepIsNeverSent) {
    // Up: the houses' wall. The step is refused here; nothing goes out.
    hold(SDLK_UP);
    paced(20);
    release(SDLK_UP);
    EXPECT_EQ(player->grid_pos, START);
    EXPECT_EQ(PlayerProbe::move_seq(*player), 0);
    EXPECT_EQ(PlayerProbe::anim_row(*player), 0) << "it faces the wall";

    hold(SDLK_RIGHT);
    paced(50); // five steps at 0.18 s
    release(SDLK_RIGHT);
    settle();
    const int steps = PlayerProbe::move_seq(*player);
    ASSERT_GE(steps, 4);
    EXPECT_EQ(player->grid_pos, (Vec2i { START.x + steps, START.y }));
    EXPECT_EQ(PlayerProbe::last_ack_seq(*player), steps) << "every step acknowledged";
    std::vector<int> acks;
    for (const Record& m : received)
        if (rec::s(m, "type") == "player_move_ack") acks.push_back(int(rec::i(m, "seq")));
    std::vector<int> rising(static_cast<size_t>(steps), 0);
    for (int i = 0; i < steps; ++i)
        rising[size_t(i)] = i + 1;
    EXPECT_EQ(acks, rising);
    EXPECT_TRUE(corrections.empty());
}

TEST_F(PlayerOnServer, AClickOnAFarTileWalksAroundTheHouses) {
    // Inside the houses' yard, behind the wall above: the ways in are gaps in it to the east.
    const Vec2i yard { 15, 12 };
    ASSERT_TRUE(world->is_passable(yard.x, yard.y));
    ASSERT_FALSE(world->is_passable(15, 17));
    click(yard);
    ASSERT_FALSE(PlayerProbe::walk_path(*player).empty());
    const Path& path = PlayerProbe::walk_path(*player);
    EXPECT_GT(path.size(), 6u) << "not straight up through the wall";
    EXPECT_EQ(path.front(), (Vec2i { 16, 18 })) << "no corner cut past the wall at (15, 17)";
    for (Vec2i t : path)
        EXPECT_TRUE(world->is_passable(t.x, t.y));
    ASSERT_TRUE(paced_until([&] { return player->grid_pos == yard; }, 400));
    settle();
    EXPECT_EQ(PlayerProbe::last_ack_seq(*player), PlayerProbe::move_seq(*player));
    EXPECT_TRUE(corrections.empty()) << "the server saw the same walls";
}

TEST_F(PlayerOnServer, AServerCorrectionSnapsThePlayerAndTheMinimapWalkGoesOn) {
    // Haste only the client knows of: the steps come faster than the server allows, it refuses
    // some of them and puts the player back on the tile it holds.
    PlayerProbe::haste_timer(*player) = 1e6;
    const Vec2i goal { 35, 28 };
    events().minimap_clicked.emit(goal);
    ASSERT_TRUE(paced_until([&] { return player->grid_pos == goal; }, 900));
    ASSERT_FALSE(corrections.empty()) << "the server refused a step";
    EXPECT_GT(rec::i(corrections.front(), "seq"), 0) << "it answers a numbered step";
    ASSERT_FALSE(snaps.empty()) << "a correction of the last step sent snaps the player";
    for (const Snap& s : snaps) {
        EXPECT_EQ(s.replanned_at, s.to) << "planned again from the server's tile";
        EXPECT_EQ(s.path_end, goal) << "to the same goal";
    }
    EXPECT_EQ(PlayerProbe::walk_goal(*player), PlayerProbe::NO_TILE) << "ended at the goal";
    settle();
    // Where the server holds the player: it answers a step with the tile it keeps.
    PlayerProbe::haste_timer(*player) = 0;
    hold(SDLK_LEFT);
    paced(1);
    release(SDLK_LEFT);
    settle();
    EXPECT_EQ(PlayerProbe::last_ack_seq(*player), PlayerProbe::move_seq(*player))
        << "in step with the server again";
}
