// Fighting over real sockets: the server with the real content, on a clock the test moves.
// The test puts a monster (and, where it needs one, a fence) where it wants through the world's
// own thread; everything else goes through the socket as a client sends it.
#include "server/world/world.hpp"
#include "server_world_test_base.hpp"

#include <future>
#include <map>

namespace {

using namespace worldnet;
using server::world::Monster;
using server::world::MonsterSpawn;
using server::world::Seconds;
using server::world::World;
namespace rec = engine::rec;

std::pair<int, int> quiet_spot() {
    auto spots = quiet_spots(1);
    if (spots.empty()) {
        ADD_FAILURE() << "no quiet open ground on the surface";
        return { 0, 0 };
    }
    return spots[0];
}

Record hit(int64_t monster, int64_t damage, const char* source = "melee") {
    return Record { { "type", "monster_attack" },
                    { "monster_id", monster },
                    { "damage", damage },
                    { "source", source },
                    { "element", "physical" } };
}

class CombatSocketTest : public WorldSocketTest {
protected:
    int64_t spawn(const std::string& type, int x, int y, double respawn = 60.0) {
        return spawn_monster(fx, type, x, y, respawn);
    }
    // Cells no one may walk for an hour (the client is not told: the test's heroes never step there).
    void fence(const std::vector<std::pair<int, int>>& cells) {
        std::promise<void> done;
        auto f = done.get_future();
        fx.server()->post_to_world([&](World& w) {
            auto* z = w.state().zone("world_floor0");
            for (auto [x, y] : cells)
                z->add_wall({ x, y, w.state().now + std::chrono::hours(1) });
            done.set_value();
        });
        f.wait_for(5s);
    }
    // Levels a hero's character while the server is down.
    void set_level(Hero& h, int level) {
        fx.stop();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(fx.db_path().c_str(), &db), SQLITE_OK);
        const std::string sql =
            "UPDATE characters SET level = " + std::to_string(level) + " WHERE id = " + std::to_string(h.id);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(fx.start());
    }

    // Everything a hero has been sent up to the answer of a pile query at its tile: the world
    // takes a client's messages in order and answers after the tick of its turn, so whatever
    // came before the query and the tick that ran with it is in.
    void sync(Hero& h) {
        const auto [x, y] = at[h.user];
        h->send(Record { { "type", "pile_query" }, { "x", x }, { "y", y }, { "floor", 0 } });
        for (;;) {
            auto m = h->recv(5s);
            if (!m) {
                ADD_FAILURE() << h.user << ": no answer";
                return;
            }
            if (rec::s(*m, "type") == "pile_items") return;
            got[h.user].push_back(*m);
        }
    }
    // Time passes by `d` (one tick of the world), and each hero takes in what it brought. Name the
    // hero that just sent something first: once it has its answer, what it caused for the others
    // is on its way to them ahead of their own answers.
    void turn(std::initializer_list<Hero*> heroes, std::chrono::milliseconds d = 500ms) {
        clock.advance(d);
        for (Hero* h : heroes)
            sync(*h);
    }
    std::vector<Record> of(const Hero& h, std::string_view type) {
        std::vector<Record> out;
        for (const Record& r : got[h.user])
            if (rec::s(r, "type") == type) out.push_back(r);
        return out;
    }
    std::optional<Record> last(const Hero& h, std::string_view type) {
        auto all = of(h, type);
        if (all.empty()) return std::nullopt;
        return all.back();
    }
    // Creates the hero, puts it at (x, y) of the surface and plays it.
    Hero enter(const std::string& user, int x, int y, const std::string& cls = "knight", int level = 1) {
        Hero h = create(user, cls);
        place({ { &h, "world_floor0", x, y } });
        if (level > 1) set_level(h, level);
        at[h.user] = { x, y };
        return h;
    }
    void start_play(Hero& h) {
        play(h);
        got[h.user].push_back(h.we);
        sync(h);
    }

    std::map<std::string, std::vector<Record>> got;
    std::map<std::string, std::pair<int, int>> at;
};

