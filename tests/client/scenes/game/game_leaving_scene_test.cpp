// Death, respawn and the ways out of the game screen with the server played by the test: the
// death screen and the frozen world, the respawn at the temple, item loss, logout, the
// character switch, a kick, a lost connection, the window's close and the web page's leave.
#include "client/scenes/ui/hud/death_screen.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/windows/char_select_overlay.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "engine/core/timer.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "game_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

#include <SDL2/SDL_keycode.h>

using vandor::PlayerProbe;

namespace game_test {
namespace {

using vandor::Game;

// The tests read state through probes and visible widgets, and act through events, clicks, keys
// and fed frames. Feeding a frame runs no tree step, so an expectation placed right after a feed,
// with no frame between, checks what the message handler does on the spot; what needs a step is
// checked after frame() or run_seconds().
class GameLeaving : public GameFixture {
protected:
    // Brings about the player's death through the same hit call PvP uses. The assertion sits in a
    // helper, so when it fails it leaves only this helper: the calling test records the failure
    // and runs on.
    void die() {
        ASSERT_NE(player(), nullptr);
        player()->apply_pvp_hit(0);
    }
    // Each link of the chain may be null, so false also covers a missing world or a missing HUD,
    // not just a hidden death screen. Tests that expect false check the player's state beside it.
    bool death_screen_shown() const {
        auto* ui = world() ? vandor::WorldProbe(world()).game_ui() : nullptr;
        return ui && ui->death_screen() && ui->death_screen()->is_visible_in_tree();
    }
    bool at_character_selection() const { return dynamic_cast<vandor::ClassSelect*>(tree->current_scene()); }
    // Finds the label by its node name and only while it is visible in the tree, so a hidden
    // message counts the same as none at all.
    std::string list_message() const {
        auto* shown = testkit::first<engine::Label>(&tree->root(), [](engine::Label* l) {
            return l->name() == "ListMessage" && l->is_visible_in_tree();
        });
        return shown ? shown->text() : "";
    }
    void save_ack() { feed(R"({"type":"save_ack"})"); }
    // Has to run before the overlay is opened, as it fills the tree metadata that the overlay
    // lists. Id 7 is the character that fixed_entry plays, which leaves id 8 as the one to switch
    // to.
    void set_char_list() {
        tree->set_meta("net_char_list", Record::parse(R"([{"id":7,"name":"Aria","class":"knight","level":3},
            {"id":8,"name":"Bento","class":"paladin","level":12}])"));
    }
};

// The knight starts at (300, 260), away from the temple at (280, 251), so the position check after
// the respawn can't pass by accident. The freeze comes some time after the death: 30 frames in,
// the time scale is still 1.0, and at 42 frames it is 0.0.
TEST_F(GameLeaving, DeathFreezesTheWorldAndTheRespawnAsksForTheTemple) {
    Game* g = enter_and_settle(world_entry(300, 260, 0));
    die();
    EXPECT_TRUE(death_screen_shown());
    EXPECT_TRUE(shows_label("Fim de Jogo"));
    run_seconds(0.5);
    EXPECT_EQ(tree->time_scale(), 1.0) << "the world still moves while dying";
    run_seconds(0.2);
    EXPECT_EQ(tree->time_scale(), 0.0);

    // Drops the entry's own traffic from the count, so the single map_change found below can only
    // come from the respawn click.
    forget_sent();
    click("Renascer no Templo");
    EXPECT_EQ(tree->time_scale(), 1.0);
    EXPECT_FALSE(death_screen_shown());
    EXPECT_FALSE(player()->is_dead);
    EXPECT_EQ(player()->player_hp, player()->player_max_hp);
    EXPECT_EQ(player()->grid_pos, (Vec2i { 280, 251 }));
    EXPECT_TRUE(vandor::GameProbe::map_changing(*g));
    auto changes = sent("map_change");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(engine::to_json(changes[0]),
              R"({"type":"map_change","map_id":"world_floor0","x":280,"y":251,"is_respawn":true})");

    // No zone_enter: the respawn goes on after 60 frames and draws what was held back.
    feed(chunk_msg(8, 7, 0));
    EXPECT_FALSE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0));
    // Brackets the 60-frame limit: after 59 frames the change is still on, after 61 it is over.
    // The chunk fed earlier then appears without being sent a second time, which shows it was kept
    // and not dropped.
    frames(59);
    EXPECT_TRUE(vandor::GameProbe::map_changing(*g));
    frames(2);
    EXPECT_FALSE(vandor::GameProbe::map_changing(*g));
    EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0));
}

