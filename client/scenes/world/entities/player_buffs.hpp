#pragma once
// BuffKeeper: the local character's buffs as the screen shows them. It counts the buff table
// down every frame the character acts (haste by its own timer), keeps the three coloured auras
// that follow the table and the spawn-protection bubble with its timer. It owns the aura and
// bubble nodes' handles and is given the Player it serves, whose buff table and haste timer it
// reads and under which it places its nodes. The Player keeps its own names for these operations
// as one-line forwarders.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

#include <memory>

namespace vandor {

class Player;
class AuraNode;
class SpawnShield;

class BuffKeeper {
public:
    explicit BuffKeeper(Player& player)
        : _player(player) {}
    BuffKeeper(const BuffKeeper&) = delete;
    BuffKeeper& operator=(const BuffKeeper&) = delete;

    engine::NodeRef<AuraNode> shield_aura;
    engine::NodeRef<AuraNode> berserker_aura;
    engine::NodeRef<AuraNode> haste_aura;
    engine::NodeRef<SpawnShield> spawn_shield;
    double spawn_shield_timer { 0 };

    // The countdown of one frame: the haste timer and every entry of the buff table, with the
    // lines and signals of the ones that end.
    void tick(double delta);
    // The auras made, pulsed or freed as the buff table and the haste timer say.
    void update_auras();
    void free_auras();

    void enable_spawn_protection(double duration);
    void tick_spawn_shield(double delta);
    void free_spawn_shield();

    static std::unique_ptr<AuraNode> make_aura(engine::Color inner, engine::Color outer, float radius);
    static std::unique_ptr<SpawnShield> make_spawn_shield();

private:
    Player& _player;
};

} // namespace vandor
