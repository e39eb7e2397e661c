// End to end: a character switch on the stand-in server never saves one character's state over
// the other. Every way the game saves (the timer, the inventory's save, a level-up, a quest taken
// or done, a save request) is made due at every frame of the switch, from the request through the
// answer and the load of the next character; the server applies a save to whichever character is
// in play, so any of them sent after char_select would land on the next character. The switch's
// own save still stores the character it leaves, and saves go on for the one that comes.
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/timer.hpp"
#include "engine/platform/window.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/running_app.hpp"

#include <future>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
using namespace std::chrono_literals;
namespace rec = engine::rec;

namespace {

// A quest of no NPC's table: the server keeps it in the record as the client saved it.
constexpr const char* QUEST = "troca_de_teste";
const Record QUEST_TAKEN {
    { "id", QUEST }, { "quest_type", "kill" }, { "target_type", "rat" }, { "kills_needed", 8 }
};

// What the server's world holds for a character in play: its attack mode and its quests.
struct Held {
    int attack_mode { -1 };
    Record quests;
};
std::optional<Held> held_by_world(testkit::ServerFixture& server, int64_t character_id) {
    auto done = std::make_shared<std::promise<std::optional<Held>>>();
    auto answer = done->get_future();
    const bool posted = server.server()->post_to_world([=](server::world::World& w) {
        auto it = w.state().by_character.find(character_id);
        if (it == w.state().by_character.end()) return done->set_value(std::nullopt);
        done->set_value(Held { it->second->record.attack_mode, it->second->record.quests });
    });
    if (!posted || answer.wait_for(5s) != std::future_status::ready) return std::nullopt;
    return answer.get();
}

// Every save the game makes by itself, due now.
void make_every_save_due(Game& g) {
    Events& ev = events();
    if (vandor::GameProbe::auto_save_timer(g)) vandor::GameProbe::auto_save_timer(g)->timeout.emit();
    ev.inventory_updated.emit(); // its save comes a second later
    ev.player_level_up.emit(2);
    ev.quest_started.emit(Record::object());
    ev.quest_completed.emit(Record::object());
    ev.save_requested.emit();
}

} // namespace

TEST(EndToEndSwitch, SavesDueAtEveryMomentOfASwitchNeverLandOnTheNextCharacter) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    std::map<int64_t, int> created_mode; // each character's attack mode as created
    {
        testkit::WsTestClient c;
        ASSERT_TRUE(c.connect(server.url()));
        ASSERT_TRUE(testkit::register_account(c, "trocadora", "dois-personagens").ok);
        for (const char* name : { "Primeira", "Segunda" }) {
            auto we = testkit::create_character(c, name, "knight");
            ASSERT_TRUE(we && rec::s(*we, "type") == "world_enter");
            created_mode[rec::i(*we, "your_id", 0)] = int(rec::i(*we, "attack_mode", -1));
            c.send(Record { { "type", "char_deselect" } });
            ASSERT_TRUE(c.recv_type("char_list", 5s));
        }
        c.close();
    }
    ASSERT_EQ(created_mode.size(), 2u);

    int64_t first = 0, next = 0;
    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "trocadora", "dois-personagens"));
        Game* g = run.scene<Game>();
        ASSERT_NE(g, nullptr);
        first = vandor::GameProbe::own_id(*g);
        ASSERT_TRUE(created_mode.contains(first));
        for (const auto& [id, mode] : created_mode)
            if (id != first) next = id;
        ASSERT_NE(created_mode[next], 3);

        // The character in play fights in mode 3 and has taken a quest, and the server holds that.
        Player* p = vandor::GameProbe::get_player(*g);
        ASSERT_NE(p, nullptr);
        events().attack_mode = 3;
        events().attack_mode_changed.emit(3);
        PlayerProbe::on_quest_offered(*p, QUEST_TAKEN);
        ASSERT_TRUE(vandor::GameProbe::save_to_server(*g));
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] {
                auto h = held_by_world(server, first);
                return h && h->attack_mode == 3 && h->quests.contains(QUEST) &&
                       vandor::GameProbe::saves_unacked(*g) == 0;
            },
            10.0));

        // The switch, with every save due before its request, at it, and at every frame after:
        // while its answer is held back on this side (the server has switched by then), and
        // through the answer and the next character's load.
        make_every_save_due(*g);
        events().char_switch_requested.emit(int(next));
        make_every_save_due(*g);
        net().hold_delivery();
        const auto held_until = std::chrono::steady_clock::now() + 1500ms; // past the inventory's second
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] {
                make_every_save_due(*g);
                return std::chrono::steady_clock::now() >= held_until;
            },
            10.0));
        ASSERT_TRUE(vandor::GameProbe::char_switch_pending(*g)) << "the answer is still held back";
        net().release_delivery();
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] {
                const bool done = vandor::GameProbe::own_id(*g) == next &&
                                  !vandor::GameProbe::char_switch_pending(*g) &&
                                  !vandor::GameProbe::loading_shown(*g);
                if (!done) make_every_save_due(*g);
                return done;
            },
            20.0));

        // Once everything sent is answered, what the server holds for the next character is its own.
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return vandor::GameProbe::saves_unacked(*g) == 0; }, 10.0));
        const std::optional<Held> now = held_by_world(server, next);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->attack_mode, created_mode[next]) << "the first character's mode was saved over it";
        EXPECT_FALSE(now->quests.contains(QUEST)) << "the first character's quest was saved over it";

        // Saves go on for the character now in play.
        events().attack_mode = 2;
        events().attack_mode_changed.emit(2);
        events().save_requested.emit();
        EXPECT_TRUE(run.run_until_in_real_time(
            [&] {
                auto h = held_by_world(server, next);
                return h && h->attack_mode == 2;
            },
            10.0));

        ASSERT_TRUE(run.close_window());
    }
    engine::window::reset();

    // The first character was stored by the switch's own save, as it was left; the next one by
    // its own saves alone.
    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "trocadora", "dois-personagens").ok);
    for (const auto& [id, mode, quest] : { std::tuple { first, 3, true }, std::tuple { next, 2, false } }) {
        SCOPED_TRACE(id);
        c.send(Record { { "type", "char_select" }, { "character_id", id } });
        auto we = c.recv_type("world_enter", 5s);
        ASSERT_TRUE(we);
        EXPECT_EQ(rec::i(*we, "attack_mode", -1), mode);
        EXPECT_EQ(rec::obj(*we, "quests").contains(QUEST), quest);
        c.send(Record { { "type", "char_deselect" } });
        ASSERT_TRUE(c.recv_type("char_list", 5s));
    }
    c.close();
}
