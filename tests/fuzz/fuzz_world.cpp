// libFuzzer target over the stand-in server's world: every input meets a fresh World on the
// repository's content with a few players in it, and is read as a script of what those players
// send and of how the clock moves.
//
// The input, byte by byte (a byte past the end reads as 0):
//   seed, store mode (bit 0: writes wait for the script to finish them), player count (1 + b % 4),
//   then per player: class, level, spot (an NPC, a monster area, the start or the temple), kit;
//   then steps, each an op byte:
//     0..10  a message: player, type (b % (handled types + 1); the last is a type nobody handles),
//            field count (b % 9), each field a key and a value (see Script::value)
//     11     the clock steps (b % 8 picks 0 s .. 15 min) and the world ticks
//     12     a player leaves, or comes back (the world remembers where it stood)
//     13     the work the world handed back runs, and the waiting writes finish (ok or failed)
//     14     a char_save of the player's, read as the session reads it
//     15     a player asks whether it may leave
// Every turn ends with a flush; every frame the world hands over must be whole JSON, and no
// player's gold may be below zero.

#include "common/tile_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/record.hpp"
#include "server/char_save.hpp"
#include "server/class_table.hpp"
#include "server/world/service_tables.hpp"
#include "server/world/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using engine::Record;
using namespace server::world;

namespace {

constexpr size_t MAX_STEPS = 400;
constexpr int MAX_DEPTH = 3;
constexpr size_t MAX_LIST = 20000;    // elements of a generated array
constexpr size_t MAX_STRING = 100000; // characters of a generated long string
// The values one generated message holds at most: lists of lists of copies would otherwise grow
// to hundreds of millions of values, far past what one frame can carry to the server, and the
// script would spend its time building them.
constexpr size_t MAX_MESSAGE_VALUES = size_t(1) << 16;

size_t value_count(const Record& r) {
    size_t n = 1;
    if (r.is_array() || r.is_object())
        for (const Record& v : r)
            n += value_count(v);
    return n;
}

// The fields the world's handlers read, and a few nobody reads.
const char* const KEYS[] = {
    "amount",
    "bank_index",
    "buff_type",
    "buy_order_id",
    "channel",
    "count",
    "cx",
    "cy",
    "damage",
    "direction",
    "duration",
    "element",
    "expected_item_name",
    "floor",
    "h",
    "heal_amount",
    "hp",
    "id",
    "is_respawn",
    "item_name",
    "kills",
    "kind",
    "leader_id",
    "listing_id",
    "map",
    "map_id",
    "mark_bonus",
    "mark_duration",
    "message",
    "monster",
    "monster_id",
    "mp",
    "name",
    "npc_type",
    "page",
    "page_size",
    "price",
    "price_per_unit",
    "progress",
    "qty",
    "quantity",
    "radius",
    "region_id",
    "request_id",
    "resist_penetration",
    "seq",
    "shield_amount",
    "shield_dur",
    "side",
    "slot",
    "slot_index",
    "slow_duration",
    "slow_percent",
    "source",
    "spell_key",
    "stun_duration",
    "target",
    "target_id",
    "target_name",
    "tick_dmg",
    "tick_interval",
    "tiles",
    "value",
    "w",
    "x",
    "y",
    "type",
    "",
    "__proto__",
};
constexpr size_t KEY_COUNT = sizeof(KEYS) / sizeof(KEYS[0]);

const char* const WORDS[] = {
    "north",
    "south",
    "east",
    "west",
    "up",
    "down",
    "left",
    "right",
    "northeast",
    "southwest",
    "global",
    "party",
    "trade",
    "private",
    "local",
    "sell",
    "buy",
    "backpack",
    "hotbar",
    "weapon",
    "shield",
    "head",
    "chest",
    "legs",
    "boots",
    "ring",
    "amulet",
    "melee",
    "ranged",
    "magic",
    "physical",
    "fire",
    "ice",
    "energy",
    "poison",
    "holy",
    "speed",
    "haste",
    "shield_buff",
    "world_floor0",
    "world_floor-1",
    "world_floor1",
    "mapa_vandor",
    "mapa_teste",
    "world_floor99",
    "!help",
    "!online",
    "/bug relatório",
    "!spawn rato",
    "\xff\xfe",
    "ç",
    "  ",
    "-1",
    "1e999",
    "NaN",
};
constexpr size_t WORD_COUNT = sizeof(WORDS) / sizeof(WORDS[0]);

Record read_json_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return engine::parse_record(text.str()).value_or(Record::object());
}

