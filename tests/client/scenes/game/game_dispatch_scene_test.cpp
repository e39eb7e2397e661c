// The controller's dispatch as a whole: every type that its table handles, sent once with no
// field at all and once with typical values, each checked for what it changes; the types it
// ignores; the floor filter; what waits and what is dropped while a world is being built; and
// the escaping of outside text in the lines it writes.
#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/pile_inspector.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "dispatch_fixture.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/web_bridge.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "support/entity_probes.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/trade_probes.hpp"
#include "support/tree_query.hpp"
#include "support/world_probe.hpp"

#include <functional>
#include <set>

using vandor::PlayerProbe;

using namespace dispatch_test;
using vandor::Game;
using vandor::ZoneArrivals;

namespace {

// Drives the controller's dispatch from a table with one row per message type, each holding
// typical fields, a setup step and checks. One test compares the table with the controller's own
// list of handled types, and two others run the table, once with bare messages and once with
// typical ones. Further tests cover the floor filter, the holding back of messages while the world
// is not ready, the limits on queues and arrivals, and the display of outside text. fresh() must
// come before a row's setup, since it replaces the controller and resets the records that the
// checks read.
class GameDispatch : public DispatchFixture {
protected:
    struct Case {
        // The last two arguments may be left out: no check for the bare message, and a type that
        // keeps the screen. A row that ends the screen but has no such check must still pass an
        // empty {} before the true.
        Case(std::string t, Record fields, std::function<void()> setup, std::function<void()> changed,
             std::function<void()> without_fields = {}, bool leaves_screen = false)
            : type(std::move(t))
            , typical(std::move(fields))
            , before(std::move(setup))
            , check(std::move(changed))
            , absent(std::move(without_fields))
            , leaves(leaves_screen) {}
        std::string type;
        // The type is not part of it; the test that sends the row adds it. A row with no fields
        // may leave this as something other than an object, which that test replaces with an empty
        // one.
        Record typical;               // the fields of a typical message
        std::function<void()> before; // what must stand before it (may be empty)
        std::function<void()> check;  // what the typical message changed
        // When empty, the bare message is still sent, and for a type that stays on the screen the
        // test still requires the scene to survive it.
        std::function<void()> absent; // what the message without fields changed (may be empty)
        // Read by the test of bare messages, which then skips the check that the game screen goes
        // on. The test with typical values does not need it, as it runs no such check.
        bool leaves { false };        // it ends the game screen
    };

    template <class T> size_t count_in(engine::Node* parent) const {
        return testkit::children<T>(parent).size();
    }
    // Bodies are found through their group and matched on the exact centre of a tile of 16 units:
    // cell 45, 40 means position 728, 648. Comparing floats for equality works because these small
    // whole numbers are represented exactly.
    size_t bodies_at(Vec2i cell) const {
        size_t n = 0;
        for (engine::Node* b : tree->nodes_in_group("dead_bodies"))
            if (auto* s = dynamic_cast<engine::Sprite2D*>(b);
                s && s->position() == engine::Vec2 { cell.x * 16.0f + 8.0f, cell.y * 16.0f + 8.0f })
                ++n;
        return n;
    }
    vandor::GroundItem* ground_item_at(Vec2i cell) const {
        return testkit::first_child<vandor::GroundItem>(
            vandor::WorldProbe(w()).ground_items_node(), [&](vandor::GroundItem* g) {
                // An item queued for deletion counts as gone, so a removal can be checked right
                // after the message, without a frame in between. Division by 16 maps any position
                // inside the tile to its cell: x from 656 up to just under 672 gives 41.
                return !g->is_queued_for_deletion() &&
                       engine::Vec2i { int(g->position().x) / 16, int(g->position().y) / 16 } == cell;
            });
    }
    // Ownership of the new window passes to the game UI, and the returned pointer is a plain view
    // of it, good for as long as the UI keeps the window. The cast relies on add_child returning
    // the very node just handed over.
    template <class T> T* open_window() {
        return static_cast<T*>(vandor::WorldProbe(w()).game_ui()->add_child(std::make_unique<T>()));
    }
    vandor::PileInspector* inspector() const { return vandor::WorldProbe(w()).game_ui()->pile_inspector(); }
    // Puts the item straight into the backpack without a message, so a setup that uses it writes
    // no line and raises no pickup.
    void give(Record item) { player()->backpack.push_back(std::move(item)); }
    static Record potion(int qty) {
        return Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", qty } };
    }

    // The rows capture the fixture, not a player or a world, and look those up when they run. That
    // is what lets one table serve many rows although fresh() replaces the controller before each.
    std::vector<Case> cases();

    // Records what the dispatch raises beyond the fixture's lines, chat and floats.
    void record_signals() {
        death_screens = 0;
        market_notes = 0;
        // Emptied rather than set to zeros: the bare status_timers_update is expected to report
        // three zeros, and an empty list shows that no report came.
        timers.clear();
        feed = {};
        // The pair starts at -1, -1 because an expired shield reports 0, 0, which a starting value
        // of zero would satisfy without any signal.
        shield = { -1, -1 };
        vandor::Events& ev = events();
        ev.death_screen_show.connect(*sink, [this] { ++death_screens; });
        ev.market_notification.connect(
            *sink, [this](const std::string&, const std::string&, const Record&) { ++market_notes; });
        ev.status_timers_update.connect(*sink, [this](int64_t a, int64_t b, int64_t c) {
            timers = { a, b, c };
        });
        ev.pvp_kill_feed.connect(*sink, [this](const std::string& k, const std::string& v) {
            feed = { k, v };
        });
        ev.shield_value_changed.connect(*sink, [this](double a, double b) { shield = { a, b }; });
    }
    // A fresh controller and world, with nothing shared left from an earlier case.
    void fresh() {
        restart();
        // These three records are held by events(), not by the controller, so they are put back by
        // hand after the restart. Otherwise a party set up by one row could still stand when the
        // next one checks its own.
        events().equip_stats = Record::object();
        events().party_state = Record::object();
        events().gm_players = Record::array();
        record_signals();
    }

