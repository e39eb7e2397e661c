#pragma once
// RemotePlayer: another player in view, a child of Entities and of the group "remote_players" for
// its whole life. It has no behaviour of its own: the world's registry creates it for the
// server's player records and hands it moves, facings and skulls; the game controller hands it
// health reports, chat lines and attacker flashes. It shows its class's sheet with a walk cycle,
// a nameplate with its name and health bar (no mana bar), its skull, chat bubbles, a glow for each
// buff the server reports on it, and an outline while the local player targets or follows it or
// just after it hit the local player. At 0 health it leaves its corpse and ends at the end of the
// frame (the registry keeps the id without a node until a despawn, a new spawn or a clear).

#include "client/scenes/world/entities/tile_glide.hpp"
#include "common/content_records.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/node.hpp"
#include "engine/render/node_2d.hpp"

#include <set>
#include <string>

namespace engine {
class Sprite2D;
}

namespace vandor {

class Nameplate;
class AuraNode;

class RemotePlayer : public engine::Node2D {
public:
    static constexpr int TILE_SIZE = vandor::TILE_SIZE;
    static constexpr double MOVE_DURATION = 0.14;
    static constexpr double WALK_TICK = 0.12;
    static constexpr double ATTACKER_FLASH = 0.4;
    static constexpr int SKULL_NONE = 0, SKULL_WHITE = 1, SKULL_YELLOW = 2, SKULL_RED = 3, SKULL_BLACK = 4;
    static constexpr engine::Color ATTACKER_MARK { 0.0f, 0.0f, 0.0f, 0.9f };
    static constexpr engine::Color PVP_MARK { 1.0f, 0.0f, 0.0f, 0.9f };
    static constexpr engine::Color FOLLOW_MARK { 0.0f, 1.0f, 0.5f, 0.8f };
    static constexpr engine::Color GLOBAL_CHAT { 1.0f, 0.8f, 0.0f };
    static constexpr engine::Color ZONE_CHAT { 1.0f, 1.0f, 0.7f };

    RemotePlayer();

    void setup(int id, const std::string& name_str, const std::string& class_key, int x, int y,
               int p_max_hp = 100, const std::string& dir = "", int p_hp = -1, bool p_is_gm = false);
    void move_to(int x, int y, const std::string& dir = "");
    void _apply_facing(const std::string& dir);
    void update_skull(int skull);
    void apply_pvp_hit(int hp_remaining, int max_hp_val);
    void flash_attacker();
    void show_chat_bubble(const std::string& text, engine::Color color = ZONE_CHAT);
    void set_pvp_target(bool val);
    void set_follow_target(bool val);
    void _update_hp_bar();

    // Health left as the bar shows it (0 without a maximum).
    float hp_fraction() const;
    bool is_dead() const { return _dead; }
    // The outline drawn around the tile now, if any.
    std::optional<engine::Color> mark_color() const;
    int shown_frame() const { return _anim_row * _sprite_hframes + _anim_frame; }
    bool is_walking() const { return _walking; }
    Nameplate* nameplate() const { return _nameplate; }
    engine::Sprite2D* skull_icon() const { return _skull; }
    // The figure: its class's sheet, cut into frames (no texture for a class the table lacks).
    engine::Sprite2D* sprite() const { return _sprite; }

    int char_id { 0 };
    std::string char_name;
    std::string char_class;
    bool is_gm { false };
    engine::Vec2i grid_pos;
    int max_hp { 100 };
    int current_hp { 100 };
    int skull_type { SKULL_NONE };
    int _sprite_hframes { 9 };
    int _anim_frame { 0 };
    DirRows _dir_row;
    std::set<std::string> _remote_buffs;
    bool _pvp_targeted { false };
    engine::NodeRef<AuraNode> _shield_aura;
    engine::NodeRef<AuraNode> _berserker_aura;
    engine::NodeRef<AuraNode> _haste_aura;
    engine::NodeRef<engine::Node> _chat_bubble;
    TileGlide _move_tween;

    void draw(engine::Canvas& canvas) override;

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    friend struct RemotePlayerProbe;

    void _build_sprite();
    void _build_nameplate();
    void show_frame();
    void _update_buff_auras();
    void _on_buff_applied(int target_id, const std::string& buff_type);
    void _on_buff_expired(int target_id, const std::string& buff_type);
    void leave_corpse();

    engine::Sprite2D* _sprite { nullptr };
    int _anim_row { 2 };
    bool _follow_targeted { false };
    double _attacker_flash { 0 };
    Nameplate* _nameplate { nullptr };
    engine::Sprite2D* _skull { nullptr };
    bool _walking { false };
    double _walk_elapsed { 0 };
    bool _dead { false };
};

} // namespace vandor
