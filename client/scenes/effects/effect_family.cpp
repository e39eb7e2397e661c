/*
 * Carries an effect's requests to the world or the event bus, and drops work whose container or
 * session has gone. A delayed stage starts with a number from token(), waits in after() as a task
 * of the container, and runs its function only if valid() still accepts that number. The radius
 * searches return raw pointers to nodes they do not own, meant for use at once, and the bounding
 * helpers hold sizes to the table.
 */
#include "client/scenes/effects/effect_family.hpp"

#include "client/scenes/effects/effect_bounds.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"

#include <cmath>
#include <limits>

namespace vandor {

using engine::Vec2;

engine::Node2D* FxFamily::container() const {
    engine::Node2D* c = parent.get();
    return c && c->is_inside_tree() && !c->is_queued_for_deletion() ? c : nullptr;
}

int FxFamily::token() const {
    const FxWorld* w = world();
    return w ? w->fx_session() : 0;
}

bool FxFamily::valid(int t) const {
    // A missing world fails before the numbers are compared, so the 0 that token() gives without a
    // world never counts as a match.
    const FxWorld* w = world();
    if (!w || w->fx_session() != t) return false;
    return !local || container() != nullptr;
}

void FxFamily::burst(Vec2 pos, const std::string& element, const std::string& type,
                     double radius_tiles) const {
    if (local) {
        events().spell_effect_spawned.emit(pos, element, type, radius_tiles);
        return;
    }
    if (FxWorld* w = world()) w->fx_burst(pos, element, type, radius_tiles);
}

namespace {

// Both parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once it suspends.
engine::Task wait_then(double seconds, std::function<void()> fn) {
    co_await engine::seconds(seconds);
    fn();
}

} // namespace

void FxFamily::after(double seconds, std::function<void()> fn) const {
    engine::Node2D* c = container();
    if (!c) return;
    // Written as a negation so that NaN, like zero and negative delays, runs fn at once.
    if (!(seconds > 0)) {
        fn();
        return;
    }
    c->start_task(wait_then(seconds, std::move(fn)));
}

void FxFamily::stage(double seconds, int t, std::function<void()> fn) const {
    // The family is copied into the closure because the caller's own may be gone when the stage
    // falls due.
    after(seconds, [fam = *this, t, fn = std::move(fn)] {
        if (fam.valid(t)) fn();
    });
}

std::vector<engine::Node2D*> FxFamily::monsters_within(Vec2 c, float r) const {
    std::vector<engine::Node2D*> out;
    if (const FxWorld* w = world())
        for (engine::Node2D* e : w->fx_monsters())
            if (e->global_position().distance_to(c) <= r) out.push_back(e);
    return out;
}

std::vector<engine::Node2D*> FxFamily::group_within(std::string_view group, Vec2 c, float r) const {
    // Players, local and other, are the container's own children: the walk stays there.
    std::vector<engine::Node2D*> out;
    engine::Node2D* box = container();
    if (!box) return out;
    for (const auto& child : box->children()) {
        auto* n2 = dynamic_cast<engine::Node2D*>(child.get());
        if (n2 && n2->is_in_group(group) && !n2->is_queued_for_deletion() &&
            n2->global_position().distance_to(c) <= r)
            out.push_back(n2);
    }
    return out;
}

double bounded(std::string_view field, double value) {
    // std::clamp would hand NaN back unchanged, hence the separate test; an infinity clamps to the
    // bound on its side.
    for (const EffectFieldBound& b : EFFECT_FIELD_BOUNDS)
        if (b.field == field) return std::isnan(value) ? b.lo : std::clamp(value, b.lo, b.hi);
    return std::isfinite(value) ? value : 0.0;
}

int bounded_count(std::string_view field, int64_t value) { return int(bounded(field, double(value))); }

float bounded_radius_px(double radius_px) { return float(bounded("radius", radius_px / 16.0) * 16.0); }

} // namespace vandor