// What stays the same between inputs: the content and the names a script may pick from.
struct Shared {
    std::shared_ptr<const WorldContent> content = WorldContent::load(VANDOR_SOURCE_DIR);
    std::shared_ptr<const ServiceTables> services = ServiceTables::load(VANDOR_SOURCE_DIR);
    server::ClassTable classes = server::ClassTable::load(VANDOR_SOURCE_DIR);
    std::vector<std::string> class_keys;
    std::vector<std::string> item_ids;
    // Names a field may hold, by kind: spells, item names, item ids, monsters, NPC types,
    // regions, map ids.
    std::vector<std::vector<std::string>> names = std::vector<std::vector<std::string>>(7);
    std::vector<Place> spots;

    Shared() {
        const Record cls = read_json_file(std::string(VANDOR_SOURCE_DIR) + "/data/classes.json");
        for (auto it = cls.begin(); it != cls.end(); ++it)
            if (it->is_object()) class_keys.push_back(it.key());
        class_keys.push_back("nenhuma"); // no such class
        const Record items = read_json_file(std::string(VANDOR_SOURCE_DIR) + "/data/items.json");
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (!it->is_object() || engine::rec::s(*it, "type") == "ui") continue;
            item_ids.push_back(it.key());
            names[2].push_back(it.key());
            names[1].push_back(engine::rec::s(*it, "name"));
        }
        size_t kind = 0;
        for (const char* table : { "spells.json", "monsters.json", "npcs.json" }) {
            const Record t = read_json_file(std::string(VANDOR_SOURCE_DIR) + "/data/" + table);
            for (auto it = t.begin(); it != t.end(); ++it)
                if (it->is_object()) names[kind == 0 ? 0 : kind + 2].push_back(it.key());
            ++kind;
        }
        for (const Region& r : services->regions)
            names[5].push_back(r.tier.id);
        for (const auto& [id, z] : content->maps)
            names[6].push_back(id);
        for (const auto& [f, floor] : content->floors)
            names[6].push_back(vandor::world_floor_map_id(f));
        for (auto& list : names)
            if (list.empty()) list.push_back("");
        // Beside every NPC, in every monster area, at every door and chest of the world floors.
        for (const NpcSpot& s : services->spots)
            spots.push_back({ s.map_id, s.x + 1, s.y });
        for (const MonsterArea& a : content->monster_areas)
            spots.push_back({ a.map_id, a.x + a.w / 2, a.y + a.h / 2 });
        for (const vandor::MapObject& o : content->world.objects)
            if (o.x && o.y && (o.type == "door" || o.type == "chest"))
                spots.push_back({ vandor::world_floor_map_id(o.floor), *o.x, *o.y + 1 });
        spots.push_back(content->start);
        spots.push_back(content->respawn);
        if (class_keys.empty() || item_ids.empty()) std::abort(); // the content did not load
    }
};

Shared& shared() {
    static Shared s;
    return s;
}

// Every frame must be whole JSON.
struct CheckedLink : PlayerLink {
    size_t frames = 0;
    void send_frames(std::vector<Frame>& out) override {
        for (const Frame& f : out) {
            if (!f.text || !engine::parse_record(*f.text)) std::abort();
            ++frames;
        }
    }
};

// A store whose writes finish at once or when the script says so.
struct ScriptStore : WorldStore {
    bool deferred = false;
    std::vector<std::function<void(bool)>> waiting;

