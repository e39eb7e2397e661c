#pragma once
// Player: the character the user steers. The world places it under Entities (as
// "Entities/Player"), sets world_ref, puts it on its entry tile and loads it from the server's
// world_enter record (or a snapshot of an earlier world). This first form keeps the state that
// the game controller and the world read and write, stands where it is put and shows its class
// sheet; walking, path search, combat, spells and its overhead display come with the player's
// own work on this same class.

#include "client/scenes/entities/tile_glide.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/render/node_2d.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Sprite2D;
}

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
