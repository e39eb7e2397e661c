// A new character's first fights, fought on the stand-in server's own world with the real
// content. A level-1 character of every class spends its first purse in the village (the first
// weapon it may wield at the shop that sells its class's weapons, then every healing potion the
// rest buys) and fights the monsters of the maps beyond each of the village's exits:
// - one on one from full health, against each kind that lives there, on a clear patch;
// - three kills in a row, without a rest, where each of the map's monster areas begins, with
//   the area's own monsters as the server puts them there: whoever notices the character comes,
//   and it walks on into the area while nothing comes.
//
// Its side is the client's: an automatic attack on the nearest monster whenever the client's
// attack cooldown allows and the monster is in reach, for the damage of the shared combat rules;
// a potion when its health runs low; steps at the client's pace. Everything else is the
// server's: the monsters' chase and blows, armour, regeneration, the potion's heal, the cap on
// what an attack may deal. The dice (the world's and the critical hits') are seeded, so every run
// gives the same figures.
//
// It must win most one-on-one fights and come through its first three kills in a row with the
// potions it bought. The figures of every class, map and monster are written to the artifacts
// folder (first_fights.txt).

#include "client/net/combat_messages.hpp"
#include "client/net/game_messages.hpp"
#include "client/net/trade_messages.hpp"
#include "common/combat_rules.hpp"
#include "common/path_search.hpp"
#include "common/tile_rules.hpp"
#include "server/server_options.hpp"
#include "server/world/movement.hpp"
#include "server/world/service_tables.hpp"
#include "server/world/world_loop.hpp"
#include "server/world/world_test_kit.hpp"
#include "support/player_probe.hpp"

#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace rec = engine::rec;
namespace rules = vandor::combat;
namespace sw = server::world;
using engine::Record;
using worldkit::FakeLink;
using worldkit::FakeStore;

constexpr int ONE_ON_ONE = 100; // fights from full health per class and monster kind
constexpr int RUNS = 50;        // runs of three kills in a row per class and monster area
constexpr int IN_A_ROW = 3;
constexpr double MOST = 0.8;          // of the one-on-one fights won
constexpr double RUNS_SURVIVED = 0.9; // of the runs of three come through
constexpr int GAP = 4;                // tiles between the character and a monster as it comes
constexpr int OUTSIDE = 3;            // tiles short of a monster area where a run begins
constexpr double FIGHT_LIMIT_S = 240.0;
const sw::Seconds NEVER_BACK { 1.0e7 }; // the one-on-one monsters do not come back

const sw::Seconds TICK = std::chrono::duration_cast<sw::Seconds>(sw::WorldLoop::TICK);

const sw::WorldContent& real_content() { return *sw::WorldContent::load(VANDOR_SOURCE_DIR); }

// The real content with only the maps a fight needs (no world floors) and only the monster
// areas of those maps that `with_monsters` keeps.
std::shared_ptr<const sw::WorldContent> content_of(std::vector<std::string> maps, bool with_monsters) {
    auto c = std::make_shared<sw::WorldContent>(real_content());
    std::erase_if(c->maps,
                  [&](const auto& m) { return std::find(maps.begin(), maps.end(), m.first) == maps.end(); });
    c->floors.clear();
    std::erase_if(c->monster_areas, [&](const sw::MonsterArea& a) {
        return !with_monsters || std::find(maps.begin(), maps.end(), a.map_id) == maps.end();
    });
    return c;
}