// The chunk for floor 0 arrives while the world still shows floor -1, and must survive until
// zone_enter names its floor. Floor, held chunk and monster are all checked before any frame runs,
// so the message itself has to put them in place; only the end of the map change gets two frames.
TEST_F(GameLeaving, TheRespawnsZoneEnterEndsTheWaitAndMovesTheWorldToItsFloor) {
    // Died on floor -1: the answer names floor 0, which the floor change brings.
    Game* g = enter_and_settle(world_entry(100, 100, -1));
    die();
    run_seconds(1.0);
    click("Renascer no Templo");
    feed(chunk_msg(8, 7, 0));
    Record z { { "type", "zone_enter" }, { "floor", 0 }, { "world_x", 280 }, { "world_y", 251 } };
    z["monsters"] = Record::array({ { { "id", 3 }, { "mtype", "rat" }, { "x", 282 }, { "y", 251 } } });
    feed(z);
    EXPECT_EQ(vandor::WorldProbe(world())._current_world_floor(), 0);
    EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0));
    EXPECT_EQ(vandor::WorldProbe(world()).server_monster_count(), 1u);
    frames(2);
    EXPECT_FALSE(vandor::GameProbe::map_changing(*g));
    EXPECT_EQ(tree->time_scale(), 1.0);
}

// The click comes 18 frames after the death, before the freeze is due. The further 60 frames run
// well past the moment it would have struck, so a freeze left pending by either of the two death
// reports would show up as a time scale of 0.
TEST_F(GameLeaving, AnEarlyRespawnNeverFreezesAndATwiceReportedDeathEndsAtNormalSpeed) {
    Game* g = enter_and_settle(world_entry());
    die();
    vandor::GameProbe::on_player_died(*g); // a PvP death reaches the handler twice
    run_seconds(0.3);
    click("Renascer no Templo");
    run_seconds(1.0);
    EXPECT_EQ(tree->time_scale(), 1.0);
    EXPECT_FALSE(death_screen_shown());
}