    int death_screens { 0 };
    int market_notes { 0 };
    std::vector<int64_t> timers;
    std::pair<std::string, std::string> feed;
    std::pair<double, double> shield { -1, -1 };
    engine::FakeWebBridge* fake_page { nullptr };
};

// Each row reads: type, typical fields, setup, check, check for the bare message, leaves the
// screen. A new handler needs a row here, or the comparison with the controller's index fails.
std::vector<GameDispatch::Case> GameDispatch::cases() {
    // A list of tiles is an array of x, y pairs, so a single tile needs two levels. Both levels
    // are built with Record::array to keep a pair of numbers from being read as anything else.
    const Record tile_41_41 = Record::array({ Record::array({ 41, 41 }) });
    std::vector<Case> c;

    // ---------------- arrival and chunks (the controller's own flows)
    c.push_back({ "world_enter",
                  { { "your_id", OWN_ID },
                    { "name", "Outra" },
                    { "world_x", 50 },
                    { "world_y", 50 },
                    { "floor", 0 } },
                  {},
                  [this] {
                      // The screen change gets three frames, and the message must then still be
                      // found among the tree's named values, where it outlives the screen that
                      // received it.
                      frames(3);
                      EXPECT_EQ(
                          rec::s(vandor::NamedValues(*tree).get(vandor::named::net_world_enter), "name"),
                          "Outra");
                  },
                  {},
                  true });
    c.push_back(
        { "zone_enter",
          { { "world_x", 45 },
            { "world_y", 41 },
            { "players",
              Record::array({ Record { { "id", 22 }, { "name", "Zed" }, { "x", 46 }, { "y", 41 } } }) } },
          {},
          [this] {
              // The arrival moves the local player to the given world position and also creates
              // the players in its list, without a player_spawn for them.
              EXPECT_EQ(player()->grid_pos, (Vec2i { 45, 41 }));
              EXPECT_NE(remote(22), nullptr);
          },
          [this] { EXPECT_TRUE(vandor::GameProbe::respawn_zone_received(*game)); } });
    // The chunk is looked for after one frame, so the check allows the load to finish after the
    // message itself has been handled.
    c.push_back({ "chunk_load", chunk(1, 1, 0).to_record(), {}, [this] {
                     frame();
                     EXPECT_TRUE(vandor::WorldProbe(w()).is_chunk_loaded(1, 1, 0));
                 } });
    // Loading the chunk first gives the check its meaning: without that, chunk 1, 1 would be
    // absent whether or not the unload did anything.
    c.push_back({ "chunk_unload",
                  { { "cx", 1 }, { "cy", 1 }, { "floor", 0 } },
                  [this] { load_entry_chunk(); },
                  [this] { EXPECT_FALSE(vandor::WorldProbe(w()).is_chunk_loaded(1, 1, 0)); } });
    // The list is left among the tree's named values for whatever screen comes next, since this
    // message ends the game screen.
    c.push_back(
        { "char_list",
          { { "characters", Record::array({ Record { { "id", 1 } } }) } },
          {},
          [this] { EXPECT_EQ(vandor::NamedValues(*tree).get(vandor::named::net_char_list).size(), 1u); },
          {},
          true });
    // The reason for the kick is kept outside the game screen, which is about to go. A message
    // without text must leave the standard sentence there, not an empty one.
    c.push_back(
        { "kicked",
          { { "message", "Tchau." } },
          {},
          [this] { EXPECT_EQ(vandor::NamedValues(*tree).get(vandor::named::kick_message), "Tchau."); },
          [this] {
              EXPECT_EQ(vandor::NamedValues(*tree).get(vandor::named::kick_message),
                        "Sessão encerrada pelo servidor.");
          },
          true });
    // No character switch is waiting in this case, so a refusal from the server passes without a
    // line in the log.
    c.push_back({ "error", { { "message", "recusado" } }, {}, [this] { EXPECT_TRUE(lines.empty()); } });

    // ---------------- other players
    c.push_back({ "player_spawn",
                  { { "id", 21 }, { "name", "Outro" }, { "class", "paladin" }, { "x", 42 }, { "y", 40 } },
                  {},
                  [this] {
                      // The fatal form matters here: the next line follows the pointer, and a
                      // missing player would end the whole run instead of failing one row.
                      ASSERT_NE(remote(21), nullptr);
                      EXPECT_EQ(remote(21)->char_name, "Outro");
                  },
                  [this] { EXPECT_EQ(vandor::WorldProbe(w()).remote_player_count(), 0u); } });
    // The player must be registered first, as a move speaks of an id already known. The logical
    // cell changes with the message itself; no frame is run before it is read.
    c.push_back({ "player_moved",
                  { { "id", 21 }, { "x", 43 }, { "y", 41 }, { "dir", "east" } },
                  [this] { spawn_remote(21); },
                  [this] {
                      EXPECT_EQ(remote(21)->grid_pos, (Vec2i { 43, 41 }));
                  } });
    // The expected row is read from the class data instead of being written as a number, so a new
    // sheet layout for the paladin does not break the case. It also ties the word north to the
    // upward row.
    c.push_back({ "player_turned",
                  { { "id", 21 }, { "dir", "north" } },
                  [this] { spawn_remote(21); },
                  [this] {
                      const vandor::ClassConfig& cls = vandor::game_data().class_config("paladin");
                      EXPECT_EQ(vandor::RemotePlayerProbe::anim_row(*remote(21)), cls.dir_rows.up);
                  } });
    c.push_back({ "player_despawn",
                  { { "id", 21 } },
                  [this] { spawn_remote(21); },
                  [this] { EXPECT_EQ(remote(21), nullptr); } });
    // A body needs no known player: class and cell are enough. With neither given, a body still
    // appears, and the absent coordinates read as 0, so it lies on cell 0, 0.
    c.push_back({ "player_dead_body",
                  { { "class", "sorcerer" }, { "x", 45 }, { "y", 40 } },
                  {},
                  [this] {
                      EXPECT_EQ(bodies_at({ 45, 40 }), 1u);
                  },
                  [this] {
                      EXPECT_EQ(bodies_at({ 0, 0 }), 1u);
                  } });
    c.push_back({ "player_hp_changed",
                  { { "id", 21 }, { "hp", 50 }, { "max_hp", 120 } },
                  [this] { spawn_remote(21); },
                  [this] {
                      EXPECT_EQ(remote(21)->current_hp, 50);
                      EXPECT_EQ(remote(21)->max_hp, 120);
                  } });
    // Sent with the local player's own id, so the new value must land on the local player and not
    // be sought among the remote ones.
    c.push_back({ "skull_update", { { "id", OWN_ID }, { "skull", 3 } }, {}, [this] {
                     EXPECT_EQ(player()->skull_type, 3);
                 } });

    // ---------------- corrections of the local player
    c.push_back({ "player_move_ack", { { "seq", 5 } }, {}, [this] {
                     EXPECT_EQ(PlayerProbe::last_ack_seq(*player()), 5);
                 } });
    // The entry chunk is loaded beforehand so that the corrected cell lies on known ground.
    // Position is compared right after the message: the cell is set at once, not at the end of a
    // walk.
    c.push_back({ "player_pos_auth",
                  { { "x", 41 }, { "y", 40 }, { "floor", 0 } },
                  [this] { load_entry_chunk(); },
                  [this] {
                      EXPECT_EQ(player()->grid_pos, (Vec2i { 41, 40 }));
                  } });
    c.push_back({ "player_correct",
                  { { "x", 42 }, { "y", 41 } },
                  [this] { load_entry_chunk(); },
                  [this] {
                      EXPECT_EQ(player()->grid_pos, (Vec2i { 42, 41 }));
                  } });
    // Health, mana and both maxima travel together and each must arrive. A bare message must leave
    // health at the starting 200, because taking absent fields as 0 would kill the player.
    c.push_back({ "hp_correction",
                  { { "id", OWN_ID }, { "hp", 150 }, { "max_hp", 210 }, { "mp", 60 }, { "max_mp", 90 } },
                  {},
                  [this] {
                      EXPECT_EQ(player()->player_hp, 150);
                      EXPECT_EQ(player()->player_max_hp, 210);
                      EXPECT_EQ(player()->player_mp, 60);
                      EXPECT_EQ(player()->player_max_mp, 90);
                  },
                  [this] { EXPECT_EQ(player()->player_hp, 200); } });
    // The same rule holds for mana on its own: 33 is taken over as it stands, while a bare message
    // keeps the starting 80.
    c.push_back({ "mp_correction",
                  { { "id", OWN_ID }, { "mp", 33 } },
                  {},
                  [this] { EXPECT_EQ(player()->player_mp, 33); },
                  [this] { EXPECT_EQ(player()->player_mp, 80); } });
    // The timer keeps the fraction and the line does not: a duration of 3.5 protects for 3.5
    // seconds but is written as 3s. Without a duration the line speaks of 5s.
    c.push_back(
        { "spawn_protection",
          { { "duration", 3.5 } },
          {},
          [this] {
              EXPECT_DOUBLE_EQ(PlayerProbe::spawn_shield_timer(*player()), 3.5);
              EXPECT_EQ(last_line(), "[color=#aaddff]Proteção de entrada ativa por 3s.[/color]");
          },
          [this] { EXPECT_EQ(last_line(), "[color=#aaddff]Proteção de entrada ativa por 5s.[/color]"); } });

    // ---------------- monsters
    c.push_back({ "monster_spawn",
                  { { "id", 31 }, { "mtype", "rat" }, { "x", 44 }, { "y", 40 } },
                  {},
                  [this] {
                      ASSERT_NE(monster(31), nullptr);
                      EXPECT_EQ(monster(31)->monster_type, "rat");
                  },
                  [this] { EXPECT_EQ(vandor::WorldProbe(w()).server_monster_count(), 0u); } });
    c.push_back({ "monster_move",
                  { { "id", 31 }, { "x", 45 }, { "y", 40 }, { "dir", "left" } },
                  [this] { spawn_monster(31); },
                  [this] {
                      EXPECT_EQ(monster(31)->grid_pos, (Vec2i { 45, 40 }));
                  } });
    // The figure in the line is the reported dmg, here 20, and the health is the reported 10; the
    // two agree with a full 30. The line is written because the local player is named as the
    // source of the damage.
    c.push_back({ "monster_hp",
                  { { "id", 31 }, { "hp", 10 }, { "max_hp", 30 }, { "dmg", 20 }, { "attacker", OWN_ID } },
                  [this] { spawn_monster(31); },
                  [this] {
                      EXPECT_EQ(monster(31)->current_hp, 10);
                      EXPECT_EQ(last_line(), "Você causou 20 de dano em " + monster(31)->enemy_name + ".");
                  } });
    // Death and despawn, the next row, are separate types but must both take the monster out of
    // the lookup at once, without a frame in between.
    c.push_back({ "monster_die",
                  { { "id", 31 } },
                  [this] { spawn_monster(31); },
                  [this] { EXPECT_EQ(monster(31), nullptr); } });
    c.push_back({ "monster_despawn",
                  { { "id", 31 } },
                  [this] { spawn_monster(31); },
                  [this] { EXPECT_EQ(monster(31), nullptr); } });
    // No earlier spawn is needed, so a respawn can introduce an id by itself. The health given,
    // 20, is kept although the maximum is 30: the monster is not filled up.
    c.push_back(
        { "monster_respawn",
          { { "id", 32 }, { "mtype", "rat" }, { "x", 46 }, { "y", 40 }, { "hp", 20 }, { "max_hp", 30 } },
          {},
          [this] {
              ASSERT_NE(monster(32), nullptr);
              EXPECT_EQ(monster(32)->grid_pos, (Vec2i { 46, 40 }));
              EXPECT_EQ(monster(32)->current_hp, 20);
          } });
    // Taming ties two ends together: the monster is flagged as a companion and the player points
    // at that same monster. Later code can start from either end, so both are checked.
    c.push_back({ "monster_tamed",
                  { { "monster_id", 31 }, { "owner_id", OWN_ID } },
                  [this] { spawn_monster(31); },
                  [this] {
                      EXPECT_TRUE(monster(31)->is_companion);
                      EXPECT_EQ(player()->companion.get(), monster(31));
                      EXPECT_EQ(last_line(),
                                "[color=#00ff80]" + monster(31)->enemy_name + " foi domesticado![/color]");
                  } });
    c.push_back({ "monster_tame_failed",
                  { { "reason", "Muito forte." } },
                  {},
                  [this] { EXPECT_EQ(last_line(), "Muito forte."); },
                  [this] { EXPECT_EQ(last_line(), "Domesticação falhou."); } });
    // The setup tames through a real message, so the tie being undone is the one that the
    // controller itself made. Afterwards the player's link is empty and the flag is cleared, but
    // the monster stays registered, which is why it can still be read here.
    c.push_back({ "companion_died",
                  { { "owner_id", OWN_ID }, { "monster_id", 31 }, { "monster_type", "rat" } },
                  [this] {
                      spawn_monster(31);
                      send("monster_tamed", { { "monster_id", 31 }, { "owner_id", OWN_ID } });
                  },
                  [this] {
                      EXPECT_FALSE(player()->companion);
                      EXPECT_FALSE(monster(31)->is_companion);
                      EXPECT_EQ(last_line(), "[color=red]rat foi liberado/morreu em combate.[/color]");
                  },
                  [this] {
                      EXPECT_EQ(last_line(),
                                "[color=red]companheiro foi liberado/morreu em combate.[/color]");
                  } });

    // ---------------- doors and chests
    c.push_back({ "door_state",
                  { { "x", 41 }, { "y", 41 }, { "open", false } },
                  [this] { load_entry_chunk(); },
                  [this] { EXPECT_FALSE(w()->is_passable(41, 41)); } });
    c.push_back({ "chest_ok", { { "x", 41 }, { "y", 41 }, { "loot", Record::array() } }, {}, [this] {
                     EXPECT_TRUE(lines.empty()) << "no chest stands there";
                 } });
    // As with chest_ok, there is no chest on that cell, so a refusal has nothing to speak of and
    // writes nothing.
    c.push_back({ "chest_denied", { { "x", 41 }, { "y", 41 } }, {}, [this] { EXPECT_TRUE(lines.empty()); } });

    // ---------------- combat and deaths
    c.push_back({ "monster_attack",
                  { { "monster_id", 31 }, { "target_id", OWN_ID }, { "damage", 12 }, { "hp", 188 } },
                  [this] { spawn_monster(31); },
                  [this] {
                      EXPECT_EQ(player()->player_hp, 188);
                      EXPECT_EQ(last_line(), "[color=#ff4444]" + monster(31)->enemy_name +
                                                 " te atacou causando [b]12[/b] de dano![/color]");
                  } });
    // The one who struck must exist as a remote player: the flash is shown on that player and the
    // line takes the name from there, not from the message.
    c.push_back({ "pvp_hit",
                  { { "attacker_id", 21 }, { "victim_id", OWN_ID }, { "damage", 9 }, { "hp", 191 } },
                  [this] { spawn_remote(21); },
                  [this] {
                      EXPECT_EQ(player()->player_hp, 191);
                      EXPECT_GT(vandor::RemotePlayerProbe::attacker_flash(*remote(21)), 0.0);
                      EXPECT_EQ(last_line(), "[color=#ff6666]Outro atacou você com 9 de dano![/color]");
                  } });
    // No element is sent, and the result is that of fire: the burning line and the orange number.
    // The last float is examined because own damage over time shows more than one number.
    c.push_back({ "dot_tick", { { "target_id", OWN_ID }, { "damage", 4 }, { "hp", 196 } }, {}, [this] {
                     EXPECT_EQ(player()->player_hp, 196);
                     EXPECT_EQ(last_line(), "[color=#ff6644]Queimando! -4 HP[/color]");
                     ASSERT_FALSE(floats.empty());
                     EXPECT_EQ(floats.back().color, (engine::Color { 1.0f, 0.4f, 0.0f }));
                 } });
    // A stun without a duration still holds the player, for 2 seconds rather than 0.
    c.push_back({ "pvp_stun",
                  { { "duration", 1.5 } },
                  {},
                  [this] { EXPECT_DOUBLE_EQ(PlayerProbe::stun_timer(*player()), 1.5); },
                  [this] { EXPECT_DOUBLE_EQ(PlayerProbe::stun_timer(*player()), 2.0); } });
    // Either name may be missing, and each is replaced by question marks so that the feed never
    // shows a gap.
    c.push_back({ "pvp_kill_feed",
                  { { "killer", "A" }, { "victim", "B" } },
                  {},
                  [this] {
                      EXPECT_EQ(feed, (std::pair<std::string, std::string> { "A", "B" }));
                  },
                  [this] {
                      EXPECT_EQ(feed, (std::pair<std::string, std::string> { "???", "???" }));
                  } });
    // The tile in the message wins over the player's own position, so the body lies on 43, 40.
    // Even a bare message starts the death: the line falls back to a generic killer and the death
    // screen is shown once.
    c.push_back({ "pvp_killed",
                  { { "attacker", "Vilão" }, { "x", 43 }, { "y", 40 }, { "items_dropped", true } },
                  [this] { give(potion(2)); },
                  [this] {
                      EXPECT_TRUE(player()->backpack.empty());
                      EXPECT_EQ(bodies_at({ 43, 40 }), 1u);
                      EXPECT_EQ(last_line(), "Você foi morto por Vilão! Sua mochila foi dropada.");
                      EXPECT_EQ(death_screens, 1);
                  },
                  [this] {
                      EXPECT_EQ(last_line(), "Você foi morto por outro jogador!");
                      EXPECT_EQ(death_screens, 1);
                  } });
    // Unlike pvp_killed, a full drop counts here without items_dropped: backpack and weapon are
    // both cleared. The death screen must stay away, since this report explains a death and the
    // lethal hit is what starts it.
    c.push_back(
        { "player_killed_by_monster",
          { { "monster", "rat" }, { "full_drop", true } },
          [this] {
              give(potion(2));
              player()->equipment["weapon"] = Record { { "name", "Espada Curta" }, { "type", "weapon" } };
          },
          [this] {
              EXPECT_TRUE(player()->backpack.empty());
              EXPECT_TRUE(player()->equipment["weapon"].is_null());
              EXPECT_EQ(last_line(), "Você foi morto por um rat! Você perdeu TUDO (caveira vermelha)!");
              EXPECT_EQ(death_screens, 0);
          },
          [this] { EXPECT_EQ(last_line(), "Você foi morto por um monstro!"); } });
    c.push_back({ "skull_locked",
                  { { "message", "Espere." } },
                  {},
                  [this] { EXPECT_EQ(last_line(), "[color=#ffffff][b]Espere.[/b][/color]"); },
                  [this] {
                      EXPECT_EQ(last_line(), "[color=#ffffff][b]Não pode sair com skull ativa![/b][/color]");
                  } });
    // The three moments are passed on in a fixed order: lock, white skull, red skull. Distinct
    // values of 100, 200 and 300 expose a swap, and a bare message reports three zeros instead of
    // keeping silent.
    c.push_back({ "status_timers_update",
                  { { "pz_lock_until", 100 }, { "white_skull_until", 200 }, { "red_skull_until", 300 } },
                  {},
                  [this] {
                      EXPECT_EQ(timers, (std::vector<int64_t> { 100, 200, 300 }));
                  },
                  [this] {
                      EXPECT_EQ(timers, (std::vector<int64_t> { 0, 0, 0 }));
                  } });

    // ---------------- spells and buffs
    c.push_back({ "zone_effect",
                  { { "kind", "spell" }, { "x", 41 }, { "y", 40 }, { "element", "fire" }, { "fx", "heal" } },
                  {},
                  [this] { EXPECT_EQ(count_in<vandor::SpellEffect>(w()->entities()), 1u); },
                  [this] { EXPECT_EQ(count_in<vandor::SpellEffect>(w()->entities()), 0u); } });
    // The duration becomes the buff's remaining time and the value its strength. The display gets
    // the same 50 twice, as what is left and as the maximum.
    c.push_back({ "buff_applied",
                  { { "target_id", OWN_ID }, { "buff_type", "shield" }, { "value", 50 }, { "duration", 10 } },
                  {},
                  [this] {
                      EXPECT_DOUBLE_EQ(rec::f(PlayerProbe::active_buffs(*player())["shield"], "value"), 50.0);
                      EXPECT_DOUBLE_EQ(rec::f(PlayerProbe::active_buffs(*player())["shield"], "remain"),
                                       10.0);
                      EXPECT_EQ(shield, (std::pair<double, double> { 50, 50 }));
                  } });
    // Expiry clears both halves of the report to 0, 0. That differs from a shield worn down by a
    // hit, which keeps its old maximum in the report.
    c.push_back(
        { "buff_expired",
          { { "target_id", OWN_ID }, { "buff_type", "shield" } },
          [this] {
              send("buff_applied", { { "target_id", OWN_ID }, { "buff_type", "shield" }, { "value", 50 } });
          },
          [this] {
              EXPECT_FALSE(PlayerProbe::active_buffs(*player()).contains("shield"));
              EXPECT_EQ(shield, (std::pair<double, double> { 0, 0 }));
          } });
    // The ground effect is looked up by its node name, so renaming the node would break this row
    // and the later tests that search for it.
    c.push_back({ "ground_dot_placed",
                  { { "x", 41 }, { "y", 41 }, { "radius", 1 }, { "element", "fire" } },
                  {},
                  [this] { EXPECT_EQ(w()->entities()->find_child("GroundEffect") != nullptr, true); } });
    // Cell 41, 41 is open once the entry chunk is loaded, so the placed wall is what closes it.
    // Without the chunk the check could not tell a wall from unknown ground.
    c.push_back({ "wall_placed",
                  { { "tiles", tile_41_41 }, { "duration", 6.0 } },
                  [this] { load_entry_chunk(); },
                  [this] { EXPECT_FALSE(w()->is_passable(41, 41)); } });
    // The setup builds the wall so that there is something to remove. The tile list is captured by
    // value because this lambda runs after cases() has returned and its locals are gone.
    c.push_back({ "wall_removed",
                  { { "x", 41 }, { "y", 41 } },
                  [this, tile_41_41] {
                      load_entry_chunk();
                      send("wall_placed", { { "tiles", tile_41_41 } });
                  },
                  [this] { EXPECT_TRUE(w()->is_passable(41, 41)); } });

    // ---------------- progression
    c.push_back({ "skill_update",
                  { { "magic_skill", 5000 } },
                  {},
                  [this] {
                      EXPECT_EQ(player()->magic_skill, 5000);
                      EXPECT_EQ(last_line(), "[color=gold]Sua magia subiu! Agora é nível 10.[/color]");
                  },
                  [this] { EXPECT_TRUE(lines.empty()); } });
    // Experience and gold are gains here, not totals: 7 gold on top of 100 makes 107. A report
    // that brings neither writes no line, so the log is not filled with zeros.
    c.push_back({ "xp_gained",
                  { { "amount", 100 }, { "gold", 7 } },
                  {},
                  [this] {
                      EXPECT_EQ(player()->player_xp, 100);
                      EXPECT_EQ(player()->player_gold, 107);
                      EXPECT_EQ(last_line(), "+100 XP  +7g");
                  },
                  [this] { EXPECT_TRUE(lines.empty()); } });
    c.push_back({ "equip_stats_update",
                  { { "armor", 5 }, { "resists", { { "fire", 10 } } } },
                  {},
                  [this] {
                      EXPECT_EQ(events().equip_stats["armor"], 5);
                      // The block value was not sent and must still be there as 0, so readers of
                      // these stats find the key even after a partial message. The bare message is
                      // held to the same rule with mp_regen.
                      EXPECT_EQ(events().equip_stats["block"], 0);
                      EXPECT_EQ(events().equip_stats["resists"]["fire"], 10);
                  },
                  [this] { EXPECT_EQ(events().equip_stats["mp_regen"], 0); } });

    // ---------------- items and gold
    c.push_back({ "item_consumed",
                  { { "item_name", "Poção de Vida" }, { "remaining", 2 } },
                  [this] { give(potion(3)); },
                  [this] {
                      EXPECT_EQ(player()->backpack[0]["quantity"], 2);
                      EXPECT_EQ(last_line(), "Usou Poção de Vida.");
                  } });
    // This is a total that replaces the old one, unlike the gain in xp_gained. A bare message
    // keeps the 100 instead of emptying the purse.
    c.push_back({ "gold_correction",
                  { { "gold", 55 } },
                  {},
                  [this] { EXPECT_EQ(player()->player_gold, 55); },
                  [this] { EXPECT_EQ(player()->player_gold, 100); } });
    c.push_back({ "inventory_weight", { { "current", 12 }, { "max", 40 } }, {}, [this] {
                     EXPECT_EQ(events().inventory_weight, 12);
                     EXPECT_EQ(events().inventory_capacity, 40);
                 } });
    // The item's database number must survive the trip into the world node, so it is checked along
    // with the cell.
    c.push_back({ "ground_item_spawn",
                  { { "x", 41 }, { "y", 40 }, { "item", potion(1) }, { "db_id", 9 } },
                  {},
                  [this] {
                      ASSERT_NE(ground_item_at({ 41, 40 }), nullptr);
                      EXPECT_EQ(ground_item_at({ 41, 40 })->db_id, 9);
                  } });
    // The item to remove is described by cell and name, with no number given. It was spawned
    // through a message first, so both halves of its life run through the dispatch.
    c.push_back({ "ground_item_remove",
                  { { "x", 41 }, { "y", 40 }, { "item_name", "Poção de Vida" } },
                  [this] {
                      send("ground_item_spawn", { { "x", 41 }, { "y", 40 }, { "item", potion(1) } });
                  },
                  [this] {
                      EXPECT_EQ(ground_item_at({ 41, 40 }), nullptr);
                  } });
    // Two potions arrive as one stack, so the backpack gains one entry, and the line names the
    // item without its quantity.
    c.push_back({ "pickup_granted", { { "item", potion(2) } }, {}, [this] {
                     EXPECT_EQ(player()->backpack.size(), 1u);
                     EXPECT_EQ(last_line(), "Pegou: Poção de Vida");
                 } });
    // The window asks for the pile before the answer comes, as it would in play. The title counts
    // entries, not pieces: stacks of 1 and 2 potions make three potions but read as 2.
    c.push_back({ "pile_items",
                  { { "x", 41 }, { "y", 40 }, { "items", Record::array({ potion(1), potion(2) }) } },
                  [this] { inspector()->request_pile(41, 40, 0, {}); },
                  [this] { EXPECT_EQ(inspector()->title(), "Itens no chao (2)"); } });

    // ---------------- NPC services (no window open: the controller's fallbacks)
    c.push_back({ "buy_ok",
                  { { "item", { { "name", "Poção de Vida" }, { "type", "potion" }, { "stackable", true } } },
                    { "qty", 3 },
                    { "gold", 70 },
                    { "unit_price", 10 } },
                  {},
                  [this] {
                      EXPECT_EQ(player()->player_gold, 70);
                      EXPECT_EQ(player()->backpack[0]["quantity"], 3);
                      EXPECT_TRUE(lines.empty());
                  },
                  [this] { EXPECT_EQ(player()->player_gold, 0); } });
    // With no shop window to show the refusal, the controller writes it to the log, with the
    // reason code as it came.
    c.push_back({ "buy_denied", { { "item", "Poção" }, { "reason", "insufficient_gold" } }, {}, [this] {
                     EXPECT_EQ(last_line(), "Compra recusada: insufficient_gold");
                 } });
    // The slot is given by its index and the sale takes the whole of it, so the entry disappears
    // instead of staying behind with a quantity of 0. The gold is again a total.
    c.push_back({ "sell_ok",
                  { { "item_name", "Espada Curta" },
                    { "slot_index", 0 },
                    { "qty", 1 },
                    { "removed_all", true },
                    { "gold", 107 } },
                  [this] {
                      give({ { "name", "Espada Curta" }, { "type", "weapon" } });
                  },
                  [this] {
                      EXPECT_EQ(player()->player_gold, 107);
                      EXPECT_TRUE(player()->backpack.empty());
                  } });
    c.push_back({ "sell_denied", { { "item", "Espada" }, { "reason", "dead" } }, {}, [this] {
                     EXPECT_EQ(last_line(), "Venda recusada: dead");
                 } });
    // The window must be open to receive the state. The carried gold also goes to the player, who
    // drops from 100 to 40, and the 200 slots are a fallback, since the message names no limit.
    c.push_back({ "bank_state",
                  { { "bank_gold", 500 }, { "carried_gold", 40 }, { "items", Record::array({ potion(1) }) } },
                  [this] { open_window<vandor::BankUI>(); },
                  [this] {
                      auto* bank =
                          vandor::GameProbe::context(*game).service_window<vandor::BankUI>("bank_ui");
                      ASSERT_NE(bank, nullptr);
                      EXPECT_EQ(vandor::BankProbe::bank_gold(*bank), 500);
                      EXPECT_EQ(vandor::BankProbe::max_slots(*bank), 200);
                      EXPECT_EQ(vandor::BankProbe::bank_items(*bank).size(), 1u);
                      EXPECT_EQ(player()->player_gold, 40);
                  } });
    c.push_back(
        { "bank_ok",
          { { "bank_gold", 10 }, { "carried_gold", 90 } },
          {},
          [this] { EXPECT_EQ(player()->player_gold, 90); },
          [this] { EXPECT_EQ(player()->player_gold, 100) << "the fallback keeps the current gold"; } });
    // A deposit moves items out of the backpack: 5 of a stack of 5 leaves nothing, and the empty
    // stack must go as well.
    c.push_back(
        { "bank_item_ok",
          { { "dir", "deposit" }, { "item_name", "Poção de Vida" }, { "qty", 5 }, { "carried_gold", 100 } },
          [this] { give(potion(5)); },
          [this] { EXPECT_TRUE(player()->backpack.empty()); } });
    c.push_back({ "bank_denied", { { "reason", "bank_full" } }, {}, [this] {
                     EXPECT_EQ(last_line(), "Banco recusou: bank_full");
                 } });
    // Success closes the window, so the same lookup that would have found it must now yield null.
    c.push_back(
        { "teleport_ok",
          { { "region_id", "norte" }, { "cost", 10 } },
          [this] { open_window<vandor::TransportUI>(); },
          [this] {
              EXPECT_EQ(vandor::GameProbe::context(*game).service_window<vandor::TransportUI>("transport_ui"),
                        nullptr);
          } });
    // The reason code is turned into a sentence here, while the bank's refusal shows its code as
    // it stands. With no reason the line ends after the colon.
    c.push_back(
        { "teleport_denied",
          { { "region_id", "norte" }, { "reason", "combat_block" } },
          {},
          [this] { EXPECT_EQ(last_line(), "Teleporte recusado: voce esta em combate (espere o cooldown)"); },
          [this] { EXPECT_EQ(last_line(), "Teleporte recusado: "); } });

    // ---------------- chat and party
    c.push_back(
        { "chat_message",
          { { "channel", "global" }, { "sender", "Ana" }, { "sender_id", 21 }, { "message", "oi" } },
          {},
          [this] {
              ASSERT_EQ(chat.size(), 1u);
              EXPECT_EQ(chat[0].first, "global");
              EXPECT_EQ(
                  chat[0].second,
                  "[color=#ffcc00][Global][/color] [color=#ffffff][url=Ana][b]Ana[/b][/url][/color]: oi");
          },
          [this] {
              ASSERT_EQ(chat.size(), 1u);
              EXPECT_EQ(chat[0].first, "zone");
          } });
    c.push_back(
        { "party_invite_received",
          { { "from_name", "Ana" }, { "from_id", 21 } },
          {},
          [this] { EXPECT_EQ(last_line(), "[color=#cc77ff]Ana te convidou para uma party.[/color]"); },
          [this] { EXPECT_EQ(last_line(), "[color=#cc77ff]??? te convidou para uma party.[/color]"); } });
    c.push_back({ "party_update",
                  { { "leader_id", 21 },
                    { "members", Record::array({ Record { { "id", 21 } }, Record { { "id", 7 } } }) } },
                  {},
                  [this] {
                      EXPECT_EQ(events().party_state["leader_id"], 21);
                      EXPECT_TRUE(events().in_party());
                  } });
    // Stats are merged into the known party instead of replacing it: player 21 gains health 5 and
    // keeps the name Ana, and the leader stays. Member 7 is not in the report and drops out, which
    // leaves one member.
    c.push_back({ "party_member_stats",
                  { { "members", Record::array({ Record { { "id", 21 }, { "hp", 5 } } }) } },
                  [this] {
                      send("party_update",
                           { { "leader_id", 21 },
                             { "members", Record::array({ Record { { "id", 21 }, { "name", "Ana" } },
                                                          Record { { "id", 7 } } }) } });
                  },
                  [this] {
                      const Record& members = events().party_state["members"];
                      ASSERT_EQ(members.size(), 1u);
                      EXPECT_EQ(members[0]["hp"], 5);
                      EXPECT_EQ(members[0]["name"], "Ana");
                      EXPECT_EQ(events().party_state["leader_id"], 21);
                  } });
    // The setup gives the party a leader first, so that an empty state afterwards is the work of
    // this message.
    c.push_back({ "party_disbanded",
                  {},
                  [this] {
                      send("party_update", { { "leader_id", 21 } });
                  },
                  [this] {
                      EXPECT_TRUE(events().party_state.empty());
                      EXPECT_EQ(last_line(), "[color=#cc77ff]Sua party foi dissolvida.[/color]");
                  } });
    c.push_back({ "party_xp_share",
                  { { "amount", 30 }, { "killer_name", "Ana" }, { "member_count", 2 } },
                  {},
                  [this] {
                      EXPECT_EQ(last_line(),
                                "[color=#cccc55]Party: +30 XP (kill de Ana, 2 membros).[/color]");
                  } });

    // ---------------- account and notices
    for (const char* t : { "auth_ok", "auth_error" })
        c.push_back({ t, { { "message", "x" } }, {}, [this] {
                         EXPECT_TRUE(lines.empty());
                         EXPECT_EQ(tree->current_scene(), game);
                     } });
    c.push_back({ "record_highlight",
                  { { "event_ts", 5 }, { "event", "kill" }, { "context", { { "a", 1 } } } },
                  [this] {
                      auto page = std::make_unique<engine::FakeWebBridge>();
                      // The page function has to exist before the message comes, so that the call
                      // finds it and is recorded. Its empty answer is enough, because the row
                      // looks at the arguments alone.
                      page->page_functions["gdRecorderSave"] = [](const std::vector<engine::WebValue>&) {
                          return Record();
                      };
                      fake_page = page.get();
                      engine::set_web_bridge(std::move(page));
                  },
                  [this] {
                      const auto* call = fake_page->last_call("gdRecorderSave");
                      ASSERT_NE(call, nullptr);
                      // The context object crosses to the page as compact JSON text, not as an
                      // object, while the time stamp and the event name go as they are.
                      EXPECT_EQ(call->args, (std::vector<Record> { 5, "kill", 5000, 5000, "{\"a\":1}" }));
                      // Puts the bridge back to null, so that later rows do not talk to this row's
                      // page. fake_page is not to be followed after this.
                      engine::set_web_bridge(nullptr);
                  } });
    c.push_back({ "server_notice", { { "message", "Manutenção às 3h." } }, {}, [this] {
                     EXPECT_EQ(last_line(), "Manutenção às 3h.");
                 } });
    c.push_back(
        { "player_count", { { "count", 12 } }, {}, [this] { EXPECT_EQ(events().online_player_count, 12); } });
    c.push_back({ "gm_players", { { "players", Record::array({ Record { { "id", 1 } } }) } }, {}, [this] {
                     EXPECT_EQ(events().gm_players.size(), 1u);
                 } });

    // ---------------- market
    c.push_back({ "market_open_result",
                  { { "my_listings", Record::array({ Record { { "id", 1 } } }) }, { "current_gold", 9 } },
                  [this] { open_window<vandor::MarketUI>(); },
                  [this] {
                      auto* m =
                          vandor::WorldProbe(w()).game_ui()->find_child_as<vandor::MarketUI>("MarketUI");
                      EXPECT_EQ(vandor::MarketProbe::my_listings(*m).size(), 1u);
                      EXPECT_EQ(vandor::MarketProbe::current_gold(*m), 9);
                      EXPECT_EQ(player()->player_gold, 100) << "the header's gold only";
                  } });
    // Two empty records are enough, as the row checks that the results arrive and not how a
    // listing is drawn. The price figures come through as a nested object.
    c.push_back(
        { "market_search_result",
          { { "listings", Record::array({ Record {}, Record {} }) }, { "price_stats", { { "avg", 3 } } } },
          [this] { open_window<vandor::MarketUI>(); },
          [this] {
              auto* m = vandor::WorldProbe(w()).game_ui()->find_child_as<vandor::MarketUI>("MarketUI");
              EXPECT_EQ(vandor::MarketProbe::search_results(*m).size(), 2u);
              EXPECT_EQ(vandor::MarketProbe::price_stats(*m)["avg"], 3);
          } });
    c.push_back({ "market_my_listings_result",
                  { { "listings", Record::array({ Record {} }) } },
                  [this] { open_window<vandor::MarketUI>(); },
                  [this] {
                      EXPECT_EQ(
                          vandor::MarketProbe::my_listings(
                              *vandor::WorldProbe(w()).game_ui()->find_child_as<vandor::MarketUI>("MarketUI"))
                              .size(),
                          1u);
                  } });
    c.push_back({ "market_result",
                  { { "ok", true }, { "request_id", "r1" }, { "data", { { "current_gold", 60 } } } },
                  [this] {
                      // The answer carries a request id but not what was bought. The window's note
                      // under r1 supplies that: an instant purchase of 2 potions. Without the note
                      // there would be nothing to tell the controller which item to add.
                      vandor::MarketProbe::note_pending(*open_window<vandor::MarketUI>(), "r1",
                                                        { "instant_buy", "Poção de Vida", 2 });
                  },
                  [this] {
                      EXPECT_EQ(player()->backpack[0]["quantity"], 2);
                      EXPECT_EQ(player()->player_gold, 60);
                      EXPECT_EQ(last_line(), "[color=#aaffaa]Market: ação concluída[/color]");
                  } });
    // No market window is opened, so a delivery has to work without one. Items are added to the
    // backpack while the gold is a total; a bare message adds nothing and keeps the 100.
    c.push_back(
        { "market_auto_deliver",
          { { "claim",
              { { "items", Record::array({ Record { { "name", "Poção de Vida" }, { "quantity", 3 } } }) } } },
            { "current_gold", 500 } },
          {},
          [this] {
              EXPECT_EQ(player()->backpack[0]["quantity"], 3);
              EXPECT_EQ(player()->player_gold, 500);
          },
          [this] {
              EXPECT_TRUE(player()->backpack.empty());
              EXPECT_EQ(player()->player_gold, 100);
          } });
    // One message has two results, a line in the log and a signal for the market's own notice, and
    // each is expected once. Without a text the prefix is still written.
    c.push_back({ "notification_push",
                  { { "kind", "sale" }, { "message", "Vendido" } },
                  {},
                  [this] {
                      EXPECT_EQ(last_line(), "[color=#ffee99][Market][/color] Vendido");
                      EXPECT_EQ(market_notes, 1);
                  },
                  [this] { EXPECT_EQ(last_line(), "[color=#ffee99][Market][/color] "); } });
    // The heading gives the number of entries, and the entries follow in the order sent. An empty
    // backlog writes nothing at all, not even a heading that counts 0.
    c.push_back({ "notification_backlog",
                  { { "notifications",
                      Record::array({ Record { { "message", "a" } }, Record { { "message", "b" } } }) } },
                  {},
                  [this] {
                      EXPECT_EQ(
                          lines,
                          (std::vector<std::string> {
                              "[color=#aaddff]Você tem 2 notificações pendentes do mercado[/color]",
                              "[color=#ffee99][Market][/color] a", "[color=#ffee99][Market][/color] b" }));
                  },
                  [this] { EXPECT_TRUE(lines.empty()); } });
    // The returned rows hold a pointer to the fixture in their lambdas, so they must not be kept
    // beyond the test that asked for them.
    return c;
}

// ---------------------------------------------------------------------------------------------

TEST_F(GameDispatch, EveryHandledTypeHasACase) {
    // A set makes duplicates visible: inserting a type a second time reports false, and the row is
    // named in the failure.
    std::set<std::string> covered;
    for (const Case& k : cases())
        EXPECT_TRUE(covered.insert(k.type).second) << "two cases for " << k.type;
    const std::vector<std::string> handled = game->messages().types();
    // Both directions are needed. This loop finds a handler without a row, and the next one finds
    // a row whose handler has been removed or renamed.
    for (const std::string& t : handled)
        EXPECT_TRUE(covered.contains(t)) << "no case for the handled type " << t;
    for (const std::string& t : covered)
        EXPECT_TRUE(game->messages().handles(t)) << t << " has a case but no handler";
    // The index of the game screen: the 85 types of the families, and `error`, which the
    // controller hears while a character switch waits.
    EXPECT_EQ(handled.size(), 86u);
}

TEST_F(GameDispatch, EveryTypeWithAllFieldsAbsent) {
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.type);
        fresh();
        // The setup step is left out on purpose here, so a type that speaks of a player or monster
        // also meets an id that nobody holds.
        send(Record { { "type", k.type } });
        // Runs straight after the message and before the two frames, so it sees what the handler
        // did by itself.
        if (k.absent) k.absent();
        if (k.leaves) continue;
        // Two frames give any delayed work a chance to run and change the scene before it is
        // compared.
        frames(2);
        EXPECT_EQ(tree->current_scene(), game) << "the game screen goes on";
    }
}

