/*
 * Checks the client's shared event object: its starting state, the questions it answers from that
 * state, and the delivery of its signals. State tests write a public field such as the rectangles
 * or the party record, then call the queries that read it, with malformed data among the inputs.
 * Signal tests connect a handler under an owner, emit, and look at what arrived. The owner decides
 * how long a subscription lasts. Each test builds its own object, so nothing carries over between
 * them.
 */
#include "client/services/events.hpp"
#include "engine/core/node.hpp"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace vandor {
namespace {

using engine::Record;

// The argument types other parts code against.
static_assert(std::is_same_v<decltype(Events::player_gold_changed), engine::Signal<int64_t>>);
// The comparison is exact: dropping the const reference from the string would already stop the
// build.
static_assert(std::is_same_v<decltype(Events::map_transition_requested),
                             engine::Signal<const std::string&, engine::Vec2i>>);
static_assert(
    std::is_same_v<decltype(Events::quest_offered), engine::Signal<const Record&, const std::string&>>);
static_assert(std::is_same_v<decltype(Events::enemy_targeted), engine::Signal<engine::Node*>>);
static_assert(std::is_same_v<decltype(Events::damage_float_spawned),
                             engine::Signal<engine::Vec2, const std::string&, engine::Color>>);

// The kind of an empty record matters as well as its emptiness: the game master list starts as an
// array, the other records as objects.
TEST(EventsState, StartsAtTheInitialValues) {
    Events e;
    EXPECT_EQ(e.attack_mode, 1);
    EXPECT_TRUE(e.active_quests.is_object() && e.active_quests.empty());
    EXPECT_TRUE(e.opened_chests.is_object() && e.opened_chests.empty());
    EXPECT_EQ(e.online_player_count, 0);
    EXPECT_EQ(e.inventory_weight, 0);
    EXPECT_EQ(e.inventory_capacity, 0);
    EXPECT_TRUE(e.pz_rects.empty());
    EXPECT_TRUE(e.party_state.is_object() && e.party_state.empty());
    EXPECT_TRUE(e.equip_stats.is_object() && e.equip_stats.empty());
    EXPECT_TRUE(e.gm_players.is_array() && e.gm_players.empty());
}

TEST(EventsPz, HalfOpenRectangles) {
    Events e;
    EXPECT_FALSE(e.is_in_pz(0, 0));
    // The first rectangle covers x 10 to 14 and y 20 to 22, so 15 and 23 are already outside. The
    // second has no width: it still counts as an entry but covers no tile, not even its own
    // corner.
    e.pz_rects = PzRect::read_list(Record::parse(R"([{"x":10,"y":20,"w":5,"h":3}, {"x":0,"y":0,"h":4}])"));
    ASSERT_EQ(e.pz_rects.size(), 2u);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = { { 10, 20, true }, { 14, 22, true },  { 15, 20, false }, { 10, 23, false },
                  { 9, 20, false }, { 10, 19, false }, { 0, 0, false },   { 0, 3, false } };
    for (const Case& c : cases)
        EXPECT_EQ(e.is_in_pz(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(EventsPz, ReadingIsForgiving) {
    EXPECT_TRUE(PzRect::read_list(Record::parse(R"({"x":1})")).empty());
    // The bare 3 is skipped because it is not an object. In the other entry 2.9 is cut to 2, text
    // reads as 0, and numbers too large for an int stop at its limits.
    auto rects = PzRect::read_list(Record::parse(R"([3, {"x":2.9,"y":"a","w":1e30,"h":-1e30}])"));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, 2);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].w, INT_MAX);
    EXPECT_EQ(rects[0].h, INT_MIN);
    // A rectangle reaching past the int range holds its far tiles without wrapping.
    PzRect wide { INT_MAX - 1, 0, INT_MAX, 1 };
    // Here x + w would be 4294967293, far above INT_MAX, so the far edge cannot be worked out in
    // int.
    EXPECT_TRUE(wide.has_tile(INT_MAX, 0));
    EXPECT_FALSE(wide.has_tile(0, 0));
}

// Being in a party depends on the member list, not on a leader id alone. In the last row the ids
// 0, missing and -3 are dropped, and 9.8 is cut to 9.
TEST(EventsParty, Queries) {
    struct Case {
        const char* state;
        bool in_party;
        std::vector<int> ids;
    } cases[] = {
        { "{}", false, {} },
        { R"({"leader_id":1})", false, {} },
        { R"({"leader_id":1,"members":[]})", false, {} },
        { R"({"members":"x"})", false, {} },
        { R"({"members":[{"id":0},{"name":"x"},{"id":-3},{"id":7},{"id":9.8}]})", true, { 7, 9 } },
    };
    for (const Case& c : cases) {
        Events e;
        e.party_state = Record::parse(c.state);
        EXPECT_EQ(e.in_party(), c.in_party) << c.state;
        EXPECT_EQ(e.party_member_ids(), c.ids) << c.state;
    }
    Events e;
    e.party_state = Record::parse(R"({"members":[{"id":0},{"name":"no id"},{"id":7}]})");
    // One member has id 0 and another has none, yet asking for 0 must not match either of them.
    EXPECT_FALSE(e.is_party_member(0));
    EXPECT_FALSE(e.is_party_member(-1));
    EXPECT_TRUE(e.is_party_member(7));
    EXPECT_FALSE(e.is_party_member(8));
    e.party_state = Record::array(); // a wrong write answers nothing rather than throwing
    EXPECT_FALSE(e.in_party());
    EXPECT_FALSE(e.is_party_member(7));
}

TEST(EventsSignals, OneShotHandlerRunsOnce) {
    Events e;
    engine::Lifetime owner;
    int once = 0;
    int always = 0;
    // Both handlers share one owner that outlives the two emits, so the first stops because it
    // ran, not because its owner ended.
    e.player_died.connect_once(owner, [&] { ++once; });
    e.player_died.connect(owner, [&] { ++always; });
    e.player_died.emit();
    e.player_died.emit();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);
}

