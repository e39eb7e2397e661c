#pragma once
// For the trade roads end to end: a character seeded next to a service NPC with the gold and the
// items it trades (written by the world's ledger, as a real grant would be), and what the world
// holds of it, to be set beside what the client shows.

#include "client/scenes/world/entities/player.hpp"
#include "server/world/inventory.hpp"
#include "server/world/ledger.hpp"
#include "server/world/movement.hpp"
#include "server/world/world.hpp"
#include "support/running_app.hpp"
#include "support/seed.hpp"

#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Gold and the backpack (units per name), as one side of the link sees them.
struct Holdings {
    int64_t gold { -1 };
    std::map<std::string, int64_t> backpack;
    bool operator==(const Holdings&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Holdings& h) {
    o << "gold " << h.gold << " {";
    for (const auto& [n, q] : h.backpack)
        o << " " << n << " x" << q;
    return o << " }";
}

inline Holdings client_holdings(const vandor::Player* p) {
    Holdings h;
    if (!p) return h;
    h.gold = p->player_gold;
    for (const auto& e : p->backpack)
        h.backpack[engine::rec::s(e, "name")] += std::max<int64_t>(1, engine::rec::i(e, "quantity", 1));
    return h;
}

// Runs `work` on the world's thread with the character in play and waits for it (false when
// the character is not in the world).
inline bool with_player(ServerFixture& server, int64_t id,
                        std::function<void(server::world::World&, server::world::Player&)> work) {
    auto done = std::make_shared<std::promise<bool>>();
    auto ready = done->get_future();
    const bool posted = server.server() && server.server()->post_to_world([=](server::world::World& w) {
        auto it = w.state().by_character.find(id);
        if (it == w.state().by_character.end()) return done->set_value(false);
        work(w, *it->second);
        done->set_value(true);
    });
    return posted && ready.wait_for(std::chrono::seconds(5)) == std::future_status::ready && ready.get();
}

inline Holdings server_holdings(ServerFixture& server, int64_t id) {
    Holdings h;
    with_player(server, id, [&](server::world::World&, server::world::Player& p) {
        h.gold = p.record.gold;
        for (const auto& r : p.record.inventory)
            if (r.slot == "backpack") h.backpack[r.item_name] += std::max<int64_t>(1, r.quantity);
    });
    return h;
}

// The character's bank as the world keeps it: its gold and units per name.
inline Holdings server_bank(ServerFixture& server, int64_t id) {
    Holdings h;
    with_player(server, id, [&](server::world::World& w, server::world::Player& p) {
        const server::world::Bank& b = w.ledger().bank(p);
        h.gold = b.gold;
        for (const auto& r : b.items)
            h.backpack[r.item_name] += std::max<int64_t>(1, r.quantity);
    });
    return h;
}

// A character seeded at the temple, then moved onto a free tile near (x, y) on the surface with
// `gold` and the items granted and committed by the ledger, at `level`; it leaves play there.
inline int seed_trader(ServerFixture& server, const std::string& user, const std::string& password,
                       const std::string& name, int x, int y, int64_t gold,
                       const std::vector<std::pair<std::string, int64_t>>& items = {}, int level = 1) {
    using namespace std::chrono_literals;
    WsTestClient c;
    EXPECT_TRUE(c.connect(server.url()));
    const int id = enter_at_the_temple(c, server, user, password, name, "knight");
    auto committed = std::make_shared<std::promise<bool>>();
    auto written = committed->get_future();
    EXPECT_TRUE(with_player(server, id, [=](server::world::World& w, server::world::Player& p) {
        server::world::Zone* z = w.state().zone("world_floor0");
        auto spot = z ? z->passable_near(x, y, 3) : std::nullopt;
        if (spot) w.movement().relocate(p, *z, spot->first, spot->second);
        p.record.gold = gold;
        p.record.level = level;
        for (const auto& [item, qty] : items)
            if (const auto* info = w.state().content->item_by_name(item))
                w.inventory().grant(p, server::world::catalogue_item(*info, qty));
        w.inventory().refresh(p, false);
        w.ledger().commit({ &p }, false,
                          [committed](server::world::Player&, bool ok) { committed->set_value(ok); });
    }));
    EXPECT_EQ(written.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(written.valid() && written.get());
    EXPECT_TRUE(leave_for_the_list(c));
    return id;
}

} // namespace testkit