TEST_F(GameDispatch, EveryTypeWithTypicalValues) {
    size_t checked = 0;
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.type);
        fresh();
        if (k.before) k.before();
        // Setup messages leave traces of their own; taming, for one, writes a line. Clearing after
        // the setup and before the send keeps those out of the checks that count entries or expect
        // none.
        lines.clear();
        chat.clear();
        floats.clear();
        // Setting a key needs an object. A row without fields may hold an empty value instead, so
        // it gets a new object before the type is added.
        Record msg = k.typical.is_object() ? k.typical : Record::object();
        msg["type"] = k.type;
        send(msg);
        // A fatal assertion inside a check leaves that lambda and not this test, so the loop
        // carries on and one broken row does not hide the others.
        k.check();
        ++checked;
    }
    EXPECT_EQ(checked, game ? cases().size() : 0u);
}

TEST_F(GameDispatch, TypesOutsideTheIndexAreIgnored) {
    spawn_monster(31);
    // The list goes from the plausible to the malformed: well-formed types that the game screen
    // does not handle, a type that is a number, an object without a type, and an array in place of
    // an object. None may write, remove the monster or change the scene.
    for (const Record& msg : { Record { { "type", "pong" }, { "t", 1 } }, Record { { "type", "save_ack" } },
                               Record { { "type", "no_such_type" }, { "id", 31 } }, Record { { "type", 5 } },
                               Record { { "id", 31 } }, Record::array({ 1, 2 }) })
        send(msg);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(chat.empty());
    EXPECT_NE(monster(31), nullptr);
    EXPECT_EQ(tree->current_scene(), game);
}

} // namespace

