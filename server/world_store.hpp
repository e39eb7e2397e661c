/*
 * Implements the world's store interface over a Database. Loads go straight to it and return their
 * result within the call, while the writes defined in world_store.cpp are queued, and their
 * outcome is reported through a callback or, on refusal, just logged.
 */
#pragma once
// The world's writes, through the database writer like every other write.

#include "server/database.hpp"
#include "server/server_log.hpp"
#include "server/world/world_types.hpp"

namespace server {

class DatabaseWorldStore : public world::WorldStore {
public:
    DatabaseWorldStore(Database& db, slog::Limited& log)
        : _db(db)
        , _log(log) {}

    // `done` gets true only for StoreResult::Ok; false covers both a failed write and a full
    // queue.
    void add_opened_chest(int64_t character_id, const ChestRow& chest,
                          std::function<void(bool)> done) override;
    void save_position(int64_t character_id, const std::string& map_id, int x, int y) override;
    // The ledger (ledger_db.cpp).
    void write_act(std::vector<world::Holdings> parts, world::MarketChanges market,
                   std::shared_ptr<world::ActChain> chain, std::function<void(bool)> done) override;
    world::MarketSnapshot load_market() override { return _db.load_market(); }
    std::vector<world::MarketClaim> load_claims(int64_t character_id) override {
        return _db.load_claims(character_id);
    }
    world::Bank load_bank(int64_t character_id) override { return _db.load_bank(character_id); }
    void add_bug_report(int64_t character_id, std::string text) override;
    void save_pvp_state(int64_t character_id, const PvpState& pvp) override;
    void after_writes(std::function<void()> done) override;

private:
    // Held by reference, not owned: both must outlive this store.
    Database& _db;
    slog::Limited& _log;
};

} // namespace server
