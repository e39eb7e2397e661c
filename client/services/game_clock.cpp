#include "client/services/game_clock.hpp"

#include "engine/core/record.hpp"
#include "engine/platform/os.hpp"

namespace vandor {

namespace {

// What the tree's wall clock was set to ("unix") at which real time ("real").
constexpr const char* WALL_ORIGIN = "wall_clock_origin";

} // namespace

double wall_clock(const engine::Node& n) {
    const engine::SceneTree* t = n.tree();
    if (!t || !t->has_meta(WALL_ORIGIN)) return engine::os::unix_time_precise();
    const engine::Record& origin = t->get_meta(WALL_ORIGIN);
    return engine::rec::f(origin, "unix") + (t->real_time() - engine::rec::f(origin, "real"));
}

void set_wall_clock(engine::SceneTree& tree, double unix_seconds) {
    if (std::isfinite(unix_seconds))
        tree.set_meta(WALL_ORIGIN, engine::Record { { "unix", unix_seconds }, { "real", tree.real_time() } });
    else
        tree.remove_meta(WALL_ORIGIN);
}

} // namespace vandor