// Two kinds of loss are told apart: the first clears the backpack alone, the second also the
// equipment, and neither touches the hotbar, which is copied up front for the comparison.
TEST_F(GameLeaving, ItemLossEmptiesWhatTheDeathTakesAndSavesItAfterTheRespawn) {
    Game* g = enter_and_settle(world_entry());
    vandor::Player* p = player();
    const Record sword { { "name", "Espada" }, { "type", "weapon" } };
    const Record hotbar = p->hotbar;
    p->backpack = Record::array({ Record { { "name", "Maçã" } } });
    p->equipment = Record { { "weapon", sword } };
    vandor::GameProbe::clear_backpack_on_death(*g);
    EXPECT_TRUE(p->backpack.empty());
    EXPECT_EQ(p->equipment["weapon"], sword) << "a backpack loss keeps the equipment";

    die();
    run_seconds(1.0); // frozen
    vandor::GameProbe::clear_all_inventory_on_death(*g);
    EXPECT_TRUE(p->backpack.empty());
    // Cleared equipment keeps its keys: all eight slots must be there holding null, although the
    // test had set a record with just the weapon slot.
    ASSERT_EQ(p->equipment.size(), 8u);
    for (const char* slot : vandor::Player::EQUIPMENT_SLOTS)
        EXPECT_TRUE(p->equipment[slot].is_null()) << slot;
    EXPECT_EQ(p->hotbar, hotbar);
    // Inventory changes are saved with a delay that runs on game time. Two seconds at time scale 0
    // therefore send nothing, and once the respawn has restored the speed, 1.1 seconds are enough
    // for exactly one save.
    forget_sent();
    run_seconds(2.0);
    EXPECT_EQ(sent_count("char_save"), 0) << "the game stands still: the save waits";
    click("Renascer no Templo");
    run_seconds(1.1);
    auto saves = sent("char_save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(rec::list(saves[0], "inventory").size() <= 12u) << "no backpack or equipment rows";
    for (const Record& r : rec::list(saves[0], "inventory"))
        EXPECT_EQ(rec::s(r, "slot"), "hotbar");
}

// The respawn here crosses from a fixed map to the streamed world, so the world must turn to chunk
// mode and take the new map_id within five frames, before the server has answered. The zone_enter
// that follows names the floor already shown and must leave the player where he stands.
TEST_F(GameLeaving, ARespawnOnAFixedMapLoadsTheTempleFloor) {
    Game* g = enter_and_settle(fixed_entry());
    die();
    run_seconds(1.0);
    forget_sent();
    click("Renascer no Templo");
    ASSERT_TRUE(run_until([&] { return world() && vandor::WorldProbe(world())._chunk_mode; }, 5));
    EXPECT_EQ(world()->map_id, "world_floor0");
    EXPECT_EQ(player()->grid_pos, (Vec2i { 280, 251 }));
    EXPECT_FALSE(player()->is_dead);
    EXPECT_EQ(sent_count("map_change"), 1);
    // The answer finds the temple's floor shown: same floor, the wait ends.
    feed(Record { { "type", "zone_enter" }, { "floor", 0 }, { "world_x", 280 }, { "world_y", 251 } });
    frames(2);
    EXPECT_FALSE(vandor::GameProbe::map_changing(*g));
    EXPECT_EQ(player()->grid_pos, (Vec2i { 280, 251 }));
}

// The steps are strictly ordered: save, wait for the ack, char_deselect, then the server's list.
// The save leaves with the key press and char_deselect with the ack, neither needing a frame.
// Deselecting before the ack would give up the character while its save is still unanswered.
TEST_F(GameLeaving, LogoutSavesWaitsForTheAckThenLeavesOnTheCharacterList) {
    enter_and_settle(fixed_entry());
    die();
    run_seconds(1.0); // frozen: the logout runs at normal speed
    forget_sent();
    key(SDLK_l, engine::Mod::CTRL);
    EXPECT_EQ(tree->time_scale(), 1.0);
    EXPECT_EQ(sent_count("char_save"), 1);
    run_seconds(0.5);
    EXPECT_EQ(sent_count("char_deselect"), 0) << "waits for save_ack";
    save_ack();
    EXPECT_EQ(sent_count("char_deselect"), 1);
    // The server's list ends the game screen; the connection stays open.
    feed(R"({"type":"char_list","characters":[{"id":7,"name":"Aria","class":"knight","level":3}]})");
    frame();
    ASSERT_TRUE(at_character_selection());
    frame();
    EXPECT_TRUE(vandor::net().is_connected_to_server());
    EXPECT_EQ(list_message(), "");
    EXPECT_EQ(rec::s(tree->get_meta("net_char_list")[0], "name"), "Aria");
    EXPECT_TRUE(engine::window::quit_on_close()) << "off the game screen a close quits again";
}

// The two deadlines follow one another. With char_deselect sent at about 1.5 s, the check at 6.4 s
// is 4.9 s into the second wait and still on the game screen, while the one at 6.8 s is 5.3 s in
// and past it. Counted from the logout request, the five seconds would already be over at the
// first check.
TEST_F(GameLeaving, AMissingAckHoldsTheLogoutForOneAndAHalfSecondsAndAMissingListForFive) {
    enter_and_settle(fixed_entry());
    engine::log::Capture log;
    forget_sent();
    vandor::events().logout_requested.emit();
    run_seconds(1.4);
    EXPECT_EQ(sent_count("char_deselect"), 0);
    run_seconds(0.2);
    EXPECT_EQ(sent_count("char_deselect"), 1);
    EXPECT_TRUE(log.contains("[save] save_ack NÃO recebido dentro de 1.5s — servidor pode não ter salvo"));

    // No char_list: after the deadline the player is taken back as after a lost connection.
    run_seconds(4.8);
    EXPECT_FALSE(at_character_selection());
    run_seconds(0.4);
    ASSERT_TRUE(at_character_selection());
    frame();
    EXPECT_EQ(list_message(), "Conexão perdida. Clique em Jogar para reconectar.");
}

TEST_F(GameLeaving, TheSwitchOverlayListsTheAccountAndSwitchesToTheChosenCharacter) {
    set_char_list();
    Game* g = enter_and_settle(fixed_entry());
    // A cooldown on the old character serves as a marker: if the switch reused the player's state,
    // it would still be running on the new one.
    PlayerProbe::global_spell_cd(*player()) = 3.0;
    key(SDLK_t);
    frame();
    ASSERT_TRUE(shows_label("Trocar Personagem"));
    EXPECT_TRUE(shows_label("Bento"));
    EXPECT_TRUE(shows_label(vandor::game_data().class_config("paladin").display_name()));
    EXPECT_TRUE(shows_label("Nível 12"));
    click("Cancelar");
    frame();
    EXPECT_FALSE(shows_label("Trocar Personagem"));
    key(SDLK_t);
    frame();

    forget_sent();
    // The overlay shows one play button per listed character, in list order, so index 1 is Bento;
    // the character_id of 8 in the request below confirms it. The label really begins with a
    // space, and the match is exact.
    const std::vector<engine::Button*> plays = testkit::all<engine::Button>(
        &tree->root(), [](engine::Button* b) { return b->text() == " Jogar" && b->is_visible_in_tree(); });
    ASSERT_EQ(plays.size(), 2u);
    screens::click_control(*tree, plays[1]);
    frame();
    EXPECT_FALSE(shows_label("Trocar Personagem"));
    EXPECT_TRUE(vandor::GameProbe::char_switch_pending(*g));
    auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(rec::s(out[0], "type"), "char_save");
    EXPECT_EQ(engine::to_json(out[1]), R"({"type":"char_select","character_id":8})");
    EXPECT_EQ(rec::as_i(tree->get_meta("net_selected_char_id")), 8);
    EXPECT_EQ(player()->player_name, "Aria") << "the current character plays on until the answer";

    Record bento = world_entry(120, 130, 0, 8);
    bento["name"] = "Bento";
    bento["class"] = "paladin";
    bento["level"] = 12;
    feed(bento);
    // Both conditions are needed: the pending flag tells that the answer was taken, the loading
    // flag that the new character's world is up. Reading the player earlier could catch the old
    // one or a half-finished load.
    ASSERT_TRUE(run_until(
        [&] { return !vandor::GameProbe::char_switch_pending(*g) && !vandor::GameProbe::loading_shown(*g); },
        30));
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->player_name, "Bento");
    EXPECT_EQ(player()->player_level, 12);
    EXPECT_EQ(player()->grid_pos, (Vec2i { 120, 130 }));
    EXPECT_DOUBLE_EQ(PlayerProbe::global_spell_cd(*player()), 0.0)
        << "nothing of the previous character is carried";
    EXPECT_EQ(rec::s(tree->get_meta("net_world_enter"), "name"), "Bento");
    EXPECT_EQ(sent_count("client_ready"), 1) << "client_ready again for the new record";
}

