#pragma once
// NPC: a non-player character the world places from the map's or the floor's NPC list; it never
// moves and the server knows nothing of it. In the group "interactables". This first form stands
// on its tile and shows its picture (or a square of its type's colour); its name label, quest
// marker, press handling and conversation come with the NPC's own work on this same class.

#include "common/content_records.hpp"
#include "engine/render/node_2d.hpp"

#include <string>

namespace vandor {

class NPC : public engine::Node2D {
public:
    NPC();

    void setup(const std::string& ptype, const NpcConfig& cfg, engine::Vec2i gpos);

    // The colour of a type's name and of its plain square.
    static engine::Color type_color(std::string_view type);

    std::string npc_type;
    std::string npc_name { "NPC" };
    NpcConfig npc_cfg;
    engine::Vec2i grid_pos;

private:
    engine::Task build_visual();
};

} // namespace vandor