    void finish_all(bool ok) {
        auto work = std::move(waiting);
        waiting.clear();
        for (auto& done : work)
            done(ok);
    }
    void complete(std::function<void(bool)> done, bool ok) {
        if (deferred)
            waiting.push_back(std::move(done));
        else
            done(ok);
    }
    void add_opened_chest(int64_t, const server::ChestRow&, std::function<void(bool)> done) override {
        complete(std::move(done), true);
    }
    void save_position(int64_t, const std::string&, int, int) override {}
    void save_pvp_state(int64_t, const server::PvpState&) override {}
    void write_act(std::vector<Holdings>, MarketChanges, std::shared_ptr<ActChain> chain,
                   std::function<void(bool)> done) override {
        complete([chain, done = std::move(done)](bool ok) { done(ok && (!chain || !chain->broken)); },
                 !chain || !chain->broken);
    }
    MarketSnapshot load_market() override {
        MarketSnapshot s;
        const int64_t week = std::time(nullptr) + 7 * 24 * 3600;
        const auto& ids = shared().item_ids;
        for (int64_t i = 1; i <= 6; ++i) {
            const ItemInfo* item = shared().content->item_by_id(ids[size_t(i * 7) % ids.size()]);
            if (!item) continue;
            s.listings.push_back({ i, i % 2 ? "sell" : "buy", 9000 + i, "Vendedor", item->config.name, i * 3,
                                   i * 11, i == 6 ? 1 : week });
        }
        return s;
    }
    Bank load_bank(int64_t) override {
        Bank b { true, 500, {} };
        b.items.push_back({ "bank", 0,
                            shared().content->item_by_id(shared().item_ids[0])
                                ? shared().content->item_by_id(shared().item_ids[0])->config.name
                                : "x",
                            3, Record::object() });
        return b;
    }
};

class Script {
public:
    Script(const uint8_t* data, size_t size)
        : _data(data)
        , _size(size) {}