// The list is deliberately not set here. Each test gets a fresh tree in SetUp, so no list from
// another test can fill the overlay.
TEST_F(GameLeaving, TheOverlaySaysWhenTheAccountHasNoCharactersAndLogsOut) {
    enter_and_settle(fixed_entry());
    vandor::WorldProbe(world()).game_ui()->toggle_char_select_overlay();
    frame();
    EXPECT_TRUE(shows_label("Nenhum personagem na conta."));
    forget_sent();
    click("Deslogar");
    frame();
    EXPECT_FALSE(shows_label("Trocar Personagem"));
    EXPECT_EQ(sent_count("char_save"), 1) << "the logout began";
}

// Both endings must leave the game as if no switch had been asked for. Each round enters a new
// game screen and has its own battle log, so the refused round can't influence the silent one.
TEST_F(GameLeaving, ASwitchWhoseAnswerNeverComesIsGivenUpAndLaterLoadsKeepTheCharacter) {
    struct Case {
        bool refused; // the server says no; otherwise it stays silent
    };
    for (const Case& c : { Case { true }, Case { false } }) {
        SCOPED_TRACE(c.refused ? "refused" : "silent");
        Game* g = enter_and_settle(fixed_entry());
        std::vector<std::string> battle_log;
        engine::Lifetime listener;
        vandor::events().battle_log_message.connect(listener,
                                                    [&](const std::string& l) { battle_log.push_back(l); });
        vandor::events().char_switch_requested.emit(8);
        ASSERT_TRUE(vandor::GameProbe::char_switch_pending(*g));
        if (c.refused) {
            save_ack(); // the switch's own save is answered first
            feed(R"({"type":"error","code":"char_not_found","message":"Personagem [b]não[/b] encontrado."})");
            EXPECT_FALSE(vandor::GameProbe::char_switch_pending(*g));
            ASSERT_EQ(battle_log.size(), 1u);
            // The server's text is escaped before it goes into the coloured line, so its [b] tags
            // appear as plain characters and can't format the log.
            EXPECT_EQ(battle_log[0], "[color=#ff8866]" +
                                         engine::RichTextLabel::escape("Personagem [b]não[/b] encontrado.") +
                                         "[/color]");
        } else {
            // Brackets the ten-second limit for an unanswered switch: still pending after 9.8 s,
            // given up by 10.2 s.
            run_seconds(9.8);
            EXPECT_TRUE(vandor::GameProbe::char_switch_pending(*g));
            run_seconds(0.4);
            EXPECT_FALSE(vandor::GameProbe::char_switch_pending(*g));
        }
        // A later map change carries the character in play, not the old record.
        player()->player_gold = 4321;
        // The entry record has no gold field, so 4321 exists only on the live player. Finding it
        // after the change, and in net_world_enter as well, proves that the running state was
        // written into the record the new map loads from.
        vandor::events().map_transition_requested.emit("mapa_sul", Vec2i { 29, 1 });
        ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::map_changing(*g); }, 30));
        EXPECT_EQ(player()->player_gold, 4321);
        EXPECT_EQ(rec::i(tree->get_meta("net_world_enter"), "gold"), 4321);
    }
}