TEST(EventsSignals, SubscriptionsEndWithTheirOwner) {
    Events e;
    int calls = 0;
    // Held by pointer so the node can be destroyed while the event object lives on.
    auto window = std::make_unique<engine::Node>("AttrsWindow");
    e.inventory_weight_changed.connect(*window, [&](int, int) { ++calls; });
    EXPECT_TRUE(e.inventory_weight_changed.is_connected(*window));
    e.inventory_weight_changed.emit(1, 2);
    window.reset();
    // No handler is left, so the count stays at 1; one that still ran would make it 2.
    e.inventory_weight_changed.emit(3, 4);
    EXPECT_EQ(calls, 1);
}

TEST(EventsSignals, ArgumentsArriveAsRaised) {
    Events e;
    engine::Lifetime owner;
    // Declared outside the handler because its arguments are references; the values are copied out
    // and checked after the emit.
    Record got;
    std::string name;
    e.quest_offered.connect(owner, [&](const Record& quests, const std::string& npc) {
        got = quests;
        name = npc;
    });
    e.quest_offered.emit(Record::parse(R"([{"id":"q1"},{"id":"q2"}])"), std::string("Ana"));
    ASSERT_TRUE(got.is_array());
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(name, "Ana");

    engine::Vec2i at;
    e.map_transition_requested.connect(owner, [&](const std::string&, engine::Vec2i pos) { at = pos; });
    e.map_transition_requested.emit(std::string("mapa_caverna"), engine::Vec2i { 4, -2 });
    EXPECT_EQ(at, (engine::Vec2i { 4, -2 }));

    int64_t gold = 0;
    e.player_gold_changed.connect(owner, [&](int64_t g) { gold = g; });
    // Five billion does not fit in 32 bits; cut to that width it would arrive as 705032704.
    e.player_gold_changed.emit(int64_t(5'000'000'000));
    EXPECT_EQ(gold, 5'000'000'000);
}

} // namespace
} // namespace vandor
