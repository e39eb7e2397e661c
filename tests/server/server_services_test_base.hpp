#pragma once
// Socket tests of the ledger and the NPC services: heroes put beside an NPC of the real
// content, their gold and rows written while the server is down, and read back from the
// database to check what was committed.

#include "server_world_test_base.hpp"

#include <map>
#include <vector>

namespace worldnet {

class ServicesTest : public WorldSocketTest {
protected:
    // Runs SQL statements (each with the hero's id as ?1) while the server is down.
    void with_db(Hero& h, const std::vector<std::string>& statements) {
        fx.stop();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(fx.db_path().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        for (const std::string& sql : statements) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
            if (sqlite3_bind_parameter_count(st) >= 1) sqlite3_bind_int64(st, 1, h.id);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sql;
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        ASSERT_TRUE(fx.start());
    }
    void set_gold(Hero& h, int64_t gold) {
        with_db(h, { "UPDATE characters SET gold = " + std::to_string(gold) + " WHERE id = ?1" });
    }
    // A backpack row written straight into the database.
    void give(Hero& h, const std::string& name, int64_t qty, int index) {
        with_db(h, { fmt::format(
                       "INSERT INTO inventory_rows (character_id, seq, slot, slot_index, item_name, "
                       "quantity, item_data) SELECT ?1, COALESCE(MAX(seq) + 1, 0), 'backpack', {}, '{}', "
                       "{}, '{{}}' FROM inventory_rows WHERE character_id = ?1",
                       index, name, qty) });
    }
    // One number of the database (the first column of the first row), the hero's id as ?1.
    int64_t db_number(Hero& h, const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(fx.db_path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        int64_t v = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            if (sqlite3_bind_parameter_count(st) >= 1) sqlite3_bind_int64(st, 1, h.id);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    }
    // Puts the hero on the free tile nearest (x, y) of world floor 0.
    void beside(Hero& h, int x, int y) {
        auto [fx_, fy] = free_run("world_floor0", 0, x, y + 1);
        place({ { &h, "world_floor0", fx_, fy } });
    }
    // The units of each item in a world_enter's inventory (the hotbar left out).
    static std::map<std::string, int64_t> units(const Record& we) {
        std::map<std::string, int64_t> out;
        for (const Record& r : engine::rec::list(we, "inventory"))
            if (engine::rec::s(r, "slot") != "hotbar")
                out[engine::rec::s(r, "item_name")] += engine::rec::i(r, "quantity", 1);
        return out;
    }
    // Plays the hero again (a fresh login) and answers its world_enter.
    Record reenter(Hero& h) {
        h->close();
        play(h);
        return h.we;
    }
    // The answer of one of the given types, skipping everything else.
    std::optional<Record> reply(Hero& h, std::initializer_list<std::string_view> types) {
        for (;;) {
            auto m = h->recv(5s);
            if (!m) return m;
            const std::string t = engine::rec::s(*m, "type");
            for (std::string_view want : types)
                if (t == want) return m;
        }
    }
};

// Hostile values for a whole-number field; each must be refused.
inline std::vector<Record> hostile_numbers() {
    return { Record(0),
             Record(-1),
             Record(std::numeric_limits<uint64_t>::max() / 2 + 1), // 2^63
             Record(1e300),
             Record(-1e300),
             Record(2.5),
             Record("3"),
             Record::array({ 1 }),
             Record::object(),
             Record(nullptr),
             Record(true),
             Record(std::vector<int>(20000, 1)) }; // a huge list
}

// NPCs of the real content on the surface.
constexpr int SHOPKEEPER_X = 243, SHOPKEEPER_Y = 252;
constexpr int BLACKSMITH_X = 243, BLACKSMITH_Y = 214;
constexpr int BANKER_X = 258, BANKER_Y = 227;
constexpr int TRANSPORTER_X = 319, TRANSPORTER_Y = 245;
const std::string POTION = "Poção de Vida Pequena";

} // namespace worldnet