const Record& table(const std::string& file) {
    static std::map<std::string, Record> read;
    auto it = read.find(file);
    if (it != read.end()) return it->second;
    std::ifstream in(std::string(VANDOR_SOURCE_DIR) + "/data/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return read[file] = engine::parse_record(text.str()).value_or(Record::object());
}

std::vector<std::string> class_keys() {
    std::vector<std::string> keys;
    for (auto it = table("classes.json").begin(); it != table("classes.json").end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The designers' level of a monster type (the server reads only the numbers it makes).
int level_of(const std::string& type) { return int(rec::i(rec::obj(table("monsters.json"), type), "level")); }

// The equip rule of the inventory: staffs are the mage's, melee weapons the gladiator's,
// ranged ones the archer's, a weapon of no kind is anyone's; and the level it asks.
bool wields(const std::string& cls, const vandor::ItemConfig& item, int64_t level) {
    if (vandor::ItemConfig::slot_of_type(item.type) != "weapon" || item.level_req > level) return false;
    if (item.type == "staff") return cls == "sorcerer";
    if (item.subtype == "melee") return cls == "knight";
    if (item.subtype == "ranged") return cls == "paladin";
    return true;
}
// A weapon made for the class alone (the mark of the shop the class goes to).
bool made_for(const std::string& cls, const vandor::ItemConfig& item) {
    return wields(cls, item, 1000) && (item.type == "staff" || !item.subtype.empty());
}

double distance(int ax, int ay, int bx, int by) { return std::hypot(double(ax - bx), double(ay - by)); }

// One world, on a clock the fights move, with one character in it at a time.
class Arena {
public:
    Arena(std::shared_ptr<const sw::WorldContent> content, const server::ClassTable& classes, uint64_t seed)
        : _content(std::move(content))
        , _classes(classes)
        , _world(_content, classes, _store, options(seed)) {}

    // Comes into the world: `c` at its map and position, ready to be seen.
    sw::Player& enter(server::CharacterRecord c) {
        c.id = ++_next_id;
        c.account_id = c.id;
        c.name = fmt::format("Novata{}", c.id);
        _ticket = ++_next_ticket;
        _world.enter(_ticket, std::move(c), std::make_shared<FakeLink>(), _now);
        send(vandor::msg::client_ready());
        _attack_ready = _potion_ready = _step_ready = _now;
        return hero();
    }
    void leave() {
        _world.leave(_ticket, _now);
        _world.flush();
    }
    sw::Player& hero() { return *_world.state().player(_ticket); }
    sw::Zone& zone() { return *hero().zone; }
    void send(const Record& msg) {
        _world.handle(_ticket, msg, _now);
        _world.flush();
    }
    void step(sw::Seconds s = TICK) {
        _now += std::chrono::duration_cast<sw::WorldClock::duration>(s);
        _world.tick(_now);
        _world.flush();
    }
    sw::TimePoint now() const { return _now; }

    sw::Monster& spawn(const std::string& type, int x, int y) {
        const vandor::MonsterConfig* cfg = _content->monster(type);
        EXPECT_NE(cfg, nullptr) << type;
        EXPECT_EQ(_world.monsters().add_spawn(zone(), { cfg, x, y, 1, 1, 1, NEVER_BACK }, _now), 1u) << type;
        _world.flush();
        return *zone().monsters.back();
    }

    // One frame of the client in a fight: a potion when health runs low, an automatic attack
    // on the nearest monster in reach. The number of potions drunk is counted in `drunk`.
    void fight_frame(const std::string& potion, bool potions, int& drunk) {
        sw::Player& p = hero();
        sw::Monster* target = nearest();
        const int64_t drink_at =
            std::max<int64_t>(2 * (target ? target->config->damage_max : 0), p.max_hp * 2 / 5);
        if (potions && _now >= _potion_ready && p.hp <= drink_at && carried(p.record, potion) > 0) {
            send(vandor::msg::player_use_item(potion));
            _potion_ready = _now + secs(vandor::PlayerProbe::POTION_COOLDOWN);
            ++drunk;
        }
        if (target && _now >= _attack_ready && distance(target->x, target->y, p.x, p.y) <= reach()) {
            send(attack(*target));
            _attack_ready = _now + secs(vandor::PlayerProbe::ATTACK_COOLDOWN);
        }
    }
    // Nothing is after the character: one step towards the nearest monster, on the client's
    // walk planner and at the client's pace.
    void hunt() {
        sw::Player& p = hero();
        for (const auto& m : zone().monsters)
            if (m->alive && m->mode == sw::MonsterMode::Chase && m->target == p.id) return;
        const sw::Monster* prey = nearest();
        if (_now < _step_ready || !prey || distance(prey->x, prey->y, p.x, p.y) <= reach()) return;
        struct Ground {
            const sw::Zone& z;
            vandor::PathCell cell(int cx, int cy) const {
                if (!z.passable(cx, cy)) return vandor::PathCell::Blocked;
                return z.is_passage(cx, cy) ? vandor::PathCell::Teleport : vandor::PathCell::Open;
            }
        };
        std::vector<engine::Vec2i> monsters;
        for (const auto& m : zone().monsters)
            if (m->alive) monsters.push_back({ m->x, m->y });
        const auto path = _paths.find(Ground { zone() }, { p.x, p.y }, { prey->x, prey->y }, monsters, true);
        if (path.empty()) return;
        const int dx = path.front().x - p.x, dy = path.front().y - p.y;
        static constexpr const char* NAMES[3][3] = { { "nw", "north", "ne" },
                                                     { "west", "", "east" },
                                                     { "sw", "south", "se" } };
        send(Record { { "type", "player_move" }, { "direction", NAMES[dy + 1][dx + 1] }, { "seq", ++_seq } });
        const bool diagonal = dx != 0 && dy != 0;
        _step_ready = _now + secs(vandor::PlayerProbe::MOVE_DELAY *
                                  (diagonal ? vandor::PlayerProbe::DIAGONAL_PENALTY : 1.0));
    }

    sw::Monster* nearest() {
        const sw::Player& p = hero();
        sw::Monster* best = nullptr;
        for (const auto& m : zone().monsters)
            if (m->alive && (!best || distance(m->x, m->y, p.x, p.y) < distance(best->x, best->y, p.x, p.y)))
                best = m.get();
        return best;
    }

    static int64_t carried(const server::CharacterRecord& c, const std::string& name) {
        int64_t n = 0;
        for (const server::InventoryRow& row : c.inventory)
            if (row.slot == "backpack" && row.item_name == name) n += row.quantity;
        return n;
    }

    sw::World& world() { return _world; }

private:
    static sw::WorldOptions options(uint64_t seed) {
        sw::WorldOptions o;
        o.seed = seed;
        o.services = sw::ServiceTables::load(VANDOR_SOURCE_DIR);
        return o;
    }
    static sw::WorldClock::duration secs(double s) {
        return std::chrono::duration_cast<sw::WorldClock::duration>(sw::Seconds(s));
    }

    // The client's automatic attack: the shared rules' damage of the class's kind, doubled by a
    // critical hit as often as the equipment's crit_bonus says.
    Record attack(const sw::Monster& m) {
        const sw::Player& p = hero();
        const server::ClassInfo& cls = *_classes.find(p.record.class_key);
        const std::string kind(sw::Combat::attack_kind(&cls.config));
        const sw::EquipTotals t = _world.inventory().totals(p.record);
        const int64_t base = rules::player_damage(cls.base_damage, cls.damage_per_level, p.record.level);
        int64_t dmg = kind == "ranged"  ? rules::ranged_damage(base, t.weapon_damage, t.damage_bonus,
                                                               rules::skill_level(p.record.distance_skill))
                      : kind == "magic" ? rules::magic_damage(base, t.weapon_damage, t.damage_bonus)
                                        : rules::melee_damage(base, t.weapon_damage, t.damage_bonus,
                                                              rules::skill_level(p.record.weapon_skill), 0.0);
        if (std::uniform_real_distribution<double>(0.0, 1.0)(_dice) < double(t.crit_bonus) / 100.0) dmg *= 2;
        return vandor::msg::monster_attack(kind, int(m.id), int(dmg), kind == "magic" ? "magic" : "physical");
    }
    double reach() { return _world.combat().attack_range(hero()); }

    std::shared_ptr<const sw::WorldContent> _content;
    const server::ClassTable& _classes;
    FakeStore _store;
    sw::World _world;
    sw::TimePoint _now = sw::TimePoint {} + std::chrono::hours(1);
    sw::TimePoint _attack_ready {}, _potion_ready {}, _step_ready {};
    uint64_t _ticket { 0 };
    uint64_t _next_ticket { 0 };
    int64_t _next_id { 1000 };
    int64_t _seq { 0 };
    std::mt19937_64 _dice { 0xf1 };
    vandor::PathSearch _paths;
};

struct Purse {
    server::CharacterRecord character; // level 1, the weapon worn, the potions carried
    std::string weapon, potion;
};

class FirstFights : public ::testing::Test {
protected:
    static const server::ClassTable& classes() {
        static const server::ClassTable t = server::ClassTable::load(VANDOR_SOURCE_DIR);
        return t;
    }
    static const sw::ServiceTables& services() { return *sw::ServiceTables::load(VANDOR_SOURCE_DIR); }
    static const sw::WorldContent& content() { return real_content(); }
    static const std::string& village() { return content().start.map_id; }

    // Buys `item` of the NPC at `spot`, once or as long as the purse lasts; the character's
    // record after the shopping.
    static server::CharacterRecord buy(Arena& a, server::CharacterRecord c, const sw::NpcSpot& spot,
                                       const std::string& item, bool all) {
        const sw::Zone* z = a.world().state().zone(spot.map_id);
        EXPECT_NE(z, nullptr);
        auto at = z ? z->passable_near(spot.x, spot.y + 1, sw::NpcServices::NPC_RANGE) : std::nullopt;
        EXPECT_TRUE(at.has_value()) << spot.type;
        c.map_id = spot.map_id;
        std::tie(c.pos_x, c.pos_y) = at.value_or(std::pair { spot.x, spot.y });
        sw::Player& p = a.enter(std::move(c));
        for (int64_t before = p.record.gold + 1; p.record.gold < before;) {
            before = p.record.gold;
            a.send(vandor::msg::shop_buy(spot.type, item, 1));
            a.step(sw::Seconds(0.5));
            if (!all) break;
        }
        server::CharacterRecord out = p.record;
        a.leave();
        return out;
    }

    // A level-1 character of the class with its first purse spent in the village's shops.
    static Purse outfit(const std::string& cls) {
        Purse out;
        const server::ClassInfo* info = classes().find(cls);
        EXPECT_NE(info, nullptr) << cls;
        if (!info) return out;
        server::CharacterRecord c = server::new_character(1, "Novata", *info);
        c.gold = server::ServerOptions {}.first_purse;
        const sw::NpcSpot* smith = nullptr;
        const sw::NpcSpot* apothecary = nullptr;
        for (const sw::NpcSpot& s : services().spots) {
            const vandor::NpcConfig* npc = services().npc(s.type);
            if (s.map_id != village() || !npc) continue;
            for (const Record& entry : npc->shop) {
                const sw::ItemInfo* item = content().item_by_name(rec::s(entry, "name"));
                if (!item) continue;
                if (!smith && made_for(cls, item->config)) smith = &s;
                if (!apothecary && item->config.type == "potion" && item->config.heal > 0) {
                    apothecary = &s;
                    out.potion = item->config.name;
                }
            }
        }
        EXPECT_NE(smith, nullptr) << "the village sells no weapon for " << cls;
        EXPECT_NE(apothecary, nullptr) << "the village sells no healing potion";
        if (!smith || !apothecary) return out;
        for (const Record& entry : services().npc(smith->type)->shop) {
            const sw::ItemInfo* item = content().item_by_name(rec::s(entry, "name"));
            if (item && wields(cls, item->config, c.level)) {
                out.weapon = item->config.name;
                break;
            }
        }
        Arena shops(content_of({ village() }, false), classes(), 1);
        const int64_t purse = c.gold;
        c = buy(shops, std::move(c), *smith, out.weapon, false);
        EXPECT_LT(c.gold, purse) << cls << " could not buy " << out.weapon;
        c = buy(shops, std::move(c), *apothecary, out.potion, true);
        // Worn, as the client's equip and its next save leave it.
        for (server::InventoryRow& row : c.inventory)
            if (row.slot == "backpack" && row.item_name == out.weapon) {
                row.slot = vandor::ItemConfig::slot_of_type(content().item_by_name(out.weapon)->config.type);
                row.slot_index = 0;
                break;
            }
        out.character = std::move(c);
        return out;
    }

    // A clear patch of the map as near as may be to the monsters' area: the character's tile,
    // from which the tiles up to GAP to the east are free in a band of five rows.
    static std::pair<int, int> clear_patch(const sw::MonsterArea& area) {
        const vandor::TileGrid& g = content().maps.at(area.map_id).grid;
        auto clear = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= GAP + 2; ++dx)
                    if (!g.contains(x + dx, y + dy) || !vandor::is_passable_id(g.at(x + dx, y + dy)))
                        return false;
            return true;
        };
        const int cx = area.x + area.w / 2 - GAP / 2, cy = area.y + area.h / 2;
        for (int r = 0; r < std::max(g.w, g.h); ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (std::max(std::abs(dx), std::abs(dy)) == r && clear(cx + dx, cy + dy))
                        return { cx + dx, cy + dy };
        ADD_FAILURE() << "no clear patch on " << area.map_id;
        return { area.x, area.y };
    }

    // Where a run at an area begins: OUTSIDE tiles short of its edge on the way in from
    // `from` (the tile the map is entered on from the village).
    static std::pair<int, int> short_of(const sw::MonsterArea& area, engine::Vec2i from) {
        const double cx = area.x + area.w / 2.0, cy = area.y + area.h / 2.0;
        const double dx = from.x - cx, dy = from.y - cy, len = std::max(1.0, std::hypot(dx, dy));
        // The edge of the area's square along the way in, and OUTSIDE tiles beyond it.
        const double to_edge = std::min(std::abs(dx) > 0 ? (area.w / 2.0) * len / std::abs(dx) : 1e9,
                                        std::abs(dy) > 0 ? (area.h / 2.0) * len / std::abs(dy) : 1e9);
        const double along = std::min(len, to_edge + OUTSIDE);
        const int x = int(std::lround(cx + dx / len * along)), y = int(std::lround(cy + dy / len * along));
        return open_near(area.map_id, x, y);
    }
    // The tile one can stand on nearest (x, y).
    static std::pair<int, int> open_near(const std::string& map_id, int x, int y) {
        const vandor::TileGrid& g = content().maps.at(map_id).grid;
        for (int r = 0; r < std::max(g.w, g.h); ++r)
            for (int oy = -r; oy <= r; ++oy)
                for (int ox = -r; ox <= r; ++ox)
                    if (std::max(std::abs(ox), std::abs(oy)) == r && g.contains(x + ox, y + oy) &&
                        vandor::is_passable_id(g.at(x + ox, y + oy)))
                        return { x + ox, y + oy };
        ADD_FAILURE() << "nowhere to stand on " << map_id;
        return { x, y };
    }
};

struct Figures {
    std::string cls, map, monster;
    int level { 0 };
    int won { 0 }, fought { 0 };
    int64_t hp_left { 0 }; // summed over the fights won
    double seconds { 0 };  // summed over all fights
};
struct RunFigures {
    std::string cls, map, area;
    int survived { 0 }, runs { 0 };
    int potions { 0 };     // drunk, summed
    int64_t hp_left { 0 }; // summed over the runs survived
};

TEST_F(FirstFights, ANewCharacterOfEveryClassWinsItsFirstFightsBeyondEveryExitOfTheVillage) {
    const sw::FixedMap& home = content().maps.at(village());
    ASSERT_FALSE(home.config.connections.empty());
    std::vector<Figures> fights;
    std::vector<RunFigures> runs;
    std::vector<std::string> purses;
    uint64_t seed = 1;
    for (const std::string& cls : class_keys()) {
        const Purse purse = outfit(cls);
        ASSERT_FALSE(purse.weapon.empty());
        ASSERT_FALSE(HasFailure());
        const int64_t potions = Arena::carried(purse.character, purse.potion);
        EXPECT_GT(potions, 0) << "the purse buys no potion after the weapon";
        purses.push_back(fmt::format("{}: {}, {} x {}, {} gold left", cls, purse.weapon, potions,
                                     purse.potion, purse.character.gold));

        for (const auto& [exit, to] : home.config.connections) {
            SCOPED_TRACE(cls + " beyond the village's " + exit + " on " + to.map);
            ASSERT_TRUE(content().maps.count(to.map)) << "an exit of the village leads to a fixed map";
            std::vector<const sw::MonsterArea*> areas;
            for (const sw::MonsterArea& area : content().monster_areas)
                if (area.map_id == to.map) areas.push_back(&area);
            ASSERT_FALSE(areas.empty()) << "nothing to hunt beyond the village's " << exit;

            // One on one, from full health.
            std::map<std::string, const sw::MonsterArea*> kinds;
            for (const sw::MonsterArea* area : areas)
                kinds.emplace(area->type, area);
            Arena quiet(content_of({ to.map }, false), classes(), seed++);
            for (const auto& [type, area] : kinds) {
                Figures f { cls, to.map, type, level_of(type) };
                for (int i = 0; i < ONE_ON_ONE; ++i) {
                    server::CharacterRecord c = purse.character;
                    c.map_id = to.map;
                    std::tie(c.pos_x, c.pos_y) = clear_patch(*area);
                    sw::Player& p = quiet.enter(std::move(c));
                    sw::Monster& m = quiet.spawn(type, p.x + GAP, p.y);
                    const sw::TimePoint began = quiet.now();
                    int drunk = 0;
                    while (m.alive && !p.dead && quiet.now() - began < sw::Seconds(FIGHT_LIMIT_S)) {
                        quiet.fight_frame(purse.potion, false, drunk);
                        quiet.step();
                    }
                    EXPECT_TRUE(!m.alive || p.dead) << "a fight with " << type << " does not end";
                    f.seconds += sw::Seconds(quiet.now() - began).count();
                    f.fought++;
                    if (!m.alive && !p.dead) {
                        f.won++;
                        f.hp_left += p.hp;
                    }
                    if (m.alive)
                        quiet.world().combat().hurt_monster(nullptr, quiet.zone(), m, m.hp, "", 0,
                                                            quiet.now());
                    quiet.leave();
                }
                fights.push_back(f);
            }

            // Three in a row where each area begins, its monsters as the server seeds them.
            const auto hunted = content_of({ to.map }, true);
            for (const sw::MonsterArea* area : areas) {
                RunFigures r { cls, to.map, fmt::format("{} x{}", area->type, area->count) };
                const auto start = short_of(*area, to.entry_pos);
                for (int i = 0; i < RUNS; ++i) {
                    Arena run(hunted, classes(), seed++);
                    server::CharacterRecord c = purse.character;
                    c.map_id = to.map;
                    std::tie(c.pos_x, c.pos_y) = start;
                    sw::Player& p = run.enter(std::move(c));
                    const sw::TimePoint began = run.now();
                    auto kills = [&] {
                        int64_t n = 0;
                        for (const auto& [type, k] : p.kills)
                            n += k;
                        return n;
                    };
                    while (kills() < IN_A_ROW && !p.dead && run.now() - began < sw::Seconds(FIGHT_LIMIT_S)) {
                        run.fight_frame(purse.potion, true, r.potions);
                        run.hunt();
                        run.step();
                    }
                    EXPECT_TRUE(kills() >= IN_A_ROW || p.dead)
                        << "a run at the " << r.area << " does not end "
                        << sw::Seconds(run.now() - began).count() << " s, " << kills() << " kills, hp "
                        << p.hp << " at " << p.x << "," << p.y << " from " << start.first << ","
                        << start.second;
                    r.runs++;
                    if (!p.dead && kills() >= IN_A_ROW) {
                        r.survived++;
                        r.hp_left += p.hp;
                    }
                }
                runs.push_back(r);
            }
        }
    }

    fs::create_directories(VANDOR_ARTIFACTS_DIR);
    std::ofstream out(fs::path(VANDOR_ARTIFACTS_DIR) / "first_fights.txt");
    auto put = [&](const std::string& line) {
        out << line;
        std::cout << line;
    };
    for (const std::string& p : purses)
        put(p + "\n");
    put("\none on one    map                  monster  lvl  won        hp left  seconds\n");
    for (const Figures& f : fights) {
        put(fmt::format("{:<13} {:<20} {:<8} {:>3}  {:>3} of {:<3}  {:>7.1f}  {:>7.1f}\n", f.cls, f.map,
                        f.monster, f.level, f.won, f.fought, f.won ? double(f.hp_left) / f.won : 0.0,
                        f.seconds / f.fought));
        EXPECT_GE(f.won, MOST * f.fought) << f.cls << " against " << f.monster << " on " << f.map;
    }
    put("\nthree in a row map                  area        survived   potions  hp left\n");
    for (const RunFigures& r : runs) {
        put(fmt::format("{:<13} {:<20} {:<11} {:>3} of {:<3}  {:>6.1f}  {:>7.1f}\n", r.cls, r.map, r.area,
                        r.survived, r.runs, double(r.potions) / r.runs,
                        r.survived ? double(r.hp_left) / r.survived : 0.0));
        EXPECT_GE(r.survived, RUNS_SURVIVED * r.runs) << r.cls << " at the " << r.area << " of " << r.map;
    }
}

} // namespace