TEST_F(GameLeaving, NoSaveGoesOutWhileASwitchWaitsForItsAnswerOrLoadsItsCharacter) {
    // The server applies a save to the character in play, which after char_select may already be
    // the next one: every save the game makes by itself waits until the next character stands.
    Game* g = enter_and_settle(fixed_entry());
    vandor::Events& ev = vandor::events();
    struct Source {
        const char* name;
        std::function<void()> make_due;
    };
    // Each entry triggers one cause of a save without waiting for it to occur naturally. The
    // lambdas use g at the time of the call, which holds because the same Game object stays in
    // place through the switch.
    const std::vector<Source> sources {
        { "the 30 s timer", [&] { vandor::GameProbe::auto_save_timer(*g)->timeout.emit(); } },
        { "an inventory change", [&] { ev.inventory_updated.emit(); } }, // its save a second later
        { "a level-up", [&] { ev.player_level_up.emit(4); } },
        { "a quest taken", [&] { ev.quest_started.emit(Record::object()); } },
        { "a quest done", [&] { ev.quest_completed.emit(Record::object()); } },
        { "a save request", [&] { ev.save_requested.emit(); } },
        { "the web page's leave", [&] { vandor::GameProbe::on_web_close(*g, {}); } },
    };
    forget_sent();
    ev.char_switch_requested.emit(8);
    auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(rec::s(out[0], "type"), "char_save") << "the switch's own save, before the request";
    EXPECT_EQ(rec::s(out[1], "type"), "char_select");

    forget_sent();
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        s.make_due();
        frame();
        EXPECT_EQ(sent_count("char_save"), 0);
    }
    // Lets the inventory's delayed save fall due while the switch is still open. The whole wait
    // stays near 1.2 s, far below the ten seconds after which the switch would be given up and
    // saving allowed again.
    run_seconds(1.1);
    EXPECT_EQ(sent_count("char_save"), 0) << "nor the inventory's, a second later";

    // Answered: the switch's save, then the switch; saves keep coming due while the next
    // character loads.
    save_ack();
    Record bento = fixed_entry(8);
    bento["name"] = "Bento";
    bento["level"] = 12;
    feed(bento);
    // Every source comes due again in each frame of the load, so there is no moment at which a
    // save could slip through unnoticed. The count below still runs from the last forget_sent(),
    // and so covers both the wait for the answer and the load.
    for (int i = 0;
         i < 600 && (vandor::GameProbe::char_switch_pending(*g) || vandor::GameProbe::loading_shown(*g));
         ++i) {
        for (const Source& s : sources)
            s.make_due();
        frame();
    }
    ASSERT_FALSE(vandor::GameProbe::char_switch_pending(*g));
    ASSERT_EQ(player()->player_name, "Bento");
    EXPECT_EQ(sent_count("char_save"), 0) << "none while the next character loads";

    // Then each saves again, the character now in play.
    run_seconds(1.2);
    // The 1.2 s just before let saves still due from the load go out first, so that each source is
    // measured alone. The 1.1 s per source covers the inventory's delay. Level 12 is Bento's,
    // whereas Aria's record had 3, so it tells whose state was saved.
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        forget_sent();
        s.make_due();
        run_seconds(1.1);
        const auto saves = sent("char_save");
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(rec::i(saves[0], "level"), 12);
    }
}

