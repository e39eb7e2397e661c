#pragma once
// NPC: a non-player character that the world places from the map's or the floor's NPC list; it
// never moves and the server knows nothing of it. In the group "interactables". Its look, name,
// greeting and service come from its record in the NPC table: one frame after it is placed it
// shows its picture (or a square of its type's colour) and its name, and, when it has quests, a
// bobbing marker above the name: a yellow "!" while none of its quests is active, a green "?"
// while one is. Talking to it greets the player (battle log and a speech bubble) and opens its
// service through the event bus; an innkeeper also sells a night's rest for 10 gold.

#include "client/scenes/world/entities/interactable.hpp"
#include "common/content_records.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/task.hpp"

#include <string>

namespace engine {
class Label2D;
}

namespace vandor {

class NPC : public Interactable {
public:
    static constexpr int TILE_SIZE = vandor::TILE_SIZE;
    static constexpr int64_t REST_PRICE = 10;
    static constexpr double BUBBLE_TIME = 3.5;
    static constexpr double BUBBLE_FADE = 0.5;
    static constexpr double MARKER_BOB_TIME = 0.55;
    static constexpr const char* DEFAULT_GREETING = "Olá, aventureiro!";
    static constexpr engine::Color QUEST_ACTIVE { 0.3f, 1.0f, 0.4f };
    static constexpr engine::Color QUEST_OFFERED { 1.0f, 0.85f, 0.1f };

    NPC();

    void setup(const std::string& ptype, const NpcConfig& cfg, engine::Vec2i gpos);
    // The conversation: greeting, service, and the innkeeper's rest.
    void interact(Player* player) override;

    // The colour of a type's name and of its plain square.
    static engine::Color type_color(std::string_view type);
    // Whether one of its quests is among the player's active quests.
    bool has_active_quest() const;

    engine::Node2D* speech_bubble() const;

    std::string npc_type;
    std::string npc_name { "NPC" };
    NpcConfig npc_cfg;
    engine::Vec2i grid_pos;

private:
    friend struct NpcProbe;

    engine::Task _build_visual();
    void _build_quest_marker(float zoom);
    void _refresh_quest_marker();
    void _show_speech_bubble(const std::string& text);
    void _open_service();
    void _rest_at_inn(Player* player);

    engine::Label2D* _nameplate { nullptr };
    engine::Label2D* _quest_marker { nullptr };
    engine::NodeRef<engine::Node2D> _bubble;
};

} // namespace vandor