TEST_F(CombatSocketTest, AMonsterNoticesChasesAroundAWallAttacksAndIsKilledForItsSpoils) {
    const auto [x, y] = quiet_spot();
    Hero ana = enter("ana", x, y + 6);
    start_play(ana);
    // A fence between them, wider than the monster's way around it is long.
    std::vector<std::pair<int, int>> cells;
    for (int dx = -3; dx <= 3; ++dx)
        cells.push_back({ x + dx, y + 3 });
    fence(cells);
    const int64_t rat = spawn("rat", x, y, 1.0);
    ASSERT_NE(rat, 0);
    turn({ &ana });
    auto seen = last(ana, "monster_spawn");
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["id"], rat);
    EXPECT_EQ((*seen)["mtype"], "rat");
    EXPECT_EQ((*seen)["floor"], 0);

    for (int i = 0; i < 40 && !last(ana, "monster_attack"); ++i)
        turn({ &ana });
    const auto moves = of(ana, "monster_move");
    ASSERT_GE(moves.size(), 5u); // around the fence
    for (const Record& m : moves)
        EXPECT_FALSE(rec::i(m, "y") == y + 3 && std::abs(rec::i(m, "x") - x) <= 3) << m.dump();
    auto bite = last(ana, "monster_attack");
    ASSERT_TRUE(bite);
    EXPECT_EQ((*bite)["monster_id"], rat);
    EXPECT_EQ((*bite)["target_id"], ana.id);
    EXPECT_GE((*bite)["damage"], 1);
    EXPECT_LE((*bite)["damage"], 6);
    EXPECT_LT((*bite)["hp"], 150);

    // Auto attacks until it dies: eight a hit from bare hands, whatever the client claims.
    for (int i = 0; i < 8 && !last(ana, "monster_die"); ++i) {
        ana->send(hit(rat, 500));
        turn({ &ana }, 1000ms);
    }
    const auto hps = of(ana, "monster_hp");
    ASSERT_EQ(hps.size(), 5u);
    EXPECT_EQ(hps[0]["dmg"], 8);
    EXPECT_EQ(hps[0]["hp"], 35 - 8);
    EXPECT_EQ(hps[0]["attacker"], ana.id);
    EXPECT_EQ(last(ana, "monster_die").value()["id"], rat);
    auto xp = last(ana, "xp_gained");
    ASSERT_TRUE(xp);
    EXPECT_EQ((*xp)["amount"], 34);
    EXPECT_GE((*xp)["gold"], 1);
    EXPECT_LE((*xp)["gold"], 7);
    EXPECT_TRUE(last(ana, "skill_update"));

    // It comes back after its second; a spell kills it too. Loot falls now and then: within a
    // few kills some lies on the ground.
    for (int kill = 0; kill < 8 && of(ana, "ground_item_spawn").empty(); ++kill) {
        const size_t died = of(ana, "monster_die").size();
        for (int i = 0; i < 6 && of(ana, "monster_respawn").size() < size_t(kill + 1); ++i)
            turn({ &ana });
        ASSERT_EQ(of(ana, "monster_respawn").size(), size_t(kill + 1));
        EXPECT_EQ(of(ana, "monster_respawn").back()["id"], rat);
        for (int i = 0; i < 40 && of(ana, "monster_die").size() == died; ++i) {
            ana->send(hit(rat, 8));
            turn({ &ana }, 1000ms);
        }
        ASSERT_EQ(of(ana, "monster_die").size(), died + 1);
    }
    auto loot = last(ana, "ground_item_spawn");
    ASSERT_TRUE(loot);
    EXPECT_FALSE(rec::s((*loot)["item"], "name").empty());
}

