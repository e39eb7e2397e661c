#pragma once
// Player: the character the user steers. The world places it under Entities (as
// "Entities/Player"), sets world_ref, puts it on its entry tile and loads it from the server's
// world_enter record (or a snapshot of an earlier world). This first form keeps the state that
// the game controller and the world read and write, stands where it is put and shows its class
// sheet; walking, path search, combat, spells and its overhead display come with the player's
// own work on this same class.

#include "client/scenes/effects/effect_family.hpp"
#include "client/scenes/entities/tile_glide.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/render/node_2d.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite2D;
class Camera2D;
} // namespace engine

namespace vandor {

class World;
class Enemy;
class RemotePlayer;

class Player : public engine::Node2D {
public:
    static constexpr double MOVE_DELAY = 0.18; // seconds of one straight step
    static constexpr int HOTBAR_SLOTS = 12;
    static constexpr const char* EQUIPMENT_SLOTS[8] = { "weapon", "shield", "head", "chest",
                                                        "legs",   "boots",  "ring", "amulet" };

    Player();

    // --- what the controller and the world call ---
    void load_from_net(const engine::Record& record);
    void set_grid_pos(engine::Vec2i tile, bool instant = false);
    engine::Record get_net_snapshot() const;
    void reset_for_floor_transition();
    void respawn(engine::Vec2i tile);
    void confirm_move_ack(int seq);
    void apply_authoritative_pos(int x, int y, int floor_);
    void snap_to(int x, int y, int seq = -1);
    void apply_pvp_hit(int hp_remaining, int known_damage = -1);
    void apply_pvp_stun(double duration);
    void enable_spawn_protection(double duration);
    void gain_xp(int64_t amount);
    static int skill_level(int64_t xp);
    void _add_to_backpack(const engine::Record& item_data);
    void update_skull(int skull_type);
    void show_chat_bubble(const std::string& text, engine::Color colour = { 1.0f, 1.0f, 0.7f });
    void _set_target(Enemy* enemy);

    // --- what the world entities call ---
    // Heads for the passable side tile of an NPC, chest, door or ground item nearest the
    // character and uses it on arrival (the walk itself comes with the path search).
    void walk_to_and_interact(engine::Node* n);
    // Ends a hold-to-walk.
    void _cancel_hold();
    // The pickup key: asks the server for the nearest named item within one tile.
    void try_pickup();
    // Reports health and mana to the server after a change made on the client.
    void _sync_hp_to_server();

    int64_t xp_to_next_level() const { return player_level <= 0 ? 500 : int64_t(player_level) * 500; }

    // --- fields the controller and the world read or write ---
    engine::NodeRef<World> world_ref;
    engine::Vec2i grid_pos;
    std::string player_name { "Herói" };
    std::string player_class;
    bool is_gm { false };
    int player_level { 1 };
    int64_t player_xp { 0 };
    int player_damage { 5 };
    int player_hp { 100 };
    int player_max_hp { 100 };
    int player_mp { 50 };
    int player_max_mp { 50 };
    int64_t player_gold { 0 };
    engine::Record backpack = engine::Record::array();   // list of ItemData
    engine::Record equipment = engine::Record::object(); // slot name -> ItemData
    engine::Record hotbar = engine::Record::array();     // HotbarSlot x 12
    int64_t weapon_skill { 0 };
    int64_t shielding_skill { 0 };
    int64_t magic_skill { 0 };
    int64_t distance_skill { 0 };
    int skull { 0 };
    int attack_mode { 1 };
    bool is_dead { false };
    int _save_slot { -1 };
    engine::NodeRef<Enemy> companion;
    engine::Record _spell_cd = engine::Record::object(); // spell key -> Unix seconds of its last cast
    double _global_spell_cd { 0 };
    double _haste_timer { 0 };
    double _potion_cooldown { 0 };
    engine::Record _active_buffs = engine::Record::object(); // buff type -> BuffState
    double _stun_left { 0 };
    double _spawn_protection_left { 0 };
    int _move_seq { 0 };
    int _last_ack_seq { 0 };
    uint64_t _last_auth_ms { 0 };
    std::vector<engine::Vec2i> _walk_path;
    engine::Vec2i _walk_goal { -1, -1 };
    engine::NodeRef<Enemy> _target_enemy;
    engine::NodeRef<RemotePlayer> _target_player;
    engine::Record _pending_pickups = engine::Record::array();
    engine::NodeRef<engine::Node> _pending_interact; // used on arrival
    int64_t _hold_press_ms { 0 };
    bool _hold_active { false };
    TileGlide _move_tween;

