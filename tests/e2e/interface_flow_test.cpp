// End to end: the interface against the stand-in server. A potion on the hotkey bar is used with
// its key and answered by item_consumed (one fewer in the backpack, the slot's cooldown running,
// a second press within it sends nothing); Ctrl+L leaves the game for character selection, and
// so does "Deslogar" in the character-switch overlay; the used potion stays used across both.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/ui/windows/char_select_overlay.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/network_manager.hpp"
#include "engine/platform/window.hpp"
#include "support/game_probe.hpp"
#include "support/hud_probes.hpp"
#include "support/player_probe.hpp"
#include "support/running_app.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
namespace rec = engine::rec;

namespace {

const std::string POTION = "Poção de Vida Pequena";

// Puts `quantity` potions in the character's backpack while the server is down (and, when named,
// the character on that tile of a fixed map).
bool give_potions(testkit::ServerFixture& server, int64_t character_id, int quantity,
                  const std::string& map_id = "", int x = 0, int y = 0) {
    server.stop();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(server.db_path().c_str(), &db) == SQLITE_OK;
    if (ok && !map_id.empty())
        ok = sqlite3_exec(db,
                          ("UPDATE characters SET map_id = '" + map_id + "', pos_x = " + std::to_string(x) +
                           ", pos_y = " + std::to_string(y) + " WHERE id = " + std::to_string(character_id))
                              .c_str(),
                          nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db,
                            "INSERT INTO inventory_rows (character_id, seq, slot, slot_index, item_name, "
                            "quantity, item_data) VALUES (?1, 1000, 'backpack', 0, ?2, ?3, ?4)",
                            -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        const std::string data = R"({"name":")" + POTION + R"(","type":"potion","heal":60,"quantity":)" +
                                 std::to_string(quantity) + "}";
        sqlite3_bind_int64(st, 1, character_id);
        sqlite3_bind_text(st, 2, POTION.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, quantity);
        sqlite3_bind_text(st, 4, data.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return server.start() && ok;
}

int64_t potions_carried(const Player& p) {
    for (size_t i = 0; p.backpack.is_array() && i < p.backpack.size(); ++i)
        if (rec::s(p.backpack[i], "name") == POTION) return rec::i(p.backpack[i], "quantity", 1);
    return 0;
}

void press(RunningApp& run, int32_t key, uint16_t mods = 0) {
    auto down = engine::InputEvent::key(key, true, mods);
    engine::deliver(run.tree(), down);
    auto up = engine::InputEvent::key(key, false, mods);
    engine::deliver(run.tree(), up);
}

} // namespace

TEST(EndToEndInterface, AHotbarPotionIsConsumedAndCtrlLAndDeslogarLeaveForCharacterSelection) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id =
        testkit::seed_character_on_the_surface(server, "boticaria", "tres-pocoes", "Boticaria", "knight");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(give_potions(server, id, 3));

    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "boticaria", "tres-pocoes"));
        Game* g = run.scene<Game>();
        Player* p = vandor::GameProbe::get_player(*g);
        ASSERT_EQ(potions_carried(*p), 3);
        std::vector<Record> consumed;
        engine::Lifetime life;
        net().message_received.connect(life, [&](const Record& m) {
            if (rec::s(m, "type") == "item_consumed") consumed.push_back(m);
        });

        auto* bar = run.named<HotkeyBar>("LeftHotkeyBar");
        ASSERT_NE(bar, nullptr);
        HotkeyBarProbe::set_slot(*bar, 11,
                                 Record { { "type", "item" }, { "item", Record { { "name", POTION } } } });
        press(run, SDLK_F12);
        EXPECT_GT(bar->_cd_timers[11], 0.0) << "the slot's cooldown runs";
        EXPECT_GT(PlayerProbe::potion_cooldown(*p), 0.0);
        press(run, SDLK_F12); // within the cooldown: nothing more is used
        ASSERT_TRUE(run.run_until([&] { return !consumed.empty(); }, 5.0))
            << "the server answers item_consumed";
        run.run_until([] { return false; }, 0.5);
        EXPECT_EQ(consumed.size(), 1u) << "one press, one potion";
        EXPECT_EQ(rec::s(consumed.front(), "item_name"), POTION);
        EXPECT_EQ(rec::i(consumed.front(), "remaining"), 2);
        EXPECT_EQ(potions_carried(*p), 2);

        // Ctrl+L: out of the game to character selection, the character there to play again.
        press(run, SDLK_l, KMOD_CTRL);
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return run.scene<ClassSelect>() && run.button(" Jogar"); }, 10.0))
            << "Ctrl+L ends at character selection";
        run.click(run.button(" Jogar"));
        ASSERT_TRUE(run.run_until([&] {
            auto* game = run.scene<Game>();
            return game && vandor::GameProbe::client_ready_sent(*game) &&
                   vandor::GameProbe::get_player(*game);
        }));
        EXPECT_EQ(potions_carried(*vandor::GameProbe::get_player(*run.scene<Game>())), 2)
            << "the used potion stays used";

        // "Deslogar" in the character-switch overlay: the same way out.
        run.click(run.named<engine::Button>("CharButton"));
        ASSERT_TRUE(run.run_until(
            [&] { return run.find<CharSelectOverlay>([](auto* o) { return o->is_visible_in_tree(); }); },
            5.0));
        ASSERT_TRUE(run.run_until([&] { return run.button("Deslogar") != nullptr; }, 5.0));
        run.click(run.button("Deslogar"));
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] { return run.scene<ClassSelect>() && run.button(" Jogar"); }, 10.0))
            << "\"Deslogar\" ends at character selection";
        EXPECT_EQ(run.scene<Game>(), nullptr);
        // Outside the game a close request ends the run at once.
        engine::window::handle_close_request();
        EXPECT_TRUE(engine::window::close_requested() && engine::window::quit_on_close());
    }
    engine::window::reset();
}