// The switch sends a save and then char_select, so two answers are due, and each must settle its
// own request. A refused save ends only the save: the switch stays pending and no line is logged.
// A refused switch, or skull_locked, ends the switch with one line.
TEST_F(GameLeaving, AnAnswerEndsOnlyTheRequestItAnswers) {
    // The server answers in order: the switch's own save first, then its char_select.
    const char* save_refused =
        R"({"type":"error","code":"save_failed","message":"Erro ao salvar o personagem."})";
    const char* switch_refused =
        R"({"type":"error","code":"char_not_found","message":"Personagem não encontrado."})";
    const char* ack = R"({"type":"save_ack"})";
    const char* skull = R"({"type":"skull_locked"})";
    struct Case {
        const char* name;
        std::vector<const char*> answers;
        bool still_pending;
        std::vector<std::string> lines;
    };
    const std::string refused_line = "[color=#ff8866]Personagem não encontrado.[/color]";
    const std::string skull_line = "[color=#ffffff][b]Não pode sair com skull ativa![/b][/color]";
    const std::vector<Case> cases {
        { "the switch's save refused", { save_refused }, true, {} },
        { "the save refused, then the switch", { save_refused, switch_refused }, false, { refused_line } },
        { "the save acknowledged, then the switch refused",
          { ack, switch_refused },
          false,
          { refused_line } },
        { "the save acknowledged, then a character that may not leave",
          { ack, skull },
          false,
          { skull_line } },
        { "the switch refused, then an error that answers nothing",
          { ack, switch_refused, save_refused },
          false,
          { refused_line } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game* g = enter_and_settle(fixed_entry());
        std::vector<std::string> battle_log;
        engine::Lifetime listener;
        vandor::events().battle_log_message.connect(listener,
                                                    [&](const std::string& l) { battle_log.push_back(l); });
        vandor::events().char_switch_requested.emit(8);
        for (const char* a : c.answers)
            feed(a);
        EXPECT_EQ(vandor::GameProbe::char_switch_pending(*g), c.still_pending);
        EXPECT_EQ(battle_log, c.lines);
        // The switch's save raises the count to one, and an ack or a save_failed brings it back to
        // zero. In the last case save_failed comes when nothing is outstanding, and the count must
        // stay at zero and not drop below it.
        EXPECT_EQ(vandor::GameProbe::saves_unacked(*g), 0);
        // A switch turned down leaves the character in play saving again.
        forget_sent();
        vandor::events().save_requested.emit();
        EXPECT_EQ(sent_count("char_save"), c.still_pending ? 0 : 1);
    }
}

// Closing waits for as many answers as there are saves under way, here two: the level-up's and the
// closing one. A refusal counts as an answer, so after it one remains and the ack settles the
// last. The whole exchange takes two frames, so the timeout can't be what quits.
TEST_F(GameLeaving, ASaveTheServerTurnsDownIsNotWaitedForAtTheClose) {
    enter_and_settle(fixed_entry());
    engine::log::Capture log;
    forget_sent();
    vandor::events().player_level_up.emit(4); // a save on its way
    engine::window::handle_close_request();
    EXPECT_EQ(sent_count("char_save"), 2);
    // The level-up's save, refused.
    feed(R"({"type":"error","code":"save_failed","message":"Erro ao salvar o personagem."})");
    frame();
    EXPECT_FALSE(tree->quit_requested()) << "the closing save is not answered yet";
    save_ack();
    frame();
    EXPECT_TRUE(tree->quit_requested()) << "both saves are answered";
    EXPECT_FALSE(log.contains("save_ack NÃO recebido"));
}

// Giving up a switch only stops the waiting; the server may still have carried it out. The late
// record must therefore be loaded as it is: gold 5 comes from the message, with nothing of Aria's
// state written over it.
TEST_F(GameLeaving, ALateAnswerToAGivenUpSwitchStillLoadsTheNewCharacterAsSent) {
    Game* g = enter_and_settle(fixed_entry());
    vandor::events().char_switch_requested.emit(8);
    run_seconds(10.5);
    ASSERT_FALSE(vandor::GameProbe::char_switch_pending(*g));
    Record bento = fixed_entry(8);
    bento["name"] = "Bento";
    bento["gold"] = 5;
    feed(bento);
    ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::loading_shown(*g); }, 30));
    EXPECT_EQ(player()->player_name, "Bento");
    EXPECT_EQ(player()->player_gold, 5);
}

