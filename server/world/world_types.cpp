#include "server/world/world_types.hpp"

#include <algorithm>

namespace server::world {

Frame make_frame(const Record& msg) { return std::make_shared<const std::string>(engine::to_json(msg)); }

bool RateBudget::take(TimePoint now, double cost) {
    if (now > last) {
        const double gained = std::chrono::duration<double>(now - last).count() * per_second;
        tokens = last == TimePoint {} ? capacity : std::min(capacity, tokens + gained);
        last = now;
    }
    if (tokens < cost) return false;
    tokens -= cost;
    return true;
}

} // namespace server::world
