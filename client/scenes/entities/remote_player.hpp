#pragma once
// RemotePlayer: another player in view, a child of Entities and of the group "remote_players".
// The world's registry creates it for the server's player records and hands it their moves,
// facings, skulls and hits. This first form stands on and glides between tiles, faces its way
// on its class sheet and leaves a corpse when its hit points reach 0; its nameplate, skull icon,
// attack flash and buff displays come with the remote player's own work on this same class.

#include "client/scenes/entities/tile_glide.hpp"
#include "engine/render/node_2d.hpp"

#include <string>

namespace engine {
class Sprite2D;
}

namespace vandor {

class RemotePlayer : public engine::Node2D {
public:
    static constexpr double STEP_TIME = 0.14;

    RemotePlayer();

    void setup(int id, const std::string& name_str, const std::string& class_key, int x, int y,
               int p_max_hp = 100, const std::string& dir = "", int p_hp = -1, bool p_is_gm = false);
    void move_to(int x, int y, const std::string& dir = "");
    void _apply_facing(const std::string& dir);
    void update_skull(int skull);
    void apply_pvp_hit(int hp_remaining, int max_hp_val);
    void flash_attacker();
    void show_chat_bubble(const std::string& text, engine::Color colour);

    int char_id { 0 };
    std::string char_name;
    std::string player_class;
    bool is_gm { false };
    engine::Vec2i grid_pos;
    int current_hp { 100 };
    int max_hp { 100 };
    int skull { 0 };
    double _attacker_flash_left { 0 };
    engine::Sprite2D* _sprite { nullptr };
    TileGlide _move_tween;

protected:
    void enter_tree() override;
    void process(double delta) override;

private:
    void leave_corpse();
};

} // namespace vandor