namespace {

// ---------------------------------------------------------------- the floor filter

TEST_F(GameDispatch, FloorFilterDropsTheEightTypesForAnotherFloor) {
    // The last member answers whether the effect is there, instead of asserting it. The same
    // question can then be expected to be false on another floor and true on this one.
    struct FloorCase {
        const char* type;
        Record fields;
        std::function<void()> before;
        std::function<bool()> applied;
    };
    const Record wall_tile = Record::array({ Record::array({ 41, 41 }) });
    const std::vector<FloorCase> cases {
        { "monster_spawn",
          { { "id", 31 }, { "mtype", "rat" }, { "x", 44 }, { "y", 40 } },
          {},
          [this] { return monster(31) != nullptr; } },
        { "monster_respawn",
          { { "id", 32 }, { "mtype", "rat" }, { "x", 44 }, { "y", 41 }, { "hp", 5 }, { "max_hp", 5 } },
          {},
          [this] { return monster(32) != nullptr; } },
        { "monster_attack",
          { { "monster_id", 1 }, { "target_id", OWN_ID }, { "damage", 5 }, { "hp", 195 } },
          {},
          [this] { return player()->player_hp == 195; } },
        { "zone_effect",
          { { "kind", "spell" }, { "x", 41 }, { "y", 40 }, { "fx", "heal" } },
          {},
          [this] { return count_in<vandor::SpellEffect>(w()->entities()) > 0; } },
        { "dot_tick",
          { { "target_id", OWN_ID }, { "damage", 3 }, { "hp", 197 } },
          {},
          [this] { return player()->player_hp == 197; } },
        { "ground_dot_placed",
          { { "x", 41 }, { "y", 41 }, { "radius", 1 } },
          {},
          [this] { return w()->entities()->find_child("GroundEffect") != nullptr; } },
        { "wall_placed",
          { { "tiles", wall_tile } },
          [this] { load_entry_chunk(); },
          [this] { return !w()->is_passable(41, 41); } },
        { "wall_removed",
          { { "x", 41 }, { "y", 41 } },
          [this, wall_tile] {
              load_entry_chunk();
              send("wall_placed", { { "tiles", wall_tile } });
          },
          [this] { return w()->is_passable(41, 41); } },
    };
    // Each type is sent twice from a fresh start, first marked for floor 1 and then without a
    // floor. The second run proves that the message does work, so the first cannot pass merely
    // because its fields are wrong.
    for (const FloorCase& k : cases)
        for (const bool other_floor : { true, false }) {
            SCOPED_TRACE(std::string(k.type) + (other_floor ? " floor 1" : " without floor"));
            fresh();
            if (k.before) k.before();
            Record msg = k.fields;
            msg["type"] = k.type;
            // The player stands on floor 0, so 1 is another floor. A message that names no floor
            // is taken as meant for the current one.
            if (other_floor) msg["floor"] = 1;
            send(msg);
            // For wall_removed the setup has already placed a wall by a message without a floor.
            // Marked for floor 1, the removal must leave that wall standing.
            EXPECT_EQ(k.applied(), !other_floor);
        }
    // The floor named as the current one counts as the current floor.
    fresh();
    send("monster_spawn", { { "id", 33 }, { "mtype", "rat" }, { "x", 44 }, { "y", 40 }, { "floor", 0 } });
    EXPECT_NE(monster(33), nullptr);
}

// ---------------------------------------------------------------- readiness

TEST_F(GameDispatch, WhileTheWorldIsBuiltSomeMessagesWaitAndOthersAreLost) {
    load_entry_chunk();
    vandor::GameProbe::world_ready(*game) = false; // as during a rebuild: the world exists but is not done
    // The queue may already hold chunks from the entry, so the test compares with this count and
    // does not expect exactly one.
    const size_t chunks_before = vandor::GameProbe::pending_chunks(*game).size();
    // From here to the unload come five messages that are simply dropped. The rest, from the
    // player spawn on, are of the kind that waits in a queue.
    send("monster_spawn", { { "id", 31 }, { "mtype", "rat" }, { "x", 44 }, { "y", 40 } });
    send("zone_effect", { { "kind", "spell" }, { "x", 41 }, { "y", 40 } });
    send("ground_dot_placed", { { "x", 41 }, { "y", 41 } });
    send("wall_placed", { { "tiles", Record::array({ Record::array({ 41, 41 }) }) } });
    send("chunk_unload", { { "cx", 1 }, { "cy", 1 } });
    send("player_spawn", { { "id", 21 }, { "name", "Outro" }, { "x", 42 }, { "y", 40 } });
    send("player_dead_body", { { "class", "knight" }, { "x", 43 }, { "y", 40 } });
    send(chunk(2, 1, 0).to_record());
    send("ground_item_spawn", { { "x", 41 }, { "y", 40 }, { "item", potion(1) } });
    send("ground_item_remove", { { "x", 42 }, { "y", 40 }, { "item_name", "Poção de Vida" } });

    EXPECT_EQ(monster(31), nullptr);
    EXPECT_EQ(w()->entities()->find_child("GroundEffect"), nullptr);
    // The entry chunk is loaded, so an open cell shows that the wall was really dropped and not
    // merely hidden by missing ground.
    EXPECT_TRUE(w()->is_passable(41, 41));
    EXPECT_TRUE(vandor::WorldProbe(w()).is_chunk_loaded(1, 1, 0)) << "an unload is dropped, not held";
    EXPECT_EQ(remote(21), nullptr);
    EXPECT_EQ(vandor::GameProbe::pending_player_spawns(*game).size(), 1u);
    EXPECT_EQ(vandor::GameProbe::pending_dead_bodies(*game).size(), 1u);
    // Chunk 2, 1 waits although chunk 1, 1 is already in place: with the ready flag down, a new
    // chunk goes to the queue.
    EXPECT_EQ(vandor::GameProbe::pending_chunks(*game).size(), chunks_before + 1);
    EXPECT_EQ(vandor::GameProbe::pending_ground_item_spawns(*game).size(), 1u);
    EXPECT_EQ(vandor::GameProbe::pending_ground_item_removes(*game).size(), 1u);

    // The end of the load places what waited.
    vandor::GameProbe::world_ready(*game) = true;
    // The test takes the steps at the end of a load by itself, with the ready flag raised first.
    // Items and zone lists are placed by separate calls, so both are needed here.
    vandor::GameProbe::flush_pending_ground_items(*game);
    // Both clearing options are off because no zone lists came with this build, and a missing list
    // must not be read as an empty one. The held player spawns are asked for explicitly.
    vandor::GameProbe::place_pending_zone_lists(*game, { .clear_monsters_when_none = false,
                                                         .clear_ground_items_when_none = false,
                                                         .with_player_spawns = true });
    EXPECT_NE(remote(21), nullptr);
    // The waiting removal was for cell 42, 40, so the item on 41, 40 must survive the flush that
    // handles both.
    EXPECT_NE(ground_item_at({ 41, 40 }), nullptr);
    EXPECT_EQ(bodies_at({ 43, 40 }), 1u);
    // A monster spawn that came during the build is lost until the server names it again.
    EXPECT_EQ(monster(31), nullptr);
}

TEST_F(GameDispatch, HeldBackMessagesAreBounded) {
    vandor::GameProbe::world_ready(*game) = false;
    // Ten more than the limit are sent, with a different id for each player, so that no two spawns
    // speak of the same one. The queues must end exactly at the limit, which rules out both
    // unbounded growth and a queue that gives up early.
    for (size_t i = 0; i < ZoneArrivals::MAX_PENDING_MESSAGES + 10; ++i) {
        send("player_spawn", { { "id", int(100 + i) } });
        send("ground_item_spawn", { { "x", 1 }, { "y", 1 }, { "item", potion(1) } });
    }
    EXPECT_EQ(vandor::GameProbe::pending_player_spawns(*game).size(), ZoneArrivals::MAX_PENDING_MESSAGES);
    EXPECT_EQ(vandor::GameProbe::pending_ground_item_spawns(*game).size(),
              ZoneArrivals::MAX_PENDING_MESSAGES);
}

TEST_F(GameDispatch, AnArrivalPlacesAtMostSoManyWallsAndGroundEffects) {
    // Every entry makes nodes of its own: the lists of a floor change are cut before placing.
    Record z { { "type", "zone_enter" }, { "floor", -1 }, { "world_x", ENTRY.x }, { "world_y", ENTRY.y } };
    z["walls"] = Record::array();
    z["ground_effects"] = Record::array();
    // Walls fill rows 0 to 29 and effects rows 100 to 129, each 100 wide: entry 2999 lies at 99,
    // 29 and at 99, 129. With no tile repeated, a low count can only come from the cut and not
    // from entries falling on the same cell.
    for (int i = 0; i < 3000; ++i) {
        z["walls"].push_back({ { "x", i % 100 }, { "y", i / 100 }, { "duration", 30.0 } });
        z["ground_effects"].push_back(
            { { "x", i % 100 }, { "y", 100 + i / 100 }, { "radius", 0 }, { "duration", 30.0 } });
    }
    send(z);
    // Fatal, because without the change of floor the counts below would say nothing about the
    // limits.
    ASSERT_EQ(vandor::WorldProbe(w())._current_world_floor(), -1);
    size_t marks = 0, effects = 0;
    for (const auto& c : w()->entities()->children()) {
        // rfind with a start of 0 tests the beginning of the name and nothing further along. The
        // comparison adds 0 or 1, so wall nodes are told apart by their prefix and ground effects
        // by their full name.
        marks += c->name().rfind("wall_", 0) == 0;
        effects += c->name() == "GroundEffect";
    }
    EXPECT_EQ(marks, ZoneArrivals::MAX_ZONE_WALLS);
    EXPECT_EQ(effects, ZoneArrivals::MAX_ZONE_GROUND_EFFECTS);
}

TEST_F(GameDispatch, WithoutAWorldOnlyWhatNeedsNoneHappens) {
    // The flag goes down together with the world, because a raised flag would promise a world that
    // is no longer there.
    vandor::GameProbe::world(*game).reset();
    vandor::GameProbe::world_ready(*game) = false;
    send("spawn_protection", { { "duration", 2 } });
    send("monster_attack", { { "target_id", OWN_ID }, { "damage", 4 } });
    send("monster_move", { { "id", 31 }, { "x", 1 }, { "y", 1 } });
    send("player_moved", { { "id", 21 }, { "x", 1 }, { "y", 1 } });
    send("zone_effect", { { "kind", "spell" } });
    send("chat_message",
         { { "channel", "zone" }, { "sender", "Ana" }, { "sender_id", 21 }, { "message", "oi" } });
    // Exactly two lines are allowed. Protection and the hit on the local player need no world,
    // though without one the monster has no name to look up and becomes Monstro; the moves and the
    // spell effect leave nothing behind.
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "[color=#aaddff]Proteção de entrada ativa por 2s.[/color]",
                         "[color=#ff4444]Monstro te atacou causando [b]4[/b] de dano![/color]" }));
    EXPECT_EQ(chat.size(), 1u);
}

