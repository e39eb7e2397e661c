/*
 * Hands each change to the database writer as a job and returns without its result. When the
 * writer refuses a job, the methods log a warning, and those given a callback run it themselves,
 * so a caller waiting on it is not left hanging. Jobs capture their arguments by value, since they
 * can outlive the call.
 */
#include "server/world_store.hpp"

#include <fmt/format.h>

namespace server {

void DatabaseWorldStore::add_opened_chest(int64_t character_id, const ChestRow& chest,
                                          std::function<void(bool)> done) {
    // Shared, because the completion handler and the refusal path below both need the callback;
    // moved into the handler alone, it would be gone when the write is refused.
    auto finished = std::make_shared<std::function<void(bool)>>(std::move(done));
    const bool queued = _db.write(
        [character_id, chest](WriteTxn& tx) { return store::add_opened_chest(tx, character_id, chest); },
        [finished](StoreResult r) { (*finished)(r == StoreResult::Ok); });
    // On refusal the callback gets false before this method returns, on the caller's own thread.
    if (queued) return;
    _log.warn("db-full", "[server] the database writer is full; a chest opening was refused");
    (*finished)(false);
}

void DatabaseWorldStore::save_position(int64_t character_id, const std::string& map_id, int x, int y) {
    const bool queued =
        _db.write([=](WriteTxn& tx) { return store::save_position(tx, character_id, map_id, x, y); });
    if (!queued)
        _log.warn("db-full",
                  fmt::format("[server] the database writer is full; the position of character {} was not "
                              "written",
                              character_id));
}

void DatabaseWorldStore::save_pvp_state(int64_t character_id, const PvpState& pvp) {
    const bool queued = _db.write([=](WriteTxn& tx) { return store::save_pvp_state(tx, character_id, pvp); });
    if (!queued)
        _log.warn("db-full",
                  fmt::format("[server] the database writer is full; the skulls of character {} were not "
                              "written",
                              character_id));
}

void DatabaseWorldStore::after_writes(std::function<void()> done) {
    // The writer keeps the order it was given, so an empty write behind them ends after them.
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    // The result is ignored: the callback runs even if this write fails.
    if (_db.write([](WriteTxn&) { return StoreResult::Ok; }, [finished](StoreResult) { (*finished)(); }))
        return;
    _log.warn("db-full", "[server] the database writer is full; a wait for the writes went on without them");
    (*finished)();
}

} // namespace server