TEST_F(GameLeaving, AKickAndALostConnectionReturnToCharacterSelectionWithTheirMessages) {
    struct Case {
        std::string kick; // empty: the connection is lost instead
        std::string shown;
    };
    for (const Case& c : { Case { R"({"type":"kicked","message":"Sua conta foi conectada em outro lugar."})",
                                  "Sua conta foi conectada em outro lugar." },
                           Case { R"({"type":"kicked"})", "Sessão encerrada pelo servidor." },
                           Case { "", "Conexão perdida. Clique em Jogar para reconectar." } }) {
        SCOPED_TRACE(c.shown);
        // Each round ends with the connection closed, so the later ones must open it again before
        // they enter the game.
        if (!vandor::net().is_connected_to_server()) connect();
        enter_and_settle(world_entry());
        die();
        run_seconds(1.0); // frozen
        if (!c.kick.empty()) {
            feed(c.kick.c_str());
        } else {
            // The cut happens on the fake server's thread: the transport sees it when it has
            // happened, however long that takes on a busy machine, not within some frames.
            vandor::net().send(Record { { "type", "test_cut" } });
            ASSERT_TRUE(wall_wait(
                [] {
                    vandor::net().update(0);
                    return !vandor::net().is_connected_to_server();
                },
                30));
        }
        ASSERT_TRUE(run_until([&] { return at_character_selection(); }, 600));
        frame();
        // The player was dead and the world frozen when the screen was left. The time scale
        // belongs to the tree, not to the game screen, so without a reset the character selection
        // would stand still too.
        EXPECT_EQ(tree->time_scale(), 1.0);
        EXPECT_EQ(list_message(), c.shown);
        EXPECT_FALSE(vandor::net().is_connected_to_server());
        EXPECT_FALSE(tree->has_meta("kick_message")) << "shown once";
    }
}