// A potion's cooldown started in the village lives on in the cave below: the stair down is a map
// change that builds a new world, and the hotbar's timers and the potion's cooldown are handed
// over to it rather than started afresh or lost.
TEST(EndToEndInterface, CooldownsAreKeptAcrossAMapChange) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id = testkit::seed_character(server.url(), "mineira", "desce-a-escada", "Mineira", "knight");
    ASSERT_GT(id, 0);
    // Beside the village's stair down (40,14), east of it.
    ASSERT_TRUE(give_potions(server, id, 3, "mapa_vandor", 41, 14));

    testkit::TempDir user;
    RunningApp run;
    ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "mineira", "desce-a-escada"));
    Game* g = run.scene<Game>();
    ASSERT_EQ(g->world()->map_id, "mapa_vandor");
    Player* p = vandor::GameProbe::get_player(*g);
    ASSERT_EQ(p->grid_pos, engine::Vec2i(41, 14));
    auto* bar = run.named<HotkeyBar>("LeftHotkeyBar");
    ASSERT_NE(bar, nullptr);
    HotkeyBarProbe::set_slot(*bar, 11,
                             Record { { "type", "item" }, { "item", Record { { "name", POTION } } } });
    press(run, SDLK_F12);
    const double started = bar->_cd_timers[11];
    ASSERT_GT(started, 0.0);
    ASSERT_GT(PlayerProbe::potion_cooldown(*p), 0.0);

    PlayerProbe::try_move(*p, { -1, 0 });
    ASSERT_TRUE(run.run_until(
        [&] {
            World* w = g->world();
            return w && w->map_id == "mapa_caverna" && vandor::GameProbe::world_is_ready(*g) &&
                   vandor::GameProbe::get_player(*g);
        },
        10.0))
        << "the stair leads down to the cave; at " << (g->world() ? g->world()->map_id : "-") << " "
        << (vandor::GameProbe::get_player(*g) ? vandor::GameProbe::get_player(*g)->grid_pos.x : -1) << ","
        << (vandor::GameProbe::get_player(*g) ? vandor::GameProbe::get_player(*g)->grid_pos.y : -1)
        << " ready " << vandor::GameProbe::world_is_ready(*g);
    auto* cave_bar = run.named<HotkeyBar>("LeftHotkeyBar");
    ASSERT_NE(cave_bar, nullptr);
    EXPECT_GT(cave_bar->_cd_timers[11], 0.0) << "the slot's countdown goes on";
    EXPECT_LT(cave_bar->_cd_timers[11], started) << "from where it was, not afresh";
    EXPECT_TRUE(cave_bar->overlay_shown(11));
    EXPECT_GT(vandor::PlayerProbe::potion_cooldown(*vandor::GameProbe::get_player(*g)), 0.0);
    EXPECT_LT(vandor::PlayerProbe::potion_cooldown(*vandor::GameProbe::get_player(*g)), started);
    ASSERT_TRUE(run.close_window());
}
