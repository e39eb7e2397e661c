/*
 * Serialises records into the kinds of frame the world sends, and keeps the refill-over-time
 * budget.
 */
#include "server/world/world_types.hpp"

#include <algorithm>

namespace server::world {

Frame make_frame(const Record& msg) { return server::shared_text(engine::to_json(msg)); }

Frame state_frame(Aspect aspect, uint64_t entity, const Record& msg) {
    return Frame::state_of(server::state_key(aspect, entity), server::shared_text(engine::to_json(msg)));
}

Frame event_frame(uint64_t entity, const Record& msg) {
    return Frame::event_about(entity, server::shared_text(engine::to_json(msg)));
}

Frame independent_frame(const Record& msg) {
    return Frame::independent(server::shared_text(engine::to_json(msg)));
}

bool RateBudget::take(TimePoint now, double cost) {
    if (now > last) {
        const double gained = std::chrono::duration<double>(now - last).count() * per_second;
        // The first use starts full. Later, with capacity 5, 2 per second and 1 token left, 1.5
        // seconds give 4. A time not after `last` adds nothing.
        tokens = last == TimePoint {} ? capacity : std::min(capacity, tokens + gained);
        last = now;
    }
    if (tokens < cost) return false;
    tokens -= cost;
    return true;
}

} // namespace server::world
