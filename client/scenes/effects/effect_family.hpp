#pragma once
// FxFamily: which of the two copies of an effect is being drawn, and what that copy needs. The
// local copy is the local player's own, drawn the moment it acts at live pixel positions; the
// replay copy is the world's, drawn from a reported effect at tile centres. Both put their nodes
// into the world's Entities. The shapes of every effect are written once (the builders of
// effect_builders.hpp) and take the family for the few points where the copies differ: who asks
// for an element burst, how a delayed stage checks that it may still draw, and which characters
// an area effect marks.
//
// Delayed stages are tasks owned by the container, so none runs once the world has gone; a stage
// that must stop at a floor change takes the session token when its effect starts and checks it
// when it falls due.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/render/node_2d.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vandor {

// What an effect asks of the world it plays in: the world answers, so the effects need not know it.
class FxWorld {
public:
    // The spell session now: it moves on when the world's effects must stop (a floor change).
    virtual int fx_session() const = 0;
    // One element burst (Events' spell_effect_spawned, replayed).
    virtual void fx_burst(engine::Vec2 pos, const std::string& element, const std::string& type,
                          double radius_tiles) = 0;
    // The fire explosion a monster's fireball ends in.
    virtual void fx_fire_explosion(engine::Vec2 pos) = 0;
    // The monsters standing in the world now.
    virtual std::vector<engine::Node2D*> fx_monsters() const = 0;

protected:
    ~FxWorld() = default;
};

struct FxFamily {
    bool local { false };
    engine::NodeRef<engine::Node2D> parent; // the container: the world's Entities
    engine::NodeRef<engine::Node2D> caster; // the local copy's caster: the local player

    // The local player's world, or the world itself (nullptr once it has gone).
    FxWorld* world() const { return _world_node ? _world : nullptr; }
    template <class W> void set_world(W* w) {
        _world_node.reset(w);
        _world = w;
    }

    // The container, when it still stands in the tree; effects draw nothing without one.
    engine::Node2D* container() const;
    // The world's spell session now (0 without a world).
    int token() const;
    // The session check of a delayed stage: the world (and, for the local copy, the container)
    // still exists and its session is the one taken.
    bool valid(int token) const;
    // One element burst at a world point: the local copy asks through the event bus, the replay
    // copy asks the world directly.
    void burst(engine::Vec2 pos, const std::string& element, const std::string& type,
               double radius_tiles) const;
    // Runs fn after `seconds` of game time (at once for 0), unless the container goes first.
    void after(double seconds, std::function<void()> fn) const;
    // The same, and only if the session check holds for `token` when it falls due.
    void stage(double seconds, int token, std::function<void()> fn) const;

    // Characters as the area effects find them, at their positions now.
    std::vector<engine::Node2D*> monsters_within(engine::Vec2 c, float r) const;
    std::vector<engine::Node2D*> group_within(std::string_view group, engine::Vec2 c, float r) const;

private:
    engine::NodeRef<engine::Node> _world_node; // the world's lifetime
    FxWorld* _world { nullptr };
};

// A value that sizes an effect, held to the effects' bounds (the table of effect_bounds.hpp,
// by field name); NaN gives the lower bound.
double bounded(std::string_view field, double value);
int bounded_count(std::string_view field, int64_t value);
// A radius in pixels, held to the radius bound in tiles.
float bounded_radius_px(double radius_px);

} // namespace vandor