    // ======================= spell visuals (bodies in player_effects.cpp) =======================
    // The local copies of the effects: drawn the moment the player acts, at live pixel positions,
    // beside the player in the world's Entities; each frees itself, and the values that size it
    // are held to the effects' bounds. Shapes shared with the world's replay copies.
    FxFamily _local_fx();
    int _spell_session_token() const;
    bool _spell_session_valid(int session) const;
    void _spawn_aoe_radius_ring(engine::Node* parent, engine::Vec2 center, float radius_px, double lifetime);
    void _spawn_arrow(engine::Vec2 target_pos);
    void _spawn_magic_bolt(engine::Vec2 target_pos);
    void _spawn_fire_bolt(engine::Vec2 target_pos);
    void _spawn_holy_arrow(engine::Vec2 target_pos);
    void _spawn_purify_ray(engine::Vec2 target_pos);
    void _spawn_ice_bolt(engine::Vec2 target_pos);
    void _spawn_death_bolt(engine::Vec2 target_pos);
    void _spawn_nature_blast(engine::Vec2 target_pos);
    // "purify_ray" draws the purify ray, any other type the holy arrow.
    void _spawn_projectile_by_type(const std::string& proj_type, engine::Vec2 target_pos);
    void _spawn_arcane_missile(engine::Vec2 target_pos, float aoe_radius_px);
    void _spawn_ice_shatter(engine::Vec2 q);
    void _spawn_death_burst(engine::Vec2 q);
    void _spawn_purify_burst(engine::Vec2 q);
    void _spawn_arcane_burst(engine::Vec2 q, float radius_px);
    void _spawn_arrow_volley(engine::Vec2 origin, float radius_px, int count);
    void _spawn_volley_arrow(engine::Vec2 from, engine::Vec2 to, engine::Vec2 dir);
    void _spawn_light_rain(engine::Vec2 center, float radius_px, int count);
    void _spawn_telegraph_then_beam(engine::Node* parent, engine::Vec2 ground);
    std::unique_ptr<engine::Node2D> _make_telegraph_rune(engine::Vec2 pos);
    void _strike_light_beam(engine::Node* parent, engine::Vec2 ground);
    void _spawn_cathedral_of_light(engine::Vec2 center, float radius_px);
    void _spawn_cathedral_pillar(engine::Node* parent, engine::Vec2 pos);
    void _spawn_cathedral_rays(engine::Node* parent, engine::Vec2 center, float radius_px);
    void _spawn_ally_dome(engine::Node* parent, engine::Node2D* ally);
    void _spawn_aegis_burst(engine::Vec2 center, float radius_px);
    void _spawn_aegis_shockwave(engine::Node* parent, engine::Vec2 center, float radius_px);
    void _spawn_hex_shield(engine::Node* parent, engine::Node2D* ally);
    void _spawn_slash_aoe(engine::Vec2 center, float radius_px, const std::string& element);
    void _spawn_blessed_strike(engine::Vec2 center, float radius_px);
    void _spawn_blessed_impact(engine::Node* parent, engine::Vec2 center, float radius_px);
    void _spawn_taunt_burst(engine::Vec2 center, float radius_px, double duration);
    void _spawn_taunt_marker(engine::Node2D* target, double duration);
    void _spawn_earthquake(engine::Vec2 center, float radius_px, double stun_dur);
    void _spawn_stun_marker(engine::Node2D* target, double duration);
    void _spawn_vital_heal(engine::Vec2 center);
    void _spawn_armor_ring(engine::Node2D* target, double duration);
    void _spawn_divine_heal(engine::Vec2 center, const std::string& tier);
    void _spawn_energy_heal(engine::Vec2 center);
    void _spawn_conjure_burst(engine::Vec2 pos);
    void _spawn_nature_companion_heal(engine::Vec2 from_pos, engine::Node2D* target);
    void _spawn_floating_leaf(engine::Node* parent, engine::Vec2 from_pos, engine::Node2D* target);
    void _spawn_nature_burst(engine::Node* parent, engine::Vec2 pos);
    void _spawn_chain_lightning(engine::Vec2 caster_pos, float radius_px, const std::vector<engine::Vec2>& targets);
    void _spawn_lightning_arc(engine::Node* parent, engine::Vec2 from_pos, engine::Vec2 to_pos, float width,
                              engine::Color outer_color, engine::Color core_color);
    void _spawn_electric_burst(engine::Node* parent, engine::Vec2 pos);
    void _spawn_lightning_rain(engine::Vec2 center, float radius_px, int count, double duration);
    void _spawn_lightning_strike(engine::Node* parent, engine::Vec2 ground);
    void _strike_lightning_bolt(engine::Node* parent, engine::Vec2 ground);
    void _spawn_electric_field(engine::Node* parent, engine::Vec2 center, float radius_px, double duration);
    void _spawn_fire_vortex(engine::Vec2 center, float radius_px, int pillar_count);
    void _spawn_fire_pillar(engine::Node* parent, engine::Vec2 ground);
    // Tiles as [x, y] pairs, as the wall spell sends them in place_wall.
    void _spawn_electric_wall(const engine::Record& tiles, double duration);
    engine::Node2D* _spawn_electric_pillar(engine::Node* parent, engine::Vec2 pos);
    // The local camera-shake controller (the world has one of its own); the per-frame update
    // steps it while the player is alive, not stunned and not typing.
    void _shake_camera(double duration, double magnitude);
    void _process_camera_shake();
    engine::NodeRef<engine::Camera2D> _shake_cam;
    int64_t _shake_until_ms { 0 };
    int64_t _shake_start_ms { 0 };
    int64_t _shake_duration_ms { 0 };
    double _shake_magnitude { 0 };
    engine::Vec2 _shake_orig_offset;

protected:
    void enter_tree() override;
    void process(double delta) override;

private:
    void read_inventory_rows(const engine::Record& rows);
    void fill_empty_hotbar();
    void announce_stats();
    void refresh_sprite();
    void die();

    engine::Sprite2D* _sprite { nullptr };
};

} // namespace vandor
