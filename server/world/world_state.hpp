#pragma once
// The state every system of the world works on: the content, the zones, the players in play
// and the frames waiting to go out. Only the world's own thread touches it.

#include "server/class_table.hpp"
#include "server/world/player.hpp"
#include "server/world/world_content.hpp"
#include "server/world/zone.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::world {

struct WorldState {
    WorldState(std::shared_ptr<const WorldContent> c, const ClassTable& cls, WorldStore& s)
        : content(std::move(c))
        , classes(cls)
        , store(s) {}

    std::shared_ptr<const WorldContent> content;
    const ClassTable& classes;
    WorldStore& store;

    std::map<std::string, std::unique_ptr<Zone>, std::less<>> zones;
    std::unordered_map<uint64_t, std::unique_ptr<Player>> players; // by ticket
    std::unordered_map<int64_t, Player*> by_character;
    std::unordered_map<std::string, Player*> by_name; // lower-case name
    std::vector<Player*> dirty;                       // players with frames in their outbox
    int64_t next_item_id { 1 };
    bool count_changed { false };

    // Hands work that finished on another thread back to the world's thread.
    std::function<void(std::function<void()>)> post_back;
    // Notes about refused or malformed requests; outside clients can cause them, so the
    // sink limits them.
    std::function<void(std::string_view kind, std::string_view line)> note;

    Zone* zone(std::string_view map_id) {
        auto it = zones.find(map_id);
        return it == zones.end() ? nullptr : it->second.get();
    }
    Player* player(uint64_t ticket) {
        auto it = players.find(ticket);
        return it == players.end() ? nullptr : it->second.get();
    }

    void send(Player& p, Frame f) {
        if (p.outbox.empty()) dirty.push_back(&p);
        p.outbox.push_back(std::move(f));
    }
    void send(Player& p, const Record& msg) { send(p, make_frame(msg)); }
    void refuse(const Player& p, std::string_view kind, std::string_view why) {
        if (note) note(kind, std::string("character ") + std::to_string(p.id) + ": " + std::string(why));
    }
};

// Lower-case ASCII, the way names are compared.
std::string fold_name(std::string_view name);

} // namespace server::world