    void run() {
        Shared& sh = shared();
        ScriptStore store;
        WorldOptions opts;
        opts.note = [](std::string_view, std::string_view) {};
        opts.post_back = [this](std::function<void()> work) { _posted.push_back(std::move(work)); };
        opts.services = sh.services;
        opts.seed = byte();
        opts.gm_names = "Jogador0";
        opts.creator_names = "Jogador1";
        store.deferred = byte() & 1;
        World world(sh.content, sh.classes, store, std::move(opts));
        _world = &world;
        _types = world.handled_types();

        const size_t count = 1 + byte() % 4;
        for (size_t i = 0; i < count; ++i)
            _records.push_back(character(i));
        for (size_t i = 0; i < count; ++i)
            enter(i);

        for (size_t step = 0; step < MAX_STEPS && !done(); ++step) {
            const uint8_t op = byte() % 16;
            const size_t who = byte() % count;
            const uint64_t ticket = who + 1;
            if (op <= 10) {
                Player* p = world.state().player(ticket);
                Record msg = message(p);
                world.handle(ticket, msg, _now);
            } else if (op == 11) {
                static const double STEPS[] = { 0.0, 0.05, 0.25, 1.0, 3.0, 10.0, 61.0, 900.0 };
                _now += std::chrono::duration_cast<WorldClock::duration>(Seconds(STEPS[byte() % 8]));
                world.tick(_now);
            } else if (op == 12) {
                if (world.state().player(ticket))
                    world.leave(ticket, _now);
                else
                    enter(who);
            } else if (op == 13) {
                auto work = std::move(_posted);
                _posted.clear();
                for (auto& w : work)
                    w();
                store.finish_all(byte() & 1);
            } else if (op == 14) {
                if (Player* p = world.state().player(ticket)) {
                    // A save as the session reads it from the client's char_save.
                    server::CharacterRecord r = p->record;
                    server::apply_char_save(r, save(p), sh.classes.find(r.class_key));
                    world.check_save(ticket, std::move(r), _now);
                }
            } else {
                (void)world.may_leave(ticket, _now);
            }
            world.flush();
            check(world);
        }
        // What is still waiting finishes before the world goes.
        for (auto& w : std::exchange(_posted, {}))
            w();
        store.finish_all(true);
        world.leave_all(_now);
        world.flush();
        store.finish_all(true);
        _world = nullptr;
    }

private:
    bool done() const { return _pos >= _size; }
    uint8_t byte() { return _pos < _size ? _data[_pos++] : 0; }
    uint16_t word() { return uint16_t(byte() | (uint16_t(byte()) << 8)); }
    uint64_t quad() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(byte()) << (8 * i);
        return v;
    }
    std::string raw(size_t n) {
        n = std::min(n, _size - std::min(_pos, _size));
        std::string s(reinterpret_cast<const char*>(_data + _pos), n);
        _pos += n;
        return s;
    }
    const std::string& pick(const std::vector<std::string>& v) { return v[word() % v.size()]; }

    server::CharacterRecord character(size_t i) {
        Shared& sh = shared();
        server::CharacterRecord c;
        c.id = int64_t(i) + 1;
        c.account_id = c.id;
        c.name = "Jogador" + std::to_string(i);
        c.class_key = sh.class_keys[byte() % sh.class_keys.size()];
        const uint8_t level = byte();
        c.level = level == 255 ? 1000000 : 1 + level % 120;
        const Place& spot = sh.spots[byte() % sh.spots.size()];
        c.map_id = spot.map_id;
        c.pos_x = spot.x + int(i);
        c.pos_y = spot.y;
        c.hp = 100000;
        c.mp = 100000;
        const uint8_t kit = byte();
        c.gold = kit & 1 ? 1000000 : 50;
        c.is_gm = i == 0 && (kit & 2);
        // A few things in the backpack and the hotbar, and a weapon in hand.
        for (int k = 0; k < 1 + kit % 6; ++k) {
            const ItemInfo* item =
                sh.content->item_by_id(sh.item_ids[(kit * 7 + k * 13) % sh.item_ids.size()]);
            if (item)
                c.inventory.push_back({ k % 2 ? "hotbar" : "backpack", k, item->config.name, 1 + k * 4, {} });
        }
        for (const std::string& id : sh.item_ids) {
            const ItemInfo* item = sh.content->item_by_id(id);
            if (item && engine::rec::s(item->record, "type") == "weapon") {
                c.inventory.push_back({ "weapon", 0, item->config.name, 1, {} });
                break;
            }
        }
        return c;
    }

    // A char_save: a few of its fields, each of any kind; the inventory now and then as the
    // player holds it with one row bent.
    Record save(const Player* p) {
        static const char* const SAVE_KEYS[] = { "gold",        "level",        "xp",     "hp",
                                                 "mp",          "pos_x",        "pos_y",  "map_id",
                                                 "attack_mode", "weapon_skill", "quests", "opened_chests" };
        Record msg = Record::object();
        _values_left = MAX_MESSAGE_VALUES;
        for (size_t i = 0, n = byte() % 6; i < n && !done(); ++i)
            msg[SAVE_KEYS[byte() % (sizeof(SAVE_KEYS) / sizeof(SAVE_KEYS[0]))]] = value(p, 0);
        if (byte() & 1) {
            Record rows = Record::array();
            for (const server::InventoryRow& row : p->record.inventory)
                rows.push_back(Record { { "slot", row.slot },
                                        { "slot_index", row.slot_index },
                                        { "item_name", row.item_name },
                                        { "quantity", row.quantity } });
            if (!rows.empty()) rows.back()[KEYS[byte() % KEY_COUNT]] = value(p, 0);
            msg["inventory"] = std::move(rows);
        }
        return msg;
    }

    void enter(size_t i) {
        auto link = std::make_shared<CheckedLink>();
        _world->enter(i + 1, _records[i], link, _now);
    }

    Record message(const Player* p) {
        Record msg = Record::object();
        _values_left = MAX_MESSAGE_VALUES;
        const size_t t = byte() % (_types.size() + 1);
        msg["type"] = t < _types.size() ? _types[t] : std::string("nenhum_tipo");
        const size_t fields = byte() % 9;
        for (size_t i = 0; i < fields && !done(); ++i) {
            const uint8_t k = byte();
            // Now and then a key of the script's own making.
            const std::string key = k == 255 ? raw(byte() % 16) : KEYS[k % KEY_COUNT];
            if (key == "type") continue;
            msg[key] = value(p, 0);
        }
        return msg;
    }

    // A value of any kind, hostile or plausible: the player's own tiles and the ids of what
    // stands near it let a script reach past the first checks.
    Record value(const Player* p, int depth) {
        const int px = p ? p->x : 0;
        const int py = p ? p->y : 0;
        switch (byte() % 16) {
        case 0:
            return nullptr;
        case 1:
            return bool(byte() & 1);
        case 2:
            return int64_t(int8_t(byte()));
        case 3:
            return int64_t(px) + int8_t(byte()) / 8;
        case 4:
            return int64_t(py) + int8_t(byte()) / 8;
        case 5:
            return int64_t(quad());
        case 6: {
            static const int64_t EDGES[] = { std::numeric_limits<int64_t>::min(),
                                             std::numeric_limits<int64_t>::max(),
                                             -1,
                                             0,
                                             1,
                                             2147483647,
                                             -2147483648LL,
                                             2147483648LL,
                                             4294967296LL,
                                             (1LL << 53) + 1,
                                             -(1LL << 53) - 1,
                                             1LL << 62 };
            return EDGES[byte() % (sizeof(EDGES) / sizeof(EDGES[0]))];
        }
        case 7:
            return std::numeric_limits<uint64_t>::max() - byte();
        case 8: {
            static const double REALS[] = { std::nan(""),
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            -0.0,
                                            1e308,
                                            -1e308,
                                            0.5,
                                            -0.5,
                                            1e-300,
                                            9.3e18,
                                            -9.3e18,
                                            2147483648.5,
                                            0.999999 };
            return REALS[byte() % (sizeof(REALS) / sizeof(REALS[0]))];
        }
        case 9: {
            double d;
            const uint64_t bits = quad();
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case 10: {
            const uint8_t b = byte();
            if (b < 128) return std::string(WORDS[b % WORD_COUNT]);
            return pick(shared().names[b % shared().names.size()]);
        }
        case 11:
            return raw(byte() % 48);
        case 12: {
            const size_t n = std::min<size_t>(size_t(word()) * 8, MAX_STRING);
            return std::string(n, char(byte() | 1));
        }
        case 13: {
            // A list: a few values of their own, or many of one (tiles near the player or any).
            Record a = Record::array();
            const uint8_t shape = byte();
            if (shape % 4 == 0 && depth < MAX_DEPTH) {
                for (size_t i = 0, n = byte() % 8; i < n && !done(); ++i)
                    a.push_back(value(p, depth + 1));
                return a;
            }
            size_t n = std::min<size_t>(size_t(word()) % (MAX_LIST + 1), MAX_LIST);
            Record one = shape % 4 == 1
                             ? Record::array({ px + int8_t(byte()) / 16, py + int8_t(byte()) / 16 })
                         : depth < MAX_DEPTH ? value(p, depth + 1)
                                             : Record(int64_t(byte()));
            const size_t each = shape % 4 == 2 ? 3 : value_count(one);
            n = std::min(n, _values_left / each);
            _values_left -= n * each;
            for (size_t i = 0; i < n; ++i)
                a.push_back(shape % 4 == 2 ? Record::array({ px + int(i % 7) - 3, py + int(i / 7 % 7) - 3 })
                                           : one);
            return a;
        }
        case 14: {
            Record o = Record::object();
            if (depth >= MAX_DEPTH) return o;
            for (size_t i = 0, n = byte() % 5; i < n && !done(); ++i)
                o[KEYS[byte() % KEY_COUNT]] = value(p, depth + 1);
            return o;
        }
        default:
            return reference(p);
        }
    }

    // The id of something that is there: a monster near the player, a player, a listing.
    Record reference(const Player* p) {
        const uint8_t b = byte();
        switch (b % 4) {
        case 0:
        case 1: {
            if (!p || !p->zone) return int64_t(b);
            std::vector<int64_t> near;
            for (const auto& m : p->zone->monsters)
                if (std::abs(m->x - p->x) <= 12 && std::abs(m->y - p->y) <= 12) near.push_back(m->id);
            if (near.empty()) return int64_t(b);
            return near[byte() % near.size()];
        }
        case 2:
            return int64_t(1 + byte() % 5); // a character id (one more than there are)
        default:
            return int64_t(byte() % 12); // a listing id
        }
    }

    void check(World& world) {
        for (const auto& [ticket, p] : world.state().players)
            if (p->record.gold < 0) std::abort();
    }

    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
    size_t _values_left = MAX_MESSAGE_VALUES; // of the message being generated
    World* _world = nullptr;
    std::vector<std::string> _types;
    std::vector<server::CharacterRecord> _records;
    std::vector<std::function<void()>> _posted;
    TimePoint _now = TimePoint {} + std::chrono::hours(1);
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
    (void)shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script(data, size).run();
    return 0;
}