TEST_F(CombatSocketTest, ASpellKillsAndBadAttacksAreRefusedOrCapped) {
    const auto [x, y] = quiet_spot();
    Hero mago = enter("mago", x, y, "sorcerer");
    start_play(mago);
    const int64_t near = spawn("rat", x + 2, y);
    const int64_t far = spawn("rat", x + 7, y + 7);
    ASSERT_TRUE(near && far);
    turn({ &mago });
    // Out of reach (the staff reaches a few tiles), then inflated: capped to the model's most.
    mago->send(hit(far, 5, "magic"));
    turn({ &mago }, 1000ms);
    EXPECT_TRUE(of(mago, "monster_hp").empty());
    mago->send(hit(near, 100000, "magic"));
    mago->send(hit(near, 1, "magic")); // too fast after the last
    turn({ &mago });
    auto hps = of(mago, "monster_hp");
    ASSERT_EQ(hps.size(), 1u);
    EXPECT_GT(hps[0]["dmg"], 0);
    EXPECT_LT(hps[0]["dmg"], 35);
    // A fire bolt: mana off the cast, its damage after.
    const int64_t mp = rec::i(mago.we, "mp");
    mago->send(Record { { "type", "spell_cast" }, { "spell_key", "bola_de_fogo" } });
    mago->send(Record { { "type", "monster_attack" },
                        { "monster_id", near },
                        { "damage", 40 },
                        { "source", "spell" },
                        { "spell_key", "bola_de_fogo" },
                        { "element", "fire" } });
    turn({ &mago });
    auto die = last(mago, "monster_die");
    ASSERT_TRUE(die);
    EXPECT_EQ((*die)["id"], near);
    EXPECT_EQ(last(mago, "xp_gained").value()["amount"], 34);
    // A spell above the character's level is refused and the mana put right.
    mago->send(Record { { "type", "spell_cast" }, { "spell_key", "raio_da_morte" } });
    turn({ &mago });
    auto mana = last(mago, "mp_correction");
    ASSERT_TRUE(mana);
    EXPECT_LT((*mana)["mp"], mp); // the bolt's mana is gone

    // From inside a protection zone nothing is hit: a rat just outside the town's west edge.
    const auto& town = content().pz.front();
    int ty = town.y;
    while (ty < town.y + town.h &&
           !(free_tile("world_floor0", town.x, ty) && free_tile("world_floor0", town.x - 1, ty)))
        ++ty;
    ASSERT_LT(ty, town.y + town.h);
    Hero bia = enter("bia", town.x, ty);
    start_play(bia);
    const int64_t by_temple = spawn("rat", town.x - 1, ty);
    ASSERT_NE(by_temple, 0);
    bia->send(hit(by_temple, 8));
    turn({ &bia }, 1000ms);
    EXPECT_TRUE(of(bia, "monster_hp").empty());
}

TEST_F(CombatSocketTest, DeathByAMonsterAndTheRespawnAtTheTemple) {
    const auto [x, y] = quiet_spot();
    Hero ana = enter("ana", x, y);
    start_play(ana);
    ASSERT_NE(spawn("minotaur", x + 1, y), 0);
    for (int i = 0; i < 40 && !last(ana, "player_killed_by_monster"); ++i)
        turn({ &ana });
    auto death = last(ana, "player_killed_by_monster");
    ASSERT_TRUE(death);
    EXPECT_EQ((*death)["monster"], "Minotauro");
    EXPECT_EQ((*death)["items_dropped"], false);
    EXPECT_EQ(last(ana, "monster_attack").value()["hp"], 0);
    // Dead: no steps; then the temple.
    step(ana, "east");
    EXPECT_TRUE(none_before_pile(ana, "player_move_ack", x, y, 0));
    ana->send(Record { { "type", "map_change" },
                       { "map_id", "world_floor0" },
                       { "x", x },
                       { "y", y },
                       { "is_respawn", true } });
    auto back = expect(ana, "zone_enter");
    ASSERT_TRUE(back);
    const auto& temple = content().respawn;
    EXPECT_LE(std::abs(rec::i(*back, "world_x") - temple.x), 4);
    EXPECT_LE(std::abs(rec::i(*back, "world_y") - temple.y), 4);
}

TEST_F(CombatSocketTest, PlayerAgainstPlayerWithSkullsTheLockAndTheKill) {
    const auto [x, y] = quiet_spot();
    Hero ana = enter("ana", x, y), bia = enter("bia", x + 1, y), cy = enter("caio", x + 4, y);
    start_play(ana);
    start_play(bia);
    start_play(cy);
    turn({ &ana, &bia, &cy }, 6000ms); // past the arrival's protection
    auto attack = [&] {
        ana->send(Record {
            { "type", "pvp_attack" }, { "target_id", bia.id }, { "damage", 999 }, { "source", "melee" } });
    };
    attack();
    turn({ &ana, &bia, &cy }, 1000ms);
    auto own = last(bia, "pvp_hit");
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["attacker_id"], ana.id);
    EXPECT_EQ((*own)["damage"], 8);
    EXPECT_EQ(last(ana, "pvp_hit").value()["victim_id"], bia.id);
    const Record white { { "type", "skull_update" }, { "id", ana.id }, { "skull", 1 } };
    EXPECT_EQ(last(cy, "skull_update").value(), white);
    EXPECT_GT(last(ana, "status_timers_update").value()["white_skull_until"], 0);
    // A fighter may not leave.
    ana->send(Record { { "type", "char_deselect" } });
    auto locked = expect(ana, "skull_locked");
    ASSERT_TRUE(locked);
    EXPECT_EQ((*locked)["message"], "Não pode sair com skull ativa!");
    for (int i = 0; i < 30 && !last(bia, "pvp_killed"); ++i) {
        attack();
        turn({ &ana, &bia, &cy }, 1000ms);
    }
    auto killed = last(bia, "pvp_killed");
    ASSERT_TRUE(killed);
    EXPECT_EQ((*killed)["attacker"], "Heroi ana");
    const Record feed { { "type", "pvp_kill_feed" }, { "killer", "Heroi ana" }, { "victim", "Heroi bia" } };
    EXPECT_EQ(last(cy, "pvp_kill_feed").value(), feed);
}