// ---------------------------------------------------------------- escaping

TEST_F(GameDispatch, OutsideTextShowsLiterallyInEveryLine) {
    // The samples cover an opened tag that is never closed, a complete link, a stray bracket
    // before a closing tag, and a tag with nothing inside it.
    const std::vector<std::string> hostile { "[color=#ff0000]vermelho", "[url=evil]link[/url]", "a]b[/color]",
                                             "[b]" };
    struct Source {
        const char* type;
        const char* field;
        Record extra;
    };
    // The pairs name the field that ends up in the line. The refusals from shop, bank and
    // transport belong here because no window is open, so they go to the log. A new line built
    // from outside text needs an entry too.
    const std::vector<Source> sources {
        { "monster_tame_failed", "reason", {} },
        { "companion_died", "monster_type", {} },
        { "skull_locked", "message", {} },
        { "pvp_killed", "attacker", {} },
        { "player_killed_by_monster", "monster", {} },
        { "server_notice", "message", {} },
        { "party_invite_received", "from_name", {} },
        { "party_xp_share", "killer_name", {} },
        { "notification_push", "message", {} },
        { "buy_denied", "reason", {} },
        { "sell_denied", "reason", {} },
        { "bank_denied", "reason", {} },
        { "teleport_denied", "reason", {} },
        { "item_consumed", "item_name", {} },
    };
    engine::RichTextLabel shown;
    for (const std::string& text : hostile)
        for (const Source& src : sources) {
            SCOPED_TRACE(std::string(src.type) + " " + text);
            lines.clear();
            Record msg = src.extra.is_object() ? src.extra : Record::object();
            msg["type"] = src.type;
            msg[src.field] = text;
            send(msg);
            // Fatal, since the next line takes the last entry of the list, which must not be done
            // on an empty one.
            ASSERT_FALSE(lines.empty());
            shown.set_text(lines.back());
            // For the sample [b] the parsed text must contain those three characters. Had they
            // been read as a tag, the parsed text would hold no trace of them and the search would
            // fail.
            EXPECT_NE(shown.get_parsed_text().find(text), std::string::npos) << lines.back();
            // A width of 0 means that the label knows no link by that target, so the sample's url
            // tag is shown as text and cannot be clicked.
            EXPECT_EQ(shown.meta_rect("evil").size.x, 0);
        }
    // A backlog entry, a picked-up item and another player's name in a hit line.
    for (const std::string& text : hostile) {
        lines.clear();
        send("notification_backlog",
             { { "notifications", Record::array({ Record { { "message", text } } }) } });
        send("pickup_granted", { { "item", { { "name", text } } } });
        // The same id is spawned again on each pass under a new name, and the hit line has to show
        // the name of the current pass.
        spawn_remote(21, text);
        send("pvp_hit", { { "attacker_id", 21 }, { "victim_id", OWN_ID }, { "damage", 1 }, { "hp", 199 } });
        // The heading and the entry of the backlog, the pickup and the hit make four. The loop
        // starts at 1 because the heading holds a number and no outside text.
        ASSERT_EQ(lines.size(), 4u);
        for (size_t i = 1; i < lines.size(); ++i) {
            shown.set_text(lines[i]);
            EXPECT_NE(shown.get_parsed_text().find(text), std::string::npos) << lines[i];
        }
    }
}

} // namespace
