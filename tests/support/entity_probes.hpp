#pragma once
// The tests' way into the few members of the world's entities that their
// classes keep to themselves; each class names its probe a friend. Each accessor is named after
// the member it reaches, without the underscore.
//
//   EXPECT_EQ(RemotePlayerProbe::anim_row(*remote), cls.dir_rows.up);

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/remote_player.hpp"

namespace vandor {

struct EnemyProbe {
    // The glide from tile to tile in progress.
    template <class E> static auto& move_tween(E& e) { return e._move_tween; }
    // Whether the local player targets it.
    template <class E> static auto& targeted(E& e) { return e._targeted; }
};

struct NpcProbe {
    // The name label above the figure.
    template <class N> static auto& nameplate(N& n) { return n._nameplate; }
    // The bobbing quest marker above the name, when it has quests.
    template <class N> static auto& quest_marker(N& n) { return n._quest_marker; }
};

struct RemotePlayerProbe {
    // The sheet row of the facing shown.
    template <class R> static auto& anim_row(R& r) { return r._anim_row; }
    // Whether the local player follows it, and the time left of its attacker flash.
    template <class R> static auto& follow_targeted(R& r) { return r._follow_targeted; }
    template <class R> static auto& attacker_flash(R& r) { return r._attacker_flash; }
};

struct GroundItemProbe {
    // The icon, its shadow, the name label and the bob's clock.
    template <class G> static auto& icon(G& g) { return g._icon; }
    template <class G> static auto& shadow(G& g) { return g._shadow; }
    template <class G> static auto& lbl(G& g) { return g._lbl; }
    template <class G> static auto& bob_t(G& g) { return g._bob_t; }
};

} // namespace vandor