TEST_F(CombatSocketTest, BuffsGroundFiresWallsAndEffectsReachTheOthers) {
    const auto [x, y] = quiet_spot();
    Hero mago = enter("mago", x, y, "sorcerer", 26), bia = enter("bia", x + 3, y, "knight", 35);
    start_play(mago);
    start_play(bia);
    turn({ &mago, &bia });

    // The knight's iron shield: bounded, shown to the sorcerer, gone after its ten seconds.
    bia->send(Record { { "type", "spell_cast" }, { "spell_key", "escudo_de_ferro" } });
    bia->send(Record { { "type", "cast_buff" },
                       { "spell_key", "escudo_de_ferro" },
                       { "buff_type", "shield" },
                       { "value", 1e9 },
                       { "duration", 1e9 } });
    turn({ &bia, &mago });
    auto shown = last(mago, "buff_applied");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["target_id"], bia.id);
    EXPECT_EQ((*shown)["buff_type"], "shield");
    EXPECT_LE(rec::f(*shown, "value"), 35 * 8 + 10 * 12);
    EXPECT_DOUBLE_EQ(rec::f(*shown, "duration"), 10.0);
    for (int i = 0; i < 21 && !last(mago, "buff_expired"); ++i)
        turn({ &mago, &bia });
    ASSERT_TRUE(last(mago, "buff_expired"));
    EXPECT_EQ(last(mago, "buff_expired").value()["buff_type"], "shield");

    // A ground fire burns a rat standing in it, second by second.
    const int64_t rat = spawn("rat", x, y - 2);
    ASSERT_NE(rat, 0);
    mago->send(Record { { "type", "spell_cast" }, { "spell_key", "inferno_ardente" } });
    mago->send(Record { { "type", "ground_dot" },
                        { "spell_key", "inferno_ardente" },
                        { "x", x },
                        { "y", y - 1 },
                        { "radius", 3 },
                        { "tick_dmg", 20 },
                        { "duration", 5.0 } });
    turn({ &mago, &bia }, 50ms);
    auto fire = last(bia, "ground_dot_placed");
    ASSERT_TRUE(fire);
    EXPECT_EQ((*fire)["floor"], 0);
    for (int i = 0; i < 4; ++i)
        turn({ &mago, &bia }, 1000ms);
    std::vector<Record> burns;
    for (const Record& h : of(bia, "monster_hp"))
        if (h["id"] == rat) burns.push_back(h);
    ASSERT_GE(burns.size(), 1u);
    EXPECT_EQ(burns[0]["dmg"], 20);

    // A wall of energy stands two tiles off and goes after six seconds.
    turn({ &mago, &bia }, 20000ms); // the spells' cooldowns
    mago->send(Record { { "type", "spell_cast" }, { "spell_key", "parede_eletrica" } });
    mago->send(Record {
        { "type", "place_wall" },
        { "spell_key", "parede_eletrica" },
        { "duration", 6.0 },
        { "tiles", Record::array({ Record::array({ x - 2, y + 1 }), Record::array({ x - 2, y + 2 }) }) } });
    turn({ &mago, &bia }, 50ms);
    auto wall = last(bia, "wall_placed");
    ASSERT_TRUE(wall);
    EXPECT_EQ((*wall)["tiles"].size(), 2u);
    for (int i = 0; i < 14 && of(bia, "wall_removed").size() < 2; ++i)
        turn({ &mago, &bia });
    EXPECT_EQ(of(bia, "wall_removed").size(), 2u);

    // A drawn effect goes to the other, with the floor, and never back.
    mago->send(Record { { "type", "zone_effect" },
                        { "kind", "spell" },
                        { "element", "fire" },
                        { "fx", "aoe_damage" },
                        { "x", x },
                        { "y", y },
                        { "radius", 2 } });
    turn({ &mago, &bia }, 50ms);
    auto fx_seen = last(bia, "zone_effect");
    ASSERT_TRUE(fx_seen);
    EXPECT_EQ((*fx_seen)["kind"], "spell");
    EXPECT_EQ((*fx_seen)["floor"], 0);
    EXPECT_TRUE(of(mago, "zone_effect").empty());
}

} // namespace