// The close request starts the same save-and-wait as a logout, but ends in a disconnect and the
// tree's quit flag. The count of saves is read while the connection is still open, since sent()
// needs a round trip to the server.
TEST_F(GameLeaving, ClosingTheWindowSavesWaitsForTheAckDisconnectsAndQuits) {
    enter_and_settle(fixed_entry());
    forget_sent();
    engine::window::handle_close_request();
    EXPECT_FALSE(engine::os::quit_requested()) << "the game answers the close itself";
    EXPECT_EQ(sent_count("char_save"), 1);
    frame();
    EXPECT_FALSE(tree->quit_requested());
    save_ack();
    frame();
    EXPECT_TRUE(tree->quit_requested());
    EXPECT_FALSE(vandor::net().is_connected_to_server());
}

TEST_F(GameLeaving, ClosingTheWindowWithoutAnAckQuitsAfterOneAndAHalfSeconds) {
    enter_and_settle(fixed_entry());
    die();
    run_seconds(1.0); // frozen: the wait runs on the real clock
    forget_sent();
    engine::window::handle_close_request();
    engine::window::handle_close_request(); // a second close changes nothing
    EXPECT_EQ(sent_count("char_save"), 1);
    run_seconds(1.4);
    EXPECT_FALSE(tree->quit_requested());
    run_seconds(0.2);
    EXPECT_TRUE(tree->quit_requested());
    EXPECT_FALSE(vandor::net().is_connected_to_server());
}

TEST_F(GameLeaving, LeavingTheWebPageSavesFlushesAndSyncsTheBrowserStorage) {
    auto page = std::make_shared<engine::FakeWebBridge>();
    std::vector<Record> sync_args;
    // Records the arguments of the page's storage sync. Anything that isn't a Record, such as the
    // completion callback, is noted as a placeholder so the whole call can be compared. The
    // expected false is Emscripten's direction flag: memory is written out to the browser's
    // storage, not read from it.
    page->page_functions["FS.syncfs"] = [&](const std::vector<engine::WebValue>& args) {
        for (const auto& a : args)
            sync_args.push_back(std::holds_alternative<Record>(a) ? std::get<Record>(a)
                                                                  : Record("[callback]"));
        return Record();
    };
    page->page_functions["gdRecorderInit"] = [](auto&) { return Record(true); };
    // The bridge and the platform name must be in place before the game screen is entered, so that
    // it finds itself on the web when it hooks up to the page.
    engine::set_web_bridge(page);
    engine::os::set_os_name_override("Web");
    engine::log::Capture log;

    Record we = fixed_entry();
    we["is_creator"] = true;
    enter_and_settle(we);
    forget_sent();
    EXPECT_EQ(page->raise_event("beforeunload"), 1);
    // The save left at once (the page may be gone by the next frame): the fake server gets it
    // without the transport being polled again.
    EXPECT_TRUE(wall_wait([&] {
        for (const std::string& f : server->received())
            if (f.find("\"char_save\"") != std::string::npos) return true;
        return false;
    }));
    EXPECT_EQ(sent_count("char_save"), 1);
    EXPECT_EQ(sync_args, (std::vector<Record> { Record(false), Record("[callback]") }));

    // The creator's recorder starts 5 s after entry.
    EXPECT_EQ(page->calls_to("gdRecorderInit"), 0);
    run_seconds(5.1);
    EXPECT_EQ(page->calls_to("gdRecorderInit"), 1);
    EXPECT_TRUE(log.contains("[recorder] delayed init result: true"));

    // Once the game screen is gone the page's leave does nothing.
    tree->set_current_scene(std::make_unique<engine::Node>("Other"));
    forget_sent();
    EXPECT_EQ(page->raise_event("beforeunload"), 0);
    EXPECT_EQ(sent_count("char_save"), 0);
}

} // namespace
} // namespace game_test
