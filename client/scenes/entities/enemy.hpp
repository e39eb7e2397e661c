#pragma once
// Enemy: one monster of the world, under Entities/Enemies and in the group "enemies" for its
// whole life. The world's registry of server monsters creates it in server mode and drives it
// with the server's messages. This first form keeps the fields the world and the controller read,
// stands on and glides between tiles, keeps its mark in the world's entity grid, shows its sheet
// and fades out when it dies; the nameplate, health bar, walk cycle and target marks come with
// the monster's own work on this same class.

#include "client/scenes/entities/tile_glide.hpp"
#include "common/content_records.hpp"
#include "engine/core/node.hpp"
#include "engine/render/node_2d.hpp"

#include <string>

namespace engine {
class Sprite2D;
}

namespace vandor {

class World;

class Enemy : public engine::Node2D {
public:
    static constexpr double STEP_TIME = 0.45;
    static constexpr double DEATH_TIME = 0.35;

    Enemy();

    void setup(const std::string& mtype, const MonsterConfig& cfg, engine::Vec2i gpos);
    void _update_hp_bar();
    void _set_grid_pos(engine::Vec2i new_pos);
    void apply_server_move(int x, int y, const std::string& dir = "");
    void apply_server_hp(int hp, int max_hp_, int dmg = 0, bool is_local_attacker = false);
    void apply_server_die();
    void apply_server_respawn(int x, int y, int hp, int max_hp_val);
    void become_companion(engine::Node* owner);
    void release_companion();
    void set_targeted(bool on) { _targeted = on; }

    // The health fraction the bar shows (1 with no maximum) and its colour.
    float hp_fraction() const;
    engine::Color hp_color() const;
    bool is_dying() const { return _dying; }

    engine::NodeRef<World> world_ref;
    bool server_mode { false };
    int server_id { -1 };
    engine::Vec2i grid_pos;
    std::string monster_type;
    std::string enemy_name { "Enemy" };
    std::string atk_element { "physical" };
    int current_hp { 20 };
    int max_hp { 20 };
    bool is_companion { false };
    engine::NodeRef<engine::Node> companion_owner;
    bool _killed_by_local { false };
    bool _targeted { false };
    TileGlide _move_tween;

protected:
    void process(double delta) override;

private:
    engine::Sprite2D* _sprite { nullptr };
    DirRows _dir_rows;
    engine::Color _tint { 1, 1, 1, 1 };
    bool _dying { false };
};

} // namespace vandor
