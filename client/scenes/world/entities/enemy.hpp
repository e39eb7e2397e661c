#pragma once
// Enemy: one monster of the world, under Entities/Enemies and in the group "enemies" for its whole
// life (its death animation included), and in "companions" while it accompanies a player. The
// world's registry of server monsters creates it in server mode and drives it with the server's
// messages: it has no behaviour of its own. It glides from tile to tile in 0.45 s, walks through
// the columns of its facing's sheet row, shows its name and a health bar above it, flashes white
// and raises a floating number when hit, and flattens and fades over 0.35 s when it dies. A red
// square marks it while the local player targets it, a green one while it is a companion.
//
// Sheet rows by facing: up 0, left 1, down 2, right 3 without a dir_rows record; with one, its
// members, a missing left being row 3 and a missing right row 1 (the content reader applies
// that). Textures come from the engine's texture cache, loaded once per path for the run and not
// tried again after a failure.

#include "client/scenes/world/entities/tile_glide.hpp"
#include "common/content_records.hpp"
#include "engine/core/node.hpp"
#include "engine/render/node_2d.hpp"

#include <string>

namespace engine {
class Sprite2D;
}

namespace vandor {

class World;
class Nameplate;

class Enemy : public engine::Node2D {
public:
    static constexpr double STEP_TIME = 0.45;
    static constexpr double DEATH_TIME = 0.35;
    static constexpr double FLASH_TIME = 0.2;
    // One walk frame; a cycle of 9 frames lasts one glide.
    static constexpr double ANIM_TICK = STEP_TIME / 9.0;
    static constexpr engine::Color HIT_COLOR { 1.0f, 0.2706f, 0.0f }; // #ff4500
    static constexpr engine::Color COMPANION_COLOR { 0.0f, 1.0f, 0.5f };
    static constexpr engine::Color RELEASED_BAR_COLOR { 1.0f, 0.2f, 0.2f };
    static constexpr engine::Color TARGET_MARK { 1.0f, 0.0f, 0.0f, 0.9f };
    static constexpr engine::Color COMPANION_MARK { 0.0f, 1.0f, 0.5f, 0.8f };

    Enemy();

    void setup(const std::string& mtype, const MonsterConfig& cfg, engine::Vec2i gpos);
    void _update_hp_bar();
    void _set_grid_pos(engine::Vec2i new_pos);
    void apply_server_move(int x, int y, const std::string& dir = "");
    void apply_server_hp(int hp, int max_hp_, int dmg = 0, bool is_local_attacker = false);
    void apply_server_die();
    void apply_server_respawn(int x, int y, int hp, int max_hp_val);
    void become_companion(engine::Node* new_owner);
    void release_companion();
    void set_targeted(bool val) { _targeted = val; }
    // Ends the glide in progress where it is (the world places a known monster again).
    void stop_glide() { _move_tween.stop(); }

    // The health fraction the bar shows (1 with no maximum) and its colour.
    float hp_fraction() const;
    engine::Color hp_color() const;
    bool is_dying() const { return _dying; }
    // The sheet frame shown: row x columns + column.
    int shown_frame() const { return _anim_row * _anim_frames + _anim_frame; }
    bool is_walking() const { return _anim_running; }
    Nameplate* nameplate() const { return _nameplate; }
    engine::Sprite2D* sprite() const { return _sprite; }
    // The square drawn around the tile now, if any.
    std::optional<engine::Color> mark_color() const;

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
    engine::Vec2i _companion_move_target { -1, -1 };
    bool _killed_by_local { false };
    int _anim_row { 2 };
    int _anim_frame { 0 };
    int _anim_frames { 9 };
    DirRows _dir_row;

    void draw(engine::Canvas& canvas) override;

protected:
    void process(double delta) override;
    void exit_tree() override;

private:
    friend struct EnemyProbe;

    void show_frame();
    void walk_tick();

    TileGlide _move_tween;
    bool _targeted { false };
    engine::Sprite2D* _sprite { nullptr };
    Nameplate* _nameplate { nullptr };
    engine::Color _tint { 1, 1, 1, 1 };
    bool _anim_running { false };
    double _anim_elapsed { 0 };
    double _flash_left { 0 };
    bool _dying { false };
};

} // namespace vandor
